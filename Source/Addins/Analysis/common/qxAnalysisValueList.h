// The texts of a setting's values, as the setup documents and the pages show them: one table per
// list, read and written the same way everywhere.
#pragma once

#include <platform/wintypes.h>

#include <cstddef>
#include <cstdint>
#include <span>

// The number a text of decimal digits says.
constexpr int qxDecimalOf(const WCHAR* text)
{
    int number = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text)
        number = number * 10 + (*text - u'0');
    return number;
}

struct qxValueList
{
    // names[i] is the name of the value first + i.
    std::span<const WCHAR* const> names;
    uint32_t first = 0;
    // The name written for a value that has none: -1 the last.
    int other = -1;
    // Read as a decimal number, so that "08" reads as 8; otherwise as the exact text.
    bool numbers = false;
    // A text that is no name reads as the value of the `other` name.
    bool otherReads = false;

    constexpr size_t OtherIndex() const { return other < 0 ? names.size() - 1 : static_cast<size_t>(other); }
    constexpr const WCHAR* NameOf(uint32_t value) const
    {
        const uint32_t i = value - first;
        return names[i < names.size() ? i : OtherIndex()];
    }
    // The number that the value's name says, in a list of numbers.
    constexpr int NumberOf(uint32_t value) const { return qxDecimalOf(NameOf(value)); }
    // The value whose name says the number.
    constexpr bool ValueOfNumber(int number, uint32_t& value) const
    {
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (qxDecimalOf(names[i]) == number)
            {
                value = first + static_cast<uint32_t>(i);
                return true;
            }
        }
        return false;
    }
    // The value named by the text, compared exactly.
    template <typename Text> bool ValueOfName(const Text& text, uint32_t& value) const
    {
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (text == names[i])
            {
                value = first + static_cast<uint32_t>(i);
                return true;
            }
        }
        if (!otherReads)
            return false;
        value = first + static_cast<uint32_t>(OtherIndex());
        return true;
    }
    // Whether the value has a name of its own.
    constexpr bool Names(uint32_t value) const { return value - first < names.size(); }
};
