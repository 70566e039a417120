// The shared output-line operations that the decoder's text goes through.
#include <qxAnalysisOutputLine.h>

#include <platform/unicode.h>

#include <gtest/gtest.h>

#include <climits>

namespace
{

// Converts the UTF-16 line to UTF-8 so that it can be compared with the narrow literals in the
// tables.
std::string Text(const CString& s)
{
    return Utf16ToUtf8(s.View());
}

// Mode 0 makes the line exactly n long, cutting or adding blanks, and a negative n empties it.
// Mode 1 changes the length by n: 5 - 3 leaves "ab", and a result below zero gives an empty line.
// INT_MIN is there because it cannot be negated in 32 bits. The other modes tried, 2 and -1, leave
// the line alone.
TEST(MnemonicOutputLine, SetLengthModes)
{
    struct Case
    {
        const char16_t* start;
        int32_t mode;
        int32_t n;
        const char* expected;
    } cases[] = {
        {u"", 0, 5, "     "},
        {u"abcdefg", 0, 5, "abcde"},
        {u"abc", 0, 0, ""},
        {u"abc", 0, -4, ""},
        {u"abcde", 1, -3, "ab"},
        {u"abcde", 1, -9, ""},
        {u"abcde", 1, INT_MIN, ""},
        {u"ab", 1, 3, "ab   "},
        {u"abcde", 1, 0, "abcde"},
        {u"abcde", 2, 5, "abcde"},
        {u"abcde", -1, 1, "abcde"},
        {u"x", 0, 40, "x                                       "}, // more blanks than one chunk
        // Around the short fill that the drivers make of every line.
        {u"abc", 0, 3, "abc"},
        {u"ab", 0, 10, "ab        "},
        {u"ab", 0, 11, "ab         "},
    };
    for (const Case& c : cases)
    {
        CString line(c.start);
        qxSetOutputLength(line, c.mode, c.n);
        EXPECT_EQ(Text(line), c.expected) << "mode " << c.mode << " n " << c.n;
    }
}

// Decimal reads the 32 bits as signed and hexadecimal as unsigned, so 0xFFFFFFFF gives -1 and
// 0xffffffff.
TEST(MnemonicOutputLine, NumbersAppendInWindowsFormats)
{
    struct Case
    {
        uint32_t value;
        const char* decimal;
        const char* hex;
    } cases[] = {
        {0, "0", "0x0"},
        {9, "9", "0x9"},
        {10, "10", "0xa"},
        {0x1F, "31", "0x1f"},
        {99, "99", "0x63"},
        {100, "100", "0x64"},
        {0xFFFFFFFF, "-1", "0xffffffff"},
        {0x80000000, "-2147483648", "0x80000000"},
        {0x7FFFFFFF, "2147483647", "0x7fffffff"},
        {1000000, "1000000", "0xf4240"},
    };
    for (const Case& c : cases)
    {
        // The leading "=" shows that the number is appended; it is set again before the second
        // call.
        CString line(u"=");
        qxAppendOutputDecimal(line, c.value);
        EXPECT_EQ(Text(line), std::string("=") + c.decimal);
        line = u"=";
        qxAppendOutputHex(line, c.value);
        EXPECT_EQ(Text(line), std::string("=") + c.hex);
    }
}

} // namespace
