// Parsing: well-formedness, the first message kept, and the records the index holds.
#include "XmlIndexSnapshot.h"
#include "qxXmlChars.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t F = XML_REC_FIRST_CHILD;
constexpr uint32_t N = XML_REC_NO_END_TAG;
constexpr uint32_t W = XML_REC_NOT_WELL_FORMED;

std::string U8(const CString& s)
{
    return Utf16ToUtf8(s.View());
}

struct ParseCase
{
    const char16_t* text;
    bool wellFormed;
    const char16_t* result;
    // In document order, root first; links are document-order numbers. Empty: not checked.
    std::vector<XmlRecordView> records;
};

const ParseCase PARSE_CASES[] = {
    {u"", false, u"Empty document", {{0, 0, 0, 0, 0, 0, 0, 0, 0}}},
    {u"<a/>", true, u"", {{0, 4, 0, 0, 0, 0, 1, 0, 0}, {0, 4, 4, 0, F, 0, 0, 0, 1}}},
    {u"<a>x</a>", true, u"", {{0, 8, 0, 0, 0, 0, 1, 0, 0}, {0, 8, 3, 4, F, 0, 0, 0, 1}}},
    {u"<a><b></a>",
     false,
     u"End tag 'a' at offset 7 does not match start tag 'b' at offset 3",
     {{0, 10, 0, 0, W, 0, 1, 0, 0}, {0, 10, 3, 4, F, 0, 2, 0, 1}, {3, 3, 3, 0, F | N | 1, 1, 0, 0, 2}}},
    // a is closed by nothing; b and its child move up a level and b follows a at the top.
    {u"<a><b><c/></b>",
     false,
     u"Root element has sibling",
     {{0, 14, 0, 0, W, 0, 1, 0, 0},
      {0, 3, 3, 0, F | N, 0, 0, 2, 2},
      {3, 11, 3, 4, 0, 0, 3, 0, 1},
      {6, 4, 4, 0, F | 1, 2, 0, 0, 3}}},
    {u"<r><a><b><c/></b></r>",
     false,
     u"End tag 'r' at offset 18 does not match start tag 'a' at offset 3",
     {{0, 21, 0, 0, W, 0, 1, 0, 0},
      {0, 21, 3, 4, F, 0, 2, 0, 1},
      {3, 3, 3, 0, F | N | 1, 1, 0, 3, 3},
      {6, 11, 3, 4, 1, 1, 4, 0, 2},
      {9, 4, 4, 0, F | 2, 3, 0, 0, 4}}},
    {u"</a><b/>",
     false,
     u"No start tag for end tag 'a' at offset 0",
     {{0, 8, 0, 0, W, 0, 1, 0, 0}, {4, 4, 4, 0, F, 0, 0, 0, 1}}},
    {u"<a/><b/>", false, u"Root element has sibling", {}},
    {u"abc", false, u"No root element", {{0, 3, 0, 0, 0, 0, 0, 0, 0}}},
    {u"<!-- x -->", false, u"No root element", {}},
    {u"<a", false, u"No root element", {}},
    {u"<r><1a/></r>",
     false,
     u"Incorrect tag name character at offset 3",
     {{0, 12, 0, 0, W, 0, 1, 0, 0}, {0, 12, 3, 4, F, 0, 0, 0, 1}}},
    {u"<a x='>'/>", true, u"", {{0, 10, 0, 0, 0, 0, 1, 0, 0}, {0, 10, 10, 0, F, 0, 0, 0, 1}}},
    {u"<a x=1/>",
     false,
     u"Element 'a' at offset 0 not ended",
     {{0, 8, 0, 0, W, 0, 1, 0, 0}, {0, 8, 8, 0, F | N, 0, 0, 0, 1}}},
    {u"<?xml version='1.0'?><!DOCTYPE a [<!ELEMENT a ANY>]><!-- c --><a/>",
     true,
     u"",
     {{0, 66, 0, 0, 0, 0, 1, 0, 0}, {62, 4, 4, 0, F, 0, 0, 0, 1}}},
    {u"<!DOCTYPE a [<!ENTITY x '>'><!-- > --><!ATTLIST a b CDATA \"]>\">]><a/>", true, u"", {}},
    {u"<a><![CDATA[<b>]]></a>", true, u"", {{0, 22, 0, 0, 0, 0, 1, 0, 0}, {0, 22, 3, 4, F, 0, 0, 0, 1}}},
    {u"<a></A>",
     false,
     u"No start tag for end tag 'A' at offset 3",
     {{0, 7, 0, 0, W, 0, 1, 0, 0}, {0, 3, 3, 0, F | N, 0, 0, 0, 1}}},
    {u"<r><a/><b/><c/></r>",
     true,
     u"",
     {{0, 19, 0, 0, 0, 0, 1, 0, 0},
      {0, 19, 3, 4, F, 0, 2, 0, 1},
      {3, 4, 4, 0, F | 1, 1, 0, 3, 4},
      {7, 4, 4, 0, 1, 1, 0, 4, 2},
      {11, 4, 4, 0, 1, 1, 0, 0, 3}}},
    {u"<a />", true, u"", {}},
    {u"<a b='x\"/>'\t/>", true, u"", {}},
    {u"<a\r\n x = \"1\"></a \r\n>", true, u"", {{0, 20, 0, 0, 0, 0, 1, 0, 0}, {0, 20, 13, 7, F, 0, 0, 0, 1}}},
    // The scanner's own messages, each the first of its parse.
    {u"<a><!-x></a>", false, u"Incorrect comment tag at offset 3", {}},
    {u"<a><![x]></a>", false, u"Incorrect tag at offset 3", {}},
    {u"<a><!Q></a>", false, u"Incorrect ! tag at offset 3", {}},
    {u"<a><!DOCTYPE x [<!Q>]></a>", false, u"Incorrect ! tag at offset 3", {}},
    {u"<a>< b/></a>", false, u"Incorrect tag name character at offset 3", {}},
    {u"<a><!-- x", false, u"Comment at offset 3 unterminated", {}},
    {u"<a><![CDATA[x", false, u"CDATA Section at offset 3 unterminated", {}},
    {u"<a><?pi x", false, u"Processing instruction at offset 3 unterminated", {}},
    {u"<a></a", false, u"Element end tag at offset 3 unterminated", {}},
    {u"<a><!DOCTYPE x [", false, u"Doctype at offset 3 unterminated", {}},
    {u"<a><!ELEMENT x", false, u"Doctype at offset 3 unterminated", {}},
    {u"<a><", false, u"tag at offset 3 unterminated", {}},
    {u"<a><b x='1></a>", false, u"Element tag at offset 3 unterminated", {}},
    {u"<a>text &amp; <?pi?><!--c--><![CDATA[]]></a>", true, u"", {}},
    // Only the first fault of a parse is told, whichever part of the parse finds it.
    {u"<a></b><!Q></a>", false, u"No start tag for end tag 'b' at offset 3", {}},
    {u"<a><!Q><!-x></b><c", false, u"Incorrect ! tag at offset 3", {}},
};

TEST(XmlParse, DocumentsGiveTheirMessagesAndRecords)
{
    for (const ParseCase& c : PARSE_CASES)
    {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        qxXmlDocument doc(c.text);
        EXPECT_EQ(doc.IsWellFormed(), c.wellFormed);
        EXPECT_EQ(U8(doc.GetResultText()), Utf16ToUtf8(c.result));
        if (!c.records.empty())
        {
            auto records = XmlIndexSnapshot(doc);
            EXPECT_EQ(records, c.records) << XmlDescribe(records);
        }
        // Whatever the text, every record is a real element: '<' at its start, '>' at its end.
        for (const XmlRecordView& r : XmlIndexSnapshot(doc))
            if (r.startTag != 0)
            {
                EXPECT_EQ(doc.GetText()[r.start], u'<');
                EXPECT_EQ(doc.GetText()[r.start + r.length - 1], u'>');
            }
    }
}

TEST(XmlParse, NullTextAndReparseJoinMessages)
{
    qxXmlDocument doc(nullptr);
    EXPECT_FALSE(doc.IsWellFormed());
    EXPECT_EQ(U8(doc.GetResultText()), "Empty document");

    // A second parse keeps what the first reported and adds its own after ", ".
    doc.SetText(u"<a/><b/>");
    EXPECT_FALSE(doc.Parse());
    EXPECT_EQ(U8(doc.GetResultText()), "Root element has sibling, Root element has sibling");
}

TEST(XmlParse, IndexGrowsFromTheTextLengthByHalvesOneSegmentAtATime)
{
    // 8 records for a short text; then half of those in use each time.
    qxXmlDocument small(u"<r/>");
    EXPECT_EQ(small.GetRecordCapacity(), 8);
    std::u16string text = u"<r>";
    for (int i = 0; i < 20; ++i)
        text += u"<a/>";
    text += u"</r>";
    qxXmlDocument grown(text.c_str());
    EXPECT_EQ(grown.GetNextRecordNumber(), 22);
    EXPECT_EQ(grown.GetRecordCapacity(), 28); // 87 / 64 + 8 = 9, then 13, 19, 28
    // A request several segments away gets one new segment; the records already held stay.
    EXPECT_TRUE(grown.ReserveElements(200000));
    EXPECT_EQ(grown.GetRecordCapacity(), 2 * 65536);
    EXPECT_TRUE(grown.ReserveElements(100));
    EXPECT_EQ(grown.GetRecordCapacity(), 2 * 65536);
    EXPECT_EQ(XmlIndexDifference(grown), "");
}

// Past the depth the level bits hold, a start tag gets no record and the parse fails with a message.
TEST(XmlParse, NestingDeeperThanTheLevelFieldFails)
{
    const int depth = XML_MAX_LEVEL + 2;
    std::u16string text;
    for (int i = 0; i < depth; ++i)
        text += u"<a>";
    for (int i = 0; i < depth; ++i)
        text += u"</a>";
    qxXmlDocument doc(text.c_str());
    EXPECT_FALSE(doc.IsWellFormed());
    EXPECT_EQ(U8(doc.GetResultText()), "Element at offset 196608 nested too deeply");
    // The records span two segments and every level is its depth.
    auto records = XmlIndexSnapshot(doc);
    ASSERT_EQ(records.size(), static_cast<size_t>(depth)); // root + 65536 elements
    for (size_t i = 1; i < records.size(); ++i)
        ASSERT_EQ(records[i].flags & XML_REC_LEVEL_MASK, i - 1);
    // The deepest record holds the refused start tag as content.
    EXPECT_EQ(records.back().length, 3 + 3 + 4);
}

TEST(XmlParse, TagsLongerThanTheirLengthFieldsFail)
{
    struct Case
    {
        int spaces;
        bool endTag;
        const char* result;
    };
    // A start tag "<b" + spaces + "/>" and an end tag "</a" + spaces + ">" at their limits and one past.
    const Case cases[] = {
        {XML_MAX_START_TAG - 4, false, ""},
        {XML_MAX_START_TAG - 3, false, "Element tag at offset 3 too long"},
        {XML_MAX_END_TAG - 4, true, ""},
        {XML_MAX_END_TAG - 3, true, "Element end tag at offset 3 too long"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.spaces);
        std::u16string text = c.endTag ? u"<a></a" + std::u16string(c.spaces, u' ') + u">"
                                       : u"<a><b" + std::u16string(c.spaces, u' ') + u"/></a>";
        qxXmlDocument doc(text.c_str());
        EXPECT_EQ(U8(doc.GetResultText()), c.result);
        EXPECT_EQ(doc.IsWellFormed(), !*c.result);
        auto records = XmlIndexSnapshot(doc);
        if (!*c.result)
        {
            EXPECT_EQ(c.endTag ? records.at(1).endTag : records.at(2).startTag,
                      c.endTag ? XML_MAX_END_TAG : XML_MAX_START_TAG);
        }
    }
}

// The scanners' character classes, every code unit: ASCII space, letters and digits only.
TEST(XmlParse, CharacterClassesHoldTheirAsciiMembersOnly)
{
    for (uint32_t u = 0; u <= 0xFFFF; ++u)
    {
        const WCHAR c = static_cast<WCHAR>(u);
        EXPECT_EQ(XmlIsSpace(c), u == ' ' || u == '\t' || u == '\n' || u == '\r') << u;
        EXPECT_EQ(XmlIsLetter(c), (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) << u;
        EXPECT_EQ(XmlIsDigit(c), u >= '0' && u <= '9') << u;
    }
}
} // namespace
