/*
 * Holds the local bus's own settings on top of the shared decoding settings and ties each to a
 * named value and an XML attribute through one table. Construction applies the defaults; after
 * that a restore or a parsed document overwrites them. The opcode source keeps its own named
 * values, so saving and restoring call it separately after the table.
 */
#include "qxGPCMProperties.h"

#include <qxAnalysisSettingsSections.h>

qxGPCMProperties::qxGPCMProperties(CqxAnalysisAddInBase2* addIn)
    : qxAnalysisDecodingSettings(addIn), m_addIn(addIn)
{
    SetDefaults();
}

qxGPCMProperties::~qxGPCMProperties() = default;

bool qxGPCMProperties::SetDefaults()
{
    // Prefix 0 with the exception note off: once switched on, the note covers addresses 0x00000000
    // to 0x000FFFFF, whose top 12 bits match.
    SetDecodingDefaults(0);
    for (int cs = 0; cs < GPCM_CHIP_SELECTS; ++cs)
    {
        m_memWidth[cs] = GPCM_WIDTH_32;
        m_bankEnabled[cs] = false;
    }
    // Must follow the loop, which disables every bank; only chip select 0 starts enabled.
    m_bankEnabled[0] = true;
    return true;
}

bool qxGPCMProperties::SetBankEnabled(int8_t cs, bool on)
{
    // The index is signed, so -1 is refused as well as 8; either would write outside the array.
    if (!ValidChipSelect(cs))
        return false;
    m_bankEnabled[cs] = on;
    return true;
}

// Takes a width code, not a number of bits: a 16-bit device is passed as 1.
bool qxGPCMProperties::SetMemWidth(int8_t cs, DWORD code)
{
    if (!ValidChipSelect(cs))
        return false;
    m_memWidth[cs] = code;
    return true;
}

const qxSettingsTable<qxGPCMProperties>& qxGPCMProperties::Table()
{
    using S = qxGPCMProperties;
    using N = qxNamedForm;
    using F = qxXmlForm;
    using R = qxRepeat;
    static constexpr qxSetting<S> kMemoryMap[] = {
        {{u"GPCMChipSelectEnable", N::Bool, N::Bool, 9},
         {u"ChipSelect", u"BankEnabled", F::On},
         R::ChipSelect,
         qxField<S, &S::m_bankEnabled>()},
        {{u"GPCMMemoryWidth", N::A, N::A, 9},
         {u"ChipSelect", u"MemWidth", F::List, &kGPCMMemoryWidths},
         R::ChipSelect,
         qxField<S, &S::m_memWidth>()},
    };
    // The keys are as they were first saved, "AGPCM" for "Addr" and all.
    static constexpr auto kDecodingOptions = DecodingRows<S>({
        .cache = {u"GPCMCacheModeEnable", N::Bool, N::Bool, 7},
        .trackingAddress = {u"GPCMTrackingAGPCMess", N::A, N::A, 5},
        .backState = {u"GPCMBackState", N::A, N::A, 6},
        .dataBusConnected = {u"GPCMDateMemEnable", N::Bool, N::Bool, 4},
        .simplifiedMnemonics = {u"GPCMSimpleMnem", N::B, N::A, 1},
        .exceptionDecoding = {u"GPCMExceptionEnable", N::Bool, N::Bool, 8},
        .prefix = {u"GPCMExceptionAGPCM", N::B, N::A, 2},
        .endianMode = {u"GPCMEndianMode", N::B, N::B, 3},
    });
    // OpcodeSource has no rows; its XML goes through the two functions given here.
    static constexpr qxSettingsSection<S> kSections[] = {
        {u"MemoryMap", kMemoryMap},
        {u"DecodingOptions", kDecodingOptions},
        {u"OpcodeSource",
         {},
         qxSettingsSections::WriteOpcodeSource<S>,
         qxSettingsSections::ParseOpcodeSource<S>},
    };
    // A restore without a key takes 0: chip selects disabled and 8 bits wide, BackState 0.
    static constexpr qxSettingsTable<S> kTable{
        .sections = kSections, .chipSelects = GPCM_CHIP_SELECTS, .badNumberEndsSection = true};
    // An unsound table stops the build instead of failing at run time.
    static_assert(qxSettingsTableIsSound(kTable));
    return kTable;
}

bool qxGPCMProperties::SaveSetup()
{
    qxSaveSettings(*m_addIn, *this, Table());
    m_opcodeSource.SaveSettings();
    return true;
}

bool qxGPCMProperties::RestoreSetup()
{
    qxRestoreSettings(*m_addIn, *this, Table());
    m_opcodeSource.RestoreSettings();
    return true;
}

bool qxGPCMProperties::WriteAllSetup(qxXmlWriter& document)
{
    return qxSettingsSections::WriteAll(*this, document);
}

bool qxGPCMProperties::ParseProperties(qxXmlDocumentHandle& document)
{
    return qxSettingsSections::ReadAll(*this, document);
}
