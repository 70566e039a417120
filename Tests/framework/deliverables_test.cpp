// Both deliverables in one process: each its own class id and its own server count.
#include "FakeHost.h"

#include <qxAnalysisInterfaces.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

namespace
{
// Loads two built libraries into one process and drives them only through their exported
// functions. Deliverable opens a library and looks up its four exports, Factory asks it for a
// class object, and the destructor closes the library. Interface pointers point into the library's
// code, so they must be released while their Deliverable is in scope. The tests check that each
// library refuses the other's class id, and that a lock or object in one leaves the other free to
// unload.
struct Deliverable
{
    explicit Deliverable(const char* name)
    {
        std::string path = std::string(QX_BIN_DIR) + "/" + name + ".so";
        // Both libraries export the same names. RTLD_LOCAL keeps one's symbols from resolving
        // references in the other, and RTLD_NOW makes an unresolved symbol fail here rather than
        // at a later call.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // The function pointers stay null after a failed load, so a test checks handle before it
        // calls through them.
        if (!handle)
            return;
        getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(handle, "DllGetClassObject"));
        canUnloadNow = reinterpret_cast<LPFNCANUNLOADNOW>(dlsym(handle, "DllCanUnloadNow"));
        // The registration exports also take no arguments and return an HRESULT, so the same
        // pointer type fits.
        registerServer = reinterpret_cast<LPFNCANUNLOADNOW>(dlsym(handle, "DllRegisterServer"));
        unregisterServer = reinterpret_cast<LPFNCANUNLOADNOW>(dlsym(handle, "DllUnregisterServer"));
    }
    ~Deliverable()
    {
        if (handle)
            dlclose(handle);
    }
    // Returns a reference the caller must release, or null when the class id is refused; pass hr
    // to learn why.
    IClassFactory* Factory(const CLSID& clsid, HRESULT* hr = nullptr) const
    {
        void* p = nullptr;
        HRESULT r = getClassObject(clsid, IID_IClassFactory, &p);
        if (hr)
            *hr = r;
        return static_cast<IClassFactory*>(p);
    }

    void* handle = nullptr;
    LPFNGETCLASSOBJECT getClassObject = nullptr;
    LPFNCANUNLOADNOW canUnloadNow = nullptr;
    LPFNCANUNLOADNOW registerServer = nullptr;
    LPFNCANUNLOADNOW unregisterServer = nullptr;
};

TEST(Deliverables, EachAcceptsOnlyItsOwnClassId)
{
    Deliverable ddr("MemoryBusInverseAssembler");
    Deliverable gpcm("LocalBusInverseAssembler");
    ASSERT_TRUE(ddr.handle && gpcm.handle) << dlerror();
    ASSERT_TRUE(ddr.getClassObject && ddr.canUnloadNow && ddr.registerServer && ddr.unregisterServer);
    ASSERT_TRUE(gpcm.getClassObject && gpcm.canUnloadNow && gpcm.registerServer && gpcm.unregisterServer);
    EXPECT_EQ(dlsym(ddr.handle, "CreateAddInObject"), nullptr) << "system code stays hidden";

    HRESULT hr = S_OK;
    EXPECT_EQ(ddr.Factory(CLSID_LocalBusInverseAssembler, &hr), nullptr);
    EXPECT_EQ(hr, CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(gpcm.Factory(CLSID_MemoryBusInverseAssembler, &hr), nullptr);
    EXPECT_EQ(hr, CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(ddr.registerServer(), E_FAIL);
    EXPECT_EQ(gpcm.unregisterServer(), E_FAIL);
}

TEST(Deliverables, ServerCountsAreSeparate)
{
    Deliverable ddr("MemoryBusInverseAssembler");
    Deliverable gpcm("LocalBusInverseAssembler");
    ASSERT_TRUE(ddr.handle && gpcm.handle) << dlerror();

    IClassFactory* ddrFactory = ddr.Factory(CLSID_MemoryBusInverseAssembler);
    ASSERT_NE(ddrFactory, nullptr);
    ddrFactory->LockServer(TRUE);
    EXPECT_EQ(ddr.canUnloadNow(), S_FALSE);
    EXPECT_EQ(gpcm.canUnloadNow(), S_OK) << "a lock on one library does not hold the other";

    IClassFactory* gpcmFactory = gpcm.Factory(CLSID_LocalBusInverseAssembler);
    ASSERT_NE(gpcmFactory, nullptr);
    void* p = nullptr;
    ASSERT_EQ(gpcmFactory->CreateInstance(nullptr, IID_IqxAnalysisAddIn, &p), S_OK);
    // From here the connection object alone keeps this library's server in use.
    gpcmFactory->Release();
    auto* addIn = static_cast<IqxAnalysisAddIn*>(p);

    // Until the add-in classes exist, each deliverable's add-in connects and answers nothing.
    qxtest::FakeHost host;
    LONG result = 7;
    EXPECT_EQ(addIn->Connect(&result, host.Unknown()), S_OK);
    // S_OK with result 0: the call worked, but the add-in did not accept.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(addIn->Disconnect(), S_OK);
    EXPECT_EQ(host.references, 0);
    // Disconnect lets go of the host, not of the connection object, which counts until its own
    // release below.
    EXPECT_EQ(gpcm.canUnloadNow(), S_FALSE);
    addIn->Release();
    EXPECT_EQ(gpcm.canUnloadNow(), S_OK);

    // Unlocking goes through the factory, so it has to come before the factory's release.
    ddrFactory->LockServer(FALSE);
    ddrFactory->Release();
    EXPECT_EQ(ddr.canUnloadNow(), S_OK);
}
} // namespace
