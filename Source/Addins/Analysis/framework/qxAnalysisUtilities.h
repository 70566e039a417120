// Small shared helpers: bit fields, radix number text, class-id text, registry strings, help.
#pragma once

#include <platform/afx.h>
#include <platform/registry.h>

// Bits are numbered from the least significant (bit 0); a field is high..low inclusive.
// Plain shift and mask: these run for every field of every decoded word and state.
inline uint32_t GetBitField(const int32_t& value, const int8_t& high, const int8_t& low)
{
    return static_cast<uint32_t>(value >> (low & 31)) & (0xFFFFFFFFu >> ((low - high + 31) & 31));
}
inline uint32_t GetBitField(const uint32_t& value, const int8_t& high, const int8_t& low)
{
    return (value >> (low & 31)) & (0xFFFFFFFFu >> ((low - high + 31) & 31));
}
inline uint32_t GetBitField(const int64_t& value, const int8_t& high, const int8_t& low)
{
    return static_cast<uint32_t>((value >> (low & 63)) &
                                 static_cast<int64_t>(~0ull >> ((low - high + 63) & 63)));
}
inline uint32_t GetBitField(const uint64_t& value, const int8_t& high, const int8_t& low)
{
    return static_cast<uint32_t>((value >> (low & 63)) & (~0ull >> ((low - high + 63) & 63)));
}
inline bool TestBit(const int32_t& value, const int8_t& bit)
{
    return ((value >> (bit & 31)) & 1) != 0;
}
inline bool TestBit(const uint32_t& value, const int8_t& bit)
{
    return ((value >> (bit & 31)) & 1) != 0;
}
inline bool TestBit(const int64_t& value, const int8_t& bit)
{
    return ((value >> (bit & 63)) & 1) != 0;
}
inline bool TestBit(const uint64_t& value, const int8_t& bit)
{
    return ((value >> (bit & 63)) & 1) != 0;
}

void Add128(const uint64_t& highA, const uint64_t& lowA, const uint64_t& highB, const uint64_t& lowB,
            uint64_t& highResult, uint64_t& lowResult);
void Subtract128(const uint64_t& highA, const uint64_t& lowA, const uint64_t& highB, const uint64_t& lowB,
                 uint64_t& highResult, uint64_t& lowResult);

// Radix codes of FormatRadixValue.
enum : uint8_t
{
    RADIX_BINARY = 0,
    RADIX_OCTAL = 1,
    RADIX_SIGNED_DECIMAL = 2,
    RADIX_UNSIGNED_DECIMAL = 3,
    RADIX_HEXADECIMAL = 4,
};

bool ParseRadixValue(const CString& text, uint64_t& value);
bool ParseRadixValue(const CString& text, uint32_t& value);
bool ParseRadixValue(const CString& text, uint16_t& value);
bool ParseRadixValue(const CString& text, uint8_t& value);
bool FormatRadixValue(uint64_t value, uint8_t bits, uint8_t radix, CString& text);
bool FormatRadixValue64(uint64_t value, uint8_t radix, CString& text);
bool FormatRadixValue32(uint32_t value, uint8_t radix, CString& text);
bool FormatRadixValue16(uint16_t value, uint8_t radix, CString& text);
bool FormatRadixValue8(uint8_t value, uint8_t radix, CString& text);

CString GuidToString(const GUID& guid);
bool ReadRegistryString(HKEY root, const CString& subKey, const CString& valueName, CString& text);
CString GetHelpFilePath(const CString& classIdText);
bool FileExists(const CString& path);
void ShowHtmlHelpTopic(const CString& topic);

class CqxAnalysisAddInBase;
// The property sheets' help: help file from the registry under the class id, then the topic.
void ShowHelp(CqxAnalysisAddInBase& addIn, const GUID& classId, const CString& topic);
