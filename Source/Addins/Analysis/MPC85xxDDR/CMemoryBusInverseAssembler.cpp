#include "CMemoryBusInverseAssembler.h"

#include <qxAnalysisDecodeText.h>
#include <qxAnalysisSettingsSections.h>

qxDDRAddInContext::qxDDRAddInContext(CMemoryBusInverseAssembler* addIn)
    : displayName(u"MPC 85xx Inverse Assembler")
{
    labelSet = std::make_unique<qxDDRLabelSet>(addIn);
    settings = std::make_unique<qxDDRProperties>(addIn);
    busDecoder = std::make_unique<qxDDRBusDecoder>(addIn, labelSet.get(), settings.get());
    mnemonicDecoder = std::make_unique<qxAnalysisMnemonicDecoder>(*addIn, qxMnemonicVariant::MemoryBus);
    propertySheet = std::make_unique<qxM8540UPMainDlg>(displayName, settings.get(), addIn, nullptr, 0);
    outputLine.Preallocate(512);
}

qxDDRAddInContext::~qxDDRAddInContext()
{
    propertySheet.reset();
    mnemonicDecoder.reset();
    busDecoder.reset();
    settings.reset();
    labelSet.reset();
}

CMemoryBusInverseAssembler::CMemoryBusInverseAssembler(CqxAnalysisSystemConnection2* connection)
    : CqxAnalysisAddInBase2(connection)
{
    Initialize();
}

CMemoryBusInverseAssembler::~CMemoryBusInverseAssembler()
{
    m_context.reset();
}

void CMemoryBusInverseAssembler::Initialize()
{
    m_context = std::make_unique<qxDDRAddInContext>(this);
}

namespace
{
struct MenuItem
{
    const WCHAR* text;
    DWORD qxDDRAddInContext::*handle;
};
constexpr MenuItem kMenuItems[] = {
    {u"DDRBus Options", &qxDDRAddInContext::ddrBusMenuHandle},
    {u"Decode Options", &qxDDRAddInContext::decodeMenuHandle},
    {u"Opcode Source", &qxDDRAddInContext::opcodeMenuHandle},
    {u"Address Conversion Tool", &qxDDRAddInContext::actMenuHandle},
};

struct CycleTypeSymbol
{
    const WCHAR* name;
    uint32_t value;
};
constexpr CycleTypeSymbol kCycleTypeSymbols[] = {
    {u"idle", 0x40},
    {u"Instruction Load/Store", 0x91},
    {u"Instruction Call/Return", 0x111},
    {u"Instruction Branch", 0x411},
    {u"Instruction Other", 0x811},
    {u"Instruction Write", 0x18},
    {u"Data Read", 0x6},
    {u"Data Write", 0xA},
};
} // namespace

bool CMemoryBusInverseAssembler::OnConnect()
{
    SetConnectOption(0);
    CString name;
    GetInstanceName(m_context->instanceName, name);
    SetInstanceName(name);
    SetConnectFlag(true);
    if (!m_context->labelSet->Attach())
        return false;
    for (const MenuItem& item : kMenuItems)
    {
        if (!CreateMenuItem(item.text, (*m_context).*item.handle))
            return false;
    }
    DefineCycleTypeSymbols();
    return true;
}

void CMemoryBusInverseAssembler::DefineCycleTypeSymbols()
{
    DWORD label = m_context->labelSet->GetCycleTypeLabel();
    for (const CycleTypeSymbol& symbol : kCycleTypeSymbols)
        AddLabelSymbol(label, symbol.name, 0, 0, symbol.value, 0, ~static_cast<uint64_t>(symbol.value));
}

void CMemoryBusInverseAssembler::OnDisconnect()
{
    delete this;
}

void CMemoryBusInverseAssembler::ShowProperties() {}

bool CMemoryBusInverseAssembler::InExceptionVectors(uint32_t address) const
{
    return qxInExceptionVectors(address, m_context->settings->GetExceptionPrefix());
}

void CMemoryBusInverseAssembler::DecodeState()
{
    qxDDRAddInContext& c = *m_context;
    qxDDRProperties& settings = *c.settings;
    qxDDRLabelSet& labels = *c.labelSet;
    c.outputLine.Empty();
    c.busDecoder->ClearCache();

    if (!settings.GetBankEnabled(0) && !settings.GetBankEnabled(1) && !settings.GetBankEnabled(2) &&
        !settings.GetBankEnabled(3))
    {
        SetLabelText(labels.GetMnemonicLabel(), u"No Chip Selects Enabled - See DDRBus Options", 0);
        labels.SetIdle(0);
        return;
    }
    SetOutputLength(0, 5);
    c.busDecoder->Decode(c.sample);
    if (c.busDecoder->SearchLimitReached())
    {
        SetLabelText(labels.GetMnemonicLabel(), CString(kSearchLimitText), 0);
        labels.SetIdle(0);
        return;
    }
    if (!labels.IsInstruction(0) || !labels.IsRead(0))
    {
        WriteLine(0);
        return;
    }
    if (settings.GetCacheMode() && settings.GetOpcodeSource().GetEnabled() &&
        settings.GetTrackingAddress() == c.sample[qxDDRBusSample::ADDR])
    {
        TrackingPass();
        return;
    }

    // An instruction beat: R_DATA_MS on line 0, R_DATA_LS on line 1.
    if (settings.GetEndianMode() == 1)
    {
        c.sample[qxDDRBusSample::R_DATA_LS] = __builtin_bswap32(c.sample[qxDDRBusSample::R_DATA_LS]);
        c.sample[qxDDRBusSample::R_DATA_MS] = __builtin_bswap32(c.sample[qxDDRBusSample::R_DATA_MS]);
    }
    DWORD options = 0;
    settings.GetSimplifiedMnemonics(options);
    const bool exceptions = settings.GetExceptionDecoding();
    const DWORD softwareAddress = labels.GetSoftwareAddressLabel();
    const DWORD cycleType = labels.GetCycleTypeLabel();
    // The note needs the line's address: without it nothing is added.
    auto noteException = [&]
    {
        uint32_t address = 0;
        if (exceptions && GetLabelValue32(softwareAddress, address, 0, 0) && InExceptionVectors(address))
            AppendOutput(kExceptionVectorNote);
    };

    m_secondWord = false;
    c.mnemonicDecoder->DecodeInstruction(c.sample.Span(), options);
    noteException();
    WriteLine(0);

    c.outputLine.Empty();
    m_secondWord = true;
    SetOutputLength(0, 5);
    c.mnemonicDecoder->DecodeInstruction(c.sample.Span(), options);
    m_secondWord = false;
    uint32_t secondMarks = 0;
    bool marksRead = GetLabelValue32(cycleType, secondMarks, 0, 0);
    secondMarks >>= 16;
    if (!AddLine())
        return;
    noteException();
    WriteLine(1);
    uint32_t address = 0;
    if (GetLabelValue32(softwareAddress, address, 0, 0))
        SetLabelValue32(softwareAddress, address | 4, 0, 1);
    if (marksRead)
        SetLabelValue32(cycleType, secondMarks, 0, 1);
}

void CMemoryBusInverseAssembler::TrackingPass()
{
    qxDDRAddInContext& c = *m_context;
    qxDDRProperties& settings = *c.settings;
    qxDDRLabelSet& labels = *c.labelSet;
    qxAnalysisOpcodeSource& source = settings.GetOpcodeSource();
    const DWORD softwareAddress = labels.GetSoftwareAddressLabel();
    const DWORD cycleType = labels.GetCycleTypeLabel();
    // The word the state read is where the cached code runs from.
    uint32_t address = c.sample[qxDDRBusSample::R_DATA_LS];
    for (DWORD line = 1; line <= 256; ++line)
    {
        c.outputLine.Empty();
        DWORD word = 0;
        LONG found = source.GetOpcode(address, word);
        // Without the line there is nowhere to write this word or any after it.
        if (!AddLine())
            return;
        if (found > 0)
        {
            c.sample[qxDDRBusSample::R_DATA_MS] = word;
            m_secondWord = false;
            DWORD options = 0;
            settings.GetSimplifiedMnemonics(options);
            // Relative targets from the word's own image address, not the state's.
            c.mnemonicDecoder->DecodeInstruction(c.sample.Span(), options, address);
            if (settings.GetExceptionDecoding() && InExceptionVectors(address))
                AppendOutput(kExceptionVectorNote);
            WriteLine(line);
            SetLabelValue32(softwareAddress, static_cast<int32_t>(address), 0, line);
            uint32_t marks = 0;
            if (GetLabelValue32(cycleType, marks, 0, 0))
                SetLabelValue32(cycleType, marks, 0, line);
        }
        else
        {
            qxFormatNotInImage(c.outputLine, address);
            WriteLine(line);
        }
        if (labels.IsInstructionBranch(0))
            return;
        address += 4;
    }
}

void CMemoryBusInverseAssembler::OnMenuCommand(DWORD menuHandle)
{
    // The later match wins when two items share a handle.
    int page = -1;
    const DWORD handles[] = {m_context->ddrBusMenuHandle, m_context->decodeMenuHandle,
                             m_context->opcodeMenuHandle, m_context->actMenuHandle};
    for (int i = 0; i < 4; ++i)
    {
        if (handles[i] == menuHandle)
            page = i;
    }
    if (page < 0)
        return;
    m_context->lastMenuPage = page;
    m_context->propertySheet->SetActivePage(page);
    if (m_context->propertySheet->DoModal() == IDOK)
        NotifySetupChanged();
}

void CMemoryBusInverseAssembler::SetInstanceName(const CString& name)
{
    m_context->instanceName = name;
    m_context->propertySheet->SetInstanceName(name);
}

bool CMemoryBusInverseAssembler::SaveSetup()
{
    SetNamedString(u"AddInInstanceName", m_context->instanceName);
    SetNamedValue32(u"DDRBusMenuHandle", static_cast<int32_t>(m_context->ddrBusMenuHandle));
    SetNamedValue32(u"DecodeMenuHandle", static_cast<int32_t>(m_context->decodeMenuHandle));
    SetNamedValue32(u"OpcodeMenuHandle", static_cast<int32_t>(m_context->opcodeMenuHandle));
    // A key of its own: under "OpcodeMenuHandle" it overwrote the Opcode Source handle.
    SetNamedValue32(u"ACTMenuHandle", static_cast<int32_t>(m_context->actMenuHandle));
    m_context->settings->SaveSetup();
    m_context->labelSet->SaveHandles();
    return true;
}

bool CMemoryBusInverseAssembler::RestoreSetup()
{
    GetNamedString(u"AddInInstanceName", m_context->instanceName);
    int32_t value = static_cast<int32_t>(m_context->ddrBusMenuHandle);
    GetNamedValue32(u"DDRBusMenuHandle", value);
    m_context->ddrBusMenuHandle = static_cast<DWORD>(value);
    value = static_cast<int32_t>(m_context->decodeMenuHandle);
    GetNamedValue32(u"DecodeMenuHandle", value);
    m_context->decodeMenuHandle = static_cast<DWORD>(value);
    value = static_cast<int32_t>(m_context->opcodeMenuHandle);
    GetNamedValue32(u"OpcodeMenuHandle", value);
    m_context->opcodeMenuHandle = static_cast<DWORD>(value);
    // Setups saved with the shared key have the tool's handle under "OpcodeMenuHandle".
    if (!GetNamedValue32(u"ACTMenuHandle", value))
        GetNamedValue32(u"OpcodeMenuHandle", value);
    m_context->actMenuHandle = static_cast<DWORD>(value);
    m_context->settings->RestoreSetup();
    m_context->labelSet->RestoreHandles();
    return true;
}

bool CMemoryBusInverseAssembler::SetProperties(const CString& xml)
{
    return qxSettingsSections::SetProperties(*this, *m_context->settings, xml);
}

bool CMemoryBusInverseAssembler::ProcessRequest(const CString&, const CString&)
{
    return false;
}

bool CMemoryBusInverseAssembler::Query(const CString& queryName, CString& answer)
{
    static const qxSettingsSections::Writer<qxDDRProperties> kWriters[] = {
        {u"GetAllSetup", &qxDDRProperties::WriteAllSetup},
        {u"GetProperties", &qxDDRProperties::WriteAllSetup},
        {u"GetDDRBusOptions", &qxDDRProperties::WriteDDRBusOptions},
        {u"GetDecodingOptions", &qxDDRProperties::WriteDecodingOptions},
        {u"GetOpcodeSource", &qxDDRProperties::WriteOpcodeSource},
        {u"GetAddressConversionTool", &qxDDRProperties::WriteAddressConversionTool},
    };
    return qxSettingsSections::Query(*this, *m_context->settings, kWriters, queryName, answer);
}
