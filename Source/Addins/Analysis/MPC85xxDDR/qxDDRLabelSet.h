// The memory-bus add-in's labels: six attached input labels, four created output labels, and the
// per-state bits of DDR_TAG (the bus decoder's memory between states) and Cycle Type.
#pragma once

#include <qxAnalysisLabelTable.h>

#include <memory>

class CMemoryBusInverseAssembler;

// DDR_TAG bits.
enum : int8_t
{
    DDR_TAG_BURST = 0,
    DDR_TAG_WRITE_BURST = 1,
    DDR_TAG_COMMAND = 2,
    DDR_TAG_TAGGED = 3,
    DDR_TAG_ROW_KNOWN = 4,
    DDR_TAG_PENDING_WRITE = 5,
    DDR_TAG_PENDING_READ = 6,
};
// Bits carried from one state to the next: Burst, WriteBurst, PendingWrite, PendingRead, counter.
constexpr uint32_t DDR_TAG_CARRIED = 0xE63;

// Cycle Type bits; bit + 16 is the same fact for the second word of a 64-bit beat.
enum : int8_t
{
    CYCLE_DECODED = 0,
    CYCLE_DATA = 1,
    CYCLE_READ = 2,
    CYCLE_WRITE = 3,
    CYCLE_INSTRUCTION = 4,
    CYCLE_IDLE = 6,
    CYCLE_LOAD_STORE = 7,
    CYCLE_CALL_RETURN = 8,
    CYCLE_BRANCH = 10,
    CYCLE_OTHER = 11,
    CYCLE_SECOND_WORD = 16,
};

class qxDDRLabelSetImpl;

class qxDDRLabelSet
{
public:
    explicit qxDDRLabelSet(CMemoryBusInverseAssembler* addIn);
    ~qxDDRLabelSet();
    qxDDRLabelSet(const qxDDRLabelSet&) = delete;
    qxDDRLabelSet& operator=(const qxDDRLabelSet&) = delete;

    bool Attach();
    bool SaveHandles();
    bool RestoreHandles();

    DWORD GetAddrLabel() const;
    DWORD GetReadDataLSLabel() const;
    DWORD GetReadDataMSLabel() const;
    DWORD GetWriteDataLSLabel() const;
    DWORD GetWriteDataMSLabel() const;
    DWORD GetStatLabel() const;
    DWORD GetSoftwareAddressLabel() const;
    DWORD GetMnemonicLabel() const;
    DWORD GetTagLabel() const;
    DWORD GetCycleTypeLabel() const;

    // DDR_TAG: never cached, every operation goes to the host.
    bool TestTagBit(const int32_t& stateOffset, const int8_t& bit);
    bool SetTagBit(const int32_t& stateOffset, const int8_t& bit);
    bool IsTagged(const int32_t& s) { return TestTagBit(s, DDR_TAG_TAGGED); }
    bool IsCommand(const int32_t& s) { return TestTagBit(s, DDR_TAG_COMMAND); }
    bool IsBurst(const int32_t& s) { return TestTagBit(s, DDR_TAG_BURST); }
    bool IsWriteBurst(const int32_t& s) { return TestTagBit(s, DDR_TAG_WRITE_BURST); }
    bool IsPendingWrite(const int32_t& s) { return TestTagBit(s, DDR_TAG_PENDING_WRITE); }
    bool IsPendingRead(const int32_t& s) { return TestTagBit(s, DDR_TAG_PENDING_READ); }
    bool SetTagged(const int32_t& s) { return SetTagBit(s, DDR_TAG_TAGGED); }
    bool SetCommand(const int32_t& s) { return SetTagBit(s, DDR_TAG_COMMAND); }
    bool SetBurst(const int32_t& s) { return SetTagBit(s, DDR_TAG_BURST); }
    bool SetWriteBurst(const int32_t& s) { return SetTagBit(s, DDR_TAG_WRITE_BURST); }
    bool SetPendingWrite(const int32_t& s) { return SetTagBit(s, DDR_TAG_PENDING_WRITE); }
    bool SetPendingRead(const int32_t& s) { return SetTagBit(s, DDR_TAG_PENDING_READ); }

    // Cycle Type of line 0, through the cache.
    void ResetCaches();
    bool TestCycleTypeBit(const int32_t& stateOffset, const int8_t& bit);
    bool SetCycleTypeBit(const int32_t& stateOffset, const int8_t& bit);
    bool IsDecoded(const int32_t& s) { return TestCycleTypeBit(s, CYCLE_DECODED); }
    bool IsData(const int32_t& s) { return TestCycleTypeBit(s, CYCLE_DATA); }
    bool IsRead(const int32_t& s) { return TestCycleTypeBit(s, CYCLE_READ); }
    bool IsWrite(const int32_t& s) { return TestCycleTypeBit(s, CYCLE_WRITE); }
    bool IsInstruction(const int32_t& s) { return TestCycleTypeBit(s, CYCLE_INSTRUCTION); }
    bool IsIdle(const int32_t& s) { return TestCycleTypeBit(s, CYCLE_IDLE); }
    bool IsInstructionLoadStore(const int32_t& s) { return TestCycleTypeBit(s, CYCLE_LOAD_STORE); }
    bool IsInstructionCallReturn(const int32_t& s) { return TestCycleTypeBit(s, CYCLE_CALL_RETURN); }
    bool IsInstructionBranch(const int32_t& s) { return TestCycleTypeBit(s, CYCLE_BRANCH); }
    bool IsInstructionOther(const int32_t& s) { return TestCycleTypeBit(s, CYCLE_OTHER); }
    bool IsDecodedHigh(const int32_t& s) { return TestCycleTypeBit(s, CYCLE_DECODED + CYCLE_SECOND_WORD); }
    bool IsReadHigh(const int32_t& s) { return TestCycleTypeBit(s, CYCLE_READ + CYCLE_SECOND_WORD); }
    bool IsInstructionHigh(const int32_t& s)
    {
        return TestCycleTypeBit(s, CYCLE_INSTRUCTION + CYCLE_SECOND_WORD);
    }
    bool IsInstructionLoadStoreHigh(const int32_t& s)
    {
        return TestCycleTypeBit(s, CYCLE_LOAD_STORE + CYCLE_SECOND_WORD);
    }
    bool IsInstructionCallReturnHigh(const int32_t& s)
    {
        return TestCycleTypeBit(s, CYCLE_CALL_RETURN + CYCLE_SECOND_WORD);
    }
    bool IsInstructionBranchHigh(const int32_t& s)
    {
        return TestCycleTypeBit(s, CYCLE_BRANCH + CYCLE_SECOND_WORD);
    }
    bool IsInstructionOtherHigh(const int32_t& s)
    {
        return TestCycleTypeBit(s, CYCLE_OTHER + CYCLE_SECOND_WORD);
    }
    bool SetData(const int32_t& s) { return SetCycleTypeBit(s, CYCLE_DATA); }
    bool SetRead(const int32_t& s) { return SetCycleTypeBit(s, CYCLE_READ); }
    bool SetWrite(const int32_t& s) { return SetCycleTypeBit(s, CYCLE_WRITE); }
    bool SetInstruction(const int32_t& s) { return SetCycleTypeBit(s, CYCLE_INSTRUCTION); }
    bool SetIdle(const int32_t& s) { return SetCycleTypeBit(s, CYCLE_IDLE); }
    bool SetDecodedHigh(const int32_t& s) { return SetCycleTypeBit(s, CYCLE_DECODED + CYCLE_SECOND_WORD); }
    bool SetReadHigh(const int32_t& s) { return SetCycleTypeBit(s, CYCLE_READ + CYCLE_SECOND_WORD); }
    bool SetInstructionHigh(const int32_t& s)
    {
        return SetCycleTypeBit(s, CYCLE_INSTRUCTION + CYCLE_SECOND_WORD);
    }
    bool SetInstructionLoadStoreHigh(const int32_t& s)
    {
        return SetCycleTypeBit(s, CYCLE_LOAD_STORE + CYCLE_SECOND_WORD);
    }
    bool SetInstructionCallReturnHigh(const int32_t& s)
    {
        return SetCycleTypeBit(s, CYCLE_CALL_RETURN + CYCLE_SECOND_WORD);
    }
    bool SetInstructionBranchHigh(const int32_t& s)
    {
        return SetCycleTypeBit(s, CYCLE_BRANCH + CYCLE_SECOND_WORD);
    }
    bool SetInstructionOtherHigh(const int32_t& s)
    {
        return SetCycleTypeBit(s, CYCLE_OTHER + CYCLE_SECOND_WORD);
    }

    // Class marks of the mnemonic decoder: on the second word of a beat they go to bit + 16 of
    // state 0, whatever the offset.
    void SetDecoded(const int32_t& stateOffset) { Mark(stateOffset, CYCLE_DECODED); }
    void SetInstructionBranch(const int32_t& stateOffset) { Mark(stateOffset, CYCLE_BRANCH); }
    void SetInstructionLoadStore(const int32_t& stateOffset) { Mark(stateOffset, CYCLE_LOAD_STORE); }
    void SetInstructionOther(const int32_t& stateOffset) { Mark(stateOffset, CYCLE_OTHER); }
    void SetInstructionCallReturn(const int32_t& stateOffset) { Mark(stateOffset, CYCLE_CALL_RETURN); }

    bool GetCachedCycleType(uint32_t& value, const int32_t& stateOffset);
    bool SetCachedCycleType(const uint32_t& value, const int32_t& stateOffset);
    bool ClearTag();
    bool ClearCycleType();
    bool QuerySoftwareAddressLabel(CString& text, const int32_t& value);

private:
    void Mark(const int32_t& stateOffset, int8_t bit);

    std::unique_ptr<qxDDRLabelSetImpl> m_impl;
};
