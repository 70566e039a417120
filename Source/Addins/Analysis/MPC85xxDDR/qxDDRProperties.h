// Every setting of the memory-bus add-in: the DDR controller's wiring and timing, how accesses
// are classified, how instructions are shown, the opcode source and the address conversion tool's
// last values. A plain record with accessors; persistence as named values and XML sections.
#pragma once

#include <qxAnalysisDecodingSettings.h>

constexpr int DDR_CHIP_SELECTS = 4;
constexpr int DDR_REGIONS = 8;
constexpr int DDR_ADDRESS_BITS = 32;

class qxDDRProperties : public qxAnalysisDecodingSettings
{
public:
    explicit qxDDRProperties(CqxAnalysisAddInBase2* addIn);
    ~qxDDRProperties();
    qxDDRProperties(const qxDDRProperties&) = delete;
    qxDDRProperties& operator=(const qxDDRProperties&) = delete;

    bool SetDefaults();

    bool SetBurstType(DWORD value);
    DWORD GetBurstType() const { return m_burstType; }
    bool SetBurstLength(DWORD index);
    DWORD GetBurstLength() const { return m_burstLength; }
    bool SetCASLatency(DWORD index);
    DWORD GetCASLatency() const { return m_casLatency - 1; }
    bool SetRegionStart(int cs, int region, DWORD address);
    DWORD GetRegionStart(int cs, int region) const { return m_regionStart[cs][region]; }
    bool SetRegionEnd(int cs, int region, DWORD address);
    DWORD GetRegionEnd(int cs, int region) const { return m_regionEnd[cs][region]; }
    bool SetRegionType(int cs, int region, DWORD type);
    DWORD GetRegionType(int cs, int region) const { return m_regionType[cs][region]; }
    bool SetMSRCIDSignal(bool on);
    bool GetMSRCIDSignal() const { return m_msrcidSignal; }
    bool SetRowBits(int cs, DWORD index);
    DWORD GetRowBits(int cs) const { return m_rowBits[cs]; }
    bool SetColumnBits(int cs, DWORD index);
    DWORD GetColumnBits(int cs) const { return m_columnBits[cs]; }
    bool SetBankEnabled(int cs, bool on);
    bool GetBankEnabled(int cs) const { return m_bankEnabled[cs]; }
    bool SetRegisteredDIMM(bool on);
    bool GetRegisteredDIMM() const { return m_registeredDIMM; }
    bool SetRowAddress(int cs, DWORD value);
    DWORD GetRowAddress(int cs) const { return m_rowAddress[cs]; }
    bool SetColumnAddress(int cs, DWORD value);
    DWORD GetColumnAddress(int cs) const { return m_columnAddress[cs]; }
    bool SetLinearAddress(int cs, DWORD value);
    DWORD GetLinearAddress(int cs) const { return m_linearAddress[cs]; }
    bool SetBankAddress(int cs, DWORD value);
    DWORD GetBankAddress(int cs) const { return m_bankAddress[cs]; }
    bool SetAddressSummary(int cs, int bit, DWORD value);
    DWORD GetAddressSummary(int cs, int bit) const { return m_addressSummary[cs][bit]; }
    bool SetACTChipSelect(DWORD cs);
    DWORD GetACTChipSelect() const { return m_actChipSelect; }

    // Host named values, then the opcode source's.
    bool SaveSetup();
    bool RestoreSetup();

    // The XML sections, appended after the document's current element, and a whole document read.
    bool WriteAllSetup(qxXmlWriter& document);
    bool ParseProperties(qxXmlDocumentHandle& document);

    // Every setting's named value and XML attribute.
    static const qxSettingsTable<qxDDRProperties>& Table();

private:
    DWORD m_burstType = 0;
    DWORD m_burstLength = 0;
    DWORD m_casLatency = 1;
    DWORD m_regionStart[DDR_CHIP_SELECTS][DDR_REGIONS] = {};
    DWORD m_regionEnd[DDR_CHIP_SELECTS][DDR_REGIONS] = {};
    DWORD m_regionType[DDR_CHIP_SELECTS][DDR_REGIONS] = {};
    bool m_msrcidSignal = false;
    DWORD m_rowBits[DDR_CHIP_SELECTS] = {};
    DWORD m_columnBits[DDR_CHIP_SELECTS] = {};
    bool m_bankEnabled[DDR_CHIP_SELECTS] = {};
    bool m_registeredDIMM = false;
    DWORD m_rowAddress[DDR_CHIP_SELECTS] = {};
    DWORD m_columnAddress[DDR_CHIP_SELECTS] = {};
    DWORD m_linearAddress[DDR_CHIP_SELECTS] = {};
    DWORD m_bankAddress[DDR_CHIP_SELECTS] = {};
    DWORD m_addressSummary[DDR_CHIP_SELECTS][DDR_ADDRESS_BITS] = {};
    DWORD m_actChipSelect = 0;
    CqxAnalysisAddInBase2* m_addIn;
};
