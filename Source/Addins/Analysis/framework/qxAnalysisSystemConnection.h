// The connection object: the host's view of one add-in instance (IqxAnalysisAddIn and
// IqxAnalysisAddIn2), and the add-in's way to the host (one wrapper per host method).
#pragma once

#include "qxAnalysisInterfaces.h"

#include <platform/cstring.h>

#include <memory>
#include <vector>

class CqxAnalysisAddInBase2;

// A host call's outcome: the call went through and its result is not 0.
inline bool qxHostSucceeded(HRESULT hr, LONG result)
{
    return SUCCEEDED(hr) && result != 0;
}

// One host method with the result it writes first; false without a host.
template <typename Interface, typename... Params, typename... Args>
bool qxCallHost(Interface* host, HRESULT (STDMETHODCALLTYPE Interface::*method)(LONG*, Params...),
                Args... args)
{
    if (!host)
        return false;
    LONG result = 0;
    HRESULT hr = (host->*method)(&result, args...);
    return qxHostSucceeded(hr, result);
}

// The label-value methods, which both host interfaces offer with the same arguments: one set of
// wrappers over either, inline, as they run several times for every decoded state. Derived gives
// LabelHost(), the interface, or null without one.
template <typename Derived, typename Interface> class qxLabelValueWrappers
{
public:
    bool GetLabelValue128(DWORD label, ULONGLONG* first, ULONGLONG* second, LONG stateOffset, DWORD line)
    {
        return Call(&Interface::GetLabelValue128, label, first, second, stateOffset, line);
    }
    bool GetLabelValue64(DWORD label, ULONGLONG* value, LONG stateOffset, DWORD line)
    {
        return Call(&Interface::GetLabelValue64, label, value, stateOffset, line);
    }
    bool GetLabelValue32(DWORD label, DWORD* value, LONG stateOffset, DWORD line)
    {
        return Call(&Interface::GetLabelValue32, label, value, stateOffset, line);
    }
    bool GetLabelValue16(DWORD label, WORD* value, LONG stateOffset, DWORD line)
    {
        return Call(&Interface::GetLabelValue16, label, value, stateOffset, line);
    }
    bool GetLabelValue8(DWORD label, BYTE* value, LONG stateOffset, DWORD line)
    {
        return Call(&Interface::GetLabelValue8, label, value, stateOffset, line);
    }
    bool SetLabelValue128(DWORD label, ULONGLONG first, ULONGLONG second, LONG stateOffset, DWORD line)
    {
        return Call(&Interface::SetLabelValue128, label, first, second, stateOffset, line);
    }
    bool SetLabelValue64(DWORD label, ULONGLONG value, LONG stateOffset, DWORD line)
    {
        return Call(&Interface::SetLabelValue64, label, value, stateOffset, line);
    }
    bool SetLabelValue32(DWORD label, DWORD value, LONG stateOffset, DWORD line)
    {
        return Call(&Interface::SetLabelValue32, label, value, stateOffset, line);
    }
    bool SetLabelValue16(DWORD label, WORD value, LONG stateOffset, DWORD line)
    {
        return Call(&Interface::SetLabelValue16, label, value, stateOffset, line);
    }
    bool SetLabelValue8(DWORD label, BYTE value, LONG stateOffset, DWORD line)
    {
        return Call(&Interface::SetLabelValue8, label, value, stateOffset, line);
    }

protected:
    ~qxLabelValueWrappers() = default;

private:
    template <typename Method, typename... Args> bool Call(Method method, Args... args)
    {
        return qxCallHost(static_cast<const Derived*>(this)->LabelHost(), method, args...);
    }
};

struct qxAnalysisConnectionState
{
    LONG referenceCount;
    IqxAnalysisSystem* host;
    CqxAnalysisAddInBase2* addIn;
};

struct qxAnalysisConnectionState2
{
    IqxAnalysisSystem2* host2;
    CqxAnalysisAddInBase2* addIn;
};

class CqxAnalysisSystemConnection
    : public IqxAnalysisAddIn,
      public qxLabelValueWrappers<CqxAnalysisSystemConnection, IqxAnalysisSystem>
{
public:
    CqxAnalysisSystemConnection();
    virtual ~CqxAnalysisSystemConnection();
    CqxAnalysisSystemConnection(const CqxAnalysisSystemConnection&) = delete;
    CqxAnalysisSystemConnection& operator=(const CqxAnalysisSystemConnection&) = delete;

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // IqxAnalysisAddIn
    STDMETHOD(Connect)(LONG* result, IUnknown* host) override;
    STDMETHOD(ShowProperties)() override;
    STDMETHOD(DecodeState)() override;
    STDMETHOD(Disconnect)() override;
    STDMETHOD(OnMenuCommand)(DWORD menuHandle) override;
    STDMETHOD(SetInstanceName)(BSTR name) override;
    STDMETHOD(SaveSetup)(LONG* result) override;
    STDMETHOD(ConnectAndRestore)(LONG* result, IUnknown* host) override;

    bool IsConnected() const { return m_state && m_state->host; }
    // The host's first interface, or null without one: what every wrapper of it calls. The
    // add-in takes it once a state for the label calls that state makes.
    IqxAnalysisSystem* Host() const { return LabelHost(); }

    // Wrappers of IqxAnalysisSystem, one per method, named after it.
    bool Method3(DWORD& word);
    bool GetInstanceName(const CString& currentName, CString& name);
    bool SetConnectFlag(BYTE flag);
    bool CreateMenuItem(const CString& itemText, DWORD& menuHandle);
    bool Method7(const CString& text);
    bool AttachLabel(const CString& labelName, BYTE flag, DWORD* label, DWORD* word, DWORD* channels,
                     bool& boolean);
    bool CreateLabel(const CString& labelName, DWORD kind, const CString& text, BYTE flag, DWORD code,
                     DWORD word1, DWORD word2, DWORD* label);
    bool CreateLabel(const CString& labelName, DWORD kind, DWORD* label);
    bool Method10(DWORD label, ULONGLONG w1, ULONGLONG w2, ULONGLONG w3, ULONGLONG w4, CString& text);
    bool AddLabelSymbol(DWORD label, const CString& symbolName, DWORD word, ULONGLONG w1, ULONGLONG w2,
                        ULONGLONG w3, ULONGLONG w4);
    bool Method12(DWORD label, const CString& symbolName, DWORD word, ULONGLONG w1, ULONGLONG w2,
                  ULONGLONG w3, ULONGLONG w4);
    bool ReleaseLabel(DWORD label);
    bool Method14(DWORD w1, DWORD w2, DWORD w3);
    // The label-value methods come from qxLabelValueWrappers.
    bool SetLabelText(DWORD label, const CString& text, DWORD line);
    bool Method26(DWORD w1, BYTE b1, BYTE b2, BYTE b3, BYTE b4, BYTE b5, DWORD w2, BYTE b6, DWORD w3, BYTE b7,
                  DWORD w4, DWORD w5);
    bool Method27(DWORD label, BYTE flag, LONG stateOffset, DWORD line);
    bool Method28(DWORD label, BYTE flag, LONG stateOffset, DWORD line);
    bool Method29(DWORD label, BYTE flag, LONG stateOffset, DWORD line);
    // These three, inline, come with several states' decodes.
    bool SetLabelValueValid(DWORD label, BYTE valid, LONG stateOffset, DWORD line)
    {
        return qxCallHost(LabelHost(), &IqxAnalysisSystem::SetLabelValueValid, label, valid, stateOffset,
                          line);
    }
    bool Method31(DWORD label, DWORD word, LONG stateOffset, DWORD line);
    bool SetLabelValueWidth(DWORD label, DWORD width, LONG stateOffset, DWORD line)
    {
        return qxCallHost(LabelHost(), &IqxAnalysisSystem::SetLabelValueWidth, label, width, stateOffset,
                          line);
    }
    bool Method33(DWORD label, BYTE flag, LONG stateOffset, DWORD line);
    bool AddLine() { return qxCallHost(LabelHost(), &IqxAnalysisSystem::AddLine); }
    bool Method35(DWORD w1, DWORD w2);
    bool Method36(DWORD w1, DWORD w2);
    bool NotifySetupChanged();
    bool ReportMessage(DWORD kind, DWORD word, const CString& text);
    bool BeginProgress(const CString& text, LONG minimum, LONG maximum, DWORD word);
    bool SetProgress(LONG position);
    bool EndProgress();
    bool SetNamedString(const CString& name, const CString& value);
    bool SetNamedValue32(const CString& name, DWORD value);
    bool SetNamedValue64(const CString& name, ULONGLONG value);
    bool SetNamedBool(const CString& name, BYTE value);
    bool GetNamedString(const CString& name, CString& value);
    bool GetNamedValue32(const CString& name, DWORD& value);
    bool GetNamedValue64(const CString& name, ULONGLONG* value);
    bool GetNamedBool(const CString& name, bool& value);
    bool SetConnectOption(DWORD word);
    bool Method51(const CString& text);

protected:
    // The connect sequence shared by Connect and ConnectAndRestore.
    HRESULT ConnectHost(LONG* result, IUnknown* host, bool restore);
    // Forwards a host call only to a connected add-in (0 result otherwise).
    CqxAnalysisAddInBase2* AddIn() const { return m_state ? m_state->addIn : nullptr; }

    std::unique_ptr<qxAnalysisConnectionState> m_state;

private:
    friend class qxLabelValueWrappers<CqxAnalysisSystemConnection, IqxAnalysisSystem>;
    IqxAnalysisSystem* LabelHost() const { return m_state ? m_state->host : nullptr; }
};

class CqxAnalysisSystemConnection2
    : public CqxAnalysisSystemConnection,
      public IqxAnalysisAddIn2,
      public qxLabelValueWrappers<CqxAnalysisSystemConnection2, IqxAnalysisSystem2>
{
    using Wrappers2 = qxLabelValueWrappers<CqxAnalysisSystemConnection2, IqxAnalysisSystem2>;

public:
    CqxAnalysisSystemConnection2();
    ~CqxAnalysisSystemConnection2() override;

    // IUnknown, for both interfaces
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // IqxAnalysisAddIn
    STDMETHOD(Connect)(LONG* result, IUnknown* host) override;
    STDMETHOD(Disconnect)() override;
    STDMETHOD(ConnectAndRestore)(LONG* result, IUnknown* host) override;
    // IqxAnalysisAddIn2
    STDMETHOD(SetProperties)(LONG* result, BSTR xml) override;
    STDMETHOD(ProcessRequest)(LONG* result, BSTR first, BSTR second) override;
    STDMETHOD(Query)(LONG* result, BSTR queryName, BSTR* answer) override;

    bool IsV2Connected() const { return m_state2 && m_state2->host2; }

    // Wrappers of IqxAnalysisSystem2.
    bool GetStringList(std::vector<CString>& list);
    bool Method4(DWORD w1, DWORD w2);
    bool Method5(DWORD w1, DWORD w2, DWORD w3, DWORD& word);
    bool Method6(DWORD w1, DWORD w2, DWORD w3, DWORD w4);
    // The label values through IqxAnalysisSystem2; those of the first interface are the base's.
    using Wrappers2::GetLabelValue128;
    using Wrappers2::GetLabelValue16;
    using Wrappers2::GetLabelValue32;
    using Wrappers2::GetLabelValue64;
    using Wrappers2::GetLabelValue8;
    using Wrappers2::SetLabelValue128;
    using Wrappers2::SetLabelValue16;
    using Wrappers2::SetLabelValue32;
    using Wrappers2::SetLabelValue64;
    using Wrappers2::SetLabelValue8;
    bool SetNamedValue32(const CString& name, DWORD value);
    bool SetNamedValue64(const CString& name, ULONGLONG value);
    bool GetNamedValue32(const CString& name, DWORD& value);
    bool GetNamedValue64(const CString& name, ULONGLONG* value);

private:
    friend Wrappers2;
    IqxAnalysisSystem2* LabelHost() const { return m_state2 ? m_state2->host2 : nullptr; }
    HRESULT ConnectAndRestore2(LONG* result, IUnknown* host, bool restore);
    void DisconnectAll();

    std::unique_ptr<qxAnalysisConnectionState2> m_state2;
};

// Supplied by each deliverable: its class id and the add-in class a connect creates.
const CLSID& GetAddInClassId();
CqxAnalysisAddInBase2* CreateAddInObject(CqxAnalysisSystemConnection2* connection);

// The server-wide count of live objects and locks.
void AddServerReference();
LONG ReleaseServerReference();
bool IsServerInUse();
bool CanUnloadServer();
