// Radix number text ("b0101", "o17", "d-3", "u42", "h1F"): setup documents and the add-ins both
// read and write numbers this way.
#pragma once

#include <platform/cstring.h>

#include <cstdint>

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
