// A recording host for tests: implements IqxAnalysisSystem (and, when asked, IqxAnalysisSystem2),
// records every call with its arguments, frees every BSTR it receives, and can be told what to
// answer or to fail any method.
#pragma once

#include <qxAnalysisInterfaces.h>

#include <platform/afx.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qxtest
{
struct HostCall
{
    int iface;  // 1 IqxAnalysisSystem, 2 IqxAnalysisSystem2
    int method; // slot number of the method in its interface
    std::string name;
    std::vector<uint64_t> numbers;     // integer arguments in order (pointers' targets as passed in)
    std::vector<std::u16string> texts; // BSTR arguments in order
    AFX_MODULE_STATE* moduleState;     // current module state during the call
};

class FakeHost : public IqxAnalysisSystem
{
public:
    explicit FakeHost(bool offerSystem2 = true) : m_offerSystem2(offerSystem2), m_face2(this) {}
    virtual ~FakeHost() = default;

    // ---- configuration
    bool offerSystem = true;
    // Result written through the first argument, per (interface, method); default 1.
    std::map<std::pair<int, int>, LONG> results;
    // HRESULT per (interface, method); default S_OK.
    std::map<std::pair<int, int>, HRESULT> hresults;
    void Fail(int iface, int method) { hresults[{iface, method}] = E_FAIL; }
    void Answer(int iface, int method, LONG result) { results[{iface, method}] = result; }
    // Answers 0 to the n-th call (from 1) of the named method only.
    std::map<std::string, size_t> refuseCall;
    // AttachLabel and CreateLabel of these names answer 0 and give no handle.
    std::set<std::u16string> refusedLabels;
    // The capture around the state being decoded, as offsets from it (first <= 0 <= last). When
    // set, label reads outside it answer 0, and so do writes, validity and width outside
    // [first, 0], as a host with a capture answers. Unset, every offset is answered.
    std::optional<std::pair<LONG, LONG>> captureOffsets;

    // GetInstanceName answer: nullopt hands back a null BSTR.
    std::optional<std::u16string> instanceName = u"";
    struct LabelInfo
    {
        DWORD handle;
        DWORD channels;
        LONG boolean = 1;
    };
    std::map<std::u16string, LabelInfo> attachable;
    DWORD nextCreatedHandle = 100;
    DWORD nextMenuHandle = 1;
    // Label values by (label, state offset, line).
    std::map<std::tuple<DWORD, LONG, DWORD>, uint64_t> values;
    std::map<std::u16string, std::u16string> namedStrings;
    std::map<std::u16string, uint64_t> namedValues; // 32 and 64 bit
    std::map<std::u16string, bool> namedBools;
    std::optional<std::u16string> stringList;

    // ---- observation
    std::vector<HostCall> calls;
    std::vector<HostCall> CallsNamed(const std::string& name) const;
    size_t Count(const std::string& name) const { return CallsNamed(name).size(); }
    LONG references = 0;
    std::vector<std::pair<DWORD, std::u16string>> texts;    // SetLabelText (label, text)
    std::vector<std::pair<DWORD, std::u16string>> messages; // ReportMessage (kind, text)

    // IUnknown (one object, both interfaces)
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++references); }
    STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--references); }
    IUnknown* Unknown() { return static_cast<IqxAnalysisSystem*>(this); }

    // IqxAnalysisSystem
    STDMETHOD(Method3)(LONG* result, DWORD* word) override;
    STDMETHOD(GetInstanceName)(LONG* result, BSTR currentName, BSTR* name) override;
    STDMETHOD(SetConnectFlag)(LONG* result, BYTE flag) override;
    STDMETHOD(CreateMenuItem)(LONG* result, BSTR itemText, DWORD* menuHandle) override;
    STDMETHOD(Method7)(LONG* result, BSTR text) override;
    STDMETHOD(AttachLabel)
    (LONG* result, BSTR labelName, BYTE flag, DWORD* label, DWORD* word, DWORD* channels,
     LONG* boolean) override;
    STDMETHOD(CreateLabel)
    (LONG* result, BSTR labelName, DWORD kind, BSTR text, BYTE flag, DWORD code, DWORD word1, DWORD word2,
     DWORD* label) override;
    STDMETHOD(Method10)
    (LONG* result, DWORD label, ULONGLONG w1, ULONGLONG w2, ULONGLONG w3, ULONGLONG w4, BSTR* text) override;
    STDMETHOD(AddLabelSymbol)
    (LONG* result, DWORD label, BSTR symbolName, DWORD word, ULONGLONG w1, ULONGLONG w2, ULONGLONG w3,
     ULONGLONG w4) override;
    STDMETHOD(Method12)
    (LONG* result, DWORD label, BSTR symbolName, DWORD word, ULONGLONG w1, ULONGLONG w2, ULONGLONG w3,
     ULONGLONG w4) override;
    STDMETHOD(ReleaseLabel)(LONG* result, DWORD label) override;
    STDMETHOD(Method14)(LONG* result, DWORD w1, DWORD w2, DWORD w3) override;
    STDMETHOD(GetLabelValue128)
    (LONG* result, DWORD label, ULONGLONG* first, ULONGLONG* second, LONG stateOffset, DWORD line) override;
    STDMETHOD(GetLabelValue64)
    (LONG* result, DWORD label, ULONGLONG* value, LONG stateOffset, DWORD line) override;
    STDMETHOD(GetLabelValue32)
    (LONG* result, DWORD label, DWORD* value, LONG stateOffset, DWORD line) override;
    STDMETHOD(GetLabelValue16)(LONG* result, DWORD label, WORD* value, LONG stateOffset, DWORD line) override;
    STDMETHOD(GetLabelValue8)(LONG* result, DWORD label, BYTE* value, LONG stateOffset, DWORD line) override;
    STDMETHOD(SetLabelValue128)
    (LONG* result, DWORD label, ULONGLONG first, ULONGLONG second, LONG stateOffset, DWORD line) override;
    STDMETHOD(SetLabelValue64)
    (LONG* result, DWORD label, ULONGLONG value, LONG stateOffset, DWORD line) override;
    STDMETHOD(SetLabelValue32)(LONG* result, DWORD label, DWORD value, LONG stateOffset, DWORD line) override;
    STDMETHOD(SetLabelValue16)(LONG* result, DWORD label, WORD value, LONG stateOffset, DWORD line) override;
    STDMETHOD(SetLabelValue8)(LONG* result, DWORD label, BYTE value, LONG stateOffset, DWORD line) override;
    STDMETHOD(SetLabelText)(LONG* result, DWORD label, BSTR text, DWORD line) override;
    STDMETHOD(Method26)
    (LONG* result, DWORD w1, BYTE b1, BYTE b2, BYTE b3, BYTE b4, BYTE b5, DWORD w2, BYTE b6, DWORD w3,
     BYTE b7, DWORD w4, DWORD w5) override;
    STDMETHOD(Method27)(LONG* result, DWORD label, BYTE flag, LONG stateOffset, DWORD line) override;
    STDMETHOD(Method28)(LONG* result, DWORD label, BYTE flag, LONG stateOffset, DWORD line) override;
    STDMETHOD(Method29)(LONG* result, DWORD label, BYTE flag, LONG stateOffset, DWORD line) override;
    STDMETHOD(SetLabelValueValid)
    (LONG* result, DWORD label, BYTE valid, LONG stateOffset, DWORD line) override;
    STDMETHOD(Method31)(LONG* result, DWORD label, DWORD word, LONG stateOffset, DWORD line) override;
    STDMETHOD(SetLabelValueWidth)
    (LONG* result, DWORD label, DWORD width, LONG stateOffset, DWORD line) override;
    STDMETHOD(Method33)(LONG* result, DWORD label, BYTE flag, LONG stateOffset, DWORD line) override;
    STDMETHOD(AddLine)(LONG* result) override;
    STDMETHOD(Method35)(LONG* result, DWORD w1, DWORD w2) override;
    STDMETHOD(Method36)(LONG* result, DWORD w1, DWORD w2) override;
    STDMETHOD(NotifySetupChanged)(LONG* result) override;
    STDMETHOD(ReportMessage)(LONG* result, DWORD kind, DWORD word, BSTR text) override;
    STDMETHOD(BeginProgress)(LONG* result, BSTR text, LONG minimum, LONG maximum, DWORD word) override;
    STDMETHOD(SetProgress)(LONG* result, LONG position) override;
    STDMETHOD(EndProgress)(LONG* result) override;
    STDMETHOD(SetNamedString)(LONG* result, BSTR name, BSTR value) override;
    STDMETHOD(SetNamedValue32)(LONG* result, BSTR name, DWORD value) override;
    STDMETHOD(SetNamedValue64)(LONG* result, BSTR name, ULONGLONG value) override;
    STDMETHOD(SetNamedBool)(LONG* result, BSTR name, BYTE value) override;
    STDMETHOD(GetNamedString)(LONG* result, BSTR name, BSTR* value) override;
    STDMETHOD(GetNamedValue32)(LONG* result, BSTR name, DWORD* value) override;
    STDMETHOD(GetNamedValue64)(LONG* result, BSTR name, ULONGLONG* value) override;
    STDMETHOD(GetNamedBool)(LONG* result, BSTR name, LONG* value) override;
    STDMETHOD(SetConnectOption)(LONG* result, DWORD word) override;
    STDMETHOD(Method51)(LONG* result, BSTR text) override;

    // IqxAnalysisSystem2 methods 4 and 5 out values.
    DWORD method4Value = 1;

    // IqxAnalysisSystem2: a second object on the same count, so that its methods, which share
    // names with the first interface's, are told apart.
    class Face2 : public IqxAnalysisSystem2
    {
    public:
        explicit Face2(FakeHost* host) : m_host(host) {}
        STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override
        {
            return m_host->QueryInterface(riid, ppvObject);
        }
        STDMETHOD_(ULONG, AddRef)() override { return m_host->AddRef(); }
        STDMETHOD_(ULONG, Release)() override { return m_host->Release(); }
        STDMETHOD(GetStringList)(LONG* result, BSTR* text) override;
        STDMETHOD(Method4)(LONG* result, DWORD w1, DWORD w2, DWORD* value) override;
        STDMETHOD(Method5)(LONG* result, DWORD w1, DWORD w2, DWORD w3, DWORD* word) override;
        STDMETHOD(Method6)(LONG* result, DWORD w1, DWORD w2, DWORD w3, DWORD w4) override;
        STDMETHOD(GetLabelValue128)
        (LONG* result, DWORD label, ULONGLONG* first, ULONGLONG* second, LONG stateOffset,
         DWORD line) override;
        STDMETHOD(GetLabelValue64)
        (LONG* result, DWORD label, ULONGLONG* value, LONG stateOffset, DWORD line) override;
        STDMETHOD(GetLabelValue32)
        (LONG* result, DWORD label, DWORD* value, LONG stateOffset, DWORD line) override;
        STDMETHOD(GetLabelValue16)
        (LONG* result, DWORD label, WORD* value, LONG stateOffset, DWORD line) override;
        STDMETHOD(GetLabelValue8)
        (LONG* result, DWORD label, BYTE* value, LONG stateOffset, DWORD line) override;
        STDMETHOD(SetLabelValue128)
        (LONG* result, DWORD label, ULONGLONG first, ULONGLONG second, LONG stateOffset, DWORD line) override;
        STDMETHOD(SetLabelValue64)
        (LONG* result, DWORD label, ULONGLONG value, LONG stateOffset, DWORD line) override;
        STDMETHOD(SetLabelValue32)
        (LONG* result, DWORD label, DWORD value, LONG stateOffset, DWORD line) override;
        STDMETHOD(SetLabelValue16)
        (LONG* result, DWORD label, WORD value, LONG stateOffset, DWORD line) override;
        STDMETHOD(SetLabelValue8)
        (LONG* result, DWORD label, BYTE value, LONG stateOffset, DWORD line) override;
        STDMETHOD(SetNamedValue32)(LONG* result, BSTR name, DWORD value) override;
        STDMETHOD(SetNamedValue64)(LONG* result, BSTR name, ULONGLONG value) override;
        STDMETHOD(GetNamedValue32)(LONG* result, BSTR name, DWORD* value) override;
        STDMETHOD(GetNamedValue64)(LONG* result, BSTR name, ULONGLONG* value) override;

    private:
        FakeHost* m_host;
    };

private:
    bool m_offerSystem2;
    Face2 m_face2;

    // Shared bodies of the value methods, for either interface.
    template <typename T>
    HRESULT ReadValue(int iface, int method, const char* name, LONG* result, DWORD label, T* value,
                      LONG stateOffset, DWORD line);
    template <typename T>
    HRESULT WriteValue(int iface, int method, const char* name, LONG* result, DWORD label, T value,
                       LONG stateOffset, DWORD line);
    HRESULT SetNamed(int iface, int method, const char* name, LONG* result, BSTR key, uint64_t value);
    template <typename T>
    HRESULT GetNamed(int iface, int method, const char* name, LONG* result, BSTR key, T* value);

    bool Outside(LONG stateOffset, bool write) const;
    // Records the call, frees nothing; answers from the configuration.
    HRESULT Finish(LONG* result, int iface, int method, const char* name, std::vector<uint64_t> numbers,
                   std::vector<std::u16string> texts = {});
    std::u16string Take(BSTR text);
};
} // namespace qxtest
