// Small helpers shared by the platform tests.
#pragma once

#include "platform/cstring.h"
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <string>

// UTF-8 so that failures print readable text.
inline std::string U8(std::u16string_view s)
{
    return Utf16ToUtf8(s);
}

// Death-test messages quote the format; make it match itself literally.
inline std::string Literal(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}
