// What both add-ins do with their labels, driven by each one's table: attach the input labels and
// check their channel counts, create the output labels, keep the handles as named values, give
// them back; and the Cycle Type bits of a state with a small cache of line-0 values.
#pragma once

#include "qxAnalysisAddInBase.h"
#include "qxStateOffsetMap.h"

#include <span>
#include <vector>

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

// The output labels both add-ins create alike: the beat's address and the mnemonic text.
inline constexpr qxLabelSpec kSoftwareAddressLabel = {
    u"Software Address",   false, {}, 2, 7, u"Could not create 'Software Address' label", nullptr,
    u"SoftAddrLabelHandle"};
inline constexpr qxLabelSpec kMnemonicLabel = {
    u"Motorola Power QUICC III Inverse Assembly",
    false,
    {},
    5,
    6,
    u"Could not create 'Motorola Power QUICC III Inverse Assembly' label",
    nullptr,
    u"MnemLabelHandle"};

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
    // A value already read answers inline; the first access of a state's goes to the host.
    bool TestBit(int32_t stateOffset, int8_t bit)
    {
        const uint32_t* cached = m_entries.Find(stateOffset);
        return cached ? ((*cached >> (bit & 31)) & 1) != 0 : TestBitRead(stateOffset, bit);
    }
    bool SetBit(int32_t stateOffset, int8_t bit) { return SetBits(stateOffset, 1u << (bit & 31)); }
    // Several bits of one state in one write.
    bool SetBits(int32_t stateOffset, uint32_t bits)
    {
        uint32_t* cached = m_entries.Find(stateOffset);
        if (!cached)
            return SetBitsRead(stateOffset, bits);
        // The entry found stays in place through the write: one look-up for both.
        const uint32_t value = *cached | bits;
        if (!m_addIn.WriteLabelValue32(m_label, value, stateOffset, 0))
            return false;
        *cached = value;
        return true;
    }
    bool GetCached(uint32_t& value, int32_t stateOffset) const;
    void SetCached(uint32_t value, int32_t stateOffset) { m_entries[stateOffset] = value; }

private:
    bool Read(int32_t stateOffset, uint32_t& value);
    bool TestBitRead(int32_t stateOffset, int8_t bit);
    bool SetBitsRead(int32_t stateOffset, uint32_t bits);
    // Every set goes to the host; the cache takes the value once the host has.
    bool Write(int32_t stateOffset, uint32_t value)
    {
        if (!m_addIn.WriteLabelValue32(m_label, value, stateOffset, 0))
            return false;
        m_entries[stateOffset] = value;
        return true;
    }

    CqxAnalysisAddInBase& m_addIn;
    DWORD m_label = 0;
    qxStateOffsetMap<uint32_t> m_entries;
};

// An add-in's label set over its table: the handles in table order, attached or restored, saved and
// given back by the destructor, and the Cycle Type bits of line 0 through the cache.
class qxAnalysisLabelSet
{
public:
    // cycleTypeLabel: the row of the table that is the Cycle Type label.
    qxAnalysisLabelSet(CqxAnalysisAddInBase& addIn, std::span<const qxLabelSpec> table,
                       size_t cycleTypeLabel);
    ~qxAnalysisLabelSet();
    qxAnalysisLabelSet(const qxAnalysisLabelSet&) = delete;
    qxAnalysisLabelSet& operator=(const qxAnalysisLabelSet&) = delete;

    // channelCounts (optional, one per row) receives the attached labels' channel counts.
    bool Attach(DWORD* channelCounts = nullptr);
    bool SaveHandles();
    bool RestoreHandles();
    DWORD Handle(size_t row) const { return m_handles[row]; }
    // One per row, in table order; the storage lives as long as the set.
    const DWORD* Handles() const { return m_handles.data(); }
    // Changes whenever the handles may have: for what is worked out from them.
    uint32_t HandlesVersion() const { return m_handlesVersion; }

    // The labels whose line 0 values the add-in keeps while a state is decoded
    // (CqxAnalysisAddInBase::BeginStateValues): none unless a set names its own.
    std::span<const DWORD> StateValueLabels() const { return {}; }

    void ResetCache() { m_cycleType.Reset(); }
    bool TestCycleTypeBit(int32_t stateOffset, int8_t bit) { return m_cycleType.TestBit(stateOffset, bit); }
    bool SetCycleTypeBit(int32_t stateOffset, int8_t bit) { return m_cycleType.SetBit(stateOffset, bit); }
    bool SetCycleTypeBits(int32_t stateOffset, uint32_t bits)
    {
        return m_cycleType.SetBits(stateOffset, bits);
    }
    bool GetCachedCycleType(uint32_t& value, int32_t stateOffset);
    bool SetCachedCycleType(uint32_t value, int32_t stateOffset);

protected:
    CqxAnalysisAddInBase& AddIn() const { return m_addIn; }

private:
    // Never 0, which stands for none.
    void HandlesChanged() { m_handlesVersion = m_handlesVersion == UINT32_MAX ? 1 : m_handlesVersion + 1; }

    CqxAnalysisAddInBase& m_addIn;
    std::span<const qxLabelSpec> m_table;
    size_t m_cycleTypeLabel;
    std::vector<DWORD> m_handles;
    uint32_t m_handlesVersion = 1;
    qxCycleTypeCache m_cycleType;
};
