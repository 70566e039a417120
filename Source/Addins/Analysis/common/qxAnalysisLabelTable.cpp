/*
 * Walks tables of label rows to obtain, save, restore and release host handles, with one row index
 * shared by the table, the handles array and the optional channel counts. The label set owns the
 * array and passes it to the free functions, then points the Cycle Type cache at its row's handle.
 * That has to happen before any cache miss, since a miss reads the host through the label set
 * last.
 */
#include "qxAnalysisLabelTable.h"

bool qxAttachLabels(CqxAnalysisAddInBase& addIn, std::span<const qxLabelSpec> table, DWORD* handles,
                    DWORD* channelCounts)
{
    for (size_t i = 0; i < table.size(); ++i)
    {
        const qxLabelSpec& spec = table[i];
        if (spec.attached)
        {
            DWORD word = 0;
            DWORD channels = 0;
            bool boolean = false;
            if (!addIn.AttachLabel(spec.name, 1, &handles[i], &word, &channels, boolean))
            {
                addIn.ReportMessage(1, spec.failMessage);
                return false;
            }
            // Stored before the check below, so the caller also sees a count that is refused.
            if (channelCounts)
                channelCounts[i] = channels;
            bool accepted = false;
            // Zero entries are skipped, so {32, 64, 0, 0} accepts 64, while a label with 0
            // channels matches no entry.
            for (DWORD count : spec.channels)
                accepted = accepted || (count != 0 && count == channels);
            if (!accepted)
            {
                addIn.ReportMessage(1, spec.channelMessage);
                return false;
            }
        }
        else if (!addIn.CreateLabel(spec.name, spec.kind, CString(), 1, spec.code, 0xFFFFFFFFu, 1,
                                    &handles[i]))
        {
            addIn.ReportMessage(1, spec.failMessage);
            return false;
        }
    }
    return true;
}

void qxSaveLabelHandles(CqxAnalysisAddInBase& addIn, std::span<const qxLabelSpec> table, const DWORD* handles)
{
    for (size_t i = 0; i < table.size(); ++i)
        addIn.SetNamedValue32(table[i].handleKey, static_cast<int32_t>(handles[i]));
}

bool qxRestoreLabelHandles(CqxAnalysisAddInBase& addIn, std::span<const qxLabelSpec> table, DWORD* handles)
{
    for (size_t i = 0; i < table.size(); ++i)
    {
        // Starts as the present handle because value is written back before ok is tested.
        int32_t value = static_cast<int32_t>(handles[i]);
        bool ok = addIn.GetNamedValue32(table[i].handleKey, value);
        handles[i] = static_cast<DWORD>(value);
        if (!ok)
        {
            // Only a missing first key renumbers the table; a miss at row 2 keeps rows 0 and 1 as
            // restored. Both still answer false.
            if (i == 0)
            {
                for (size_t k = 0; k < table.size(); ++k)
                    handles[k] = static_cast<DWORD>(k + 1);
            }
            return false;
        }
    }
    return true;
}

void qxReleaseLabelHandles(CqxAnalysisAddInBase& addIn, std::span<const qxLabelSpec> table,
                           const DWORD* handles)
{
    for (size_t i = 0; i < table.size(); ++i)
        addIn.ReleaseLabel(handles[i]);
}

bool qxCycleTypeCache::Read(int32_t stateOffset, uint32_t& value)
{
    if (const uint32_t* cached = m_entries.Find(stateOffset))
    {
        value = *cached;
        return true;
    }
    uint32_t read = 0;
    // A failed read is not cached, so the next access asks the host again, and the caller's value
    // stays untouched.
    if (!m_addIn.ReadLabelValue32(m_label, read, stateOffset, 0))
        return false;
    m_entries[stateOffset] = read;
    value = read;
    return true;
}

bool qxCycleTypeCache::TestBitRead(int32_t stateOffset, int8_t bit)
{
    uint32_t value = 0;
    // A failed read answers false, just like a clear bit. The mask keeps the shift within 32 bits:
    // bit 33 tests bit 1.
    return Read(stateOffset, value) && ((value >> (bit & 31)) & 1) != 0;
}

bool qxCycleTypeCache::SetBitsRead(int32_t stateOffset, uint32_t bits)
{
    uint32_t value = 0;
    // The old word must be read first, or the write would clear its other bits: 0x5 with bits 0x2
    // is written as 0x7.
    return Read(stateOffset, value) && Write(stateOffset, value | bits);
}

bool qxCycleTypeCache::GetCached(uint32_t& value, int32_t stateOffset) const
{
    const uint32_t* cached = m_entries.Find(stateOffset);
    if (!cached)
        return false;
    value = *cached;
    return true;
}

// The table is only viewed, so its rows and the add-in must outlive the set, and cycleTypeLabel
// must be a valid row because it is used unchecked as an index. Handles start at 0.
qxAnalysisLabelSet::qxAnalysisLabelSet(CqxAnalysisAddInBase& addIn, std::span<const qxLabelSpec> table,
                                       size_t cycleTypeLabel)
    : m_addIn(addIn), m_table(table), m_cycleTypeLabel(cycleTypeLabel), m_handles(table.size()),
      m_cycleType(addIn)
{
}

qxAnalysisLabelSet::~qxAnalysisLabelSet()
{
    qxReleaseLabelHandles(m_addIn, m_table, m_handles.data());
    m_cycleType.Reset();
}

bool qxAnalysisLabelSet::Attach(DWORD* channelCounts)
{
    bool ok = qxAttachLabels(m_addIn, m_table, m_handles.data(), channelCounts);
    // Done on failure too, since rows before the failing one may already hold new handles.
    HandlesChanged();
    m_cycleType.SetLabel(m_handles[m_cycleTypeLabel]);
    return ok;
}

bool qxAnalysisLabelSet::SaveHandles()
{
    qxSaveLabelHandles(m_addIn, m_table, m_handles.data());
    return true;
}

bool qxAnalysisLabelSet::RestoreHandles()
{
    bool ok = qxRestoreLabelHandles(m_addIn, m_table, m_handles.data());
    HandlesChanged();
    m_cycleType.SetLabel(m_handles[m_cycleTypeLabel]);
    return ok;
}

bool qxAnalysisLabelSet::GetCachedCycleType(uint32_t& value, int32_t stateOffset)
{
    return m_cycleType.GetCached(value, stateOffset);
}

bool qxAnalysisLabelSet::SetCachedCycleType(uint32_t value, int32_t stateOffset)
{
    // Fills the cache alone without a host write; later bit tests of this state answer from it
    // until the cache is reset.
    m_cycleType.SetCached(value, stateOffset);
    return true;
}
