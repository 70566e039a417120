// The local-bus add-in's settings: the eight GPCM chip selects' enables and device widths, the
// decoding options and the opcode source; persistence as named values and XML sections.
#pragma once

#include <qxAnalysisDecodingSettings.h>

constexpr int GPCM_CHIP_SELECTS = 8;

// Device width codes, and their names.
enum : DWORD
{
    GPCM_WIDTH_8 = 0,
    GPCM_WIDTH_16 = 1,
    GPCM_WIDTH_32 = 2,
};
inline constexpr const WCHAR* kGPCMMemoryWidthNames[] = {u"8", u"16", u"32"};
inline constexpr qxValueList kGPCMMemoryWidths{.names = kGPCMMemoryWidthNames, .numbers = true};

class qxGPCMProperties : public qxAnalysisDecodingSettings
{
public:
    explicit qxGPCMProperties(CqxAnalysisAddInBase2* addIn);
    ~qxGPCMProperties();
    qxGPCMProperties(const qxGPCMProperties&) = delete;
    qxGPCMProperties& operator=(const qxGPCMProperties&) = delete;

    bool SetDefaults();

    // Chip selects outside 0..7 are refused (set) or read as disabled and 32 bits wide.
    bool SetBankEnabled(int8_t cs, bool on);
    // Inline: every state asks each chip select.
    bool GetBankEnabled(int8_t cs) const { return ValidChipSelect(cs) && m_bankEnabled[cs]; }
    bool SetMemWidth(int8_t cs, DWORD code);
    DWORD GetMemWidth(int8_t cs) const { return ValidChipSelect(cs) ? m_memWidth[cs] : GPCM_WIDTH_32; }

    // Host named values, then the opcode source's.
    bool SaveSetup();
    bool RestoreSetup();

    // The XML sections, appended after the document's current element, and a whole document read.
    bool WriteAllSetup(qxXmlWriter& document);
    bool ParseProperties(qxXmlDocumentHandle& document);

    // Every setting's named value and XML attribute.
    static const qxSettingsTable<qxGPCMProperties>& Table();

private:
    static bool ValidChipSelect(int8_t cs) { return cs >= 0 && cs < GPCM_CHIP_SELECTS; }

    DWORD m_memWidth[GPCM_CHIP_SELECTS] = {};
    bool m_bankEnabled[GPCM_CHIP_SELECTS] = {};
    CqxAnalysisAddInBase2* m_addIn;
};
