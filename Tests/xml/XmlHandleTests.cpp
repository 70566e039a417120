// The handle: forwarding, and the typed attribute forms the settings read and write.
#include "XmlIndexSnapshot.h"
#include "qxXmlDocumentHandle.h"

#include <gtest/gtest.h>

namespace
{
// Expectations compare UTF-8, so they can be plain literals and a failure prints readable text.
std::string U8(const CString& s)
{
    return Utf16ToUtf8(s.View());
}

TEST(XmlHandle, WritesTypedAttributesOnTheCurrentChild)
{
    qxXmlDocumentHandle h;
    // A handle built without text already has a document behind it, one that reports itself empty.
    EXPECT_EQ(U8(h.GetDocument()->GetResultText()), "Empty document");
    EXPECT_FALSE(h.IsWellFormed());
    ASSERT_TRUE(h.AddElement(u"Properties", nullptr));
    ASSERT_TRUE(h.AddChildElement(u"Options", nullptr));
    // The SetChild forms write to Options, the child just added, while SetAttribute below still
    // reaches Properties, the current element.
    EXPECT_TRUE(h.SetChildAttributeBool(u"Enable", true));
    EXPECT_TRUE(h.SetChildAttributeBool(u"Cache", false));
    EXPECT_TRUE(h.SetChildAttributeInt(u"Number", -3));
    EXPECT_TRUE(h.SetChildAttributeInt(u"Max", 2147483647));
    EXPECT_TRUE(h.SetChildAttributeHex32(u"Address", 0xFE00001Fu));
    // Values are written between single quotes, so the apostrophe has to become &apos; or it would
    // end the value after "a".
    EXPECT_TRUE(h.SetChildAttribute(u"Name", u"a'b"));
    EXPECT_TRUE(h.SetAttribute(u"Kind", u"DDR"));
    EXPECT_EQ(
        U8(h.GetDocument()->GetText()),
        "<Properties Kind='DDR'>\r\n"
        "<Options Enable='T' Cache='F' Number='-3' Max='2147483647' Address='hfe00001f' Name='a&apos;b'/>\r\n"
        "</Properties>\r\n");
    EXPECT_TRUE(h.IsWellFormed());
    // Adding Kind last puts 11 characters in front of Options, so the start offset held for
    // Options has to move with the text.
    EXPECT_EQ(XmlIndexDifference(*h.GetDocument()), "");
}

TEST(XmlHandle, ReadsTypedAttributesAndKeepsDefaultsWhenMissing)
{
    qxXmlDocumentHandle h(
        CString(u"<Properties><S i1='12abc' i2='abc' i3=' 7' i4='-2147483648' "
                u"b1='T' b2='t' b3='True' b4='F' b5='' r1='h1F' r2='H1F' r3='b101'/></Properties>"));
    ASSERT_TRUE(h.IsWellFormed());
    ASSERT_TRUE(h.FindChildElement(u"S"));
    // GetAttributeInt and its siblings read the current element, so S has to be entered first.
    ASSERT_TRUE(h.EnterElement());
    struct IntCase
    {
        const char16_t* name;
        bool found;
        int value;
    };
    // Reading stops at the first character that is no digit, so "12abc" gives 12. "abc" still
    // counts as found and gives 0; only a missing attribute leaves the 99 alone.
    for (const IntCase& c : {IntCase{u"i1", true, 12}, IntCase{u"i2", true, 0}, IntCase{u"i3", true, 7},
                             IntCase{u"i4", true, INT32_MIN}, IntCase{u"none", false, 99}})
    {
        SCOPED_TRACE(Utf16ToUtf8(c.name));
        int value = 99;
        EXPECT_EQ(h.GetAttributeInt(CString(c.name), &value), c.found);
        EXPECT_EQ(value, c.value);
    }
    struct BoolCase
    {
        const char16_t* name;
        bool found;
        bool value;
    };
    // Only the exact text "T" reads as true. Other values are found and overwrite the starting
    // true with false, so the missing name is the one case that keeps it.
    for (const BoolCase& c :
         {BoolCase{u"b1", true, true}, BoolCase{u"b2", true, false}, BoolCase{u"b3", true, false},
          BoolCase{u"b4", true, false}, BoolCase{u"b5", true, false}, BoolCase{u"none", false, true}})
    {
        SCOPED_TRACE(Utf16ToUtf8(c.name));
        bool value = true;
        EXPECT_EQ(h.GetAttributeBool(CString(c.name), &value), c.found);
        EXPECT_EQ(value, c.value);
    }
    struct RadixCase
    {
        const char16_t* name;
        bool read;
        uint32_t value;
    };
    // The prefix picks the base: h1F is 16 + 15 = 31 and b101 is 4 + 1 = 5. An upper-case H is
    // refused, so a present attribute can return false here and leave the 7 in place.
    for (const RadixCase& c : {RadixCase{u"r1", true, 31}, RadixCase{u"r2", false, 7},
                               RadixCase{u"r3", true, 5}, RadixCase{u"none", false, 7}})
    {
        SCOPED_TRACE(Utf16ToUtf8(c.name));
        uint32_t value = 7;
        EXPECT_EQ(h.GetAttributeRadix(CString(c.name), &value), c.read);
        EXPECT_EQ(value, c.value);
    }
    // Unlike the typed forms, the text form empties its output when the attribute is missing.
    CString text(u"stale");
    EXPECT_FALSE(h.GetAttribute(CString(u"none"), text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(U8(h.GetNodeName()), "S");
    EXPECT_TRUE(h.LeaveElement());
    EXPECT_EQ(U8(h.GetNodeName()), "Properties");
    EXPECT_EQ(U8(h.GetChildNodeName()), "S");
    bool flag = false;
    // Leaving S made it the current child, so the child forms read it without a new search.
    EXPECT_TRUE(h.GetChildAttributeBool(CString(u"b1"), &flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(h.GetChildAttribute(CString(u"i3"), text));
    // The text form keeps the leading space that the integer form skipped.
    EXPECT_EQ(U8(text), " 7");
}

// Sections are found only in the order a reader asks for them.
TEST(XmlHandle, SectionsAreReadInDocumentOrderOnly)
{
    qxXmlDocumentHandle h(CString(u"<Properties><B x='2'/><A x='1'/></Properties>"));
    int x = 0;
    ASSERT_TRUE(h.FindChildElement(u"A"));
    ASSERT_TRUE(h.EnterElement());
    EXPECT_TRUE(h.GetAttributeInt(CString(u"x"), &x));
    EXPECT_EQ(x, 1);
    ASSERT_TRUE(h.LeaveElement());
    // A is still the current child after LeaveElement, and the search goes on behind it without
    // wrapping round to B.
    EXPECT_FALSE(h.FindChildElement(u"B"));
    EXPECT_FALSE(h.FindElement(u"Other"));
}

TEST(XmlHandle, BrokenTextStillNavigatesWhatWasIndexed)
{
    // The end tag of Properties meets the open B, which fails the parse, but B keeps a record of
    // its start tag and y can be read from that.
    qxXmlDocumentHandle h(CString(u"<Properties><A x='1'/><B y='2'></Properties>"));
    EXPECT_FALSE(h.IsWellFormed());
    ASSERT_TRUE(h.FindChildElement(u"B"));
    ASSERT_TRUE(h.EnterElement());
    int y = 0;
    EXPECT_TRUE(h.GetAttributeInt(CString(u"y"), &y));
    EXPECT_EQ(y, 2);
}
} // namespace
