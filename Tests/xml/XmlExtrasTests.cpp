// The document operations offered beside the ones the settings use: one case each.
#include "XmlIndexSnapshot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace
{
// Turning the document's UTF-16 strings into UTF-8 lets the cases compare them with plain narrow
// literals and lets a failed comparison print readable text.
std::string U8(const CString& s)
{
    return Utf16ToUtf8(s.View());
}

// XmlIndexDifference gives an empty string when the index kept up to date by the edits agrees with
// a new parse of the same text. Being a macro, it reports a failure at the line of the test that
// used it, not inside a helper.
#define EXPECT_INDEX_FRESH(doc) EXPECT_EQ(XmlIndexDifference(doc), "")

TEST(XmlExtras, AttributeNamesAndOffsets)
{
    qxXmlDocument doc(u"<a one='1' two=\"22\"/>");
    ASSERT_TRUE(doc.FindElement(u"a"));
    CString name;
    // Attributes are counted from 0, so 1 is the second one and 2 is already past the end.
    EXPECT_TRUE(doc.GetAttributeName(1, name));
    EXPECT_EQ(U8(name), "two");
    EXPECT_FALSE(doc.GetAttributeName(2, name));
    int nameOffset = 0, valueOffset = 0, valueLength = 0;
    ASSERT_TRUE(doc.GetAttributeOffsets(u"two", nameOffset, valueOffset, valueLength));
    // Offsets count characters from the start of the document: the name begins at 11, after <a
    // one='1' and a space. The opening quote is at 15, so the value starts at 16, and its length
    // of 2 leaves both quotes out.
    EXPECT_EQ(nameOffset, 11);
    EXPECT_EQ(valueOffset, 16);
    EXPECT_EQ(valueLength, 2);
}

TEST(XmlExtras, TextContentAndMarkup)
{
    qxXmlDocument doc(u"<r><t>a&lt;<!--c--><?p?><![CDATA[<x>]]>b</t>  <u><v/></u>\r\n</r>");
    int t = doc.FindElementUnder(0, 0, u"/r/t");
    int u = doc.FindElementUnder(0, 0, u"/r/u");
    CString text;
    EXPECT_TRUE(doc.GetElementText(t, text));
    // The reference &lt; is decoded to one <, the comment and the processing instruction add
    // nothing, and the CDATA content is taken literally, which gives a<, then <x>, then b.
    EXPECT_EQ(U8(text), "a<<x>b");
    EXPECT_FALSE(doc.GetElementText(u, text)); // has child elements
    EXPECT_EQ(U8(doc.GetContentMarkup(u)), "<v/>");
    // Element markup runs on through the white space behind the end tag, here two spaces and for u
    // the line break. Content markup stops at the end tag.
    EXPECT_EQ(U8(doc.GetElementMarkup(t)), "<t>a&lt;<!--c--><?p?><![CDATA[<x>]]>b</t>  ");
    EXPECT_EQ(U8(doc.GetElementMarkup(u)), "<u><v/></u>\r\n");
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_TRUE(doc.FindElementText(u"t", text));
    EXPECT_EQ(U8(text), "a<<x>b");
}

TEST(XmlExtras, DataOfNonElementNodes)
{
    qxXmlDocument doc(u"<r>x&amp;y<!--note--><?pi a='1'?><![CDATA[c]]></r>");
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    // The nodes in document order. A processing instruction's data holds its target as well as its
    // attributes.
    const char* data[] = {"x&y", "note", "pi a='1'", "c"};
    for (const char* expected : data)
    {
        ASSERT_TRUE(doc.FindNode());
        CString text;
        EXPECT_TRUE(doc.GetData(text));
        EXPECT_EQ(U8(text), expected);
        // An attribute on a processing instruction is read and set in place.
        if (doc.GetCurrentNodeType() == XML_NODE_PI)
        {
            ASSERT_TRUE(doc.GetAttribute(u"a", text));
            EXPECT_EQ(U8(text), "1");
            // This edit stays in the document, so the texts expected after the loop contain b='22'
            // too.
            ASSERT_TRUE(doc.SetAttribute(u"b", u"22"));
            EXPECT_TRUE(doc.GetData(text));
            EXPECT_EQ(U8(text), "pi a='1' b='22'");
            EXPECT_INDEX_FRESH(doc);
        }
    }
    // Text and CDATA nodes take a new text in place; comments do not.
    doc.SetPositions(0, doc.FindElementUnder(0, 0, u"/r"), 0);
    // Entering r again puts the walk back before its first node, so the next FindNode reaches the
    // text.
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindNode());
    // With false the value is escaped as ordinary text, so the brackets are stored as &lt; and
    // &gt;.
    EXPECT_TRUE(doc.SetData(u"<new>", false));
    EXPECT_INDEX_FRESH(doc);
    ASSERT_TRUE(doc.FindNode());
    EXPECT_FALSE(doc.SetData(u"x", false));
    ASSERT_TRUE(doc.FindNode());
    ASSERT_TRUE(doc.FindNode());
    // A CDATA section cannot contain its own terminator, so the value is split over two sections:
    // the first holds ]] and the second holds >.
    EXPECT_TRUE(doc.SetData(u"]]>", true));
    EXPECT_EQ(U8(doc.GetText()),
              "<r>&lt;new&gt;<!--note--><?pi a='1' b='22'?><![CDATA[]]]]><![CDATA[>]]></r>");
    EXPECT_INDEX_FRESH(doc);
    // An element added after the current node goes right after it.
    ASSERT_TRUE(doc.AddElement(u"n", nullptr, 0));
    EXPECT_EQ(U8(doc.GetText()),
              "<r>&lt;new&gt;<!--note--><?pi a='1' b='22'?><![CDATA[]]]]><![CDATA[>]]><n/>\r\n</r>");
    EXPECT_INDEX_FRESH(doc);
}

TEST(XmlExtras, SetElementTextAndNumbers)
{
    qxXmlDocument doc(u"<r><a/><b>old</b><c>\r\n</c></r>");
    int a = doc.FindElementUnder(0, 0, u"/r/a");
    int b = doc.FindElementUnder(0, 0, u"/r/b");
    int c = doc.FindElementUnder(0, 0, u"/r/c");
    EXPECT_TRUE(doc.SetElementText(a, u"x<y", false));
    // The same split as for a CDATA node, but here the section is newly written in place of the
    // element's old text.
    EXPECT_TRUE(doc.SetElementText(b, u"]]>", true));
    // White space alone does not count as child content: the line break in c is replaced by the
    // number.
    EXPECT_TRUE(doc.SetElementInt(c, -12));
    EXPECT_FALSE(doc.SetElementText(doc.FindElementUnder(0, 0, u"/r"), u"x", false)); // has children
    EXPECT_EQ(U8(doc.GetText()), "<r><a>x&lt;y</a><b><![CDATA[]]]]><![CDATA[>]]></b><c>-12</c></r>");
    EXPECT_INDEX_FRESH(doc);

    qxXmlDocument numbers;
    ASSERT_TRUE(numbers.AddElement(u"r", nullptr, 0));
    // The current position stays on r through these calls, so the three elements become siblings
    // in call order and do not nest.
    EXPECT_TRUE(numbers.AddElementInt(u"i", -5, XML_ADD_AS_CHILD));
    // The largest unsigned 64-bit value; formatting it through a signed type would print -1.
    EXPECT_TRUE(numbers.AddElementUInt64(u"u", 18446744073709551615ull, XML_ADD_AS_CHILD));
    // The smallest signed value has no positive counterpart in 64 bits, so a formatter that simply
    // negates it would overflow.
    EXPECT_TRUE(numbers.AddElementInt64(u"s", INT64_MIN, XML_ADD_AS_CHILD));
    EXPECT_EQ(U8(numbers.GetText()), "<r>\r\n<i>-5</i>\r\n<u>18446744073709551615</u>\r\n"
                                     "<s>-9223372036854775808</s>\r\n</r>\r\n");
    EXPECT_INDEX_FRESH(numbers);
}

TEST(XmlExtras, RemoveAttributeAndElement)
{
    qxXmlDocument doc(u"<r><a x='1'  y=\"2\" z/><b><c/></b><d/></r>");
    int a = doc.FindElementUnder(0, 0, u"/r/a");
    // The white space before an attribute goes with it: both spaces before y disappear, then the
    // one before z, which has no value at all.
    EXPECT_TRUE(doc.RemoveAttributeAt(a, u"y"));
    EXPECT_TRUE(doc.RemoveAttributeAt(a, u"z"));
    EXPECT_FALSE(doc.RemoveAttributeAt(a, u"q"));
    EXPECT_EQ(U8(doc.GetText()), "<r><a x='1'/><b><c/></b><d/></r>");
    EXPECT_INDEX_FRESH(doc);
    // Refused: what is left would no longer read as an empty-element tag.
    qxXmlDocument odd(u"<r><a x y='1'/><b/></r>");
    EXPECT_FALSE(odd.RemoveAttributeAt(odd.FindElementUnder(0, 0, u"/r/a"), u"y"));
    EXPECT_EQ(U8(odd.GetText()), "<r><a x y='1'/><b/></r>");
    EXPECT_INDEX_FRESH(odd);

    int b = doc.FindElementUnder(0, 0, u"/r/b");
    int c = doc.FindElementUnder(b, 0, u"c");
    // Places the current position on c, inside the element about to be removed, and saves it, so
    // that the removal has to deal with both live and saved positions.
    doc.SetPositions(b, c, 0);
    doc.SavePositions(u"inside");
    EXPECT_TRUE(doc.RemoveElement(b));
    EXPECT_EQ(U8(doc.GetText()), "<r><a x='1'/><d/></r>");
    EXPECT_INDEX_FRESH(doc);
    // Removing b frees the records of its whole subtree, so the numbers of b and c no longer lead
    // to a record. A number kept from before a removal must not be relied on.
    EXPECT_EQ(doc.GetElementRecord(b), nullptr);
    EXPECT_EQ(doc.GetElementRecord(c), nullptr);
    EXPECT_EQ(U8(doc.GetNodeName()), "r"); // the positions went back to the parent
    EXPECT_FALSE(doc.RestorePositions(u"inside"));
    // Freed records are handed out again before new ones.
    const int next = doc.GetNextRecordNumber();
    ASSERT_TRUE(doc.AddChildElement(u"e", nullptr, 0));
    // The number handed out lies below the next unused one, which shows that a freed record was
    // taken.
    EXPECT_LT(doc.GetChildPosition(), next);
    EXPECT_INDEX_FRESH(doc);
}

TEST(XmlExtras, ReplaceContentWithParsedMarkup)
{
    qxXmlDocument doc(u"<r><p><old/></p><q/></r>");
    int p = doc.FindElementUnder(0, 0, u"/r/p");
    // The new markup may mix elements and text at its top level; the old child is replaced
    // together with its record.
    EXPECT_TRUE(doc.SetContentMarkup(p, u"<n a='1'><m/></n>text<o/>"));
    EXPECT_EQ(U8(doc.GetText()), "<r><p><n a='1'><m/></n>text<o/></p><q/></r>");
    EXPECT_INDEX_FRESH(doc);
    int q = doc.FindElementUnder(0, 0, u"/r/q");
    // An empty-element tag has no room for content, so <q/> is first opened into a start and an
    // end tag.
    EXPECT_TRUE(doc.SetContentMarkup(q, u"<z/>"));
    EXPECT_EQ(U8(doc.GetText()), "<r><p><n a='1'><m/></n>text<o/></p><q><z/></q></r>");
    EXPECT_INDEX_FRESH(doc);
    // Markup that leaves an element open, or that closes one it did not open, is refused.
    EXPECT_FALSE(doc.SetContentMarkup(q, u"<broken>"));
    EXPECT_FALSE(doc.SetContentMarkup(q, u"</x>"));
}

TEST(XmlExtras, PreviousElementAndPath)
{
    qxXmlDocument doc(u"<r><a/><b/><a/><a><c/></a></r>");
    int deep = doc.FindElementUnder(0, 0, u"//c");
    // The index counts siblings of the same name from 1, so b is passed over and the parent of c
    // is a[3]. Names without a namesake beside them, such as r and c, get no index.
    EXPECT_EQ(U8(doc.GetElementPath(deep)), "/r/a[3]/c");
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.FindChildElement(u"a[3]"));
    // Moves one level down, so the third a is now the current element and the backward searches
    // run among its siblings.
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_TRUE(doc.FindPreviousElement(u"b"));
    // The tag <r> takes 3 characters and the first <a/> takes 4, so b starts at 7.
    EXPECT_EQ(doc.GetElementRecord(doc.GetCurrentPosition())->start, 7);
    // A failed search leaves the position on b; that is why the next call still finds the first a
    // and the one after it finds nothing.
    EXPECT_FALSE(doc.FindPreviousElement(u"b"));
    EXPECT_TRUE(doc.FindPreviousElement(nullptr));
    EXPECT_FALSE(doc.FindPreviousElement(nullptr));
}

TEST(XmlExtras, SavedPositionsAndWholeDocumentSearches)
{
    qxXmlDocument doc(u"<r><a><x id='deep'/></a><x id='shallow'/></r>");
    ASSERT_TRUE(doc.FindElement(u"r"));
    doc.SavePositions(u"top");
    CString id;
    // Depth first follows the first a down to its x before looking at the sibling behind it.
    ASSERT_TRUE(doc.SearchDepthFirst(u"x"));
    ASSERT_TRUE(doc.GetAttribute(u"id", id));
    EXPECT_EQ(U8(id), "deep");
    // Level by level, the x directly under r is reached before the one inside a, although it
    // stands later in the text.
    ASSERT_TRUE(doc.SearchBreadthFirst(u"x"));
    ASSERT_TRUE(doc.GetAttribute(u"id", id));
    EXPECT_EQ(U8(id), "shallow");
    EXPECT_FALSE(doc.SearchDepthFirst(u"none")); // positions put back
    EXPECT_EQ(U8(id = doc.GetNodeName()), "x");
    EXPECT_TRUE(doc.RestorePositions(u"top"));
    EXPECT_EQ(U8(doc.GetNodeName()), "r");
    doc.Parse(); // a parse forgets saved positions
    EXPECT_FALSE(doc.RestorePositions(u"top"));
}

TEST(XmlExtras, FilesInEveryEncoding)
{
    char pattern[] = "/tmp/qx_xml_XXXXXX";
    // mkstemp creates the file and writes its real name over the X characters, so the pattern must
    // be a writable array. The descriptor is closed because the document opens the file by path.
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    const CString path(Utf8ToUtf16(pattern));
    // Twelve UTF-16 units, since the emoji takes a surrogate pair: 24 bytes as UTF-16. In UTF-8
    // the accented letter takes 2 bytes and the emoji 4, so 9 + 2 + 4 = 15.
    qxXmlDocument doc(u"<a t='\u00e9\U0001F600'/>");
    struct Case
    {
        bool utf16, mark;
        const char* written;
        const char* read;
    };
    const Case cases[] = {
        {true, true, "12 wide chars to UTF-16LE BOM + 24 bytes", "UTF-16LE BOM + 12 wide chars"},
        {false, true, "12 wide chars to UTF-8 BOM + 15 bytes", "UTF-8 BOM + 15 bytes to 12 wide chars"},
        {false, false, "12 wide chars to 15 bytes", "15 bytes to 12 wide chars"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(doc.WriteFile(path, c.utf16, c.mark));
        EXPECT_EQ(U8(doc.GetResultText()), c.written);
        qxXmlDocument back;
        ASSERT_TRUE(back.ReadFile(path));
        EXPECT_EQ(U8(back.GetResultText()), c.read);
        EXPECT_EQ(back.GetText(), doc.GetText());
        EXPECT_TRUE(back.IsWellFormed());
    }
    // The read report and the parse's messages are joined.
    std::ofstream(pattern, std::ios::binary) << "<a/><b/>";
    qxXmlDocument two;
    // Reading succeeds although the text has two root elements; the fault shows in the result
    // text, not in the return value.
    ASSERT_TRUE(two.ReadFile(path));
    EXPECT_EQ(U8(two.GetResultText()), "8 bytes to 8 wide chars, Root element has sibling");
    std::remove(pattern);
    EXPECT_FALSE(two.ReadFile(path));
}

TEST(XmlExtras, Encodings)
{
    const char bytes[] = "A\xC3\xA9\xF0\x9F\x98\x80\xFF\xC3";
    // The last two bytes are malformed: 0xFF cannot begin a UTF-8 sequence, and 0xC3 announces a
    // second byte that lies past the given length of 9. Each becomes one question mark.
    EXPECT_EQ(XmlUtf8ToUtf16(bytes, 9).Str(), u"A\u00e9\U0001F600??");
    EXPECT_EQ(XmlUtf16ToUtf8(CString(u"A\u00e9\U0001F600")), "A\xC3\xA9\xF0\x9F\x98\x80");
    const uint8_t data[] = {'M', 'a', 'n', 0xFF, 0};
    // Three bytes fill the group TWFu; the two left over give three characters and one padding
    // sign.
    EXPECT_EQ(U8(XmlBase64Encode(data, 5)), "TWFu/wA=");
    std::string decoded;
    EXPECT_TRUE(XmlBase64Decode(u"TWFu/wA=", decoded));
    // The explicit length keeps the final zero byte, where a plain literal would end before it.
    EXPECT_EQ(decoded, std::string("Man\xFF\0", 5));
    EXPECT_FALSE(XmlBase64Decode(u"TW!u", decoded));
}

TEST(XmlExtras, CopyAndChangedFlag)
{
    qxXmlDocument doc(u"<r><a/></r>");
    ASSERT_TRUE(doc.FindChildElement(u"a"));
    doc.SavePositions(u"here");
    ASSERT_TRUE(doc.SetChildAttribute(u"x", u"1"));
    qxXmlDocument copy(doc);
    EXPECT_EQ(copy.GetText(), doc.GetText());
    // A copy carries over the index with the same record numbers, the positions, the saved
    // positions and the changed flag.
    EXPECT_EQ(XmlIndexSnapshot(copy), XmlIndexSnapshot(doc));
    EXPECT_EQ(copy.GetChildPosition(), doc.GetChildPosition());
    EXPECT_TRUE(copy.RestorePositions(u"here"));
    EXPECT_TRUE(copy.GetDocumentFlags() & XML_DOC_CHANGED);
    copy.ClearChangedFlag();
    EXPECT_FALSE(copy.GetDocumentFlags() & XML_DOC_CHANGED);
    // The copy is independent of the original.
    ASSERT_TRUE(copy.SetChildAttribute(u"x", u"2"));
    EXPECT_EQ(U8(doc.GetText()), "<r><a x='1'/></r>");
    // Assignment replaces the text the target already held, so the original now shows the copy's
    // value.
    doc = copy;
    EXPECT_EQ(U8(doc.GetText()), "<r><a x='2'/></r>");
}
} // namespace
