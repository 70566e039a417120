// The local-bus add-in's labels: ADDR, DATA and STAT attached, three created, and the per-state
// Cycle Type bits. The ADDR label's width tells whether the address is multiplexed.
#pragma once

#include <qxAnalysisLabelTable.h>

#include <memory>

class CLocalBusInverseAssembler;

enum : int8_t
{
    GPCM_CYCLE_DECODED = 0,
    GPCM_CYCLE_DATA = 1,
    GPCM_CYCLE_READ = 2,
    GPCM_CYCLE_WRITE = 3,
    GPCM_CYCLE_INSTRUCTION = 4,
    GPCM_CYCLE_INSTRUCTION_EXTENSION = 5,
    GPCM_CYCLE_IDLE = 6,
    GPCM_CYCLE_LOAD_STORE = 7,
    GPCM_CYCLE_CALL_RETURN = 8,
    GPCM_CYCLE_ADDRESS_ONLY = 9,
    GPCM_CYCLE_BRANCH = 10,
    GPCM_CYCLE_OTHER = 11,
    GPCM_CYCLE_WAIT = 15,
};

class qxGPCMLabelSetImpl;

class qxGPCMLabelSet
{
public:
    explicit qxGPCMLabelSet(CLocalBusInverseAssembler* addIn);
    ~qxGPCMLabelSet();
    qxGPCMLabelSet(const qxGPCMLabelSet&) = delete;
    qxGPCMLabelSet& operator=(const qxGPCMLabelSet&) = delete;

    bool Attach();
    bool SaveHandles();
    bool RestoreHandles();

    DWORD GetAddrLabel() const;
    DWORD GetDataLabel() const;
    DWORD GetStatLabel() const;
    DWORD GetSoftwareAddressLabel() const;
    DWORD GetMnemonicLabel() const;
    DWORD GetCycleTypeLabel() const;

    void ResetCache();
    bool TestCycleTypeBit(const int32_t& stateOffset, const int8_t& bit);
    bool SetCycleTypeBit(const int32_t& stateOffset, const int8_t& bit);
    bool GetCachedCycleType(uint32_t& value, const int32_t& stateOffset);
    bool SetCachedCycleType(const uint32_t& value, const int32_t& stateOffset);

#define QX_GPCM_BIT(Name, bit)                                                                               \
    bool Is##Name(const int32_t& s)                                                                          \
    {                                                                                                        \
        return TestCycleTypeBit(s, bit);                                                                     \
    }                                                                                                        \
    bool Set##Name(const int32_t& s)                                                                         \
    {                                                                                                        \
        return SetCycleTypeBit(s, bit);                                                                      \
    }
    QX_GPCM_BIT(Decoded, GPCM_CYCLE_DECODED)
    QX_GPCM_BIT(Data, GPCM_CYCLE_DATA)
    QX_GPCM_BIT(Read, GPCM_CYCLE_READ)
    QX_GPCM_BIT(Write, GPCM_CYCLE_WRITE)
    QX_GPCM_BIT(Instruction, GPCM_CYCLE_INSTRUCTION)
    QX_GPCM_BIT(InstructionExtension, GPCM_CYCLE_INSTRUCTION_EXTENSION)
    QX_GPCM_BIT(Idle, GPCM_CYCLE_IDLE)
    QX_GPCM_BIT(InstructionLoadStore, GPCM_CYCLE_LOAD_STORE)
    QX_GPCM_BIT(InstructionCallReturn, GPCM_CYCLE_CALL_RETURN)
    QX_GPCM_BIT(AddressOnly, GPCM_CYCLE_ADDRESS_ONLY)
    QX_GPCM_BIT(InstructionBranch, GPCM_CYCLE_BRANCH)
    QX_GPCM_BIT(InstructionOther, GPCM_CYCLE_OTHER)
    QX_GPCM_BIT(Wait, GPCM_CYCLE_WAIT)
#undef QX_GPCM_BIT

    // Set by Attach (5 ADDR channels) or RestoreHandles: the address is multiplexed on the bus.
    bool MuxMode = false;

private:
    std::unique_ptr<qxGPCMLabelSetImpl> m_impl;
};
