// The reads and writes of label values that every decoded state makes several of, inline where
// the interface shims call them.
#pragma once

#include "host/host.h"

#include <algorithm>

namespace lahost
{

inline uint64_t CellKey(size_t state, DWORD line)
{
    return (static_cast<uint64_t>(state) << 9) | line;
}

// Validity, or (with a width) the width, of one cell.
inline void SetFlag(Host::ValueCell& cell, bool valid, const DWORD* width)
{
    if (width)
    {
        cell.width = static_cast<uint8_t>(std::min<DWORD>(*width, 255));
        cell.flags |= Host::kWidthSet;
    }
    else if (valid)
        cell.flags &= static_cast<uint8_t>(~Host::kInvalid);
    else
        cell.flags |= Host::kInvalid;
}

[[gnu::always_inline]] inline Host::ValueCell* Host::HotCell(const HotLabel& hot, size_t state, DWORD line)
{
    if (line == 0)
        return &hot.values[state];
    return line <= m_extraLines[state] ? &hot.more->Get(CellKey(state, line)) : nullptr;
}

// Line 0 of a label at a state inside the capture is array indexing; everything else goes the
// long way.
[[gnu::always_inline]] inline bool Host::ReadLabel(DWORD handle, LONG offset, DWORD line, uint64_t& value,
                                                   uint64_t* second)
{
    if (handle - 1 >= m_hot.size())
        return false;
    const HotLabel& hot = m_hot[handle - 1];
    size_t state;
    if (hot.released || !Target(offset, state))
        return false;
    if (line != 0 || second || state >= hot.wordStates)
        return ReadCell(handle, state, line, value, second);
    value = hot.LineZero(state);
    return true;
}

// The label of a write and its state: a created value label, the current state or an earlier
// one inside the capture; null for anything else.
[[gnu::always_inline]] inline const Host::HotLabel* Host::WriteTarget(DWORD handle, LONG offset,
                                                                      size_t& state) const
{
    if (handle - 1 >= m_hot.size())
        return nullptr;
    const HotLabel& hot = m_hot[handle - 1];
    if (hot.released || hot.kind != LabelKind::Value || offset > 0 || !Target(offset, state))
        return nullptr;
    return &hot;
}

[[gnu::always_inline]] inline bool Host::WriteLabel(DWORD handle, uint64_t value, uint64_t second,
                                                    LONG offset, DWORD line)
{
    size_t state;
    const HotLabel* hot = WriteTarget(handle, offset, state);
    if (!hot)
        return false;
    if (line != 0 || second != 0 || hot->secondWords || state < m_listedEnd)
        return WriteCell(handle, state, line, value, second);
    ValueCell& cell = hot->values[state];
    cell.value = static_cast<uint32_t>(value);
    cell.flags |= kWritten;
    return true;
}

[[gnu::always_inline]] inline bool Host::WriteCellFlag(DWORD handle, LONG offset, DWORD line, bool valid,
                                                       const DWORD* width)
{
    size_t state;
    const HotLabel* hot = WriteTarget(handle, offset, state);
    if (!hot)
        return false;
    if (line != 0 || state < m_listedEnd)
        return WriteFlag(handle, state, line, valid, width);
    SetFlag(hot->values[state], valid, width);
    return true;
}

} // namespace lahost
