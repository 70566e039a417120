// The local-bus add-in: what the connection object creates when the host connects.
#pragma once

#include "qxGPCMBusDecoder.h"
#include "qxGPCMLabelSet.h"
#include "qxGPCMProperties.h"

#include <qxAnalysisInverseAssembler.h>
#include <qxMPC85xxUPMainDlg.h>

class CLocalBusInverseAssembler;

struct qxGPCMMenuHandles
{
    DWORD decodeMenuHandle = 0;
    DWORD opcodeMenuHandle = 0;
    DWORD memoryMapMenuHandle = 0;
};

struct qxGPCMAddInTraits : qxAnalysisAddInParts<CLocalBusInverseAssembler, qxGPCMLabelSet, qxGPCMProperties,
                                                qxGPCMBusDecoder, qxMPC85xxUPMainDlg, qxGPCMBusSample,
                                                qxGPCMMenuHandles, qxMnemonicVariant::LocalBus>
{
    // The sheet's caption: none.
    static constexpr const WCHAR* kDisplayName = u"";

    static constexpr qxMenuItem<qxGPCMMenuHandles> kMenuItems[] = {
        {u"Memory Map", &qxGPCMMenuHandles::memoryMapMenuHandle, u"MemoryMapMenuHandle"},
        {u"Decode Options", &qxGPCMMenuHandles::decodeMenuHandle, u"DecodeMenuHandle"},
        {u"Opcode Source", &qxGPCMMenuHandles::opcodeMenuHandle, u"OpcodeMenuHandle"},
    };

    static constexpr qxCycleTypeSymbol kCycleTypeSymbols[] = {
        {u"idle", qxCycleTypeValue(GPCM_CYCLE_IDLE)},
        {u"instruction load/store",
         qxCycleTypeValue(GPCM_CYCLE_DECODED, GPCM_CYCLE_INSTRUCTION, GPCM_CYCLE_LOAD_STORE)},
        {u"instruction call/return",
         qxCycleTypeValue(GPCM_CYCLE_DECODED, GPCM_CYCLE_INSTRUCTION, GPCM_CYCLE_CALL_RETURN)},
        {u"instruction branch",
         qxCycleTypeValue(GPCM_CYCLE_DECODED, GPCM_CYCLE_INSTRUCTION, GPCM_CYCLE_BRANCH)},
        {u"instruction other",
         qxCycleTypeValue(GPCM_CYCLE_DECODED, GPCM_CYCLE_INSTRUCTION, GPCM_CYCLE_OTHER)},
        {u"address only", qxCycleTypeValue(GPCM_CYCLE_ADDRESS_ONLY)},
        {u"data read", qxCycleTypeValue(GPCM_CYCLE_DATA, GPCM_CYCLE_READ)},
        {u"data write", qxCycleTypeValue(GPCM_CYCLE_DATA, GPCM_CYCLE_WRITE)},
        {u"write", qxCycleTypeValue(GPCM_CYCLE_WRITE)},
        {u"instruction extension", qxCycleTypeValue(GPCM_CYCLE_INSTRUCTION_EXTENSION)},
        {u"memory wait", qxCycleTypeValue(GPCM_CYCLE_WAIT)},
    };

    // One word a state, DATA: a tracking pass starts from the address it holds, puts the image's
    // words there and writes from line 0 on. The driver reads and copies with form (a), through
    // IqxAnalysisSystem2 when the host offers it.
    static constexpr qxDriverLayout<qxGPCMBusSample, int32_t> kDriver = {qxGPCMBusSample::DATA,
                                                                         qxGPCMBusSample::DATA, 0};
};

using qxGPCMAddInContext = qxAnalysisAddInContext<qxGPCMAddInTraits>;

// Final: the decoders' calls of its label operations need no virtual call.
class CLocalBusInverseAssembler final : public qxAnalysisInverseAssembler<qxGPCMAddInTraits>
{
public:
    explicit CLocalBusInverseAssembler(CqxAnalysisSystemConnection2* connection);
    ~CLocalBusInverseAssembler() override;

private:
    friend class qxAnalysisInverseAssembler<qxGPCMAddInTraits>;

    void DefineOtherSymbols();
    qxBusCycle DecodeBusCycle();
    // Every state is marked decoded, whatever path it took. A decoded word has set the mark
    // already, and the cache holds what the host holds: the mark is written unless the cache
    // shows it, with no read of its own.
    void EndState()
    {
        qxGPCMLabelSet& labels = *Context().labelSet;
        uint32_t marks = 0;
        if (!labels.GetCachedCycleType(marks, 0) || !(marks & qxCycleTypeValue(CYCLE_DECODED)))
            labels.SetDecoded(0);
    }
    // The bus address carried from state to state.
    void ResetBusState() { Context().busDecoder->ResetBusAddress(); }
};
