/*
 * Checks Utf8ToUtf16 and Utf16ToUtf8 against tables of texts and their expected results.
 * Well-formed text has to survive in both directions; ill-formed input has to give U+FFFD in its
 * place and leave the neighbouring characters alone. A long repeated text exercises the UTF-8
 * direction further.
 */
#include "test_support.h"

namespace
{
TEST(Unicode, WellFormedRoundTrip)
{
    // The cases sit at the edges of the sequence lengths, for example U+007F and U+0080, U+07FF
    // and U+0800, U+FFFF and U+10000, and at U+E000 just past the surrogates.
    const std::pair<std::string, std::u16string> cases[] = {
        {"", u""},
        {"A\x7F", u"A\x7F"},
        {"\xC2\x80", u"\x0080"},
        {"\xDF\xBF", u"\x07FF"},
        {"\xE0\xA0\x80", u"\x0800"},
        {"\xEF\xBF\xBF", u"\xFFFF"},
        {"\xEE\x80\x80", u"\xE000"},
        {"\xF0\x90\x80\x80", u"\xD800\xDC00"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"x\xF0\x9F\x98\x80y", u"x\xD83D\xDE00y"},
    };
    for (const auto& [utf8, utf16] : cases)
    {
        EXPECT_EQ(Utf8ToUtf16(utf8), utf16) << utf8;
        EXPECT_EQ(Utf16ToUtf8(utf16), utf8) << utf8;
    }
}

// Each maximal ill-formed piece becomes one U+FFFD and the text after it survives.
TEST(Unicode, IllFormedUtf8)
{
    // E0 80 80 gives three marks because 80 may not follow E0, so no two bytes belong together; F0
    // 9F 98 gives one because it is the start of a valid sequence.
    const std::pair<std::string, std::u16string> cases[] = {
        {"\x80", u"\xFFFD"},
        {"a\xBF"
         "b",
         u"a\xFFFD"
         "b"},
        {"\xC0\x80", u"\xFFFD\xFFFD"}, // overlong
        {"\xC1\xBF", u"\xFFFD\xFFFD"},
        {"\xE0\x80\x80", u"\xFFFD\xFFFD\xFFFD"},           // overlong
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},           // a surrogate
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"}, // beyond U+10FFFF
        {"\xF5\x80", u"\xFFFD\xFFFD"},
        {"\xFF", u"\xFFFD"},
        {"a\xC3", u"a\xFFFD"}, // cut short at the end
        {"\xE2\x82"
         "A",
         u"\xFFFD"
         "A"}, // cut short before a letter
        {"\xF0\x9F\x98", u"\xFFFD"},
        {"\xF0\x9F\x98"
         "\xF0\x9F\x98\x80",
         u"\xFFFD\xD83D\xDE00"},
        {"\xE2\x82\xE2\x82\xAC", u"\xFFFD\x20AC"},
    };
    for (const auto& [utf8, utf16] : cases)
    {
        std::u16string got = Utf8ToUtf16(utf8);
        EXPECT_EQ(got, utf16) << "input bytes: " << ::testing::PrintToString(utf8) << " gave "
                              << ::testing::PrintToString(Utf16ToUtf8(got));
    }
}

// Long texts: sequences of every length, an ill-formed byte and surrogate pairs fall on every
// offset of whatever blocks the conversion works in.
TEST(Unicode, LongTextsConvertWhole)
{
    // One piece is 11 bytes, an odd number, so repeating it moves its start through every offset
    // of a power-of-two block.
    const std::string piece = "a\xC3\xA9\xF0\x9F\x98\x80\xE2\x82\xAC\xFF";
    const std::u16string units = u"a\u00E9\xD83D\xDE00\u20AC\xFFFD";
    for (size_t lead : {0, 1, 2, 3})
    {
        std::string utf8(lead, 'x');
        std::u16string utf16(lead, u'x');
        for (int i = 0; i < 300; ++i)
        {
            utf8 += piece;
            utf16 += units;
        }
        EXPECT_EQ(Utf8ToUtf16(utf8), utf16) << "lead " << lead;
    }
}

TEST(Unicode, IllFormedUtf16)
{
    // U+FFFD in UTF-8. In D83D D83D DE00 the first unit has no low half after it and is replaced
    // alone, while the second still forms a pair.
    const std::string bad = "\xEF\xBF\xBD";
    const std::pair<std::u16string, std::string> cases[] = {
        {u"\xD800", bad},
        {u"\xD800"
         "a",
         bad + "a"},
        {u"\xDC00", bad},
        {u"\xDC00\xD800", bad + bad},
        {u"\xD83D\xD83D\xDE00", bad + "\xF0\x9F\x98\x80"},
        {u"a\xDBFF", "a" + bad},
    };
    for (const auto& [utf16, utf8] : cases)
        EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
}
} // namespace
