// The connection object: interfaces, reference counting, connect and disconnect, forwarding.
#include "FakeHost.h"
#include "RecordingAddIn.h"

#include <gtest/gtest.h>

// Drives one connection object, made by the class factory, through both of its interfaces, with
// FakeHost on one side and RecordingAddIn on the other. Calls enter through addIn or addIn2, reach
// the recorder, and are checked through g_log and the host's reference count. The fixture owns a
// single reference, so a test that gives up the last one must set addIn to null, or tear-down
// releases it again. Connecting builds the add-in; Disconnect, a second Connect or the final
// Release ends it.
extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
extern "C" HRESULT DllCanUnloadNow();

namespace
{
using qxtest::FakeHost;
using qxtest::g_log;

class Connection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_log = {};
        bstrsBefore = QxLiveBstrCount();
        void* p = nullptr;
        // p is reused for each interface in turn, so every pointer is saved in its typed variable
        // before the next call overwrites it.
        ASSERT_EQ(DllGetClassObject(CLSID_MemoryBusInverseAssembler, IID_IClassFactory, &p), S_OK);
        auto* factory = static_cast<IClassFactory*>(p);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IqxAnalysisAddIn, &p), S_OK);
        factory->Release();
        addIn = static_cast<IqxAnalysisAddIn*>(p);
        ASSERT_EQ(addIn->QueryInterface(IID_IqxAnalysisAddIn2, &p), S_OK);
        addIn2 = static_cast<IqxAnalysisAddIn2*>(p);
        // Gives back the reference QueryInterface added. addIn2 is then only borrowed and stays
        // valid as long as addIn's reference does.
        addIn2->Release();
    }
    void TearDown() override
    {
        if (addIn)
            addIn->Release();
        // Has to follow the release above, since a live connection keeps the server loaded.
        EXPECT_EQ(DllCanUnloadNow(), S_OK);
        EXPECT_EQ(QxLiveBstrCount(), bstrsBefore) << "every BSTR freed";
    }
    // The tests never free these strings. The callee has to, or the BSTR balance in TearDown
    // fails.
    static BSTR B(const char16_t* s) { return SysAllocString(s); }

    long bstrsBefore = 0;
    IqxAnalysisAddIn* addIn = nullptr;
    IqxAnalysisAddIn2* addIn2 = nullptr;
};

TEST_F(Connection, BothInterfacesShareOneCount)
{
    void* p = nullptr;
    ASSERT_EQ(addIn2->QueryInterface(IID_IqxAnalysisAddIn, &p), S_OK);
    EXPECT_EQ(p, static_cast<void*>(addIn));
    ASSERT_EQ(addIn2->QueryInterface(IID_IUnknown, &p), S_OK);
    EXPECT_EQ(p, static_cast<void*>(addIn));
    // The fixture holds 1 and the two queries above added 2, so this AddRef makes 4. The releases
    // then alternate between the interfaces, 3, 2, 1, which works only if both use the same
    // counter.
    EXPECT_EQ(addIn2->AddRef(), 4u);
    EXPECT_EQ(addIn->Release(), 3u);
    EXPECT_EQ(addIn2->Release(), 2u);
    EXPECT_EQ(addIn->Release(), 1u);
    // A non-null start value shows that a refused query writes null to the pointer. It must not
    // add a reference either, as the next release has to reach 0.
    p = reinterpret_cast<void*>(1);
    EXPECT_EQ(addIn->QueryInterface(IID_IqxAnalysisSystem, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(addIn2->Release(), 0u) << "released through the second interface at 0";
    addIn = nullptr;
}

TEST_F(Connection, ConnectNeedsSystemInterface)
{
    FakeHost host;
    host.offerSystem = false;
    // Starting at 7 tells a written 0 apart from an untouched variable.
    LONG result = 7;
    EXPECT_EQ(addIn->Connect(&result, host.Unknown()), E_FAIL);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(g_log.constructed, 0);
    EXPECT_EQ(host.references, 0);
    // Both ways of connecting need the interface, and neither may build an add-in before having
    // it.
    EXPECT_EQ(addIn->ConnectAndRestore(&result, host.Unknown()), E_FAIL);
    EXPECT_EQ(g_log.constructed, 0);
}

TEST_F(Connection, ConnectAndRestoreChooseTheirOperation)
{
    struct Case
    {
        bool restore;
        bool addInResult;
        const char* call;
    };
    for (Case c : {Case{false, true, "OnConnect"}, Case{false, false, "OnConnect"},
                   Case{true, true, "RestoreSetup"}, Case{true, false, "RestoreSetup"}})
    {
        FakeHost host;
        // Resets the counters for each case, so constructed and destroyed start at 0 although the
        // same connection object serves all four.
        g_log = {};
        g_log.connectResult = c.addInResult;
        LONG result = 7;
        HRESULT hr = c.restore ? addIn->ConnectAndRestore(&result, host.Unknown())
                               : addIn->Connect(&result, host.Unknown());
        // A refusal by the add-in shows only in result; the HRESULT reports that the call itself
        // went through.
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(result, c.addInResult ? 1 : 0);
        ASSERT_EQ(g_log.calls.size(), 1u);
        EXPECT_EQ(g_log.calls[0], c.call);
        EXPECT_EQ(g_log.destroyed, 0) << "a refused connect keeps the add-in until Disconnect";
        EXPECT_EQ(addIn->Disconnect(), S_OK);
        EXPECT_EQ(g_log.destroyed, 1);
        EXPECT_EQ(host.references, 0);
    }
}

TEST_F(Connection, DisconnectDeletesAddInWhileHostIsHeld)
{
    FakeHost host;
    LONG result = 0;
    ASSERT_EQ(addIn->Connect(&result, host.Unknown()), S_OK);
    EXPECT_EQ(host.references, 2) << "IqxAnalysisSystem and IqxAnalysisSystem2";
    // Any nonzero label makes the add-in's destructor call ReleaseLabel. The call can be counted
    // only if the connection still holds the host at that moment, so the add-in must go before the
    // host interfaces.
    g_log.labelToRelease = 42;
    EXPECT_EQ(addIn->Disconnect(), S_OK);
    EXPECT_EQ(g_log.destroyed, 1);
    EXPECT_EQ(host.Count("ReleaseLabel"), 1u) << "the add-in's destructor still reached the host";
    EXPECT_EQ(host.references, 0) << "each host interface released once";
    // A second Disconnect finds no add-in and no host, so the counts stay at 1 and 0.
    EXPECT_EQ(addIn->Disconnect(), S_OK);
    EXPECT_EQ(g_log.destroyed, 1);
    EXPECT_EQ(host.references, 0);
    EXPECT_EQ(addIn->Release(), 0u);
    addIn = nullptr;
    EXPECT_EQ(g_log.destroyed, 1) << "deleted exactly once";
}

TEST_F(Connection, FinalReleaseWithoutDisconnect)
{
    FakeHost host;
    LONG result = 0;
    ASSERT_EQ(addIn->Connect(&result, host.Unknown()), S_OK);
    g_log.labelToRelease = 42;
    // The last release must do the work of Disconnect: tell the add-in, let it delete itself, then
    // let go of the host.
    EXPECT_EQ(addIn->Release(), 0u);
    addIn = nullptr;
    EXPECT_EQ(g_log.destroyed, 1);
    ASSERT_EQ(g_log.calls.back(), "OnDisconnect");
    EXPECT_EQ(host.Count("ReleaseLabel"), 1u);
    EXPECT_EQ(host.references, 0) << "host interfaces still held are given back";
}

TEST_F(Connection, ReconnectGivesBackTheFirstConnection)
{
    FakeHost first;
    FakeHost second;
    LONG result = 0;
    ASSERT_EQ(addIn->Connect(&result, first.Unknown()), S_OK);
    ASSERT_EQ(addIn->Connect(&result, second.Unknown()), S_OK);
    // Connecting again ends the earlier connection by itself. Two add-ins were built and one
    // destroyed, so only the second is left for the Disconnect below.
    EXPECT_EQ(first.references, 0);
    EXPECT_EQ(g_log.constructed, 2);
    EXPECT_EQ(g_log.destroyed, 1);
    addIn->Disconnect();
    EXPECT_EQ(second.references, 0);
}

TEST_F(Connection, WithoutAnAddInEveryMethodAnswersNothing)
{
    // Before Connect, and again after Disconnect.
    for (int round = 0; round < 2; ++round)
    {
        LONG result = 7;
        EXPECT_EQ(addIn->ShowProperties(), S_OK);
        EXPECT_EQ(addIn->DecodeState(), S_OK);
        EXPECT_EQ(addIn->OnMenuCommand(3), S_OK);
        EXPECT_EQ(addIn->SetInstanceName(B(u"name")), S_OK);
        EXPECT_EQ(addIn->SaveSetup(&result), S_OK);
        EXPECT_EQ(result, 0);
        result = 7;
        EXPECT_EQ(addIn2->SetProperties(&result, B(u"<Properties/>")), S_OK);
        EXPECT_EQ(result, 0);
        result = 7;
        EXPECT_EQ(addIn2->ProcessRequest(&result, B(u"a"), B(u"b")), S_OK);
        EXPECT_EQ(result, 0);
        result = 7;
        // The caller owns the answer and frees it, unlike the input strings, which the callee
        // consumes.
        BSTR answer = nullptr;
        EXPECT_EQ(addIn2->Query(&result, B(u"GetAllSetup"), &answer), S_OK);
        EXPECT_EQ(result, 0);
        ASSERT_NE(answer, nullptr) << "a fresh BSTR even when nothing answered";
        EXPECT_EQ(SysStringLen(answer), 0u);
        SysFreeString(answer);
        EXPECT_TRUE(g_log.calls.empty() || g_log.calls.back() == "OnDisconnect");
        // The first round ends with a full connect and disconnect, so the second runs on a
        // connection that has lost its add-in rather than never had one.
        if (round == 0)
        {
            FakeHost host;
            ASSERT_EQ(addIn->Connect(&result, host.Unknown()), S_OK);
            addIn->Disconnect();
            g_log.calls.clear();
        }
    }
}

TEST_F(Connection, ForwardsEveryCallWithCopies)
{
    FakeHost host;
    LONG result = 0;
    ASSERT_EQ(addIn->Connect(&result, host.Unknown()), S_OK);
    // Drops the entry made by OnConnect, so the expected list below can start with ShowProperties.
    g_log.calls.clear();
    g_log.states.clear();

    addIn->ShowProperties();
    addIn->DecodeState();
    addIn->OnMenuCommand(0x55);
    EXPECT_EQ(g_log.lastHandle, 0x55u);
    addIn->SetInstanceName(B(u"DDR 1"));
    EXPECT_EQ(g_log.lastText, CString(u"DDR 1"));

    // Each pass sets both results, so the add-in's bool must come back as 1 in the first and 0 in
    // the second, replacing the 7.
    for (bool answer : {true, false})
    {
        g_log.saveResult = answer;
        g_log.queryResult = answer;
        result = 7;
        addIn->SaveSetup(&result);
        EXPECT_EQ(result, answer ? 1 : 0);
        result = 7;
        addIn2->SetProperties(&result, B(u"<Properties/>"));
        EXPECT_EQ(result, answer ? 1 : 0);
        EXPECT_EQ(g_log.lastText, CString(u"<Properties/>"));
        result = 7;
        addIn2->ProcessRequest(&result, B(u"first"), B(u"second"));
        EXPECT_EQ(result, answer ? 1 : 0);
        EXPECT_EQ(g_log.lastText, CString(u"first"));
        EXPECT_EQ(g_log.secondText, CString(u"second"));
        result = 7;
        BSTR text = nullptr;
        addIn2->Query(&result, B(u"GetAllSetup"), &text);
        EXPECT_EQ(result, answer ? 1 : 0);
        EXPECT_EQ(g_log.lastText, CString(u"GetAllSetup"));
        EXPECT_EQ(std::u16string(text, SysStringLen(text)), u"<answer/>")
            << "set even when the result is false";
        SysFreeString(text);
    }
    // Four calls made once, then four in each of the two passes: 4 + 2 * 4 = 12 entries, in call
    // order.
    const std::vector<std::string> expected = {"ShowProperties",  "DecodeState",    "OnMenuCommand",
                                               "SetInstanceName", "SaveSetup",      "SetProperties",
                                               "ProcessRequest",  "Query",          "SaveSetup",
                                               "SetProperties",   "ProcessRequest", "Query"};
    EXPECT_EQ(g_log.calls, expected);
    for (AFX_MODULE_STATE* state : g_log.states)
        EXPECT_EQ(state, AfxGetStaticModuleState()) << "every call runs in the module's own state";
    // The switch lasts only for the call; outside it the application's state is current again.
    EXPECT_EQ(AfxGetModuleState(), AfxGetAppModuleState());
    addIn->Disconnect();
}

TEST_F(Connection, HostCallsRunInTheModuleState)
{
    FakeHost host;
    LONG result = 0;
    ASSERT_EQ(addIn->Connect(&result, host.Unknown()), S_OK);
    // Here the label serves to make the add-in call the host from inside Disconnect, so the fake
    // can record which state was current.
    g_log.labelToRelease = 9;
    addIn->Disconnect();
    ASSERT_EQ(host.Count("ReleaseLabel"), 1u);
    EXPECT_EQ(host.CallsNamed("ReleaseLabel")[0].moduleState, AfxGetStaticModuleState());

    unsigned long before = QxModuleStateSwitchCount();
    addIn->AddRef();
    addIn->Release();
    void* p = nullptr;
    addIn2->QueryInterface(IID_IqxAnalysisAddIn, &p); // QueryInterface, AddRef
    addIn2->Release();
    // AddRef, Release, QueryInterface with its inner AddRef, and the last Release make at least 5
    // switches. That last Release also balances the query's reference.
    EXPECT_GE(QxModuleStateSwitchCount(), before + 5);
}
} // namespace
