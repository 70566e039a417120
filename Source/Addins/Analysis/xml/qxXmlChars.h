// Character classes that the scanner, the readers and the writers share.
#pragma once

#include <platform/wcrt.h>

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
