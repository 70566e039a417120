#include "CLocalBusInverseAssembler.h"

CLocalBusInverseAssembler::CLocalBusInverseAssembler(CqxAnalysisSystemConnection2* connection)
    : qxAnalysisInverseAssembler(connection)
{
    Initialize();
}

CLocalBusInverseAssembler::~CLocalBusInverseAssembler()
{
    DeleteContext();
}

// The ADDR label shows the Software Address.
void CLocalBusInverseAssembler::DefineOtherSymbols()
{
    qxGPCMLabelSet& labels = *Context().labelSet;
    AddLabelSymbol(
        labels.GetAddrLabel(), CString(), 0xDEADBEEF,
        static_cast<ULONGLONG>(static_cast<int64_t>(static_cast<int32_t>(labels.GetSoftwareAddressLabel()))),
        0, 0, 0);
}

qxBusCycle CLocalBusInverseAssembler::DecodeBusCycle()
{
    qxGPCMAddInContext& c = Context();
    qxGPCMLabelSet& labels = *c.labelSet;
    labels.ResetCache();
    SetOutputLength(0, 5);
    // A state whose labels could not be read has no word of its own to decode.
    bool sampled = c.busDecoder->Decode(c.sample);
    return sampled && labels.IsRead(0) && labels.IsInstruction(0) ? qxBusCycle::InstructionRead
                                                                  : qxBusCycle::Shown;
}
