// Rows of the listing as the host hands them over: each row is one state and display line, with
// a copy of every created label's cell. Input values and state numbers stay in the capture, which
// does not change while a capture is decoded.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace lahost
{

// Items end to end (UTF-16 texts, row cells). It grows without clearing what is about to be
// written over, and keeps its room when cleared, so that refilling it per batch costs the
// copies alone.
template <typename T> class RowBuffer
{
public:
    const T* data() const { return m_data.get(); }
    T* data() { return m_data.get(); }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    void clear() { m_size = 0; }
    void Truncate(size_t n) { m_size = std::min(n, m_size); }
    // Room for n more items, counted in size(); the caller writes them.
    T* Extend(size_t n)
    {
        if (m_size + n > m_capacity)
            Grow(m_size + n);
        T* at = m_data.get() + m_size;
        m_size += n;
        return at;
    }
    void append(std::basic_string_view<T> items)
    {
        if (!items.empty())
            std::memcpy(Extend(items.size()), items.data(), items.size() * sizeof(T));
    }

private:
    void Grow(size_t least)
    {
        size_t room = m_capacity < 64 ? 64 : m_capacity * 2;
        while (room < least)
            room *= 2;
        std::unique_ptr<T[]> bigger(new T[room]);
        if (m_size)
            std::memcpy(static_cast<void*>(bigger.get()), m_data.get(), m_size * sizeof(T));
        m_data = std::move(bigger);
        m_capacity = room;
    }

    std::unique_ptr<T[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

using TextChars = RowBuffer<char16_t>;

struct RowBatch
{
    struct Row
    {
        size_t state;
        unsigned line;
    };
    // One created label's cell. A value label's cell holds its value and flags (Host::kWritten,
    // Host::kInvalid, ...); a text label's holds where its text starts in chars and its length.
    struct Cell
    {
        uint32_t value = 0;
        uint32_t length = kUnwritten;
        uint8_t flags = 0;
    };
    static constexpr uint32_t kUnwritten = UINT32_MAX;

    std::vector<Row> rows;
    RowBuffer<Cell> cells; // rows.size() times the created labels, in creation order
    TextChars chars;

    // A streaming host hands over the states from..to as they are held, for Host::MakeRows to
    // make their rows where the sink formats them: the cells of further lines, and the texts as
    // they waited in the spool (in chars).
    struct LineCell
    {
        uint64_t key; // state << 9 | line
        uint32_t value;
        uint8_t flags;
    };
    bool held = false;
    size_t from = 0, to = 0;
    std::vector<LineCell> lineCells;   // label after label, each in key order
    std::vector<size_t> lineCellsFrom; // where each value label's start

    bool Empty() const { return rows.empty() && !held; }
    void Clear()
    {
        rows.clear();
        cells.clear();
        chars.clear();
        held = false;
        from = to = 0;
        lineCells.clear();
        lineCellsFrom.clear();
    }
};

// Where a streaming host hands the rows once no write of the add-in can reach them any more.
class RowSink
{
public:
    virtual ~RowSink() = default;
    // Whether the rows of a state (by its number) are wanted; those that are not are never copied.
    virtual bool Wants(uint64_t stateNumber) const = 0;
    // Takes the rows, leaving batch empty for the host to fill again.
    virtual void Take(RowBatch& batch) = 0;
    // Whether Take accepts batches held, whose rows the sink makes (Host::MakeRows) on a thread
    // of its own; otherwise the host makes them before Take.
    virtual bool MakesRows() const { return false; }
};

} // namespace lahost
