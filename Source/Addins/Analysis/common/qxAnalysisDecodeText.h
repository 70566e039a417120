// Texts and tests that both add-ins' decode drivers share.
#pragma once

#include <platform/cstring.h>
#include <qxAnalysisRadix.h>

#include <string_view>

inline constexpr std::u16string_view kSearchLimitText =
    u"Search limit reached: increase value to increase disassembly accuracy";
inline constexpr std::u16string_view kExceptionVectorNote = u" (Exception vector) ";

// The 1 MiB region whose top 12 address bits are those of the exception prefix.
inline bool qxInExceptionVectors(uint32_t address, uint32_t prefix)
{
    return ((address ^ prefix) & 0xFFF00000u) == 0;
}

// A tracking line whose address the image file does not hold; a tracking pass past the image
// writes up to 256 of these per state.
inline void qxFormatNotInImage(CString& line, uint32_t address)
{
    constexpr std::u16string_view kText = u" Data not found in image file at ";
    line.Empty();
    line.Append(kText.data(), static_cast<int>(kText.size()));
    qxAppendHex(line, address, 1, true);
}
