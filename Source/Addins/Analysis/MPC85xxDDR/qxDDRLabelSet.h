// The memory-bus add-in's labels: six attached input labels, four created output labels, and the
// per-state bits of DDR_TAG (the bus decoder's memory between states) and Cycle Type.
#pragma once

#include "qxDDRBusSample.h"

#include <qxAnalysisLabelTable.h>
#include <qxBusCycleType.h>
#include <qxBusDecoderToolkit.h>

class CMemoryBusInverseAssembler;

// DDR_TAG bits and fields.
enum : int8_t
{
    DDR_TAG_BURST = 0,
    DDR_TAG_WRITE_BURST = 1,
    DDR_TAG_COMMAND = 2,
    DDR_TAG_TAGGED = 3,
    DDR_TAG_ROW_KNOWN = 4,
    DDR_TAG_PENDING_WRITE = 5,
    DDR_TAG_PENDING_READ = 6,
    DDR_TAG_COUNTER = 9,  // 3 bits: commands queued during the burst under way
    DDR_TAG_ROW_KEY = 12, // 4 bits: chip select * 4 + bank of the row
    DDR_TAG_ROW = 16,     // 14 bits: the open row
};
constexpr uint32_t DDR_TAG_COUNTER_MASK = 0x7u << DDR_TAG_COUNTER;
// Bits carried from one state to the next: the burst under way, what is queued behind it.
constexpr uint32_t DDR_TAG_CARRIED = (1u << DDR_TAG_BURST) | (1u << DDR_TAG_WRITE_BURST) |
                                     (1u << DDR_TAG_PENDING_WRITE) | (1u << DDR_TAG_PENDING_READ) |
                                     DDR_TAG_COUNTER_MASK;

class qxDDRLabelSet : public qxAnalysisLabelSet
{
public:
    // The six captured labels in the order a sample is read; the write data, which only the
    // text shows, is read from the host every time.
    static const qxSampleLabel kSampleLabels[qxDDRBusSample::COUNT];

    explicit qxDDRLabelSet(CMemoryBusInverseAssembler* addIn);

    // The table's rows, in handle order.
    enum Row : size_t
    {
        ADDR,
        R_DATA_LS,
        R_DATA_MS,
        W_DATA_LS,
        W_DATA_MS,
        STAT,
        SOFTWARE_ADDRESS,
        MNEMONIC,
        DDR_TAG,
        CYCLE_TYPE,
        LABEL_COUNT
    };

    DWORD GetAddrLabel() const { return Handle(ADDR); }
    DWORD GetReadDataLSLabel() const { return Handle(R_DATA_LS); }
    DWORD GetReadDataMSLabel() const { return Handle(R_DATA_MS); }
    DWORD GetWriteDataLSLabel() const { return Handle(W_DATA_LS); }
    DWORD GetWriteDataMSLabel() const { return Handle(W_DATA_MS); }
    DWORD GetStatLabel() const { return Handle(STAT); }
    DWORD GetSoftwareAddressLabel() const { return Handle(SOFTWARE_ADDRESS); }
    DWORD GetMnemonicLabel() const { return Handle(MNEMONIC); }
    DWORD GetTagLabel() const { return Handle(DDR_TAG); }
    DWORD GetCycleTypeLabel() const { return Handle(CYCLE_TYPE); }
    // DDR_TAG and Cycle Type, which a state's decode reads and writes over and over.
    std::span<const DWORD> StateValueLabels() const;

    // DDR_TAG: every operation goes to the add-in's base, which keeps the values of the state
    // being decoded (StateValueLabels); inline, as a decode tests a dozen or more a state.
    bool TestTagBit(int32_t stateOffset, int8_t bit)
    {
        uint32_t value = 0;
        if (!AddIn().ReadLabelValue32(Handle(DDR_TAG), value, stateOffset, 0))
            return false;
        return ((value >> (bit & 31)) & 1) != 0;
    }
    bool SetTagBit(int32_t stateOffset, int8_t bit)
    {
        uint32_t value = 0;
        if (!AddIn().ReadLabelValue32(Handle(DDR_TAG), value, stateOffset, 0))
            return false;
        return AddIn().WriteLabelValue32(Handle(DDR_TAG), value | 1u << (bit & 31), stateOffset, 0);
    }
#define QX_DDR_TAG_BIT(Name, bit) QX_LABEL_BIT(Name, bit, TestTagBit, SetTagBit)
    QX_DDR_TAG_BIT(Tagged, DDR_TAG_TAGGED)
    QX_DDR_TAG_BIT(Command, DDR_TAG_COMMAND)
    QX_DDR_TAG_BIT(Burst, DDR_TAG_BURST)
    QX_DDR_TAG_BIT(WriteBurst, DDR_TAG_WRITE_BURST)
    QX_DDR_TAG_BIT(PendingWrite, DDR_TAG_PENDING_WRITE)
    QX_DDR_TAG_BIT(PendingRead, DDR_TAG_PENDING_READ)
#undef QX_DDR_TAG_BIT

    // Cycle Type of line 0, through the cache.
    void ResetCaches()
    {
        ResetCache();
    }
    QX_CYCLE_TYPE_BIT(Data, CYCLE_DATA)
    QX_CYCLE_TYPE_BIT(Read, CYCLE_READ)
    QX_CYCLE_TYPE_BIT(Write, CYCLE_WRITE)
    QX_CYCLE_TYPE_BIT(Instruction, CYCLE_INSTRUCTION)
    QX_CYCLE_TYPE_BIT(Idle, CYCLE_IDLE)
    QX_CYCLE_TYPE_BIT(DecodedHigh, CYCLE_DECODED + CYCLE_SECOND_WORD)
    QX_CYCLE_TYPE_BIT(ReadHigh, CYCLE_READ + CYCLE_SECOND_WORD)
    QX_CYCLE_TYPE_BIT(InstructionHigh, CYCLE_INSTRUCTION + CYCLE_SECOND_WORD)
    QX_CYCLE_TYPE_BIT(InstructionLoadStoreHigh, CYCLE_LOAD_STORE + CYCLE_SECOND_WORD)
    QX_CYCLE_TYPE_BIT(InstructionCallReturnHigh, CYCLE_CALL_RETURN + CYCLE_SECOND_WORD)
    QX_CYCLE_TYPE_BIT(InstructionBranchHigh, CYCLE_BRANCH + CYCLE_SECOND_WORD)
    QX_CYCLE_TYPE_BIT(InstructionOtherHigh, CYCLE_OTHER + CYCLE_SECOND_WORD)
    bool IsDecoded(int32_t stateOffset)
    {
        return TestCycleTypeBit(stateOffset, CYCLE_DECODED);
    }
    bool IsInstructionLoadStore(int32_t stateOffset)
    {
        return TestCycleTypeBit(stateOffset, CYCLE_LOAD_STORE);
    }
    bool IsInstructionCallReturn(int32_t stateOffset)
    {
        return TestCycleTypeBit(stateOffset, CYCLE_CALL_RETURN);
    }
    bool IsInstructionBranch(int32_t stateOffset)
    {
        return TestCycleTypeBit(stateOffset, CYCLE_BRANCH);
    }
    bool IsInstructionOther(int32_t stateOffset)
    {
        return TestCycleTypeBit(stateOffset, CYCLE_OTHER);
    }

    // Class marks of the mnemonic decoder: on the second word of a beat they go to bit + 16 of
    // state 0, whatever the offset.
    void SetDecoded(int32_t stateOffset)
    {
        Mark(stateOffset, CYCLE_DECODED);
    }
    void SetInstructionBranch(int32_t stateOffset)
    {
        Mark(stateOffset, CYCLE_BRANCH);
    }
    void SetInstructionLoadStore(int32_t stateOffset)
    {
        Mark(stateOffset, CYCLE_LOAD_STORE);
    }
    void SetInstructionOther(int32_t stateOffset)
    {
        Mark(stateOffset, CYCLE_OTHER);
    }
    void SetInstructionCallReturn(int32_t stateOffset)
    {
        Mark(stateOffset, CYCLE_CALL_RETURN);
    }

    bool ClearTag();
    bool ClearCycleType();
    bool QuerySoftwareAddressLabel(CString& text, int32_t value);

private:
    void Mark(int32_t stateOffset, int8_t bit);

    CMemoryBusInverseAssembler& m_addIn;
};
