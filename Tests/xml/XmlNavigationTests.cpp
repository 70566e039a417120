// Navigation over the index: positions, paths, attribute reading, escaping.
#include "XmlIndexSnapshot.h"

#include <gtest/gtest.h>

namespace
{
// Converting to UTF-8 lets the expectations use narrow literals and keeps failure output readable.
std::string U8(const CString& s)
{
    return Utf16ToUtf8(s.View());
}

TEST(XmlNavigation, ChildSearchContinuesAfterTheCurrentChild)
{
    qxXmlDocument doc(u"<r><A/><B/></r>");
    ASSERT_TRUE(doc.FindChildElement(u"B"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(U8(doc.GetChildTagName()), "B");
    // Stepping into B and out again keeps B as the current child. A lies before it, so the search
    // does not reach A.
    EXPECT_FALSE(doc.FindChildElement(u"A"));
}

TEST(XmlNavigation, StepsInAndOutOfTheTopLevelElement)
{
    qxXmlDocument doc(u"<Properties><DDRBusOptions/></Properties>");
    // With nothing current yet, the search looks among the children of the top-level element, not
    // at that element itself. It fails, but leaves Properties current.
    EXPECT_FALSE(doc.FindChildElement(u"Properties"));
    EXPECT_EQ(U8(doc.GetNodeName()), "Properties");
    EXPECT_TRUE(doc.FindChildElement(u"DDRBusOptions"));
    EXPECT_TRUE(doc.EnterElement());
    EXPECT_EQ(U8(doc.GetNodeName()), "DDRBusOptions");
    EXPECT_FALSE(doc.EnterElement() && doc.GetCurrentPosition() != 0); // no child: nothing current inside
    // The step into the childless element did succeed: it takes one leave to make DDRBusOptions
    // current again and a second to reach Properties, from where a third is refused.
    EXPECT_TRUE(doc.LeaveElement());
    EXPECT_TRUE(doc.LeaveElement());
    EXPECT_EQ(U8(doc.GetNodeName()), "Properties");
    EXPECT_FALSE(doc.LeaveElement());

    qxXmlDocument empty;
    EXPECT_FALSE(empty.FindElement(nullptr));
    EXPECT_FALSE(empty.FindChildElement(u"x"));
    EXPECT_FALSE(empty.EnterElement());
}

// A child search inside an element without children stays inside it, whatever path it is given.
TEST(XmlNavigation, ChildSearchNeverLeavesTheElement)
{
    qxXmlDocument doc(u"<r><e/><t><e/></t></r>");
    ASSERT_TRUE(doc.FindChildElement(u"e"));
    ASSERT_TRUE(doc.EnterElement()); // e is current, it has no child
    const int e = doc.GetCurrentPosition();
    // These paths name elements that exist outside e, or match anything, so a hit would mean that
    // the search had escaped.
    for (const char16_t* name : {u"r", u"//r", u"//e", u"//t", u"/r", u"/r/t", u"//*"})
    {
        SCOPED_TRACE(Utf16ToUtf8(name));
        EXPECT_FALSE(doc.FindChildElement(name));
        // A failed search moves neither the current element nor the child position.
        EXPECT_EQ(doc.GetCurrentPosition(), e);
        EXPECT_EQ(doc.GetChildPosition(), 0);
    }
    // Under an element with children "//" finds a descendant.
    ASSERT_TRUE(doc.LeaveElement());
    // The first e is the current child after leaving it, and t follows it, so the search reaches
    // t.
    ASSERT_TRUE(doc.FindChildElement(u"t"));
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_TRUE(doc.FindChildElement(u"//e"));
    // The match becomes the child position even when found through "//"; the current element stays
    // t.
    EXPECT_EQ(U8(doc.GetTagNameAt(doc.GetCurrentPosition())), "t");
    // Offset 10 is the e inside t, after 3 characters of r, 4 of the first e and 3 of t. The first
    // e starts at 3.
    EXPECT_EQ(doc.GetElementRecord(doc.GetChildPosition())->start, 10);
}

TEST(XmlNavigation, PathsAndPredicates)
{
    const char16_t* text = u"<a><b x='0'/><c><b x=\"1\" y='&lt;'/></c><b x=1/><b x='1'><d/></b></a>";
    // Document-order numbers of the elements: a 1, b 2, c 3, b 4, b 5, b 6, d 7.
    struct Case
    {
        const char16_t* path;
        int found; // document-order number, 0: none
    };
    // An index counts only the elements that match the name: b[2] under a is number 5, while *[2]
    // is c. Number 5 has the unquoted value "1/", so [@x='1'] passes over it to 6. Values are
    // compared unescaped, which is why [@y='<'] matches the &lt; of number 4.
    const Case cases[] = {
        {u"/a/b", 2},
        {u"/a/c/b", 4},
        {u"//b", 2},
        {u"//c", 3},
        {u"//a/b", 0},
        {u"b[2]", 0},
        {u"a", 1},
        {u"*", 1},
        {u"/a/b[2]", 5},
        {u"/a/b[3]", 6},
        {u"/a/b[4]", 0},
        {u"/a/*[2]", 3},
        {u"/a/b[@x='1']", 6},
        {u"/a/b[@x=1/]", 5},
        {u"//b[@x=\"1\"]", 4},
        {u"//b[@y='<']", 4},
        {u"//b[@y]", 4},
        {u"/a/b[@z]", 0},
        {u"/a/b[d]", 6},
        {u"/a/c[b]/b", 4},
        {u"/a/q", 0},
        {u"//d", 7},
        {u"/", 1},
        {u"//", 1},
    };
    qxXmlDocument doc(text);
    auto records = XmlIndexSnapshot(doc);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf16ToUtf8(c.path));
        // Both positions are 0: the search starts at the index root and after no earlier element.
        int found = doc.FindElementUnder(0, 0, c.path);
        int number = 0;
        // Record positions need not follow document order, so the hit is identified by its start
        // offset. The loop begins at 1 because record 0, the root, starts at offset 0 just as a
        // does.
        for (size_t i = 1; i < records.size(); ++i)
            if (found && records[i].start == doc.GetElementRecord(found)->start)
                number = static_cast<int>(i);
        EXPECT_EQ(number, c.found);
    }
    // "//" goes on after the current element in document order.
    ASSERT_TRUE(doc.FindElement(u"//b"));
    EXPECT_TRUE(doc.FindElement(u"//b"));
    // The second search went on from number 2 down into c and found number 4, one level deeper.
    EXPECT_EQ(doc.GetElementRecord(doc.GetCurrentPosition())->start, records[4].start);
    // A sibling search with a predicate stays among the siblings.
    ASSERT_TRUE(doc.FindElement(u"/a/b"));
    EXPECT_TRUE(doc.FindElement(u"b[2]"));
    // Counting begins after the current element: from number 2 the following siblings named b are
    // 5 and 6, so b[2] is 6. The b inside c is not counted.
    EXPECT_EQ(doc.GetElementRecord(doc.GetCurrentPosition())->start, records[6].start);
}

TEST(XmlNavigation, AttributesAreReadFromAnyQuotingAndUnescaped)
{
    qxXmlDocument doc(u"<a s='1' d=\"two words\" u=12 e='&lt;&#65;&amp;' v w = 'x' x/>");
    struct Case
    {
        const char16_t* name;
        bool found;
        const char16_t* value;
    };
    // A name without a value is found with an empty text, and white space around '=' is allowed.
    // Neither the tag name a nor the word "two" inside a quoted value is taken for an attribute.
    const Case cases[] = {
        {u"s", true, u"1"}, {u"d", true, u"two words"}, {u"u", true, u"12"}, {u"e", true, u"<A&"},
        {u"v", true, u""},  {u"w", true, u"x"},         {u"x", true, u""},   {u"a", false, u""},
        {u"z", false, u""}, {u"two", false, u""},
    };
    // A null path matches without naming an element, here the top one.
    ASSERT_TRUE(doc.FindElement(nullptr));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf16ToUtf8(c.name));
        // The stale text shows that a missing attribute empties the output as well as returning
        // false.
        CString value(u"stale");
        EXPECT_EQ(doc.GetAttribute(c.name, value), c.found);
        EXPECT_EQ(U8(value), Utf16ToUtf8(c.value));
    }
    CString value;
    EXPECT_FALSE(doc.GetAttribute(nullptr, value));
    // An unquoted value runs to white space or '>', so "1/" here.
    qxXmlDocument slash(u"<a x=1/></a>");
    // Because the slash belongs to the value, the start tag does not close itself and the text
    // needs its end tag.
    ASSERT_TRUE(slash.FindElement(u"a"));
    ASSERT_TRUE(slash.GetAttribute(u"x", value));
    EXPECT_EQ(U8(value), "1/");
    // A quote that the start tag never closes does not lead the reader into the content.
    qxXmlDocument odd(u"<a 'x><b y='1'/></a>");
    ASSERT_TRUE(odd.FindElement(u"a"));
    EXPECT_FALSE(odd.GetAttribute(u"y", value));
}

TEST(XmlNavigation, PositionsThatNameNoRecordAreRefused)
{
    qxXmlDocument doc(u"<a x='1'><b/></a>");
    CString value;
    // The root is 0, a is 1 and b is 2, so 3 is the first number not handed out, though it is
    // within the capacity of 8. The larger ones lie beyond that capacity.
    for (int position : {-1, 0, 3, 99, 1 << 20, 0x7FFFFFFF})
    {
        SCOPED_TRACE(position);
        EXPECT_FALSE(doc.GetAttributeAt(position, u"x", value));
        EXPECT_FALSE(doc.SetAttributeAt(position, u"x", u"2"));
        EXPECT_TRUE(doc.GetTagNameAt(position).IsEmpty());
        // Either argument alone can spoil the search. With 0 it is refused nothing but still finds
        // no b, since the only top-level element is a.
        EXPECT_EQ(doc.FindElementUnder(position, 0, u"b"), 0);
        EXPECT_EQ(doc.FindElementUnder(0, position, u"b"), 0);
        // The root has a record but no tag, so position 0 gives a record here while the attribute
        // and name calls above refuse it.
        EXPECT_EQ(doc.GetElementRecord(position) != nullptr, position == 0);
    }
    // The refused writes must leave the text as it was.
    EXPECT_EQ(U8(doc.GetText()), "<a x='1'><b/></a>");
}

TEST(XmlNavigation, NodeNames)
{
    qxXmlDocument doc(u"<a><?target data?><!DOCTYPE name><!--c--><![CDATA[x]]>text <b/></a>");
    ASSERT_TRUE(doc.FindElement(u"a"));
    EXPECT_EQ(U8(doc.GetNodeName()), "a");
    ASSERT_TRUE(doc.EnterElement());
    // Entering a leaves no node current until the first FindNode, so the name is empty.
    EXPECT_EQ(U8(doc.GetNodeName()), "");
    // FindNode visits every kind of node in document order. Instructions and doctypes give their
    // own name; comments, CDATA and text give a fixed one starting with '#'.
    const char* names[] = {"target", "name", "#comment", "#cdata-section", "#text", "b"};
    for (const char* name : names)
    {
        ASSERT_TRUE(doc.FindNode()) << name;
        EXPECT_EQ(U8(doc.GetNodeName()), name);
    }
    EXPECT_FALSE(doc.FindNode());
}

TEST(XmlTokenizer, TokensAndNameMatching)
{
    CString text(u"  <a x='1'/>\\b!c?");
    qxXmlTokenizer cursor(text, 0, 0);
    std::string tokens;
    while (cursor.NextToken())
        tokens += U8(cursor.GetTokenText()) + "|";
    // A quoted value is one token with its quotes, while each punctuation character is a token of
    // its own. The doubled backslash in the literal is a single character.
    EXPECT_EQ(tokens, "<|a|x|=|'1'|/|>|\\|b|!|c|?|");
    EXPECT_TRUE(cursor.GetTokenText().IsEmpty()); // white space ran to the end
    int offset = 0;
    // True means that a character other than white space was reached, with the offset on it; false
    // means that the text ran out.
    EXPECT_TRUE(XmlSkipWhitespace(u" \t\r\nx", offset));
    EXPECT_EQ(offset, 4);
    offset = 0;
    EXPECT_FALSE(XmlSkipWhitespace(u"  ", offset));

    // The token "ab" against names that end, or go on with a path delimiter, right after it.
    CString ab(u"ab");
    qxXmlTokenizer token(ab, 0, 0);
    ASSERT_TRUE(token.NextToken());
    for (const char16_t* name : {u"ab", u"ab b", u"ab=1", u"ab/c", u"ab[2]", u"ab]"})
        EXPECT_TRUE(token.MatchName(name)) << Utf16ToUtf8(name);
    // The match is case-sensitive and covers the whole token. A tab or '>' after the name is not
    // one of the accepted delimiters, although a space is.
    for (const char16_t* name : {u"a", u"abc", u"AB", u"ab\t", u"ab>", u"", (const char16_t*)nullptr})
        EXPECT_FALSE(token.MatchName(name)) << (name ? Utf16ToUtf8(name) : "null");
}

TEST(XmlEscaping, UnescapeResolvesEntitiesAndCharacterReferences)
{
    struct Case
    {
        const char16_t* text;
        int length;
        std::u16string expected;
    };
    // A length of -1 reads to the terminator; a smaller one cuts the text, so 3 of "&lt;" loses
    // the semicolon and nothing is resolved. References that are unknown, unclosed, zero,
    // surrogates or too large stay as written, as do those with a sign, a space, an upper-case X
    // or a wrong digit. Code points above U+FFFF become a surrogate pair.
    const Case cases[] = {
        {u"&lt;&#65;&#x42;&amp;&unknown;", -1, u"<AB&&unknown;"},
        {u"&gt;&apos;&quot;", -1, u">'\""},
        {u"&#0;", -1, u"&#0;"},
        {u"&#12345678;", -1, u"&#12345678;"},
        {u"&#1234567;", -1, u"&#1234567;"}, // beyond U+10FFFF
        {u"&#x10FFFF;", -1, u"\U0010FFFF"},
        {u"&#x1F600;&#128512;", -1, u"\U0001F600\U0001F600"},
        {u"&#xD800;", -1, u"&#xD800;"},
        {u"&#;&#x;&#-65;&#+65;&# 65;&#x 41;&#6A;&#X41;&#xG;", -1,
         u"&#;&#x;&#-65;&#+65;&# 65;&#x 41;&#6A;&#X41;&#xG;"},
        {u"&#65", -1, u"&#65"},
        {u"&amp", -1, u"&amp"},
        {u"&lt;", 3, u"&lt"},
        {u"&#65;", 4, u"&#65"},
        {u"&", -1, u"&"},
        {u"a&#x41;b", -1, u"aAb"},
        {u"ab&lt;cd&x;ef&", -1, u"ab<cd&x;ef&"}, // runs between references, after a bad one
        {u"abc&lt;", 2, u"ab"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        EXPECT_EQ(XmlUnescapeText(c.text, c.length).Str(), c.expected);
    }
    EXPECT_TRUE(XmlUnescapeText(nullptr, -1).IsEmpty());
}

TEST(XmlEscaping, EscapeAndWrap)
{
    struct Case
    {
        const char16_t* text;
        unsigned flags;
        const char16_t* expected;
    };
    // Quotes are escaped only on request, and by default each '&' is, even one that starts a
    // reference. With XML_ESCAPE_KEEP_REFERENCES an '&' survives if a well-shaped reference
    // follows, known or not: &x-y.z_:; stays, but a space, a leading digit or a missing semicolon
    // gets it escaped.
    const Case cases[] = {
        {u"a<b&c>d'e\"f", 0, u"a&lt;b&amp;c&gt;d'e\"f"},
        {u"a<b&c>d'e\"f", XML_ESCAPE_QUOTES, u"a&lt;b&amp;c&gt;d&apos;e&quot;f"},
        {u"&amp; &#65; &x-y.z_:; & &b c; &1; &end", XML_ESCAPE_KEEP_REFERENCES,
         u"&amp; &#65; &x-y.z_:; &amp; &amp;b c; &amp;1; &amp;end"},
        {u"&amp;", 0, u"&amp;amp;"},
        {u"", 0, u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        EXPECT_EQ(U8(XmlEscapeText(c.text, c.flags)), Utf16ToUtf8(c.expected));
    }
    // Long runs of escaped characters outgrow the first buffer several times.
    std::u16string many(1000, u'<');
    CString escaped = XmlEscapeText(many.c_str(), 0);
    // Each '<' becomes the four characters of &lt;, so 1000 of them give 4000.
    EXPECT_EQ(escaped.GetLength(), 4000);
    EXPECT_EQ(U8(XmlUnescapeText(escaped, -1)), Utf16ToUtf8(many));

    // A section would end at "]]>", so the text is split between "]]" and ">" and continued in a
    // new section. Two terminators in a row therefore give three sections, holding "]]", ">]]" and
    // ">".
    EXPECT_EQ(U8(XmlWrapCData(u"a]]>b")), "<![CDATA[a]]]]><![CDATA[>b]]>");
    EXPECT_EQ(U8(XmlWrapCData(u"]]>]]>")), "<![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]>");
}
} // namespace
