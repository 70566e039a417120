// Attribute lookups through the start tag's listed attributes: each answer as a scan of the tag
// for that one name gives it (GetAttributeOffsets still scans), and a list kept from an earlier
// lookup is never taken for a tag that has changed since.
#include "qxXmlDocument.h"

#include <platform/unicode.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
std::string U8(const CString& s)
{
    return Utf16ToUtf8(s.View());
}

// What the scan for one name finds in the current element: whether, and the value.
bool Scanned(const qxXmlDocument& doc, const WCHAR* name, std::string& value)
{
    int nameOffset = 0, valueOffset = 0, valueLength = 0;
    value.clear();
    if (!doc.GetAttributeOffsets(name, nameOffset, valueOffset, valueLength))
        return false;
    value = U8(XmlUnescapeText(doc.GetText().GetString() + valueOffset, valueLength));
    return true;
}

void ExpectAsScanned(const qxXmlDocument& doc, const WCHAR* name, const std::string& where)
{
    std::string scanned;
    const bool found = Scanned(doc, name, scanned);
    CString value;
    EXPECT_EQ(doc.GetAttribute(name, value), found) << where << " name " << U8(CString(name));
    EXPECT_EQ(U8(value), scanned) << where << " name " << U8(CString(name));
}

TEST(XmlAttributeLookup, AnswersAsTheScanForOneName)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* name;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {u"<a x='1' y=\"2\"/>", u"y", true, "2"},
        {u"<a x='1' x='2'/>", u"x", true, "1"}, // the first of two wins
        {u"<a x y='2'/>", u"x", true, ""},      // a name without a value
        {u"<a x y='2'/>", u"y", true, "2"},
        {u"<a x 'q' = 'v'/>", u"x", true, "v"},    // a quoted text before '=' is passed over
        {u"<a x=v y='2'>t</a>", u"x", true, "v"},  // unquoted
        {u"<a x==  '3'/>", u"x", true, "="},       // after '=' a second '=' is the unquoted value
        {u"<a xy='1' x='2'/>", u"x", true, "2"},   // names match whole
        {u"<a x='&lt;&#65;'/>", u"x", true, "<A"}, // references read
        {u"<a x='1'/>", u"x=", true, "1"},         // a name up to '=' as the scan reads it
        {u"<a x='1'/>", u"a", false, ""},          // the tag's name is no attribute
        {u"<a x='1' ?y='2'/>", u"y", false, ""},   // the scan stops at a stray character
        {u"<a x=/>", u"x", true, "/"},             // '/' after '=' is no empty-element tag's, but the value
        {u"<a y x>t</a>", u"x", true, ""},         // a name at the tag's end
    };
    for (const Case& c : cases)
    {
        qxXmlDocument doc(c.text);
        const std::string where = U8(CString(c.text));
        ASSERT_TRUE(doc.FindElement(u"a")) << where;
        CString value;
        EXPECT_EQ(doc.GetAttribute(c.name, value), c.found) << where;
        EXPECT_EQ(U8(value), c.value) << where;
        ExpectAsScanned(doc, c.name, where);
    }
}

// Tags of every shape the pieces make, every name looked up in turn on one document.
TEST(XmlAttributeLookup, RandomTagsAnswerAsTheScan)
{
    const char16_t* const pieces[] = {u" ", u"x",     u"y", u"xy", u"=",  u"'v'", u"\"w\"", u"u",
                                      u"'", u"&amp;", u"/", u"?",  u"\t", u"''",  u"z=1",   u"x='a b'"};
    const char16_t* const names[] = {u"x", u"y", u"xy", u"u", u"z", u"v", u"x=", u"x y", u"q"};
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n)
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    int checked = 0;
    for (int round = 0; round < 3000; ++round)
    {
        std::u16string text = u"<a ";
        const uint32_t count = 1 + next(10);
        for (uint32_t i = 0; i < count; ++i)
            text += pieces[next(std::size(pieces))];
        text += next(2) ? u"/>" : u">t</a>";
        qxXmlDocument doc(text.c_str());
        if (!doc.FindElement(u"a"))
            continue;
        ++checked;
        for (const char16_t* name : names)
            ExpectAsScanned(doc, name, Utf16ToUtf8(text));
    }
    EXPECT_GT(checked, 1000);
}

TEST(XmlAttributeLookup, ATagChangedSinceTheLastLookupIsReadAgain)
{
    qxXmlDocument doc(u"<r><a x='1' y='2'/><b x='3'/></r>");
    ASSERT_TRUE(doc.FindElement(u"r") && doc.EnterElement() && doc.FindElement(u"a"));
    const int a = doc.GetCurrentPosition();
    CString value;
    ASSERT_TRUE(doc.GetAttribute(u"x", value));
    EXPECT_EQ(U8(value), "1");

    // The same tag, a value of the same length and another.
    ASSERT_TRUE(doc.SetAttribute(u"x", u"9"));
    ASSERT_TRUE(doc.GetAttribute(u"x", value));
    EXPECT_EQ(U8(value), "9");
    ASSERT_TRUE(doc.SetAttribute(u"y", u"longer"));
    ASSERT_TRUE(doc.GetAttribute(u"y", value));
    EXPECT_EQ(U8(value), "longer");
    ASSERT_TRUE(doc.RemoveAttributeAt(a, u"x"));
    EXPECT_FALSE(doc.GetAttribute(u"x", value));
    EXPECT_EQ(U8(value), "");

    // Another element, then back; the root grown in front of both, so that they move.
    ASSERT_TRUE(doc.GetAttributeAt(doc.GetCurrentPosition(), u"y", value));
    ASSERT_TRUE(doc.FindElement(u"b"));
    ASSERT_TRUE(doc.GetAttribute(u"x", value));
    EXPECT_EQ(U8(value), "3");
    ASSERT_TRUE(doc.GetAttributeAt(a, u"y", value));
    EXPECT_EQ(U8(value), "longer");
    ASSERT_TRUE(doc.SetAttributeAt(doc.GetParentPosition(), u"grow", u"a long value that moves a"));
    ASSERT_TRUE(doc.GetAttributeAt(a, u"y", value));
    EXPECT_EQ(U8(value), "longer");

    // A new text parsed in place: same positions, other attributes.
    doc.SetText(u"<r><a x='5' y='6'/><b x='7'/></r>");
    ASSERT_TRUE(doc.FindElement(u"r") && doc.EnterElement() && doc.FindElement(u"a"));
    ASSERT_TRUE(doc.GetAttribute(u"x", value));
    EXPECT_EQ(U8(value), "5");

    // A copy answers from its own text.
    qxXmlDocument copy(u"<r><a x='other'/></r>");
    copy = doc;
    ASSERT_TRUE(copy.GetAttributeAt(a, u"x", value));
    EXPECT_EQ(U8(value), "5");
}
} // namespace
