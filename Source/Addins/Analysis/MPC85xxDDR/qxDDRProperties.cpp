#include "qxDDRProperties.h"

#include <qxAnalysisNamedValues.h>
#include <qxAnalysisSettingsSections.h>

qxDDRProperties::qxDDRProperties(CqxAnalysisAddInBase2* addIn)
    : qxAnalysisDecodingSettings(addIn), m_addIn(addIn)
{
    SetDefaults();
}

qxDDRProperties::~qxDDRProperties() = default;

bool qxDDRProperties::SetDefaults()
{
    SetDecodingDefaults(0xFFF00000u);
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
    m_msrcidSignal = false;
    m_registeredDIMM = false;
    m_actChipSelect = 0;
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
            a.SetNamedValue32(Key(u"DDRDataBankStartAddress", cs, r),
                              static_cast<int32_t>(m_regionStart[cs][r]));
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
        m_bankAddress[cs] =
            m_addIn->GetNamedValue32(Key(u"BankAddress", cs), bank) ? bank : ReadNamedInt(u"BankAddress", 0);
        for (int b = 0; b < DDR_ADDRESS_BITS; ++b)
            m_addressSummary[cs][b] = ReadNamedU32(SummaryKey(cs, b), 0);
    }
    m_opcodeSource.RestoreSettings();
    return true;
}

// ---------------------------------------------------------------- XML sections

namespace
{
using qxSettingsSections::OnOff;
using qxSettingsSections::ReadChild;
using qxSettingsSections::ReadDecimal;
using qxSettingsSections::ReadOnOff;

CString Text(const WCHAR* format, DWORD value)
{
    CString text;
    text.Format(format, value);
    return text;
}

const WCHAR* CASLatencyText(DWORD code)
{
    switch (code)
    {
    case 1:
        return u"15";
    case 2:
        return u"20";
    case 3:
        return u"25";
    default:
        return u"30";
    }
}
} // namespace

bool qxDDRProperties::WriteDDRBusOptions(qxXmlDocumentHandle& document)
{
    static const WCHAR* const kBurstLengths[] = {u"2", u"4", u"8"};
    static const WCHAR* const kRowBits[] = {u"12", u"13", u"14"};
    static const WCHAR* const kColumnBits[] = {u"8", u"9", u"10", u"11"};
    document.AddElement(u"DDRBusOptions", nullptr);
    document.AddChildElement(u"MSRCIDSignal", nullptr);
    document.SetChildAttribute(u"Use", OnOff(m_msrcidSignal));
    document.AddChildElement(u"CASBurst", nullptr);
    document.SetChildAttribute(u"CASLatency", CASLatencyText(m_casLatency));
    document.SetChildAttribute(u"BurstLength", kBurstLengths[m_burstLength < 2 ? m_burstLength : 2]);
    document.SetChildAttribute(u"BurstType", m_burstType == 0 ? u"Sequential" : u"Interleaved");
    document.SetChildAttribute(u"RegisteredDIMM", OnOff(m_registeredDIMM));
    for (int cs = 0; cs < DDR_CHIP_SELECTS; ++cs)
    {
        document.AddChildElement(u"ChipSelect", nullptr);
        document.SetChildAttribute(u"Number", Text(u"%1d", static_cast<DWORD>(cs)));
        document.SetChildAttribute(u"BankEnabled", OnOff(m_bankEnabled[cs]));
        document.SetChildAttribute(u"RowBits", kRowBits[m_rowBits[cs] < 2 ? m_rowBits[cs] : 2]);
        document.SetChildAttribute(u"ColumnBits", kColumnBits[m_columnBits[cs] < 3 ? m_columnBits[cs] : 3]);
        document.EnterElement();
        for (int r = 0; r < DDR_REGIONS; ++r)
        {
            document.AddChildElement(u"InstDataRegion", nullptr);
            document.SetChildAttribute(u"Region", Text(u"%1d", static_cast<DWORD>(r)));
            document.SetChildAttributeHex32(u"IDBaseAddress", m_regionStart[cs][r]);
            document.SetChildAttributeHex32(u"IDEndAddress", m_regionEnd[cs][r]);
            document.SetChildAttribute(u"RegionType", m_regionType[cs][r] == 1 ? u"Data" : u"Instruction");
        }
        document.LeaveElement();
    }
    return true;
}

bool qxDDRProperties::WriteDecodingOptions(qxXmlDocumentHandle& document)
{
    return qxSettingsSections::WriteDecodingOptions(*this, document);
}

bool qxDDRProperties::WriteOpcodeSource(qxXmlDocumentHandle& document)
{
    return qxSettingsSections::WriteOpcodeSource(*this, document);
}

bool qxDDRProperties::WriteAddressConversionTool(qxXmlDocumentHandle& document)
{
    document.AddElement(u"AddressConversionTool", nullptr);
    document.SetAttribute(u"ACTChipSelect", Text(u"%0X", m_actChipSelect));
    // The chip selects' values follow as siblings of the section.
    for (int cs = 0; cs < DDR_CHIP_SELECTS; ++cs)
    {
        document.AddElement(u"CS_ACT", nullptr);
        document.SetAttribute(u"RowAddress", Text(u"%0X", m_rowAddress[cs]));
        document.SetAttribute(u"ColumnAddress", Text(u"%0X", m_columnAddress[cs]));
        document.SetAttribute(u"LinearAddress", Text(u"%0X", m_linearAddress[cs]));
    }
    return true;
}

bool qxDDRProperties::WriteAllSetup(qxXmlDocumentHandle& document)
{
    bool ok = WriteDDRBusOptions(document);
    ok = WriteDecodingOptions(document) && ok;
    ok = WriteOpcodeSource(document) && ok;
    ok = WriteAddressConversionTool(document) && ok;
    return ok;
}

bool qxDDRProperties::ParseProperties(qxXmlDocumentHandle& document)
{
    static const qxSettingsSections::Reader<qxDDRProperties> kReaders[] = {
        {u"DDRBusOptions", &qxDDRProperties::ParseDDRBusOptions},
        {u"DecodingOptions", &qxDDRProperties::ParseDecodingOptions},
        {u"OpcodeSource", &qxDDRProperties::ParseOpcodeSource},
        {u"AddressConversionTool", &qxDDRProperties::ParseAddressConversionTool},
    };
    return qxSettingsSections::ParseSections(*this, document, kReaders);
}

bool qxDDRProperties::ParseDDRBusOptions(qxXmlDocumentHandle& document)
{
    ReadChild(document, u"MSRCIDSignal",
              [&]
              {
                  bool on = false;
                  if (ReadOnOff(document, u"Use", on))
                      m_msrcidSignal = on;
              });
    ReadChild(document, u"CASBurst",
              [&]
              {
                  int32_t value = 0;
                  if (ReadDecimal(document, u"CASLatency", value))
                  {
                      static const int32_t kLatencies[] = {15, 20, 25, 30};
                      for (DWORD i = 0; i < 4; ++i)
                      {
                          if (kLatencies[i] == value)
                              SetCASLatency(i);
                      }
                  }
                  if (ReadDecimal(document, u"BurstLength", value) &&
                      (value == 2 || value == 4 || value == 8))
                      SetBurstLength(value == 2 ? 0 : (value == 4 ? 1 : 2));
                  CString text;
                  if (document.GetAttribute(u"BurstType", text) &&
                      (text == u"Sequential" || text == u"Interleaved"))
                      SetBurstType(text == u"Interleaved" ? 1 : 0);
                  if (document.GetAttribute(u"RegisteredDIMM", text))
                      m_registeredDIMM = text == u"On";
              });
    bool ok = true;
    while (document.FindChildElement(u"ChipSelect") && document.EnterElement())
    {
        ok = ParseChipSelect(document) && ok;
        document.LeaveElement();
    }
    return ok;
}

bool qxDDRProperties::ParseChipSelect(qxXmlDocumentHandle& document)
{
    int32_t cs = 0;
    // A negative number is refused like one above the range: it is never an index.
    if (!ReadDecimal(document, u"Number", cs) || cs < 0 || cs >= DDR_CHIP_SELECTS)
        return false;
    CString text;
    if (document.GetAttribute(u"BankEnabled", text))
        m_bankEnabled[cs] = text == u"On";
    int32_t value = 0;
    if (ReadDecimal(document, u"RowBits", value) && value >= 12 && value <= 14)
        m_rowBits[cs] = static_cast<DWORD>(value - 12);
    if (ReadDecimal(document, u"ColumnBits", value) && value >= 8 && value <= 11)
        m_columnBits[cs] = static_cast<DWORD>(value - 8);
    bool ok = true;
    while (document.FindChildElement(u"InstDataRegion") && document.EnterElement())
    {
        ok = ParseInstDataRegion(document, cs) && ok;
        document.LeaveElement();
    }
    return ok;
}

bool qxDDRProperties::ParseInstDataRegion(qxXmlDocumentHandle& document, int cs)
{
    int32_t r = 0;
    if (!ReadDecimal(document, u"Region", r) || r < 0 || r >= DDR_REGIONS)
        return false;
    CString text;
    uint32_t address = 0;
    if (document.GetAttribute(u"IDBaseAddress", text) && ParseRadixValue(text, address))
        m_regionStart[cs][r] = address;
    if (document.GetAttribute(u"IDEndAddress", text) && ParseRadixValue(text, address))
        m_regionEnd[cs][r] = address;
    if (document.GetAttribute(u"RegionType", text))
    {
        if (text == u"Instruction")
            m_regionType[cs][r] = 0;
        else if (text == u"Data")
            m_regionType[cs][r] = 1;
    }
    return true;
}

bool qxDDRProperties::ParseDecodingOptions(qxXmlDocumentHandle& document)
{
    return qxSettingsSections::ParseDecodingOptions(*this, document);
}

bool qxDDRProperties::ParseOpcodeSource(qxXmlDocumentHandle& document)
{
    return qxSettingsSections::ParseOpcodeSource(*this, document);
}

bool qxDDRProperties::ParseAddressConversionTool(qxXmlDocumentHandle& document)
{
    CString text;
    document.GetAttribute(u"ACTChipSelect", text);
    // "0" is what a fresh setup writes: it reads back as itself.
    if (text == u"0")
        m_actChipSelect = 0;
    else if (text == u"1" || text == u"2" || text == u"3")
        m_actChipSelect = static_cast<DWORD>(text.GetAt(0) - u'0');
    else
        m_actChipSelect = 4;
    for (int cs = 0; cs < DDR_CHIP_SELECTS; ++cs)
    {
        if (!document.FindElement(u"CS_ACT"))
            break;
        uint32_t value = 0;
        if (document.GetAttribute(u"RowAddress", text) && swscanf(text.GetString(), u"%X", &value) == 1)
            m_rowAddress[cs] = value;
        if (document.GetAttribute(u"ColumnAddress", text) && swscanf(text.GetString(), u"%X", &value) == 1)
            m_columnAddress[cs] = value;
        if (document.GetAttribute(u"LinearAddress", text) && swscanf(text.GetString(), u"%X", &value) == 1)
            m_linearAddress[cs] = value;
    }
    return true;
}
