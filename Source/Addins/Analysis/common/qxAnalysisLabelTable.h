// What both add-ins do with their labels, driven by each one's table: attach the input labels and
// check their channel counts, create the output labels, keep the handles as named values, give
// them back; and the Cycle Type bits of a state with a small cache of line-0 values.
#pragma once

#include "qxAnalysisAddInBase.h"
#include "qxStateOffsetMap.h"

#include <span>

struct qxLabelSpec
{
    const WCHAR* name;
    bool attached; // attached input label, else created output label
    // Attached: accepted channel counts (0 ends the list).
    DWORD channels[4];
    // Created: host kind (2 value, 5 text) and code (7 value, 6 text).
    DWORD kind;
    DWORD code;
    const WCHAR* failMessage;    // attach or create failed
    const WCHAR* channelMessage; // attached with a channel count not accepted
    const WCHAR* handleKey;      // named value of the handle
};

// Attaches and creates the labels in table order; the first failure is reported (kind 1) and ends
// it with false, the handles obtained so far kept. channelCounts (optional) receives the counts.
bool qxAttachLabels(CqxAnalysisAddInBase& addIn, std::span<const qxLabelSpec> table, DWORD* handles,
                    DWORD* channelCounts = nullptr);
// Every handle under its key, form (a); results ignored.
void qxSaveLabelHandles(CqxAnalysisAddInBase& addIn, std::span<const qxLabelSpec> table,
                        const DWORD* handles);
// Reads the handles back in order; stops with false at the first missing key, and when that is
// the first one the handles become 1, 2, 3, ... in table order.
bool qxRestoreLabelHandles(CqxAnalysisAddInBase& addIn, std::span<const qxLabelSpec> table, DWORD* handles);
void qxReleaseLabelHandles(CqxAnalysisAddInBase& addIn, std::span<const qxLabelSpec> table,
                           const DWORD* handles);

// The Cycle Type value of line 0 of the states being decoded, read once from the host and kept;
// every set goes to the host too, so the cache never holds what the host does not.
class qxCycleTypeCache
{
public:
    explicit qxCycleTypeCache(CqxAnalysisAddInBase& addIn) : m_addIn(addIn) {}

    void SetLabel(DWORD label) { m_label = label; }
    void Reset() { m_entries.Clear(); }
    bool TestBit(const int32_t& stateOffset, const int8_t& bit);
    bool SetBit(const int32_t& stateOffset, const int8_t& bit);
    bool GetCached(uint32_t& value, const int32_t& stateOffset) const;
    void SetCached(const uint32_t& value, const int32_t& stateOffset) { m_entries[stateOffset] = value; }

private:
    bool Read(const int32_t& stateOffset, uint32_t& value);

    CqxAnalysisAddInBase& m_addIn;
    DWORD m_label = 0;
    qxStateOffsetMap<uint32_t> m_entries;
};
