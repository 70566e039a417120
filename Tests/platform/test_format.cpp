/*
 * Checks the CString formatter in three ways: against fixed texts, against the C library's
 * snprintf, and by the message with which a wrong call ends the process. For the fixed texts, F
 * formats into a fresh string, the C macro stores the result with its source line, and Check
 * compares the finished table. All calls in a table therefore run before its first comparison. The
 * calls that must fail are kept as functions instead, so that each runs only inside its own death
 * test.
 */
#include "test_support.h"

#include "platform/wcrt.h"

#include <climits>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
// Formats into a new CString and returns UTF-8. The arguments are passed on with their own types,
// which matters because the formatter checks them against the format: an int64_t must still be one
// when it reaches Format.
template <typename... Args> std::string F(const WCHAR* format, const Args&... args)
{
    CString s;
    s.Format(format, args...);
    return U8(s.View());
}

// One finished comparison. The line is kept because the expectation is inside Check, where its own
// location would be the same for every row.
struct Case
{
    const char* expected;
    std::string actual;
    int line;
};
// This has to be a macro: __LINE__ must expand where the row is written, and in a function it
// would give the function's line. The variable arguments carry the format and any number of
// values.
#define C(expected, ...)                                                                                     \
    Case                                                                                                     \
    {                                                                                                        \
        expected, F(__VA_ARGS__), __LINE__                                                                   \
    }

void Check(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << "case on line " << c.line;
}

// Precision cuts before width pads, so "%5.2s" of bus gives three blanks and "bu". A negative
// width from * means left-justified, and a negative precision from * counts as none. The - flag
// wins over 0. A null string prints as (null) and is cut and padded like any other text.
TEST(Format, StringsAndCharacters)
{
    // A typed null pointer; the row with a bare nullptr tests the other argument type.
    const WCHAR* nullText = nullptr;
    CString name(u"bus");
    // The explicit length puts the NUL and the text after it into the string. %s still stops at
    // the NUL and prints "ab".
    CString embedded(u"ab\0cd", 5);
    Check({
        C("[DDR]", u"[%s]", u"DDR"),
        C("[bus]", u"[%s]", name),
        C("bus::/topic.htm", u"%s::/%s", name, u"topic.htm"),
        C("[  bus]", u"[%5s]", name),
        C("[bus  ]", u"[%-5s]", name),
        C("[bu]", u"[%.2s]", name),
        C("[   bu]", u"[%5.2s]", name),
        C("[ bus]", u"[%*s]", 4, name),
        C("[bus ]", u"[%*s]", -4, name),
        C("[b]", u"[%.*s]", 1, name),
        C("[bus]", u"[%.*s]", -1, name),
        C("[Größe €]", u"[%s]", u"Größe €"),
        C("[ab]", u"[%s]", embedded),
        // Zero padding applies to strings and characters too on Windows.
        C("[00bus]", u"[%05s]", name),
        C("[bus  ]", u"[%-05s]", name),
        C("[0000x]", u"[%05c]", u'x'),
        C("[(null)]", u"[%s]", nullText),
        C("[  (null)]", u"[%8s]", nullText),
        C("[(nu]", u"[%.3s]", nullText),
        C("[(null)]", u"[%s]", nullptr),
        C("[o]", u"[%c]", u'o'),
        C("[€]", u"[%c]", u'€'),
        C("[A]", u"[%c]", 65),
        C("[  h]", u"[%3c]", u'h'),
        C("[h  ]", u"[%-3c]", u'h'),
        C("o17", u"%c%o", u'o', 15),
        C("100%", u"%d%%", 100),
        C("%", u"%%"),
        C("", u""),
        C("plain", u"plain"),
    });
}

// The size in the format decides how the bits are read, not the sign of the argument: 0xFFFFFFFFu
// prints as -1 with %d, and -1 as 4294967295 with %u. With h only 16 bits count, so 0xFFFF gives
// -1. In the radix rows * takes the width from the arguments: 15 is 17 in octal, and width 4 makes
// it 0017 after the letter.
TEST(Format, IntegersWithWindowsSizes)
{
    Check({
        C("-2147483648", u"%d", INT32_MIN),
        C("4294967295", u"%u", UINT32_MAX),
        C("4294967295", u"%u", -1),
        C("ffffffff", u"%x", -1),
        C("FFFFFFFF", u"%X", -1),
        C("37777777777", u"%o", -1),
        C("-1", u"%d", 0xFFFFFFFFu),
        C("65535", u"%u", static_cast<WCHAR>(0xFFFF)),
        C("-1", u"%hd", 0xFFFF),
        C("ffff", u"%hx", -1),
        // 'l' is 32 bits on Windows.
        C("-1", u"%ld", -1),
        C("ffffffff", u"%lx", -1),
        C("-9223372036854775808", u"%I64d", INT64_MIN),
        C("18446744073709551615", u"%I64u", UINT64_MAX),
        C("ffffffffffffffff", u"%I64x", int64_t{-1}),
        C("FFFFFFFFFFFFFFFF", u"%I64X", UINT64_MAX),
        C("1777777777777777777777", u"%I64o", UINT64_MAX),
        C("-1", u"%I64d", UINT64_MAX),
        C("1311768467463790320", u"%lld", 0x123456789abcdef0ll),
        C("7", u"%I32d", 7),
        // The radix texts the analysis framework builds.
        C("o0017", u"%c%0*I64o", u'o', 4, uint64_t{15}),
        C("h00ff", u"%c%0*I64x", u'h', 4, uint64_t{255}),
        C("hFFFFFFFFFFFFFFFF", u"%c%0*I64X", u'h', 16, UINT64_MAX),
        C("o1777777777777777777777", u"%c%0*I64o", u'o', 22, UINT64_MAX),
        C("o0", u"%c%0*I64o", u'o', 0, uint64_t{0}),
        C("d-5", u"%c%I64d", u'd', int64_t{-5}),
        C("u18446744073709551611", u"%c%I64u", u'u', uint64_t{0} - 5),
        C("{0000002A-0001-0B0C-0D0E-0F1011121314}", u"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
          42u, uint16_t{1}, uint16_t{0xB0C}, uint8_t{0xD}, uint8_t{0xE}, uint8_t{0xF}, uint8_t{0x10},
          uint8_t{0x11}, uint8_t{0x12}, uint8_t{0x13}, uint8_t{0x14}),
        C("[   7]", u"[%*d]", 4, 7),
        C("[7   ]", u"[%*d]", -4, 7),
        C("[0007]", u"[%0*d]", 4, 7),
        C("[  007]", u"[%*.*d]", 5, 3, 7),
    });
}

// The integer conversions lay out fields as the C library does; this machine's snprintf is the
// oracle over every flag, width and precision combination the formatter accepts.
TEST(Format, IntegerFieldsMatchTheCLibrary)
{
    const char* flagSets[] = {"", "-", "+", " ", "#", "0", "-0", "+0", "#0", "-#", "+ ", "-+ #0"};
    const char* widths[] = {"", "1", "6", "25"};
    // A lone "." means precision 0, the same as ".0", and then the value 0 prints no digits in
    // most forms. 23 is one more than the 22 octal digits of a full 64-bit value, so it forces
    // leading zeros everywhere.
    const char* precisions[] = {"", ".", ".0", ".1", ".4", ".23"};
    const char convs[] = {'d', 'i', 'u', 'x', 'X', 'o'};
    // The negative values also go through u, x and o, where they must print as their unsigned
    // 32-bit pattern.
    const int32_t values32[] = {0, 1, -1, 7, 8, 42, 255, -255, INT32_MIN, INT32_MAX};
    const int64_t values64[] = {0, 1, -1, 8, INT64_MIN, INT64_MAX, 0x123456789abcdefll};
    // Counts every difference, while only the first 20 are printed, so that one broken rule does
    // not flood the log.
    int mismatches = 0;
    for (const char* flags : flagSets)
        for (const char* width : widths)
            for (const char* precision : precisions)
                for (char conv : convs)
                    for (int big = 0; big < 2; ++big)
                    {
                        // Both formats share this part and differ only in the 64-bit size:
                        // "%+06.4lld" for snprintf goes with "%+06.4I64d" for the formatter.
                        std::string spec = std::string("%") + flags + width + precision;
                        std::string narrow = spec + (big ? "ll" : "") + conv;
                        std::u16string wide = Utf8ToUtf16(spec + (big ? "I64" : "") + conv);
                        // Takes the value twice because ll needs a long long in snprintf, while
                        // int64_t may be a different type of the same size. The formatter gets the
                        // value in its own type.
                        auto compare = [&](auto value, auto cvalue)
                        {
                            // The longest field is 25 characters, from width 25 or from 0x before
                            // 23 digits, so nothing is cut.
                            char expected[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
                            std::snprintf(expected, sizeof expected, narrow.c_str(), cvalue);
#pragma GCC diagnostic pop
                            CString s;
                            s.Format(wide.c_str(), value);
                            if (U8(s.View()) != expected && ++mismatches <= 20)
                                ADD_FAILURE() << narrow << " of " << cvalue << ": expected \"" << expected
                                              << "\", got \"" << U8(s.View()) << "\"";
                        };
                        if (big)
                            for (int64_t v : values64)
                                compare(v, static_cast<long long>(v));
                        else
                            for (int32_t v : values32)
                                compare(v, v);
                    }
    // Fails the test for differences past the 20 that were reported.
    EXPECT_EQ(mismatches, 0);
}

// AppendFormat adds to the text, while Format replaces it.
TEST(Format, AppendFormatKeepsWhatIsThere)
{
    CString s(u"a=");
    s.AppendFormat(u"%d", 5);
    s.AppendFormat(u", b=%s", u"x");
    EXPECT_EQ(U8(s.View()), "a=5, b=x");
    s.Format(u"%d", 1);
    EXPECT_EQ(U8(s.View()), "1");
}

// Formatting a string from itself reads the text as it was before the call.
TEST(Format, ArgumentMayBeTheStringItself)
{
    // The string is destination and argument at once, and it has to grow from 3 to 47 characters.
    // An implementation that wrote into it before reading the arguments would print changed text.
    CString s(u"abc");
    s.AppendFormat(u"%40s|%s", s, s);
    EXPECT_EQ(U8(s.View()), "abc" + std::string(37, ' ') + "abc|abc");
    CString t(u"xyz");
    t.Format(u"<%s>", t);
    EXPECT_EQ(U8(t.View()), "<xyz>");
}

// The call is stored rather than made, because making it while the table is built would end the
// test process itself.
struct Mismatch
{
    // Repeats the format used inside the call, since the expected message quotes it; the two must
    // be changed together.
    const char* format;
    std::function<void()> call;
};

// The rows cover wrong sizes in both directions, wrong kinds such as narrow text for %s, too few
// and too many arguments, a format that ends in %, an unknown conversion, and %n, which is refused
// even with a matching pointer. A * width must be a 32-bit value too.
TEST(FormatDeathTest, MismatchIsAClearFailure)
{
    // In this style the child process runs the test binary anew up to the death statement, instead
    // of continuing from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CString cs(u"x");
    const Mismatch cases[] = {
        {"%d", [] { F(u"%d", int64_t{1}); }},
        {"%x", [] { F(u"%x", uint64_t{1}); }},
        {"%I64d", [] { F(u"%I64d", 1); }},
        {"%I64x", [] { F(u"%I64x", 1u); }},
        {"%0*I64o", [] { F(u"%0*I64o", int64_t{4}, uint64_t{1}); }},
        {"%s", [] { F(u"%s", 1); }},
        {"%s", [] { F(u"%s", "narrow"); }},
        {"%d", [] { F(u"%d", u"text"); }},
        {"%c", [cs] { F(u"%c", cs); }},
        {"%d", [] { F(u"%d", 1.5); }},
        {"%u",
         []
         {
             int v = 0;
             F(u"%u", &v);
         }},
        {"%d %d", [] { F(u"%d %d", 1); }},
        {"%d", [] { F(u"%d", 1, 2); }},
        {"plain", [] { F(u"plain", 1); }},
        {"%s", [] { F(u"%s"); }},
        {"%*d", [] { F(u"%*d", 3); }},
        {"%d%", [] { F(u"%d%", 1); }},
        {"%y", [] { F(u"%y", 1); }},
        {"%n",
         []
         {
             int v = 0;
             F(u"%n", &v);
         }},
    };
    // EXPECT_DEATH matches a regular expression, so formats with characters such as * go through
    // Literal first.
    for (const Mismatch& c : cases)
        EXPECT_DEATH(c.call(), "fatal: format \"" + Literal(c.format) + "\" does not match its arguments")
            << c.format;
}

// swprintf must stop with the same message as Format when an int is given for a 64-bit conversion.
// This format has no special characters of a regular expression, so it stands in the pattern as it
// is.
TEST(FormatDeathTest, SwprintfChecksToo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WCHAR buffer[16];
    EXPECT_DEATH(swprintf(buffer, 16, u"%I64x", 1), "fatal: format \"%I64x\" does not match its arguments");
}
} // namespace
