// The local-bus add-in: what the connection object creates when the host connects.
#pragma once

#include "qxGPCMBusDecoder.h"
#include "qxGPCMLabelSet.h"
#include "qxGPCMProperties.h"

#include <qxAnalysisInverseAssembler.h>
#include <qxMPC85xxUPMainDlg.h>

class CLocalBusInverseAssembler;

// What a local-bus add-in instance is made of.
struct qxGPCMAddInParts
{
    using AddIn = CLocalBusInverseAssembler;
    using LabelSet = qxGPCMLabelSet;
    using Settings = qxGPCMProperties;
    using BusDecoder = qxGPCMBusDecoder;
    using PropertySheet = qxMPC85xxUPMainDlg;
    using Sample = qxGPCMBusSample;
    static constexpr qxMnemonicVariant kMnemonicVariant = qxMnemonicVariant::LocalBus;
    // The sheet's caption: none.
    static constexpr const WCHAR* kDisplayName = u"";
};

class qxGPCMAddInContext : public qxAnalysisAddInContext<qxGPCMAddInParts>
{
public:
    using qxAnalysisAddInContext::qxAnalysisAddInContext;

    DWORD decodeMenuHandle = 0;
    DWORD opcodeMenuHandle = 0;
    DWORD memoryMapMenuHandle = 0;
};

struct qxGPCMAddInTraits : qxGPCMAddInParts
{
    using Context = qxGPCMAddInContext;

    static constexpr qxMenuItem<Context> kMenuItems[] = {
        {u"Memory Map", &Context::memoryMapMenuHandle, u"MemoryMapMenuHandle"},
        {u"Decode Options", &Context::decodeMenuHandle, u"DecodeMenuHandle"},
        {u"Opcode Source", &Context::opcodeMenuHandle, u"OpcodeMenuHandle"},
    };

    static constexpr qxCycleTypeSymbol kCycleTypeSymbols[] = {
        {u"idle", qxCycleBits(GPCM_CYCLE_IDLE)},
        {u"instruction load/store",
         qxCycleBits(GPCM_CYCLE_DECODED, GPCM_CYCLE_INSTRUCTION, GPCM_CYCLE_LOAD_STORE)},
        {u"instruction call/return",
         qxCycleBits(GPCM_CYCLE_DECODED, GPCM_CYCLE_INSTRUCTION, GPCM_CYCLE_CALL_RETURN)},
        {u"instruction branch", qxCycleBits(GPCM_CYCLE_DECODED, GPCM_CYCLE_INSTRUCTION, GPCM_CYCLE_BRANCH)},
        {u"instruction other", qxCycleBits(GPCM_CYCLE_DECODED, GPCM_CYCLE_INSTRUCTION, GPCM_CYCLE_OTHER)},
        {u"address only", qxCycleBits(GPCM_CYCLE_ADDRESS_ONLY)},
        {u"data read", qxCycleBits(GPCM_CYCLE_DATA, GPCM_CYCLE_READ)},
        {u"data write", qxCycleBits(GPCM_CYCLE_DATA, GPCM_CYCLE_WRITE)},
        {u"write", qxCycleBits(GPCM_CYCLE_WRITE)},
        {u"instruction extension", qxCycleBits(GPCM_CYCLE_INSTRUCTION_EXTENSION)},
        {u"memory wait", qxCycleBits(GPCM_CYCLE_WAIT)},
    };

    static constexpr qxSettingsSections::Writer<qxGPCMProperties> kQueries[] = {
        {u"GetAllSetup", &qxGPCMProperties::WriteAllSetup},
        {u"GetProperties", &qxGPCMProperties::WriteAllSetup},
        {u"GetMemoryMap", &qxGPCMProperties::WriteMemoryMap},
        {u"GetDecodingOptions", &qxGPCMProperties::WriteDecodingOptions},
        {u"GetOpcodeSource", &qxGPCMProperties::WriteOpcodeSource},
    };

    // One instruction word a state, DATA; a tracking pass starts from it and rewrites it.
    static constexpr qxGPCMBusSample::Word kInstructionWords[] = {qxGPCMBusSample::DATA};
    static constexpr qxGPCMBusSample::Word kTrackingStartWord = qxGPCMBusSample::DATA;
    static constexpr qxGPCMBusSample::Word kImageWord = qxGPCMBusSample::DATA;
    // The pass replaces the state's own text: lines 0 to 255.
    static constexpr DWORD kFirstTrackingLine = 0;
    // Form (a): the driver's reads and copies go through IqxAnalysisSystem2 when the host offers it.
    using DriverValue = int32_t;
};

class CLocalBusInverseAssembler : public qxAnalysisInverseAssembler<qxGPCMAddInTraits>
{
public:
    explicit CLocalBusInverseAssembler(CqxAnalysisSystemConnection2* connection)
        : qxAnalysisInverseAssembler(connection)
    {
        Initialize();
    }
    ~CLocalBusInverseAssembler() override { DeleteContext(); }

private:
    friend class qxAnalysisInverseAssembler<qxGPCMAddInTraits>;

    void DefineOtherSymbols();
    qxBusCycle DecodeBusCycle();
    // Every state is marked decoded, whatever path it took.
    void EndState() { Context().labelSet->SetDecoded(0); }
    // The bus address carried from state to state starts again.
    void OnRestored() { Context().busDecoder->CurrentBusAddress = 0; }
};
