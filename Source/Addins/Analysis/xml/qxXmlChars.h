// Character classes that the scanner, the readers and the writers share.
#pragma once

#include <platform/cstring.h>
#include <platform/wcrt.h>

#include <cstdint>

#include <string>

// The classes below test a character once where they can: the scans run them on every
// character, and in a fuzz build every comparison is traced.
inline bool XmlIsSpace(WCHAR c)
{
    constexpr uint64_t kSpaces =
        uint64_t{1} << ' ' | uint64_t{1} << '\t' | uint64_t{1} << '\n' | uint64_t{1} << '\r';
    return c <= ' ' && ((kSpaces >> c) & 1) != 0;
}

inline bool XmlIsLetter(WCHAR c)
{
    // Setting bit 5 folds 'A'-'Z' onto 'a'-'z', and nothing else into that range.
    return static_cast<unsigned>((c | 0x20) - 'a') < 26u;
}

inline bool XmlIsDigit(WCHAR c)
{
    return static_cast<unsigned>(c - '0') < 10u;
}

// What may begin a start tag's name: everything from 'a' up counts, as the scanner reads it.
inline bool XmlIsNameStart(WCHAR c)
{
    return (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 'a';
}

inline bool XmlIsOneOf(WCHAR c, const WCHAR* set)
{
    for (; *set; ++set)
        if (c == *set)
            return true;
    return false;
}

// A set of ASCII characters as bits: one test a character where a loop over the members would
// compare it with each, which counts in the scans that every edit and lookup makes.
class XmlCharSet
{
public:
    constexpr explicit XmlCharSet(const char16_t* members)
    {
        for (; *members; ++members)
            m_bits[*members >> 6] |= uint64_t{1} << (*members & 63);
    }
    constexpr bool Has(WCHAR c) const { return c < 128 && ((m_bits[c >> 6] >> (c & 63)) & 1) != 0; }
    // The set with the terminating zero as well: a scan to the end of a name then tests each
    // character once, not once for the end and once for the set.
    constexpr XmlCharSet WithEnd() const
    {
        XmlCharSet set = *this;
        set.m_bits[0] |= 1;
        return set;
    }

private:
    uint64_t m_bits[2] = {};
};

// Where the node scanner ends a tag's name.
inline constexpr XmlCharSet XML_TAG_NAME_ENDS{u" \t\n\r/>"};

// Names we write must read back as the same name, or the index would no longer match the text.
// The name's length when it is one we may write as a tag's, else 0: checked and measured in one
// pass.
inline int XmlWritableTagNameLength(const WCHAR* name)
{
    constexpr XmlCharSet STOPS = XmlCharSet(u" \t\n\r<>=\\/?![]'\"&").WithEnd();
    if (!name || !name[0] || !XmlIsNameStart(name[0]))
        return 0;
    const WCHAR* p = name + 1;
    while (!STOPS.Has(*p))
        ++p;
    return *p == 0 ? static_cast<int>(p - name) : 0;
}

inline bool XmlIsWritableTagName(const WCHAR* name)
{
    return XmlWritableTagNameLength(name) != 0;
}

// The name's length when it is one we may write, else 0: checked and measured in one pass.
inline int XmlWritableAttributeNameLength(const WCHAR* name)
{
    constexpr XmlCharSet STOPS = XmlCharSet(u" \t\n\r<>=/?[]'\"&").WithEnd();
    if (!name)
        return 0;
    const WCHAR* p = name;
    while (!STOPS.Has(*p))
        ++p;
    return *p == 0 ? static_cast<int>(p - name) : 0;
}

inline bool XmlIsWritableAttributeName(const WCHAR* name)
{
    return XmlWritableAttributeNameLength(name) != 0;
}

inline int XmlLength(const WCHAR* s)
{
    return s ? static_cast<int>(std::char_traits<WCHAR>::length(s)) : 0;
}

// A Unicode scalar value: one code unit, or a surrogate pair above 0xFFFF.
inline void XmlAppendCodePoint(CString& out, uint32_t value)
{
    if (value > 0xFFFF)
    {
        value -= 0x10000;
        out.AppendChar(static_cast<WCHAR>(0xD800 + (value >> 10)));
        out.AppendChar(static_cast<WCHAR>(0xDC00 + (value & 0x3FF)));
    }
    else
        out.AppendChar(static_cast<WCHAR>(value));
}
