// A captured trace: one compact array per column, read from the capture CSV format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace lahost
{

// One capture column. Values are stored in the narrowest of 1, 2, 4 or 8 bytes that holds the
// channels, so a million states of a 32-bit label take 4 MB.
class CaptureColumn
{
public:
    CaptureColumn(std::u16string name, unsigned channels);

    const std::u16string& Name() const { return m_name; }
    unsigned Channels() const { return m_channels; }
    unsigned ByteWidth() const { return m_bytes; }
    size_t Size() const { return m_data.size() / m_bytes; }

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
        size_t at = m_data.size();
        m_data.resize(at + m_bytes);
        std::memcpy(m_data.data() + at, &value, m_bytes); // little-endian: the low bytes
    }
    void Reserve(size_t states) { m_data.reserve(states * m_bytes); }
    void ShrinkToFit() { m_data.shrink_to_fit(); }
    size_t MemoryBytes() const { return m_data.capacity(); }

private:
    std::u16string m_name;
    unsigned m_channels;
    unsigned m_bytes;
    std::vector<uint8_t> m_data;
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

private:
    friend class CaptureBuilder;
    std::vector<CaptureColumn> m_columns;
    int m_stateColumn = -1;
    size_t m_states = 0;
};

// Builds a capture line by line, so that a file is parsed as it streams in. The first error
// stops the build; its message names the file, the line and the column.
class CaptureBuilder
{
public:
    explicit CaptureBuilder(std::string displayName);
    // One physical line, without its line end. False at the first error.
    bool AddLine(std::string_view line);
    // False when no header came.
    bool Finish(Capture& capture);
    const std::string& Error() const { return m_error; }

private:
    bool ParseHeader(std::string_view line);
    bool ParseState(std::string_view line);
    bool Fail(const std::string& what);

    std::string m_file;
    size_t m_line = 0;
    bool m_haveHeader = false;
    Capture m_capture;
    std::vector<std::string> m_columnNames; // UTF-8, for messages
    std::string m_error;
    std::vector<std::string_view> m_cells;
    std::string m_scratch;
};

// Reads a capture file. False with a message naming file, line and column on any fault.
bool ReadCaptureFile(const std::string& path, Capture& capture, std::string& error);
// The same over text in memory; displayName stands for the file in messages.
bool ParseCaptureText(std::string_view text, const std::string& displayName, Capture& capture,
                      std::string& error);

} // namespace lahost
