#include "platform/unicode.h"

#include <iterator>

std::u16string Utf8ToUtf16(std::string_view text)
{
    // No byte gives more than one unit (a four-byte sequence gives two). The units go to a
    // block on the stack and from there to the string a block at a time: the string's own
    // per-unit append and fill are slower than the decoding itself.
    std::u16string out;
    out.reserve(text.size());
    char16_t block[256];
    char16_t* o = block;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size)
    {
        if (o > block + std::size(block) - 2)
        {
            out.append(block, static_cast<size_t>(o - block));
            o = block;
        }
        unsigned char c = p[i];
        uint32_t cp;
        size_t extra;
        // The range of the second byte excludes overlong forms, surrogates and values beyond U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c < 0x80)
        {
            *o++ = c;
            ++i;
            continue;
        }
        else if (c >= 0xC2 && c <= 0xDF)
        {
            cp = c & 0x1F;
            extra = 1;
        }
        else if (c >= 0xE0 && c <= 0xEF)
        {
            cp = c & 0x0F;
            extra = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            cp = c & 0x07;
            extra = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        }
        else
        {
            *o++ = u'\xFFFD';
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= extra && i + k < size; ++k)
        {
            unsigned char b = p[i + k];
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
                break;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (k <= extra)
        {
            // A sequence cut short is one bad character; the byte that cut it starts the next.
            *o++ = u'\xFFFD';
            i += k;
            continue;
        }
        i += extra + 1;
        if (cp >= 0x10000)
        {
            cp -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        else
        {
            *o++ = static_cast<char16_t>(cp);
        }
    }
    out.append(block, static_cast<size_t>(o - block));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
        {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        else if (cp >= 0xD800 && cp <= 0xDFFF)
        {
            cp = 0xFFFD;
        }
        if (cp < 0x80)
        {
            out += static_cast<char>(cp);
        }
        else if (cp < 0x800)
        {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}
