// Texts and tests that both add-ins' decode drivers share.
#pragma once

#include <platform/cstring.h>

#include <string_view>

inline constexpr std::u16string_view kSearchLimitText =
    u"Search limit reached: increase value to increase disassembly accuracy";
inline constexpr std::u16string_view kExceptionVectorNote = u" (Exception vector) ";

// The 1 MiB region whose top 12 address bits are those of the exception prefix.
inline bool qxInExceptionVectors(uint32_t address, uint32_t prefix)
{
    return ((address ^ prefix) & 0xFFF00000u) == 0;
}

// A tracking line whose address the image file does not hold.
inline void qxFormatNotInImage(CString& line, uint32_t address)
{
    line.Format(u" Data not found in image file at %X", address);
}
