// The local-bus add-in's settings: the eight GPCM chip selects' enables and device widths, the
// decoding options and the opcode source; persistence as named values and XML sections.
#pragma once

#include <qxAnalysisAddInBase.h>
#include <qxAnalysisOpcodeSource.h>

class qxXmlDocumentHandle;

constexpr int GPCM_CHIP_SELECTS = 8;

// Device width codes.
enum : DWORD
{
    GPCM_WIDTH_8 = 0,
    GPCM_WIDTH_16 = 1,
    GPCM_WIDTH_32 = 2,
};

class qxGPCMProperties
{
public:
    explicit qxGPCMProperties(CqxAnalysisAddInBase2* addIn);
    ~qxGPCMProperties();
    qxGPCMProperties(const qxGPCMProperties&) = delete;
    qxGPCMProperties& operator=(const qxGPCMProperties&) = delete;

    bool SetDefaults();

    // Chip selects outside 0..7 are refused (set) or read as disabled and 32 bits wide.
    bool SetBankEnabled(const int8_t& cs, bool on);
    bool GetBankEnabled(const int8_t& cs) const;
    bool SetMemWidth(const int8_t& cs, DWORD code);
    DWORD GetMemWidth(const int8_t& cs) const;
    bool SetEndianMode(DWORD value);
    DWORD GetEndianMode() const { return m_endianMode; }
    bool SetBackState(DWORD value);
    DWORD GetBackState() const { return m_backState; }
    bool SetCacheMode(bool on, DWORD trackingAddress);
    bool GetCacheMode() const { return m_cache; }
    DWORD GetTrackingAddress() const { return m_trackingAddress; }
    bool SetDataBusConnected(bool on);
    bool GetDataBusConnected() const { return m_dataBusConnected; }
    bool SetSimplifiedMnemonics(DWORD word);
    bool GetSimplifiedMnemonics(DWORD& word) const;
    bool SetExceptionDecoding(bool on, DWORD prefix);
    bool GetExceptionDecoding() const { return m_prefixEnabled; }
    DWORD GetExceptionPrefix() const { return m_prefix; }

    qxAnalysisOpcodeSource& GetOpcodeSource() { return m_opcodeSource; }
    const qxAnalysisOpcodeSource& GetOpcodeSource() const { return m_opcodeSource; }

    bool SaveSetup();
    bool RestoreSetup();

    bool WriteMemoryMap(qxXmlDocumentHandle& document);
    bool WriteDecodingOptions(qxXmlDocumentHandle& document);
    bool WriteOpcodeSource(qxXmlDocumentHandle& document);
    bool WriteAllSetup(qxXmlDocumentHandle& document);
    bool ParseMemoryMap(qxXmlDocumentHandle& document);
    bool ParseDecodingOptions(qxXmlDocumentHandle& document);
    bool ParseOpcodeSource(qxXmlDocumentHandle& document);
    bool ParseProperties(qxXmlDocumentHandle& document);

private:
    DWORD m_endianMode = 0;
    bool m_cache = false;
    DWORD m_trackingAddress = 0;
    DWORD m_backState = 500;
    bool m_dataBusConnected = false;
    DWORD m_simplifiedMnemonics = 0;
    DWORD m_prefix = 0;
    bool m_prefixEnabled = false;
    DWORD m_memWidth[GPCM_CHIP_SELECTS] = {};
    bool m_bankEnabled[GPCM_CHIP_SELECTS] = {};
    qxAnalysisOpcodeSource m_opcodeSource;
    CqxAnalysisAddInBase2* m_addIn;
};
