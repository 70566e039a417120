// The add-in object of both deliverables, written once over a traits type that carries each
// add-in's parts and tables: connecting, the menus and their pages, the Cycle Type symbols, the
// instance name, the setup as named values and XML, and the per-state decode driver with its
// instruction path and tracking pass. An add-in class derives from it and adds only its real
// differences, as the hooks below.
//
// Traits: the types of qxAnalysisAddInParts; kDisplayName; the tables kMenuItems and
// kCycleTypeSymbols; kDriver, a qxDriverLayout. The queries are those of the settings' sections.
#pragma once

#include "qxAnalysisAddInOutput.h"
#include "qxAnalysisDecodeText.h"
#include "qxAnalysisSettingsSections.h"

#include <qxAnalysisAddInBase.h>
#include <qxAnalysisMnemonicDecoder.h>

#include <platform/afxdlg.h>

#include <iterator>
#include <memory>
#include <type_traits>

// A menu item: its text, the field of the context's menu handles that keeps its handle, and the
// named value the handle is saved under. Items are in page order: an item opens the page of its
// index.
template <typename MenuHandles> struct qxMenuItem
{
    const WCHAR* text;
    DWORD MenuHandles::*handle;
    const WCHAR* key;
    // Setups of an older layout saved this handle under the key of the item before it: a restore
    // starts from that item's handle and reads the older key when its own is missing.
    const WCHAR* olderKey = nullptr;
};

struct qxCycleTypeSymbol
{
    const WCHAR* name;
    uint32_t value;
};

// What a state's bus decode leaves to the driver.
enum class qxBusCycle
{
    Written,         // the state's line carries a notice already; nothing more is done
    Shown,           // the bus-cycle text goes on line 0
    InstructionRead, // the state fetched instructions: their mnemonics, or a tracking pass, follow
};

// What an add-in instance is made of. MenuHandles holds the handles of the menu items by name.
template <typename AddInType, typename LabelSetType, typename SettingsType, typename BusDecoderType,
          typename PropertySheetType, typename SampleType, typename MenuHandlesType,
          qxMnemonicVariant variant>
struct qxAnalysisAddInParts
{
    using AddIn = AddInType;
    using LabelSet = LabelSetType;
    using Settings = SettingsType;
    using BusDecoder = BusDecoderType;
    using PropertySheet = PropertySheetType;
    using Sample = SampleType;
    using MenuHandles = MenuHandlesType;
    static constexpr qxMnemonicVariant kMnemonicVariant = variant;
};

// Where the decode driver finds its words: the instruction word, which the mnemonic decoder decodes,
// is byte-swapped in little-endian mode and takes the image's words in a tracking pass; the pass
// starts from the address in trackingStartWord and writes from firstTrackingLine on. Value is the
// type of the driver's label reads and Cycle Type copies: uint32_t for form (b), int32_t for (a).
template <typename Sample, typename DriverValue> struct qxDriverLayout
{
    using Value = DriverValue;
    typename Sample::Word instructionWord;
    typename Sample::Word trackingStartWord;
    DWORD firstTrackingLine;
};

// Everything one add-in instance owns, made in this order and deleted in the reverse one.
template <typename Parts> class qxAnalysisAddInContext : public Parts::MenuHandles
{
public:
    explicit qxAnalysisAddInContext(typename Parts::AddIn* addIn) : displayName(Parts::kDisplayName)
    {
        labelSet = std::make_unique<typename Parts::LabelSet>(addIn);
        settings = std::make_unique<typename Parts::Settings>(addIn);
        busDecoder = std::make_unique<typename Parts::BusDecoder>(addIn, labelSet.get(), settings.get());
        mnemonicDecoder = std::make_unique<qxAnalysisMnemonicDecoder>(*addIn, Parts::kMnemonicVariant);
        outputLine.Preallocate(512);
    }
    // Made when a menu command first opens it: most instances only decode, and its pages and their
    // message maps are some hundreds of allocations.
    typename Parts::PropertySheet& PropertySheet(typename Parts::AddIn* addIn)
    {
        if (!propertySheet)
        {
            propertySheet = std::make_unique<typename Parts::PropertySheet>(displayName, settings.get(),
                                                                            addIn, nullptr, 0);
            propertySheet->SetInstanceName(sheetTitle);
        }
        return *propertySheet;
    }
    ~qxAnalysisAddInContext() = default;
    qxAnalysisAddInContext(const qxAnalysisAddInContext&) = delete;
    qxAnalysisAddInContext& operator=(const qxAnalysisAddInContext&) = delete;

    std::unique_ptr<typename Parts::LabelSet> labelSet;
    std::unique_ptr<typename Parts::Settings> settings;
    std::unique_ptr<typename Parts::BusDecoder> busDecoder;
    std::unique_ptr<qxAnalysisMnemonicDecoder> mnemonicDecoder;
    std::unique_ptr<typename Parts::PropertySheet> propertySheet;
    // The sheet's title: the name SetInstanceName gave last, which a restore does not change.
    CString sheetTitle;
    CString instanceName;
    CString displayName;
    CString outputLine;
    typename Parts::Sample sample;
    // The page a menu command chose last (-1 none); the property sheet opens on it.
    int lastMenuPage = -1;
};

template <typename Traits>
class qxAnalysisInverseAssembler : public CqxAnalysisAddInBase2,
                                   public qxAnalysisAddInOutput<qxAnalysisInverseAssembler<Traits>>
{
    using ContextType = qxAnalysisAddInContext<Traits>;
    using DriverValue = typename std::remove_cvref_t<decltype(Traits::kDriver)>::Value;

public:
    using qxAnalysisAddInOutput<qxAnalysisInverseAssembler>::AppendOutput;

    explicit qxAnalysisInverseAssembler(CqxAnalysisSystemConnection2* connection)
        : CqxAnalysisAddInBase2(connection)
    {
    }

    bool OnConnect() override;
    void OnDisconnect() override { delete this; }
    // The property sheet opens only from the menu items.
    void ShowProperties() override {}
    void DecodeState() override;
    void OnMenuCommand(DWORD menuHandle) override;
    void SetInstanceName(const CString& name) override;
    bool SaveSetup() override;
    bool RestoreSetup() override;
    bool SetProperties(const CString& xml) override
    {
        return qxSettingsSections::SetProperties(*this, *m_context->settings, xml);
    }
    bool ProcessRequest(const CString&, const CString&) override { return false; }
    bool Query(const CString& queryName, CString& answer) override
    {
        return qxSettingsSections::Query(*this, *m_context->settings, queryName, answer);
    }

    // The derived constructor's first step and its destructor's last: the parts are made with the
    // whole add-in object and may still call it while they are deleted.
    void Initialize()
    {
        m_context = std::make_unique<ContextType>(&Self());
        Self().ResetBusState();
    }
    void DeleteContext() { m_context.reset(); }
    void DefineCycleTypeSymbols();

    ContextType& Context() { return *m_context; }

protected:
    // Hooks for the derived class, which hides those it needs; it always has its own
    // qxBusCycle DecodeBusCycle(), the state's bus decode after the output line was emptied.
    // Before the Cycle Type symbols: symbols of other labels.
    void DefineOtherSymbols() {}
    // After line 0 of an instruction beat, with the beat's options word.
    void DecodeMoreWords(DWORD) {}
    // After every state, whatever path it took.
    void EndState() {}
    // What the bus decoder keeps from state to state starts afresh: on a new instance and at the
    // end of RestoreSetup.
    void ResetBusState() {}

    void WriteLine(DWORD line)
    {
        SetLabelText(m_context->labelSet->GetMnemonicLabel(), m_context->outputLine, line);
    }
    // The note needs the line's address: without it nothing is added.
    void NoteExceptionVector();

private:
    typename Traits::AddIn& Self() { return static_cast<typename Traits::AddIn&>(*this); }
    void DecodeInstructionRead();
    void TrackingPass();

    std::unique_ptr<ContextType> m_context;
};

template <typename Traits> bool qxAnalysisInverseAssembler<Traits>::OnConnect()
{
    SetConnectOption(0);
    CString name;
    GetInstanceName(m_context->instanceName, name);
    SetInstanceName(name);
    SetConnectFlag(true);
    if (!m_context->labelSet->Attach())
        return false;
    for (const auto& item : Traits::kMenuItems)
    {
        if (!CreateMenuItem(item.text, (*m_context).*item.handle))
            return false;
    }
    DefineCycleTypeSymbols();
    return true;
}

template <typename Traits> void qxAnalysisInverseAssembler<Traits>::DefineCycleTypeSymbols()
{
    Self().DefineOtherSymbols();
    const DWORD label = m_context->labelSet->GetCycleTypeLabel();
    for (const qxCycleTypeSymbol& symbol : Traits::kCycleTypeSymbols)
        AddLabelSymbol(label, symbol.name, 0, 0, symbol.value, 0, ~static_cast<uint64_t>(symbol.value));
}

template <typename Traits> void qxAnalysisInverseAssembler<Traits>::OnMenuCommand(DWORD menuHandle)
{
    // The later match wins when two items share a handle.
    int page = -1;
    for (int i = 0; i < static_cast<int>(std::size(Traits::kMenuItems)); ++i)
    {
        if ((*m_context).*Traits::kMenuItems[i].handle == menuHandle)
            page = i;
    }
    if (page < 0)
        return;
    m_context->lastMenuPage = page;
    auto& sheet = m_context->PropertySheet(&Self());
    sheet.SetActivePage(page);
    if (sheet.DoModal() == IDOK)
        NotifySetupChanged();
}

template <typename Traits> void qxAnalysisInverseAssembler<Traits>::SetInstanceName(const CString& name)
{
    m_context->instanceName = name;
    m_context->sheetTitle = name;
    if (m_context->propertySheet)
        m_context->propertySheet->SetInstanceName(name);
}

template <typename Traits> bool qxAnalysisInverseAssembler<Traits>::SaveSetup()
{
    SetNamedString(u"AddInInstanceName", m_context->instanceName);
    for (const auto& item : Traits::kMenuItems)
        SetNamedValue32(item.key, static_cast<int32_t>((*m_context).*item.handle));
    m_context->settings->SaveSetup();
    m_context->labelSet->SaveHandles();
    return true;
}

template <typename Traits> bool qxAnalysisInverseAssembler<Traits>::RestoreSetup()
{
    GetNamedString(u"AddInInstanceName", m_context->instanceName);
    int32_t value = 0;
    for (const auto& item : Traits::kMenuItems)
    {
        DWORD& handle = (*m_context).*item.handle;
        if (!item.olderKey)
            value = static_cast<int32_t>(handle);
        if (!GetNamedValue32(item.key, value) && item.olderKey)
            GetNamedValue32(item.olderKey, value);
        handle = static_cast<DWORD>(value);
    }
    m_context->settings->RestoreSetup();
    m_context->labelSet->RestoreHandles();
    Self().ResetBusState();
    return true;
}

template <typename Traits> void qxAnalysisInverseAssembler<Traits>::DecodeState()
{
    m_context->outputLine.Empty();
    m_context->busDecoder->ClearCache();
    BeginStateValues(m_context->labelSet->StateValueLabels());
    switch (Self().DecodeBusCycle())
    {
    case qxBusCycle::Written:
        break;
    case qxBusCycle::Shown:
        WriteLine(0);
        break;
    case qxBusCycle::InstructionRead:
        DecodeInstructionRead();
        break;
    }
    Self().EndState();
    EndStateValues();
}

template <typename Traits> void qxAnalysisInverseAssembler<Traits>::NoteExceptionVector()
{
    const auto& settings = *m_context->settings;
    DriverValue address = 0;
    if (settings.GetExceptionDecoding() &&
        GetLabelValue32(m_context->labelSet->GetSoftwareAddressLabel(), address, 0, 0) &&
        qxInExceptionVectors(static_cast<uint32_t>(address), settings.GetExceptionPrefix()))
        AppendOutput(kExceptionVectorNote);
}

template <typename Traits> void qxAnalysisInverseAssembler<Traits>::DecodeInstructionRead()
{
    auto& c = *m_context;
    auto& settings = *c.settings;
    if (settings.GetCacheMode() && settings.GetOpcodeSource().GetEnabled() &&
        settings.GetTrackingAddress() == c.sample[Traits::Sample::ADDR])
    {
        TrackingPass();
        return;
    }
    const auto word = Traits::kDriver.instructionWord;
    if (settings.GetEndianMode() == 1)
        c.sample[word] = __builtin_bswap32(c.sample[word]);
    DWORD options = 0;
    settings.GetSimplifiedMnemonics(options);
    c.mnemonicDecoder->DecodeInstruction(c.sample.Span(), options);
    NoteExceptionVector();
    WriteLine(0);
    Self().DecodeMoreWords(options);
}

// The code from the address that the state read, one image word a line, to the first branch.
template <typename Traits> void qxAnalysisInverseAssembler<Traits>::TrackingPass()
{
    auto& c = *m_context;
    auto& settings = *c.settings;
    auto& labels = *c.labelSet;
    qxAnalysisOpcodeSource& source = settings.GetOpcodeSource();
    const DWORD softwareAddress = labels.GetSoftwareAddressLabel();
    const DWORD cycleType = labels.GetCycleTypeLabel();
    constexpr DWORD kFirstLine = Traits::kDriver.firstTrackingLine, kLastLine = kFirstLine + 255;
    uint32_t address = c.sample[Traits::kDriver.trackingStartWord];
    for (DWORD line = kFirstLine;; ++line)
    {
        // Without the line there is nowhere to write this word or any after it.
        if (line > 0 && !AddLine())
            return;
        c.outputLine.Empty();
        DWORD word = 0;
        if (source.GetOpcode(address, word) > 0)
        {
            c.sample[Traits::kDriver.instructionWord] = word;
            DWORD options = 0;
            settings.GetSimplifiedMnemonics(options);
            // Relative targets from the word's own image address, not the state's.
            c.mnemonicDecoder->DecodeInstruction(c.sample.Span(), options, address);
            if (settings.GetExceptionDecoding() &&
                qxInExceptionVectors(address, settings.GetExceptionPrefix()))
                AppendOutput(kExceptionVectorNote);
            WriteLine(line);
            SetLabelValue32(softwareAddress, static_cast<int32_t>(address), 0, line);
            // The decoder marks every word on line 0; each later line gets the marks so far.
            DriverValue marks = 0;
            if (line > 0 && GetLabelValue32(cycleType, marks, 0, 0))
                SetLabelValue32(cycleType, marks, 0, line);
        }
        else
        {
            qxFormatNotInImage(c.outputLine, address);
            WriteLine(line);
        }
        if (labels.IsInstructionBranch(0) || line == kLastLine)
            return;
        address += 4;
    }
}
