#include "qxDDRProperties.h"

#include <qxAnalysisNamedValues.h>

qxDDRProperties::qxDDRProperties(CqxAnalysisAddInBase2* addIn) : m_opcodeSource(addIn), m_addIn(addIn)
{
    SetDefaults();
}

qxDDRProperties::~qxDDRProperties() = default;

bool qxDDRProperties::SetDefaults()
{
    m_endianMode = 0;
    m_burstType = 0;
    m_burstLength = 0;
    m_casLatency = 1;
    for (int cs = 0; cs < DDR_CHIP_SELECTS; ++cs)
    {
        for (int r = 0; r < DDR_REGIONS; ++r)
        {
            m_regionStart[cs][r] = 0;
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
    m_cache = false;
    m_msrcidSignal = false;
    m_trackingAddress = 0;
    m_dataBusConnected = false;
    m_simplifiedMnemonics = 0;
    m_prefix = 0xFFF00000u;
    m_prefixEnabled = false;
    m_registeredDIMM = false;
    m_backState = 500;
    m_actChipSelect = 0;
    return true;
}

bool qxDDRProperties::SetEndianMode(DWORD value)
{
    m_endianMode = value != 0 ? 1 : 0;
    return true;
}

bool qxDDRProperties::SetBurstType(DWORD value)
{
    m_burstType = value != 0 ? 1 : 0;
    return true;
}

bool qxDDRProperties::SetBurstLength(DWORD index)
{
    m_burstLength = index <= 1 ? index : 2;
    return true;
}

bool qxDDRProperties::SetCASLatency(DWORD index)
{
    if (index <= 3)
        m_casLatency = index + 1;
    return true;
}

bool qxDDRProperties::SetRegionStart(int cs, int region, DWORD address)
{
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

bool qxDDRProperties::SetCacheMode(bool on, DWORD trackingAddress)
{
    m_cache = on;
    m_trackingAddress = trackingAddress;
    return true;
}

bool qxDDRProperties::SetMSRCIDSignal(bool on)
{
    m_msrcidSignal = on;
    return true;
}

bool qxDDRProperties::SetDataBusConnected(bool on)
{
    m_dataBusConnected = on;
    return true;
}

bool qxDDRProperties::SetSimplifiedMnemonics(DWORD word)
{
    m_simplifiedMnemonics = word;
    return true;
}

bool qxDDRProperties::GetSimplifiedMnemonics(DWORD& word) const
{
    word = m_simplifiedMnemonics;
    return true;
}

bool qxDDRProperties::SetExceptionDecoding(bool on, DWORD prefix)
{
    m_prefixEnabled = on;
    m_prefix = prefix;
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

bool qxDDRProperties::SetBackState(DWORD count)
{
    m_backState = count;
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
    m_actChipSelect = cs + 1;
    return true;
}

// ---------------------------------------------------------------- named values

DWORD qxDDRProperties::ReadNamedU32(const CString& key, DWORD defaultValue)
{
    return qxReadNamedU32(*m_addIn, key, defaultValue);
}

DWORD qxDDRProperties::ReadNamedInt(const CString& key, DWORD defaultValue)
{
    return qxReadNamedInt(*m_addIn, key, defaultValue);
}

bool qxDDRProperties::ReadNamedBool(const CString& key, bool defaultValue)
{
    return qxReadNamedBool(*m_addIn, key, defaultValue);
}

namespace
{
CString Key(const WCHAR* name, int cs)
{
    CString key;
    key.Format(u"%s%d", name, cs);
    return key;
}

CString Key(const WCHAR* name, int cs, int region)
{
    CString key;
    key.Format(u"%s%d_%d", name, cs, region);
    return key;
}

CString SummaryKey(int cs, int bit)
{
    CString key;
    key.Format(u"%s%d%d", u"AddressSummary", cs, bit);
    return key;
}
} // namespace

bool qxDDRProperties::SaveSetup()
{
    CqxAnalysisAddInBase2& a = *m_addIn;
    a.SetNamedValue32(u"DDRSimpleMnem", uint32_t(m_simplifiedMnemonics));
    a.SetNamedValue32(u"DDRExceptionAddr", uint32_t(m_prefix));
    a.SetNamedValue32(u"DDREndianMode", uint32_t(m_endianMode));
    a.SetNamedBool(u"DDRDateMemEnable", m_dataBusConnected);
    a.SetNamedValue32(u"DDRBackState", static_cast<int32_t>(m_backState));
    a.SetNamedValue32(u"DDRTrackingAddress", uint32_t(m_trackingAddress));
    a.SetNamedBool(u"DDRCacheModeEnable", m_cache);
    a.SetNamedBool(u"DDRExceptionEnable", m_prefixEnabled);
    a.SetNamedValue32(u"DDRBurstType", uint32_t(m_burstType));
    a.SetNamedValue32(u"DDRBurstNo", uint32_t(m_burstLength));
    a.SetNamedValue32(u"DDRCasLatency", uint32_t(m_casLatency));
    a.SetNamedBool(u"DDRMSRCIDPresent", m_msrcidSignal);
    for (int cs = 0; cs < DDR_CHIP_SELECTS; ++cs)
    {
        a.SetNamedBool(Key(u"DDRChipSelectEnable", cs), m_bankEnabled[cs]);
        a.SetNamedValue32(Key(u"DDRRowBits", cs), static_cast<int32_t>(m_rowBits[cs]));
        a.SetNamedValue32(Key(u"DDRColumnBits", cs), static_cast<int32_t>(m_columnBits[cs]));
        for (int r = 0; r < DDR_REGIONS; ++r)
        {
            a.SetNamedValue32(Key(u"DDRDataBankStartAddress", cs, r), static_cast<int32_t>(m_regionStart[cs][r]));
            a.SetNamedValue32(Key(u"DDRDataBankEndAddress", cs, r), static_cast<int32_t>(m_regionEnd[cs][r]));
            a.SetNamedValue32(Key(u"DDRDataBankRegionType", cs, r), uint32_t(m_regionType[cs][r]));
        }
    }
    a.SetNamedValue32(u"ACTChipSelect", uint32_t(m_actChipSelect));
    for (int cs = 0; cs < DDR_CHIP_SELECTS; ++cs)
    {
        for (int b = 0; b < DDR_ADDRESS_BITS; ++b)
            a.SetNamedValue32(SummaryKey(cs, b), uint32_t(m_addressSummary[cs][b]));
        a.SetNamedValue32(Key(u"RowAddress", cs), uint32_t(m_rowAddress[cs]));
        a.SetNamedValue32(Key(u"ColumnAddress", cs), uint32_t(m_columnAddress[cs]));
        a.SetNamedValue32(Key(u"LinearAddress", cs), uint32_t(m_linearAddress[cs]));
        // One key per chip select: a single shared key kept only the last chip select's bank.
        a.SetNamedValue32(Key(u"BankAddress", cs), uint32_t(m_bankAddress[cs]));
    }
    m_opcodeSource.SaveSettings();
    return true;
}

bool qxDDRProperties::RestoreSetup()
{
    m_simplifiedMnemonics = ReadNamedU32(u"DDRSimpleMnem", 0);
    m_prefix = ReadNamedU32(u"DDRExceptionAddr", 0);
    m_endianMode = ReadNamedInt(u"DDREndianMode", 0);
    m_dataBusConnected = ReadNamedBool(u"DDRDateMemEnable", false);
    m_backState = ReadNamedU32(u"DDRBackState", 0);
    m_trackingAddress = ReadNamedU32(u"DDRTrackingAddress", 0);
    m_cache = ReadNamedBool(u"DDRCacheModeEnable", false);
    m_prefixEnabled = ReadNamedBool(u"DDRExceptionEnable", false);
    m_burstType = ReadNamedInt(u"DDRBurstType", 0);
    m_burstLength = ReadNamedInt(u"DDRBurstNo", 0);
    m_casLatency = ReadNamedInt(u"DDRCasLatency", 1);
    m_msrcidSignal = ReadNamedBool(u"DDRMSRCIDPresent", false);
    for (int cs = 0; cs < DDR_CHIP_SELECTS; ++cs)
    {
        m_bankEnabled[cs] = ReadNamedBool(Key(u"DDRChipSelectEnable", cs), false);
        m_rowBits[cs] = ReadNamedU32(Key(u"DDRRowBits", cs), 0);
        m_columnBits[cs] = ReadNamedU32(Key(u"DDRColumnBits", cs), 0);
        for (int r = 0; r < DDR_REGIONS; ++r)
        {
            m_regionStart[cs][r] = ReadNamedU32(Key(u"DDRDataBankStartAddress", cs, r), 0);
            m_regionEnd[cs][r] = ReadNamedU32(Key(u"DDRDataBankEndAddress", cs, r), 0);
            m_regionType[cs][r] = ReadNamedInt(Key(u"DDRDataBankRegionType", cs, r), 0);
        }
    }
    m_actChipSelect = ReadNamedU32(u"ACTChipSelect", 0);
    for (int cs = 0; cs < DDR_CHIP_SELECTS; ++cs)
    {
        m_rowAddress[cs] = ReadNamedU32(Key(u"RowAddress", cs), 0);
        m_columnAddress[cs] = ReadNamedU32(Key(u"ColumnAddress", cs), 0);
        m_linearAddress[cs] = ReadNamedU32(Key(u"LinearAddress", cs), 0);
        // Setups saved before the bank had a key per chip select keep it under the plain key.
        uint32_t bank = 0;
        m_bankAddress[cs] = m_addIn->GetNamedValue32(Key(u"BankAddress", cs), bank) ? bank
                                                                                   : ReadNamedInt(u"BankAddress", 0);
        for (int b = 0; b < DDR_ADDRESS_BITS; ++b)
            m_addressSummary[cs][b] = ReadNamedU32(SummaryKey(cs, b), 0);
    }
    m_opcodeSource.RestoreSettings();
    return true;
}
