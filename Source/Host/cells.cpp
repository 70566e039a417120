// The label and cell store: which labels there are, and the value, validity, width and text of
// every cell the add-in reads or writes. Reads and writes are array indexing on line 0 and a
// search among the few cells of further lines; they run for every decoded state.
#include "host/host.h"

#include "store.h"

#include <platform/unicode.h>

#include <algorithm>
#include <cstddef>

namespace lahost
{

// Gives the add-in a handle to a capture column. A name that is already an input label keeps its
// handle, so attaching twice makes no second label. False means the name belongs to a label the
// add-in created, or the capture has no such column.
bool Host::AttachInput(const std::u16string& name, DWORD& handle)
{
    handle = LabelHandle(name);
    if (handle && m_labels[handle - 1].kind != LabelKind::Input)
        return false; // the add-in's own label, not a capture column
    if (!handle)
    {
        int column = m_capture.FindColumn(name);
        // Without a capture, an unknown name becomes a 32-channel column of no states.
        if (column < 0 && !m_hasCapture)
            column = m_capture.AddEmptyColumn(name, 32);
        if (column < 0)
            return false;
        handle = AddLabel(name, LabelKind::Input, m_capture.Columns()[size_t(column)].Channels(), column);
    }
    m_labels[handle - 1].released = false;
    m_hot[handle - 1].released = false;
    return true;
}

bool Host::CanCreate(const std::u16string& name) const
{
    return !name.empty() && !IsRefusedLabel(name) && LabelHandle(name) == 0 && m_capture.FindColumn(name) < 0;
}

// Appends one entry each to m_labels, m_data and m_hot, which must stay in step: handle n is entry
// n - 1 in all of them. Returns 0 when no label was made. The column matters only for input
// labels.
DWORD Host::AddLabel(std::u16string name, LabelKind kind, unsigned channels, int column)
{
    if (m_stream)
    {
        // The listing's columns are set once its first rows are out.
        Fail("internal error: the add-in made the label \"" + Utf16ToUtf8(name) +
             "\" while the listing was being written");
        return 0;
    }
    DWORD handle = static_cast<DWORD>(m_labels.size() + 1);
    m_labels.push_back(LabelInfo{handle, name, kind, channels, false});
    LabelData data;
    data.kind = kind;
    data.channels = channels;
    data.column = column;
    if (kind == LabelKind::Value)
        data.values.Assign(m_states);
    else if (kind == LabelKind::Text)
        data.texts.resize(m_states);
    if (kind != LabelKind::Input)
        data.created = static_cast<int>(m_createdCount++);
    // m_data has not grown yet, so its size is the index this label is about to get.
    if (kind == LabelKind::Value)
        m_valueLabels.push_back(m_data.size());
    HotLabel hot;
    hot.kind = kind;
    if (kind == LabelKind::Value)
    {
        // The fast path sees cells as bytes, a stride and a mask. That suits a value cell only
        // while the value fills the first four of its eight bytes: an eight-byte load then stays
        // inside the cell, and the 32-bit mask drops what follows the value.
        static_assert(sizeof(ValueCell) == 8 && offsetof(ValueCell, value) == 0);
        hot.values = data.values.data();
        hot.cells = reinterpret_cast<const uint8_t*>(hot.values);
        hot.stride = sizeof(ValueCell);
        hot.mask = UINT32_MAX;
        hot.wordStates = data.values.size();
    }
    m_hot.push_back(hot);
    m_hotCount = m_hot.size();
    // The pointer in hot.values survives this move, since ZeroedStates hands over its array
    // instead of copying it. The LabelData objects themselves may move when m_data grows, so the
    // loop below sets the more pointer of every value label again.
    m_data.push_back(std::move(data));
    // A column added for a host without capture may have moved the others.
    for (size_t i = 0; i < m_hot.size(); ++i)
    {
        if (m_data[i].kind == LabelKind::Value)
            m_hot[i].more = &m_data[i].moreValues;
        if (m_data[i].kind != LabelKind::Input)
            continue;
        const CaptureColumn& column = m_capture.Columns()[static_cast<size_t>(m_data[i].column)];
        HotLabel& hot = m_hot[i];
        hot.cells = column.Cells();
        hot.stride = column.ByteWidth();
        hot.mask = ChannelMask(8 * column.ByteWidth());
        // The states whose value starts at least a word before the column's end.
        const size_t bytes = column.CellBytes();
        // Ten 4-byte values in exactly 40 bytes give (40 - 8) / 4 + 1 = 9: an eight-byte load of
        // the tenth, at byte 36, would pass the end. With 8 bytes of slack the result is 11, which
        // the next line cuts to the 10 states there are.
        hot.wordStates = bytes < 8 ? 0 : (bytes - 8) / hot.stride + 1;
        hot.wordStates = std::min(hot.wordStates, column.Size());
    }
    return handle;
}

// Only marks the label. Its cells and its place in the lists stay, so other handles keep their
// meaning and GetValueCell, GetInputValue and GetText can still read it.
bool Host::Release(DWORD handle)
{
    LabelData* data = Resolve(handle);
    if (!data)
        return false;
    m_hot[handle - 1].released = true;
    m_labels[handle - 1].released = true;
    return true;
}

bool Host::AddSymbol(LabelSymbol symbol)
{
    if (!FindLabel(symbol.label))
        return false;
    if (m_stream)
        return Fail("internal error: the add-in gave the label " + std::to_string(symbol.label) +
                    " a symbol while the listing was being written");
    m_symbols.push_back(std::move(symbol));
    return true;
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

// Finds released labels too: AttachInput needs that to bring one back under its old handle, and
// CanCreate to keep its name taken.
DWORD Host::LabelHandle(std::u16string_view name) const
{
    for (const auto& l : m_labels)
        if (l.name == name)
            return l.handle;
    return 0;
}

bool Host::GrantLine()
{
    if (m_current >= m_extraLines.size() ||
        unsigned(m_extraLines[m_current]) + 1 > std::min(m_options.lastLine, 256u))
        return false;
    ++m_extraLines[m_current];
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

// Keeps the first error and drops later ones. The result is always false, so callers can fail and
// return in one statement.
bool Host::Fail(std::string error)
{
    if (m_error.empty())
        m_error = std::move(error);
    return false;
}

bool Host::Listed(const char* what, size_t state, DWORD line)
{
    std::string lookBack = LookBack() == kWholeCapture ? std::string("the whole capture")
                                                       : std::to_string(LookBack()) + " states";
    return Fail(std::string("internal error: the add-in ") + what + " line " + std::to_string(line) +
                " of state " + std::to_string(m_capture.StateNumber(state)) +
                " after its row had been listed (the listing's look-back is " + lookBack + ")");
}

// The handle must be valid, as it indexes m_data unchecked. An input label gives the same value on
// every existing line of a state.
bool Host::ReadCell(DWORD handle, size_t state, DWORD line, uint64_t& value, uint64_t* second)
{
    LabelData& data = m_data[handle - 1];
    if (!LineExists(state, line))
        return false;
    if (second)
    {
        // Second words are stored only where they are not zero, so a missing entry means 0.
        const uint64_t* high =
            data.secondWords.Empty() ? nullptr : data.secondWords.Find(CellKey(state, line));
        *second = high ? *high : 0;
    }
    switch (data.kind)
    {
    case LabelKind::Input:
        value = m_capture.Columns()[static_cast<size_t>(data.column)].Get(state);
        return true;
    case LabelKind::Value:
    {
        if (line != 0 && state < m_listedEnd)
            return Listed("read", state, line);
        const ValueCell* cell = FindCell(data, state, line, false);
        value = cell ? cell->value : 0; // not yet written: 0
        return true;
    }
    case LabelKind::Text:
        return false;
    }
    return false;
}

// Meant for value labels: neither the handle nor the kind is checked here. The cell takes the low
// 32 bits of value; the second word goes into a map of its own.
bool Host::WriteCell(DWORD handle, size_t state, DWORD line, uint64_t value, uint64_t second)
{
    LabelData& data = m_data[handle - 1];
    if (!LineExists(state, line))
        return false;
    // Rows before m_listedEnd have already gone out, so a change to them could no longer show in
    // the listing.
    if (state < m_listedEnd)
        return Listed("wrote", state, line);
    ValueCell* cell = FindCell(data, state, line, true);
    cell->value = static_cast<uint32_t>(value);
    cell->flags |= kWritten;
    // A write replaces the whole value: a narrower one leaves no second word behind.
    if (second != 0)
    {
        data.secondWords.Get(CellKey(state, line)) = second;
        // Stays set even if the erase below removes the last second word, so it means that there
        // may be one.
        m_hot[handle - 1].secondWords = true;
    }
    else if (!data.secondWords.Empty())
        data.secondWords.Erase(CellKey(state, line));
    return true;
}

bool Host::WriteFlag(DWORD handle, size_t state, DWORD line, bool valid, const DWORD* width)
{
    if (!LineExists(state, line))
        return false;
    if (state < m_listedEnd)
        return Listed("marked", state, line);
    SetFlag(*FindCell(m_data[handle - 1], state, line, true), valid, width);
    return true;
}

bool Host::WriteText(DWORD handle, std::u16string_view text, DWORD line)
{
    LabelData* data = Resolve(handle);
    size_t state;
    // Target must run before LineExists, because it fills in the state that LineExists checks.
    if (!data || data->kind != LabelKind::Text || !Target(0, state) || !LineExists(state, line))
        return false;
    if (m_stream)
        return StreamText(*data, text, line);
    return WriteKeptText(*data, state, text, line);
}

bool Host::WriteKeptText(LabelData& data, size_t state, std::u16string_view text, DWORD line)
{
    TextRef* slot = line == 0 ? &data.texts[state] : &data.moreTexts.Get(CellKey(state, line));
    // A length of UINT32_MAX marks a slot without text. The new text is measured against the
    // present one, not the first: after 10 characters and then 4, a text of 8 gets a new place.
    if (slot->length != UINT32_MAX && slot->length >= text.size())
    {
        // A rewrite that fits reuses its place, so a state written twice costs no more.
        std::copy(text.begin(), text.end(), data.pool[slot->chunk].begin() + slot->offset);
        slot->length = static_cast<uint32_t>(text.size());
        return true;
    }
    // The places are 32-bit: beyond that, or a lower test capacity, the text is refused.
    const uint64_t capacity = std::min<uint64_t>(m_options.textCapacity, UINT32_MAX - 1);
    // poolChars also counts places that longer rewrites have left behind. data must be an element
    // of m_data, since its position there finds the name for the message.
    if (data.poolChars + text.size() > capacity)
        return Fail("capacity: the host holds at most " + std::to_string(capacity) +
                    " characters of text per label; \"" + Utf16ToUtf8(m_labels[&data - m_data.data()].name) +
                    "\" reached it at state " + std::to_string(m_capture.StateNumber(state)));
    // A text never spans two chunks; if the last one lacks room, its remainder stays unused.
    if (data.pool.empty() || data.pool.back().capacity() - data.pool.back().size() < text.size())
    {
        // Chunks never move, so texts keep their places; they start small, since a short capture
        // needs little, and double up to a million characters.
        constexpr size_t kFirstChunk = size_t{1} << 12, kChunk = size_t{1} << 20;
        // The first chunk has 4,096 characters, the eighth 524,288 and each later one 1,048,576,
        // or more if the text itself is longer.
        const size_t size = data.pool.size() >= 8 ? kChunk : kFirstChunk << data.pool.size();
        data.pool.emplace_back();
        data.pool.back().reserve(std::max(size, text.size()));
    }
    std::u16string& chunk = data.pool.back();
    *slot = TextRef{static_cast<uint32_t>(data.pool.size() - 1), static_cast<uint32_t>(chunk.size()),
                    static_cast<uint32_t>(text.size())};
    // Must follow the slot's assignment, which takes the chunk's length before the append as the
    // text's offset.
    chunk.append(text);
    data.poolChars += text.size();
    return true;
}

const Host::ValueCell* Host::GetValueCell(DWORD handle, size_t state, unsigned line) const
{
    if (handle < 1 || handle > m_data.size() || state >= m_states)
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
    if (handle < 1 || handle > m_data.size() || state >= m_states)
        return false;
    const LabelData& data = m_data[handle - 1];
    if (data.kind != LabelKind::Input)
        return false;
    value = m_capture.Columns()[size_t(data.column)].Get(state);
    return true;
}

// A written empty text gives true and an empty view; a slot never written gives false. The view
// points into the pool, so a later rewrite in place changes the characters under it.
bool Host::GetText(DWORD handle, size_t state, unsigned line, std::u16string_view& text) const
{
    if (handle < 1 || handle > m_data.size() || state >= m_states)
        return false;
    const LabelData& data = m_data[handle - 1];
    if (data.kind != LabelKind::Text || data.texts.empty())
        return false;
    const TextRef* ref = line == 0 ? &data.texts[state] : data.moreTexts.Find(CellKey(state, line));
    if (!ref || ref->length == UINT32_MAX)
        return false;
    text = std::u16string_view(data.pool[ref->chunk]).substr(ref->offset, ref->length);
    return true;
}

} // namespace lahost
