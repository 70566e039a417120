// The named-value file: written and read back unchanged, and bad files refused with a place.
#include "host/named_values.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace lahost;

// Each value is one that a careless writer or reader would alter: the largest u32, a u64 that
// needs all its bits, quotes, backslashes, control characters and halves of surrogate pairs. The
// store goes through text in memory first and then through a file, and must compare equal both
// times.
TEST(HostNamedValueFile, RoundTripKeepsEveryTypeAndAwkwardStrings)
{
    NamedValueStore store;
    store.SetBool(u"RegisteredDIMM", true);
    store.SetBool(u"Off", false);
    store.SetU32(u"AddrLabelHandle", 0xFFFFFFFF);
    store.SetU32(u"Zero", 0);
    store.SetU64(u"Base", 0xFFF0000000000001ull);
    store.SetString(u"Empty", u"");
    store.SetString(u"Image File", u"C:\\boot\\\"u-boot\".srec");
    // The literal is split after \x01 so that the compiler does not take the 7 as part of the
    // escape. The NUL is added as a single unit, since a string built from a plain literal would
    // end at it.
    store.SetString(u"Controls", std::u16string(u"a\nb\r\tc\x01"
                                                u"7\x7F") +
                                     char16_t(0) + u"z");
    store.SetString(u"Unicode", u"\u00E9t\u00E9 \U0001F600");
    // Surrogates without their partner have no UTF-8 form, yet they must survive the trip through
    // the text.
    store.SetString(u"Lone", std::u16string(1, char16_t(0xD800)) + u"x" + char16_t(0xDC00));
    // The separator " = " may stand inside a value, though not inside a name, because the name
    // ends where it first occurs.
    store.SetString(u"Equals", u"a = b");
    std::string text = store.ToText();
    // Each line is looked for on its own, so the order of the entries is not fixed here. Control
    // characters without a short escape are written with three octal digits, the most an octal
    // escape can take: \0017 therefore reads back as \001 followed by the digit 7.
    EXPECT_NE(text.find("bool RegisteredDIMM = 1\n"), std::string::npos);
    EXPECT_NE(text.find("u32 AddrLabelHandle = 0xFFFFFFFF\n"), std::string::npos);
    EXPECT_NE(text.find("u64 Base = 0xFFF0000000000001\n"), std::string::npos);
    EXPECT_NE(text.find("string Image File = \"C:\\\\boot\\\\\\\"u-boot\\\".srec\"\n"), std::string::npos);
    EXPECT_NE(text.find("string Controls = \"a\\nb\\r\\tc\\0017\\177\\000z\"\n"), std::string::npos) << text;

    NamedValueStore back;
    std::string error;
    ASSERT_TRUE(back.FromText(text, "nv.txt", error)) << error;
    EXPECT_TRUE(back == store);

    qxtest::TempDir dir("nv-test");
    auto path = dir / "nv.txt";
    ASSERT_TRUE(store.WriteFile(path.string(), error)) << error;
    NamedValueStore fromFile;
    ASSERT_TRUE(fromFile.ReadFile(path.string(), error)) << error;
    EXPECT_TRUE(fromFile == store);
}

// The reader takes more than ToText writes: comments, blank lines, CRLF mixed with LF, lower-case
// digits and the other C escapes. \x41 and \101 are both the letter A, and \U0001F600 becomes two
// UTF-16 units.
TEST(HostNamedValueFile, ReadsCEscapesCommentsAndCrlf)
{
    NamedValueStore store;
    std::string error;
    ASSERT_TRUE(
        store.FromText("# saved by hand\r\n\r\nstring S = \"\\x41\\101\\u00e9\\U0001F600\\'\\?\\a\"\r\n"
                       "u32 Lower = 0xabc\n",
                       "nv.txt", error))
        << error;
    std::u16string s;
    ASSERT_TRUE(store.GetString(u"S", s));
    EXPECT_EQ(s, u"AA\u00E9\U0001F600'?\a");
    uint32_t v = 0;
    ASSERT_TRUE(store.GetU32(u"Lower", v));
    EXPECT_EQ(v, 0xABCu);
}

// Lines and columns count from 1, and blank lines count too. A wrong digit is reported at the
// digit, but a number that is too wide at its start: in "u32 X = 0x1G" the G is column 12, while
// 0x100000000 is reported at column 9. A repeated name is an error at its second use; neither
// value wins.
TEST(HostNamedValueFile, MalformedLinesNameFileLineAndColumn)
{
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"int X = 1\n", "nv.txt:1:1: \"int\" is not a type (bool, u32, u64 or string)"},
        {"bool\n", "nv.txt:1:5: a name and \" = \" must follow the type"},
        {"bool X\n", "nv.txt:1:6: \" = \" missing after the name"},
        {"bool  = 1\n", "nv.txt:1:6: empty name"},
        {"bool X = 2\n", "nv.txt:1:10: a bool is 0 or 1"},
        {"\nu32 X = 12\n", "nv.txt:2:9: a number is written 0x and hexadecimal digits"},
        {"u32 X = 0x1G\n", "nv.txt:1:12: not a hexadecimal digit"},
        {"u32 X = 0x100000000\n", "nv.txt:1:9: the value is wider than 32 bits"},
        {"u64 X = 0x10000000000000000\n", "nv.txt:1:9: the value is wider than 64 bits"},
        {"string X = abc\n", "nv.txt:1:12: a string starts with a double quote"},
        {"string X = \"abc\n", "nv.txt:1:16: the string has no closing quote"},
        {"string X = \"a\"b\n", "nv.txt:1:15: text after the closing quote"},
        {"string X = \"\\q\"\n", "nv.txt:1:13: unknown escape \\q"},
        {"string X = \"\\u12\"\n", "nv.txt:1:13: \\u needs 4 hexadecimal digits"},
        {"string X = \"\\x\"\n", "nv.txt:1:13: \\x without hexadecimal digits"},
        {"u32 X = 0x1\nu32 X = 0x2\n", "nv.txt:2:5: the name \"X\" is given twice"},
    };
    for (const auto& c : cases)
    {
        NamedValueStore store;
        // An entry from before the read shows that a failure also empties what the store already
        // held.
        store.SetU32(u"Old", 1);
        std::string error;
        EXPECT_FALSE(store.FromText(c.text, "nv.txt", error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
        EXPECT_EQ(store.Size(), 0u) << c.text; // nothing half-read is kept
    }
    NamedValueStore store;
    std::string error;
    EXPECT_FALSE(store.ReadFile("/nonexistent/nv.txt", error));
    EXPECT_EQ(error, "/nonexistent/nv.txt: cannot open: No such file or directory");
    // A directory is reported as such, with a message of its own rather than the one for a file
    // that cannot be opened.
    EXPECT_FALSE(store.ReadFile("/", error));
    EXPECT_EQ(error, "/: is a directory, not a named-value file");
}

// Each name would break the line format when read again: " = " would end the name early, a newline
// would split the entry, and a leading # would turn it into a comment. All the names share one
// path, so the single check after the loop covers every attempt.
TEST(HostNamedValueFile, NamesThatWouldNotReadBackAreNotSaved)
{
    qxtest::TempDir dir("nv-bad");
    auto path = dir / "nv.txt";
    for (const char16_t* key : {u"a = b", u"two\nlines", u"#comment", u""})
    {
        NamedValueStore store;
        store.SetU32(key, 1);
        std::string error;
        EXPECT_FALSE(store.WriteFile(path.string(), error));
        EXPECT_NE(error.find("cannot be saved"), std::string::npos) << error;
    }
    EXPECT_FALSE(std::filesystem::exists(path)); // refused before the file is touched
}

// Ill-formed UTF-8 would be read with U+FFFD in its place and saved back as other bytes.
TEST(HostNamedValueFile, IllFormedUtf8IsRefusedWithItsPlace)
{
    // Columns count bytes, and the place is the first byte of the bad sequence: in the first case
    // the opening quote is column 12, so \xFF after a and b is column 15. C0 AF is a two-byte
    // spelling of "/", ED A0 80 would be U+D800, and F4 90 80 80 would be U+110000. In the name,
    // E9 announces a longer sequence that y does not continue.
    struct Case
    {
        std::string text;
        const char* message;
    } cases[] = {
        {"string S = \"ab\xFF\"\n", "nv.txt:1:15: invalid UTF-8 in the string"},
        {"string S = \"\xC3\"\n", "nv.txt:1:13: invalid UTF-8 in the string"},             // cut short
        {"string S = \"x\xC0\xAF\"\n", "nv.txt:1:14: invalid UTF-8 in the string"},        // overlong
        {"string S = \"\xED\xA0\x80\"\n", "nv.txt:1:13: invalid UTF-8 in the string"},     // a surrogate
        {"string S = \"\xF4\x90\x80\x80\"\n", "nv.txt:1:13: invalid UTF-8 in the string"}, // past U+10FFFF
        {"\nu32 K\xE9y = 0x1\n", "nv.txt:2:6: invalid UTF-8 in the name"},
    };
    for (const auto& c : cases)
    {
        NamedValueStore store;
        std::string error;
        EXPECT_FALSE(store.FromText(c.text, "nv.txt", error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
        EXPECT_EQ(store.Size(), 0u);
    }
    // Well-formed sequences of every length read as they are.
    NamedValueStore store;
    std::string error;
    ASSERT_TRUE(
        store.FromText("string S\xC3\xA9 = \"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"\n", "nv.txt", error))
        << error;
    // The sequences of two and three bytes each become one UTF-16 unit, and the one of four bytes
    // becomes a surrogate pair.
    std::u16string s;
    ASSERT_TRUE(store.GetString(u"S\u00E9", s));
    EXPECT_EQ(s, u"\u00E9\u20AC\U0001F600");
}

// Keys in the order of std::u16string's comparison, wherever two part: in the first four units,
// after some, at the end of the shorter, and in units above 0x7FFF.
TEST(HostNamedValueOrder, KeysPartWhereTheyDifferAsStringsCompare)
{
    // The stem is 23 units long, so its variants can differ well past the first four units as well
    // as within them.
    const std::u16string stem = u"DDRDataBankStartAddress";
    // The prefixes of 3, 4 and 5 units end just before, at and just after the fourth unit. The
    // 0xFFFF, 0x8000 and 0x7FFF endings catch a comparison of units as signed numbers. "DDQ" with
    // 0xD800 must still sort before "DDR...", since the earlier Q decides whatever the larger unit
    // after it.
    std::vector<std::u16string> keys = {u"",
                                        u"A",
                                        u"B",
                                        u"AB",
                                        stem,
                                        stem + u"0",
                                        stem + u"0_1",
                                        stem + u"0_10",
                                        stem + u"1_0",
                                        stem.substr(0, 3),
                                        stem.substr(0, 4),
                                        stem.substr(0, 5),
                                        stem.substr(0, 8) + u"\xFFFF",
                                        stem.substr(0, 8) + u"\x8000",
                                        stem.substr(0, 8) + u"\x7FFF",
                                        std::u16string(u"DDQ") + u"\xD800"};
    // For every position there is one key with that unit raised by one and one with it lowered by
    // one; taking 2 from the raised unit gives the lowered one. That adds 46 keys to the 16 above.
    for (size_t at = 0; at < stem.size(); ++at)
    {
        std::u16string other = stem;
        other[at] = static_cast<char16_t>(other[at] + 1);
        keys.push_back(other);
        other[at] = static_cast<char16_t>(other[at] - 2);
        keys.push_back(other);
    }
    const lahost::NamedKeyLess less;
    // Every pair is tried in both orders, and each key against itself, where less must be false.
    for (const std::u16string& a : keys)
        for (const std::u16string& b : keys)
            EXPECT_EQ(less(a, b), a < b)
                << std::string(a.begin(), a.end()) << " / " << std::string(b.begin(), b.end());
}
