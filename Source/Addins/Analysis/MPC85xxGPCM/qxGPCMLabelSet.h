// The local-bus add-in's labels: ADDR, DATA and STAT attached, three created, and the per-state
// Cycle Type bits. The ADDR label's width tells whether the address is multiplexed.
#pragma once

#include "qxGPCMBusDecoder.h"

#include <qxAnalysisLabelTable.h>
#include <qxBusCycleType.h>
#include <qxBusDecoderToolkit.h>

class CLocalBusInverseAssembler;

// The local bus's Cycle Type bits, by their older names.
enum : int8_t
{
    GPCM_CYCLE_DECODED = CYCLE_DECODED,
    GPCM_CYCLE_DATA = CYCLE_DATA,
    GPCM_CYCLE_READ = CYCLE_READ,
    GPCM_CYCLE_WRITE = CYCLE_WRITE,
    GPCM_CYCLE_INSTRUCTION = CYCLE_INSTRUCTION,
    GPCM_CYCLE_INSTRUCTION_EXTENSION = CYCLE_INSTRUCTION_EXTENSION,
    GPCM_CYCLE_IDLE = CYCLE_IDLE,
    GPCM_CYCLE_LOAD_STORE = CYCLE_LOAD_STORE,
    GPCM_CYCLE_CALL_RETURN = CYCLE_CALL_RETURN,
    GPCM_CYCLE_ADDRESS_ONLY = CYCLE_ADDRESS_ONLY,
    GPCM_CYCLE_BRANCH = CYCLE_BRANCH,
    GPCM_CYCLE_OTHER = CYCLE_OTHER,
    GPCM_CYCLE_WAIT = CYCLE_WAIT,
};

class qxGPCMLabelSet : public qxAnalysisLabelSet
{
public:
    // The three captured labels in the order a sample is read, all cached.
    static const qxSampleLabel kSampleLabels[qxGPCMBusSample::COUNT];

    explicit qxGPCMLabelSet(CLocalBusInverseAssembler* addIn);

    // Also learn MuxMode from the ADDR label's width, and keep it with the handles.
    bool Attach();
    bool SaveHandles();
    bool RestoreHandles();

    // The table's rows, in handle order.
    enum Row : size_t
    {
        ADDR,
        DATA,
        STAT,
        SOFTWARE_ADDRESS,
        MNEMONIC,
        CYCLE_TYPE,
        LABEL_COUNT
    };

    DWORD GetAddrLabel() const { return Handle(ADDR); }
    DWORD GetDataLabel() const { return Handle(DATA); }
    DWORD GetStatLabel() const { return Handle(STAT); }
    DWORD GetSoftwareAddressLabel() const { return Handle(SOFTWARE_ADDRESS); }
    DWORD GetMnemonicLabel() const { return Handle(MNEMONIC); }
    DWORD GetCycleTypeLabel() const { return Handle(CYCLE_TYPE); }

    QX_CYCLE_TYPE_BIT(Decoded, CYCLE_DECODED)
    QX_CYCLE_TYPE_BIT(Data, CYCLE_DATA)
    QX_CYCLE_TYPE_BIT(Read, CYCLE_READ)
    QX_CYCLE_TYPE_BIT(Write, CYCLE_WRITE)
    QX_CYCLE_TYPE_BIT(Instruction, CYCLE_INSTRUCTION)
    QX_CYCLE_TYPE_BIT(InstructionExtension, CYCLE_INSTRUCTION_EXTENSION)
    QX_CYCLE_TYPE_BIT(Idle, CYCLE_IDLE)
    QX_CYCLE_TYPE_BIT(InstructionLoadStore, CYCLE_LOAD_STORE)
    QX_CYCLE_TYPE_BIT(InstructionCallReturn, CYCLE_CALL_RETURN)
    QX_CYCLE_TYPE_BIT(AddressOnly, CYCLE_ADDRESS_ONLY)
    QX_CYCLE_TYPE_BIT(InstructionBranch, CYCLE_BRANCH)
    QX_CYCLE_TYPE_BIT(InstructionOther, CYCLE_OTHER)
    QX_CYCLE_TYPE_BIT(Wait, CYCLE_WAIT)

    // Set by Attach (5 ADDR channels) or RestoreHandles: the address is multiplexed on the bus.
    bool MuxMode = false;
};
