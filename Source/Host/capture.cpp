#include "host/capture.h"

#include "line_input.h"

#include <platform/unicode.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <new>
#include <optional>
#include <system_error>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lahost
{

namespace
{

unsigned BytesFor(unsigned channels)
{
    if (channels <= 8)
        return 1;
    if (channels <= 16)
        return 2;
    if (channels <= 32)
        return 4;
    return 8;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Blanks around a value; a tab is none when it separates the values.
template <char Separator> bool IsPad(char c)
{
    return c == ' ' || (Separator != '\t' && c == '\t');
}

template <char Separator> std::string_view TrimPad(std::string_view s)
{
    while (!s.empty() && IsPad<Separator>(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsPad<Separator>(s.back()))
        s.remove_suffix(1);
    return s;
}

// Commas separate; a header with tabs or semicolons and no comma chooses that separator.
char ChooseSeparator(std::string_view header)
{
    if (header.find(',') != std::string_view::npos)
        return ',';
    if (header.find(';') != std::string_view::npos)
        return ';';
    if (header.find('\t') != std::string_view::npos)
        return '\t';
    return ',';
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char16_t x = a[i] >= u'a' && a[i] <= u'z' ? char16_t(a[i] - 32) : a[i];
        char16_t y = b[i] >= u'a' && b[i] <= u'z' ? char16_t(b[i] - 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

struct Cell
{
    std::string_view text;   // inside the quotes when quoted, with doubled quotes left as they are
    std::string_view suffix; // after a closing quote, trimmed: a header's ":N"
    bool quoted = false;
};

// Splits one line at the separators outside double quotes. False (with why) on a quote left open
// or text after a closing quote.
template <char Separator>
bool SplitCells(std::string_view line, std::vector<Cell>& cells, size_t& badCell, const char*& why)
{
    cells.clear();
    size_t i = 0;
    const size_t n = line.size();
    while (true)
    {
        Cell cell;
        size_t start = i;
        while (i < n && IsPad<Separator>(line[i]))
            ++i;
        if (i < n && line[i] == '"')
        {
            size_t open = ++i;
            bool closed = false;
            while (i < n)
            {
                if (line[i] == '"')
                {
                    if (i + 1 < n && line[i + 1] == '"')
                    {
                        i += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                ++i;
            }
            if (!closed)
            {
                badCell = cells.size();
                why = "unterminated quote";
                return false;
            }
            cell.text = line.substr(open, i - open);
            cell.quoted = true;
            ++i;
            // A header name may carry its channel count after the quote: "Name":32.
            size_t rest = i;
            while (i < n && line[i] != Separator)
                ++i;
            cell.suffix = TrimPad<Separator>(line.substr(rest, i - rest));
            if (!cell.suffix.empty() && cell.suffix.front() != ':')
            {
                badCell = cells.size();
                why = "text after the closing quote";
                return false;
            }
        }
        else
        {
            while (i < n && line[i] != Separator)
            {
                if (line[i] == '"')
                {
                    badCell = cells.size();
                    why = "a quote inside an unquoted value";
                    return false;
                }
                ++i;
            }
            cell.text = TrimPad<Separator>(line.substr(start, i - start));
        }
        cells.push_back(cell);
        if (i >= n)
            return true;
        ++i; // the separator
    }
}

// The value of each hexadecimal digit; 0xFF for every other character.
constexpr auto kHexDigits = []
{
    std::array<uint8_t, 256> digits{};
    digits.fill(0xFF);
    for (int c = 0; c < 10; ++c)
        digits[static_cast<size_t>('0' + c)] = static_cast<uint8_t>(c);
    for (int c = 0; c < 6; ++c)
    {
        digits[static_cast<size_t>('a' + c)] = static_cast<uint8_t>(10 + c);
        digits[static_cast<size_t>('A' + c)] = static_cast<uint8_t>(10 + c);
    }
    return digits;
}();

bool HasHexPrefix(std::string_view s)
{
    return s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
}

// Digits from the start of s: their value, and false at the first other character. wide: more
// than 16 significant digits, which no label holds (the value is then of no use).
size_t ReadHexDigits(std::string_view s, uint64_t& value, bool& wide)
{
    uint64_t v = 0;
    uint64_t lost = 0; // a digit shifted out: more than 16 significant ones
    size_t i = 0;
    for (; i < s.size(); ++i)
    {
        const uint8_t d = kHexDigits[static_cast<unsigned char>(s[i])];
        if (d > 15)
            break;
        lost |= v >> 60;
        v = (v << 4) | d;
    }
    value = v;
    wide = lost != 0;
    return i;
}

// Hexadecimal with an optional 0x; false for anything else or an empty text. More than 16
// significant digits set wide: no label holds them.
bool ParseHex(std::string_view s, uint64_t& value, bool& wide)
{
    wide = false;
    if (HasHexPrefix(s))
        s.remove_prefix(2);
    uint64_t v = 0;
    bool w = false;
    if (s.empty() || ReadHexDigits(s, v, w) != s.size())
        return false;
    wide = w;
    if (!w)
        value = v;
    return true;
}

// Most cells are the digits alone, up to the separator or the line's end: read at once from i,
// which moves past them. False, i unmoved, for any other cell, which the general path reads.
template <char Separator> bool ReadPlainCell(std::string_view line, size_t& i, uint64_t& value, bool& wide)
{
    std::string_view rest = line.substr(i);
    const size_t prefix = HasHexPrefix(rest) ? 2 : 0;
    const size_t digits = ReadHexDigits(rest.substr(prefix), value, wide);
    const size_t end = prefix + digits;
    if (digits == 0 || (end < rest.size() && rest[end] != Separator))
        return false;
    if (wide)
        value = 0;
    i += end;
    return true;
}

std::string Quoted(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

} // namespace

namespace
{

size_t PageRoom(size_t bytes)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

void* MapPages(size_t bytes)
{
    void* map = mmap(nullptr, PageRoom(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        throw std::bad_alloc();
    return map;
}

void UnmapPages(void* p, size_t bytes)
{
    munmap(p, PageRoom(bytes));
}

} // namespace

void* AllocateStates(size_t bytes)
{
    return bytes < kSystemPagesFrom ? ::operator new(bytes) : MapPages(bytes);
}

void FreeStates(void* p, size_t bytes)
{
    if (bytes < kSystemPagesFrom)
        ::operator delete(p);
    else
        UnmapPages(p, bytes);
}

CaptureColumn::CaptureColumn(std::u16string name, unsigned channels)
    : m_name(std::move(name)), m_channels(channels), m_bytes(BytesFor(channels))
{
}

int Capture::FindColumn(std::u16string_view name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
    {
        if (static_cast<int>(i) != m_stateColumn && m_columns[i].Name() == name)
            return static_cast<int>(i);
    }
    return -1;
}

int Capture::AddEmptyColumn(std::u16string name, unsigned channels)
{
    if (m_states != 0)
        return -1;
    return AddColumn(std::move(name), channels);
}

int Capture::AddColumn(std::u16string name, unsigned channels)
{
    m_columns.emplace_back(std::move(name), channels);
    return static_cast<int>(m_columns.size() - 1);
}

size_t Capture::AddColumn(CaptureColumn column)
{
    m_columns.push_back(std::move(column));
    return m_columns.size() - 1;
}

void Capture::NoteFault(size_t column, size_t line, std::string message)
{
    if (m_faults.size() <= column)
        m_faults.resize(m_columns.size());
    if (m_faults[column].message.empty())
        m_faults[column] = ColumnFault{line, std::move(message)};
}

void Capture::NoteUnknown(size_t column, size_t state, const std::string& signal)
{
    if (m_unknowns.size() <= column)
        m_unknowns.resize(m_columns.size());
    if (m_unknowns[column].state == SIZE_MAX)
        m_unknowns[column] = ColumnUnknown{state, signal};
}

void Capture::RemoveColumn(size_t column)
{
    m_columns.erase(m_columns.begin() + static_cast<std::ptrdiff_t>(column));
    if (column < m_faults.size())
        m_faults.erase(m_faults.begin() + static_cast<std::ptrdiff_t>(column));
    if (column < m_unknowns.size())
        m_unknowns.erase(m_unknowns.begin() + static_cast<std::ptrdiff_t>(column));
    if (m_stateColumn == static_cast<int>(column))
        m_stateColumn = -1;
    else if (m_stateColumn > static_cast<int>(column))
        --m_stateColumn;
}

size_t Capture::MemoryBytes() const
{
    size_t total = 0;
    for (const auto& c : m_columns)
        total += c.MemoryBytes();
    return total;
}

CaptureBuilder::CaptureBuilder(std::string displayName, CaptureReadOptions options)
    : m_file(std::move(displayName)), m_options(options)
{
}

bool CaptureBuilder::Fail(const std::string& what)
{
    m_error = m_file + ":" + std::to_string(m_line) + ": " + what;
    return false;
}

bool CaptureBuilder::AddLine(std::string_view line)
{
    ++m_line;
    const uint64_t raw = line.size();
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (m_line == 1 && line.size() >= 3 && line.substr(0, 3) == "\xEF\xBB\xBF")
        line.remove_prefix(3);
    if (Skipped(line))
    {
        if (m_capture.m_states == 0)
            m_bytesSeen += raw + 1;
        return true;
    }
    if (!m_haveHeader)
    {
        m_bytesSeen += raw + 1;
        return ParseHeader(line);
    }
    if (!m_places.empty() && m_capture.m_states == m_room)
        return Fail("the file changed while it was read");
    if (m_capture.m_states == 0 && m_expectBytes > m_bytesSeen)
    {
        // Lines are alike in length, give or take a few digits: a little more than the rest of
        // the input holds lines like this one, so that a column seldom grows and never by much.
        const uint64_t states = (m_expectBytes - m_bytesSeen) / (raw + 1);
        for (CaptureColumn& column : m_capture.m_columns)
            column.Reserve(static_cast<size_t>(states + states / 64 + 16));
    }
    switch (m_separator)
    {
    case ';':
        return ParseState<';'>(line);
    case '\t':
        return ParseState<'\t'>(line);
    default:
        return ParseState<','>(line);
    }
}

bool CaptureBuilder::Skipped(std::string_view line)
{
    // Blanks only: a blank line too.
    return line.empty() || line.front() == '#' || (IsBlank(line.front()) && TrimBlanks(line).empty());
}

CaptureBuilder CaptureBuilder::Part(size_t firstLine, std::vector<uint8_t*> places, size_t states) const
{
    CaptureBuilder part(m_file, m_options);
    part.m_line = firstLine;
    part.m_haveHeader = true;
    part.m_separator = m_separator;
    part.m_capture.m_stateColumn = m_capture.m_stateColumn;
    for (const CaptureColumn& column : m_capture.m_columns)
        part.m_capture.m_columns.emplace_back(column.Name(), column.Channels());
    part.m_columnNames = m_columnNames;
    part.m_numeric = m_numeric;
    part.m_places = std::move(places);
    part.m_room = states;
    return part;
}

bool CaptureBuilder::ParseHeader(std::string_view line)
{
    m_separator = ChooseSeparator(line);
    std::vector<Cell> cells;
    size_t bad = 0;
    const char* why = nullptr;
    bool split = m_separator == ';'    ? SplitCells<';'>(line, cells, bad, why)
                 : m_separator == '\t' ? SplitCells<'\t'>(line, cells, bad, why)
                                       : SplitCells<','>(line, cells, bad, why);
    if (!split)
        return Fail("column " + std::to_string(bad + 1) + ": " + why);
    for (size_t i = 0; i < cells.size(); ++i)
    {
        std::string_view text = cells[i].text;
        std::string name;
        unsigned channels = 32;
        std::string_view countText;
        bool hasCount = false;
        if (cells[i].quoted)
        {
            if (!cells[i].suffix.empty())
            {
                countText = TrimBlanks(cells[i].suffix.substr(1));
                hasCount = true;
            }
            for (size_t k = 0; k < text.size(); ++k)
            {
                name += text[k];
                if (text[k] == '"')
                    ++k; // a doubled quote
            }
        }
        else
        {
            size_t colon = text.rfind(':');
            if (colon != std::string_view::npos)
            {
                countText = TrimBlanks(text.substr(colon + 1));
                hasCount = true;
                text = TrimBlanks(text.substr(0, colon));
            }
            name = std::string(text);
        }
        std::string where = "column " + std::to_string(i + 1);
        if (name.empty())
            return Fail(where + ": empty column name");
        if (hasCount)
        {
            unsigned long n = 0;
            bool ok = !countText.empty() && countText.size() <= 3;
            for (char c : countText)
            {
                if (c < '0' || c > '9')
                    ok = false;
                else
                    n = n * 10 + unsigned(c - '0');
            }
            if (!ok || n < 1 || n > 64)
                return Fail("column " + name + ": channel count " + Quoted(countText) +
                            " is not between 1 and 64");
            channels = static_cast<unsigned>(n);
        }
        std::u16string wide = Utf8ToUtf16(name);
        bool isState = EqualsNoCase(wide, u"State");
        for (size_t k = 0; k < m_capture.m_columns.size(); ++k)
        {
            const std::u16string& other = m_capture.m_columns[k].Name();
            if (other == wide || (isState && EqualsNoCase(other, u"State")))
                return Fail(where + ": duplicate column name " + Quoted(name));
        }
        if (isState)
            m_capture.m_stateColumn = static_cast<int>(m_capture.m_columns.size());
        m_capture.m_columns.emplace_back(std::move(wide), channels);
        m_columnNames.push_back(name);
        m_numeric.push_back(isState || m_options.allColumnsNumeric);
    }
    m_haveHeader = true;
    return true;
}

// A cell that is no number of its column: an error where numbers are required, else the
// column's fault, kept for when an add-in attaches it.
// A text column's first fault is all it keeps; the rest of its cells cost nothing more.
bool CaptureBuilder::Noted(size_t column) const
{
    return !m_numeric[column] && m_capture.Fault(column);
}

bool CaptureBuilder::BadCell(size_t column, const std::string& what)
{
    if (m_numeric[column])
        return Fail("column " + m_columnNames[column] + ": " + what);
    m_capture.NoteFault(column, m_line,
                        m_file + ":" + std::to_string(m_line) + ": column " + m_columnNames[column] + ": " +
                            what);
    return true;
}

// Any cell from i, blanks, quotes and text after them included; i moves to its end.
template <char Separator>
CaptureBuilder::CellRead CaptureBuilder::ReadCell(std::string_view line, size_t& i, size_t col,
                                                  std::string_view& cell, uint64_t& value, bool& wide)
{
    const size_t n = line.size();
    size_t start = i;
    while (i < n && IsPad<Separator>(line[i]))
        ++i;
    bool junk = false; // text after a closing quote
    if (i < n && line[i] == '"')
    {
        size_t open = ++i;
        while (i < n)
        {
            if (line[i] == '"')
            {
                if (i + 1 < n && line[i + 1] == '"')
                {
                    i += 2; // a doubled quote, in a text column
                    continue;
                }
                break;
            }
            ++i;
        }
        if (i >= n)
        {
            Fail("column " + m_columnNames[col] + ": unterminated quote");
            return CellRead::Failed;
        }
        cell = line.substr(open, i - open);
        ++i;
        while (i < n && IsPad<Separator>(line[i]))
            ++i;
        if (i < n && line[i] != Separator)
        {
            junk = true;
            while (i < n && line[i] != Separator)
                ++i;
            cell = line.substr(start, i - start);
        }
    }
    else
    {
        while (i < n && line[i] != Separator)
            ++i;
        cell = TrimPad<Separator>(line.substr(start, i - start));
    }
    return !junk && ParseHex(cell, value, wide) ? CellRead::Number : CellRead::Other;
}

template <char Separator> bool CaptureBuilder::ParseState(std::string_view line)
{
    auto& columns = m_capture.m_columns;
    const size_t count = columns.size();
    // Hot path: every cell the digits alone, as most captures are written, read and stored at
    // once. The first cell it does not take, and the rest of the line, go the general way.
    const char* const end = line.data() + line.size();
    const char* p = line.data();
    size_t col = 0;
    for (; col < count; ++col)
    {
        const char* q = p;
        if (end - q >= 2 && q[0] == '0' && (q[1] == 'x' || q[1] == 'X'))
            q += 2;
        const char* const digits = q;
        uint64_t value = 0;
        for (uint8_t d; q < end && (d = kHexDigits[static_cast<unsigned char>(*q)]) <= 15; ++q)
            value = (value << 4) | d;
        const bool last = q == end;
        const unsigned channels = columns[col].Channels();
        if (q == digits || q - digits > 16 || (!last && *q != Separator) || last != (col + 1 == count) ||
            (channels < 64 && (value >> channels) != 0))
            break;
        Put(col, value);
        if (last)
        {
            ++m_capture.m_states;
            return true;
        }
        p = q + 1;
    }
    size_t i = static_cast<size_t>(p - line.data());
    const size_t n = line.size();
    for (;; ++col)
    {
        if (col == count)
            return Fail("column " + std::to_string(count + 1) + ": more values than the " +
                        std::to_string(count) + " columns of the header");
        size_t start = i;
        std::string_view cell;
        uint64_t value = 0;
        bool wide = false;
        bool parsed = true;
        if (ReadPlainCell<Separator>(line, i, value, wide))
        {
            cell = line.substr(start, i - start);
        }
        else
        {
            const CellRead read = ReadCell<Separator>(line, i, col, cell, value, wide);
            if (read == CellRead::Failed)
                return false;
            parsed = read == CellRead::Number;
        }
        unsigned channels = columns[col].Channels();
        if (!parsed)
        {
            value = 0;
            if (!Noted(col) &&
                !BadCell(col, cell.empty() ? "empty value" : Quoted(cell) + " is not a hexadecimal number"))
                return false;
        }
        else if (wide || (channels < 64 && (value >> channels) != 0))
        {
            value = 0;
            if (!Noted(col) &&
                !BadCell(col, Quoted(cell) + " is wider than its " + std::to_string(channels) + " channels"))
                return false;
        }
        Put(col, value);
        if (i >= n)
        {
            if (col + 1 != count)
            {
                return Fail("column " + m_columnNames[col + 1] + ": missing; the line has " +
                            std::to_string(col + 1) + " of " + std::to_string(count) + " values");
            }
            break;
        }
        ++i; // the separator
    }
    ++m_capture.m_states;
    return true;
}

bool CaptureBuilder::Finish(Capture& capture)
{
    if (!m_error.empty())
        return false;
    if (!m_haveHeader)
    {
        m_error = m_file + ":" + std::to_string(m_line + 1) + ": no header line (the file is empty)";
        return false;
    }
    for (auto& c : m_capture.m_columns)
        c.ShrinkToFit();
    m_capture.SetSource(m_file);
    capture = std::move(m_capture);
    return true;
}

bool ParseCaptureText(std::string_view text, const std::string& displayName, Capture& capture,
                      std::string& error, const CaptureReadOptions& options)
{
    CaptureBuilder builder(displayName, options);
    return FeedText(
        text, builder, [&](CaptureBuilder& b) { return b.Finish(capture); }, error);
}

namespace
{

constexpr size_t kBlock = size_t{1} << 20;

unsigned UsableCpus()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

// A block to read into, its pages straight from the system and given back after: the threads
// that read the parts end, and their allocator would keep blocks like it.
class ReadBuffer
{
public:
    explicit ReadBuffer(size_t bytes) : m_data(static_cast<char*>(MapPages(bytes))), m_size(bytes) {}
    ~ReadBuffer() { UnmapPages(m_data, m_size); }
    ReadBuffer(const ReadBuffer&) = delete;
    ReadBuffer& operator=(const ReadBuffer&) = delete;
    char* data() { return m_data; }
    size_t size() const { return m_size; }

private:
    char* m_data;
    size_t m_size;
};

// Why a read of part of a file stopped short.
enum class RangeEnd
{
    Done,
    Refused, // onLine said no
    Failed,  // a read error
    Changed  // the file is shorter than it was
};

// Every line that starts in [begin, end) of a file, begin being a line's start: onLine for each,
// without its LF, the last one also when no LF ends it.
template <typename OnLine> RangeEnd ForEachLineInRange(int fd, uint64_t begin, uint64_t end, OnLine&& onLine)
{
    ReadBuffer buffer(static_cast<size_t>(std::min<uint64_t>(kBlock, end - begin)) + 1);
    std::string carry; // a line split across two reads
    for (uint64_t at = begin; at < end;)
    {
        const ssize_t got =
            pread(fd, buffer.data(), static_cast<size_t>(std::min<uint64_t>(kBlock, end - at)),
                  static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return RangeEnd::Failed;
        if (got == 0)
            return RangeEnd::Changed;
        at += static_cast<uint64_t>(got);
        if (!ForEachLineOfBlock(std::string_view(buffer.data(), static_cast<size_t>(got)), carry, onLine))
            return RangeEnd::Refused;
    }
    return carry.empty() || onLine(std::string_view(carry)) ? RangeEnd::Done : RangeEnd::Refused;
}

// The first line start at or after offset (the file's size when there is none).
bool LineStartFrom(int fd, uint64_t offset, uint64_t size, uint64_t& start)
{
    char block[65536];
    for (uint64_t at = offset - 1; at < size;)
    {
        const ssize_t got = pread(fd, block, static_cast<size_t>(std::min<uint64_t>(sizeof block, size - at)),
                                  static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        if (const void* lf = std::memchr(block, '\n', static_cast<size_t>(got)))
        {
            start = at + static_cast<uint64_t>(static_cast<const char*>(lf) - block) + 1;
            return true;
        }
        at += static_cast<uint64_t>(got);
    }
    start = size;
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ino == b.st_ino;
}

} // namespace

// A capture file read in parts on threads of their own: the header first, then the body split at
// line starts. A first pass counts each part's lines and states, so that each part knows its
// line numbers and where its values go in the columns; a second parses them into place.
class PartReader
{
public:
    enum class Outcome
    {
        Read,
        Failed,    // error says why
        NotInParts // read it from start to end
    };

    static Outcome Read(const std::string& path, Capture& capture, std::string& error,
                        const CaptureReadOptions& options)
    {
        if (path == "-")
            return Outcome::NotInParts;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Outcome::NotInParts;
        const Outcome outcome = ReadOpen(fd, path, capture, error, options);
        close(fd);
        return outcome;
    }

private:
    static Outcome ReadOpen(int fd, const std::string& path, Capture& capture, std::string& error,
                            const CaptureReadOptions& options)
    {
        struct stat before;
        if (fstat(fd, &before) != 0 || !S_ISREG(before.st_mode))
            return Outcome::NotInParts;
        const uint64_t size = static_cast<uint64_t>(before.st_size);
        const uint64_t partBytes = std::max<uint64_t>(options.partBytes, 1);
        size_t parts = options.parts ? options.parts : std::min(UsableCpus(), 4u);
        parts = static_cast<size_t>(std::min<uint64_t>(parts, size / partBytes));
        if (parts < 2)
            return Outcome::NotInParts;

        // The header, from the first block; anything unusual there is the whole read's to tell.
        CaptureBuilder header(path, options);
        uint64_t body = 0;
        {
            ReadBuffer block(static_cast<size_t>(std::min<uint64_t>(kBlock, size)));
            const ssize_t got = pread(fd, block.data(), block.size(), 0);
            if (got <= 0)
                return Outcome::NotInParts;
            std::string_view text(block.data(), static_cast<size_t>(got));
            size_t pos = 0;
            while (!header.HaveHeader())
            {
                const size_t lf = text.find('\n', pos);
                if (lf == std::string_view::npos || !header.AddLine(text.substr(pos, lf - pos)))
                    return Outcome::NotInParts;
                pos = lf + 1;
            }
            body = pos;
        }

        std::vector<uint64_t> starts(parts + 1, body);
        starts[parts] = size;
        for (size_t k = 1; k < parts; ++k)
        {
            uint64_t start = body + (size - body) * k / parts;
            if (start > body && !LineStartFrom(fd, start, size, start))
                return Outcome::NotInParts;
            starts[k] = std::max(start, starts[k - 1]);
        }

        std::vector<size_t> lines(parts, 0), states(parts, 0);
        std::vector<RangeEnd> ends(parts, RangeEnd::Done);
        // Each part counts and parses in its own variables and builder, not in memory that the
        // other threads write beside it.
        OnEachPart(parts,
                   [&](size_t k)
                   {
                       size_t partLines = 0, partStates = 0;
                       ends[k] = ForEachLineInRange(fd, starts[k], starts[k + 1],
                                                    [&](std::string_view line)
                                                    {
                                                        ++partLines;
                                                        if (!line.empty() && line.back() == '\r')
                                                            line.remove_suffix(1);
                                                        partStates += !CaptureBuilder::Skipped(line);
                                                        return true;
                                                    });
                       lines[k] = partLines;
                       states[k] = partStates;
                   });
        for (RangeEnd end : ends)
            if (end != RangeEnd::Done)
                return Stopped(end, path, error);

        size_t total = 0;
        for (size_t count : states)
            total += count;
        Capture& columns = header.m_capture;
        const size_t count = columns.Columns().size();
        for (size_t c = 0; c < count; ++c)
            columns.MutableColumn(c).Place(total);
        std::vector<size_t> firstLines(parts), firstStates(parts);
        for (size_t k = 0, line = header.LineCount(), state = 0; k < parts; ++k)
        {
            firstLines[k] = line;
            firstStates[k] = state;
            line += lines[k];
            state += states[k];
        }
        std::vector<std::optional<CaptureBuilder>> builders(parts);
        OnEachPart(parts,
                   [&](size_t k)
                   {
                       std::vector<uint8_t*> places;
                       for (size_t c = 0; c < count; ++c)
                           places.push_back(columns.MutableColumn(c).At(firstStates[k]));
                       CaptureBuilder part = header.Part(firstLines[k], std::move(places), states[k]);
                       ends[k] = ForEachLineInRange(fd, starts[k], starts[k + 1],
                                                    [&](std::string_view l) { return part.AddLine(l); });
                       builders[k].emplace(std::move(part));
                   });
        // The first part to stop says why, as a read from start to end would have.
        for (size_t k = 0; k < parts; ++k)
        {
            if (ends[k] == RangeEnd::Refused)
            {
                error = builders[k]->Error();
                return Outcome::Failed;
            }
            if (ends[k] != RangeEnd::Done)
                return Stopped(ends[k], path, error);
            if (builders[k]->m_capture.StateCount() != states[k])
                return Stopped(RangeEnd::Changed, path, error);
        }
        struct stat after;
        if (fstat(fd, &after) != 0 || !SameFile(before, after))
            return Stopped(RangeEnd::Changed, path, error);

        for (size_t c = 0; c < count; ++c)
        {
            for (const std::optional<CaptureBuilder>& part : builders)
            {
                if (const ColumnFault* fault = part->m_capture.Fault(c))
                {
                    header.m_capture.NoteFault(c, fault->line, fault->message);
                    break;
                }
            }
        }
        columns.SetStateCount(total);
        if (!header.Finish(capture))
        {
            error = header.Error();
            return Outcome::Failed;
        }
        return Outcome::Read;
    }

    // work(k) for every part, the first on this thread, and on this thread too every part whose
    // thread the system would not start.
    template <typename Work> static void OnEachPart(size_t parts, Work&& work)
    {
        std::vector<std::thread> threads;
        std::vector<size_t> here{0};
        threads.reserve(parts);
        here.reserve(parts);
        for (size_t k = 1; k < parts; ++k)
        {
            try
            {
                threads.emplace_back([&work, k] { work(k); });
            }
            catch (const std::system_error&)
            {
                here.push_back(k);
            }
        }
        for (size_t k : here)
            work(k);
        for (std::thread& t : threads)
            t.join();
    }

    static Outcome Stopped(RangeEnd end, const std::string& path, std::string& error)
    {
        error = path + (end == RangeEnd::Failed ? ": read error" : ": the file changed while it was read");
        return Outcome::Failed;
    }
};

bool ReadCaptureFile(const std::string& path, Capture& capture, std::string& error,
                     const CaptureReadOptions& options)
{
    switch (PartReader::Read(path, capture, error, options))
    {
    case PartReader::Outcome::Read:
        return true;
    case PartReader::Outcome::Failed:
        return false;
    case PartReader::Outcome::NotInParts:
        break;
    }
    struct stat st;
    const uint64_t bytes =
        path != "-" && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
    return FeedFile(
        path,
        [&](const std::string& name)
        {
            CaptureBuilder builder(name, options);
            builder.ExpectBytes(bytes);
            return builder;
        },
        [&](CaptureBuilder& b) { return b.Finish(capture); }, error);
}

} // namespace lahost
