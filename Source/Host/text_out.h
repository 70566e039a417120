// Appending the pieces of a listing to a byte buffer: hexadecimal and decimal numbers, and UTF-16
// text as UTF-8, plain or quoted as CSV quotes it. Millions of cells go through these.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace lahost
{

inline void AppendHex(std::string& out, uint64_t v, unsigned digits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    char buf[16];
    for (unsigned i = digits; i-- > 0;)
    {
        buf[i] = kDigits[v & 15];
        v >>= 4;
    }
    out.append(buf, digits);
}

inline void AppendDecimal(std::string& out, uint64_t v)
{
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, static_cast<size_t>(end - buf));
}

// A lone surrogate becomes U+FFFD, as the platform's conversion makes it.
void AppendUtf8(std::string& out, std::u16string_view text);
// The same, double-quoted with inner quotes doubled.
void AppendCsvQuoted(std::string& out, std::u16string_view text);
void AppendCsvQuoted(std::string& out, std::string_view text);
// A header or names cell: quoted only when it holds a separator, a quote or a line end.
void AppendCsvField(std::string& out, std::string_view text);

// Characters on the screen: one per code point, as UTF-8 counts them.
inline size_t DisplayWidth(std::string_view s)
{
    size_t n = 0;
    for (char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

} // namespace lahost
