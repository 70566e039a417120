// An add-in that leaves things behind, for lahost's end-of-run checks. It is written against the
// interfaces directly, not the framework, so that nothing tidies up after it. What it leaks is
// named by the environment variable LEAK_ADDIN, a comma-separated list of:
//   string     a BSTR the host handed out (a named string read back), never freed
//   reference  a host interface queried at connect, never released
//   object     a second reference to its own object, so the library cannot unload
#include <qxAnalysisInterfaces.h>

#include <platform/oleauto.h>

#include <cstdlib>
#include <cstring>
#include <string>

// {3C0A5E11-7B2D-4C6E-8F90-1A2B3C4D5E6F}
inline constexpr CLSID CLSID_HostLeakAddIn = {
    0x3C0A5E11, 0x7B2D, 0x4C6E, {0x8F, 0x90, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x6F}};

namespace
{

LONG g_objects = 0;

bool Leaks(const char* what)
{
    const char* list = std::getenv("LEAK_ADDIN");
    if (!list)
        return false;
    std::string all = std::string(",") + list + ",";
    return all.find(std::string(",") + what + ",") != std::string::npos;
}

class LeakAddIn final : public IqxAnalysisAddIn
{
public:
    LeakAddIn() { ++g_objects; }

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IqxAnalysisAddIn))
        {
            *ppv = static_cast<IqxAnalysisAddIn*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++m_refs); }
    STDMETHOD_(ULONG, Release)() override
    {
        LONG left = --m_refs;
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    STDMETHOD(Connect)(LONG* result, IUnknown* host) override
    {
        IqxAnalysisSystem* system = nullptr;
        if (!host || FAILED(host->QueryInterface(IID_IqxAnalysisSystem, reinterpret_cast<void**>(&system))))
        {
            *result = 0;
            return S_OK;
        }
        LONG ok = 0;
        system->SetNamedString(&ok, SysAllocString(u"Leak"), SysAllocString(u"left behind"));
        BSTR value = nullptr;
        system->GetNamedString(&ok, SysAllocString(u"Leak"), &value);
        if (!Leaks("string"))
            SysFreeString(value);
        if (!Leaks("reference"))
            system->Release();
        if (Leaks("object"))
            AddRef();
        *result = ok;
        return S_OK;
    }
    STDMETHOD(ConnectAndRestore)(LONG* result, IUnknown* host) override { return Connect(result, host); }
    STDMETHOD(ShowProperties)() override { return S_OK; }
    STDMETHOD(DecodeState)() override { return S_OK; }
    STDMETHOD(Disconnect)() override { return S_OK; }
    STDMETHOD(OnMenuCommand)(DWORD) override { return S_OK; }
    STDMETHOD(SetInstanceName)(BSTR name) override
    {
        SysFreeString(name);
        return S_OK;
    }
    STDMETHOD(SaveSetup)(LONG* result) override
    {
        *result = 1;
        return S_OK;
    }

private:
    ~LeakAddIn() { --g_objects; }
    LONG m_refs = 1;
};

class Factory final : public IClassFactory
{
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IClassFactory))
        {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // One static object: the count of live add-ins alone decides whether the library may go.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        LeakAddIn* addIn = new LeakAddIn;
        HRESULT hr = addIn->QueryInterface(riid, ppv);
        addIn->Release();
        return hr;
    }
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }
};

Factory g_factory;

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid,
                                                                            void** ppv)
{
    if (!IsEqualGUID(rclsid, CLSID_HostLeakAddIn))
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return g_objects == 0 ? S_OK : S_FALSE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    return E_FAIL;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    return E_FAIL;
}
