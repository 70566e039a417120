#include "CLocalBusInverseAssembler.h"

#include <qxAnalysisDecodeText.h>
#include <qxAnalysisSettingsSections.h>

qxGPCMAddInContext::qxGPCMAddInContext(CLocalBusInverseAssembler* addIn)
{
    labelSet = std::make_unique<qxGPCMLabelSet>(addIn);
    settings = std::make_unique<qxGPCMProperties>(addIn);
    busDecoder = std::make_unique<qxGPCMBusDecoder>(addIn, labelSet.get(), settings.get());
    mnemonicDecoder = std::make_unique<qxAnalysisMnemonicDecoder>(*addIn, qxMnemonicVariant::LocalBus);
    propertySheet = std::make_unique<qxMPC85xxUPMainDlg>(displayName, settings.get(), addIn, nullptr, 0);
    outputLine.Preallocate(512);
}

qxGPCMAddInContext::~qxGPCMAddInContext()
{
    propertySheet.reset();
    busDecoder.reset();
    labelSet.reset();
    settings.reset();
    mnemonicDecoder.reset();
}

CLocalBusInverseAssembler::CLocalBusInverseAssembler(CqxAnalysisSystemConnection2* connection)
    : CqxAnalysisAddInBase2(connection)
{
    Initialize();
}

CLocalBusInverseAssembler::~CLocalBusInverseAssembler()
{
    m_context.reset();
}

void CLocalBusInverseAssembler::Initialize()
{
    m_context = std::make_unique<qxGPCMAddInContext>(this);
    m_context->busDecoder->ResetBusAddress();
}

namespace
{
struct MenuItem
{
    const WCHAR* text;
    DWORD qxGPCMAddInContext::*handle;
    const WCHAR* key; // named value of the handle
};
constexpr MenuItem kMenuItems[] = {
    {u"Memory Map", &qxGPCMAddInContext::memoryMapMenuHandle, u"MemoryMapMenuHandle"},
    {u"Decode Options", &qxGPCMAddInContext::decodeMenuHandle, u"DecodeMenuHandle"},
    {u"Opcode Source", &qxGPCMAddInContext::opcodeMenuHandle, u"OpcodeMenuHandle"},
};

struct CycleTypeSymbol
{
    const WCHAR* name;
    uint32_t value;
};
constexpr CycleTypeSymbol kCycleTypeSymbols[] = {
    {u"idle", 0x40},
    {u"instruction load/store", 0x91},
    {u"instruction call/return", 0x111},
    {u"instruction branch", 0x411},
    {u"instruction other", 0x811},
    {u"address only", 0x200},
    {u"data read", 0x6},
    {u"data write", 0xA},
    {u"write", 0x8},
    {u"instruction extension", 0x20},
    {u"memory wait", 0x8000},
};
} // namespace

bool CLocalBusInverseAssembler::OnConnect()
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

void CLocalBusInverseAssembler::DefineCycleTypeSymbols()
{
    qxGPCMLabelSet& labels = *m_context->labelSet;
    AddLabelSymbol(
        labels.GetAddrLabel(), CString(), 0xDEADBEEF,
        static_cast<ULONGLONG>(static_cast<int64_t>(static_cast<int32_t>(labels.GetSoftwareAddressLabel()))),
        0, 0, 0);
    DWORD label = labels.GetCycleTypeLabel();
    for (const CycleTypeSymbol& symbol : kCycleTypeSymbols)
        AddLabelSymbol(label, symbol.name, 0, 0, symbol.value, 0, ~static_cast<uint64_t>(symbol.value));
}

void CLocalBusInverseAssembler::OnDisconnect()
{
    delete this;
}

void CLocalBusInverseAssembler::ShowProperties() {}

void CLocalBusInverseAssembler::OnMenuCommand(DWORD menuHandle)
{
    int page = -1;
    const DWORD handles[] = {m_context->memoryMapMenuHandle, m_context->decodeMenuHandle,
                             m_context->opcodeMenuHandle};
    for (int i = 0; i < 3; ++i)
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

void CLocalBusInverseAssembler::SetInstanceName(const CString& name)
{
    m_context->instanceName = name;
    m_context->propertySheet->SetInstanceName(name);
}

void CLocalBusInverseAssembler::DecodeState()
{
    qxGPCMAddInContext& c = *m_context;
    qxGPCMProperties& settings = *c.settings;
    qxGPCMLabelSet& labels = *c.labelSet;
    c.outputLine.Empty();
    c.busDecoder->ClearCache();
    labels.ResetCache();
    SetOutputLength(0, 5);
    // A state whose labels could not be read has no word of its own to decode.
    bool sampled = c.busDecoder->Decode(c.sample);
    if (sampled && labels.IsRead(0) && labels.IsInstruction(0))
    {
        if (settings.GetCacheMode() && settings.GetOpcodeSource().GetEnabled() &&
            settings.GetTrackingAddress() == c.sample[qxGPCMBusSample::ADDR])
        {
            TrackingPass();
        }
        else
        {
            if (settings.GetEndianMode() == 1)
                c.sample[qxGPCMBusSample::DATA] = __builtin_bswap32(c.sample[qxGPCMBusSample::DATA]);
            DWORD options = 0;
            settings.GetSimplifiedMnemonics(options);
            c.mnemonicDecoder->DecodeInstruction(c.sample.Span(), options);
            int32_t address = 0;
            // The note needs the state's address: without it nothing is added.
            if (settings.GetExceptionDecoding() &&
                GetLabelValue32(labels.GetSoftwareAddressLabel(), address, 0, 0) &&
                qxInExceptionVectors(static_cast<uint32_t>(address), settings.GetExceptionPrefix()))
                AppendOutput(kExceptionVectorNote);
            WriteLine(0);
        }
    }
    else
    {
        WriteLine(0);
    }
    labels.SetDecoded(0);
}

void CLocalBusInverseAssembler::TrackingPass()
{
    qxGPCMAddInContext& c = *m_context;
    qxGPCMProperties& settings = *c.settings;
    qxGPCMLabelSet& labels = *c.labelSet;
    qxAnalysisOpcodeSource& source = settings.GetOpcodeSource();
    const DWORD softwareAddress = labels.GetSoftwareAddressLabel();
    const DWORD cycleType = labels.GetCycleTypeLabel();
    uint32_t address = c.sample[qxGPCMBusSample::DATA];
    for (DWORD line = 0;; ++line)
    {
        c.outputLine.Empty();
        DWORD word = 0;
        if (source.GetOpcode(address, word) > 0)
        {
            c.sample[qxGPCMBusSample::DATA] = word;
            DWORD options = 0;
            settings.GetSimplifiedMnemonics(options);
            // Relative targets from the word's own image address.
            c.mnemonicDecoder->DecodeInstruction(c.sample.Span(), options, address);
            if (settings.GetExceptionDecoding() &&
                qxInExceptionVectors(address, settings.GetExceptionPrefix()))
                AppendOutput(kExceptionVectorNote);
            WriteLine(line);
            SetLabelValue32(softwareAddress, static_cast<int32_t>(address), 0, line);
            int32_t marks = 0;
            if (line > 0 && GetLabelValue32(cycleType, marks, 0, 0))
                SetLabelValue32(cycleType, marks, 0, line);
        }
        else
        {
            qxFormatNotInImage(c.outputLine, address);
            WriteLine(line);
        }
        if (labels.IsInstructionBranch(0) || line == 255)
            return;
        address += 4;
        // Without the next line there is nowhere to write the next word.
        if (!AddLine())
            return;
    }
}

bool CLocalBusInverseAssembler::SaveSetup()
{
    SetNamedString(u"AddInInstanceName", m_context->instanceName);
    for (const MenuItem& item : kMenuItems)
        SetNamedValue32(item.key, static_cast<int32_t>((*m_context).*item.handle));
    m_context->settings->SaveSetup();
    m_context->labelSet->SaveHandles();
    return true;
}

bool CLocalBusInverseAssembler::RestoreSetup()
{
    GetNamedString(u"AddInInstanceName", m_context->instanceName);
    for (const MenuItem& item : kMenuItems)
    {
        DWORD& handle = (*m_context).*item.handle;
        int32_t value = static_cast<int32_t>(handle);
        GetNamedValue32(item.key, value);
        handle = static_cast<DWORD>(value);
    }
    m_context->settings->RestoreSetup();
    m_context->labelSet->RestoreHandles();
    m_context->busDecoder->ResetBusAddress();
    return true;
}

bool CLocalBusInverseAssembler::SetProperties(const CString& xml)
{
    return qxSettingsSections::SetProperties(*this, *m_context->settings, xml);
}

bool CLocalBusInverseAssembler::ProcessRequest(const CString&, const CString&)
{
    return false;
}

bool CLocalBusInverseAssembler::Query(const CString& queryName, CString& answer)
{
    static const qxSettingsSections::Writer<qxGPCMProperties> kWriters[] = {
        {u"GetAllSetup", &qxGPCMProperties::WriteAllSetup},
        {u"GetProperties", &qxGPCMProperties::WriteAllSetup},
        {u"GetMemoryMap", &qxGPCMProperties::WriteMemoryMap},
        {u"GetDecodingOptions", &qxGPCMProperties::WriteDecodingOptions},
        {u"GetOpcodeSource", &qxGPCMProperties::WriteOpcodeSource},
    };
    return qxSettingsSections::Query(*this, *m_context->settings, kWriters, queryName, answer);
}
