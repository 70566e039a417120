// The local-bus add-in's settings: the eight GPCM chip selects' enables and device widths, the
// decoding options and the opcode source; persistence as named values and XML sections.
#pragma once

#include <qxAnalysisDecodingSettings.h>

class qxXmlDocumentHandle;

constexpr int GPCM_CHIP_SELECTS = 8;

// Device width codes.
enum : DWORD
{
    GPCM_WIDTH_8 = 0,
    GPCM_WIDTH_16 = 1,
    GPCM_WIDTH_32 = 2,
};

class qxGPCMProperties : public qxAnalysisDecodingSettings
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
    DWORD m_memWidth[GPCM_CHIP_SELECTS] = {};
    bool m_bankEnabled[GPCM_CHIP_SELECTS] = {};
    CqxAnalysisAddInBase2* m_addIn;
};
