#include "text_out.h"

#include <bit>
#include <cstring>

namespace lahost
{

namespace
{

static_assert(std::endian::native == std::endian::little, "the four-unit steps read the first unit low");

// Four UTF-16 units at once (the first in the low half-word): whether all are plain ASCII and,
// quoting, none a quote.
bool PlainFour(uint64_t four, bool quoting)
{
    constexpr uint64_t kLanes = 0x0001000100010001;
    if (four & (0xFF80 * kLanes))
        return false;
    const uint64_t quotes = four ^ (u'"' * kLanes); // a lane of 0 where a quote is
    return !quoting || !((quotes - kLanes) & ~quotes & (0x8000 * kLanes));
}

// Appends text from i on up to the first character that is not plain ASCII (or, quoting, a
// quote); returns where it stopped. Texts are nearly all ASCII: four units go at a time.
size_t AppendAscii(std::string& out, std::u16string_view text, size_t i, bool quoting)
{
    const size_t start = i;
    uint64_t four;
    while (i + 4 <= text.size() &&
           (std::memcpy(&four, text.data() + i, sizeof four), PlainFour(four, quoting)))
        i += 4;
    while (i < text.size() && text[i] < 0x80 && !(quoting && text[i] == u'"'))
        ++i;
    if (i > start)
    {
        const size_t at = out.size();
        out.resize(at + (i - start));
        char* p = out.data() + at;
        size_t k = start;
        for (; k + 4 <= i; k += 4, p += 4)
        {
            // The low bytes of the four half-words, side by side.
            std::memcpy(&four, text.data() + k, sizeof four);
            const uint64_t pairs = (four | (four >> 8)) & 0x0000FFFF0000FFFF;
            const uint32_t bytes = static_cast<uint32_t>(pairs | (pairs >> 16));
            std::memcpy(p, &bytes, sizeof bytes);
        }
        for (; k < i; ++k)
            *p++ = static_cast<char>(text[k]);
    }
    return i;
}

// One character from text[i] on (two units for a surrogate pair); returns the next index.
size_t AppendCodePoint(std::string& out, std::u16string_view text, size_t i)
{
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
    {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
        ++i;
    }
    else if (cp >= 0xD800 && cp <= 0xDFFF)
        cp = 0xFFFD;
    char b[4];
    size_t n;
    if (cp < 0x80)
        b[0] = static_cast<char>(cp), n = 1;
    else if (cp < 0x800)
    {
        b[0] = static_cast<char>(0xC0 | (cp >> 6));
        b[1] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 2;
    }
    else if (cp < 0x10000)
    {
        b[0] = static_cast<char>(0xE0 | (cp >> 12));
        b[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        b[2] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 3;
    }
    else
    {
        b[0] = static_cast<char>(0xF0 | (cp >> 18));
        b[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        b[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        b[3] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 4;
    }
    out.append(b, n);
    return i + 1;
}

void AppendConverted(std::string& out, std::u16string_view text, bool quoting)
{
    size_t i = 0;
    while ((i = AppendAscii(out, text, i, quoting)) < text.size())
    {
        if (text[i] == u'"')
        {
            out += "\"\"";
            ++i;
        }
        else
            i = AppendCodePoint(out, text, i);
    }
}

} // namespace

void AppendUtf8(std::string& out, std::u16string_view text)
{
    AppendConverted(out, text, false);
}

void AppendCsvQuoted(std::string& out, std::u16string_view text)
{
    out += '"';
    AppendConverted(out, text, true);
    out += '"';
}

void AppendCsvQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text)
    {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void AppendCsvField(std::string& out, std::string_view text)
{
    if (text.find_first_of(",\"\r\n") != std::string_view::npos)
        AppendCsvQuoted(out, text);
    else
        out.append(text);
}

} // namespace lahost
