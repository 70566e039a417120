// The memory-bus add-in: what the connection object creates when the host connects, and the
// output line that the bus decoder and the mnemonic decoder write into.
#pragma once

#include "qxDDRBusDecoder.h"
#include "qxDDRBusSample.h"
#include "qxDDRLabelSet.h"
#include "qxDDRProperties.h"

#include <qxAnalysisInverseAssembler.h>
#include <qxM8540UPMainDlg.h>

class CMemoryBusInverseAssembler;

struct qxDDRMenuHandles
{
    DWORD decodeMenuHandle = 0;
    DWORD opcodeMenuHandle = 0;
    DWORD ddrBusMenuHandle = 0;
    DWORD actMenuHandle = 0;
};

struct qxDDRAddInTraits
    : qxAnalysisAddInParts<CMemoryBusInverseAssembler, qxDDRLabelSet, qxDDRProperties, qxDDRBusDecoder,
                           qxM8540UPMainDlg, qxDDRBusSample, qxDDRMenuHandles, qxMnemonicVariant::MemoryBus>
{
    static constexpr const WCHAR* kDisplayName = u"MPC 85xx Inverse Assembler";

    static constexpr qxMenuItem<qxDDRMenuHandles> kMenuItems[] = {
        {u"DDRBus Options", &qxDDRMenuHandles::ddrBusMenuHandle, u"DDRBusMenuHandle"},
        {u"Decode Options", &qxDDRMenuHandles::decodeMenuHandle, u"DecodeMenuHandle"},
        {u"Opcode Source", &qxDDRMenuHandles::opcodeMenuHandle, u"OpcodeMenuHandle"},
        // A key of its own: under "OpcodeMenuHandle" it overwrote the Opcode Source handle.
        {u"Address Conversion Tool", &qxDDRMenuHandles::actMenuHandle, u"ACTMenuHandle", u"OpcodeMenuHandle"},
    };

    static constexpr qxCycleTypeSymbol kCycleTypeSymbols[] = {
        {u"idle", qxCycleTypeValue(CYCLE_IDLE)},
        {u"Instruction Load/Store", qxCycleTypeValue(CYCLE_DECODED, CYCLE_INSTRUCTION, CYCLE_LOAD_STORE)},
        {u"Instruction Call/Return", qxCycleTypeValue(CYCLE_DECODED, CYCLE_INSTRUCTION, CYCLE_CALL_RETURN)},
        {u"Instruction Branch", qxCycleTypeValue(CYCLE_DECODED, CYCLE_INSTRUCTION, CYCLE_BRANCH)},
        {u"Instruction Other", qxCycleTypeValue(CYCLE_DECODED, CYCLE_INSTRUCTION, CYCLE_OTHER)},
        {u"Instruction Write", qxCycleTypeValue(CYCLE_WRITE, CYCLE_INSTRUCTION)},
        {u"Data Read", qxCycleTypeValue(CYCLE_DATA, CYCLE_READ)},
        {u"Data Write", qxCycleTypeValue(CYCLE_DATA, CYCLE_WRITE)},
    };

    // R_DATA_MS is a beat's first word, on line 0 (its second, R_DATA_LS, follows on line 1); a
    // tracking pass starts from the address in R_DATA_LS and keeps line 0 for the state's own
    // text. The driver reads and copies with form (b), always through IqxAnalysisSystem.
    static constexpr qxDriverLayout<qxDDRBusSample, uint32_t> kDriver = {
        .instructionWord = qxDDRBusSample::R_DATA_MS,
        .trackingStartWord = qxDDRBusSample::R_DATA_LS,
        .firstTrackingLine = 1,
    };
};

using qxDDRAddInContext = qxAnalysisAddInContext<qxDDRAddInTraits>;

// Final: the decoders' calls of its label operations need no virtual call.
class CMemoryBusInverseAssembler final : public qxAnalysisInverseAssembler<qxDDRAddInTraits>
{
public:
    explicit CMemoryBusInverseAssembler(CqxAnalysisSystemConnection2* connection);
    ~CMemoryBusInverseAssembler() override;

    // Set while the mnemonic decoder works on the R_DATA_LS word of a beat.
    bool IsSecondWord() const override { return m_secondWord; }
    void SetSecondWord(bool on) { m_secondWord = on; }

private:
    friend class qxAnalysisInverseAssembler<qxDDRAddInTraits>;

    qxBusCycle DecodeBusCycle();
    void DecodeMoreWords(DWORD options);

    bool m_secondWord = false;
};
