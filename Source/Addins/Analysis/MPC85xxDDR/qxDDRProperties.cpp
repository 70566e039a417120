/*
 * Holds the DDR add-in's settings and moves them to and from the saved setup and the XML document.
 * The fields start from SetDefaults and are then changed by the setters or by a restore or parse.
 * Table() ties each field to its named key, its XML attribute, or both, and says how often it
 * repeats. SaveSetup and RestoreSetup pass that table to the settings helpers, while the XML pair
 * passes the whole object to the section helpers. A new setting therefore needs a field, a default
 * and a table row.
 */
#include "qxDDRProperties.h"

#include "qxDDRValueLists.h"

#include <qxAnalysisSettingsSections.h>

// The add-in pointer is kept and dereferenced on each save and restore, so it must be valid for as
// long as these settings are used.
qxDDRProperties::qxDDRProperties(CqxAnalysisAddInBase2* addIn)
    : qxAnalysisDecodingSettings(addIn), m_addIn(addIn)
{
    // Gives the fields their values before any setter, restore or parse can run.
    SetDefaults();
}

qxDDRProperties::~qxDDRProperties() = default;

bool qxDDRProperties::SetDefaults()
{
    SetDecodingDefaults(0xFFF00000u);
    m_burstType = 0;
    m_burstLength = 0;
    // The stored latency is one above the setter's index, so this default equals SetCASLatency(0).
    m_casLatency = 1;
    for (int cs = 0; cs < DDR_CHIP_SELECTS; ++cs)
    {
        for (int r = 0; r < DDR_REGIONS; ++r)
        {
            m_regionStart[cs][r] = 0;
            // With a start of 0, this end makes every region span the full 32-bit address range
            // until the user narrows it.
            m_regionEnd[cs][r] = 0xFFFFFFFFu;
            m_regionType[cs][r] = 0;
        }
        m_rowBits[cs] = 0;
        m_columnBits[cs] = 0;
        m_bankEnabled[cs] = false;
        m_rowAddress[cs] = 0;
        m_columnAddress[cs] = 0;
        m_linearAddress[cs] = 0;
        m_bankAddress[cs] = 0;
        for (int b = 0; b < DDR_ADDRESS_BITS; ++b)
            m_addressSummary[cs][b] = 0;
    }
    m_msrcidSignal = false;
    m_registeredDIMM = false;
    // 0 means that no chip select has been set yet, since SetACTChipSelect stores chip select 0 as
    // 1.
    m_actChipSelect = 0;
    return true;
}

bool qxDDRProperties::SetBurstType(DWORD value)
{
    // Any nonzero value is folded to 1, so the field only takes 0 or 1 from here.
    m_burstType = value != 0 ? 1 : 0;
    return true;
}

bool qxDDRProperties::SetBurstLength(DWORD index)
{
    // Indexes 0 and 1 are kept and everything larger becomes 2: an index of 7 is stored as 2.
    m_burstLength = index <= 1 ? index : 2;
    return true;
}

bool qxDDRProperties::SetCASLatency(DWORD index)
{
    // Indexes 0 to 3 are stored as 1 to 4. A larger index leaves the previous latency in place,
    // and the call still returns true.
    if (index <= 3)
        m_casLatency = index + 1;
    return true;
}

bool qxDDRProperties::SetRegionStart(int cs, int region, DWORD address)
{
    // Both indexes go straight into the array: cs must be from 0 to DDR_CHIP_SELECTS - 1 and
    // region from 0 to DDR_REGIONS - 1. The same holds for the other setters that take a chip
    // select, a region or an address bit.
    m_regionStart[cs][region] = address;
    return true;
}

bool qxDDRProperties::SetRegionEnd(int cs, int region, DWORD address)
{
    m_regionEnd[cs][region] = address;
    return true;
}

bool qxDDRProperties::SetRegionType(int cs, int region, DWORD type)
{
    m_regionType[cs][region] = type;
    return true;
}

bool qxDDRProperties::SetMSRCIDSignal(bool on)
{
    m_msrcidSignal = on;
    return true;
}

bool qxDDRProperties::SetRowBits(int cs, DWORD index)
{
    m_rowBits[cs] = index;
    return true;
}

bool qxDDRProperties::SetColumnBits(int cs, DWORD index)
{
    m_columnBits[cs] = index;
    return true;
}

bool qxDDRProperties::SetBankEnabled(int cs, bool on)
{
    m_bankEnabled[cs] = on;
    return true;
}

bool qxDDRProperties::SetRegisteredDIMM(bool on)
{
    m_registeredDIMM = on;
    return true;
}

bool qxDDRProperties::SetRowAddress(int cs, DWORD value)
{
    m_rowAddress[cs] = value;
    return true;
}

bool qxDDRProperties::SetColumnAddress(int cs, DWORD value)
{
    m_columnAddress[cs] = value;
    return true;
}

bool qxDDRProperties::SetLinearAddress(int cs, DWORD value)
{
    m_linearAddress[cs] = value;
    return true;
}

bool qxDDRProperties::SetBankAddress(int cs, DWORD value)
{
    m_bankAddress[cs] = value;
    return true;
}

bool qxDDRProperties::SetAddressSummary(int cs, int bit, DWORD value)
{
    m_addressSummary[cs][bit] = value;
    return true;
}

bool qxDDRProperties::SetACTChipSelect(DWORD cs)
{
    // Stored one higher to keep 0 for a fresh setup: chip select 2 is stored as 3.
    m_actChipSelect = cs + 1;
    return true;
}

// ---------------------------------------------------------------- the table

namespace
{
// The tool's chip select, stored as chip select + 1: "0" is what a fresh setup writes and reads
// back as itself, "1" to "3" as themselves, anything else, an absent attribute too, as 4.
uint32_t ToolChipSelect(const CString& text)
{
    // The match is on the whole text, so "2" gives 2, while "02" and an empty text fall through to
    // 4.
    if (text == u"0" || text == u"1" || text == u"2" || text == u"3")
        return static_cast<uint32_t>(text.GetAt(0) - u'0');
    // Chip select 3 is stored as 4, so its own text "4" comes back correctly through this
    // fallback.
    return 4;
}
} // namespace

// The sections and the table are static constants, so the returned reference stays valid for the
// whole run. Each row names a member through qxField, which lets one description serve both
// reading and writing. A row with an empty named part or an empty XML part takes no part in that
// form.
const qxSettingsTable<qxDDRProperties>& qxDDRProperties::Table()
{
    using S = qxDDRProperties;
    using N = qxNamedForm;
    using F = qxXmlForm;
    using R = qxRepeat;
    // R::Once rows stand for a single value, R::ChipSelect rows for one value per chip select, and
    // R::Region rows for one per region of each chip select. The repeat must agree with the
    // dimensions of the member array.
    static constexpr qxSetting<S> kBusOptions[] = {
        {{u"DDRMSRCIDPresent", N::Bool, N::Bool, 12},
         {u"MSRCIDSignal", u"Use", F::OnOff},
         R::Once,
         qxField<S, &S::m_msrcidSignal>()},
        {{u"DDRCasLatency", N::B, N::B, 11, 1},
         {u"CASBurst", u"CASLatency", F::List, &kDDRCASLatencies},
         R::Once,
         qxField<S, &S::m_casLatency>()},
        {{u"DDRBurstNo", N::B, N::B, 10},
         {u"CASBurst", u"BurstLength", F::List, &kDDRBurstLengths},
         R::Once,
         qxField<S, &S::m_burstLength>()},
        {{u"DDRBurstType", N::B, N::B, 9},
         {u"CASBurst", u"BurstType", F::List, &kDDRBurstTypes},
         R::Once,
         qxField<S, &S::m_burstType>()},
        // Travels in the XML alone.
        {{}, {u"CASBurst", u"RegisteredDIMM", F::On}, R::Once, qxField<S, &S::m_registeredDIMM>()},
        {{u"DDRChipSelectEnable", N::Bool, N::Bool, 13},
         {u"ChipSelect", u"BankEnabled", F::On},
         R::ChipSelect,
         qxField<S, &S::m_bankEnabled>()},
        {{u"DDRRowBits", N::A, N::A, 13},
         {u"ChipSelect", u"RowBits", F::List, &kDDRRowBits},
         R::ChipSelect,
         qxField<S, &S::m_rowBits>()},
        {{u"DDRColumnBits", N::A, N::A, 13},
         {u"ChipSelect", u"ColumnBits", F::List, &kDDRColumnBits},
         R::ChipSelect,
         qxField<S, &S::m_columnBits>()},
        {{u"DDRDataBankStartAddress", N::A, N::A, 13},
         {u"InstDataRegion", u"IDBaseAddress", F::Radix},
         R::Region,
         qxField<S, &S::m_regionStart>()},
        {{u"DDRDataBankEndAddress", N::A, N::A, 13},
         {u"InstDataRegion", u"IDEndAddress", F::Radix},
         R::Region,
         qxField<S, &S::m_regionEnd>()},
        {{u"DDRDataBankRegionType", N::B, N::B, 13},
         {u"InstDataRegion", u"RegionType", F::List, &kDDRRegionTypes},
         R::Region,
         qxField<S, &S::m_regionType>()},
    };
    // These settings are common decoding options, so only their key names and forms are given here
    // and DecodingRows builds the rows.
    static constexpr auto kDecodingOptions = DecodingRows<S>({
        .cache = {u"DDRCacheModeEnable", N::Bool, N::Bool, 7},
        .trackingAddress = {u"DDRTrackingAddress", N::B, N::A, 6},
        .backState = {u"DDRBackState", N::A, N::A, 5},
        .dataBusConnected = {u"DDRDateMemEnable", N::Bool, N::Bool, 4},
        .simplifiedMnemonics = {u"DDRSimpleMnem", N::B, N::A, 1},
        .exceptionDecoding = {u"DDRExceptionEnable", N::Bool, N::Bool, 8},
        .prefix = {u"DDRExceptionAddr", N::B, N::A, 2},
        .endianMode = {u"DDREndianMode", N::B, N::B, 3},
    });
    // AddressSummary and BankAddress have an empty XML part, so these values are kept in the named
    // settings alone.
    static constexpr qxSetting<S> kAddressConversionTool[] = {
        {{u"ACTChipSelect", N::B, N::A, 14},
         {.attribute = u"ACTChipSelect", .form = F::Hex, .readText = ToolChipSelect},
         R::Once,
         qxField<S, &S::m_actChipSelect>()},
        {{u"AddressSummary", N::B, N::A, 15}, {}, R::AddressBit, qxField<S, &S::m_addressSummary>()},
        // The chip selects' values follow as siblings of the section.
        {{u"RowAddress", N::B, N::A, 15},
         {.element = u"CS_ACT", .attribute = u"RowAddress", .form = F::Hex, .sibling = true},
         R::ChipSelect,
         qxField<S, &S::m_rowAddress>()},
        {{u"ColumnAddress", N::B, N::A, 15},
         {.element = u"CS_ACT", .attribute = u"ColumnAddress", .form = F::Hex, .sibling = true},
         R::ChipSelect,
         qxField<S, &S::m_columnAddress>()},
        {{u"LinearAddress", N::B, N::A, 15},
         {.element = u"CS_ACT", .attribute = u"LinearAddress", .form = F::Hex, .sibling = true},
         R::ChipSelect,
         qxField<S, &S::m_linearAddress>()},
        // One key per chip select: a single shared key kept only the last chip select's bank.
        {{u"BankAddress", N::B, N::B, 15, 0, u"BankAddress"},
         {},
         R::ChipSelect,
         qxField<S, &S::m_bankAddress>()},
    };
    // OpcodeSource has no rows; its XML is written and parsed by the two functions given instead.
    static constexpr qxSettingsSection<S> kSections[] = {
        {u"DDRBusOptions", kBusOptions},
        {u"DecodingOptions", kDecodingOptions},
        {u"OpcodeSource",
         {},
         qxSettingsSections::WriteOpcodeSource<S>,
         qxSettingsSections::ParseOpcodeSource<S>},
        {u"AddressConversionTool", kAddressConversionTool},
    };
    // The three counts are the limits for the repeated rows and come from the constants that also
    // bound the loops in SetDefaults.
    static constexpr qxSettingsTable<S> kTable{.sections = kSections,
                                               .chipSelects = DDR_CHIP_SELECTS,
                                               .regions = DDR_REGIONS,
                                               .addressBits = DDR_ADDRESS_BITS};
    // Checks the table at compile time, so an unsound row stops the build instead of surfacing
    // during a save or restore.
    static_assert(qxSettingsTableIsSound(kTable));
    return kTable;
}

bool qxDDRProperties::SaveSetup()
{
    qxSaveSettings(*m_addIn, *this, Table());
    // The opcode source has no rows in the table, so it has to save its own settings here; without
    // this call they would be missing from the saved setup.
    m_opcodeSource.SaveSettings();
    return true;
}

bool qxDDRProperties::RestoreSetup()
{
    // Mirrors SaveSetup: first the table's fields, then the opcode source, which again restores
    // its own part.
    qxRestoreSettings(*m_addIn, *this, Table());
    m_opcodeSource.RestoreSettings();
    return true;
}

bool qxDDRProperties::WriteAllSetup(qxXmlWriter& document)
{
    // The writer walks this object as a whole, so the opcode source needs no separate call here;
    // its section is in the table.
    return qxSettingsSections::WriteAll(*this, document);
}

bool qxDDRProperties::ParseProperties(qxXmlDocumentHandle& document)
{
    return qxSettingsSections::ReadAll(*this, document);
}
