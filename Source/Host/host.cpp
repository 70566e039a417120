#include "host/host.h"

#include "host/progress.h"

#include <platform/unicode.h>

#include <algorithm>
#include <cinttypes>
#include <cstring>

namespace lahost
{

namespace
{

constexpr HostInterface S1 = HostInterface::System;
constexpr HostInterface S2 = HostInterface::System2;

const char* const kSystemNames[] = {"QueryInterface",
                                    "AddRef",
                                    "Release",
                                    "Method3",
                                    "GetInstanceName",
                                    "SetConnectFlag",
                                    "CreateMenuItem",
                                    "Method7",
                                    "AttachLabel",
                                    "CreateLabel",
                                    "Method10",
                                    "AddLabelSymbol",
                                    "Method12",
                                    "ReleaseLabel",
                                    "Method14",
                                    "GetLabelValue128",
                                    "GetLabelValue64",
                                    "GetLabelValue32",
                                    "GetLabelValue16",
                                    "GetLabelValue8",
                                    "SetLabelValue128",
                                    "SetLabelValue64",
                                    "SetLabelValue32",
                                    "SetLabelValue16",
                                    "SetLabelValue8",
                                    "SetLabelText",
                                    "Method26",
                                    "Method27",
                                    "Method28",
                                    "Method29",
                                    "SetLabelValueValid",
                                    "Method31",
                                    "SetLabelValueWidth",
                                    "Method33",
                                    "AddLine",
                                    "Method35",
                                    "Method36",
                                    "NotifySetupChanged",
                                    "ReportMessage",
                                    "BeginProgress",
                                    "SetProgress",
                                    "EndProgress",
                                    "SetNamedString",
                                    "SetNamedValue32",
                                    "SetNamedValue64",
                                    "SetNamedBool",
                                    "GetNamedString",
                                    "GetNamedValue32",
                                    "GetNamedValue64",
                                    "GetNamedBool",
                                    "SetConnectOption",
                                    "Method51"};
const char* const kSystem2Names[] = {
    "QueryInterface",  "AddRef",         "Release",          "GetStringList",   "Method4",
    "Method5",         "Method6",        "GetLabelValue128", "GetLabelValue64", "GetLabelValue32",
    "GetLabelValue16", "GetLabelValue8", "SetLabelValue128", "SetLabelValue64", "SetLabelValue32",
    "SetLabelValue16", "SetLabelValue8", "SetNamedValue32",  "SetNamedValue64", "GetNamedValue32",
    "GetNamedValue64"};
constexpr unsigned kSystemSlots = sizeof kSystemNames / sizeof kSystemNames[0];
constexpr unsigned kSystem2Slots = sizeof kSystem2Names / sizeof kSystem2Names[0];

// The host owns every BSTR it receives: copy it and free it at once.
std::u16string Take(BSTR b)
{
    if (!b)
        return {};
    std::u16string s(b, SysStringLen(b));
    SysFreeString(b);
    return s;
}

BSTR Give(const std::u16string& s)
{
    return SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
}

uint64_t CellKey(size_t state, DWORD line)
{
    return (static_cast<uint64_t>(state) << 9) | line;
}

std::string Hex(uint64_t v)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%" PRIX64, v);
    return buf;
}

} // namespace

const char* HostMethodName(HostInterface iface, unsigned slot)
{
    if (iface == S1)
        return slot < kSystemSlots ? kSystemNames[slot] : nullptr;
    return slot < kSystem2Slots ? kSystem2Names[slot] : nullptr;
}

// IqxAnalysisSystem, forwarding to the host. Both interfaces share the host's one count; the
// host is not deleted by its last Release, its owner keeps it.
class Host::SystemImpl final : public IqxAnalysisSystem
{
public:
    explicit SystemImpl(Host& host) : H(host) {}
    virtual ~SystemImpl() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** out) override { return H.QueryInterfaceImpl(riid, out); }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&H.m_refs)); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(InterlockedDecrement(&H.m_refs)); }

    STDMETHODIMP Method3(LONG* result, DWORD* word) override
    {
        bool ok = !H.Refused(S1, 3);
        return H.Finish(S1, 3, result, ok, nullptr, {word ? int64_t(*word) : 0});
    }
    STDMETHODIMP GetInstanceName(LONG* result, BSTR currentName, BSTR* name) override
    {
        std::u16string current = Take(currentName);
        bool ok = !H.Refused(S1, 4) && name;
        if (ok)
            *name = H.m_options.instanceName ? Give(*H.m_options.instanceName) : nullptr;
        return H.Finish(S1, 4, result, ok, &current, {});
    }
    STDMETHODIMP SetConnectFlag(LONG* result, BYTE flag) override
    {
        return H.Finish(S1, 5, result, !H.Refused(S1, 5), nullptr, {flag});
    }
    STDMETHODIMP CreateMenuItem(LONG* result, BSTR itemText, DWORD* menuHandle) override
    {
        std::u16string text = Take(itemText);
        bool ok = !H.Refused(S1, 6) && menuHandle;
        if (ok)
        {
            H.m_menuItems.push_back(text);
            *menuHandle = static_cast<DWORD>(H.m_menuItems.size());
        }
        return H.Finish(S1, 6, result, ok, &text, {ok ? int64_t(*menuHandle) : 0});
    }
    STDMETHODIMP Method7(LONG* result, BSTR text) override
    {
        std::u16string t = Take(text);
        return H.Finish(S1, 7, result, !H.Refused(S1, 7), &t, {});
    }
    STDMETHODIMP AttachLabel(LONG* result, BSTR labelName, BYTE flag, DWORD* label, DWORD* word,
                             DWORD* channels, LONG* boolean) override
    {
        std::u16string name = Take(labelName);
        bool ok = !H.Refused(S1, 8) && label && channels && !H.IsRefusedLabel(name);
        DWORD handle = 0;
        if (ok)
        {
            handle = H.LabelHandle(name);
            if (handle && H.m_labels[handle - 1].kind != LabelKind::Input)
                ok = false; // the add-in's own label, not a capture column
            else if (!handle)
            {
                int column = H.m_capture.FindColumn(name);
                if (column < 0 && !H.m_hasCapture)
                    column = H.m_capture.AddEmptyColumn(name, 32);
                if (column >= 0)
                    handle = H.AddLabel(name, LabelKind::Input,
                                        H.m_capture.Columns()[size_t(column)].Channels(), column);
            }
            ok = ok && handle != 0;
        }
        if (ok)
        {
            H.m_labels[handle - 1].released = false;
            *label = handle;
            *channels = H.m_labels[handle - 1].channels;
            if (word)
                *word = 0;
            if (boolean)
                *boolean = 1;
        }
        return H.Finish(S1, 8, result, ok, &name, {flag, handle, ok ? int64_t(*channels) : 0});
    }
    STDMETHODIMP CreateLabel(LONG* result, BSTR labelName, DWORD kind, BSTR text, BYTE flag, DWORD code,
                             DWORD word1, DWORD word2, DWORD* label) override
    {
        std::u16string name = Take(labelName);
        Take(text);
        bool ok = !H.Refused(S1, 9) && label && !name.empty() && (kind == 2 || kind == 5) &&
                  !H.IsRefusedLabel(name) && H.LabelHandle(name) == 0 && H.m_capture.FindColumn(name) < 0;
        DWORD handle = 0;
        if (ok)
        {
            handle = H.AddLabel(name, kind == 2 ? LabelKind::Value : LabelKind::Text, 32, -1);
            *label = handle;
        }
        return H.Finish(S1, 9, result, ok, &name, {kind, flag, code, word1, word2, handle});
    }
    STDMETHODIMP Method10(LONG* result, DWORD label, ULONGLONG, ULONGLONG, ULONGLONG, ULONGLONG,
                          BSTR* text) override
    {
        if (text)
            *text = nullptr;
        return H.Finish(S1, 10, result, !H.Refused(S1, 10), nullptr, {label});
    }
    STDMETHODIMP AddLabelSymbol(LONG* result, DWORD label, BSTR symbolName, DWORD word, ULONGLONG w1,
                                ULONGLONG w2, ULONGLONG w3, ULONGLONG w4) override
    {
        std::u16string name = Take(symbolName);
        bool ok = !H.Refused(S1, 11) && H.FindLabel(label) != nullptr;
        if (ok)
            H.m_symbols.push_back(LabelSymbol{label, name, word, {w1, w2, w3, w4}});
        return H.Finish(S1, 11, result, ok, &name,
                        {label, word, int64_t(w1), int64_t(w2), int64_t(w3), int64_t(w4)});
    }
    STDMETHODIMP Method12(LONG* result, DWORD label, BSTR symbolName, DWORD, ULONGLONG, ULONGLONG, ULONGLONG,
                          ULONGLONG) override
    {
        std::u16string name = Take(symbolName);
        return H.Finish(S1, 12, result, !H.Refused(S1, 12), &name, {label});
    }
    STDMETHODIMP ReleaseLabel(LONG* result, DWORD label) override
    {
        bool ok =
            !H.Refused(S1, 13) && label >= 1 && label <= H.m_labels.size() && !H.m_labels[label - 1].released;
        if (ok)
            H.m_labels[label - 1].released = true;
        return H.Finish(S1, 13, result, ok, nullptr, {label});
    }
    STDMETHODIMP Method14(LONG* result, DWORD w1, DWORD w2, DWORD w3) override
    {
        return H.Finish(S1, 14, result, !H.Refused(S1, 14), nullptr, {w1, w2, w3});
    }
    STDMETHODIMP GetLabelValue128(LONG* result, DWORD label, ULONGLONG* first, ULONGLONG* second, LONG offset,
                                  DWORD line) override
    {
        return H.Get128(S1, 15, result, label, first, second, offset, line);
    }
    STDMETHODIMP GetLabelValue64(LONG* result, DWORD label, ULONGLONG* value, LONG offset,
                                 DWORD line) override
    {
        return H.Get(S1, 16, result, label, value, offset, line);
    }
    STDMETHODIMP GetLabelValue32(LONG* result, DWORD label, DWORD* value, LONG offset, DWORD line) override
    {
        return H.Get(S1, 17, result, label, value, offset, line);
    }
    STDMETHODIMP GetLabelValue16(LONG* result, DWORD label, WORD* value, LONG offset, DWORD line) override
    {
        return H.Get(S1, 18, result, label, value, offset, line);
    }
    STDMETHODIMP GetLabelValue8(LONG* result, DWORD label, BYTE* value, LONG offset, DWORD line) override
    {
        return H.Get(S1, 19, result, label, value, offset, line);
    }
    STDMETHODIMP SetLabelValue128(LONG* result, DWORD label, ULONGLONG first, ULONGLONG, LONG offset,
                                  DWORD line) override
    {
        return H.Set(S1, 20, result, label, first, offset, line);
    }
    STDMETHODIMP SetLabelValue64(LONG* result, DWORD label, ULONGLONG value, LONG offset, DWORD line) override
    {
        return H.Set(S1, 21, result, label, value, offset, line);
    }
    STDMETHODIMP SetLabelValue32(LONG* result, DWORD label, DWORD value, LONG offset, DWORD line) override
    {
        return H.Set(S1, 22, result, label, value, offset, line);
    }
    STDMETHODIMP SetLabelValue16(LONG* result, DWORD label, WORD value, LONG offset, DWORD line) override
    {
        return H.Set(S1, 23, result, label, value, offset, line);
    }
    STDMETHODIMP SetLabelValue8(LONG* result, DWORD label, BYTE value, LONG offset, DWORD line) override
    {
        return H.Set(S1, 24, result, label, value, offset, line);
    }
    STDMETHODIMP SetLabelText(LONG* result, DWORD label, BSTR text, DWORD line) override
    {
        // Once per state and line: written straight from the BSTR, no copy unless recording.
        std::u16string_view t(text ? text : u"", text ? SysStringLen(text) : 0);
        bool ok = !H.Refused(S1, 25) && H.WriteText(label, t, line);
        std::u16string recorded;
        if (H.m_options.record)
            recorded.assign(t);
        SysFreeString(text);
        return H.Finish(S1, 25, result, ok, &recorded, {label, line});
    }
    STDMETHODIMP Method26(LONG* result, DWORD w1, BYTE, BYTE, BYTE, BYTE, BYTE, DWORD, BYTE, DWORD, BYTE,
                          DWORD, DWORD) override
    {
        return H.Finish(S1, 26, result, !H.Refused(S1, 26), nullptr, {w1});
    }
    STDMETHODIMP Method27(LONG* result, DWORD label, BYTE flag, LONG offset, DWORD line) override
    {
        return H.Finish(S1, 27, result, !H.Refused(S1, 27), nullptr, {label, flag, offset, line});
    }
    STDMETHODIMP Method28(LONG* result, DWORD label, BYTE flag, LONG offset, DWORD line) override
    {
        return H.Finish(S1, 28, result, !H.Refused(S1, 28), nullptr, {label, flag, offset, line});
    }
    STDMETHODIMP Method29(LONG* result, DWORD label, BYTE flag, LONG offset, DWORD line) override
    {
        return H.Finish(S1, 29, result, !H.Refused(S1, 29), nullptr, {label, flag, offset, line});
    }
    STDMETHODIMP SetLabelValueValid(LONG* result, DWORD label, BYTE valid, LONG offset, DWORD line) override
    {
        bool ok = !H.Refused(S1, 30) && H.WriteCellFlag(label, offset, line, valid != 0, nullptr);
        return H.Finish(S1, 30, result, ok, nullptr, {label, valid, offset, line});
    }
    STDMETHODIMP Method31(LONG* result, DWORD label, DWORD word, LONG offset, DWORD line) override
    {
        return H.Finish(S1, 31, result, !H.Refused(S1, 31), nullptr, {label, word, offset, line});
    }
    STDMETHODIMP SetLabelValueWidth(LONG* result, DWORD label, DWORD width, LONG offset, DWORD line) override
    {
        bool ok = !H.Refused(S1, 32) && H.WriteCellFlag(label, offset, line, true, &width);
        return H.Finish(S1, 32, result, ok, nullptr, {label, width, offset, line});
    }
    STDMETHODIMP Method33(LONG* result, DWORD label, BYTE flag, LONG offset, DWORD line) override
    {
        return H.Finish(S1, 33, result, !H.Refused(S1, 33), nullptr, {label, flag, offset, line});
    }
    STDMETHODIMP AddLine(LONG* result) override
    {
        bool ok = !H.Refused(S1, 34) && H.m_current < H.m_extraLines.size() &&
                  unsigned(H.m_extraLines[H.m_current]) + 1 <= std::min(H.m_options.lastLine, 256u);
        if (ok)
            ++H.m_extraLines[H.m_current];
        return H.Finish(S1, 34, result, ok, nullptr, {ok ? int64_t(H.m_extraLines[H.m_current]) : 0});
    }
    STDMETHODIMP Method35(LONG* result, DWORD w1, DWORD w2) override
    {
        return H.Finish(S1, 35, result, !H.Refused(S1, 35), nullptr, {w1, w2});
    }
    STDMETHODIMP Method36(LONG* result, DWORD w1, DWORD w2) override
    {
        return H.Finish(S1, 36, result, !H.Refused(S1, 36), nullptr, {w1, w2});
    }
    STDMETHODIMP NotifySetupChanged(LONG* result) override
    {
        bool ok = !H.Refused(S1, 37);
        if (ok)
            H.m_setupChanged = true;
        return H.Finish(S1, 37, result, ok, nullptr, {});
    }
    STDMETHODIMP ReportMessage(LONG* result, DWORD kind, DWORD word, BSTR text) override
    {
        std::u16string t = Take(text);
        bool ok = !H.Refused(S1, 38);
        if (ok)
        {
            H.m_messages.push_back(HostMessage{kind, word, t});
            H.ShowMessage(kind, t);
        }
        return H.Finish(S1, 38, result, ok, &t, {kind, word});
    }
    STDMETHODIMP BeginProgress(LONG* result, BSTR text, LONG minimum, LONG maximum, DWORD word) override
    {
        std::u16string t = Take(text);
        bool ok = !H.Refused(S1, 39) && !H.m_options.refuseProgress;
        if (ok)
            H.m_addInProgress->Begin(Utf16ToUtf8(t), minimum, maximum);
        return H.Finish(S1, 39, result, ok, &t, {minimum, maximum, word});
    }
    STDMETHODIMP SetProgress(LONG* result, LONG position) override
    {
        bool ok = !H.Refused(S1, 40) && !H.m_options.refuseProgress;
        if (ok)
            H.m_addInProgress->Set(position);
        return H.Finish(S1, 40, result, ok, nullptr, {position});
    }
    STDMETHODIMP EndProgress(LONG* result) override
    {
        bool ok = !H.Refused(S1, 41) && !H.m_options.refuseProgress;
        if (ok)
            H.m_addInProgress->End();
        return H.Finish(S1, 41, result, ok, nullptr, {});
    }
    STDMETHODIMP SetNamedString(LONG* result, BSTR name, BSTR value) override
    {
        std::u16string key = Take(name);
        std::u16string v = Take(value);
        bool ok = !H.Refused(S1, 42);
        if (ok)
            H.m_named.SetString(key, v);
        return H.Finish(S1, 42, result, ok, &key, {});
    }
    STDMETHODIMP SetNamedValue32(LONG* result, BSTR name, DWORD value) override
    {
        return H.SetNamed32(S1, 43, result, name, value);
    }
    STDMETHODIMP SetNamedValue64(LONG* result, BSTR name, ULONGLONG value) override
    {
        return H.SetNamed64(S1, 44, result, name, value);
    }
    STDMETHODIMP SetNamedBool(LONG* result, BSTR name, BYTE value) override
    {
        std::u16string key = Take(name);
        bool ok = !H.Refused(S1, 45);
        if (ok)
            H.m_named.SetBool(key, value != 0);
        return H.Finish(S1, 45, result, ok, &key, {value});
    }
    STDMETHODIMP GetNamedString(LONG* result, BSTR name, BSTR* value) override
    {
        std::u16string key = Take(name);
        std::u16string v;
        bool ok = !H.Refused(S1, 46) && value && H.m_named.GetString(key, v);
        if (ok)
            *value = Give(v);
        return H.Finish(S1, 46, result, ok, &key, {});
    }
    STDMETHODIMP GetNamedValue32(LONG* result, BSTR name, DWORD* value) override
    {
        return H.GetNamed32(S1, 47, result, name, value);
    }
    STDMETHODIMP GetNamedValue64(LONG* result, BSTR name, ULONGLONG* value) override
    {
        return H.GetNamed64(S1, 48, result, name, value);
    }
    STDMETHODIMP GetNamedBool(LONG* result, BSTR name, LONG* value) override
    {
        std::u16string key = Take(name);
        bool b = false;
        bool ok = !H.Refused(S1, 49) && value && H.m_named.GetBool(key, b);
        if (ok)
            *value = b ? 1 : 0;
        return H.Finish(S1, 49, result, ok, &key, {ok ? int64_t(*value) : 0});
    }
    STDMETHODIMP SetConnectOption(LONG* result, DWORD word) override
    {
        return H.Finish(S1, 50, result, !H.Refused(S1, 50), nullptr, {word});
    }
    STDMETHODIMP Method51(LONG* result, BSTR text) override
    {
        std::u16string t = Take(text);
        return H.Finish(S1, 51, result, !H.Refused(S1, 51), &t, {});
    }

private:
    Host& H;
};

class Host::System2Impl final : public IqxAnalysisSystem2
{
public:
    explicit System2Impl(Host& host) : H(host) {}
    virtual ~System2Impl() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** out) override { return H.QueryInterfaceImpl(riid, out); }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&H.m_refs)); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(InterlockedDecrement(&H.m_refs)); }

    STDMETHODIMP GetStringList(LONG* result, BSTR* text) override
    {
        if (text)
            *text = nullptr;
        return H.Finish(S2, 3, result, !H.Refused(S2, 3), nullptr, {});
    }
    STDMETHODIMP Method4(LONG* result, DWORD w1, DWORD w2, DWORD*) override
    {
        return H.Finish(S2, 4, result, !H.Refused(S2, 4), nullptr, {w1, w2});
    }
    STDMETHODIMP Method5(LONG* result, DWORD w1, DWORD w2, DWORD w3, DWORD*) override
    {
        return H.Finish(S2, 5, result, !H.Refused(S2, 5), nullptr, {w1, w2, w3});
    }
    STDMETHODIMP Method6(LONG* result, DWORD w1, DWORD w2, DWORD w3, DWORD w4) override
    {
        return H.Finish(S2, 6, result, !H.Refused(S2, 6), nullptr, {w1, w2, w3, w4});
    }
    STDMETHODIMP GetLabelValue128(LONG* result, DWORD label, ULONGLONG* first, ULONGLONG* second, LONG offset,
                                  DWORD line) override
    {
        return H.Get128(S2, 7, result, label, first, second, offset, line);
    }
    STDMETHODIMP GetLabelValue64(LONG* result, DWORD label, ULONGLONG* value, LONG offset,
                                 DWORD line) override
    {
        return H.Get(S2, 8, result, label, value, offset, line);
    }
    STDMETHODIMP GetLabelValue32(LONG* result, DWORD label, DWORD* value, LONG offset, DWORD line) override
    {
        return H.Get(S2, 9, result, label, value, offset, line);
    }
    STDMETHODIMP GetLabelValue16(LONG* result, DWORD label, WORD* value, LONG offset, DWORD line) override
    {
        return H.Get(S2, 10, result, label, value, offset, line);
    }
    STDMETHODIMP GetLabelValue8(LONG* result, DWORD label, BYTE* value, LONG offset, DWORD line) override
    {
        return H.Get(S2, 11, result, label, value, offset, line);
    }
    STDMETHODIMP SetLabelValue128(LONG* result, DWORD label, ULONGLONG first, ULONGLONG, LONG offset,
                                  DWORD line) override
    {
        return H.Set(S2, 12, result, label, first, offset, line);
    }
    STDMETHODIMP SetLabelValue64(LONG* result, DWORD label, ULONGLONG value, LONG offset, DWORD line) override
    {
        return H.Set(S2, 13, result, label, value, offset, line);
    }
    STDMETHODIMP SetLabelValue32(LONG* result, DWORD label, DWORD value, LONG offset, DWORD line) override
    {
        return H.Set(S2, 14, result, label, value, offset, line);
    }
    STDMETHODIMP SetLabelValue16(LONG* result, DWORD label, WORD value, LONG offset, DWORD line) override
    {
        return H.Set(S2, 15, result, label, value, offset, line);
    }
    STDMETHODIMP SetLabelValue8(LONG* result, DWORD label, BYTE value, LONG offset, DWORD line) override
    {
        return H.Set(S2, 16, result, label, value, offset, line);
    }
    STDMETHODIMP SetNamedValue32(LONG* result, BSTR name, DWORD value) override
    {
        return H.SetNamed32(S2, 17, result, name, value);
    }
    STDMETHODIMP SetNamedValue64(LONG* result, BSTR name, ULONGLONG value) override
    {
        return H.SetNamed64(S2, 18, result, name, value);
    }
    STDMETHODIMP GetNamedValue32(LONG* result, BSTR name, DWORD* value) override
    {
        return H.GetNamed32(S2, 19, result, name, value);
    }
    STDMETHODIMP GetNamedValue64(LONG* result, BSTR name, ULONGLONG* value) override
    {
        return H.GetNamed64(S2, 20, result, name, value);
    }

private:
    Host& H;
};

Host::Host(Capture capture, HostOptions options)
    : m_system(std::make_unique<SystemImpl>(*this)), m_system2(std::make_unique<System2Impl>(*this)),
      m_options(std::move(options)), m_capture(std::move(capture)), m_hasCapture(true),
      m_extraLines(m_capture.StateCount(), 0), m_progress(std::make_unique<ProgressBar>(m_options.progress)),
      m_addInProgress(std::make_unique<ProgressBar>(m_options.progress))
{
}

Host::Host(HostOptions options) : Host(Capture{}, std::move(options))
{
    m_hasCapture = false;
}

Host::~Host() = default;

IUnknown* Host::Unknown()
{
    return m_system.get();
}
IqxAnalysisSystem* Host::System()
{
    return m_system.get();
}
IqxAnalysisSystem2* Host::System2()
{
    return m_system2.get();
}

HRESULT Host::QueryInterfaceImpl(REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IqxAnalysisSystem))
        *out = static_cast<IqxAnalysisSystem*>(m_system.get());
    else if (IsEqualIID(riid, IID_IqxAnalysisSystem2) && m_options.offerSystem2)
        *out = static_cast<IqxAnalysisSystem2*>(m_system2.get());
    else
        return E_NOINTERFACE;
    InterlockedIncrement(&m_refs);
    return S_OK;
}

bool Host::Refused(HostInterface iface, unsigned slot)
{
    if (m_options.failedMethods.empty())
        return false;
    if (m_failMaskFrom != m_options.failedMethods)
    {
        m_failMask1 = 0;
        m_failMask2 = 0;
        for (const std::string& name : m_options.failedMethods)
        {
            for (unsigned s = 3; s < kSystemSlots; ++s)
                if (name == kSystemNames[s])
                    m_failMask1 |= uint64_t{1} << s;
            for (unsigned s = 3; s < kSystem2Slots; ++s)
                if (name == kSystem2Names[s])
                    m_failMask2 |= uint32_t{1} << s;
        }
        m_failMaskFrom = m_options.failedMethods;
    }
    return iface == S1 ? (m_failMask1 >> slot) & 1 : (m_failMask2 >> slot) & 1;
}

HRESULT Host::Finish(HostInterface iface, unsigned slot, LONG* result, bool ok, const std::u16string* text,
                     std::initializer_list<int64_t> args)
{
    LONG r = ok ? 1 : 0;
    if (result)
        *result = r;
    if (m_options.record)
        m_calls.push_back(RecordedCall{iface, slot, HostMethodName(iface, slot),
                                       text ? *text : std::u16string{}, std::vector<int64_t>(args), r});
    if (!result)
        return E_POINTER;
    if (!ok && m_options.failedHresult != S_OK && Refused(iface, slot))
        return m_options.failedHresult;
    return S_OK;
}

DWORD Host::AddLabel(std::u16string name, LabelKind kind, unsigned channels, int column)
{
    DWORD handle = static_cast<DWORD>(m_labels.size() + 1);
    m_labels.push_back(LabelInfo{handle, name, kind, channels, false});
    LabelData data;
    data.kind = kind;
    data.channels = channels;
    data.column = column;
    if (kind == LabelKind::Value)
        data.values.resize(m_capture.StateCount());
    else if (kind == LabelKind::Text)
        data.texts.resize(m_capture.StateCount());
    m_data.push_back(std::move(data));
    return handle;
}

bool Host::IsRefusedLabel(const std::u16string& name) const
{
    return std::find(m_options.refusedLabels.begin(), m_options.refusedLabels.end(), name) !=
           m_options.refusedLabels.end();
}

const Host::LabelInfo* Host::FindLabel(DWORD handle) const
{
    if (handle < 1 || handle > m_labels.size() || m_labels[handle - 1].released)
        return nullptr;
    return &m_labels[handle - 1];
}

DWORD Host::LabelHandle(std::u16string_view name) const
{
    for (const auto& l : m_labels)
        if (l.name == name)
            return l.handle;
    return 0;
}

DWORD Host::MenuHandle(std::u16string_view item) const
{
    for (size_t i = 0; i < m_menuItems.size(); ++i)
        if (m_menuItems[i] == item)
            return static_cast<DWORD>(i + 1);
    return 0;
}

Host::LabelData* Host::Resolve(DWORD handle)
{
    if (handle < 1 || handle > m_labels.size() || m_labels[handle - 1].released)
        return nullptr;
    return &m_data[handle - 1];
}

bool Host::Target(LONG offset, size_t& state) const
{
    int64_t t = static_cast<int64_t>(m_current) + offset;
    if (t < 0 || static_cast<uint64_t>(t) >= m_capture.StateCount())
        return false;
    state = static_cast<size_t>(t);
    return true;
}

Host::ValueCell* Host::FindCell(LabelData& data, size_t state, DWORD line, bool create)
{
    if (line == 0)
        return &data.values[state];
    uint64_t key = CellKey(state, line);
    if (create)
        return &data.moreValues.Get(key);
    return const_cast<ValueCell*>(data.moreValues.Find(key));
}

bool Host::ReadLabel(DWORD handle, LONG offset, DWORD line, uint64_t& value)
{
    LabelData* data = Resolve(handle);
    size_t state;
    if (!data || !Target(offset, state) || !LineExists(state, line))
        return false;
    switch (data->kind)
    {
    case LabelKind::Input:
        value = m_capture.Columns()[size_t(data->column)].Get(state);
        return true;
    case LabelKind::Value:
    {
        const ValueCell* cell = FindCell(*data, state, line, false);
        value = cell ? cell->value : 0; // not yet written: 0
        return true;
    }
    case LabelKind::Text:
        return false;
    }
    return false;
}

bool Host::WriteLabel(DWORD handle, uint64_t value, LONG offset, DWORD line)
{
    LabelData* data = Resolve(handle);
    size_t state;
    if (!data || data->kind != LabelKind::Value || offset > 0 || !Target(offset, state) ||
        !LineExists(state, line))
        return false;
    ValueCell* cell = FindCell(*data, state, line, true);
    cell->value = static_cast<uint32_t>(value);
    cell->flags |= kWritten;
    return true;
}

bool Host::WriteCellFlag(DWORD handle, LONG offset, DWORD line, bool valid, const DWORD* width)
{
    LabelData* data = Resolve(handle);
    size_t state;
    if (!data || data->kind != LabelKind::Value || offset > 0 || !Target(offset, state) ||
        !LineExists(state, line))
        return false;
    ValueCell* cell = FindCell(*data, state, line, true);
    if (width)
    {
        cell->width = static_cast<uint8_t>(std::min<DWORD>(*width, 255));
        cell->flags |= kWidthSet;
    }
    else if (valid)
        cell->flags &= static_cast<uint8_t>(~kInvalid);
    else
        cell->flags |= kInvalid;
    return true;
}

bool Host::WriteText(DWORD handle, std::u16string_view text, DWORD line)
{
    LabelData* data = Resolve(handle);
    size_t state;
    if (!data || data->kind != LabelKind::Text || !Target(0, state) || !LineExists(state, line))
        return false;
    if (data->pool.size() + text.size() >= UINT32_MAX)
        return false;
    TextRef ref{static_cast<uint32_t>(data->pool.size()), static_cast<uint32_t>(text.size())};
    TextRef* slot = line == 0 ? &data->texts[state] : &data->moreTexts.Get(CellKey(state, line));
    if (slot->length != UINT32_MAX && slot->length >= text.size())
    {
        // A rewrite that fits reuses its place, so a state written twice costs no more.
        std::copy(text.begin(), text.end(), data->pool.begin() + slot->offset);
        slot->length = ref.length;
        return true;
    }
    data->pool.append(text);
    *slot = ref;
    return true;
}

const Host::ValueCell* Host::GetValueCell(DWORD handle, size_t state, unsigned line) const
{
    if (handle < 1 || handle > m_data.size() || state >= m_capture.StateCount())
        return nullptr;
    const LabelData& data = m_data[handle - 1];
    if (data.kind != LabelKind::Value)
        return nullptr;
    if (line == 0)
        return &data.values[state];
    return data.moreValues.Find(CellKey(state, line));
}

bool Host::GetInputValue(DWORD handle, size_t state, uint64_t& value) const
{
    if (handle < 1 || handle > m_data.size() || state >= m_capture.StateCount())
        return false;
    const LabelData& data = m_data[handle - 1];
    if (data.kind != LabelKind::Input)
        return false;
    value = m_capture.Columns()[size_t(data.column)].Get(state);
    return true;
}

bool Host::GetText(DWORD handle, size_t state, unsigned line, std::u16string_view& text) const
{
    if (handle < 1 || handle > m_data.size() || state >= m_capture.StateCount())
        return false;
    const LabelData& data = m_data[handle - 1];
    if (data.kind != LabelKind::Text)
        return false;
    const TextRef* ref = nullptr;
    if (line == 0)
        ref = &data.texts[state];
    else
    {
        ref = data.moreTexts.Find(CellKey(state, line));
    }
    if (!ref || ref->length == UINT32_MAX)
        return false;
    text = std::u16string_view(data.pool).substr(ref->offset, ref->length);
    return true;
}

std::vector<std::u16string> Host::SymbolNames(DWORD handle, uint64_t value) const
{
    // A symbol's value is its second word; the value holds it when it has all of its bits.
    std::vector<std::u16string> names;
    for (const auto& s : m_symbols)
    {
        uint64_t bits = s.words[1];
        if (s.label == handle && !s.name.empty() && bits != 0 && (value & bits) == bits)
            names.push_back(s.name);
    }
    return names;
}

void Host::ShowMessage(DWORD kind, const std::u16string& text)
{
    if (!m_options.messageStream)
        return;
    const char* prefix = kind == 1 ? "error: " : kind == 2 ? "warning: " : "note: ";
    if (m_options.messageStream == stderr)
    {
        m_progress->Interrupt();
        m_addInProgress->Interrupt();
    }
    std::string line = std::string(prefix) + Utf16ToUtf8(text) + "\n";
    std::fputs(line.c_str(), m_options.messageStream);
    std::fflush(m_options.messageStream);
}

HRESULT Host::Get128(HostInterface iface, unsigned slot, LONG* result, DWORD label, ULONGLONG* first,
                     ULONGLONG* second, LONG offset, DWORD line)
{
    uint64_t v = 0;
    bool ok = !Refused(iface, slot) && first && second && ReadLabel(label, offset, line, v);
    if (ok)
    {
        *first = v;
        *second = 0;
    }
    return Finish(iface, slot, result, ok, nullptr, {label, offset, line});
}

template <typename T>
HRESULT Host::Get(HostInterface iface, unsigned slot, LONG* result, DWORD label, T* value, LONG offset,
                  DWORD line)
{
    uint64_t v = 0;
    bool ok = !Refused(iface, slot) && value && ReadLabel(label, offset, line, v);
    if (ok)
        *value = static_cast<T>(v);
    if (!m_options.record && m_options.failedMethods.empty())
    {
        if (result)
            *result = ok;
        return result ? S_OK : E_POINTER;
    }
    return Finish(iface, slot, result, ok, nullptr, {label, offset, line, int64_t(v)});
}

HRESULT Host::Set(HostInterface iface, unsigned slot, LONG* result, DWORD label, uint64_t value, LONG offset,
                  DWORD line)
{
    bool ok = !Refused(iface, slot) && WriteLabel(label, value, offset, line);
    return Finish(iface, slot, result, ok, nullptr, {label, int64_t(value), offset, line});
}

HRESULT Host::SetNamed32(HostInterface iface, unsigned slot, LONG* result, BSTR name, DWORD value)
{
    std::u16string key = Take(name);
    bool ok = !Refused(iface, slot);
    if (ok)
        m_named.SetU32(key, value);
    return Finish(iface, slot, result, ok, &key, {value});
}

HRESULT Host::SetNamed64(HostInterface iface, unsigned slot, LONG* result, BSTR name, ULONGLONG value)
{
    std::u16string key = Take(name);
    bool ok = !Refused(iface, slot);
    if (ok)
        m_named.SetU64(key, value);
    return Finish(iface, slot, result, ok, &key, {int64_t(value)});
}

HRESULT Host::GetNamed32(HostInterface iface, unsigned slot, LONG* result, BSTR name, DWORD* value)
{
    std::u16string key = Take(name);
    uint32_t v = 0;
    bool ok = !Refused(iface, slot) && value && m_named.GetU32(key, v);
    if (ok)
        *value = v;
    return Finish(iface, slot, result, ok, &key, {v});
}

HRESULT Host::GetNamed64(HostInterface iface, unsigned slot, LONG* result, BSTR name, ULONGLONG* value)
{
    std::u16string key = Take(name);
    uint64_t v = 0;
    bool ok = !Refused(iface, slot) && value && m_named.GetU64(key, v);
    if (ok)
        *value = v;
    return Finish(iface, slot, result, ok, &key, {int64_t(v)});
}

void Host::SaveHostSetup(NamedValueStore& store) const
{
    static const char16_t* const kKinds[] = {u"input ", u"value ", u"text "};
    for (const auto& l : m_labels)
        store.SetString(u"lahost.label." + Utf8ToUtf16(std::to_string(l.handle)),
                        kKinds[static_cast<int>(l.kind)] + l.name);
    for (size_t i = 0; i < m_menuItems.size(); ++i)
        store.SetString(u"lahost.menu." + Utf8ToUtf16(std::to_string(i + 1)), m_menuItems[i]);
    for (size_t i = 0; i < m_symbols.size(); ++i)
    {
        const LabelSymbol& s = m_symbols[i];
        std::string head = std::to_string(s.label) + " " + Hex(s.word) + " " + Hex(s.words[0]) + " " +
                           Hex(s.words[1]) + " " + Hex(s.words[2]) + " " + Hex(s.words[3]) + " ";
        store.SetString(u"lahost.symbol." + Utf8ToUtf16(std::to_string(i + 1)), Utf8ToUtf16(head) + s.name);
    }
}

bool Host::RestoreHostSetup(NamedValueStore& store, std::string& error)
{
    auto take = [&](const std::string& key, std::u16string& value)
    {
        std::u16string k = Utf8ToUtf16(key);
        if (!store.GetString(k, value))
            return false;
        store.Erase(k);
        return true;
    };
    std::u16string v;
    for (unsigned n = 1; take("lahost.label." + std::to_string(n), v); ++n)
    {
        LabelKind kind;
        std::u16string name;
        if (v.rfind(u"input ", 0) == 0)
            kind = LabelKind::Input, name = v.substr(6);
        else if (v.rfind(u"value ", 0) == 0)
            kind = LabelKind::Value, name = v.substr(6);
        else if (v.rfind(u"text ", 0) == 0)
            kind = LabelKind::Text, name = v.substr(5);
        else
        {
            error = "lahost.label." + std::to_string(n) + ": \"" + Utf16ToUtf8(v) + "\" is not a saved label";
            return false;
        }
        if (kind == LabelKind::Input)
        {
            int column = m_capture.FindColumn(name);
            if (column < 0 && !m_hasCapture)
                column = m_capture.AddEmptyColumn(name, 32);
            if (column < 0)
            {
                error =
                    "the saved setup uses the label \"" + Utf16ToUtf8(name) + "\", which the capture lacks";
                return false;
            }
            AddLabel(name, kind, m_capture.Columns()[size_t(column)].Channels(), column);
        }
        else
            AddLabel(name, kind, 32, -1);
    }
    for (unsigned n = 1; take("lahost.menu." + std::to_string(n), v); ++n)
        m_menuItems.push_back(v);
    for (unsigned n = 1; take("lahost.symbol." + std::to_string(n), v); ++n)
    {
        std::string text = Utf16ToUtf8(v);
        unsigned long label = 0;
        unsigned long long word = 0, w[4] = {};
        int used = 0;
        if (std::sscanf(text.c_str(), "%lu %llX %llX %llX %llX %llX %n", &label, &word, &w[0], &w[1], &w[2],
                        &w[3], &used) < 6 ||
            used == 0)
        {
            error = "lahost.symbol." + std::to_string(n) + ": \"" + text + "\" is not a saved symbol";
            return false;
        }
        m_symbols.push_back(LabelSymbol{static_cast<DWORD>(label),
                                        Utf8ToUtf16(text.substr(size_t(used))),
                                        static_cast<DWORD>(word),
                                        {w[0], w[1], w[2], w[3]}});
    }
    return true;
}

} // namespace lahost
