// Radix number text ("b0101", "o17", "d-3", "u42", "h1F"): setup documents and the add-ins both
// read and write numbers this way.
#pragma once

#include <platform/cstring.h>

#include <cstdint>
#include <cstring>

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
    static constexpr WCHAR kZeros[48] = {
        u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0',
        u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0',
        u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0'};
    const int needed = value == 0 ? 1 : (67 - __builtin_clzll(value)) / 4;
    const int digits = minDigits > 64 ? 64 : minDigits > needed ? minDigits : needed;
    const unsigned letters = upper ? 'A' - '0' - 10 : 'a' - '0' - 10;
    // All 64 places are written, and the text taken from the end. The loop unrolled and each digit
    // worked out without a test or a table: in the sanitized builds a rolled loop or a lookup is a
    // bounds check and a traced compare a digit.
    WCHAR out[64];
    std::memcpy(out, kZeros, sizeof kZeros);
#pragma GCC unroll 16
    for (unsigned i = 0; i < 16; ++i)
    {
        const unsigned d = static_cast<unsigned>(value >> (4 * i)) & 15;
        out[63 - i] = static_cast<WCHAR>('0' + d + ((d + 6) >> 4) * letters); // d + 6 > 15: a letter
    }
    text.Append(out + 64 - digits, digits);
}
