// Character classes that the scanner, the readers and the writers share.
#pragma once

#include <platform/cstring.h>
#include <platform/wcrt.h>

#include <cstdint>

#include <string>

inline bool XmlIsSpace(WCHAR c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline bool XmlIsLetter(WCHAR c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline bool XmlIsDigit(WCHAR c)
{
    return c >= '0' && c <= '9';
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
