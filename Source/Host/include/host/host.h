// The stand-in logic-analyzer host: IqxAnalysisSystem and IqxAnalysisSystem2 over a capture.
// Tests drive add-ins through it directly; lahost builds on it. Label reads and writes are array
// indexing: they run for every decoded state.
//
// What the add-in sees:
// - a read succeeds for any label at a state inside the capture and a line that state has; an
//   input label has one value per state, on every line of it; a created value cell reads 0
//   until written; a text label has no value to read;
// - a write (value, validity, width) goes to a created value label, at the current state or an
//   earlier one, on a line that state has; text goes to the current state only;
// - every BSTR passed in is freed by the host, also when the call fails; a BSTR handed out is
//   the add-in's to free.
//
// For tests: HostOptions turns on the test options and the recording of calls; Messages(),
// Calls(), NamedValues() and the cell accessors read everything back.
//
// Kept whole (the default), the host holds every cell until it is destroyed, and the listing is
// written afterwards. Streaming (StreamRows), it hands each state's rows to a sink once no write
// can reach them, and keeps only the line 0 values that later states may read back.
#pragma once

#include "host/capture.h"
#include "host/named_values.h"
#include "host/rows.h"

#include <qxAnalysisInterfaces.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lahost
{

class ProgressBar;

// Which of the two host interfaces a call came through.
enum class HostInterface : uint8_t
{
    System = 1,
    System2 = 2
};

// The name of a host method by interface and slot ("GetLabelValue32"); null for a bad slot.
const char* HostMethodName(HostInterface iface, unsigned slot);

// The slots of each interface by name (listed in the host's slots.h), and a slot of either.
enum class SystemSlot : unsigned;
enum class System2Slot : unsigned;
struct Slot
{
    HostInterface iface;
    unsigned number;

    constexpr Slot(SystemSlot s) : iface(HostInterface::System), number(static_cast<unsigned>(s)) {}
    constexpr Slot(System2Slot s) : iface(HostInterface::System2), number(static_cast<unsigned>(s)) {}
};

struct HostOptions
{
    // Test options.
    bool offerSystem2 = true;                  // QueryInterface answers IqxAnalysisSystem2
    std::vector<std::u16string> refusedLabels; // AttachLabel / CreateLabel of these names fail
    unsigned lastLine = 256;                   // AddLine grants lines up to this one
    bool refuseProgress = false;               // BeginProgress, SetProgress, EndProgress fail
    std::vector<std::string> failedMethods;    // methods by name (either interface) that fail
    HRESULT failedHresult = S_OK;              // what a failed method returns; its result is 0 either way
    bool record = false;                       // keep every call for Calls()

    // Where ReportMessage prints ("error: ..."); null prints nothing. Messages are kept either way.
    std::FILE* messageStream = stderr;
    enum class Progress
    {
        Auto, // a bar when standard error is a terminal
        Never,
        Always
    };
    Progress progress = Progress::Auto;
    // What GetInstanceName answers; none: a null name, so the add-in keeps its own.
    std::optional<std::u16string> instanceName;
    // Characters of text the host holds at once: kept whole, every text written (its store
    // counts them in 32 bits); streaming, the texts that wait for their rows. Beyond it a text
    // write fails with a capacity error. Tests lower it.
    uint64_t textCapacity = UINT32_MAX - 1;
    // Streaming: bytes of waiting text held in memory before the rest waits in a temporary file.
    size_t textMemory = size_t{8} << 20;
};

struct RecordedCall
{
    HostInterface iface;
    unsigned slot;
    const char* name;
    std::u16string text;       // the call's first string argument, if any
    std::vector<int64_t> args; // its number arguments, in order
    LONG result;               // the 32-bit result it gave
};

struct HostMessage
{
    DWORD kind;
    DWORD word;
    std::u16string text;
};

struct LabelSymbol
{
    DWORD label;
    std::u16string name;
    DWORD word;
    ULONGLONG words[4];
};

class Host
{
public:
    enum class LabelKind : uint8_t
    {
        Input, // a capture column
        Value, // created, kind 2: 32 bits per cell
        Text   // created, kind 5
    };
    struct LabelInfo
    {
        DWORD handle;
        std::u16string name;
        LabelKind kind;
        unsigned channels; // 32 for created labels
        bool released;
    };

    // The capture is the host's; without one (query, menu) every attached label is there with
    // 32 channels and no states.
    explicit Host(Capture capture, HostOptions options = {});
    explicit Host(HostOptions options = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The object an add-in's Connect receives.
    IUnknown* Unknown();
    IqxAnalysisSystem* System();
    IqxAnalysisSystem2* System2();
    // References the add-in holds on the host (0 once it has released all).
    LONG ReferenceCount() const { return m_refs; }

    HostOptions& Options() { return m_options; }
    const Capture& GetCapture() const { return m_capture; }
    bool HasCapture() const { return m_hasCapture; }
    size_t StateCount() const { return m_capture.StateCount(); }

    // The state being decoded; offsets are relative to it. Streaming, states go in order, and
    // moving on hands the rows that have left the look-back to the sink.
    void SetCurrentState(size_t state)
    {
        if (m_stream)
            Advance(state);
        m_current = state;
    }
    size_t CurrentState() const { return m_current; }

    // Streaming from now on: a state's rows go to the sink once the decode is lookBack states
    // past it (kWholeCapture: at FinishRows), and its texts are not kept. A write into an earlier
    // row, or a read of a further line of one, is an internal error. Call it after the add-in has
    // connected (its labels are the listing's columns) and before the first state is decoded.
    static constexpr uint64_t kWholeCapture = UINT64_MAX;
    bool StreamRows(RowSink& sink, uint64_t lookBack, std::string& error);
    // Hands the rows still held to the sink; false when the host failed (Error()).
    bool FinishRows();
    // The first failure of the host's own: a capacity it could not meet, or an internal error.
    // The decode loop stops at it.
    const std::string& Error() const { return m_error; }
    // Whole captures: the rows of one state, copied from the cells kept.
    void CopyRows(size_t state, RowBatch& batch) const;
    // Streaming: the rows of a batch held (RowBatch::held), made from the cells of its states. It
    // reads only what no write can reach any more, so the sink may call it on a thread of its
    // own while the decode goes on.
    void MakeRows(RowBatch& batch) const;
    // What the host holds beyond the capture, in bytes (for benchmarks).
    size_t MemoryBytes() const;

    // Labels in the order the add-in attached or created them; handles are 1, 2, ... in that
    // order, so a restored add-in that assumes them finds the same labels. Rows carry the cells
    // of the created labels, in this order.
    const std::vector<LabelInfo>& Labels() const { return m_labels; }
    const LabelInfo* FindLabel(DWORD handle) const;
    DWORD LabelHandle(std::u16string_view name) const; // 0 when absent
    // Lines granted beyond line 0 for a state.
    unsigned ExtraLines(size_t state) const { return state < m_extraLines.size() ? m_extraLines[state] : 0; }
    // A created value cell: written, valid, width.
    struct ValueCell
    {
        uint32_t value = 0;
        uint8_t flags = 0; // kWritten, kInvalid
        uint8_t width = 0;
        uint16_t unused = 0; // no padding: a read takes the cell's eight bytes whole
    };
    static constexpr uint8_t kWritten = 1;
    static constexpr uint8_t kInvalid = 2;
    static constexpr uint8_t kWidthSet = 4;
    // Cell of a created value label; null for other labels or cells outside the capture.
    const ValueCell* GetValueCell(DWORD handle, size_t state, unsigned line) const;
    // An input label's captured value; false for other labels or states outside the capture.
    bool GetInputValue(DWORD handle, size_t state, uint64_t& value) const;
    // Text of a created text label's cell; false when never written (and streaming, where texts
    // go with their rows). The view lasts until the next text write.
    bool GetText(DWORD handle, size_t state, unsigned line, std::u16string_view& text) const;

    NamedValueStore& NamedValues() { return m_named; }
    const std::vector<HostMessage>& Messages() const { return m_messages; }
    const std::vector<RecordedCall>& Calls() const { return m_calls; }
    void ClearRecording()
    {
        m_calls.clear();
        m_messages.clear();
    }
    const std::vector<std::u16string>& MenuItems() const { return m_menuItems; } // handle = index + 1
    DWORD MenuHandle(std::u16string_view item) const;                            // 0 when absent
    const std::vector<LabelSymbol>& Symbols() const { return m_symbols; }
    // Names of the symbols of a label whose bits a value holds, in definition order.
    std::vector<std::u16string> SymbolNames(DWORD handle, uint64_t value) const;
    bool SetupChangedNotified() const { return m_setupChanged; }

    // The host's own setup (labels, symbols, menu items) as named values under keys beginning
    // "lahost.", saved beside the add-in's so that a restored add-in finds its handles again.
    void SaveHostSetup(NamedValueStore& store) const;
    // Takes the "lahost." keys out of the store and rebuilds labels and menu items from them.
    bool RestoreHostSetup(NamedValueStore& store, std::string& error);

    // A progress bar of the host's own (the decode loop), with the same terminal rule.
    ProgressBar& Progress() { return *m_progress; }

private:
    template <class Interface, class Slot> class LabelValueAnswers;
    class SystemImpl;
    class System2Impl;
    struct Stream;
    friend class SystemImpl;
    friend class System2Impl;
    // Defined where the types are complete.
    struct Deleter
    {
        void operator()(SystemImpl* shim) const;
        void operator()(System2Impl* shim) const;
        void operator()(Stream* stream) const;
    };
    static std::unique_ptr<SystemImpl, Deleter> MakeSystem(Host& host);
    static std::unique_ptr<System2Impl, Deleter> MakeSystem2(Host& host);

    struct TextRef
    {
        uint32_t chunk = 0;
        uint32_t offset = 0;
        uint32_t length = UINT32_MAX; // never written
    };
    // Cells of lines 1 and up, sorted by (state << 9 | line). States are decoded in order and
    // their lines granted one after another, so new cells almost always go at the end, and
    // streaming drops them from the front.
    template <typename T> class SparseCells
    {
    public:
        using Cell = std::pair<uint64_t, T>;
        bool Empty() const { return m_head == m_cells.size(); }
        const T* Find(uint64_t key) const
        {
            // Streaming reads its rows from the front, where the oldest cells are.
            if (m_head < m_cells.size() && m_cells[m_head].first >= key)
                return m_cells[m_head].first == key ? &m_cells[m_head].second : nullptr;
            auto it = LowerBound(key);
            return it != m_cells.end() && it->first == key ? &it->second : nullptr;
        }
        T& Get(uint64_t key)
        {
            if (Empty() || m_cells.back().first < key)
                return m_cells.emplace_back(key, T{}).second;
            auto it = LowerBound(key);
            if (it == m_cells.end() || it->first != key)
                it = m_cells.insert(it, {key, T{}});
            return it->second;
        }
        void Erase(uint64_t key)
        {
            auto it = LowerBound(key);
            if (it != m_cells.end() && it->first == key)
                m_cells.erase(it);
        }
        // Each cell before key, oldest first.
        template <typename F> void ForEachBefore(uint64_t key, F&& f) const
        {
            for (size_t i = m_head; i < m_cells.size() && m_cells[i].first < key; ++i)
                f(m_cells[i].first, m_cells[i].second);
        }
        // Forgets the cells before key; the keys only grow, so this moves a few steps at most.
        void DropBefore(uint64_t key)
        {
            while (m_head < m_cells.size() && m_cells[m_head].first < key)
                ++m_head;
            if (m_head > 1024 && m_head * 2 > m_cells.size())
            {
                m_cells.erase(m_cells.begin(), m_cells.begin() + static_cast<ptrdiff_t>(m_head));
                m_head = 0;
            }
        }
        size_t MemoryBytes() const { return m_cells.capacity() * sizeof(Cell); }

    private:
        typename std::vector<Cell>::const_iterator LowerBound(uint64_t key) const
        {
            return std::lower_bound(m_cells.begin() + static_cast<ptrdiff_t>(m_head), m_cells.end(), key,
                                    [](const Cell& cell, uint64_t k) { return cell.first < k; });
        }
        typename std::vector<Cell>::iterator LowerBound(uint64_t key)
        {
            return std::lower_bound(m_cells.begin() + static_cast<ptrdiff_t>(m_head), m_cells.end(), key,
                                    [](const Cell& cell, uint64_t k) { return cell.first < k; });
        }
        std::vector<Cell> m_cells;
        size_t m_head = 0;
    };
    // What the reads and writes of line 0 need of a label: several of them a state.
    // One cache line each, so that finding one is a shift.
    struct alignas(64) HotLabel
    {
        // Line 0 at the states before wordStates: the eight bytes from cells + state * stride,
        // masked (little-endian, the value first), for an input label's column and a value
        // label's cells alike. The last states of a narrow column, whose eight bytes would reach
        // past its end, and text labels (no value, no word states) go the long way.
        const uint8_t* cells = nullptr;
        uint64_t mask = 0;
        size_t wordStates = 0;
        ValueCell* values = nullptr;            // value labels: line 0 of each state
        SparseCells<ValueCell>* more = nullptr; // and their further lines
        uint32_t stride = 0;
        LabelKind kind = LabelKind::Input;
        bool released = false;
        bool secondWords = false; // a 128-bit write left a second word somewhere

        uint64_t LineZero(size_t state) const
        {
            uint64_t value;
            std::memcpy(&value, cells + state * stride, sizeof value);
            return value & mask;
        }
    };
    struct LabelData
    {
        LabelKind kind;
        unsigned channels;
        int column = -1;                   // input
        int created = -1;                  // value and text labels: the index of their cells in a row
        ZeroedStates<ValueCell> values;    // line 0 of each state
        SparseCells<ValueCell> moreValues; // lines 1.. by (state << 9 | line)
        // The second words of 128-bit writes, by (state << 9 | line); absent means 0. The
        // listing shows the first word, as for every other write.
        SparseCells<uint64_t> secondWords;
        // Kept whole: every text, end to end in chunks that never move, so that a growing pool
        // copies nothing. Streaming keeps none of these.
        std::vector<TextRef> texts; // line 0 of each state
        SparseCells<TextRef> moreTexts;
        std::vector<std::u16string> pool;
        uint64_t poolChars = 0;
    };

    // The common entry and exit of every method: test options, recording, the result. Without
    // test options and recording they are a test or two, inline.
    bool Refused(Slot slot) { return !m_options.failedMethods.empty() && RefusedByOption(slot); }
    bool RefusedByOption(Slot slot);
    HRESULT Finish(Slot slot, LONG* result, bool ok, const std::u16string* text,
                   std::initializer_list<int64_t> args)
    {
        if (Testing()) [[unlikely]]
            return FinishTesting(slot, result, ok, text, args);
        if (!result)
            return E_POINTER;
        *result = ok ? 1 : 0;
        return S_OK;
    }
    HRESULT FinishTesting(Slot slot, LONG* result, bool ok, const std::u16string* text,
                          std::initializer_list<int64_t> args);
    // A method with nothing to do but answer.
    HRESULT Answer(Slot slot, LONG* result, const std::u16string* text, std::initializer_list<int64_t> args);
    HRESULT QueryInterfaceImpl(REFIID riid, void** out);
    bool Testing() const { return m_options.record || !m_options.failedMethods.empty(); }
    template <Slot S, typename T> HRESULT Get(LONG* result, DWORD label, T* value, LONG offset, DWORD line);
    template <Slot S, typename T>
    HRESULT GetGeneral(LONG* result, DWORD label, T* value, LONG offset, DWORD line);
    HRESULT Get128(Slot slot, LONG* result, DWORD label, ULONGLONG* first, ULONGLONG* second, LONG offset,
                   DWORD line);
    template <Slot S> HRESULT Set(LONG* result, DWORD label, uint64_t value, LONG offset, DWORD line);
    template <Slot S> HRESULT SetGeneral(LONG* result, DWORD label, uint64_t value, LONG offset, DWORD line);
    template <Slot S>
    HRESULT SetFurtherLine(LONG* result, const HotLabel& hot, size_t state, DWORD label, uint64_t value,
                           LONG offset, DWORD line);
    template <Slot S, bool Width>
    HRESULT Mark(LONG* result, DWORD label, DWORD mark, LONG offset, DWORD line);
    template <Slot S, bool Width>
    HRESULT MarkGeneral(LONG* result, DWORD label, DWORD mark, LONG offset, DWORD line);
    template <Slot S, bool Width>
    HRESULT MarkFurtherLine(LONG* result, const HotLabel& hot, size_t state, DWORD label, DWORD mark,
                            LONG offset, DWORD line);
    // The general body of every value write, the 128-bit one included.
    HRESULT SetValue(Slot slot, LONG* result, DWORD label, uint64_t value, uint64_t second, LONG offset,
                     DWORD line);
    HRESULT SetNamed32(Slot slot, LONG* result, BSTR name, DWORD value);
    HRESULT SetNamed64(Slot slot, LONG* result, BSTR name, ULONGLONG value);
    HRESULT GetNamed32(Slot slot, LONG* result, BSTR name, DWORD* value);
    HRESULT GetNamed64(Slot slot, LONG* result, BSTR name, ULONGLONG* value);

    // The label and cell store.
    // The label of a capture column, attached once; false for an absent column or a created label
    // of that name (whose handle it still gives).
    bool AttachInput(const std::u16string& name, DWORD& handle);
    bool CanCreate(const std::u16string& name) const;
    DWORD AddLabel(std::u16string name, LabelKind kind, unsigned channels, int column);
    bool Release(DWORD handle);
    bool AddSymbol(LabelSymbol symbol);
    bool IsRefusedLabel(const std::u16string& name) const;
    LabelData* Resolve(DWORD handle)
    {
        return handle - 1 < m_hotCount && !m_hot[handle - 1].released ? &m_data[handle - 1] : nullptr;
    }
    // The absolute state for an offset, or false outside the capture.
    bool Target(LONG offset, size_t& state) const
    {
        // Before the capture wraps around to a huge state: one comparison answers both ends.
        state = m_current + static_cast<size_t>(static_cast<int64_t>(offset));
        return state < m_states;
    }
    bool LineExists(size_t state, DWORD line) const
    {
        return line == 0 || (state < m_extraLines.size() && line <= m_extraLines[state]);
    }
    bool GrantLine();
    ValueCell* FindCell(LabelData& data, size_t state, DWORD line, bool create);
    inline bool ReadLabel(DWORD handle, LONG offset, DWORD line, uint64_t& value, uint64_t* second = nullptr);
    // A value label's cell on a line the state has; null on any other line.
    inline ValueCell* HotCell(const HotLabel& hot, size_t state, DWORD line);
    inline const HotLabel* WriteTarget(DWORD handle, LONG offset, size_t& state) const;
    inline bool WriteLabel(DWORD handle, uint64_t value, uint64_t second, LONG offset, DWORD line);
    inline bool WriteCellFlag(DWORD handle, LONG offset, DWORD line, bool valid, const DWORD* width);
    // What the inline paths leave: further lines, second words, listed states.
    bool ReadCell(DWORD handle, size_t state, DWORD line, uint64_t& value, uint64_t* second);
    bool WriteCell(DWORD handle, size_t state, DWORD line, uint64_t value, uint64_t second);
    bool WriteFlag(DWORD handle, size_t state, DWORD line, bool valid, const DWORD* width);
    bool WriteText(DWORD handle, std::u16string_view text, DWORD line);
    bool WriteKeptText(LabelData& data, size_t state, std::u16string_view text, DWORD line);
    // A read or write the streaming host can no longer answer: the row has been listed.
    bool Listed(const char* what, size_t state, DWORD line);
    bool Fail(std::string error);

    // Streaming.
    uint64_t LookBack() const;
    bool StreamText(LabelData& data, std::u16string_view text, DWORD line);
    void FinishTexts();
    void Advance(size_t state);
    void ListStatesBefore(size_t end);
    void HandOver(size_t end);
    void DropTexts(uint64_t bytes);
    void CopyValues(size_t state, unsigned line, RowBatch::Cell* cells) const;

    void ShowMessage(DWORD kind, const std::u16string& text);

    std::unique_ptr<SystemImpl, Deleter> m_system;
    std::unique_ptr<System2Impl, Deleter> m_system2;
    LONG m_refs = 0;
    HostOptions m_options;
    Capture m_capture;
    bool m_hasCapture;
    // Written for every state decoded: a cache line apart from the capture and the labels, which
    // the formatting thread reads while the decode goes on.
    alignas(64) size_t m_current = 0;
    size_t m_listedEnd = 0;          // streaming: the rows of the states before this one are with the sink
    alignas(64) size_t m_states = 0; // the capture's
    size_t m_createdCount = 0;
    std::string m_error;
    std::unique_ptr<Stream, Deleter> m_stream;
    std::vector<LabelInfo> m_labels;
    std::vector<LabelData> m_data;
    std::vector<HotLabel> m_hot;       // by handle - 1, as m_data
    size_t m_hotCount = 0;             // m_hot.size(), one load for the inline answers
    std::vector<size_t> m_valueLabels; // indexes into m_data
    std::vector<uint16_t> m_extraLines;
    NamedValueStore m_named;
    std::vector<HostMessage> m_messages;
    std::vector<RecordedCall> m_calls;
    std::vector<std::u16string> m_menuItems;
    std::vector<LabelSymbol> m_symbols;
    bool m_setupChanged = false;
    std::unique_ptr<ProgressBar> m_progress;
    std::unique_ptr<ProgressBar> m_addInProgress;
    uint64_t m_failMask1 = 0; // slots of IqxAnalysisSystem that fail
    uint32_t m_failMask2 = 0;
    std::vector<std::string> m_failMaskFrom; // the failedMethods the masks were built from
};

} // namespace lahost
