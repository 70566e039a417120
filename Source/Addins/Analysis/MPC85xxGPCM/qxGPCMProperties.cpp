#include "qxGPCMProperties.h"

#include <qxAnalysisNamedValues.h>

namespace
{
bool ValidChipSelect(int8_t cs) { return cs >= 0 && cs < GPCM_CHIP_SELECTS; }

CString Key(const WCHAR* name, int cs)
{
    CString key;
    key.Format(u"%s%d", name, cs);
    return key;
}
} // namespace

qxGPCMProperties::qxGPCMProperties(CqxAnalysisAddInBase2* addIn) : m_opcodeSource(addIn), m_addIn(addIn)
{
    SetDefaults();
}

qxGPCMProperties::~qxGPCMProperties() = default;

bool qxGPCMProperties::SetDefaults()
{
    for (int cs = 0; cs < GPCM_CHIP_SELECTS; ++cs)
    {
        m_memWidth[cs] = GPCM_WIDTH_32;
        m_bankEnabled[cs] = false;
    }
    m_cache = false;
    m_trackingAddress = 0;
    m_simplifiedMnemonics = 0;
    m_prefix = 0;
    m_endianMode = 0;
    m_bankEnabled[0] = true;
    m_backState = 500;
    m_dataBusConnected = false;
    m_prefixEnabled = false;
    return true;
}

bool qxGPCMProperties::SetBankEnabled(const int8_t& cs, bool on)
{
    if (!ValidChipSelect(cs))
        return false;
    m_bankEnabled[cs] = on;
    return true;
}

bool qxGPCMProperties::GetBankEnabled(const int8_t& cs) const { return ValidChipSelect(cs) && m_bankEnabled[cs]; }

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

bool qxGPCMProperties::SetEndianMode(DWORD value)
{
    m_endianMode = value != 0 ? 1 : 0;
    return true;
}

bool qxGPCMProperties::SetBackState(DWORD value)
{
    m_backState = value;
    return true;
}

bool qxGPCMProperties::SetCacheMode(bool on, DWORD trackingAddress)
{
    m_cache = on;
    m_trackingAddress = trackingAddress;
    return true;
}

bool qxGPCMProperties::SetDataBusConnected(bool on)
{
    m_dataBusConnected = on;
    return true;
}

bool qxGPCMProperties::SetSimplifiedMnemonics(DWORD word)
{
    m_simplifiedMnemonics = word;
    return true;
}

bool qxGPCMProperties::GetSimplifiedMnemonics(DWORD& word) const
{
    word = m_simplifiedMnemonics;
    return true;
}

bool qxGPCMProperties::SetExceptionDecoding(bool on, DWORD prefix)
{
    m_prefixEnabled = on;
    m_prefix = prefix;
    return true;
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
