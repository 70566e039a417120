/*
 * Turns a capture file, VCD or CSV, into a Capture whose columns are the ones the user's labels
 * ask for. ReadCapture parses the label texts, reads the file and hands the resulting list of
 * signals to ApplyLabels. That resolves each label part to a column index and bit range, builds
 * the label columns from the still untouched source columns, and only then removes hidden columns
 * and appends the new ones. CheckAttachedColumns works on a finished Capture and reports only on
 * the columns it is given. Failures come back as false with the text in error.
 */
#include "host/capture_input.h"

#include <platform/unicode.h>

#include <algorithm>
#include <charconv>

namespace lahost
{

namespace
{

bool EndsWith(const std::string& s, std::string_view tail)
{
    // The size test comes first because the unsigned subtraction would wrap for a string shorter
    // than the tail. The match is case sensitive.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool ParseBit(std::string_view text, int& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number that fits an int: "3x" stops early, "" and an overflowing
    // number fail, and "-1" parses but is refused by the sign test. value may already be changed
    // when this returns false.
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

// "two signals are named d (top.d[1] and top.d[0])": paths, with the bits when they alone differ.
std::string TwoSignals(const std::string& name, const CaptureSignal& a, const CaptureSignal& b,
                       std::string* first)
{
    bool same = a.path == b.path;
    std::string one = a.path + (same ? a.select : ""), other = b.path + (same ? b.select : "");
    if (first)
        *first = one;
    return "two signals are named " + name + " (" + one + " and " + other + ")";
}

// a + b == key, without building a + b.
bool JoinedEquals(const std::string& a, const std::string& b, std::string_view key)
{
    // Equal sizes are checked first, so both substr calls stay inside key; a start beyond its end
    // would throw.
    return key.size() == a.size() + b.size() && key.substr(0, a.size()) == a && key.substr(a.size()) == b;
}

// The labels' names, sorted, to be looked up.
using LabelNames = std::vector<std::string_view>;

// Binary search, so names must already be sorted; ApplyLabels sorts them before any lookup.
bool Named(const LabelNames& names, std::string_view name)
{
    return std::binary_search(names.begin(), names.end(), name);
}

// A part's bits [msb:lsb] as positions in its column's value (0 the least significant).
struct ResolvedPart
{
    size_t column;
    unsigned low;
    unsigned width;
    std::string signal;
};

// The signals a part names: whole by its full text (a single bit of a split bus, "data[3]"), or
// by its name or path without the bits. All of one column, or an error.
bool FindPartSignal(const std::vector<CaptureSignal>& signals, const LabelPart& part, bool& whole,
                    const CaptureSignal*& found, std::string& error)
{
    found = nullptr;
    // The first pass tries the text with its bits, so for "data[3]" a signal data whose own select
    // is "[3]" wins over bit 3 of a wider data. Only if that finds nothing does the second pass
    // look up plain "data". On success whole tells the caller which pass matched.
    for (int pass = 0; pass < 2 && !found; ++pass)
    {
        whole = pass == 0;
        if (whole && part.text == part.signal)
            continue; // no bits written: the second pass looks it up
        const std::string& key = whole ? part.text : part.signal;
        for (const CaptureSignal& s : signals)
        {
            bool match = whole ? !s.select.empty() && (JoinedEquals(s.name, s.select, key) ||
                                                       JoinedEquals(s.path, s.select, key))
                               : s.name == key || s.path == key;
            if (!match)
                continue;
            // Several signals may share one column; the first is kept and the others are no
            // conflict. Only a match in a different column makes the part ambiguous.
            if (found && found->column != s.column)
            {
                error = TwoSignals(key, *found, s, nullptr) + "; give the path of one";
                return false;
            }
            if (!found)
                found = &s;
        }
    }
    if (!found)
    {
        error = "no signal or column is named " + part.signal;
        return false;
    }
    // A negative column marks a signal that has no column in the capture. Refusing it here is what
    // makes the cast to size_t in ResolvePart valid.
    if (found->column < 0)
    {
        error = found->path + " is " + std::to_string(found->width) +
                " bits wide or not a bit vector; a label takes parts of at most 64 bits";
        return false;
    }
    return true;
}

// The value position of declared bit b: declared ranges run either way.
int Position(const CaptureSignal& s, int bit)
{
    // Bit 5 of [7:0] is at position 5 - 0 = 5, bit 5 of [0:7] at 7 - 5 = 2. A bit outside the
    // range gives a negative position or one past the width, which ResolvePart tests for.
    return s.msb >= s.lsb ? bit - s.lsb : s.lsb - bit;
}

bool ResolvePart(const std::vector<CaptureSignal>& signals, const LabelPart& part, ResolvedPart& out,
                 std::string& error)
{
    bool whole = false;
    const CaptureSignal* s = nullptr;
    if (!FindPartSignal(signals, part, whole, s, error))
        return false;
    out.column = static_cast<size_t>(s->column);
    out.signal = s->name;
    // After a whole match the written bits were part of the signal's name and are already used up,
    // so the part takes the full width, just as when no bits were written.
    if (whole || !part.hasBits)
    {
        out.low = 0;
        out.width = s->width;
        return true;
    }
    // With data[15:8], the part data[11:8] gives high 3 and low 0, so 4 bits from position 0 of
    // the column's value.
    int high = Position(*s, part.msb), low = Position(*s, part.lsb);
    int top = static_cast<int>(s->width) - 1;
    std::string range = s->name + "[" + std::to_string(s->msb) + ":" + std::to_string(s->lsb) + "]";
    // Both ends are checked before their order is, so low and high are known to lie in 0..top when
    // they are cast to unsigned below.
    for (int bit : {part.msb, part.lsb})
    {
        int at = Position(*s, bit);
        if (at < 0 || at > top)
        {
            error = "bit " + std::to_string(bit) + " is outside " + range;
            return false;
        }
    }
    // On data[7:0] the part data[0:3] gives high 0 and low 3 and is refused rather than reversed.
    // A single bit has high equal to low and passes.
    if (high < low)
    {
        error = part.text + " names its bits least significant first; " + range + " runs the other way";
        return false;
    }
    out.low = static_cast<unsigned>(low);
    out.width = static_cast<unsigned>(high - low + 1);
    return true;
}

// CSV columns described as signals: each its own name, bits [channels-1:0].
std::vector<CaptureSignal> ColumnSignals(const Capture& capture)
{
    // select stays empty, so the first pass of FindPartSignal never matches a CSV column; its
    // parts are found by name alone. column is the index at this moment and holds only until
    // columns are removed.
    std::vector<CaptureSignal> signals;
    for (size_t i = 0; i < capture.Columns().size(); ++i)
    {
        const CaptureColumn& c = capture.Columns()[i];
        CaptureSignal s;
        s.name = s.path = Utf16ToUtf8(c.Name());
        s.msb = static_cast<int>(c.Channels()) - 1;
        s.width = c.Channels();
        s.column = static_cast<int>(i);
        signals.push_back(std::move(s));
    }
    return signals;
}

} // namespace

bool ParseLabelDefinition(const std::string& text, LabelDefinition& definition, std::string& error)
{
    // Starts from a fresh definition, so parts of an earlier parse cannot remain. After a failure
    // it may hold the parts read so far.
    definition = LabelDefinition{};
    definition.text = text;
    auto fail = [&](const std::string& what)
    {
        error = "--label \"" + text + "\": " + what;
        return false;
    };
    size_t eq = text.find('=');
    // The first '=' ends the name; a later one belongs to the parts. An empty name is refused
    // here.
    if (eq == std::string::npos || eq == 0)
        return fail("write NAME=PART[,PART...]");
    definition.name = text.substr(0, eq);
    std::string_view rest(text);
    rest.remove_prefix(eq + 1);
    // Each round takes the text up to the next comma, or all that is left. "A=", "A=x," and
    // "A=x,,y" all meet an empty part and fail, so a definition that parses has at least one part,
    // which ApplyLabels relies on when it calls front().
    while (true)
    {
        size_t comma = rest.find(',');
        std::string_view p = rest.substr(0, comma);
        if (p.empty())
            return fail("an empty part");
        LabelPart part;
        part.text = part.signal = std::string(p);
        if (p.back() == ']')
        {
            // The last '[' is taken, so "mem[2][7:0]" splits into the signal "mem[2]" and bits
            // 7:0. The count drops both brackets: "d[3:0]" has size 6 and open 1, leaving 3
            // characters.
            size_t open = p.rfind('[');
            std::string_view bits =
                open == std::string_view::npos ? p : p.substr(open + 1, p.size() - open - 2);
            size_t colon = bits.find(':');
            bool ok = open != std::string_view::npos && open > 0 &&
                      (colon == std::string_view::npos ? ParseBit(bits, part.msb)
                                                       : ParseBit(bits.substr(0, colon), part.msb) &&
                                                             ParseBit(bits.substr(colon + 1), part.lsb));
            if (!ok)
                return fail("\"" + std::string(p) + "\": bits are written [MSB:LSB] or [BIT]");
            // A single bit is the range from itself to itself, so later code needs no separate
            // case for it.
            if (colon == std::string_view::npos)
                part.lsb = part.msb;
            part.hasBits = true;
            part.signal = std::string(p.substr(0, open));
        }
        definition.parts.push_back(std::move(part));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return true;
}

namespace
{

// Each label's parts found among the signals, at most 64 channels in all.
bool ResolveLabels(const std::string& file, const std::vector<CaptureSignal>& signals,
                   const std::vector<LabelDefinition>& labels,
                   std::vector<std::vector<ResolvedPart>>& resolved, std::string& error)
{
    // Indexed like labels: resolved[l] holds the parts of labels[l] in written order.
    resolved.assign(labels.size(), {});
    for (size_t l = 0; l < labels.size(); ++l)
    {
        unsigned total = 0;
        for (const LabelPart& part : labels[l].parts)
        {
            ResolvedPart r;
            std::string why;
            if (!ResolvePart(signals, part, r, why))
            {
                error = file + ": --label \"" + labels[l].text + "\": " + why;
                return false;
            }
            total += r.width;
            resolved[l].push_back(std::move(r));
        }
        // A label's value is gathered in one uint64_t, so BuildLabelColumn depends on this limit.
        if (total > 64)
        {
            error = file + ": --label \"" + labels[l].text + "\": its parts are " + std::to_string(total) +
                    " channels wide; a label has at most 64";
            return false;
        }
    }
    return true;
}

// Two signals of one name: the add-in could attach either; a label must choose. The first such
// signal in the file is told, with the first of its name.
bool CheckSignalsChosen(const std::string& file, const std::vector<CaptureSignal>& signals,
                        const LabelNames& names, std::string& error)
{
    // The signals by name, each name's in the file's order: no map of copied names to build.
    std::vector<size_t> order;
    for (size_t i = 0; i < signals.size(); ++i)
    {
        // Signals without a column cannot be attached, and a name that a label defines is already
        // decided by that label, so neither can clash.
        if (signals[i].column >= 0 && !Named(names, signals[i].name))
            order.push_back(i);
    }
    // Equal names are ordered by index, which puts the earliest signal of the file at the front of
    // its group.
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b)
              { return signals[a].name != signals[b].name ? signals[a].name < signals[b].name : a < b; });
    size_t clash = SIZE_MAX, clashFirst = 0;
    // Walks the groups of equal names. Within a group the indexes rise, so the first signal with
    // another column is that group's earliest clash. If a stands at 2 and 9 and d at 4 and 7, the
    // clashes are 9 and 7, and d is reported.
    for (size_t g = 0; g < order.size();)
    {
        const CaptureSignal& first = signals[order[g]];
        size_t next = g + 1;
        bool found = false;
        for (; next < order.size() && signals[order[next]].name == first.name; ++next)
        {
            if (!found && signals[order[next]].column != first.column)
            {
                found = true;
                if (order[next] < clash)
                    clash = order[next], clashFirst = order[g];
            }
        }
        g = next;
    }
    if (clash == SIZE_MAX)
        return true;
    const CaptureSignal& s = signals[clash];
    std::string firstPath;
    std::string two = TwoSignals(s.name, signals[clashFirst], s, &firstPath);
    // firstPath is the text TwoSignals shows for the first signal, with its bits when the paths
    // are equal, so the suggested label names that one signal.
    error = file + ":" + std::to_string(s.line) + ": " + two + "; choose one with --label " + s.name + "=" +
            firstPath;
    return false;
}

// A label's column, most significant part first; a part's fault or unknown bits are the label's,
// the earliest of them.
CaptureColumn BuildLabelColumn(const Capture& capture, const std::string& name,
                               const std::vector<ResolvedPart>& parts, ColumnFault& fault,
                               ColumnUnknown& unknown)
{
    unsigned channels = 0;
    for (const ResolvedPart& r : parts)
        channels += r.width;
    CaptureColumn column(Utf8ToUtf16(name), channels);
    const size_t states = capture.StateCount();
    column.Reserve(states);
    for (size_t s = 0; s < states; ++s)
    {
        uint64_t value = 0;
        for (const ResolvedPart& r : parts)
        {
            // Shifts the part down to position 0; the mask below then drops the bits above it.
            // Parts 0xA of 4 bits and 0x5C of 8 bits give 0xA << 8 | 0x5C = 0xA5C.
            uint64_t bits = capture.Columns()[r.column].Get(s) >> r.low;
            // Shifting a uint64_t by 64 is undefined, hence the test. A part that wide is the
            // label's only one, so there is no earlier value to lose.
            value = (r.width >= 64 ? 0 : value << r.width) | (bits & ChannelMask(r.width));
        }
        column.Append(value);
    }
    // Faults and unknowns are kept per source column, so one counts for the label even if it lies
    // in bits the part does not take. An empty message means no fault yet, and a state of SIZE_MAX
    // no unknown.
    for (const ResolvedPart& r : parts)
    {
        if (const ColumnFault* f = capture.Fault(r.column);
            f && (fault.message.empty() || f->line < fault.line))
            fault = *f;
        if (const ColumnUnknown* u = capture.Unknown(r.column); u && u->state < unknown.state)
            unknown = *u;
    }
    return column;
}

} // namespace

bool ApplyLabels(Capture& capture, const std::vector<CaptureSignal>& signals,
                 const std::vector<LabelDefinition>& labels, std::string& error)
{
    const std::string& file = capture.Source();
    std::vector<std::vector<ResolvedPart>> resolved;
    if (!ResolveLabels(file, signals, labels, resolved, error))
        return false;
    // Views into the labels' own strings, so labels must outlive names and stay unchanged.
    LabelNames names;
    for (const LabelDefinition& l : labels)
        names.push_back(l.name);
    std::sort(names.begin(), names.end());
    if (!CheckSignalsChosen(file, signals, names, error))
        return false;

    // Everything that can return an error is done by now, so a refused label leaves the capture's
    // columns as they were read. All labels are built before any column is removed, since the
    // resolved parts hold column indexes and several labels may use the same column.
    std::vector<CaptureColumn> built;
    std::vector<ColumnFault> faults(labels.size());
    std::vector<ColumnUnknown> unknowns(labels.size());
    for (size_t l = 0; l < labels.size(); ++l)
        built.push_back(BuildLabelColumn(capture, labels[l].name, resolved[l], faults[l], unknowns[l]));
    // A label hides the columns of its name; a rename also takes the old name away.
    std::vector<uint8_t> hidden(capture.Columns().size());
    std::string utf8;
    for (size_t c = 0; c < capture.Columns().size(); ++c)
    {
        // An ASCII name is its own UTF-8.
        const std::u16string& name = capture.Columns()[c].Name();
        if (std::all_of(name.begin(), name.end(), [](char16_t u) { return u < 0x80; }))
        {
            utf8.resize(name.size());
            std::transform(name.begin(), name.end(), utf8.begin(), [](char16_t u) { return char(u); });
        }
        else
            utf8 = Utf16ToUtf8(name);
        hidden[c] = Named(names, utf8);
    }
    for (size_t l = 0; l < labels.size(); ++l)
    {
        // A rename is one part that covers its whole column. For an 8-bit data, "x=data" and
        // "x=data[7:0]" both hide data, while "x=data[3:0]" leaves it in place.
        const ResolvedPart& r = resolved[l].front();
        if (resolved[l].size() == 1 && r.low == 0 && r.width == capture.Columns()[r.column].Channels())
            hidden[r.column] = 1;
    }
    // Runs from the back because removing a column shifts the indexes of those after it, which
    // would put hidden out of step.
    for (size_t c = hidden.size(); c-- > 0;)
    {
        if (hidden[c])
            capture.RemoveColumn(c);
    }
    for (size_t l = 0; l < built.size(); ++l)
    {
        // Added after the removals, so the index returned stays right for the notes below. They
        // carry the source columns' problems over to the label, where CheckAttachedColumns finds
        // them.
        size_t at = capture.AddColumn(std::move(built[l]));
        if (!faults[l].message.empty())
            capture.NoteFault(at, faults[l].line, faults[l].message);
        if (unknowns[l].state != SIZE_MAX)
            capture.NoteUnknown(at, unknowns[l].state, unknowns[l].signal);
    }
    return true;
}

bool ReadCapture(const CaptureInput& input, Capture& capture, std::string& error)
{
    // Labels are parsed before the file is opened, so a misspelt one is reported without reading
    // the capture.
    std::vector<LabelDefinition> labels(input.labels.size());
    for (size_t i = 0; i < labels.size(); ++i)
    {
        if (!ParseLabelDefinition(input.labels[i], labels[i], error))
            return false;
    }
    // A format given explicitly wins over the file name. By name, only the exact ending ".vcd"
    // selects VCD; everything else is read as CSV.
    bool vcd = input.format == CaptureInput::Format::Vcd ||
               (input.format == CaptureInput::Format::ByName && EndsWith(input.path, ".vcd"));
    std::vector<CaptureSignal> signals;
    if (vcd)
    {
        if (!ReadVcdFile(input.path, input.vcd, capture, signals, error))
            return false;
    }
    else
    {
        // VCD options on a CSV file are an error rather than silently ignored.
        if (input.vcdOptionsGiven)
        {
            error = input.path + ": --clock and --edge are for VCD captures; this one is read as CSV";
            return false;
        }
        CaptureReadOptions options;
        options.allColumnsNumeric = !input.onlyAttachedColumnsNumeric;
        if (!ReadCaptureFile(input.path, capture, error, options))
            return false;
        signals = ColumnSignals(capture);
    }
    // Called even without labels, because signals that share a name but not a column must still be
    // refused.
    return ApplyLabels(capture, signals, labels, error);
}

// Picks the fault with the lowest line and the unknown with the lowest state among the attached
// columns. Names the capture lacks are skipped here without an error. An unknown only warns while
// a fault fails the check, and both texts can be set by the same call.
bool CheckAttachedColumns(const Capture& capture, const std::vector<std::u16string>& attached,
                          std::string& error, std::string& warning)
{
    const ColumnFault* fault = nullptr;
    const ColumnUnknown* unknown = nullptr;
    for (const std::u16string& name : attached)
    {
        int column = capture.FindColumn(name);
        if (column < 0)
            continue;
        const ColumnFault* f = capture.Fault(size_t(column));
        if (f && (!fault || f->line < fault->line))
            fault = f;
        const ColumnUnknown* u = capture.Unknown(size_t(column));
        if (u && (!unknown || u->state < unknown->state))
            unknown = u;
    }
    // warning is reset on each call, while error is written only on failure and otherwise keeps
    // what it held.
    warning.clear();
    if (unknown)
    {
        warning = capture.Source() + ": warning: " + unknown->signal + " is x or z at state " +
                  std::to_string(unknown->state) + "; such bits read as 0";
    }
    if (fault)
    {
        error = fault->message;
        return false;
    }
    return true;
}

} // namespace lahost
