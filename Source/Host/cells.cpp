// The label and cell store: which labels there are, and the value, validity, width and text of
// every cell the add-in reads or writes. Reads and writes are array indexing on line 0 and a
// search among the few cells of further lines; they run for every decoded state.
#include "host/host.h"

#include <algorithm>

namespace lahost
{

namespace
{

uint64_t CellKey(size_t state, DWORD line)
{
    return (static_cast<uint64_t>(state) << 9) | line;
}

} // namespace

bool Host::AttachInput(const std::u16string& name, DWORD& handle)
{
    handle = LabelHandle(name);
    if (handle && m_labels[handle - 1].kind != LabelKind::Input)
        return false; // the add-in's own label, not a capture column
    if (!handle)
    {
        int column = m_capture.FindColumn(name);
        if (column < 0 && !m_hasCapture)
            column = m_capture.AddEmptyColumn(name, 32);
        if (column < 0)
            return false;
        handle = AddLabel(name, LabelKind::Input, m_capture.Columns()[size_t(column)].Channels(), column);
    }
    m_labels[handle - 1].released = false;
    return true;
}

bool Host::CanCreate(const std::u16string& name) const
{
    return !name.empty() && !IsRefusedLabel(name) && LabelHandle(name) == 0 && m_capture.FindColumn(name) < 0;
}

DWORD Host::AddLabel(std::u16string name, LabelKind kind, unsigned channels, int column)
{
    DWORD handle = static_cast<DWORD>(m_labels.size() + 1);
    m_labels.push_back(LabelInfo{handle, name, kind, channels, false});
    LabelData data;
    data.kind = kind;
    data.channels = channels;
    data.column = column;
    if (kind == LabelKind::Value)
        data.values.resize(m_capture.StateCount());
    else if (kind == LabelKind::Text)
        data.texts.resize(m_capture.StateCount());
    m_data.push_back(std::move(data));
    return handle;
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

DWORD Host::LabelHandle(std::u16string_view name) const
{
    for (const auto& l : m_labels)
        if (l.name == name)
            return l.handle;
    return 0;
}

Host::LabelData* Host::Resolve(DWORD handle)
{
    if (handle < 1 || handle > m_labels.size() || m_labels[handle - 1].released)
        return nullptr;
    return &m_data[handle - 1];
}

bool Host::Target(LONG offset, size_t& state) const
{
    int64_t t = static_cast<int64_t>(m_current) + offset;
    if (t < 0 || static_cast<uint64_t>(t) >= m_capture.StateCount())
        return false;
    state = static_cast<size_t>(t);
    return true;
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

bool Host::ReadLabel(DWORD handle, LONG offset, DWORD line, uint64_t& value, uint64_t* second)
{
    LabelData* data = Resolve(handle);
    size_t state;
    if (!data || !Target(offset, state) || !LineExists(state, line))
        return false;
    switch (data->kind)
    {
    case LabelKind::Input:
        value = m_capture.Columns()[size_t(data->column)].Get(state);
        if (second)
            *second = 0;
        return true;
    case LabelKind::Value:
    {
        const ValueCell* cell = FindCell(*data, state, line, false);
        value = cell ? cell->value : 0; // not yet written: 0
        if (second)
        {
            const uint64_t* high = data->secondWords.Find(CellKey(state, line));
            *second = high ? *high : 0;
        }
        return true;
    }
    case LabelKind::Text:
        return false;
    }
    return false;
}

bool Host::WriteLabel(DWORD handle, uint64_t value, uint64_t second, LONG offset, DWORD line)
{
    LabelData* data = Resolve(handle);
    size_t state;
    if (!data || data->kind != LabelKind::Value || offset > 0 || !Target(offset, state) ||
        !LineExists(state, line))
        return false;
    ValueCell* cell = FindCell(*data, state, line, true);
    cell->value = static_cast<uint32_t>(value);
    cell->flags |= kWritten;
    // A write replaces the whole value: a narrower one leaves no second word behind.
    if (second != 0)
        data->secondWords.Get(CellKey(state, line)) = second;
    else if (!data->secondWords.Empty())
        data->secondWords.Erase(CellKey(state, line));
    return true;
}

bool Host::WriteCellFlag(DWORD handle, LONG offset, DWORD line, bool valid, const DWORD* width)
{
    LabelData* data = Resolve(handle);
    size_t state;
    if (!data || data->kind != LabelKind::Value || offset > 0 || !Target(offset, state) ||
        !LineExists(state, line))
        return false;
    ValueCell* cell = FindCell(*data, state, line, true);
    if (width)
    {
        cell->width = static_cast<uint8_t>(std::min<DWORD>(*width, 255));
        cell->flags |= kWidthSet;
    }
    else if (valid)
        cell->flags &= static_cast<uint8_t>(~kInvalid);
    else
        cell->flags |= kInvalid;
    return true;
}

bool Host::WriteText(DWORD handle, std::u16string_view text, DWORD line)
{
    LabelData* data = Resolve(handle);
    size_t state;
    if (!data || data->kind != LabelKind::Text || !Target(0, state) || !LineExists(state, line))
        return false;
    if (data->pool.size() + text.size() >= UINT32_MAX)
        return false;
    TextRef ref{static_cast<uint32_t>(data->pool.size()), static_cast<uint32_t>(text.size())};
    TextRef* slot = line == 0 ? &data->texts[state] : &data->moreTexts.Get(CellKey(state, line));
    if (slot->length != UINT32_MAX && slot->length >= text.size())
    {
        // A rewrite that fits reuses its place, so a state written twice costs no more.
        std::copy(text.begin(), text.end(), data->pool.begin() + slot->offset);
        slot->length = ref.length;
        return true;
    }
    data->pool.append(text);
    *slot = ref;
    return true;
}

const Host::ValueCell* Host::GetValueCell(DWORD handle, size_t state, unsigned line) const
{
    if (handle < 1 || handle > m_data.size() || state >= m_capture.StateCount())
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
    if (handle < 1 || handle > m_data.size() || state >= m_capture.StateCount())
        return false;
    const LabelData& data = m_data[handle - 1];
    if (data.kind != LabelKind::Input)
        return false;
    value = m_capture.Columns()[size_t(data.column)].Get(state);
    return true;
}

bool Host::GetText(DWORD handle, size_t state, unsigned line, std::u16string_view& text) const
{
    if (handle < 1 || handle > m_data.size() || state >= m_capture.StateCount())
        return false;
    const LabelData& data = m_data[handle - 1];
    if (data.kind != LabelKind::Text)
        return false;
    const TextRef* ref = line == 0 ? &data.texts[state] : data.moreTexts.Find(CellKey(state, line));
    if (!ref || ref->length == UINT32_MAX)
        return false;
    text = std::u16string_view(data.pool).substr(ref->offset, ref->length);
    return true;
}

} // namespace lahost
