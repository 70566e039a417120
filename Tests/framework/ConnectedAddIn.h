// A connected add-in over a fake host that offers IqxAnalysisSystem2 or not (the test's
// parameter); the host's calls start empty, and tear-down checks that nothing is left held.
#pragma once

#include "FakeHost.h"
#include "RecordingAddIn.h"

#include <gtest/gtest.h>

#include <memory>

namespace qxtest
{
class ConnectedAddIn : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        g_log = {};
        bstrsBefore = QxLiveBstrCount();
        host = std::make_unique<FakeHost>(GetParam());
        connection = new CqxAnalysisSystemConnection2();
        connection->AddRef();
        LONG result = 0;
        ASSERT_EQ(connection->Connect(&result, host->Unknown()), S_OK);
        ASSERT_NE(g_log.current, nullptr);
        addIn = g_log.current;
        host->calls.clear();
    }
    void TearDown() override
    {
        connection->Disconnect();
        connection->Release();
        EXPECT_EQ(host->references, 0);
        EXPECT_EQ(QxLiveBstrCount(), bstrsBefore) << "every BSTR freed";
    }

    long bstrsBefore = 0;
    std::unique_ptr<FakeHost> host;
    CqxAnalysisSystemConnection2* connection = nullptr;
    RecordingAddIn* addIn = nullptr;
};
} // namespace qxtest
