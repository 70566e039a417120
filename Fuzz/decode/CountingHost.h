// The host as the add-in sees it, with each label read counted on the way: both interfaces of
// lahost::Host, every call passed on unchanged, references included, so that the host's own
// count stays the add-in's.
#pragma once

#include "host/host.h"

#include <algorithm>
#include <cstdint>

// The bench around the add-in (reading the input, building the capture, counting reads, checking
// texts) is not what this target tests: its comparisons would only be traced on every byte and
// state, and its branches would count as the add-in's coverage. Kept out of line, since a function
// inlined into an instrumented caller is instrumented with it.
#define FUZZ_BENCH __attribute__((no_sanitize("coverage"), noinline))
// The small helpers that only bench functions call, inlined into them.
#define FUZZ_BENCH_INLINE __attribute__((no_sanitize("coverage")))

namespace fuzzdecode
{
// Label reads since the last Reset, and the furthest back of them.
struct ReadCount
{
    // Counts calls, not bytes or distinct states: a 128-bit read adds one, as does an 8-bit read,
    // and reading the same value twice adds two.
    uint64_t reads = 0;
    // Zero or negative, since it starts at 0 and only a smaller offset replaces it. Reads at
    // offsets -3, 2 and -7 leave reads at 3 and deepest at -7.
    int64_t deepest = 0;

    // The template argument of std::min is spelled out because the field and the offset have
    // different integer types, which deduction would refuse.
    FUZZ_BENCH_INLINE void Note(LONG offset)
    {
        ++reads;
        deepest = std::min<int64_t>(deepest, offset);
    }
    // Called before each DecodeState, so that the limits on depth and number of reads apply to one
    // state and not to the whole capture.
    void Reset() { *this = {}; }
};

// Declared ahead because CountingBase keeps a reference to its owner, while CountingHost holds the
// wrappers by value and so can only be defined after them.
class CountingHost;

// What both interfaces have: IUnknown, the label values and the 32- and 64-bit named values.
template <typename Interface> class CountingBase : public Interface
{
public:
    // Takes no reference on the host interface: one taken here would show up in the host's count,
    // which the fuzz target expects to be zero after the add-in is released.
    CountingBase(CountingHost& owner, Interface* host, ReadCount& reads, bool& namedWrites)
        : m_owner(owner), m_host(host), m_reads(reads), m_namedWrites(namedWrites)
    {
    }
    // Defined at the end of the file, where CountingHost is complete.
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return m_host->AddRef(); }
    // Reaching zero deletes nothing here. The wrapper is a member of CountingHost and lives
    // exactly as long as it, so the add-in must have let go of its pointers before that object is
    // destroyed.
    STDMETHODIMP_(ULONG) Release() override { return m_host->Release(); }

    // The read is noted before the host is asked, so one that the host refuses still counts toward
    // the limits. The line number plays no part in the count. The narrower reads below follow the
    // same pattern, and a new way of reading labels would need the same call to Note.
    FUZZ_BENCH STDMETHODIMP GetLabelValue128(LONG* result, DWORD label, ULONGLONG* first, ULONGLONG* second,
                                             LONG stateOffset, DWORD line) override
    {
        m_reads.Note(stateOffset);
        return m_host->GetLabelValue128(result, label, first, second, stateOffset, line);
    }
    FUZZ_BENCH STDMETHODIMP GetLabelValue64(LONG* result, DWORD label, ULONGLONG* value, LONG stateOffset,
                                            DWORD line) override
    {
        m_reads.Note(stateOffset);
        return m_host->GetLabelValue64(result, label, value, stateOffset, line);
    }
    FUZZ_BENCH STDMETHODIMP GetLabelValue32(LONG* result, DWORD label, DWORD* value, LONG stateOffset,
                                            DWORD line) override
    {
        m_reads.Note(stateOffset);
        return m_host->GetLabelValue32(result, label, value, stateOffset, line);
    }
    FUZZ_BENCH STDMETHODIMP GetLabelValue16(LONG* result, DWORD label, WORD* value, LONG stateOffset,
                                            DWORD line) override
    {
        m_reads.Note(stateOffset);
        return m_host->GetLabelValue16(result, label, value, stateOffset, line);
    }
    FUZZ_BENCH STDMETHODIMP GetLabelValue8(LONG* result, DWORD label, BYTE* value, LONG stateOffset,
                                           DWORD line) override
    {
        m_reads.Note(stateOffset);
        return m_host->GetLabelValue8(result, label, value, stateOffset, line);
    }
    // The label setters carry a state offset too but are not noted, because the limits concern how
    // far back the add-in reads, not where it writes.
    STDMETHODIMP SetLabelValue128(LONG* result, DWORD label, ULONGLONG first, ULONGLONG second,
                                  LONG stateOffset, DWORD line) override
    {
        return m_host->SetLabelValue128(result, label, first, second, stateOffset, line);
    }
    STDMETHODIMP SetLabelValue64(LONG* result, DWORD label, ULONGLONG value, LONG stateOffset,
                                 DWORD line) override
    {
        return m_host->SetLabelValue64(result, label, value, stateOffset, line);
    }
    STDMETHODIMP SetLabelValue32(LONG* result, DWORD label, DWORD value, LONG stateOffset,
                                 DWORD line) override
    {
        return m_host->SetLabelValue32(result, label, value, stateOffset, line);
    }
    STDMETHODIMP SetLabelValue16(LONG* result, DWORD label, WORD value, LONG stateOffset, DWORD line) override
    {
        return m_host->SetLabelValue16(result, label, value, stateOffset, line);
    }
    STDMETHODIMP SetLabelValue8(LONG* result, DWORD label, BYTE value, LONG stateOffset, DWORD line) override
    {
        return m_host->SetLabelValue8(result, label, value, stateOffset, line);
    }
    STDMETHODIMP SetNamedValue32(LONG* result, BSTR name, DWORD value) override
    {
        // Raised whether or not the host accepts the value, and never lowered here. After a
        // restored input the fuzz target then copies the whole saved store afresh, since undoing
        // just its own overrides would miss what the add-in wrote. A new setter for named values
        // must raise it as well.
        m_namedWrites = true;
        return m_host->SetNamedValue32(result, name, value);
    }
    STDMETHODIMP SetNamedValue64(LONG* result, BSTR name, ULONGLONG value) override
    {
        m_namedWrites = true;
        return m_host->SetNamedValue64(result, name, value);
    }
    STDMETHODIMP GetNamedValue32(LONG* result, BSTR name, DWORD* value) override
    {
        return m_host->GetNamedValue32(result, name, value);
    }
    STDMETHODIMP GetNamedValue64(LONG* result, BSTR name, ULONGLONG* value) override
    {
        return m_host->GetNamedValue64(result, name, value);
    }

protected:
    // Needed only for QueryInterface, which may have to hand out the other wrapper.
    CountingHost& m_owner;
    // Borrowed from the lahost::Host, which must outlive this wrapper.
    Interface* m_host;
    // This and the flag below refer to fields of CountingHost, so reads and writes through either
    // interface end up in the same place.
    ReadCount& m_reads;
    bool& m_namedWrites;
};

// Adds the methods that only IqxAnalysisSystem has. The interface fixes the order of the virtual
// table, so the order of the overrides here does not matter, but their signatures must match
// exactly, which override makes the compiler check.
class CountingSystem final : public CountingBase<IqxAnalysisSystem>
{
public:
    using CountingBase<IqxAnalysisSystem>::CountingBase;

    STDMETHODIMP Method3(LONG* result, DWORD* word) override { return m_host->Method3(result, word); }
    // Strings go through as the same BSTR pointers, neither copied nor freed here. Who must free
    // them is therefore settled between add-in and host alone, and the wrapper adds nothing to the
    // count of live BSTRs that the fuzz target compares before and after an input.
    STDMETHODIMP GetInstanceName(LONG* result, BSTR currentName, BSTR* name) override
    {
        return m_host->GetInstanceName(result, currentName, name);
    }
    STDMETHODIMP SetConnectFlag(LONG* result, BYTE flag) override
    {
        return m_host->SetConnectFlag(result, flag);
    }
    STDMETHODIMP CreateMenuItem(LONG* result, BSTR itemText, DWORD* menuHandle) override
    {
        return m_host->CreateMenuItem(result, itemText, menuHandle);
    }
    STDMETHODIMP Method7(LONG* result, BSTR text) override { return m_host->Method7(result, text); }
    // The host writes the label handle straight into the add-in's variable. Handles passed to
    // later calls are thus the host's own and need no translation.
    STDMETHODIMP AttachLabel(LONG* result, BSTR labelName, BYTE flag, DWORD* label, DWORD* word,
                             DWORD* channels, LONG* boolean) override
    {
        return m_host->AttachLabel(result, labelName, flag, label, word, channels, boolean);
    }
    STDMETHODIMP CreateLabel(LONG* result, BSTR labelName, DWORD kind, BSTR text, BYTE flag, DWORD code,
                             DWORD word1, DWORD word2, DWORD* label) override
    {
        return m_host->CreateLabel(result, labelName, kind, text, flag, code, word1, word2, label);
    }
    STDMETHODIMP Method10(LONG* result, DWORD label, ULONGLONG w1, ULONGLONG w2, ULONGLONG w3, ULONGLONG w4,
                          BSTR* text) override
    {
        return m_host->Method10(result, label, w1, w2, w3, w4, text);
    }
    STDMETHODIMP AddLabelSymbol(LONG* result, DWORD label, BSTR symbolName, DWORD word, ULONGLONG w1,
                                ULONGLONG w2, ULONGLONG w3, ULONGLONG w4) override
    {
        return m_host->AddLabelSymbol(result, label, symbolName, word, w1, w2, w3, w4);
    }
    STDMETHODIMP Method12(LONG* result, DWORD label, BSTR symbolName, DWORD word, ULONGLONG w1, ULONGLONG w2,
                          ULONGLONG w3, ULONGLONG w4) override
    {
        return m_host->Method12(result, label, symbolName, word, w1, w2, w3, w4);
    }
    STDMETHODIMP ReleaseLabel(LONG* result, DWORD label) override
    {
        return m_host->ReleaseLabel(result, label);
    }
    STDMETHODIMP Method14(LONG* result, DWORD w1, DWORD w2, DWORD w3) override
    {
        return m_host->Method14(result, w1, w2, w3);
    }
    STDMETHODIMP SetLabelText(LONG* result, DWORD label, BSTR text, DWORD line) override
    {
        return m_host->SetLabelText(result, label, text, line);
    }
    STDMETHODIMP Method26(LONG* result, DWORD w1, BYTE b1, BYTE b2, BYTE b3, BYTE b4, BYTE b5, DWORD w2,
                          BYTE b6, DWORD w3, BYTE b7, DWORD w4, DWORD w5) override
    {
        return m_host->Method26(result, w1, b1, b2, b3, b4, b5, w2, b6, w3, b7, w4, w5);
    }
    STDMETHODIMP Method27(LONG* result, DWORD label, BYTE flag, LONG stateOffset, DWORD line) override
    {
        return m_host->Method27(result, label, flag, stateOffset, line);
    }
    STDMETHODIMP Method28(LONG* result, DWORD label, BYTE flag, LONG stateOffset, DWORD line) override
    {
        return m_host->Method28(result, label, flag, stateOffset, line);
    }
    STDMETHODIMP Method29(LONG* result, DWORD label, BYTE flag, LONG stateOffset, DWORD line) override
    {
        return m_host->Method29(result, label, flag, stateOffset, line);
    }
    // Takes a state offset but fetches no label value, so it is left out of the read count.
    STDMETHODIMP SetLabelValueValid(LONG* result, DWORD label, BYTE valid, LONG stateOffset,
                                    DWORD line) override
    {
        return m_host->SetLabelValueValid(result, label, valid, stateOffset, line);
    }
    STDMETHODIMP Method31(LONG* result, DWORD label, DWORD word, LONG stateOffset, DWORD line) override
    {
        return m_host->Method31(result, label, word, stateOffset, line);
    }
    STDMETHODIMP SetLabelValueWidth(LONG* result, DWORD label, DWORD width, LONG stateOffset,
                                    DWORD line) override
    {
        return m_host->SetLabelValueWidth(result, label, width, stateOffset, line);
    }
    STDMETHODIMP Method33(LONG* result, DWORD label, BYTE flag, LONG stateOffset, DWORD line) override
    {
        return m_host->Method33(result, label, flag, stateOffset, line);
    }
    STDMETHODIMP AddLine(LONG* result) override { return m_host->AddLine(result); }
    STDMETHODIMP Method35(LONG* result, DWORD w1, DWORD w2) override
    {
        return m_host->Method35(result, w1, w2);
    }
    STDMETHODIMP Method36(LONG* result, DWORD w1, DWORD w2) override
    {
        return m_host->Method36(result, w1, w2);
    }
    STDMETHODIMP NotifySetupChanged(LONG* result) override { return m_host->NotifySetupChanged(result); }
    STDMETHODIMP ReportMessage(LONG* result, DWORD kind, DWORD word, BSTR text) override
    {
        return m_host->ReportMessage(result, kind, word, text);
    }
    STDMETHODIMP BeginProgress(LONG* result, BSTR text, LONG minimum, LONG maximum, DWORD word) override
    {
        return m_host->BeginProgress(result, text, minimum, maximum, word);
    }
    STDMETHODIMP SetProgress(LONG* result, LONG position) override
    {
        return m_host->SetProgress(result, position);
    }
    STDMETHODIMP EndProgress(LONG* result) override { return m_host->EndProgress(result); }
    // String and boolean values are set only through this interface, so their setters raise the
    // flag here and not in the shared base.
    STDMETHODIMP SetNamedString(LONG* result, BSTR name, BSTR value) override
    {
        m_namedWrites = true;
        return m_host->SetNamedString(result, name, value);
    }
    STDMETHODIMP SetNamedBool(LONG* result, BSTR name, BYTE value) override
    {
        m_namedWrites = true;
        return m_host->SetNamedBool(result, name, value);
    }
    STDMETHODIMP GetNamedString(LONG* result, BSTR name, BSTR* value) override
    {
        return m_host->GetNamedString(result, name, value);
    }
    STDMETHODIMP GetNamedBool(LONG* result, BSTR name, LONG* value) override
    {
        return m_host->GetNamedBool(result, name, value);
    }
    STDMETHODIMP SetConnectOption(LONG* result, DWORD word) override
    {
        return m_host->SetConnectOption(result, word);
    }
    STDMETHODIMP Method51(LONG* result, BSTR text) override { return m_host->Method51(result, text); }
};

// Wraps the second interface. Label reads made through it count together with those of
// CountingSystem, so an add-in cannot stay within the limits by splitting its reads between the
// two.
class CountingSystem2 final : public CountingBase<IqxAnalysisSystem2>
{
public:
    using CountingBase<IqxAnalysisSystem2>::CountingBase;

    STDMETHODIMP GetStringList(LONG* result, BSTR* text) override
    {
        return m_host->GetStringList(result, text);
    }
    STDMETHODIMP Method4(LONG* result, DWORD w1, DWORD w2, DWORD* value) override
    {
        return m_host->Method4(result, w1, w2, value);
    }
    STDMETHODIMP Method5(LONG* result, DWORD w1, DWORD w2, DWORD w3, DWORD* word) override
    {
        return m_host->Method5(result, w1, w2, w3, word);
    }
    STDMETHODIMP Method6(LONG* result, DWORD w1, DWORD w2, DWORD w3, DWORD w4) override
    {
        return m_host->Method6(result, w1, w2, w3, w4);
    }
};

// Stands between one host and one add-in for a single input. The fuzz target creates it after the
// host, so it is destroyed first, and by then the connection has been released.
class CountingHost
{
public:
    // The wrappers get the address of an object still under construction, which works because
    // their constructors only store it. The counters are declared before the wrappers and so are
    // already initialized when these are built.
    explicit CountingHost(lahost::Host& host)
        : m_host(host), m_system(*this, host.System(), reads, namedWrites),
          m_system2(*this, host.System2(), reads, namedWrites)
    {
    }
    // A copy's wrappers would go on referring to the owner and counters of the object they were
    // copied from.
    CountingHost(const CountingHost&) = delete;
    CountingHost& operator=(const CountingHost&) = delete;

    // What the add-in's Connect receives.
    IUnknown* Unknown() { return &m_system; }

    // The host decides what it offers; the reference it takes is the one handed on.
    HRESULT QueryInterface(REFIID riid, void** out)
    {
        if (!out)
            return E_POINTER;
        // The host answers into a local variable, so its own pointer never reaches the add-in,
        // which could otherwise read labels past the counters.
        void* theirs = nullptr;
        const HRESULT hr = m_host.Unknown()->QueryInterface(riid, &theirs);
        *out = nullptr;
        // A success code with a null pointer is turned into E_NOINTERFACE. On every failure past
        // the null check the caller's pointer has already been cleared.
        if (FAILED(hr) || !theirs)
            return FAILED(hr) ? hr : E_NOINTERFACE;
        // The interface is recognized by its address, not by riid: the pointer of System2 selects
        // the second wrapper, and whatever else the host offers, IUnknown included, selects the
        // first. An additional host interface would need its own wrapper and its own branch here.
        // The casts to the interface type matter because the result is stored as a plain void
        // pointer, which must point at that interface.
        if (theirs == static_cast<void*>(m_host.System2()))
            *out = static_cast<IqxAnalysisSystem2*>(&m_system2);
        else
            *out = static_cast<IqxAnalysisSystem*>(&m_system);
        return S_OK;
    }

    // Covers the label reads since the last Reset, made through either wrapper; the fuzz target
    // checks it after each decoded state.
    ReadCount reads;
    // Whether the add-in has set a named value.
    bool namedWrites = false;

private:
    // Kept for QueryInterface alone; the other calls go through the interface pointers held by the
    // wrappers.
    lahost::Host& m_host;
    CountingSystem m_system;
    CountingSystem2 m_system2;
};

// Both wrappers ask the owner, so a query gets the same answer whichever of them it starts from,
// as COM expects of the interfaces of one object.
template <typename Interface> HRESULT CountingBase<Interface>::QueryInterface(REFIID riid, void** out)
{
    return m_owner.QueryInterface(riid, out);
}
} // namespace fuzzdecode
