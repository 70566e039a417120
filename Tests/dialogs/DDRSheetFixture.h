// A memory-bus add-in on the fake host, its property sheet opened from a menu item.
#pragma once

#include "DDRTestHost.h"
#include "DialogTestSupport.h"

#include <qxDDRProperties.h>

namespace qxtest
{
class DDRSheet : public ::testing::Test
{
protected:
    DDRSheet()
    {
        OfferDDRLabels(host);
        connection = std::make_unique<DDRConnection>(host);
    }

    qxDDRProperties& Settings() { return *connection->Object().Context().settings; }
    // Runs the menu command of the page's item; the script given so far drives the sheet.
    void Open(int page)
    {
        auto& c = connection->Object().Context();
        const DWORD handles[] = {c.ddrBusMenuHandle, c.decodeMenuHandle, c.opcodeMenuHandle, c.actMenuHandle};
        ASSERT_EQ(connection->AddIn()->OnMenuCommand(handles[page]), S_OK);
    }
    std::string SetupText()
    {
        CString text;
        connection->Object().Query(u"GetAllSetup", text);
        return Utf16ToUtf8(text.Str());
    }
    size_t SetupChanges() const { return host.Count("NotifySetupChanged"); }

    FakeHost host;
    std::unique_ptr<DDRConnection> connection;
    ScriptRun run;
};
} // namespace qxtest
