// UTF-8 and UTF-16 conversions and Base64, for files and for binary values in text.
#include "qxXmlChars.h"
#include "qxXmlDocument.h"

#include <string>

CString XmlUtf8ToUtf16(const char* bytes, int count)
{
    CString out;
    out.Preallocate(count);
    const auto* b = reinterpret_cast<const uint8_t*>(bytes);
    for (int i = 0; i < count;)
    {
        uint32_t c = b[i];
        int extra = c < 0x80             ? 0
                    : (c & 0xE0) == 0xC0 ? 1
                    : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3
                                         : -1;
        uint32_t value = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        bool ok = extra >= 0 && i + extra < count;
        for (int k = 1; ok && k <= extra; ++k)
        {
            ok = (b[i + k] & 0xC0) == 0x80;
            value = (value << 6) | (b[i + k] & 0x3F);
        }
        static const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || value < smallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        {
            out.AppendChar(63);
            ++i;
            continue;
        }
        XmlAppendCodePoint(out, value);
        i += extra + 1;
    }
    return out;
}

std::string XmlUtf16ToUtf8(const CString& text)
{
    std::string out;
    const int n = text.GetLength();
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 63;
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace
{
const char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
int Base64Value(WCHAR c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}
} // namespace

CString XmlBase64Encode(const uint8_t* bytes, int count)
{
    CString out;
    out.Preallocate((count + 2) / 3 * 4);
    for (int i = 0; i < count; i += 3)
    {
        uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < count)
            v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < count)
            v |= bytes[i + 2];
        out.AppendChar(static_cast<WCHAR>(BASE64[v >> 18]));
        out.AppendChar(static_cast<WCHAR>(BASE64[(v >> 12) & 63]));
        out.AppendChar(i + 1 < count ? static_cast<WCHAR>(BASE64[(v >> 6) & 63]) : u'=');
        out.AppendChar(i + 2 < count ? static_cast<WCHAR>(BASE64[v & 63]) : u'=');
    }
    return out;
}

bool XmlBase64Decode(const WCHAR* text, std::string& bytes)
{
    bytes.clear();
    if (!text)
        return false;
    uint32_t bits = 0;
    int held = 0;
    bool padding = false;
    for (const WCHAR* p = text; *p; ++p)
    {
        if (XmlIsSpace(*p))
            continue;
        if (*p == '=')
        {
            padding = true;
            continue;
        }
        int v = Base64Value(*p);
        if (v < 0 || padding)
            return false;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        held += 6;
        if (held >= 8)
        {
            held -= 8;
            bytes += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    return held < 6;
}
