/*
 * Plays the host's side of both interfaces for tests, without a real analysis system behind it.
 * Interface methods take over their strings with Take and pass through Finish, which logs the call
 * and picks the LONG answer and the HRESULT. Methods with outputs or stored state then fill them
 * from maps and counters that a test can preset or inspect. Both interfaces share this state, so a
 * value written through one can be read through the other. The order inside a method matters:
 * arguments are logged before outputs overwrite them, and special refusals come after Finish
 * because they replace its answer.
 */
#include "FakeHost.h"

namespace qxtest
{
// Returns copies in call order, so the result stays as it is when later calls are logged. It
// matches on the name alone: GetLabelValue32 of either interface is found, and iface tells them
// apart.
std::vector<HostCall> FakeHost::CallsNamed(const std::string& name) const
{
    std::vector<HostCall> found;
    for (const HostCall& call : calls)
    {
        if (call.name == name)
            found.push_back(call);
    }
    return found;
}

// Consumes the string: the BSTR is gone afterwards, so call this exactly once per argument and
// work with the copy from then on.
std::u16string FakeHost::Take(BSTR text)
{
    // The length comes from SysStringLen, so embedded zero characters survive. A null BSTR becomes
    // an empty string, which makes null and empty look the same in the log.
    std::u16string copy = text ? std::u16string(text, SysStringLen(text)) : std::u16string();
    SysFreeString(text);
    return copy;
}

// Decides the two answers separately: a method set to fail with E_FAIL still writes its LONG
// result, 1 by default. A null result pointer is accepted and skips only that write.
HRESULT FakeHost::Finish(LONG* result, int iface, int method, const char* name, std::vector<uint64_t> numbers,
                         std::vector<std::u16string> texts)
{
    // The entry is added before the answer is chosen, because Count below has to include the
    // current call. The module state is read here, while the caller is still inside the call.
    calls.push_back({iface, method, name, std::move(numbers), std::move(texts), AfxGetModuleState()});
    auto r = results.find({iface, method});
    if (result)
        *result = r == results.end() ? 1 : r->second;
    // This overrides the results entry for one call. With refuseCall["CreateLabel"] = 2 the first
    // call counts 1 and keeps its answer, the second counts 2 and gets 0, and the third is normal
    // again. Since Count goes by name, same-named calls on both interfaces add to one count.
    auto refuse = refuseCall.find(name);
    if (result && refuse != refuseCall.end() && Count(name) == refuse->second)
        *result = 0;
    auto h = hresults.find({iface, method});
    return h == hresults.end() ? S_OK : h->second;
}

// Not logged in calls, but a success shows in references. Face2 forwards here too, so asking
// either interface for IUnknown gives the same pointer, as COM identity requires. IUnknown is
// answered even when offerSystem is false.
STDMETHODIMP FakeHost::QueryInterface(REFIID riid, void** ppvObject)
{
    if (IsEqualIID(riid, IID_IUnknown) || (offerSystem && IsEqualIID(riid, IID_IqxAnalysisSystem)))
    {
        *ppvObject = static_cast<IqxAnalysisSystem*>(this);
        AddRef();
        return S_OK;
    }
    // Hands out the address of the member m_face2, a separate object with its own method table.
    // The reference is still counted on the host, which is where Face2 sends AddRef and Release.
    if (m_offerSystem2 && IsEqualIID(riid, IID_IqxAnalysisSystem2))
    {
        *ppvObject = static_cast<IqxAnalysisSystem2*>(&m_face2);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

// Both ends of the range count as inside. With captureOffsets {-2, 3}, a read at 3 is inside and
// one at 4 is outside, while a write is already outside at 1. An offset of -3 is outside for both.
bool FakeHost::Outside(LONG stateOffset, bool write) const
{
    return captureOffsets &&
           (stateOffset < captureOffsets->first || stateOffset > (write ? 0 : captureOffsets->second));
}

// The template body lives in this source file, so only code here can instantiate it. It logs the
// caller's incoming *value, which must therefore be readable, and only then looks for a stored
// one.
template <typename T>
HRESULT FakeHost::ReadValue(int iface, int method, const char* name, LONG* result, DWORD label, T* value,
                            LONG stateOffset, DWORD line)
{
    // The braces build a list of uint64_t, which doesn't accept a signed variable without a cast.
    // A negative offset is logged sign-extended: -1 appears as ffffffffffffffff.
    HRESULT hr = Finish(result, iface, method, name,
                        {label, static_cast<uint64_t>(*value),
                         static_cast<uint64_t>(static_cast<int64_t>(stateOffset)), line});
    // Being outside the capture beats any configured answer. The caller's value stays untouched
    // and the HRESULT remains the configured one.
    if (Outside(stateOffset, false))
    {
        if (result)
            *result = 0;
        return hr;
    }
    // A missing entry is no refusal: the answer from Finish stands and the caller keeps the value
    // it passed in. The key holds no width, so 0x1234 written as 32 bits reads back as 0x34
    // through the 8 bit method.
    auto it = values.find({label, stateOffset, line});
    if (it != values.end())
        *value = static_cast<T>(it->second);
    return hr;
}

// Counterpart of ReadValue with the same key, so a later read with equal label, offset and line
// finds the value.
template <typename T>
HRESULT FakeHost::WriteValue(int iface, int method, const char* name, LONG* result, DWORD label, T value,
                             LONG stateOffset, DWORD line)
{
    HRESULT hr = Finish(result, iface, method, name,
                        {label, static_cast<uint64_t>(value),
                         static_cast<uint64_t>(static_cast<int64_t>(stateOffset)), line});
    // Returns before the store, so a write outside the range leaves an earlier value in place.
    // This is the one check that prevents storing; an answer of 0 or a failing HRESULT set by the
    // test does not.
    if (Outside(stateOffset, true))
    {
        if (result)
            *result = 0;
        return hr;
    }
    values[{label, stateOffset, line}] = static_cast<uint64_t>(value);
    return hr;
}

// Serves the 32 and 64 bit setters of both interfaces, which share one map. Setting a name again
// replaces its value, whatever width was used before.
HRESULT FakeHost::SetNamed(int iface, int method, const char* name, LONG* result, BSTR key, uint64_t value)
{
    std::u16string k = Take(key);
    HRESULT hr = Finish(result, iface, method, name, {value}, {k});
    namedValues[k] = value;
    return hr;
}

// Narrows the stored 64 bits to T: a name set to 0x100000002 reads as 2 through the 32 bit getter.
template <typename T>
HRESULT FakeHost::GetNamed(int iface, int method, const char* name, LONG* result, BSTR key, T* value)
{
    std::u16string k = Take(key);
    HRESULT hr = Finish(result, iface, method, name, {static_cast<uint64_t>(*value)}, {k});
    auto it = namedValues.find(k);
    // An unknown name answers 0 even if the test configured another result, and leaves *value as
    // the caller passed it.
    if (it != namedValues.end())
        *value = static_cast<T>(it->second);
    else if (result)
        *result = 0;
    return hr;
}

STDMETHODIMP FakeHost::Method3(LONG* result, DWORD* word)
{
    return Finish(result, 1, 3, "Method3", {*word});
}

// The name is handed out whatever the result or HRESULT says. An empty instanceName still gives an
// allocated BSTR of length 0, distinct from the null given for nullopt. By COM rules the caller
// frees it.
STDMETHODIMP FakeHost::GetInstanceName(LONG* result, BSTR currentName, BSTR* name)
{
    HRESULT hr = Finish(result, 1, 4, "GetInstanceName", {}, {Take(currentName)});
    *name = instanceName ? SysAllocStringLen(instanceName->data(), static_cast<UINT>(instanceName->size()))
                         : nullptr;
    return hr;
}

STDMETHODIMP FakeHost::SetConnectFlag(LONG* result, BYTE flag)
{
    return Finish(result, 1, 5, "SetConnectFlag", {flag});
}

STDMETHODIMP FakeHost::CreateMenuItem(LONG* result, BSTR itemText, DWORD* menuHandle)
{
    // Logs the handle as passed in, then replaces it with the next number in sequence. The number
    // is used up even when the answer is 0.
    HRESULT hr = Finish(result, 1, 6, "CreateMenuItem", {*menuHandle}, {Take(itemText)});
    *menuHandle = nextMenuHandle++;
    return hr;
}

STDMETHODIMP FakeHost::Method7(LONG* result, BSTR text)
{
    return Finish(result, 1, 7, "Method7", {}, {Take(text)});
}

// Looks the label up by name in attachable. The outputs are logged with their incoming values
// first; word is logged but never written.
STDMETHODIMP FakeHost::AttachLabel(LONG* result, BSTR labelName, BYTE flag, DWORD* label, DWORD* word,
                                   DWORD* channels, LONG* boolean)
{
    std::u16string name = Take(labelName);
    HRESULT hr = Finish(
        result, 1, 8, "AttachLabel",
        {flag, *label, *word, *channels, static_cast<uint64_t>(static_cast<int64_t>(*boolean))}, {name});
    auto it = attachable.find(name);
    // A name in refusedLabels is turned down even if it is attachable. Either way the outputs keep
    // their incoming values.
    if (it == attachable.end() || refusedLabels.count(name))
    {
        // An answer configured for this method wins over the automatic 0, so a test can report
        // success for an unknown label.
        if (result && !results.count({1, 8}))
            *result = 0;
        return hr;
    }
    *label = it->second.handle;
    *channels = it->second.channels;
    *boolean = it->second.boolean;
    return hr;
}

// Each label created gets a fresh handle counting up from nextCreatedHandle, by default 100, 101
// and so on. The name isn't added to attachable, so a later AttachLabel doesn't find it by itself.
STDMETHODIMP FakeHost::CreateLabel(LONG* result, BSTR labelName, DWORD kind, BSTR text, BYTE flag, DWORD code,
                                   DWORD word1, DWORD word2, DWORD* label)
{
    std::u16string name = Take(labelName);
    std::u16string t = Take(text);
    HRESULT hr = Finish(result, 1, 9, "CreateLabel", {kind, flag, code, word1, word2, *label}, {name, t});
    // Unlike in AttachLabel, a refusal here overrides a configured answer. It returns before the
    // counter moves, so refused names leave no gap in the handles.
    if (refusedLabels.count(name))
    {
        if (result)
            *result = 0;
        return hr;
    }
    *label = nextCreatedHandle++;
    return hr;
}

// The text is a new allocation on each call, made whatever answer is configured, and passes to the
// caller.
STDMETHODIMP FakeHost::Method10(LONG* result, DWORD label, ULONGLONG w1, ULONGLONG w2, ULONGLONG w3,
                                ULONGLONG w4, BSTR* text)
{
    HRESULT hr = Finish(result, 1, 10, "Method10", {label, w1, w2, w3, w4});
    *text = SysAllocString(u"method10");
    return hr;
}

STDMETHODIMP FakeHost::AddLabelSymbol(LONG* result, DWORD label, BSTR symbolName, DWORD word, ULONGLONG w1,
                                      ULONGLONG w2, ULONGLONG w3, ULONGLONG w4)
{
    return Finish(result, 1, 11, "AddLabelSymbol", {label, word, w1, w2, w3, w4}, {Take(symbolName)});
}

STDMETHODIMP FakeHost::Method12(LONG* result, DWORD label, BSTR symbolName, DWORD word, ULONGLONG w1,
                                ULONGLONG w2, ULONGLONG w3, ULONGLONG w4)
{
    return Finish(result, 1, 12, "Method12", {label, word, w1, w2, w3, w4}, {Take(symbolName)});
}

STDMETHODIMP FakeHost::ReleaseLabel(LONG* result, DWORD label)
{
    return Finish(result, 1, 13, "ReleaseLabel", {label});
}

STDMETHODIMP FakeHost::Method14(LONG* result, DWORD w1, DWORD w2, DWORD w3)
{
    return Finish(result, 1, 14, "Method14", {w1, w2, w3});
}

// Stored values have 64 bits, so second receives a copy of first. If nothing was found, that is
// the number the caller passed in first.
STDMETHODIMP FakeHost::GetLabelValue128(LONG* result, DWORD label, ULONGLONG* first, ULONGLONG* second,
                                        LONG stateOffset, DWORD line)
{
    HRESULT hr = ReadValue(1, 15, "GetLabelValue128", result, label, first, stateOffset, line);
    *second = *first;
    return hr;
}
STDMETHODIMP FakeHost::GetLabelValue64(LONG* result, DWORD label, ULONGLONG* value, LONG stateOffset,
                                       DWORD line)
{
    return ReadValue(1, 16, "GetLabelValue64", result, label, value, stateOffset, line);
}
STDMETHODIMP FakeHost::GetLabelValue32(LONG* result, DWORD label, DWORD* value, LONG stateOffset, DWORD line)
{
    return ReadValue(1, 17, "GetLabelValue32", result, label, value, stateOffset, line);
}
STDMETHODIMP FakeHost::GetLabelValue16(LONG* result, DWORD label, WORD* value, LONG stateOffset, DWORD line)
{
    return ReadValue(1, 18, "GetLabelValue16", result, label, value, stateOffset, line);
}
STDMETHODIMP FakeHost::GetLabelValue8(LONG* result, DWORD label, BYTE* value, LONG stateOffset, DWORD line)
{
    return ReadValue(1, 19, "GetLabelValue8", result, label, value, stateOffset, line);
}
// The second half is neither logged nor stored; a test sees only first, under the same key as the
// narrower writes.
STDMETHODIMP FakeHost::SetLabelValue128(LONG* result, DWORD label, ULONGLONG first, ULONGLONG,
                                        LONG stateOffset, DWORD line)
{
    return WriteValue(1, 20, "SetLabelValue128", result, label, first, stateOffset, line);
}
STDMETHODIMP FakeHost::SetLabelValue64(LONG* result, DWORD label, ULONGLONG value, LONG stateOffset,
                                       DWORD line)
{
    return WriteValue(1, 21, "SetLabelValue64", result, label, value, stateOffset, line);
}
STDMETHODIMP FakeHost::SetLabelValue32(LONG* result, DWORD label, DWORD value, LONG stateOffset, DWORD line)
{
    return WriteValue(1, 22, "SetLabelValue32", result, label, value, stateOffset, line);
}
STDMETHODIMP FakeHost::SetLabelValue16(LONG* result, DWORD label, WORD value, LONG stateOffset, DWORD line)
{
    return WriteValue(1, 23, "SetLabelValue16", result, label, value, stateOffset, line);
}
STDMETHODIMP FakeHost::SetLabelValue8(LONG* result, DWORD label, BYTE value, LONG stateOffset, DWORD line)
{
    return WriteValue(1, 24, "SetLabelValue8", result, label, value, stateOffset, line);
}

// Keeps the text twice: in texts with its label for direct checks, and in calls, where the line
// number can be found as well.
STDMETHODIMP FakeHost::SetLabelText(LONG* result, DWORD label, BSTR text, DWORD line)
{
    std::u16string t = Take(text);
    texts.emplace_back(label, t);
    return Finish(result, 1, 25, "SetLabelText", {label, line}, {t});
}

STDMETHODIMP FakeHost::Method26(LONG* result, DWORD w1, BYTE b1, BYTE b2, BYTE b3, BYTE b4, BYTE b5, DWORD w2,
                                BYTE b6, DWORD w3, BYTE b7, DWORD w4, DWORD w5)
{
    return Finish(result, 1, 26, "Method26", {w1, b1, b2, b3, b4, b5, w2, b6, w3, b7, w4, w5});
}

// Defines a method that only logs its arguments and answers. N has to be the slot number, because
// results and hresults are looked up by it, and #NAME turns the method's name into the logged
// string.
#define QX_FLAG_METHOD(N, NAME)                                                                              \
    STDMETHODIMP FakeHost::NAME(LONG* result, DWORD label, BYTE flag, LONG stateOffset, DWORD line)          \
    {                                                                                                        \
        return Finish(result, 1, N, #NAME,                                                                   \
                      {label, flag, static_cast<uint64_t>(static_cast<int64_t>(stateOffset)), line});        \
    }
QX_FLAG_METHOD(27, Method27)
QX_FLAG_METHOD(28, Method28)
QX_FLAG_METHOD(29, Method29)
QX_FLAG_METHOD(33, Method33)
#undef QX_FLAG_METHOD

STDMETHODIMP FakeHost::Method31(LONG* result, DWORD label, DWORD word, LONG stateOffset, DWORD line)
{
    return Finish(result, 1, 31, "Method31",
                  {label, word, static_cast<uint64_t>(static_cast<int64_t>(stateOffset)), line});
}
// Uses the write limits, so with a capture set, offsets above 0 are refused. The flag is only
// logged: it has no effect on what ReadValue later returns.
STDMETHODIMP FakeHost::SetLabelValueValid(LONG* result, DWORD label, BYTE valid, LONG stateOffset, DWORD line)
{
    HRESULT hr = Finish(result, 1, 30, "SetLabelValueValid",
                        {label, valid, static_cast<uint64_t>(static_cast<int64_t>(stateOffset)), line});
    if (result && Outside(stateOffset, true))
        *result = 0;
    return hr;
}
// Follows the same range rule as SetLabelValueValid. The width is logged but doesn't cut or extend
// stored values.
STDMETHODIMP FakeHost::SetLabelValueWidth(LONG* result, DWORD label, DWORD width, LONG stateOffset,
                                          DWORD line)
{
    HRESULT hr = Finish(result, 1, 32, "SetLabelValueWidth",
                        {label, width, static_cast<uint64_t>(static_cast<int64_t>(stateOffset)), line});
    if (result && Outside(stateOffset, true))
        *result = 0;
    return hr;
}
STDMETHODIMP FakeHost::AddLine(LONG* result)
{
    return Finish(result, 1, 34, "AddLine", {});
}
STDMETHODIMP FakeHost::Method35(LONG* result, DWORD w1, DWORD w2)
{
    return Finish(result, 1, 35, "Method35", {w1, w2});
}
STDMETHODIMP FakeHost::Method36(LONG* result, DWORD w1, DWORD w2)
{
    return Finish(result, 1, 36, "Method36", {w1, w2});
}
STDMETHODIMP FakeHost::NotifySetupChanged(LONG* result)
{
    return Finish(result, 1, 37, "NotifySetupChanged", {});
}

// The kind and text go to messages as well as to calls; word is kept in calls alone.
STDMETHODIMP FakeHost::ReportMessage(LONG* result, DWORD kind, DWORD word, BSTR text)
{
    std::u16string t = Take(text);
    messages.emplace_back(kind, t);
    return Finish(result, 1, 38, "ReportMessage", {kind, word}, {t});
}

// The limits are signed, so a negative minimum is logged in its sign-extended 64 bit form, as
// state offsets are.
STDMETHODIMP FakeHost::BeginProgress(LONG* result, BSTR text, LONG minimum, LONG maximum, DWORD word)
{
    return Finish(result, 1, 39, "BeginProgress",
                  {static_cast<uint64_t>(static_cast<int64_t>(minimum)),
                   static_cast<uint64_t>(static_cast<int64_t>(maximum)), word},
                  {Take(text)});
}
STDMETHODIMP FakeHost::SetProgress(LONG* result, LONG position)
{
    return Finish(result, 1, 40, "SetProgress", {static_cast<uint64_t>(static_cast<int64_t>(position))});
}
STDMETHODIMP FakeHost::EndProgress(LONG* result)
{
    return Finish(result, 1, 41, "EndProgress", {});
}

// Strings, numbers and booleans have separate maps, so one name can hold one of each without
// conflict.
STDMETHODIMP FakeHost::SetNamedString(LONG* result, BSTR name, BSTR value)
{
    std::u16string k = Take(name);
    std::u16string v = Take(value);
    namedStrings[k] = v;
    return Finish(result, 1, 42, "SetNamedString", {}, {k, v});
}
STDMETHODIMP FakeHost::SetNamedValue32(LONG* result, BSTR name, DWORD value)
{
    return SetNamed(1, 43, "SetNamedValue32", result, name, value);
}
STDMETHODIMP FakeHost::SetNamedValue64(LONG* result, BSTR name, ULONGLONG value)
{
    return SetNamed(1, 44, "SetNamedValue64", result, name, value);
}
// The log keeps the raw byte but the map only whether it was nonzero: a 2 is logged as 2 and comes
// back from GetNamedBool as 1.
STDMETHODIMP FakeHost::SetNamedBool(LONG* result, BSTR name, BYTE value)
{
    std::u16string k = Take(name);
    namedBools[k] = value != 0;
    return Finish(result, 1, 45, "SetNamedBool", {value}, {k});
}
// A found string is copied into a new BSTR for the caller. For an unknown name *value isn't
// written, so the caller should set it beforehand.
STDMETHODIMP FakeHost::GetNamedString(LONG* result, BSTR name, BSTR* value)
{
    std::u16string k = Take(name);
    HRESULT hr = Finish(result, 1, 46, "GetNamedString", {}, {k});
    auto it = namedStrings.find(k);
    // Here, unlike in GetNamed, an answer configured for this slot is kept when the name is
    // unknown.
    if (it != namedStrings.end())
        *value = SysAllocStringLen(it->second.data(), static_cast<UINT>(it->second.size()));
    else if (result && !results.count({1, 46}))
        *result = 0;
    return hr;
}
STDMETHODIMP FakeHost::GetNamedValue32(LONG* result, BSTR name, DWORD* value)
{
    return GetNamed(1, 47, "GetNamedValue32", result, name, value);
}
STDMETHODIMP FakeHost::GetNamedValue64(LONG* result, BSTR name, ULONGLONG* value)
{
    return GetNamed(1, 48, "GetNamedValue64", result, name, value);
}
// Logs the incoming *value, so it must be initialized. An unknown name leaves it unchanged and
// answers 0 unless the test configured a result for this slot.
STDMETHODIMP FakeHost::GetNamedBool(LONG* result, BSTR name, LONG* value)
{
    std::u16string k = Take(name);
    HRESULT hr =
        Finish(result, 1, 49, "GetNamedBool", {static_cast<uint64_t>(static_cast<int64_t>(*value))}, {k});
    auto it = namedBools.find(k);
    if (it != namedBools.end())
        *value = it->second ? 1 : 0;
    else if (result && !results.count({1, 49}))
        *result = 0;
    return hr;
}
STDMETHODIMP FakeHost::SetConnectOption(LONG* result, DWORD word)
{
    return Finish(result, 1, 50, "SetConnectOption", {word});
}
STDMETHODIMP FakeHost::Method51(LONG* result, BSTR text)
{
    return Finish(result, 1, 51, "Method51", {}, {Take(text)});
}

// ---------------------------------------------------------------- IqxAnalysisSystem2

STDMETHODIMP FakeHost::Face2::GetStringList(LONG* result, BSTR* text)
{
    HRESULT hr = m_host->Finish(result, 2, 3, "GetStringList", {});
    // With no list set, *text isn't touched and the answer is still the configured one or 1, so a
    // missing list doesn't show in the result.
    if (m_host->stringList)
        *text = SysAllocStringLen(m_host->stringList->data(), static_cast<UINT>(m_host->stringList->size()));
    return hr;
}
// Logs the incoming *value and then overwrites it with method4Value, which a test can change
// between calls.
STDMETHODIMP FakeHost::Face2::Method4(LONG* result, DWORD w1, DWORD w2, DWORD* value)
{
    HRESULT hr = m_host->Finish(result, 2, 4, "Method4", {w1, w2, *value});
    *value = m_host->method4Value;
    return hr;
}
// The value written to word is fixed, and the word passed in survives only in the log.
STDMETHODIMP FakeHost::Face2::Method5(LONG* result, DWORD w1, DWORD w2, DWORD w3, DWORD* word)
{
    HRESULT hr = m_host->Finish(result, 2, 5, "Method5", {w1, w2, w3, *word});
    *word = 55;
    return hr;
}
STDMETHODIMP FakeHost::Face2::Method6(LONG* result, DWORD w1, DWORD w2, DWORD w3, DWORD w4)
{
    return m_host->Finish(result, 2, 6, "Method6", {w1, w2, w3, w4});
}
// From here on the bodies are shared with the first interface but carry their own slots. Fail(1,
// 17) therefore affects GetLabelValue32 there and not the one here, which is slot 9 of interface
// 2.
STDMETHODIMP FakeHost::Face2::GetLabelValue128(LONG* result, DWORD label, ULONGLONG* first, ULONGLONG* second,
                                               LONG stateOffset, DWORD line)
{
    HRESULT hr = m_host->ReadValue(2, 7, "GetLabelValue128", result, label, first, stateOffset, line);
    *second = *first;
    return hr;
}
STDMETHODIMP FakeHost::Face2::GetLabelValue64(LONG* result, DWORD label, ULONGLONG* value, LONG stateOffset,
                                              DWORD line)
{
    return m_host->ReadValue(2, 8, "GetLabelValue64", result, label, value, stateOffset, line);
}
STDMETHODIMP FakeHost::Face2::GetLabelValue32(LONG* result, DWORD label, DWORD* value, LONG stateOffset,
                                              DWORD line)
{
    return m_host->ReadValue(2, 9, "GetLabelValue32", result, label, value, stateOffset, line);
}
STDMETHODIMP FakeHost::Face2::GetLabelValue16(LONG* result, DWORD label, WORD* value, LONG stateOffset,
                                              DWORD line)
{
    return m_host->ReadValue(2, 10, "GetLabelValue16", result, label, value, stateOffset, line);
}
STDMETHODIMP FakeHost::Face2::GetLabelValue8(LONG* result, DWORD label, BYTE* value, LONG stateOffset,
                                             DWORD line)
{
    return m_host->ReadValue(2, 11, "GetLabelValue8", result, label, value, stateOffset, line);
}
// As on the first interface, just the first half reaches the log and the map.
STDMETHODIMP FakeHost::Face2::SetLabelValue128(LONG* result, DWORD label, ULONGLONG first, ULONGLONG,
                                               LONG stateOffset, DWORD line)
{
    return m_host->WriteValue(2, 12, "SetLabelValue128", result, label, first, stateOffset, line);
}
STDMETHODIMP FakeHost::Face2::SetLabelValue64(LONG* result, DWORD label, ULONGLONG value, LONG stateOffset,
                                              DWORD line)
{
    return m_host->WriteValue(2, 13, "SetLabelValue64", result, label, value, stateOffset, line);
}
STDMETHODIMP FakeHost::Face2::SetLabelValue32(LONG* result, DWORD label, DWORD value, LONG stateOffset,
                                              DWORD line)
{
    return m_host->WriteValue(2, 14, "SetLabelValue32", result, label, value, stateOffset, line);
}
STDMETHODIMP FakeHost::Face2::SetLabelValue16(LONG* result, DWORD label, WORD value, LONG stateOffset,
                                              DWORD line)
{
    return m_host->WriteValue(2, 15, "SetLabelValue16", result, label, value, stateOffset, line);
}
STDMETHODIMP FakeHost::Face2::SetLabelValue8(LONG* result, DWORD label, BYTE value, LONG stateOffset,
                                             DWORD line)
{
    return m_host->WriteValue(2, 16, "SetLabelValue8", result, label, value, stateOffset, line);
}
// Writes into the host's namedValues, so the first interface's getters see the name too.
STDMETHODIMP FakeHost::Face2::SetNamedValue32(LONG* result, BSTR name, DWORD value)
{
    return m_host->SetNamed(2, 17, "SetNamedValue32", result, name, value);
}
STDMETHODIMP FakeHost::Face2::SetNamedValue64(LONG* result, BSTR name, ULONGLONG value)
{
    return m_host->SetNamed(2, 18, "SetNamedValue64", result, name, value);
}
// An unknown name answers 0 here as well, since GetNamed decides that for both interfaces.
STDMETHODIMP FakeHost::Face2::GetNamedValue32(LONG* result, BSTR name, DWORD* value)
{
    return m_host->GetNamed(2, 19, "GetNamedValue32", result, name, value);
}
STDMETHODIMP FakeHost::Face2::GetNamedValue64(LONG* result, BSTR name, ULONGLONG* value)
{
    return m_host->GetNamed(2, 20, "GetNamedValue64", result, name, value);
}
} // namespace qxtest
