#include "host/vcd.h"

#include "line_input.h"

#include <platform/unicode.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>

namespace lahost
{

namespace
{

constexpr int kCodeChars = 94; // identifier codes are printable ASCII, '!' to '~'
constexpr size_t kShortIds = kCodeChars + kCodeChars * kCodeChars;

struct SpaceTable
{
    bool space[256];
    constexpr SpaceTable() : space()
    {
        for (char c : {' ', '\t', '\r', '\v', '\f'})
            space[uint8_t(c)] = true;
    }
};
constexpr SpaceTable kSpaces;

bool IsSpace(char c)
{
    return kSpaces.space[uint8_t(c)];
}

// The blanks among eight bytes, each as its top bit; exact per byte, with no carry between them.
// A line holds no LF, so the blanks are ' ' and 9 to 13.
uint64_t Blanks(uint64_t x)
{
    constexpr uint64_t ones = 0x0101010101010101ull, low = ones * 0x7F, high = ones * 0x80;
    const uint64_t t = x ^ (ones * ' ');
    const uint64_t space = ~(((t & low) + low) | t | low);
    const uint64_t v = x & low;
    const uint64_t control = (ones * (127 + 14) - v) & ~x & (v + ones * (127 - 8)) & high;
    return space | control;
}

// The first blank at or after p (before end), or end: eight bytes at a time, the last few too
// when the line has eight (the line's last eight, shifted) and else through a copy, so that
// nothing past the text is read. lastBlock is the last byte from which eight are left, or null
// when fewer are. Pointers are compared rather than counts: coverage builds trace only the
// comparisons of integers.
const char* TokenEnd(const char* p, const char* lastBlock, const char* end)
{
    uint64_t x;
    for (; lastBlock && p <= lastBlock; p += 8)
    {
        std::memcpy(&x, p, 8);
        if (uint64_t b = Blanks(x))
            return p + (std::countr_zero(b) >> 3);
    }
    if (p == end)
        return end;
    const size_t left = size_t(end - p);
    if (lastBlock)
    {
        std::memcpy(&x, end - 8, 8);
        x >>= 8 * (8 - left); // what comes before p goes; the zeros shifted in are no blank
    }
    else
    {
        x = 0;
        std::memcpy(&x, p, left);
    }
    const uint64_t b = Blanks(x);
    return b ? p + (std::countr_zero(b) >> 3) : end;
}

// A column's name: an ASCII reference widened as it is, eight bytes checked at a time; any other
// decoded.
std::u16string ColumnName(std::string_view reference)
{
    const char* p = reference.data();
    const char* const end = p + reference.size();
    uint64_t high = 0;
    if (reference.size() >= 8)
    {
        for (const char* const lastBlock = end - 8; p <= lastBlock && !high; p += 8)
        {
            uint64_t x;
            std::memcpy(&x, p, 8);
            high = x & 0x8080808080808080ull;
        }
    }
    for (; p != end && !high; ++p)
        high = uint8_t(*p) & 0x80;
    if (high)
        return Utf8ToUtf16(reference);
    return std::u16string(reference.begin(), reference.end());
}

// token == word, a keyword of up to eight bytes compared as one number rather than by a call.
template <size_t N> bool Is(std::string_view token, const char (&word)[N])
{
    constexpr size_t size = N - 1;
    if (token.size() != size)
        return false;
    if constexpr (size > 8)
        return std::memcmp(token.data(), word, size) == 0;
    else
    {
        uint64_t a = 0, b = 0;
        std::memcpy(&a, token.data(), size);
        std::memcpy(&b, word, size);
        return a == b;
    }
}

// The index of a one- or two-character code in the short table, or -1.
int ShortIndex(std::string_view id)
{
    auto ok = [](char c) { return c >= '!' && c <= '~'; };
    if (id.size() == 1 && ok(id[0]))
        return id[0] - '!';
    if (id.size() == 2 && ok(id[0]) && ok(id[1]))
        return kCodeChars + (id[0] - '!') * kCodeChars + (id[1] - '!');
    return -1;
}

bool ParseInt(std::string_view text, int& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// "[13:0]" or "[5]"; false for anything else.
bool ParseSelect(std::string_view text, int& msb, int& lsb)
{
    if (text.size() < 3 || text.front() != '[' || text.back() != ']')
        return false;
    text = text.substr(1, text.size() - 2);
    size_t colon = text.find(':');
    if (colon == std::string_view::npos)
    {
        if (!ParseInt(text, msb))
            return false;
        lsb = msb;
        return true;
    }
    return ParseInt(text.substr(0, colon), msb) && ParseInt(text.substr(colon + 1), lsb);
}

// Value digits: bit 0 the level, bit 1 unknown (x, z and VHDL's U, W and -; its weak L and H
// are 0 and 1); 0xFF for what is no digit.
struct DigitTable
{
    uint8_t code[256];
    constexpr DigitTable() : code()
    {
        for (auto& c : code)
            c = 0xFF;
        for (char c : {'0', 'l', 'L'})
            code[uint8_t(c)] = 0;
        for (char c : {'1', 'h', 'H'})
            code[uint8_t(c)] = 1;
        for (char c : {'x', 'X', 'z', 'Z', 'u', 'U', 'w', 'W', '-'})
            code[uint8_t(c)] = 2;
    }
};
constexpr DigitTable kDigits;

bool IsDigit(char c)
{
    return kDigits.code[uint8_t(c)] != 0xFF;
}

} // namespace

struct VcdReader::Slot
{
    uint64_t value = 0;
    uint64_t unknown = 0;  // bits that are x or z
    uint64_t oldValue = 0; // as the time stamp began, while dirty
    uint64_t oldUnknown = 0;
    unsigned width = 1;
    bool numeric = true; // real and string variables have no bits
    bool dirty = false;
    int lastVar = -1; // the latest var of this code
};

struct VcdReader::Var
{
    int slot;
    int column;
    size_t signal;
    int sameSlot; // the var of the same code declared before it, or -1
};

enum class VcdReader::Mode : uint8_t
{
    Header,
    Body,
    Skip // a $comment (or other section) in the body, up to its $end
};

// Only these header sections are read; the others are skipped to their $end.
enum class VcdReader::Section : uint8_t
{
    None,
    Var,
    Scope,
    Upscope,
    EndDefinitions,
    Other
};

VcdReader::VcdReader(std::string displayName, VcdOptions options)
    : m_file(std::move(displayName)), m_options(std::move(options)), m_mode(Mode::Header),
      m_section(Section::None)
{
    // A reader is made per dump, and the fuzz target makes thousands a second: the table the
    // last reader of this thread gave back is taken as it is, all -1 again.
    if (SpareShortIds())
        m_shortIds = std::move(SpareShortIds());
    else
    {
        m_shortIds.reset(new int[kShortIds]);
        std::memset(m_shortIds.get(), 0xFF, kShortIds * sizeof(int)); // -1: no slot
    }
}

VcdReader::~VcdReader()
{
    for (int index : m_shortSet)
        m_shortIds[size_t(index)] = -1;
    if (!SpareShortIds())
        SpareShortIds() = std::move(m_shortIds);
}

std::unique_ptr<int[]>& VcdReader::SpareShortIds()
{
    static thread_local std::unique_ptr<int[]> spare;
    return spare;
}

bool VcdReader::Fail(const std::string& what)
{
    return FailAt(std::max<size_t>(m_line, 1), what);
}

bool VcdReader::FailAt(size_t line, const std::string& what)
{
    m_error = m_file + ":" + std::to_string(line) + ": " + what;
    return false;
}

bool VcdReader::AddLine(std::string_view line)
{
    ++m_line;
    const size_t n = line.size();
    // Most lines of a deep dump are one vector change, "b1010 !".
    if (m_mode == Mode::Body && !m_havePending && n >= 4 && (line[0] == 'b' || line[0] == 'B'))
    {
        const void* blank = std::memchr(line.data(), ' ', n);
        size_t at = blank ? size_t(static_cast<const char*>(blank) - line.data()) : n;
        std::string_view code =
            at < n ? std::string_view(line.data() + at + 1, n - at - 1) : std::string_view();
        if (!code.empty() && code.size() <= 3 && std::none_of(code.begin(), code.end(), IsSpace))
            return Change(code, std::string_view(line.data() + 1, at - 1), false);
    }
    const char* p = line.data();
    const char* const end = p + n;
    const char* const lastBlock = n >= 8 ? end - 8 : nullptr;
    while (true)
    {
        while (p != end && IsSpace(*p))
            ++p;
        if (p == end)
            break;
        const char* stop = TokenEnd(p, lastBlock, end);
        if (!Token(std::string_view(p, size_t(stop - p))))
            return false;
        p = stop;
    }
    // A section, or a value whose code is on a later line.
    if (m_mode == Mode::Header ? m_section != Section::None : m_havePending && !m_pendingSkip)
        KeepViews(line);
    return true;
}

// The views into the line that outlive it are copied, with those into earlier lines, to a buffer
// of the reader's own.
void VcdReader::KeepViews(std::string_view line)
{
    std::string_view* views[1 + std::size(m_words)];
    size_t count = 0;
    if (m_mode == Mode::Header)
    {
        views[count++] = &m_sectionName;
        for (size_t i = 0; i < std::min(m_wordCount, m_wordsRead); ++i)
            views[count++] = &m_words[i];
    }
    else
        views[count++] = &m_pendingBits;
    const auto inLine = [&](std::string_view v)
    {
        return !v.empty() && std::less_equal<>()(line.data(), v.data()) &&
               std::less<>()(v.data(), line.data() + line.size());
    };
    if (std::none_of(views, views + count, [&](const std::string_view* v) { return inLine(*v); }))
        return;
    size_t total = 0;
    for (size_t i = 0; i < count; ++i)
        total += views[i]->size();
    // Written to the spare buffer, as the views may be into the other; a swap keeps the bytes
    // where they are.
    std::vector<char>& kept = m_keptSpare;
    kept.resize(total);
    char* o = kept.data();
    for (size_t i = 0; i < count; ++i)
    {
        const size_t size = views[i]->size();
        if (size)
            std::memcpy(o, views[i]->data(), size);
        *views[i] = std::string_view(o, size);
        o += size;
    }
    m_kept.swap(kept);
}

bool VcdReader::Token(std::string_view token)
{
    switch (m_mode)
    {
    case Mode::Header:
        return HeaderToken(token);
    case Mode::Skip:
        if (Is(token, "$end"))
            m_mode = Mode::Body;
        return true;
    case Mode::Body:
        break;
    }
    return BodyToken(token);
}

bool VcdReader::HeaderToken(std::string_view token)
{
    if (m_section == Section::None)
    {
        if (token.front() != '$' || Is(token, "$end"))
            return Fail("\"" + std::string(token) + "\" where a $ keyword was expected");
        m_sectionName = token;
        m_section = Is(token, "$var")              ? Section::Var
                    : Is(token, "$scope")          ? Section::Scope
                    : Is(token, "$upscope")        ? Section::Upscope
                    : Is(token, "$enddefinitions") ? Section::EndDefinitions
                                                   : Section::Other;
        m_wordCount = 0;
        // Only $var and $scope read their words, and no more than a well-formed one has; of
        // the others, and past that, only the count matters.
        m_wordsRead = m_section == Section::Var ? 5 : m_section == Section::Scope ? 2 : 0;
        return true;
    }
    if (Is(token, "$end"))
        return EndSection();
    if (m_wordCount < m_wordsRead)
        m_words[m_wordCount] = token;
    ++m_wordCount;
    return true;
}

bool VcdReader::EndSection()
{
    const Section section = m_section;
    m_section = Section::None;
    switch (section)
    {
    case Section::Scope:
        if (m_wordCount != 2)
            return Fail("$scope needs a kind and a name");
        m_scopeStarts.push_back(m_scopePath.size());
        m_scopePath.append(m_words[1]);
        m_scopePath += '.';
        return true;
    case Section::Upscope:
        if (m_scopeStarts.empty())
            return Fail("$upscope outside any $scope");
        m_scopePath.resize(m_scopeStarts.back());
        m_scopeStarts.pop_back();
        return true;
    case Section::Var:
        return DefineVar();
    case Section::EndDefinitions:
        return EndDefinitions();
    default:
        // $date, $version, $timescale, $comment and others say nothing about the values.
        return true;
    }
}

bool VcdReader::DefineVar()
{
    // type [size] code reference [bit-select]: the size may be missing, and the bit-select
    // may be joined to the reference.
    const std::string_view* w = m_words;
    const size_t words = m_wordCount;
    bool sized;
    if (words == 3)
        sized = false;
    else if (words == 4)
        sized = w[3].front() != '[';
    else if (words == 5)
        sized = true;
    else
        return Fail("$var needs a type, a size, an identifier code and a name");
    const size_t at = sized ? 2 : 1;
    const std::string_view code = w[at];
    std::string_view reference = w[at + 1];
    std::string_view select = at + 2 < words ? w[at + 2] : std::string_view();
    if (select.empty())
    {
        size_t bracket = reference.find('[');
        if (bracket != std::string_view::npos && bracket > 0 && reference.back() == ']')
        {
            select = std::string_view(reference.data() + bracket, reference.size() - bracket);
            reference = std::string_view(reference.data(), bracket);
        }
    }
    int msb = 0, lsb = 0;
    bool hasRange = !select.empty();
    if (hasRange && !ParseSelect(select, msb, lsb))
    {
        return Fail("the bit-select \"" + std::string(select) + "\" of " + std::string(reference) +
                    " is not [MSB:LSB] or [BIT]");
    }
    unsigned rangeWidth = static_cast<unsigned>(std::abs(int64_t{msb} - lsb) + 1);
    unsigned width = rangeWidth;
    if (sized)
    {
        int size = 0;
        if (!ParseInt(w[1], size) || size < 1)
        {
            return Fail("the size \"" + std::string(w[1]) + "\" of " + std::string(reference) +
                        " is not a number of bits");
        }
        width = static_cast<unsigned>(size);
    }
    if (!hasRange || rangeWidth != width)
        msb = static_cast<int>(width) - 1, lsb = 0;
    const std::string_view type = w[0];
    bool numeric = !Is(type, "real") && !Is(type, "realtime") && !Is(type, "string");

    int slot = FindSlot(code);
    if (slot < 0)
    {
        slot = static_cast<int>(m_slots.size());
        Slot s;
        s.width = width;
        s.numeric = numeric;
        s.unknown = ChannelMask(std::min(width, 64u)); // x until the dump gives a value
        m_slots.push_back(s);
        int index = ShortIndex(code);
        if (index >= 0)
        {
            m_shortIds[size_t(index)] = slot;
            m_shortSet.push_back(index);
        }
        else
        {
            auto pos = std::lower_bound(m_longIds.begin(), m_longIds.end(), code,
                                        [](const auto& e, std::string_view k) { return e.first < k; });
            m_longIds.insert(pos, {std::string(code), slot});
        }
    }
    else if (m_slots[size_t(slot)].width != width || m_slots[size_t(slot)].numeric != numeric)
        return Fail("the identifier code " + std::string(code) +
                    " is declared again with another type or size");

    int column = -1;
    if (numeric && width <= 64)
    {
        // The same signal seen from another scope under the same name is one column: the
        // latest such var's, found among the vars of its code alone.
        for (int k = m_slots[size_t(slot)].lastVar; k >= 0 && column < 0; k = m_vars[size_t(k)].sameSlot)
        {
            if (m_signals[m_vars[size_t(k)].signal].name == reference)
                column = m_vars[size_t(k)].column;
        }
        if (column < 0)
            column = m_capture.AddColumn(ColumnName(reference), width);
    }
    Slot& owner = m_slots[size_t(slot)];
    m_vars.push_back(Var{slot, column, m_signals.size(), owner.lastVar});
    owner.lastVar = static_cast<int>(m_vars.size() - 1);
    // Its name is the reference, its select the bit-select.
    CaptureSignal& signal = m_signals.emplace_back();
    signal.name.assign(reference);
    signal.select.assign(select);
    signal.path.reserve(m_scopePath.size() + reference.size());
    signal.path.append(m_scopePath).append(reference);
    signal.msb = msb;
    signal.lsb = lsb;
    signal.width = width;
    signal.line = m_line;
    signal.column = column;
    return true;
}

int VcdReader::FindSlot(std::string_view id) const
{
    int index = ShortIndex(id);
    if (index >= 0)
        return m_shortIds[size_t(index)];
    auto pos = std::lower_bound(m_longIds.begin(), m_longIds.end(), id,
                                [](const auto& e, std::string_view k) { return e.first < k; });
    return pos != m_longIds.end() && pos->first == id ? pos->second : -1;
}

bool VcdReader::EndDefinitions()
{
    std::string_view wanted[2] = {"clk", "CLK"};
    size_t names = 2;
    if (!m_options.clock.empty())
        wanted[0] = m_options.clock, names = 1;
    for (std::string_view name : std::span(wanted, names))
    {
        const CaptureSignal* found = nullptr;
        std::string paths;
        for (const Var& v : m_vars)
        {
            const CaptureSignal& s = m_signals[v.signal];
            if (s.path != name && s.name != name)
                continue;
            if (found && m_clock != v.slot)
            {
                return Fail("two signals are named " + std::string(name) + " (" + found->path + " and " +
                            s.path + "); name the clock by its path with --clock");
            }
            found = &s;
            m_clock = v.slot;
        }
        if (!found)
            continue;
        if (found->width != 1 || !m_slots[size_t(m_clock)].numeric)
            return Fail("the clock " + std::string(name) + " is " + std::to_string(found->width) +
                        " bits wide; a clock is one bit");
        m_clockName = name;
        m_mode = Mode::Body;
        // One entry a column: an alias shares its first declaration's.
        for (const Var& v : m_vars)
        {
            if (v.column >= 0 && (m_sampled.empty() || v.column > m_sampled.back().column))
                m_sampled.push_back(v);
        }
        m_unknownSet.assign(m_sampled.size(), 0);
        return true;
    }
    if (!m_options.clock.empty())
        return Fail("no signal is named " + m_options.clock + " (--clock)");
    return Fail("no signal is named clk or CLK; name the clock with --clock");
}

bool VcdReader::BodyToken(std::string_view token)
{
    if (m_havePending)
    {
        m_havePending = false;
        if (m_pendingSkip)
        {
            if (FindSlot(token) < 0)
                return Fail("unknown identifier code " + std::string(token));
            return true;
        }
        return Change(token, m_pendingBits, false);
    }
    switch (token.front())
    {
    case '#':
        return Time(token);
    case '$':
        // The dump sections hold plain value changes; anything else is skipped to its $end.
        if (!Is(token, "$dumpvars") && !Is(token, "$dumpall") && !Is(token, "$dumpon") &&
            !Is(token, "$dumpoff") && !Is(token, "$end"))
            m_mode = Mode::Skip;
        return true;
    case 'b':
    case 'B':
        m_pendingBits = std::string_view(token.data() + 1, token.size() - 1); // kept by AddLine past the line
        m_pendingSkip = false;
        m_havePending = true;
        return true;
    case 'r':
    case 'R':
    case 's':
    case 'S':
        m_pendingSkip = true;
        m_havePending = true;
        return true;
    default:
        if (token.size() >= 2 && IsDigit(token.front()))
            return Change(std::string_view(token.data() + 1, token.size() - 1),
                          std::string_view(token.data(), 1), true);
        return Fail("\"" + std::string(token) + "\" is not a value change, a time or a $ keyword");
    }
}

bool VcdReader::Time(std::string_view token)
{
    uint64_t t = 0;
    auto [end, ec] = std::from_chars(token.data() + 1, token.data() + token.size(), t);
    if (token.size() < 2 || ec != std::errc() || end != token.data() + token.size())
        return Fail("\"" + std::string(token) + "\" is not a time");
    if (!m_haveTime)
    {
        // Values given before the first time stamp are the dump's first.
        EndStamp();
        m_haveTime = true;
        m_time = t;
        return true;
    }
    if (t < m_time)
        return Fail("time goes backwards: #" + std::to_string(t) + " after #" + std::to_string(m_time));
    if (t > m_time)
    {
        EndStamp();
        m_time = t;
    }
    return true;
}

bool VcdReader::Change(std::string_view id, std::string_view bits, bool scalar)
{
    int index = FindSlot(id);
    if (index < 0)
        return Fail("unknown identifier code " + std::string(id));
    Slot& slot = m_slots[size_t(index)];
    if (!slot.numeric)
        return true;
    if (bits.empty())
        return Fail("the value of " + std::string(id) + " has no digits");
    if (bits.size() > slot.width)
    {
        return Fail("the value " + std::string(scalar ? "" : "b") + std::string(bits) + " has " +
                    std::to_string(bits.size()) + " bits; its variable (code " + std::string(id) + ") has " +
                    std::to_string(slot.width));
    }
    uint64_t value = 0, unknown = 0;
    unsigned all = 0;
    const char* p = bits.data();
    const char* const end = p + bits.size();
    // Eight digits at a time while they are all 0 or 1: each byte's low bit, gathered into one.
    if (bits.size() >= 8)
    {
        for (const char* const lastBlock = end - 8; p <= lastBlock; p += 8)
        {
            uint64_t chunk;
            std::memcpy(&chunk, p, 8);
            if ((chunk & 0xFEFEFEFEFEFEFEFEull) != 0x3030303030303030ull)
                break;
            value = value << 8 | ((chunk & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56;
            unknown <<= 8;
        }
    }
    for (; p != end; ++p)
    {
        unsigned d = kDigits.code[uint8_t(*p)];
        all |= d;
        value = value << 1 | (d & 1);
        unknown = unknown << 1 | (d >> 1 & 1);
    }
    if (all == 0xFF)
        return Fail("\"" + std::string(bits) + "\" is not a value of 0, 1, x and z digits");
    if (slot.width > 64)
        return true; // checked, but no column holds it
    // A short value extends with 0, or with x or z when that is its first digit.
    if (kDigits.code[uint8_t(bits.front())] == 2)
        unknown |= ChannelMask(slot.width) & ~ChannelMask(static_cast<unsigned>(bits.size()));
    if (!slot.dirty)
    {
        slot.dirty = true;
        slot.oldValue = slot.value;
        slot.oldUnknown = slot.unknown;
        m_dirty.push_back(index);
    }
    slot.value = value;
    slot.unknown = unknown;
    return true;
}

void VcdReader::EndStamp()
{
    if (m_clock >= 0)
    {
        const Slot& clock = m_slots[size_t(m_clock)];
        if (clock.dirty)
        {
            uint64_t was = clock.oldValue & ~clock.oldUnknown & 1, now = clock.value & ~clock.unknown & 1;
            if (!m_clockLevelKnown)
                m_clockLevelKnown = true; // its first value only sets the level
            else if (was != now)
            {
                m_clockToggled = true;
                ClockEdge edge = now ? ClockEdge::Rise : ClockEdge::Fall;
                if (m_options.edge == ClockEdge::Both || m_options.edge == edge)
                    Sample();
            }
        }
    }
    for (int d : m_dirty)
        m_slots[size_t(d)].dirty = false;
    m_dirty.clear();
}

// One state: every signal as it was before this time stamp; the clock as the edge left it.
void VcdReader::Sample()
{
    const size_t state = m_capture.StateCount();
    for (size_t k = 0; k < m_sampled.size(); ++k)
    {
        const Var& v = m_sampled[k];
        const Slot& s = m_slots[size_t(v.slot)];
        bool before = s.dirty && v.slot != m_clock;
        uint64_t value = before ? s.oldValue : s.value;
        uint64_t unknown = before ? s.oldUnknown : s.unknown;
        m_capture.MutableColumn(size_t(v.column)).Append(value & ~unknown);
        // The column keeps only its first.
        if (unknown && !m_unknownSet[k])
        {
            m_unknownSet[k] = 1;
            m_capture.NoteUnknown(size_t(v.column), state, m_signals[v.signal].name);
        }
    }
    m_capture.SetStateCount(state + 1);
}

bool VcdReader::Finish(Capture& capture, std::vector<CaptureSignal>& signals)
{
    if (!m_error.empty())
        return false;
    if (m_mode == Mode::Header)
    {
        return Fail(m_section == Section::None
                        ? "the file ends before $enddefinitions"
                        : "the file ends inside " + std::string(m_sectionName) + ", before $enddefinitions");
    }
    if (m_havePending)
        return Fail("a value at the end of the file has no identifier code");
    EndStamp();
    if (m_capture.StateCount() == 0)
    {
        if (!m_clockToggled)
            return Fail("the clock " + m_clockName + " never toggles");
        return Fail(std::string("the clock ") + m_clockName + " has no " +
                    (m_options.edge == ClockEdge::Rise ? "rising" : "falling") + " edge");
    }
    for (size_t c = 0; c < m_capture.Columns().size(); ++c)
        m_capture.MutableColumn(c).ShrinkToFit();
    m_capture.SetSource(m_file);
    capture = std::move(m_capture);
    signals = std::move(m_signals);
    return true;
}

bool ParseVcdText(std::string_view text, const std::string& displayName, const VcdOptions& options,
                  Capture& capture, std::vector<CaptureSignal>& signals, std::string& error)
{
    VcdReader reader(displayName, options);
    return FeedText(
        text, reader, [&](VcdReader& r) { return r.Finish(capture, signals); }, error);
}

bool ReadVcdFile(const std::string& path, const VcdOptions& options, Capture& capture,
                 std::vector<CaptureSignal>& signals, std::string& error)
{
    return FeedFile(
        path, [&](const std::string& name) { return VcdReader(name, options); },
        [&](VcdReader& r) { return r.Finish(capture, signals); }, error);
}

} // namespace lahost
