#include "qxGPCMProperties.h"

#include <qxAnalysisNamedValues.h>
#include <qxAnalysisSettingsSections.h>

namespace
{
bool ValidChipSelect(int8_t cs)
{
    return cs >= 0 && cs < GPCM_CHIP_SELECTS;
}

CString Key(const WCHAR* name, int cs)
{
    CString key;
    key.Format(u"%s%d", name, cs);
    return key;
}
} // namespace

qxGPCMProperties::qxGPCMProperties(CqxAnalysisAddInBase2* addIn)
    : qxAnalysisDecodingSettings(addIn), m_addIn(addIn)
{
    SetDefaults();
}

qxGPCMProperties::~qxGPCMProperties() = default;

bool qxGPCMProperties::SetDefaults()
{
    SetDecodingDefaults(0);
    for (int cs = 0; cs < GPCM_CHIP_SELECTS; ++cs)
    {
        m_memWidth[cs] = GPCM_WIDTH_32;
        m_bankEnabled[cs] = false;
    }
    m_bankEnabled[0] = true;
    return true;
}

bool qxGPCMProperties::SetBankEnabled(const int8_t& cs, bool on)
{
    if (!ValidChipSelect(cs))
        return false;
    m_bankEnabled[cs] = on;
    return true;
}

bool qxGPCMProperties::GetBankEnabled(const int8_t& cs) const
{
    return ValidChipSelect(cs) && m_bankEnabled[cs];
}

bool qxGPCMProperties::SetMemWidth(const int8_t& cs, DWORD code)
{
    if (!ValidChipSelect(cs))
        return false;
    m_memWidth[cs] = code;
    return true;
}

DWORD qxGPCMProperties::GetMemWidth(const int8_t& cs) const
{
    return ValidChipSelect(cs) ? m_memWidth[cs] : GPCM_WIDTH_32;
}

bool qxGPCMProperties::SaveSetup()
{
    CqxAnalysisAddInBase2& a = *m_addIn;
    a.SetNamedValue32(u"GPCMSimpleMnem", uint32_t(m_simplifiedMnemonics));
    a.SetNamedValue32(u"GPCMExceptionAGPCM", uint32_t(m_prefix));
    a.SetNamedValue32(u"GPCMEndianMode", uint32_t(m_endianMode));
    a.SetNamedBool(u"GPCMDateMemEnable", m_dataBusConnected);
    a.SetNamedValue32(u"GPCMTrackingAGPCMess", static_cast<int32_t>(m_trackingAddress));
    a.SetNamedValue32(u"GPCMBackState", static_cast<int32_t>(m_backState));
    a.SetNamedBool(u"GPCMCacheModeEnable", m_cache);
    a.SetNamedBool(u"GPCMExceptionEnable", m_prefixEnabled);
    for (int cs = 0; cs < GPCM_CHIP_SELECTS; ++cs)
    {
        a.SetNamedBool(Key(u"GPCMChipSelectEnable", cs), m_bankEnabled[cs]);
        a.SetNamedValue32(Key(u"GPCMMemoryWidth", cs), static_cast<int32_t>(m_memWidth[cs]));
    }
    m_opcodeSource.SaveSettings();
    return true;
}

bool qxGPCMProperties::RestoreSetup()
{
    CqxAnalysisAddInBase2& a = *m_addIn;
    // A key the host does not have restores as 0 (false).
    auto u32a = [&](const CString& key) { return qxReadNamedU32(a, key, 0); };
    auto u32b = [&](const CString& key) { return qxReadNamedInt(a, key, 0); };
    auto flag = [&](const CString& key) { return qxReadNamedBool(a, key, false); };
    m_simplifiedMnemonics = u32a(u"GPCMSimpleMnem");
    m_prefix = u32a(u"GPCMExceptionAGPCM");
    m_endianMode = u32b(u"GPCMEndianMode");
    m_dataBusConnected = flag(u"GPCMDateMemEnable");
    m_trackingAddress = u32a(u"GPCMTrackingAGPCMess");
    m_backState = u32a(u"GPCMBackState");
    m_cache = flag(u"GPCMCacheModeEnable");
    m_prefixEnabled = flag(u"GPCMExceptionEnable");
    for (int cs = 0; cs < GPCM_CHIP_SELECTS; ++cs)
    {
        m_bankEnabled[cs] = flag(Key(u"GPCMChipSelectEnable", cs));
        m_memWidth[cs] = u32a(Key(u"GPCMMemoryWidth", cs));
    }
    m_opcodeSource.RestoreSettings();
    return true;
}

// ---------------------------------------------------------------- XML sections

bool qxGPCMProperties::WriteMemoryMap(qxXmlDocumentHandle& document)
{
    document.AddElement(u"MemoryMap", nullptr);
    for (int cs = 0; cs < GPCM_CHIP_SELECTS; ++cs)
    {
        CString number;
        number.Format(u"%1d", cs);
        document.AddChildElement(u"ChipSelect", nullptr);
        document.SetChildAttribute(u"Number", number);
        document.SetChildAttribute(u"BankEnabled", qxSettingsSections::OnOff(m_bankEnabled[cs]));
        document.SetChildAttribute(u"MemWidth", m_memWidth[cs] == GPCM_WIDTH_8    ? u"8"
                                                : m_memWidth[cs] == GPCM_WIDTH_16 ? u"16"
                                                                                  : u"32");
    }
    return true;
}

bool qxGPCMProperties::WriteDecodingOptions(qxXmlDocumentHandle& document)
{
    return qxSettingsSections::WriteDecodingOptions(*this, document);
}

bool qxGPCMProperties::WriteOpcodeSource(qxXmlDocumentHandle& document)
{
    return qxSettingsSections::WriteOpcodeSource(*this, document);
}

bool qxGPCMProperties::WriteAllSetup(qxXmlDocumentHandle& document)
{
    bool ok = WriteMemoryMap(document);
    ok = WriteDecodingOptions(document) && ok;
    ok = WriteOpcodeSource(document) && ok;
    return ok;
}

bool qxGPCMProperties::ParseMemoryMap(qxXmlDocumentHandle& document)
{
    while (document.FindChildElement(u"ChipSelect"))
    {
        document.EnterElement();
        int32_t cs = 0;
        // A bad chip select ends the section where it stands, inside this ChipSelect.
        if (!qxSettingsSections::ReadDecimal(document, u"Number", cs) || cs < 0 || cs >= GPCM_CHIP_SELECTS)
            return false;
        CString text;
        if (document.GetAttribute(u"BankEnabled", text))
            m_bankEnabled[cs] = text == u"On";
        int32_t width = 0;
        if (qxSettingsSections::ReadDecimal(document, u"MemWidth", width) &&
            (width == 8 || width == 16 || width == 32))
            m_memWidth[cs] = width == 8 ? GPCM_WIDTH_8 : (width == 16 ? GPCM_WIDTH_16 : GPCM_WIDTH_32);
        document.LeaveElement();
    }
    return true;
}

bool qxGPCMProperties::ParseDecodingOptions(qxXmlDocumentHandle& document)
{
    return qxSettingsSections::ParseDecodingOptions(*this, document);
}

bool qxGPCMProperties::ParseOpcodeSource(qxXmlDocumentHandle& document)
{
    return qxSettingsSections::ParseOpcodeSource(*this, document);
}

bool qxGPCMProperties::ParseProperties(qxXmlDocumentHandle& document)
{
    static const qxSettingsSections::Reader<qxGPCMProperties> kReaders[] = {
        {u"MemoryMap", &qxGPCMProperties::ParseMemoryMap},
        {u"DecodingOptions", &qxGPCMProperties::ParseDecodingOptions},
        {u"OpcodeSource", &qxGPCMProperties::ParseOpcodeSource},
    };
    return qxSettingsSections::ParseSections(*this, document, kReaders);
}
