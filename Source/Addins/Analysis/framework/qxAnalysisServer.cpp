// The in-process server: exports, the class factory and the server-wide count.

#include "qxAnalysisAddInBase.h"
#include "qxAnalysisSystemConnection.h"

#include <platform/afx.h>

#include <memory>
#include <new>

namespace
{
// Counts living factories, living connections and LockServer locks together. The library may be
// unloaded only when all three are gone, so each increment needs exactly one decrement.
volatile LONG g_serverCount = 0;

// The object starts with a count of 0, so its creator must take a reference before using it. The
// count has its own allocation, which can fail; IsValid must be checked before AddRef or Release
// touches it.
class CFactory : public IClassFactory
{
public:
    CFactory() : m_count(new (std::nothrow) LONG(0)) { AddServerReference(); }
    virtual ~CFactory()
    {
        m_count.reset();
        ReleaseServerReference();
    }
    CFactory(const CFactory&) = delete;
    CFactory& operator=(const CFactory&) = delete;
    bool IsValid() const { return m_count != nullptr; }

    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override
    {
        // Makes this library's MFC module state current until the function returns, because the
        // caller arrives with its own.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        if (!ppvObject)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory))
        {
            *ppvObject = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }

    STDMETHOD_(ULONG, AddRef)() override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        return static_cast<ULONG>(InterlockedIncrement(m_count.get()));
    }

    STDMETHOD_(ULONG, Release)() override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        LONG count = InterlockedDecrement(m_count.get());
        if (count > 0)
            return static_cast<ULONG>(count);
        delete this;
        return 0;
    }

    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        if (!ppvObject)
            return E_POINTER;
        *ppvObject = nullptr;
        // Aggregation would need a separate inner IUnknown, which the connection does not have.
        if (pUnkOuter)
            return CLASS_E_NOAGGREGATION;
        auto* connection = new (std::nothrow) CqxAnalysisSystemConnection2();
        if (!connection)
            return E_OUTOFMEMORY;
        // Holds the new object, whose count starts at 0, during the query. On success the count
        // goes 1, 2 and back to 1, which is the caller's reference. On failure it goes 1 and then
        // 0, so Release deletes the object.
        connection->AddRef();
        HRESULT hr = connection->QueryInterface(riid, ppvObject);
        connection->Release();
        return hr;
    }

    STDMETHOD(LockServer)(BOOL fLock) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        if (fLock)
            AddServerReference();
        else
            ReleaseServerReference();
        return S_OK;
    }

private:
    std::unique_ptr<volatile LONG> m_count;
};

HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (!IsEqualCLSID(rclsid, GetAddInClassId()))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) CFactory();
    if (!factory)
        return E_OUTOFMEMORY;
    if (!factory->IsValid())
    {
        // Deleted directly, because Release would decrement a count that was never allocated.
        delete factory;
        return E_OUTOFMEMORY;
    }
    // Same pattern as in CreateInstance: an unsupported riid brings the count back to 0 and the
    // factory deletes itself.
    factory->AddRef();
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}
} // namespace

void AddServerReference()
{
    InterlockedIncrement(&g_serverCount);
}
LONG ReleaseServerReference()
{
    return InterlockedDecrement(&g_serverCount);
}
bool IsServerInUse()
{
    return g_serverCount > 0;
}
bool CanUnloadServer()
{
    return g_serverCount < 1;
}

// The library's application object; it overrides nothing.
class CqxAnalysisAddInApp : public CWinApp
{
public:
    CqxAnalysisAddInApp() : CWinApp(nullptr) {}
};

// MFC expects one global application object per module; it is constructed when the library loads.
CqxAnalysisAddInApp theApp;

#define QX_EXPORT extern "C" __attribute__((visibility("default")))

QX_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return GetClassObject(rclsid, riid, ppv);
}

QX_EXPORT HRESULT DllCanUnloadNow()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return IsServerInUse() ? S_FALSE : S_OK;
}

// Registration belongs to the host's installation.
QX_EXPORT HRESULT DllRegisterServer()
{
    return E_FAIL;
}
QX_EXPORT HRESULT DllUnregisterServer()
{
    return E_FAIL;
}
