// Exports, class factory and server count.
#include "RecordingAddIn.h"

#include <gtest/gtest.h>

// Checks the exported entry points and the class factory from inside the test program, using
// DllCanUnloadNow as the measure of what is still alive. Class objects, connections and locks each
// keep the server in use, and these tests give back what they take so that the next one starts
// from S_OK. Module state switches are counted around the calls to show which entries make one.
extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
extern "C" HRESULT DllCanUnloadNow();
extern "C" HRESULT DllRegisterServer();
extern "C" HRESULT DllUnregisterServer();

namespace
{
// The caller owns the one reference returned. EXPECT is used because a gtest ASSERT cannot stand
// in a function that returns a value.
IClassFactory* GetFactory()
{
    void* p = nullptr;
    EXPECT_EQ(DllGetClassObject(CLSID_MemoryBusInverseAssembler, IID_IClassFactory, &p), S_OK);
    return static_cast<IClassFactory*>(p);
}

TEST(Server, AcceptsOnlyItsOwnClassId)
{
    void* p = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(DllGetClassObject(CLSID_LocalBusInverseAssembler, IID_IClassFactory, &p),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, reinterpret_cast<void*>(0x1234)) << "out pointer must not be touched";
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(Server, ClassObjectInterfaces)
{
    struct Case
    {
        const IID* iid;
        HRESULT expected;
    };
    const Case cases[] = {
        {&IID_IUnknown, S_OK}, {&IID_IClassFactory, S_OK}, {&IID_IqxAnalysisAddIn, E_NOINTERFACE}};
    for (const Case& c : cases)
    {
        // The filler address shows that a refused interface sets the pointer to null, unlike a
        // refused class id, which leaves it alone.
        void* p = reinterpret_cast<void*>(0x1234);
        EXPECT_EQ(DllGetClassObject(CLSID_MemoryBusInverseAssembler, *c.iid, &p), c.expected);
        if (c.expected == S_OK)
        {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "a live class object keeps the server";
            EXPECT_EQ(static_cast<IUnknown*>(p)->Release(), 0u) << "handed out with exactly one reference";
        }
        else
        {
            EXPECT_EQ(p, nullptr);
        }
        EXPECT_EQ(DllCanUnloadNow(), S_OK) << "server count back where it was";
    }
}

TEST(Server, CreateInstanceResults)
{
    // The log is the process's: earlier tests of a whole run have constructed add-ins.
    qxtest::g_log = {};
    IClassFactory* factory = GetFactory();
    ASSERT_NE(factory, nullptr);

    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IqxAnalysisAddIn, nullptr), E_POINTER);

    void* p = reinterpret_cast<void*>(0x1234);
    // Any non-null outer object asks for aggregation, so the factory itself can play that part.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IqxAnalysisAddIn, &p),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(p, nullptr);

    p = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);

    for (const IID* iid : {&IID_IUnknown, &IID_IqxAnalysisAddIn, &IID_IqxAnalysisAddIn2})
    {
        EXPECT_EQ(factory->CreateInstance(nullptr, *iid, &p), S_OK);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(static_cast<IUnknown*>(p)->Release(), 0u);
    }
    // Reaching 0 shows that none of the CreateInstance calls, refused or successful, left a
    // reference on the factory.
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(DllCanUnloadNow(), S_OK) << "the refused connection destroyed itself";
    EXPECT_EQ(qxtest::g_log.constructed, 0) << "no add-in before Connect";
}

TEST(Server, UnloadWaitsForLocksAndObjects)
{
    // The holders in order: factory; factory and lock; factory, lock and connection. Releasing the
    // factory and then the connection leaves only the lock. A new factory joins it, the unlock
    // leaves that factory, and its release leaves nothing.
    IClassFactory* factory = GetFactory();
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    void* p = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IqxAnalysisAddIn, &p), S_OK);
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "lock and connection";
    EXPECT_EQ(static_cast<IUnknown*>(p)->Release(), 0u);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "lock";
    // A lock belongs to the server, not to the factory that took it, so a different factory can
    // undo it.
    factory = GetFactory();
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "class object";
    factory->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(Server, RegistrationIsRefused)
{
    EXPECT_EQ(DllRegisterServer(), E_FAIL);
    EXPECT_EQ(DllUnregisterServer(), E_FAIL);
}

TEST(Server, EveryEntrySwitchesModuleState)
{
    unsigned long before = QxModuleStateSwitchCount();
    IClassFactory* factory = GetFactory(); // DllGetClassObject, AddRef, QueryInterface, Release
    EXPECT_GE(QxModuleStateSwitchCount(), before + 4);
    before = QxModuleStateSwitchCount();
    factory->AddRef();
    factory->Release();
    factory->LockServer(TRUE);
    factory->LockServer(FALSE);
    // Still S_FALSE because the factory is alive. This call is itself one of the switches counted
    // next.
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    // AddRef, Release, two LockServer calls and DllCanUnloadNow switch once each: exactly 5.
    EXPECT_EQ(QxModuleStateSwitchCount(), before + 5);
    before = QxModuleStateSwitchCount();
    DllRegisterServer();
    EXPECT_EQ(QxModuleStateSwitchCount(), before) << "registration exports do not switch";
    factory->Release();
    EXPECT_EQ(AfxGetModuleState(), AfxGetAppModuleState()) << "switched back on return";
}
} // namespace
