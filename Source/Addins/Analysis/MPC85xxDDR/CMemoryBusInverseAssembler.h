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

// What a memory-bus add-in instance is made of.
struct qxDDRAddInParts
{
    using AddIn = CMemoryBusInverseAssembler;
    using LabelSet = qxDDRLabelSet;
    using Settings = qxDDRProperties;
    using BusDecoder = qxDDRBusDecoder;
    using PropertySheet = qxM8540UPMainDlg;
    using Sample = qxDDRBusSample;
    static constexpr qxMnemonicVariant kMnemonicVariant = qxMnemonicVariant::MemoryBus;
    static constexpr const WCHAR* kDisplayName = u"MPC 85xx Inverse Assembler";
};

class qxDDRAddInContext : public qxAnalysisAddInContext<qxDDRAddInParts>
{
public:
    using qxAnalysisAddInContext::qxAnalysisAddInContext;

    DWORD decodeMenuHandle = 0;
    DWORD opcodeMenuHandle = 0;
    DWORD ddrBusMenuHandle = 0;
    DWORD actMenuHandle = 0;
};

struct qxDDRAddInTraits : qxDDRAddInParts
{
    using Context = qxDDRAddInContext;

    static constexpr qxMenuItem<Context> kMenuItems[] = {
        {u"DDRBus Options", &Context::ddrBusMenuHandle, u"DDRBusMenuHandle"},
        {u"Decode Options", &Context::decodeMenuHandle, u"DecodeMenuHandle"},
        {u"Opcode Source", &Context::opcodeMenuHandle, u"OpcodeMenuHandle"},
        // A key of its own: under "OpcodeMenuHandle" it overwrote the Opcode Source handle.
        {u"Address Conversion Tool", &Context::actMenuHandle, u"ACTMenuHandle", u"OpcodeMenuHandle"},
    };

    static constexpr qxCycleTypeSymbol kCycleTypeSymbols[] = {
        {u"idle", qxCycleBits(CYCLE_IDLE)},
        {u"Instruction Load/Store", qxCycleBits(CYCLE_DECODED, CYCLE_INSTRUCTION, CYCLE_LOAD_STORE)},
        {u"Instruction Call/Return", qxCycleBits(CYCLE_DECODED, CYCLE_INSTRUCTION, CYCLE_CALL_RETURN)},
        {u"Instruction Branch", qxCycleBits(CYCLE_DECODED, CYCLE_INSTRUCTION, CYCLE_BRANCH)},
        {u"Instruction Other", qxCycleBits(CYCLE_DECODED, CYCLE_INSTRUCTION, CYCLE_OTHER)},
        {u"Instruction Write", qxCycleBits(CYCLE_WRITE, CYCLE_INSTRUCTION)},
        {u"Data Read", qxCycleBits(CYCLE_DATA, CYCLE_READ)},
        {u"Data Write", qxCycleBits(CYCLE_DATA, CYCLE_WRITE)},
    };

    static constexpr qxSettingsSections::Writer<qxDDRProperties> kQueries[] = {
        {u"GetAllSetup", &qxDDRProperties::WriteAllSetup},
        {u"GetProperties", &qxDDRProperties::WriteAllSetup},
        {u"GetDDRBusOptions", &qxDDRProperties::WriteDDRBusOptions},
        {u"GetDecodingOptions", &qxDDRProperties::WriteDecodingOptions},
        {u"GetOpcodeSource", &qxDDRProperties::WriteOpcodeSource},
        {u"GetAddressConversionTool", &qxDDRProperties::WriteAddressConversionTool},
    };

    // A beat carries two instruction words: R_DATA_MS on line 0, R_DATA_LS on line 1.
    static constexpr qxDDRBusSample::Word kInstructionWords[] = {qxDDRBusSample::R_DATA_LS,
                                                                 qxDDRBusSample::R_DATA_MS};
    static constexpr qxDDRBusSample::Word kTrackingStartWord = qxDDRBusSample::R_DATA_LS;
    static constexpr qxDDRBusSample::Word kImageWord = qxDDRBusSample::R_DATA_MS;
    // Line 0 keeps the state's own text; the pass writes lines 1 to 256.
    static constexpr DWORD kFirstTrackingLine = 1;
    // Form (b): the driver's reads and copies always go through IqxAnalysisSystem.
    using DriverValue = uint32_t;
};

class CMemoryBusInverseAssembler : public qxAnalysisInverseAssembler<qxDDRAddInTraits>
{
public:
    explicit CMemoryBusInverseAssembler(CqxAnalysisSystemConnection2* connection)
        : qxAnalysisInverseAssembler(connection)
    {
        Initialize();
    }
    ~CMemoryBusInverseAssembler() override { DeleteContext(); }

    // Set while the mnemonic decoder works on the R_DATA_LS word of a beat.
    bool IsSecondWord() const override { return m_secondWord; }
    void SetSecondWord(bool on) { m_secondWord = on; }

private:
    friend class qxAnalysisInverseAssembler<qxDDRAddInTraits>;

    qxBusCycle DecodeBusCycle();
    void DecodeMoreWords(DWORD options);

    bool m_secondWord = false;
};
