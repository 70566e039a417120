// Small shared helpers: bit fields, class-id text, registry strings, help (radix text is a floor
// below, shared with the XML document).
#pragma once

#include <platform/afx.h>
#include <platform/registry.h>

#include <qxAnalysisRadix.h>

// Bits are numbered from the least significant (bit 0); a field is high..low inclusive.
// Plain shift and mask: these run for every field of every decoded word and state.
inline uint32_t GetBitField(int32_t value, int8_t high, int8_t low)
{
    return static_cast<uint32_t>(value >> (low & 31)) & (0xFFFFFFFFu >> ((low - high + 31) & 31));
}
inline uint32_t GetBitField(uint32_t value, int8_t high, int8_t low)
{
    return (value >> (low & 31)) & (0xFFFFFFFFu >> ((low - high + 31) & 31));
}
inline uint32_t GetBitField(int64_t value, int8_t high, int8_t low)
{
    return static_cast<uint32_t>((value >> (low & 63)) &
                                 static_cast<int64_t>(~0ull >> ((low - high + 63) & 63)));
}
inline uint32_t GetBitField(uint64_t value, int8_t high, int8_t low)
{
    return static_cast<uint32_t>((value >> (low & 63)) & (~0ull >> ((low - high + 63) & 63)));
}
inline bool TestBit(int32_t value, int8_t bit)
{
    return ((value >> (bit & 31)) & 1) != 0;
}
inline bool TestBit(uint32_t value, int8_t bit)
{
    return ((value >> (bit & 31)) & 1) != 0;
}
inline bool TestBit(int64_t value, int8_t bit)
{
    return ((value >> (bit & 63)) & 1) != 0;
}
inline bool TestBit(uint64_t value, int8_t bit)
{
    return ((value >> (bit & 63)) & 1) != 0;
}

void Add128(uint64_t highA, uint64_t lowA, uint64_t highB, uint64_t lowB, uint64_t& highResult,
            uint64_t& lowResult);
void Subtract128(uint64_t highA, uint64_t lowA, uint64_t highB, uint64_t lowB, uint64_t& highResult,
                 uint64_t& lowResult);

CString GuidToString(const GUID& guid);
bool ReadRegistryString(HKEY root, const CString& subKey, const CString& valueName, CString& text);
CString GetHelpFilePath(const CString& classIdText);
bool FileExists(const CString& path);
void ShowHtmlHelpTopic(const CString& topic);

class CqxAnalysisAddInBase;
// The property sheets' help: help file from the registry under the class id, then the topic.
void ShowHelp(CqxAnalysisAddInBase& addIn, const GUID& classId, const CString& topic);
