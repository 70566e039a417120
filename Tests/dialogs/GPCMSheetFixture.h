// A local-bus add-in on the fake host, its property sheet opened from a menu item.
#pragma once

#include "DialogTestSupport.h"
#include "GPCMTestHost.h"

#include <qxGPCMProperties.h>

namespace qxtest
{
class GPCMSheet : public ::testing::Test
{
protected:
    GPCMSheet()
    {
        OfferGPCMLabels(host);
        connection = std::make_unique<GPCMConnection>(host);
    }

    qxGPCMProperties& Settings() { return *connection->Object().Context().settings; }
    // Runs the menu command of the page's item (0 Memory Map, 1 Decoding Options, 2 Opcode
    // Source); the script given so far drives the sheet.
    void Open(int page)
    {
        auto& c = connection->Object().Context();
        const DWORD handles[] = {c.memoryMapMenuHandle, c.decodeMenuHandle, c.opcodeMenuHandle};
        ASSERT_EQ(connection->AddIn()->OnMenuCommand(handles[page]), S_OK);
    }

    FakeHost host;
    std::unique_ptr<GPCMConnection> connection;
};
} // namespace qxtest
