// Rows of the listing as the host hands them over: each row is one state and display line, with
// a copy of every created label's cell. Input values and state numbers stay in the capture, which
// does not change while a capture is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lahost
{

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
    std::vector<Cell> cells; // rows.size() times the created labels, in creation order
    std::u16string chars;

    bool Empty() const { return rows.empty(); }
    void Clear()
    {
        rows.clear();
        cells.clear();
        chars.clear();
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
};

} // namespace lahost
