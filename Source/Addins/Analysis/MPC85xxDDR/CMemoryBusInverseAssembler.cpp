/*
 * Turns a memory-bus state into listing text in two steps that share the context's sample and
 * output line. DecodeBusCycle lets the bus decoder fill the sample and mark the state, and its
 * return value singles out instruction reads. DecodeMoreWords relies on that sample and those
 * marks to decode the beat's other word.
 */
#include "CMemoryBusInverseAssembler.h"

CMemoryBusInverseAssembler::CMemoryBusInverseAssembler(CqxAnalysisSystemConnection2* connection)
    : qxAnalysisInverseAssembler(connection)
{
    Initialize();
}

CMemoryBusInverseAssembler::~CMemoryBusInverseAssembler()
{
    DeleteContext();
}

qxBusCycle CMemoryBusInverseAssembler::DecodeBusCycle()
{
    qxDDRAddInContext& c = Context();
    const qxDDRProperties& settings = *c.settings;
    qxDDRLabelSet& labels = *c.labelSet;
    if (!settings.GetBankEnabled(0) && !settings.GetBankEnabled(1) && !settings.GetBankEnabled(2) &&
        !settings.GetBankEnabled(3))
    {
        SetLabelText(labels.GetMnemonicLabel(), u"No Chip Selects Enabled - See DDRBus Options", 0);
        labels.SetIdle(0);
        return qxBusCycle::Written;
    }
    SetOutputLength(0, 5);
    c.busDecoder->Decode(c.sample);
    // No ACTIVATE was found for the command's chip select and bank, so the row, and with it the
    // address, is unknown.
    if (c.busDecoder->SearchLimitReached())
    {
        SetLabelText(labels.GetMnemonicLabel(), CString(kSearchLimitText), 0);
        labels.SetIdle(0);
        return qxBusCycle::Written;
    }
    return labels.IsInstruction(0) && labels.IsRead(0) ? qxBusCycle::InstructionRead : qxBusCycle::Shown;
}

// The beat's second word, R_DATA_LS, on line 1 with that line's own Software Address and Cycle Type.
void CMemoryBusInverseAssembler::DecodeMoreWords(DWORD options)
{
    qxDDRAddInContext& c = Context();
    const DWORD softwareAddress = c.labelSet->GetSoftwareAddressLabel();
    const DWORD cycleType = c.labelSet->GetCycleTypeLabel();
    // Swapped in place, 0x11223344 becoming 0x44332211; a second pass over the same sample would
    // undo it.
    if (c.settings->GetEndianMode() == 1)
        c.sample[qxDDRBusSample::R_DATA_LS] = __builtin_bswap32(c.sample[qxDDRBusSample::R_DATA_LS]);
    c.outputLine.Empty();
    m_secondWord = true;
    SetOutputLength(0, 5);
    c.mnemonicDecoder->DecodeInstruction(c.sample.Span(), options);
    m_secondWord = false;
    // The second word's marks are bits 16 and up of line 0.
    uint32_t secondMarks = 0;
    bool marksRead = GetLabelValue32(cycleType, secondMarks, 0, 0);
    secondMarks >>= 16;
    if (!AddLine())
        return;
    NoteExceptionVector();
    WriteLine(1);
    uint32_t address = 0;
    if (GetLabelValue32(softwareAddress, address, 0, 0))
        SetLabelValue32(softwareAddress, address | 4, 0, 1);
    if (marksRead)
        SetLabelValue32(cycleType, secondMarks, 0, 1);
}
