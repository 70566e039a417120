// The two interfaces the add-in calls, IqxAnalysisSystem and IqxAnalysisSystem2: each method takes
// its strings, asks the host's store, and ends in the host's common finish (test options,
// recording, the result).
#include "host/host.h"

#include "host/progress.h"
#include "slots.h"
#include "store.h"

#include <platform/unicode.h>

namespace lahost
{

namespace
{

// Each method list expands twice over, here into strings and elsewhere into slot numbers, so a
// name's index in its table is its slot number. HostMethodName and RefusedByOption rely on that
// order.
#define LAHOST_NAME(name) #name,
const char* const kSystemNames[] = {LAHOST_SYSTEM_METHODS(LAHOST_NAME)};
const char* const kSystem2Names[] = {LAHOST_SYSTEM2_METHODS(LAHOST_NAME)};
#undef LAHOST_NAME
// Catches a table and its slot enumeration drifting apart in length. A mismatch would otherwise
// give calls the wrong names or read past the end of a table.
static_assert(std::size(kSystemNames) == static_cast<size_t>(SystemSlot::Count));
static_assert(std::size(kSystem2Names) == static_cast<size_t>(System2Slot::Count));

// The host owns every BSTR it receives: copy it and free it at once.
std::u16string Take(BSTR b)
{
    // A null BSTR is COM's other spelling of the empty string, so both come out as an empty key or
    // text.
    if (!b)
        return {};
    // The length comes from the BSTR's own prefix, not from a terminator, so embedded zero
    // characters survive the copy.
    std::u16string s(b, SysStringLen(b));
    SysFreeString(b);
    return s;
}

// A key the host only looks up: read where it lies, freed when the call ends.
class KeyView
{
public:
    // Takes over the BSTR: from here on this object frees it, and the caller must not. Copying is
    // deleted because two owners would free the same string twice.
    explicit KeyView(BSTR b) : m_b(b) {}
    // Runs after the return expression has been evaluated, so a method may still pass the view or
    // the recorded key to Finish. SysFreeString accepts null.
    ~KeyView() { SysFreeString(m_b); }
    KeyView(const KeyView&) = delete;
    KeyView& operator=(const KeyView&) = delete;
    // The view points into the BSTR and dies with this object, so nothing that outlives the call
    // may keep it.
    std::u16string_view View() const
    {
        return m_b ? std::u16string_view(m_b, SysStringLen(m_b)) : std::u16string_view();
    }
    // The key as a recorded call keeps it: copied only when the host records or refuses calls.
    const std::u16string* Recorded(bool testing)
    {
        // Without testing the member stays empty and costs no allocation, yet the caller still
        // gets a valid pointer to hand to Finish. The pointer is good as long as this object.
        if (testing)
            m_recorded.assign(View());
        return &m_recorded;
    }

private:
    BSTR m_b;
    std::u16string m_recorded;
};

// Makes a new BSTR that belongs to the add-in, which must free it. An empty string becomes a BSTR
// of length zero, not null, so it differs from the null GetInstanceName gives when no name is set.
BSTR Give(const std::u16string& s)
{
    return SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
}

} // namespace

// Returns null for a slot past the end of the table. The pointers are to string literals, so
// recorded calls can hold them without a copy.
const char* HostMethodName(HostInterface iface, unsigned slot)
{
    if (iface == HostInterface::System)
        return slot < std::size(kSystemNames) ? kSystemNames[slot] : nullptr;
    return slot < std::size(kSystem2Names) ? kSystem2Names[slot] : nullptr;
}

// The label-value methods read and write alike through both interfaces; only their slots differ.
template <class Interface, class Slot> class Host::LabelValueAnswers : public Interface
{
public:
    // Holds a plain reference, so the host must outlive the shim. The shims keep no state of their
    // own: whatever one interface changes, the other sees.
    explicit LabelValueAnswers(Host& host) : H(host) {}

    // The 128-bit forms skip the inline path of the narrower ones and go straight to a body that
    // handles the second word.
    STDMETHODIMP GetLabelValue128(LONG* result, DWORD label, ULONGLONG* first, ULONGLONG* second, LONG offset,
                                  DWORD line) override
    {
        return H.Get128(Slot::GetLabelValue128, result, label, first, second, offset, line);
    }
    // The slot enumerator is turned into the host's Slot at compile time, and T is deduced from
    // the out pointer. One body thus serves the four widths.
    STDMETHODIMP GetLabelValue64(LONG* result, DWORD label, ULONGLONG* value, LONG offset,
                                 DWORD line) override
    {
        return H.Get<Slot::GetLabelValue64>(result, label, value, offset, line);
    }
    STDMETHODIMP GetLabelValue32(LONG* result, DWORD label, DWORD* value, LONG offset, DWORD line) override
    {
        return H.Get<Slot::GetLabelValue32>(result, label, value, offset, line);
    }
    STDMETHODIMP GetLabelValue16(LONG* result, DWORD label, WORD* value, LONG offset, DWORD line) override
    {
        return H.Get<Slot::GetLabelValue16>(result, label, value, offset, line);
    }
    // Narrowing keeps the low bits and does not fail: a cell holding 0x1234 reads as 0x34 here and
    // as 0x1234 through GetLabelValue16.
    STDMETHODIMP GetLabelValue8(LONG* result, DWORD label, BYTE* value, LONG offset, DWORD line) override
    {
        return H.Get<Slot::GetLabelValue8>(result, label, value, offset, line);
    }
    STDMETHODIMP SetLabelValue128(LONG* result, DWORD label, ULONGLONG first, ULONGLONG second, LONG offset,
                                  DWORD line) override
    {
        return H.SetValue(Slot::SetLabelValue128, result, label, first, second, offset, line);
    }
    // The four narrower writers pass through Set's uint64_t parameter. The arguments are unsigned,
    // so they are widened with zeros: a BYTE of 0xFF arrives as 255, not as -1.
    STDMETHODIMP SetLabelValue64(LONG* result, DWORD label, ULONGLONG value, LONG offset, DWORD line) override
    {
        return H.Set<Slot::SetLabelValue64>(result, label, value, offset, line);
    }
    STDMETHODIMP SetLabelValue32(LONG* result, DWORD label, DWORD value, LONG offset, DWORD line) override
    {
        return H.Set<Slot::SetLabelValue32>(result, label, value, offset, line);
    }
    STDMETHODIMP SetLabelValue16(LONG* result, DWORD label, WORD value, LONG offset, DWORD line) override
    {
        return H.Set<Slot::SetLabelValue16>(result, label, value, offset, line);
    }
    STDMETHODIMP SetLabelValue8(LONG* result, DWORD label, BYTE value, LONG offset, DWORD line) override
    {
        return H.Set<Slot::SetLabelValue8>(result, label, value, offset, line);
    }

protected:
    Host& H;
};

class Host::SystemImpl final : public LabelValueAnswers<IqxAnalysisSystem, SystemSlot>
{
public:
    explicit SystemImpl(Host& host) : LabelValueAnswers(host) {}
    virtual ~SystemImpl() = default;

    // Both shims forward here, so they behave as two interfaces of one COM object and either can
    // be reached from the other.
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override { return H.QueryInterfaceImpl(riid, out); }
    // The count lives in the host and is shared with the other shim, so references taken through
    // either interface add up in one number.
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&H.m_refs)); }
    // Reaching zero destroys nothing. The shims are held by unique_ptr through Host::Deleter, and
    // the count merely reports what the add-in still holds.
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(InterlockedDecrement(&H.m_refs)); }

    // The word is read for the record but not written. A null pointer is accepted and recorded as
    // 0.
    STDMETHODIMP Method3(LONG* result, DWORD* word) override
    {
        bool ok = !H.Refused(SystemSlot::Method3);
        return H.Finish(SystemSlot::Method3, result, ok, nullptr, {word ? int64_t(*word) : 0});
    }
    STDMETHODIMP GetInstanceName(LONG* result, BSTR currentName, BSTR* name) override
    {
        // Taken before any check, so the string is freed on the refused path as well. The other
        // methods that receive a BSTR keep to the same order or let KeyView do it.
        std::u16string current = Take(currentName);
        bool ok = !H.Refused(SystemSlot::GetInstanceName) && name;
        // With no instance name configured the call still succeeds and hands back a null BSTR, so
        // the add-in can tell "no name" from a failure by the result.
        if (ok)
            *name = H.m_options.instanceName ? Give(*H.m_options.instanceName) : nullptr;
        return H.Finish(SystemSlot::GetInstanceName, result, ok, &current, {});
    }
    STDMETHODIMP SetConnectFlag(LONG* result, BYTE flag) override
    {
        return H.Answer(SystemSlot::SetConnectFlag, result, nullptr, {flag});
    }
    STDMETHODIMP CreateMenuItem(LONG* result, BSTR itemText, DWORD* menuHandle) override
    {
        std::u16string text = Take(itemText);
        bool ok = !H.Refused(SystemSlot::CreateMenuItem) && menuHandle;
        if (ok)
        {
            // The handle is the item's position counted from 1: the first item gets 1, the second
            // 2. Nothing may be removed from or inserted into m_menuItems without changing what
            // handed-out handles mean. 0 is left to mean no item in the record.
            H.m_menuItems.push_back(text);
            *menuHandle = static_cast<DWORD>(H.m_menuItems.size());
        }
        return H.Finish(SystemSlot::CreateMenuItem, result, ok, &text, {ok ? int64_t(*menuHandle) : 0});
    }
    STDMETHODIMP Method7(LONG* result, BSTR text) override
    {
        std::u16string t = Take(text);
        return H.Answer(SystemSlot::Method7, result, &t, {});
    }
    STDMETHODIMP AttachLabel(LONG* result, BSTR labelName, BYTE flag, DWORD* label, DWORD* word,
                             DWORD* channels, LONG* boolean) override
    {
        std::u16string name = Take(labelName);
        // The two out pointers that matter are checked before AttachInput is tried, so a refused
        // or incomplete call does not attach anything. word and boolean are optional and are
        // skipped when null.
        bool ok = !H.Refused(SystemSlot::AttachLabel) && label && channels && !H.IsRefusedLabel(name);
        DWORD handle = 0;
        ok = ok && H.AttachInput(name, handle);
        // Handles count from 1, hence the -1 in the index: handle 3 is m_labels[2]. On failure
        // none of the add-in's variables are touched and handle 0 goes into the record.
        if (ok)
        {
            *label = handle;
            *channels = H.m_labels[handle - 1].channels;
            if (word)
                *word = 0;
            if (boolean)
                *boolean = 1;
        }
        return H.Finish(SystemSlot::AttachLabel, result, ok, &name,
                        {flag, handle, ok ? int64_t(*channels) : 0});
    }
    STDMETHODIMP CreateLabel(LONG* result, BSTR labelName, DWORD kind, BSTR text, BYTE flag, DWORD code,
                             DWORD word1, DWORD word2, DWORD* label) override
    {
        std::u16string name = Take(labelName);
        // Called for its free alone: the text is not used, but the host still owns the BSTR and
        // would leak it otherwise.
        Take(text);
        // Kind 2 makes a value label and kind 5 a text label; any other kind fails the call.
        // CanCreate has the last word, once the cheaper checks have passed.
        bool ok =
            !H.Refused(SystemSlot::CreateLabel) && label && (kind == 2 || kind == 5) && H.CanCreate(name);
        DWORD handle = 0;
        if (ok)
        {
            handle = H.AddLabel(name, kind == 2 ? LabelKind::Value : LabelKind::Text, 32, -1);
            *label = handle;
        }
        return H.Finish(SystemSlot::CreateLabel, result, ok, &name, {kind, flag, code, word1, word2, handle});
    }
    STDMETHODIMP Method10(LONG* result, DWORD label, ULONGLONG, ULONGLONG, ULONGLONG, ULONGLONG,
                          BSTR* text) override
    {
        // The out string is set even when the call is refused, so the add-in does not go on to
        // free an uninitialised pointer.
        if (text)
            *text = nullptr;
        return H.Answer(SystemSlot::Method10, result, nullptr, {label});
    }
    STDMETHODIMP AddLabelSymbol(LONG* result, DWORD label, BSTR symbolName, DWORD word, ULONGLONG w1,
                                ULONGLONG w2, ULONGLONG w3, ULONGLONG w4) override
    {
        std::u16string name = Take(symbolName);
        // AddSymbol can turn the symbol down itself, and that gives the same result of 0 as a
        // refusal. Being second, it is not asked when the call is refused.
        bool ok = !H.Refused(SystemSlot::AddLabelSymbol) &&
                  H.AddSymbol(LabelSymbol{label, name, word, {w1, w2, w3, w4}});
        // Recorded arguments are signed 64-bit, so a word with its top bit set shows as negative:
        // 0xFFFFFFFFFFFFFFFF is recorded as -1. The bits are unchanged.
        return H.Finish(SystemSlot::AddLabelSymbol, result, ok, &name,
                        {label, word, int64_t(w1), int64_t(w2), int64_t(w3), int64_t(w4)});
    }
    STDMETHODIMP Method12(LONG* result, DWORD label, BSTR symbolName, DWORD, ULONGLONG, ULONGLONG, ULONGLONG,
                          ULONGLONG) override
    {
        // The name is taken for the record and to free it. The unnamed parameters are dropped and
        // do not appear in the record.
        std::u16string name = Take(symbolName);
        return H.Answer(SystemSlot::Method12, result, &name, {label});
    }
    STDMETHODIMP ReleaseLabel(LONG* result, DWORD label) override
    {
        // Refused is asked first, so a refused release leaves the label as it was and the add-in
        // can go on using it.
        bool ok = !H.Refused(SystemSlot::ReleaseLabel) && H.Release(label);
        return H.Finish(SystemSlot::ReleaseLabel, result, ok, nullptr, {label});
    }
    STDMETHODIMP Method14(LONG* result, DWORD w1, DWORD w2, DWORD w3) override
    {
        return H.Answer(SystemSlot::Method14, result, nullptr, {w1, w2, w3});
    }
    STDMETHODIMP SetLabelText(LONG* result, DWORD label, BSTR text, DWORD line) override
    {
        // Once per state and line: written straight from the BSTR, no copy unless recording.
        std::u16string_view t(text ? text : u"", text ? SysStringLen(text) : 0);
        // WriteText gets a view into the BSTR, so this has to come before the free below. A null
        // text is written as an empty one.
        bool ok = !H.Refused(SystemSlot::SetLabelText) && H.WriteText(label, t, line);
        std::u16string recorded;
        // Also ahead of the free, for the same reason. When not recording, the string stays empty
        // and its address is passed on all the same.
        if (H.m_options.record)
            recorded.assign(t);
        SysFreeString(text);
        return H.Finish(SystemSlot::SetLabelText, result, ok, &recorded, {label, line});
    }
    STDMETHODIMP Method26(LONG* result, DWORD w1, BYTE, BYTE, BYTE, BYTE, BYTE, DWORD, BYTE, DWORD, BYTE,
                          DWORD, DWORD) override
    {
        return H.Answer(SystemSlot::Method26, result, nullptr, {w1});
    }
    // Accepted without effect: Answer reports success unless the method is refused, and the
    // arguments go no further than the record. The other numbered methods that end in Answer work
    // the same way.
    STDMETHODIMP Method27(LONG* result, DWORD label, BYTE flag, LONG offset, DWORD line) override
    {
        return H.Answer(SystemSlot::Method27, result, nullptr, {label, flag, offset, line});
    }
    STDMETHODIMP Method28(LONG* result, DWORD label, BYTE flag, LONG offset, DWORD line) override
    {
        return H.Answer(SystemSlot::Method28, result, nullptr, {label, flag, offset, line});
    }
    STDMETHODIMP Method29(LONG* result, DWORD label, BYTE flag, LONG offset, DWORD line) override
    {
        return H.Answer(SystemSlot::Method29, result, nullptr, {label, flag, offset, line});
    }
    // The false selects validity in the shared Mark path, and true, in SetLabelValueWidth, selects
    // width. The BYTE is widened to the DWORD mark, where any non-zero value means valid.
    STDMETHODIMP SetLabelValueValid(LONG* result, DWORD label, BYTE valid, LONG offset, DWORD line) override
    {
        return H.Mark<SystemSlot::SetLabelValueValid, false>(result, label, valid, offset, line);
    }
    STDMETHODIMP Method31(LONG* result, DWORD label, DWORD word, LONG offset, DWORD line) override
    {
        return H.Answer(SystemSlot::Method31, result, nullptr, {label, word, offset, line});
    }
    STDMETHODIMP SetLabelValueWidth(LONG* result, DWORD label, DWORD width, LONG offset, DWORD line) override
    {
        return H.Mark<SystemSlot::SetLabelValueWidth, true>(result, label, width, offset, line);
    }
    STDMETHODIMP Method33(LONG* result, DWORD label, BYTE flag, LONG offset, DWORD line) override
    {
        return H.Answer(SystemSlot::Method33, result, nullptr, {label, flag, offset, line});
    }
    STDMETHODIMP AddLine(LONG* result) override
    {
        // GrantLine comes first, so the count recorded below is that of the current state after
        // the grant. A failed call records 0.
        bool ok = !H.Refused(SystemSlot::AddLine) && H.GrantLine();
        return H.Finish(SystemSlot::AddLine, result, ok, nullptr,
                        {ok ? int64_t(H.ExtraLines(H.m_current)) : 0});
    }
    STDMETHODIMP Method35(LONG* result, DWORD w1, DWORD w2) override
    {
        return H.Answer(SystemSlot::Method35, result, nullptr, {w1, w2});
    }
    STDMETHODIMP Method36(LONG* result, DWORD w1, DWORD w2) override
    {
        return H.Answer(SystemSlot::Method36, result, nullptr, {w1, w2});
    }
    STDMETHODIMP NotifySetupChanged(LONG* result) override
    {
        bool ok = !H.Refused(SystemSlot::NotifySetupChanged);
        // Just raises a flag: nothing of the setup is read here, inside the add-in's call.
        if (ok)
            H.m_setupChanged = true;
        return H.Finish(SystemSlot::NotifySetupChanged, result, ok, nullptr, {});
    }
    STDMETHODIMP ReportMessage(LONG* result, DWORD kind, DWORD word, BSTR text) override
    {
        std::u16string t = Take(text);
        bool ok = !H.Refused(SystemSlot::ReportMessage);
        if (ok)
        {
            // Stored as well as shown, so the message can still be looked up after the call. A
            // refused call does neither.
            H.m_messages.push_back(HostMessage{kind, word, t});
            H.ShowMessage(kind, t);
        }
        return H.Finish(SystemSlot::ReportMessage, result, ok, &t, {kind, word});
    }
    STDMETHODIMP BeginProgress(LONG* result, BSTR text, LONG minimum, LONG maximum, DWORD word) override
    {
        std::u16string t = Take(text);
        // refuseProgress turns down the three progress calls together, so the bar cannot be begun
        // by one and left open by the refusal of another.
        bool ok = !H.Refused(SystemSlot::BeginProgress) && !H.m_options.refuseProgress;
        if (ok)
            H.m_addInProgress->Begin(Utf16ToUtf8(t), minimum, maximum);
        return H.Finish(SystemSlot::BeginProgress, result, ok, &t, {minimum, maximum, word});
    }
    STDMETHODIMP SetProgress(LONG* result, LONG position) override
    {
        bool ok = !H.Refused(SystemSlot::SetProgress) && !H.m_options.refuseProgress;
        if (ok)
            H.m_addInProgress->Set(position);
        return H.Finish(SystemSlot::SetProgress, result, ok, nullptr, {position});
    }
    STDMETHODIMP EndProgress(LONG* result) override
    {
        bool ok = !H.Refused(SystemSlot::EndProgress) && !H.m_options.refuseProgress;
        if (ok)
            H.m_addInProgress->End();
        return H.Finish(SystemSlot::EndProgress, result, ok, nullptr, {});
    }
    STDMETHODIMP SetNamedString(LONG* result, BSTR name, BSTR value) override
    {
        std::u16string key = Take(name);
        std::u16string v = Take(value);
        bool ok = !H.Refused(SystemSlot::SetNamedString);
        // The value goes to the store but not into the record, which keeps the key alone.
        if (ok)
            H.m_named.SetString(key, v);
        return H.Finish(SystemSlot::SetNamedString, result, ok, &key, {});
    }
    STDMETHODIMP SetNamedValue32(LONG* result, BSTR name, DWORD value) override
    {
        // Shares its body with the same method of the second interface. The slot passed along
        // tells which of the two was called, for refusing and recording.
        return H.SetNamed32(SystemSlot::SetNamedValue32, result, name, value);
    }
    STDMETHODIMP SetNamedValue64(LONG* result, BSTR name, ULONGLONG value) override
    {
        return H.SetNamed64(SystemSlot::SetNamedValue64, result, name, value);
    }
    STDMETHODIMP SetNamedBool(LONG* result, BSTR name, BYTE value) override
    {
        std::u16string key = Take(name);
        bool ok = !H.Refused(SystemSlot::SetNamedBool);
        // Any non-zero byte is stored as true, while the record keeps the byte as passed: 5 is
        // stored as true and recorded as 5.
        if (ok)
            H.m_named.SetBool(key, value != 0);
        return H.Finish(SystemSlot::SetNamedBool, result, ok, &key, {value});
    }
    STDMETHODIMP GetNamedString(LONG* result, BSTR name, BSTR* value) override
    {
        KeyView key(name);
        std::u16string v;
        // An absent key, or one that holds another type, fails the call and leaves *value
        // untouched, so the add-in may preset a default there.
        bool ok = !H.Refused(SystemSlot::GetNamedString) && value && H.m_named.GetString(key.View(), v);
        if (ok)
            *value = Give(v);
        return H.Finish(SystemSlot::GetNamedString, result, ok, key.Recorded(H.Testing()), {});
    }
    STDMETHODIMP GetNamedValue32(LONG* result, BSTR name, DWORD* value) override
    {
        return H.GetNamed32(SystemSlot::GetNamedValue32, result, name, value);
    }
    STDMETHODIMP GetNamedValue64(LONG* result, BSTR name, ULONGLONG* value) override
    {
        return H.GetNamed64(SystemSlot::GetNamedValue64, result, name, value);
    }
    STDMETHODIMP GetNamedBool(LONG* result, BSTR name, LONG* value) override
    {
        KeyView key(name);
        bool b = false;
        bool ok = !H.Refused(SystemSlot::GetNamedBool) && value && H.m_named.GetBool(key.View(), b);
        // Written as a LONG of 1 or 0, although SetNamedBool takes a BYTE. Only this width is
        // right for the out pointer.
        if (ok)
            *value = b ? 1 : 0;
        return H.Finish(SystemSlot::GetNamedBool, result, ok, key.Recorded(H.Testing()),
                        {ok ? int64_t(*value) : 0});
    }
    STDMETHODIMP SetConnectOption(LONG* result, DWORD word) override
    {
        // The word is recorded at most; the host keeps no option from it.
        return H.Answer(SystemSlot::SetConnectOption, result, nullptr, {word});
    }
    STDMETHODIMP Method51(LONG* result, BSTR text) override
    {
        std::u16string t = Take(text);
        return H.Answer(SystemSlot::Method51, result, &t, {});
    }
};

class Host::System2Impl final : public LabelValueAnswers<IqxAnalysisSystem2, System2Slot>
{
public:
    explicit System2Impl(Host& host) : LabelValueAnswers(host) {}
    virtual ~System2Impl() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** out) override { return H.QueryInterfaceImpl(riid, out); }
    // Counts on the same m_refs as the first interface's shim, so Release on one can balance
    // AddRef on the other.
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&H.m_refs)); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(InterlockedDecrement(&H.m_refs)); }

    STDMETHODIMP GetStringList(LONG* result, BSTR* text) override
    {
        // Succeeds with no list: a null BSTR, which reads as an empty string.
        if (text)
            *text = nullptr;
        return H.Answer(System2Slot::GetStringList, result, nullptr, {});
    }
    // The out pointer has no name because nothing is written through it; the add-in's variable
    // keeps its old content even though the call succeeds.
    STDMETHODIMP Method4(LONG* result, DWORD w1, DWORD w2, DWORD*) override
    {
        return H.Answer(System2Slot::Method4, result, nullptr, {w1, w2});
    }
    STDMETHODIMP Method5(LONG* result, DWORD w1, DWORD w2, DWORD w3, DWORD*) override
    {
        return H.Answer(System2Slot::Method5, result, nullptr, {w1, w2, w3});
    }
    STDMETHODIMP Method6(LONG* result, DWORD w1, DWORD w2, DWORD w3, DWORD w4) override
    {
        return H.Answer(System2Slot::Method6, result, nullptr, {w1, w2, w3, w4});
    }
    STDMETHODIMP SetNamedValue32(LONG* result, BSTR name, DWORD value) override
    {
        return H.SetNamed32(System2Slot::SetNamedValue32, result, name, value);
    }
    STDMETHODIMP SetNamedValue64(LONG* result, BSTR name, ULONGLONG value) override
    {
        return H.SetNamed64(System2Slot::SetNamedValue64, result, name, value);
    }
    STDMETHODIMP GetNamedValue32(LONG* result, BSTR name, DWORD* value) override
    {
        return H.GetNamed32(System2Slot::GetNamedValue32, result, name, value);
    }
    STDMETHODIMP GetNamedValue64(LONG* result, BSTR name, ULONGLONG* value) override
    {
        return H.GetNamed64(System2Slot::GetNamedValue64, result, name, value);
    }
};

// The shim classes are complete in this source alone, so they are made here and handed out behind
// a deleter type that other code can use without seeing them.
std::unique_ptr<Host::SystemImpl, Host::Deleter> Host::MakeSystem(Host& host)
{
    return std::unique_ptr<SystemImpl, Deleter>(new SystemImpl(host));
}

std::unique_ptr<Host::System2Impl, Host::Deleter> Host::MakeSystem2(Host& host)
{
    return std::unique_ptr<System2Impl, Deleter>(new System2Impl(host));
}

// Deleting has to happen where SystemImpl is complete, or its destructor could not be called. The
// same goes for the overload below.
void Host::Deleter::operator()(SystemImpl* shim) const
{
    delete shim;
}

void Host::Deleter::operator()(System2Impl* shim) const
{
    delete shim;
}

// Gives the same object as System, matching what QueryInterfaceImpl answers for IID_IUnknown. None
// of these three accessors adds a reference.
IUnknown* Host::Unknown()
{
    return m_system.get();
}

IqxAnalysisSystem* Host::System()
{
    return m_system.get();
}

// Returns the shim whether or not offerSystem2 is set; that option governs QueryInterface alone.
IqxAnalysisSystem2* Host::System2()
{
    return m_system2.get();
}

HRESULT Host::QueryInterfaceImpl(REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // IUnknown is answered with the first interface whichever shim was asked. COM requires this,
    // since comparing IUnknown pointers is how two interfaces are known to belong to one object.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IqxAnalysisSystem))
        *out = static_cast<IqxAnalysisSystem*>(m_system.get());
    else if (IsEqualIID(riid, IID_IqxAnalysisSystem2) && m_options.offerSystem2)
        *out = static_cast<IqxAnalysisSystem2*>(m_system2.get());
    else
        return E_NOINTERFACE;
    // Counted on success only. The E_NOINTERFACE path has left *out null and gives the add-in
    // nothing to release.
    InterlockedIncrement(&m_refs);
    return S_OK;
}

bool Host::RefusedByOption(Slot slot)
{
    // The names are turned into bit masks once and again whenever the option differs from the copy
    // they were built from, so options changed between calls take effect at the next one.
    if (m_failMaskFrom != m_options.failedMethods)
    {
        m_failMask1 = 0;
        m_failMask2 = 0;
        // A name that both interfaces have, such as SetNamedValue32, sets a bit in each mask and
        // is refused through both. A name in neither table sets no bit.
        for (const std::string& name : m_options.failedMethods)
        {
            // Starting at kFirstOwnSlot keeps the slots before it out of reach of the option. Slot
            // 9 sets bit 9, 0x200; slot numbers must stay below 64 here and below 32 in the second
            // mask, or the shift is undefined.
            for (unsigned s = kFirstOwnSlot; s < std::size(kSystemNames); ++s)
                if (name == kSystemNames[s])
                    m_failMask1 |= uint64_t{1} << s;
            for (unsigned s = kFirstOwnSlot; s < std::size(kSystem2Names); ++s)
                if (name == kSystem2Names[s])
                    m_failMask2 |= uint32_t{1} << s;
        }
        // Copied last, after both masks are complete, so the copy stands for masks that match it.
        m_failMaskFrom = m_options.failedMethods;
    }
    if (slot.iface == HostInterface::System)
        return (m_failMask1 >> slot.number) & 1;
    return (m_failMask2 >> slot.number) & 1;
}

HRESULT Host::FinishTesting(Slot slot, LONG* result, bool ok, const std::u16string* text,
                            std::initializer_list<int64_t> args)
{
    // The result is written first, then the call recorded, then the HRESULT chosen, so a call that
    // ends in an error is in the record too, with the result it had.
    LONG r = ok ? 1 : 0;
    if (result)
        *result = r;
    if (m_options.record)
        m_calls.push_back(RecordedCall{slot.iface, slot.number, HostMethodName(slot.iface, slot.number),
                                       text ? *text : std::u16string{}, std::vector<int64_t>(args), r});
    // A missing result pointer outranks the configured failure code, and is reported even when the
    // call itself worked.
    if (!result)
        return E_POINTER;
    // The configured HRESULT is for refused calls. An ordinary failure, such as an unknown key,
    // returns S_OK with a result of 0.
    if (!ok && m_options.failedHresult != S_OK && Refused(slot))
        return m_options.failedHresult;
    return S_OK;
}

HRESULT Host::Answer(Slot slot, LONG* result, const std::u16string* text, std::initializer_list<int64_t> args)
{
    // For methods the host has nothing to do for: success depends on refusal alone.
    return Finish(slot, result, !Refused(slot), text, args);
}

HRESULT Host::Get128(Slot slot, LONG* result, DWORD label, ULONGLONG* first, ULONGLONG* second, LONG offset,
                     DWORD line)
{
    // Read into locals, so the add-in's two words are written together or not at all. Both
    // pointers must be given.
    uint64_t v = 0, high = 0;
    bool ok = !Refused(slot) && first && second && ReadLabel(label, offset, line, v, &high);
    if (ok)
    {
        *first = v;
        *second = high;
    }
    return Finish(slot, result, ok, nullptr, {label, offset, line});
}

// Reads and writes come several a state. The common one (line 0, no test option and no
// recording, a cell that is array indexing) is answered inline, with nothing to save or restore;
// every other goes on to the general body, as a tail call. The slot is a template argument so
// that the general body's arguments all pass in registers.
template <Slot S, typename T>
[[gnu::noinline]] HRESULT Host::GetGeneral(LONG* result, DWORD label, T* value, LONG offset, DWORD line)
{
    // The record gets the full v while the add-in gets it cut to T: GetLabelValue8 on 0x1234
    // returns 0x34 and records 0x1234.
    uint64_t v = 0;
    bool ok = !Refused(S) && value && ReadLabel(label, offset, line, v);
    if (ok)
        *value = static_cast<T>(v);
    return Finish(S, result, ok, nullptr, {label, offset, line, int64_t(v)});
}

template <Slot S, typename T>
[[gnu::always_inline]] inline HRESULT Host::Get(LONG* result, DWORD label, T* value, LONG offset, DWORD line)
{
    // The offset is sign-extended before the unsigned addition, so -1 at state 10 gives 9. At
    // state 0 it wraps to the largest size_t, which the bound check below turns away, so no
    // separate test for negative states is needed.
    const size_t state = m_current + static_cast<size_t>(static_cast<int64_t>(offset));
    // label - 1 is unsigned, so label 0 becomes 0xFFFFFFFF and fails the same comparison as a
    // handle that is too large.
    if (line == 0 && label - 1 < m_hotCount && result && value && !Testing()) [[likely]]
    {
        // wordStates never exceeds the capture: past either end is the general body's.
        const HotLabel& hot = m_hot[label - 1];
        if (!hot.released && state < hot.wordStates)
        {
            *value = static_cast<T>(hot.LineZero(state));
            *result = 1;
            return S_OK;
        }
    }
    // Nothing has been written when control gets here. The general body repeats the checks itself,
    // so missing the short way does not yet mean failure.
    return GetGeneral<S>(result, label, value, offset, line);
}

template <Slot S>
[[gnu::noinline]] HRESULT Host::SetGeneral(LONG* result, DWORD label, uint64_t value, LONG offset, DWORD line)
{
    // The 0 is the second word, which the narrower writers do not have.
    return SetValue(S, result, label, value, 0, offset, line);
}

template <Slot S>
[[gnu::always_inline]] inline HRESULT Host::Set(LONG* result, DWORD label, uint64_t value, LONG offset,
                                                DWORD line)
{
    const size_t state = m_current + static_cast<size_t>(static_cast<int64_t>(offset));
    // Writes ahead of the current state go to the general body, as do null results, refused calls
    // and recording; none of them is decided here.
    if (offset <= 0 && label - 1 < m_hotCount && result && !Testing()) [[likely]]
    {
        const HotLabel& hot = m_hot[label - 1];
        // With m_states 200 and m_listedEnd 98, offset -2 at state 100 gives 98 and is written
        // here, while -3 gives 97 and goes to the general body. A state wrapped below 0 fails the
        // upper bound. Labels with second words are left out because this path writes one word.
        if (hot.kind == LabelKind::Value && !hot.released && !hot.secondWords && state < m_states &&
            state >= m_listedEnd)
        {
            if (line != 0)
                return SetFurtherLine<S>(result, hot, state, label, value, offset, line);
            ValueCell& cell = hot.values[state];
            // The cell holds 32 bits, so the upper half of a value from SetLabelValue64 is dropped
            // here.
            cell.value = static_cast<uint32_t>(value);
            // Or-ed in, not assigned, so flags set on the cell before its value was written are
            // kept.
            cell.flags |= kWritten;
            *result = 1;
            return S_OK;
        }
    }
    return SetGeneral<S>(result, label, value, offset, line);
}

// Apart, so that the line-0 path saves no registers for the call it does not make.
template <Slot S>
[[gnu::noinline]] HRESULT Host::SetFurtherLine(LONG* result, const HotLabel& hot, size_t state, DWORD label,
                                               uint64_t value, LONG offset, DWORD line)
{
    // The caller has already checked label, state and options, so what is left is finding the
    // cell. On null nothing has been changed, and the general body starts over with the original
    // arguments.
    ValueCell* cell = HotCell(hot, state, line);
    if (!cell)
        return SetGeneral<S>(result, label, value, offset, line);
    cell->value = static_cast<uint32_t>(value);
    cell->flags |= kWritten;
    *result = 1;
    return S_OK;
}

// Validity (mark: valid or not) or width (mark: the width) of a cell, the same way.
template <Slot S, bool Width>
[[gnu::noinline]] HRESULT Host::MarkGeneral(LONG* result, DWORD label, DWORD mark, LONG offset, DWORD line)
{
    // For width the flag argument is true and the mark goes by pointer: width 8 passes true and a
    // pointer to 8. For validity the pointer is null and the flag carries the mark: 0 passes
    // false, 1 passes true.
    bool ok = !Refused(S) && WriteCellFlag(label, offset, line, Width || mark != 0, Width ? &mark : nullptr);
    return Finish(S, result, ok, nullptr, {label, mark, offset, line});
}

template <Slot S, bool Width>
[[gnu::always_inline]] inline HRESULT Host::Mark(LONG* result, DWORD label, DWORD mark, LONG offset,
                                                 DWORD line)
{
    const size_t state = m_current + static_cast<size_t>(static_cast<int64_t>(offset));
    if (offset <= 0 && label - 1 < m_hotCount && result && !Testing()) [[likely]]
    {
        const HotLabel& hot = m_hot[label - 1];
        // The conditions of Set without the one on second words: SetFlag is given the cell alone
        // and cannot reach them.
        if (hot.kind == LabelKind::Value && !hot.released && state < m_states && state >= m_listedEnd)
        {
            if (line != 0)
                return MarkFurtherLine<S, Width>(result, hot, state, label, mark, offset, line);
            SetFlag(hot.values[state], Width || mark != 0, Width ? &mark : nullptr);
            *result = 1;
            return S_OK;
        }
    }
    return MarkGeneral<S, Width>(result, label, mark, offset, line);
}

template <Slot S, bool Width>
[[gnu::noinline]] HRESULT Host::MarkFurtherLine(LONG* result, const HotLabel& hot, size_t state, DWORD label,
                                                DWORD mark, LONG offset, DWORD line)
{
    // As in SetFurtherLine, a null cell sends the untouched call on to the general body.
    ValueCell* cell = HotCell(hot, state, line);
    if (!cell)
        return MarkGeneral<S, Width>(result, label, mark, offset, line);
    SetFlag(*cell, Width || mark != 0, Width ? &mark : nullptr);
    *result = 1;
    return S_OK;
}

HRESULT Host::SetValue(Slot slot, LONG* result, DWORD label, uint64_t value, uint64_t second, LONG offset,
                       DWORD line)
{
    // Both the 128-bit writer and SetGeneral end here. The record keeps the first word and leaves
    // the second out.
    bool ok = !Refused(slot) && WriteLabel(label, value, second, offset, line);
    return Finish(slot, result, ok, nullptr, {label, int64_t(value), offset, line});
}

HRESULT Host::SetNamed32(Slot slot, LONG* result, BSTR name, DWORD value)
{
    // Freed by Take even when the call is refused. The store is written only after that check, so
    // a refused call leaves an earlier value of the key in place.
    std::u16string key = Take(name);
    bool ok = !Refused(slot);
    if (ok)
        m_named.SetU32(key, value);
    return Finish(slot, result, ok, &key, {value});
}

HRESULT Host::SetNamed64(Slot slot, LONG* result, BSTR name, ULONGLONG value)
{
    std::u16string key = Take(name);
    bool ok = !Refused(slot);
    if (ok)
        m_named.SetU64(key, value);
    return Finish(slot, result, ok, &key, {int64_t(value)});
}

HRESULT Host::GetNamed32(Slot slot, LONG* result, BSTR name, DWORD* value)
{
    KeyView key(name);
    uint32_t v = 0;
    // The type must match as well as the key: a 5 saved through SetNamedValue64 is not found here,
    // although it would fit in 32 bits.
    bool ok = !Refused(slot) && value && m_named.GetU32(key.View(), v);
    if (ok)
        *value = v;
    return Finish(slot, result, ok, key.Recorded(Testing()), {v});
}

HRESULT Host::GetNamed64(Slot slot, LONG* result, BSTR name, ULONGLONG* value)
{
    KeyView key(name);
    uint64_t v = 0;
    // The lookup uses the view, so no key string is built unless testing asks for one in Recorded.
    bool ok = !Refused(slot) && value && m_named.GetU64(key.View(), v);
    if (ok)
        *value = v;
    return Finish(slot, result, ok, key.Recorded(Testing()), {int64_t(v)});
}

} // namespace lahost
