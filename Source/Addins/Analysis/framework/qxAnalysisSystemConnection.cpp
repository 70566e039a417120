/*
 * Links the host and one add-in in both directions. Host calls arrive at the connection, which
 * copies their strings and passes them to the add-in; the add-in's calls leave through wrappers
 * that turn CString and bool into the host's BSTR and result form. A connect stores the host
 * pointers before CreateAddInObject runs, because the wrappers return false without them. The
 * second class adds the optional IqxAnalysisSystem2 link in a state of its own and shares the
 * first class's reference count. At teardown the add-in goes first and the host pointers follow.
 */
#include "qxAnalysisSystemConnection.h"
#include "qxAnalysisAddInBase.h"

#include <platform/afx.h>

#include <new>

namespace
{
// Copies a BSTR the host or the add-in's caller handed over into a string, and frees it.
CString TakeBstr(BSTR text)
{
    // Takes the length from the BSTR itself, so embedded null characters survive; a null BSTR has
    // length 0. The copy must be made before the free, and the caller must not touch text again.
    CString copy(text, static_cast<int>(SysStringLen(text)));
    SysFreeString(text);
    return copy;
}

} // namespace

// ---------------------------------------------------------------- IqxAnalysisAddIn

CqxAnalysisSystemConnection::CqxAnalysisSystemConnection()
    : m_state(new (std::nothrow) qxAnalysisConnectionState{0, nullptr, nullptr})
{
    // Keeps the library loaded while this connection lives; the destructor gives the reference
    // back.
    AddServerReference();
}

CqxAnalysisSystemConnection::~CqxAnalysisSystemConnection()
{
    // Finds nothing to do for a CqxAnalysisSystemConnection2 that has already run DisconnectAll,
    // since that clears both pointers.
    if (m_state && m_state->addIn)
    {
        CqxAnalysisAddInBase2* addIn = m_state->addIn;
        // Cleared before the call, because OnDisconnect may delete the add-in, as
        // CqxAnalysisEmptyAddIn does.
        m_state->addIn = nullptr;
        addIn->OnDisconnect();
    }
    // Host interfaces still held here (no Disconnect came) are given back too.
    if (m_state && m_state->host)
        m_state->host->Release();
    m_state.reset();
    // Comes last, so the server counts as in use until the cleanup above is done.
    ReleaseServerReference();
}

STDMETHODIMP CqxAnalysisSystemConnection::QueryInterface(REFIID riid, void** ppvObject)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!ppvObject)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IqxAnalysisAddIn))
    {
        *ppvObject = static_cast<IqxAnalysisAddIn*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CqxAnalysisSystemConnection::AddRef()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The count starts at 0, so whoever creates the object must call this before the first
    // Release.
    return static_cast<ULONG>(InterlockedIncrement(&m_state->referenceCount));
}

STDMETHODIMP_(ULONG) CqxAnalysisSystemConnection::Release()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    LONG count = InterlockedDecrement(&m_state->referenceCount);
    if (count > 0)
        return static_cast<ULONG>(count);
    // The count lives in m_state, which the destructor frees, so no member may be read after this.
    // That is why a literal 0 is returned.
    delete this;
    return 0;
}

// Does the common work of both connects; restore chooses between RestoreSetup and OnConnect. The
// HRESULT tells only whether the host link was made, and result tells whether the add-in accepted.
// It does not release earlier pointers, so they must be gone before the call.
HRESULT CqxAnalysisSystemConnection::ConnectHost(LONG* result, IUnknown* host, bool restore)
{
    if (result)
        *result = 0;
    void* system = nullptr;
    // A successful query returns a counted pointer, so m_state->host owns one reference until a
    // disconnect or the destructor releases it.
    if (!host || FAILED(host->QueryInterface(IID_IqxAnalysisSystem, &system)) || !system)
        return E_FAIL;
    m_state->host = static_cast<IqxAnalysisSystem*>(system);
    // The downcast is valid only when this object really is a CqxAnalysisSystemConnection2, which
    // is what CFactory creates. The host pointer is stored first, so the add-in's constructor can
    // already call the host.
    m_state->addIn = CreateAddInObject(static_cast<CqxAnalysisSystemConnection2*>(this));
    // With no add-in the host link stays held, result stays 0, and later host calls become no-ops
    // that return S_OK.
    if (!m_state->addIn)
        return S_OK;
    bool ok = restore ? m_state->addIn->RestoreSetup() : m_state->addIn->OnConnect();
    if (result)
        *result = ok ? 1 : 0;
    return S_OK;
}

STDMETHODIMP CqxAnalysisSystemConnection::Connect(LONG* result, IUnknown* host)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ConnectHost(result, host, false);
}

STDMETHODIMP CqxAnalysisSystemConnection::ConnectAndRestore(LONG* result, IUnknown* host)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ConnectHost(result, host, true);
}

STDMETHODIMP CqxAnalysisSystemConnection::ShowProperties()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (CqxAnalysisAddInBase2* addIn = AddIn())
        addIn->ShowProperties();
    return S_OK;
}

STDMETHODIMP CqxAnalysisSystemConnection::DecodeState()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (CqxAnalysisAddInBase2* addIn = AddIn())
        addIn->DecodeState();
    return S_OK;
}

STDMETHODIMP CqxAnalysisSystemConnection::Disconnect()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (m_state->addIn)
    {
        CqxAnalysisAddInBase2* addIn = m_state->addIn;
        addIn->OnDisconnect();
        m_state->addIn = nullptr;
    }
    // Released only after OnDisconnect, which may still call the host through this pointer.
    if (m_state->host)
    {
        m_state->host->Release();
        m_state->host = nullptr;
    }
    return S_OK;
}

STDMETHODIMP CqxAnalysisSystemConnection::OnMenuCommand(DWORD menuHandle)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (CqxAnalysisAddInBase2* addIn = AddIn())
        addIn->OnMenuCommand(menuHandle);
    return S_OK;
}

STDMETHODIMP CqxAnalysisSystemConnection::SetInstanceName(BSTR name)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // Copied before the add-in is looked up, so the host's string is freed even when there is no
    // add-in to receive it.
    CString copy = TakeBstr(name);
    if (CqxAnalysisAddInBase2* addIn = AddIn())
        addIn->SetInstanceName(copy);
    return S_OK;
}

STDMETHODIMP CqxAnalysisSystemConnection::SaveSetup(LONG* result)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CqxAnalysisAddInBase2* addIn = AddIn();
    // With no add-in the && stops early and ok is false, so the host reads 0 while the HRESULT is
    // still S_OK.
    bool ok = addIn && addIn->SaveSetup();
    if (result)
        *result = ok ? 1 : 0;
    return S_OK;
}

// ---------------------------------------------------------------- IqxAnalysisSystem wrappers

#define QX_HOST(call)                                                                                        \
    if (!m_state || !m_state->host)                                                                          \
        return false;                                                                                        \
    LONG result = 0;                                                                                         \
    HRESULT hr = m_state->host->call;                                                                        \
    return qxHostSucceeded(hr, result)

bool CqxAnalysisSystemConnection::Method3(DWORD& word)
{
    if (!m_state || !m_state->host)
        return false;
    LONG result = 0;
    // Starts from the caller's value, so a host that writes nothing leaves word as it was. The
    // copy back happens whether or not the call succeeded.
    DWORD local = word;
    HRESULT hr = m_state->host->Method3(&result, &local);
    word = local;
    return qxHostSucceeded(hr, result);
}

bool CqxAnalysisSystemConnection::GetInstanceName(const CString& currentName, CString& name)
{
    if (!m_state || !m_state->host)
        return false;
    // name is emptied before currentName is read, so the two must be different objects. After a
    // failed call name stays empty.
    name.Empty();
    LONG result = 0;
    BSTR answer = nullptr;
    HRESULT hr = m_state->host->GetInstanceName(&result, currentName.AllocSysString(), &answer);
    bool ok = qxHostSucceeded(hr, result);
    // Success with a null answer means there is no other name, so the current one is kept.
    if (ok)
        name = answer ? CString(answer, static_cast<int>(SysStringLen(answer))) : currentName;
    // SysFreeString ignores null, so no check is needed for a host that returned no string.
    SysFreeString(answer);
    return ok;
}

bool CqxAnalysisSystemConnection::SetConnectFlag(BYTE flag)
{
    // QX_HOST declares result before it expands the call, which is what lets the argument name
    // &result. It ends in a return, so it must be the last statement of the function.
    QX_HOST(SetConnectFlag(&result, flag));
}

bool CqxAnalysisSystemConnection::CreateMenuItem(const CString& itemText, DWORD& menuHandle)
{
    if (!m_state || !m_state->host)
        return false;
    LONG result = 0;
    DWORD local = menuHandle;
    HRESULT hr = m_state->host->CreateMenuItem(&result, itemText.AllocSysString(), &local);
    menuHandle = local;
    return qxHostSucceeded(hr, result);
}

bool CqxAnalysisSystemConnection::Method7(const CString& text)
{
    // The macro tests the host pointer before it evaluates the call, so no string is allocated
    // when there is no host.
    QX_HOST(Method7(&result, text.AllocSysString()));
}

bool CqxAnalysisSystemConnection::AttachLabel(const CString& labelName, BYTE flag, DWORD* label, DWORD* word,
                                              DWORD* channels, bool& boolean)
{
    if (!m_state || !m_state->host)
        return false;
    LONG result = 0;
    // The host interface uses a LONG here, so the bool is widened to 1 or 0 for the call and
    // narrowed again below.
    LONG local = boolean ? 1 : 0;
    HRESULT hr =
        m_state->host->AttachLabel(&result, labelName.AllocSysString(), flag, label, word, channels, &local);
    // Only 1 counts as true; another non-zero value gives false. If the host writes nothing, the
    // caller's value comes back unchanged.
    boolean = local == 1;
    return qxHostSucceeded(hr, result);
}

bool CqxAnalysisSystemConnection::CreateLabel(const CString& labelName, DWORD kind, const CString& text,
                                              BYTE flag, DWORD code, DWORD word1, DWORD word2, DWORD* label)
{
    // The commas lie inside the call's own parentheses, so the preprocessor sees a single macro
    // argument.
    QX_HOST(CreateLabel(&result, labelName.AllocSysString(), kind, text.AllocSysString(), flag, code, word1,
                        word2, label));
}

bool CqxAnalysisSystemConnection::CreateLabel(const CString& labelName, DWORD kind, DWORD* label)
{
    // Fills in the fixed values for a plain label: empty text, flag and code 0, word1 with all
    // bits set and word2 0. Callers that need other values use the long overload.
    return CreateLabel(labelName, kind, CString(), 0, 0, 0xFFFFFFFFu, 0, label);
}

bool CqxAnalysisSystemConnection::Method10(DWORD label, ULONGLONG w1, ULONGLONG w2, ULONGLONG w3,
                                           ULONGLONG w4, CString& text)
{
    if (!m_state || !m_state->host)
        return false;
    LONG result = 0;
    BSTR answer = nullptr;
    HRESULT hr = m_state->host->Method10(&result, label, w1, w2, w3, w4, &answer);
    // Replaces text only when result is exactly 1; otherwise the caller's string is left alone.
    if (SUCCEEDED(hr) && result == 1)
        text = CString(answer, static_cast<int>(SysStringLen(answer)));
    SysFreeString(answer);
    return qxHostSucceeded(hr, result);
}

bool CqxAnalysisSystemConnection::AddLabelSymbol(DWORD label, const CString& symbolName, DWORD word,
                                                 ULONGLONG w1, ULONGLONG w2, ULONGLONG w3, ULONGLONG w4)
{
    QX_HOST(AddLabelSymbol(&result, label, symbolName.AllocSysString(), word, w1, w2, w3, w4));
}

bool CqxAnalysisSystemConnection::Method12(DWORD label, const CString& symbolName, DWORD word, ULONGLONG w1,
                                           ULONGLONG w2, ULONGLONG w3, ULONGLONG w4)
{
    QX_HOST(Method12(&result, label, symbolName.AllocSysString(), word, w1, w2, w3, w4));
}

bool CqxAnalysisSystemConnection::ReleaseLabel(DWORD label)
{
    QX_HOST(ReleaseLabel(&result, label));
}

bool CqxAnalysisSystemConnection::Method14(DWORD w1, DWORD w2, DWORD w3)
{
    QX_HOST(Method14(&result, w1, w2, w3));
}

bool CqxAnalysisSystemConnection::SetLabelText(DWORD label, const CString& text, DWORD line)
{
    QX_HOST(SetLabelText(&result, label, text.AllocSysString(), line));
}

bool CqxAnalysisSystemConnection::Method26(DWORD w1, BYTE b1, BYTE b2, BYTE b3, BYTE b4, BYTE b5, DWORD w2,
                                           BYTE b6, DWORD w3, BYTE b7, DWORD w4, DWORD w5)
{
    QX_HOST(Method26(&result, w1, b1, b2, b3, b4, b5, w2, b6, w3, b7, w4, w5));
}

bool CqxAnalysisSystemConnection::Method27(DWORD label, BYTE flag, LONG stateOffset, DWORD line)
{
    QX_HOST(Method27(&result, label, flag, stateOffset, line));
}

bool CqxAnalysisSystemConnection::Method28(DWORD label, BYTE flag, LONG stateOffset, DWORD line)
{
    QX_HOST(Method28(&result, label, flag, stateOffset, line));
}

bool CqxAnalysisSystemConnection::Method29(DWORD label, BYTE flag, LONG stateOffset, DWORD line)
{
    QX_HOST(Method29(&result, label, flag, stateOffset, line));
}

bool CqxAnalysisSystemConnection::Method31(DWORD label, DWORD word, LONG stateOffset, DWORD line)
{
    QX_HOST(Method31(&result, label, word, stateOffset, line));
}

bool CqxAnalysisSystemConnection::Method33(DWORD label, BYTE flag, LONG stateOffset, DWORD line)
{
    QX_HOST(Method33(&result, label, flag, stateOffset, line));
}

bool CqxAnalysisSystemConnection::Method35(DWORD w1, DWORD w2)
{
    QX_HOST(Method35(&result, w1, w2));
}
bool CqxAnalysisSystemConnection::Method36(DWORD w1, DWORD w2)
{
    QX_HOST(Method36(&result, w1, w2));
}
bool CqxAnalysisSystemConnection::NotifySetupChanged()
{
    QX_HOST(NotifySetupChanged(&result));
}

bool CqxAnalysisSystemConnection::ReportMessage(DWORD kind, DWORD word, const CString& text)
{
    QX_HOST(ReportMessage(&result, kind, word, text.AllocSysString()));
}

bool CqxAnalysisSystemConnection::BeginProgress(const CString& text, LONG minimum, LONG maximum, DWORD word)
{
    QX_HOST(BeginProgress(&result, text.AllocSysString(), minimum, maximum, word));
}

bool CqxAnalysisSystemConnection::SetProgress(LONG position)
{
    QX_HOST(SetProgress(&result, position));
}
bool CqxAnalysisSystemConnection::EndProgress()
{
    QX_HOST(EndProgress(&result));
}

bool CqxAnalysisSystemConnection::SetNamedString(const CString& name, const CString& value)
{
    // Both strings are new BSTRs made for this one call, and nothing here uses them after it.
    QX_HOST(SetNamedString(&result, name.AllocSysString(), value.AllocSysString()));
}

bool CqxAnalysisSystemConnection::SetNamedValue32(const CString& name, DWORD value)
{
    QX_HOST(SetNamedValue32(&result, name.AllocSysString(), value));
}

bool CqxAnalysisSystemConnection::SetNamedValue64(const CString& name, ULONGLONG value)
{
    QX_HOST(SetNamedValue64(&result, name.AllocSysString(), value));
}

bool CqxAnalysisSystemConnection::SetNamedBool(const CString& name, BYTE value)
{
    QX_HOST(SetNamedBool(&result, name.AllocSysString(), value));
}

bool CqxAnalysisSystemConnection::GetNamedString(const CString& name, CString& value)
{
    if (!m_state || !m_state->host)
        return false;
    LONG result = 0;
    BSTR answer = nullptr;
    HRESULT hr = m_state->host->GetNamedString(&result, name.AllocSysString(), &answer);
    // Like Method10, this leaves value untouched unless result is exactly 1, so a caller can set a
    // default beforehand.
    if (SUCCEEDED(hr) && result == 1)
        value = CString(answer, static_cast<int>(SysStringLen(answer)));
    // Whatever the result, a string handed back is ours to free.
    SysFreeString(answer);
    return qxHostSucceeded(hr, result);
}

bool CqxAnalysisSystemConnection::GetNamedValue32(const CString& name, DWORD& value)
{
    if (!m_state || !m_state->host)
        return false;
    LONG result = 0;
    // Seeded with the caller's value for the same reason as in Method3: a host that does not know
    // the name and writes nothing leaves value unchanged.
    DWORD local = value;
    HRESULT hr = m_state->host->GetNamedValue32(&result, name.AllocSysString(), &local);
    value = local;
    return qxHostSucceeded(hr, result);
}

bool CqxAnalysisSystemConnection::GetNamedValue64(const CString& name, ULONGLONG* value)
{
    // The host writes straight through value with no local copy in between, so the pointer must be
    // valid for the whole call.
    QX_HOST(GetNamedValue64(&result, name.AllocSysString(), value));
}

bool CqxAnalysisSystemConnection::GetNamedBool(const CString& name, bool& value)
{
    if (!m_state || !m_state->host)
        return false;
    LONG result = 0;
    // Starts at 0 and not at the caller's value, so a failed call that writes nothing sets value
    // to false. Callers that want a default must test the return value, as qxReadNamedBool does.
    LONG local = 0;
    HRESULT hr = m_state->host->GetNamedBool(&result, name.AllocSysString(), &local);
    // Any non-zero LONG is true here, unlike AttachLabel, which accepts only 1.
    value = local != 0;
    return qxHostSucceeded(hr, result);
}

bool CqxAnalysisSystemConnection::SetConnectOption(DWORD word)
{
    QX_HOST(SetConnectOption(&result, word));
}
bool CqxAnalysisSystemConnection::Method51(const CString& text)
{
    QX_HOST(Method51(&result, text.AllocSysString()));
}

#undef QX_HOST

// ---------------------------------------------------------------- connection 2

CqxAnalysisSystemConnection2::CqxAnalysisSystemConnection2()
    : m_state2(new (std::nothrow) qxAnalysisConnectionState2{nullptr, nullptr})
{
}

CqxAnalysisSystemConnection2::~CqxAnalysisSystemConnection2()
{
    // No Disconnect came: the add-in goes first, then the host links are given back.
    if (m_state && m_state2)
        DisconnectAll();
    // Must follow DisconnectAll, which still reads host2 from this state. The base destructor then
    // runs and finds the add-in and host pointers already cleared.
    m_state2.reset();
}

STDMETHODIMP CqxAnalysisSystemConnection2::QueryInterface(REFIID riid, void** ppvObject)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!ppvObject)
        return E_POINTER;
    // The cast selects the IqxAnalysisAddIn2 part of the object, which has its own vtable and so a
    // different address from the IqxAnalysisAddIn part.
    if (IsEqualIID(riid, IID_IqxAnalysisAddIn2))
    {
        *ppvObject = static_cast<IqxAnalysisAddIn2*>(this);
        AddRef();
        return S_OK;
    }
    // IUnknown is answered by the base class whichever interface was asked, so the host gets the
    // same IUnknown pointer each time. COM uses that pointer to tell whether two interfaces belong
    // to one object.
    return CqxAnalysisSystemConnection::QueryInterface(riid, ppvObject);
}

STDMETHODIMP_(ULONG) CqxAnalysisSystemConnection2::AddRef()
{
    // One override serves both interfaces, so references taken through either end up in the single
    // count in m_state.
    return CqxAnalysisSystemConnection::AddRef();
}

STDMETHODIMP_(ULONG) CqxAnalysisSystemConnection2::Release()
{
    return CqxAnalysisSystemConnection::Release();
}

STDMETHODIMP CqxAnalysisSystemConnection2::Connect(LONG* result, IUnknown* host)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ConnectAndRestore2(result, host, false);
}

STDMETHODIMP CqxAnalysisSystemConnection2::ConnectAndRestore(LONG* result, IUnknown* host)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return ConnectAndRestore2(result, host, true);
}

// Used by both connects of this class. It clears an earlier connection, stores the optional second
// host interface, lets ConnectHost do the rest and undoes everything if that fails.
HRESULT CqxAnalysisSystemConnection2::ConnectAndRestore2(LONG* result, IUnknown* host, bool restore)
{
    // A connect on a connected object starts over: the first add-in and host links are given back.
    if (m_state->host || m_state->addIn || m_state2->host2)
        DisconnectAll();
    // Asked first, so that the add-in's constructor sees whether the host offers it.
    void* system2 = nullptr;
    // Failure here is not an error: host2 stays null and the IqxAnalysisSystem2 wrappers return
    // false.
    if (host && SUCCEEDED(host->QueryInterface(IID_IqxAnalysisSystem2, &system2)))
        m_state2->host2 = static_cast<IqxAnalysisSystem2*>(system2);
    HRESULT hr = ConnectHost(result, host, restore);
    // Fails only for a null host or one without IqxAnalysisSystem. An add-in that refuses still
    // gives S_OK, so its connection stays up until Disconnect.
    if (FAILED(hr))
    {
        // ConnectHost may fail after host2 was stored, and that reference must be given back.
        DisconnectAll();
        return hr;
    }
    // Set only after OnConnect or RestoreSetup has returned. Until then SetProperties,
    // ProcessRequest and Query find no add-in and answer 0.
    m_state2->addIn = m_state->addIn;
    return S_OK;
}

// Can be called again at any time while both states exist, because each pointer is cleared as it
// is given back. Connect, Disconnect and the destructor all rely on that.
void CqxAnalysisSystemConnection2::DisconnectAll()
{
    // The add-in deletes itself while the host interfaces are still held (its labels go back).
    if (m_state->addIn)
    {
        CqxAnalysisAddInBase2* addIn = m_state->addIn;
        m_state->addIn = nullptr;
        addIn->OnDisconnect();
    }
    if (m_state->host)
    {
        m_state->host->Release();
        m_state->host = nullptr;
    }
    if (m_state2->host2)
    {
        m_state2->host2->Release();
        m_state2->host2 = nullptr;
    }
    // This is a second copy of the pointer in m_state and owns nothing, so it is only cleared.
    // Left in place, it would let SetProperties or Query call a deleted add-in.
    m_state2->addIn = nullptr;
}

STDMETHODIMP CqxAnalysisSystemConnection2::Disconnect()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // Used in place of the base version, which knows nothing of host2 or of the add-in pointer in
    // m_state2.
    DisconnectAll();
    return S_OK;
}

STDMETHODIMP CqxAnalysisSystemConnection2::SetProperties(LONG* result, BSTR xml)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CString copy = TakeBstr(xml);
    bool ok = m_state2->addIn && m_state2->addIn->SetProperties(copy);
    if (result)
        *result = ok ? 1 : 0;
    return S_OK;
}

STDMETHODIMP CqxAnalysisSystemConnection2::ProcessRequest(LONG* result, BSTR first, BSTR second)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // Both strings are taken over before the add-in is tested, so neither is lost when no add-in
    // is connected.
    CString firstCopy = TakeBstr(first);
    CString secondCopy = TakeBstr(second);
    bool ok = m_state2->addIn && m_state2->addIn->ProcessRequest(firstCopy, secondCopy);
    if (result)
        *result = ok ? 1 : 0;
    return S_OK;
}

STDMETHODIMP CqxAnalysisSystemConnection2::Query(LONG* result, BSTR queryName, BSTR* answer)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CString name = TakeBstr(queryName);
    CString text;
    bool ok = m_state2->addIn && m_state2->addIn->Query(name, text);
    if (result)
        *result = ok ? 1 : 0;
    // Written whatever ok is: without an add-in, or if the add-in left text alone, the caller
    // receives an empty string. The caller owns it and must free it.
    if (answer)
        *answer = text.AllocSysString();
    return S_OK;
}

// ---------------------------------------------------------------- IqxAnalysisSystem2 wrappers

#define QX_HOST2(call)                                                                                       \
    if (!m_state2 || !m_state2->host2)                                                                       \
        return false;                                                                                        \
    LONG result = 0;                                                                                         \
    HRESULT hr = m_state2->host2->call;                                                                      \
    return qxHostSucceeded(hr, result)

// Appends to list without clearing it, so entries already there are kept.
bool CqxAnalysisSystemConnection2::GetStringList(std::vector<CString>& list)
{
    if (!m_state2 || !m_state2->host2)
        return false;
    LONG result = 0;
    BSTR answer = nullptr;
    HRESULT hr = m_state2->host2->GetStringList(&result, &answer);
    // Tests only the HRESULT; result is looked at after the split, so entries can be added even
    // when the function returns false.
    if (FAILED(hr))
    {
        SysFreeString(answer);
        return false;
    }
    CString text = TakeBstr(answer);
    int start = 0;
    // For "ab\ncd\n" the first newline is at index 2, so Mid(0, 2) gives "ab" and start becomes 3.
    // The second is at 5, so Mid(3, 2) gives "cd". Two newlines in a row give an empty entry.
    for (int i = 0; i < text.GetLength(); ++i)
    {
        if (text.GetAt(i) == u'\n')
        {
            list.push_back(text.Mid(start, i - start));
            start = i + 1;
        }
    }
    return result != 0;
}

bool CqxAnalysisSystemConnection2::Method4(DWORD w1, DWORD w2)
{
    if (!m_state2 || !m_state2->host2)
        return false;
    LONG result = 0;
    DWORD value = 0;
    HRESULT hr = m_state2->host2->Method4(&result, w1, w2, &value);
    // A false return can mean no host interface, a failed call or an outcome of 0; the caller
    // cannot tell them apart.
    return qxHostSucceeded(hr, result) && value != 0;
}

bool CqxAnalysisSystemConnection2::Method5(DWORD w1, DWORD w2, DWORD w3, DWORD& word)
{
    if (!m_state2 || !m_state2->host2)
        return false;
    LONG result = 0;
    // Carries the caller's value in and the host's value out, as in the base class's Method3.
    DWORD local = word;
    HRESULT hr = m_state2->host2->Method5(&result, w1, w2, w3, &local);
    word = local;
    return qxHostSucceeded(hr, result);
}

bool CqxAnalysisSystemConnection2::Method6(DWORD w1, DWORD w2, DWORD w3, DWORD w4)
{
    // QX_HOST2 follows the same rules as QX_HOST but goes through host2, so it returns false on a
    // host without IqxAnalysisSystem2 even while the first link works.
    QX_HOST2(Method6(&result, w1, w2, w3, w4));
}

bool CqxAnalysisSystemConnection2::SetNamedValue32(const CString& name, DWORD value)
{
    // Hides the base method of the same name when called on this class, so the value goes through
    // IqxAnalysisSystem2. There is no fallback to the first interface.
    QX_HOST2(SetNamedValue32(&result, name.AllocSysString(), value));
}

bool CqxAnalysisSystemConnection2::SetNamedValue64(const CString& name, ULONGLONG value)
{
    QX_HOST2(SetNamedValue64(&result, name.AllocSysString(), value));
}

bool CqxAnalysisSystemConnection2::GetNamedValue32(const CString& name, DWORD& value)
{
    if (!m_state2 || !m_state2->host2)
        return false;
    LONG result = 0;
    // A missing host2 returns before this point and leaves value untouched, as does a host that
    // writes nothing.
    DWORD local = value;
    HRESULT hr = m_state2->host2->GetNamedValue32(&result, name.AllocSysString(), &local);
    value = local;
    return qxHostSucceeded(hr, result);
}

bool CqxAnalysisSystemConnection2::GetNamedValue64(const CString& name, ULONGLONG* value)
{
    QX_HOST2(GetNamedValue64(&result, name.AllocSysString(), value));
}

#undef QX_HOST2
