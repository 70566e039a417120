// Escaping and unescaping of text and attribute values, and CDATA sections.
#include "qxXmlChars.h"
#include "qxXmlDocument.h"

namespace
{
const WCHAR* const ENTITY_NAMES[] = {u"lt;", u"amp;", u"gt;", u"apos;", u"quot;"};
const WCHAR* const ENTITY_TEXTS[] = {u"&lt;", u"&amp;", u"&gt;", u"&apos;", u"&quot;"};
const WCHAR ENTITY_CHARS[] = {'<', '&', '>', '\'', '"'};
const int ENTITY_LENGTHS[] = {4, 5, 4, 6, 6};
constexpr XmlCharSet ESCAPED_CHARS{u"<&>'\""};

// The entity that c is written as, among the first count of the table; -1 for none.
int EntityFor(WCHAR c, int count)
{
    if (!ESCAPED_CHARS.Has(c))
        return -1;
    for (int e = 0; e < count; ++e)
        if (ENTITY_CHARS[e] == c)
            return e;
    return -1;
}

// A character reference's number: only digits of the base, not 0, a Unicode scalar value.
bool ReadReference(const WCHAR* digits, const WCHAR* end, int base, uint32_t& value)
{
    if (digits == end)
        return false;
    value = 0;
    for (const WCHAR* p = digits; p < end; ++p)
    {
        int d;
        if (XmlIsDigit(*p))
            d = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        else
            return false;
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
        if (value > 0x10FFFF)
            return false;
    }
    return value != 0 && (value < 0xD800 || value > 0xDFFF);
}
} // namespace

CString XmlEscapeText(const WCHAR* text, unsigned flags)
{
    CString out;
    if (!text)
        return out;
    const int length = XmlLength(text);
    int capacity = length + length / 10 + 7;
    out.Preallocate(capacity);
    const int escaped = (flags & XML_ESCAPE_QUOTES) ? 5 : 3;
    for (int i = 0; i < length; ++i)
    {
        if (capacity - out.GetLength() < 6)
        {
            capacity *= 4;
            out.Preallocate(capacity);
        }
        WCHAR c = text[i];
        if (c == '&' && (flags & XML_ESCAPE_KEEP_REFERENCES))
        {
            WCHAR n = text[i + 1];
            if (XmlIsLetter(n) || n == '#' || n == '_' || n == ':' || n >= 0x80)
            {
                int j = i + 2;
                while (XmlIsLetter(text[j]) || XmlIsDigit(text[j]) || XmlIsOneOf(text[j], u"-.:_") ||
                       text[j] >= 0x80)
                    ++j;
                if (text[j] == ';')
                {
                    out.Append(text + i, j + 1 - i);
                    i = j;
                    continue;
                }
            }
        }
        const int e = EntityFor(c, escaped);
        if (e >= 0)
            out.Append(ENTITY_TEXTS[e], ENTITY_LENGTHS[e]);
        else
            out.AppendChar(c);
    }
    return out;
}

int XmlEscapedValueLength(const WCHAR* text)
{
    int length = 0;
    for (; *text; ++text)
    {
        const int e = EntityFor(*text, 5);
        length += e >= 0 ? ENTITY_LENGTHS[e] : 1;
    }
    return length;
}

WCHAR* XmlWriteEscapedValue(WCHAR* out, const WCHAR* text, int length)
{
    // Every escaped character lies below 64: most characters take that one test.
    constexpr uint64_t kBelow64 = uint64_t{1} << '<' | uint64_t{1} << '&' | uint64_t{1} << '>' |
                                  uint64_t{1} << '\'' | uint64_t{1} << '"';
    for (const WCHAR* const end = text + length; text != end; ++text)
    {
        const WCHAR c = *text;
        if (c >= 64 || ((kBelow64 >> c) & 1) == 0)
        {
            *out++ = c;
            continue;
        }
        const int e = EntityFor(c, 5);
        out = std::char_traits<WCHAR>::copy(out, ENTITY_TEXTS[e], ENTITY_LENGTHS[e]) + ENTITY_LENGTHS[e];
    }
    return out;
}

WCHAR* XmlWriteEscapedValue(WCHAR* out, const WCHAR* text)
{
    return XmlWriteEscapedValue(out, text, XmlLength(text));
}

CString XmlUnescapeText(const WCHAR* text, int length)
{
    CString out;
    if (!text)
        return out;
    if (length < 0)
        length = XmlLength(text);
    out.Preallocate(length);
    const WCHAR* end = text + length;
    for (const WCHAR* p = text; p < end; ++p)
    {
        if (*p != '&')
        {
            // The text up to the next '&' in one append: settings values are read this way, and
            // seldom hold one.
            const WCHAR* run = p;
            while (p < end && *p != '&')
                ++p;
            out.Append(run, static_cast<int>(p - run));
            if (p == end)
                break;
        }
        const WCHAR* after = p + 1;
        bool done = false;
        for (int e = 0; e < 5 && !done; ++e)
        {
            int n = XmlLength(ENTITY_NAMES[e]);
            if (end - after >= n && std::char_traits<WCHAR>::compare(after, ENTITY_NAMES[e], n) == 0)
            {
                out.AppendChar(ENTITY_CHARS[e]);
                p = after + n - 1;
                done = true;
            }
        }
        if (!done && after < end && *after == '#')
        {
            int base = 10;
            const WCHAR* digits = after + 1;
            if (digits < end && *digits == 'x')
            {
                base = 16;
                ++digits;
            }
            const WCHAR* semi = digits;
            while (semi < end && semi - digits < 7 && *semi != ';')
                ++semi;
            uint32_t value;
            if (semi < end && *semi == ';' && ReadReference(digits, semi, base, value))
            {
                XmlAppendCodePoint(out, value);
                p = semi;
                done = true;
            }
        }
        if (!done)
            out.AppendChar('&');
    }
    return out;
}

CString XmlWrapCData(const WCHAR* text)
{
    CString out(u"<![CDATA[");
    const int length = XmlLength(text);
    for (int i = 0; i < length; ++i)
    {
        if (text[i] == ']' && text[i + 1] == ']' && text[i + 2] == '>')
        {
            out += u"]]]]><![CDATA[>";
            i += 2;
        }
        else
            out.AppendChar(text[i]);
    }
    out += u"]]>";
    return out;
}
