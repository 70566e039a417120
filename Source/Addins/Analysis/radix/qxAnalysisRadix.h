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

// value in hexadecimal appended to text, at least minDigits digits (at most 64) with zeros in
// front, as "%0*X" (upper) or "%0*x" writes it. By hand: setup answers and tracking lines write
// hundreds of these, and a formatted print each cost more than the rest of their work.
inline void qxAppendHex(CString& text, uint64_t value, int minDigits, bool upper)
{
    const char16_t* digitOf = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
    int needed = 1;
    while (needed < 16 && (value >> (4 * needed)) != 0)
        ++needed;
    const int digits = minDigits > 64 ? 64 : minDigits > needed ? minDigits : needed;
    WCHAR out[64];
    for (int d = 0; d < digits; ++d)
    {
        const int shift = 4 * (digits - 1 - d);
        out[d] = shift < 64 ? digitOf[(value >> shift) & 15] : u'0';
    }
    text.Append(out, digits);
}
