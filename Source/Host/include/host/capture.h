// A captured trace: one compact array per column, the store that every capture reader fills.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lahost
{

// The value of the low bits of a column of that many channels (1 to 64).
inline uint64_t ChannelMask(unsigned channels)
{
    return channels >= 64 ? ~uint64_t{0} : (uint64_t{1} << channels) - 1;
}

// Room for the arrays of one item a state. From a few megabytes on it comes straight from the
// system: its pages are zero until written, and take memory only then.
void* AllocateStates(size_t bytes);
void FreeStates(void* p, size_t bytes);
constexpr size_t kSystemPagesFrom = size_t{4} << 20;

// One item a state, each reading as all zero bits until written. Large ones come as fresh pages,
// zero already, so that nothing clears them but the system, page by page as they are written.
template <typename T> class ZeroedStates
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    ZeroedStates() = default;
    ZeroedStates(const ZeroedStates&) = delete;
    ZeroedStates& operator=(const ZeroedStates&) = delete;
    ZeroedStates(ZeroedStates&& other) noexcept { *this = std::move(other); }
    ZeroedStates& operator=(ZeroedStates&& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        return *this;
    }
    ~ZeroedStates() { Free(); }

    // Room for n items, all zero; what it held goes.
    void Assign(size_t n)
    {
        Free();
        if (n == 0)
            return;
        m_data = static_cast<T*>(AllocateStates(n * sizeof(T)));
        if (n * sizeof(T) < kSystemPagesFrom)
            std::memset(static_cast<void*>(m_data), 0, n * sizeof(T));
        m_size = n;
    }
    T* data() const { return m_data; }
    size_t size() const { return m_size; }
    T& operator[](size_t i) const { return m_data[i]; }

private:
    void Free()
    {
        if (!m_data)
            return;
        FreeStates(m_data, m_size * sizeof(T));
        m_data = nullptr;
        m_size = 0;
    }
    T* m_data = nullptr;
    size_t m_size = 0;
};

// A column's bytes. Growing copies what it holds and leaves the rest as it comes, rather than
// clearing what the next values overwrite anyway.
class ColumnBytes
{
public:
    ColumnBytes() = default;
    ColumnBytes(const ColumnBytes& other) { *this = other; }
    ColumnBytes(ColumnBytes&& other) noexcept { Swap(other); }
    ColumnBytes& operator=(const ColumnBytes& other)
    {
        if (this != &other)
        {
            ColumnBytes copy;
            copy.Reserve(other.m_size);
            copy.m_size = other.m_size;
            if (other.m_size)
                std::memcpy(copy.m_data, other.m_data, other.m_size);
            Swap(copy);
        }
        return *this;
    }
    ColumnBytes& operator=(ColumnBytes&& other) noexcept
    {
        ColumnBytes gone;
        gone.Swap(other);
        Swap(gone);
        return *this;
    }
    ~ColumnBytes() { Free(); }

    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    void resize(size_t size)
    {
        Reserve(size);
        m_size = size;
    }
    // Exactly size bytes of room, the first size kept.
    void Fit(size_t size)
    {
        ColumnBytes fit;
        fit.Reserve(size);
        fit.m_size = std::min(size, m_size);
        if (fit.m_size)
            std::memcpy(fit.m_data, m_data, fit.m_size);
        Swap(fit);
        m_size = size;
    }

private:
    void Reserve(size_t size)
    {
        if (size <= m_capacity)
            return;
        uint8_t* bigger = static_cast<uint8_t*>(AllocateStates(size));
        if (m_size)
            std::memcpy(bigger, m_data, m_size);
        Free();
        m_data = bigger;
        m_capacity = size;
    }
    void Free()
    {
        if (m_data)
            FreeStates(m_data, m_capacity);
        m_data = nullptr;
        m_capacity = 0;
    }
    void Swap(ColumnBytes& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// One capture column. Values are stored in the narrowest of 1, 2, 4 or 8 bytes that holds the
// channels, so a million states of a 32-bit label take 4 MB.
class CaptureColumn
{
public:
    CaptureColumn(std::u16string name, unsigned channels);

    const std::u16string& Name() const { return m_name; }
    unsigned Channels() const { return m_channels; }
    unsigned ByteWidth() const { return m_bytes; }
    size_t Size() const { return m_used / m_bytes; }

    uint64_t Get(size_t state) const
    {
        const uint8_t* p = m_data.data() + state * m_bytes;
        switch (m_bytes)
        {
        case 1:
            return *p;
        case 2:
        {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 4:
        {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default:
        {
            uint64_t v;
            std::memcpy(&v, p, 8);
            return v;
        }
        }
    }
    void Append(uint64_t value)
    {
        // All eight bytes go in; the next value overwrites those past this one's width.
        if (m_used + 8 > m_data.size())
            m_data.resize(std::max<size_t>(64, m_data.size() * 2));
        std::memcpy(m_data.data() + m_used, &value, 8); // little-endian: the low bytes first
        m_used += m_bytes;
    }
    void Reserve(size_t states)
    {
        if (states * m_bytes + 8 > m_data.size())
            m_data.resize(states * m_bytes + 8);
    }
    // Room for exactly this many values, which the caller writes at At(); the slack after them
    // reads as 0.
    void Place(size_t states)
    {
        m_data.resize(states * m_bytes + 8);
        m_used = states * m_bytes;
        std::memset(m_data.data() + m_used, 0, 8);
    }
    uint8_t* At(size_t state) { return m_data.data() + state * m_bytes; }
    // Gives back what the column was made too long by, unless that is little: the copy would
    // cost more than the bytes are worth.
    void ShrinkToFit()
    {
        if (m_data.capacity() - m_used <= m_used / 32 + 64)
            return;
        m_data.Fit(m_used);
    }
    size_t MemoryBytes() const { return m_data.capacity(); }
    // The values end to end, ByteWidth() bytes each, little-endian, in CellBytes() bytes (which
    // may run past the last value); null for a column of no states.
    const uint8_t* Cells() const { return m_data.empty() ? nullptr : m_data.data(); }
    size_t CellBytes() const { return m_data.size(); }

private:
    std::u16string m_name;
    unsigned m_channels;
    unsigned m_bytes;
    size_t m_used = 0; // bytes of m_data that hold values
    ColumnBytes m_data;
};

// A column's first fault: a cell that is no number or is wider than the column. The column
// reads 0 there; the fault stops a decode only when an add-in attaches the column.
struct ColumnFault
{
    size_t line = 0;
    std::string message; // names the file, the line and the column
};

// The first state at which a column held a bit that was neither 0 nor 1 (and reads 0).
struct ColumnUnknown
{
    size_t state = SIZE_MAX;
    std::string signal; // the signal it came from
};

class Capture
{
public:
    size_t StateCount() const { return m_states; }
    const std::vector<CaptureColumn>& Columns() const { return m_columns; }
    // The label columns: every column but State.
    int FindColumn(std::u16string_view name) const;
    // The number the listing shows for a state: the State column's value, else its index.
    uint64_t StateNumber(size_t state) const
    {
        return m_stateColumn < 0 ? state : m_columns[static_cast<size_t>(m_stateColumn)].Get(state);
    }
    bool HasStateColumn() const { return m_stateColumn >= 0; }
    int StateColumn() const { return m_stateColumn; }

    // A column of no states, for hosts that run without a capture.
    int AddEmptyColumn(std::u16string name, unsigned channels);
    size_t MemoryBytes() const;

    // Null when the column has none.
    const ColumnFault* Fault(size_t column) const
    {
        return column < m_faults.size() && !m_faults[column].message.empty() ? &m_faults[column] : nullptr;
    }
    const ColumnUnknown* Unknown(size_t column) const
    {
        return column < m_unknowns.size() && m_unknowns[column].state != SIZE_MAX ? &m_unknowns[column]
                                                                                  : nullptr;
    }

    // For the readers: columns are added before states; each column then gets one value a state.
    int AddColumn(std::u16string name, unsigned channels);
    size_t AddColumn(CaptureColumn column);
    CaptureColumn& MutableColumn(size_t column) { return m_columns[column]; }
    void SetStateCount(size_t states) { m_states = states; }
    void SetStateColumn(int column) { m_stateColumn = column; }
    // Each keeps the first it is given for a column.
    void NoteFault(size_t column, size_t line, std::string message);
    void NoteUnknown(size_t column, size_t state, const std::string& signal);
    void RemoveColumn(size_t column);
    // What messages call the capture's file.
    const std::string& Source() const { return m_source; }
    void SetSource(std::string name) { m_source = std::move(name); }

private:
    friend class CaptureBuilder;
    std::vector<CaptureColumn> m_columns;
    std::vector<ColumnFault> m_faults;
    std::vector<ColumnUnknown> m_unknowns;
    int m_stateColumn = -1;
    size_t m_states = 0;
    std::string m_source;
};

struct CaptureReadOptions
{
    // All columns must hold numbers, or only State: any other column may then hold any text, and
    // its first cell that is no number is noted as the column's fault.
    bool allColumnsNumeric = true;
    // A file of at least two parts of this many bytes is read in parts, one thread each, into
    // the same columns; the capture and every message are those of a read from start to end.
    uint64_t partBytes = uint64_t{8} << 20;
    unsigned parts = 0; // at most; 0: one a CPU this may run on, up to 4
};

// Builds a capture line by line, so that a file is parsed as it streams in. The first error
// stops the build; its message names the file, the line and the column.
class CaptureBuilder
{
public:
    explicit CaptureBuilder(std::string displayName, CaptureReadOptions options = {});
    // The input's size in bytes, when known: the columns are made about that long at the first
    // state, so that they need not grow.
    void ExpectBytes(uint64_t bytes) { m_expectBytes = bytes; }
    // One physical line, without its line end. False at the first error.
    bool AddLine(std::string_view line);
    // False when no header came.
    bool Finish(Capture& capture);
    const std::string& Error() const { return m_error; }
    bool HaveHeader() const { return m_haveHeader; }
    size_t LineCount() const { return m_line; }

    // A line, its CR taken off, that holds no state: blank, blanks only, or a comment.
    static bool Skipped(std::string_view line);

private:
    friend class PartReader;
    // The builder of the state lines from line firstLine + 1 on: its states go to the places
    // given (one a column, moving on by its width), states of them at most.
    CaptureBuilder Part(size_t firstLine, std::vector<uint8_t*> places, size_t states) const;
    void Put(size_t column, uint64_t value)
    {
        if (m_places.empty())
        {
            m_capture.m_columns[column].Append(value);
            return;
        }
        uint8_t*& at = m_places[column];
        switch (m_capture.m_columns[column].ByteWidth())
        {
        case 1:
            *at = static_cast<uint8_t>(value);
            break;
        case 2:
        {
            const uint16_t v = static_cast<uint16_t>(value);
            std::memcpy(at, &v, 2);
            break;
        }
        case 4:
        {
            const uint32_t v = static_cast<uint32_t>(value);
            std::memcpy(at, &v, 4);
            break;
        }
        default:
            std::memcpy(at, &value, 8);
        }
        at += m_capture.m_columns[column].ByteWidth();
    }

    bool ParseHeader(std::string_view line);
    template <char Separator> bool ParseState(std::string_view line);
    enum class CellRead
    {
        Number,
        Other, // no number, or one with text after it
        Failed
    };
    template <char Separator>
    CellRead ReadCell(std::string_view line, size_t& i, size_t col, std::string_view& cell, uint64_t& value,
                      bool& wide);
    bool Noted(size_t column) const;
    bool BadCell(size_t column, const std::string& what);
    bool Fail(const std::string& what);

    std::string m_file;
    CaptureReadOptions m_options;
    size_t m_line = 0;
    bool m_haveHeader = false;
    char m_separator = ',';
    Capture m_capture;
    std::vector<std::string> m_columnNames; // UTF-8, for messages
    std::vector<uint8_t> m_numeric;         // per column: a cell that is no number is an error
    std::string m_error;
    uint64_t m_expectBytes = 0;
    uint64_t m_bytesSeen = 0; // of the lines before the first state
    // A part's: where its next values go, and how many states it has room for.
    std::vector<uint8_t*> m_places;
    size_t m_room = 0;
};

// Reads a capture file; "-" reads standard input. False with a message naming file, line and
// column on any fault.
bool ReadCaptureFile(const std::string& path, Capture& capture, std::string& error,
                     const CaptureReadOptions& options = {});
// The same over text in memory; displayName stands for the file in messages.
bool ParseCaptureText(std::string_view text, const std::string& displayName, Capture& capture,
                      std::string& error, const CaptureReadOptions& options = {});

} // namespace lahost
