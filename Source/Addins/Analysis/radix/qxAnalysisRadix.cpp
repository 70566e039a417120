/*
 * Converts integers to and from text whose first character names the radix: b, o, d, u or h.
 * Parsing goes through the 64-bit overload, which the narrower ones reach by ParseNarrow before
 * cutting the result to their width. Formatting goes through FormatRadixValue, which the sized
 * functions call with their own bit count. An unknown radix returns false on both sides.
 */
#include "qxAnalysisRadix.h"

#include <platform/wcrt.h>

bool ParseRadixValue(const CString& text, uint64_t& value)
{
    if (text.IsEmpty())
        return false;
    const WCHAR* digits = text.GetString() + 1;
    switch (text.GetAt(0))
    {
    case u'b':
    {
        int count = text.GetLength() - 1;
        uint64_t v = 0;
        for (int i = 0; i < count; ++i)
        {
            // The last character is bit 0: in «b101» the first digit has i = 0 and so bit 2.
            // Characters other than 1 count as zero, and places from bit 64 up are dropped, where
            // the shift would be undefined.
            int bit = count - 1 - i;
            if (digits[i] == u'1' && bit < 64)
                v |= 1ull << bit;
        }
        value = v;
        return true;
    }
    case u'd':
    {
        // Starts from the caller's value, so a failed scan writes back what was there.
        int64_t v = static_cast<int64_t>(value);
        bool ok = swscanf(digits, u"%I64d", &v) == 1;
        value = static_cast<uint64_t>(v);
        return ok;
    }
    case u'h':
        return swscanf(digits, u"%I64x", &value) == 1;
    case u'o':
        return swscanf(digits, u"%I64o", &value) == 1;
    case u'u':
        return swscanf(digits, u"%I64u", &value) == 1;
    default:
        return false;
    }
}

namespace
{
template <typename T> bool ParseNarrow(const CString& text, T& value)
{
    uint64_t wide = value;
    bool ok = ParseRadixValue(text, wide);
    // Keeps the low bits only: «h1FF» read into eight bits gives 0xFF and still succeeds.
    value = static_cast<T>(wide);
    return ok;
}
} // namespace

bool ParseRadixValue(const CString& text, uint32_t& value)
{
    return ParseNarrow(text, value);
}
bool ParseRadixValue(const CString& text, uint16_t& value)
{
    return ParseNarrow(text, value);
}
bool ParseRadixValue(const CString& text, uint8_t& value)
{
    return ParseNarrow(text, value);
}

bool FormatRadixValue(uint64_t value, uint8_t bits, uint8_t radix, CString& text)
{
    text.Empty();
    switch (radix)
    {
    case RADIX_BINARY:
        text = u"b";
        for (int bit = bits - 1; bit >= 0; --bit)
            text += (bit < 64 && ((value >> bit) & 1)) ? u'1' : u'0';
        return true;
    case RADIX_OCTAL:
        // Rounded up to whole octal digits: 8 bits take (8 + 2) / 3 = 3, 64 bits take 22.
        text.Format(u"%c%0*I64o", u'o', (bits + 2) / 3, value);
        return true;
    case RADIX_SIGNED_DECIMAL:
        text.Format(u"%c%I64d", u'd', static_cast<int64_t>(value));
        return true;
    case RADIX_UNSIGNED_DECIMAL:
        text.Format(u"%c%I64u", u'u', value);
        return true;
    case RADIX_HEXADECIMAL:
        text = u"h";
        qxAppendHex(text, value, (bits + 3) / 4, false);
        return true;
    default:
        return false;
    }
}

bool FormatRadixValue64(uint64_t value, uint8_t radix, CString& text)
{
    return FormatRadixValue(value, 64, radix, text);
}
bool FormatRadixValue32(uint32_t value, uint8_t radix, CString& text)
{
    return FormatRadixValue(value, 32, radix, text);
}
bool FormatRadixValue16(uint16_t value, uint8_t radix, CString& text)
{
    return FormatRadixValue(value, 16, radix, text);
}
bool FormatRadixValue8(uint8_t value, uint8_t radix, CString& text)
{
    return FormatRadixValue(value, 8, radix, text);
}
