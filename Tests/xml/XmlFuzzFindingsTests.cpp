// Inputs the fuzz target found, kept as tests: each is a text and the steps run on it.
#include "XmlFuzzDriver.h"

#include <gtest/gtest.h>

namespace
{
struct Finding
{
    const char* text;  // null: steps holds the whole input
    std::string steps; // one byte per step, as the fuzz target reads them
};

const Finding FINDINGS[] = {
    // A tag name holding '?': an attribute was inserted inside the name.
    {"<r><DDRBu?Options E='T'/></r>", "\x01\x08"},
    {"<r><a?b></a?b></r>", "\x01\x08\x07"},
    // A start tag without end tag under a namesake: the parent's end tag would close it.
    {"<a><b/></a>", "\x01\xA6"},
    // An unquoted value that the reader ran into the '/' of an empty-element tag.
    {"<a><b x=?'0'/></a>", "\x01\x02\x27"},
    // A start tag with an end tag that a new attribute would have turned into an empty-element tag.
    {"<a><b x<d/></b></a>", "\x01\x02\x27"},
    // An attribute set on «<?>», whose one '?' both opens and closes it: the text after the
    // attribute no longer closed it. The campaign's whole input is kept in the fuzz corpus.
    {"<?><b/>", "\x04\x27"},
    // Edits where the attribute reader and the node scanner see a tag's quotes differently:
    // the tag would end inside what the scanner had read as a quoted value.
    {"<r><b =='>'></b></r>", "\x21\x02\x27"},
    {"<r><b x=a='q>'></b></r>", "\x21\x02\x27"},
    {"<r><b y x=='>' ></b></r>", "\x21\x02\x09"},
    // A start tag without end tag added inside «<b=>», whose end tag «</b>» then closed it.
    {"<r><b=></b></r>", "\x01\x02\x02\xf5"},
    // Stepping over nodes of a broken text, then adding after the node found: the node
    // overlapped an element and the new one went inside it. The whole input as found.
    {nullptr,
     std::string(
         "\x3c\x6d\x78\x6d\x78\x40\x3f\x6c\x20\x76\x65\x72\x73\x69\x6f\x6e\x3d\x27\x31\x00\x00\x62\x30\x00"
         "\x01\x35\xe2\x4f\x43\x54\x50\x45\x20\x61\x20\x54\x59\x5b\x3c\x21\x45\x4c\x45\x4d\x45\x4e\x21\x69"
         "\x6f\x6e\x3d\x27\x31\x2e\x3b\x27\x3f\x3e\x3c\x44\x4f\x3f\x6c\x20\x76\x65\x72\x73\x69\x6f\x6e\x3e"
         "\xd4\xe2\x4f\x43\x54\x50\x05\x20\x61\x20\x54\x59\x5b\x3c\x21\x45\x4c\x45\x4d\x45\x4e\x21\x44\x4f"
         "\x43\x54\x59\x50\x45\x20\x54\x20\x61\x20\xd4\xd4\xd4\xd4\xd4\xd4\xd4\xd4\xd4\xd4\xd4\xd4\xd4\xd4"
         "\xd4\xd4\xd4\xd4\xd4\xd4\x00\x27\xff\xff\xff\xff\xd4\xd4\xd4\xd4\xd4\xd4\xd4\xd4\xaf\x41\x4e\x59"
         "\x3e\x3c\x21\x2d\x01\x00\x00\xd4",
         152)},
    // Removing an attribute glued what followed it to the tag name, renaming the element.
    {nullptr,
     std::string(
         "\x2f\x3c\x85\x3e\x3c\x62\x20\x79\x3d\x27\x27\x30\x27\x2f\x3e\x11\x21\x31\x41\x70\x00\x00\x00\x58"
         "\x58\x58\x58\x58\x58\x58\x58\x5c\x58\x58\x58\x58\x58\x58\x58\x58\x40\x00\x00\x00\x58\x58\x20\x78"
         "\x3d\x27\x32\x27\x3e\x3c\x64\x2f\x3e\x3c\x00\x00\x00\xc9\x00\x31\x27\x65\x72\x73\x69\x3c\x6d\x78"
         "\x3f\x6c\x20\x76\x65\x72\x3c\x2f\x62\x2b\x3c\x2f\x00\x00\x00\x2a\x2f\x3e\x3c\x21\x2d\x00\x00\x3c"
         "\x6d\x78\x3f\x6c\x20\x76\x65\x72\x73\x3e\x3c\x21\x5b\x43\x00\x10\x44\x41\x54\x41\x5b\x49\x00\x6f"
         "\x6e\x3d\x27\x31\x2e\x3b\x27\x3f\x3e\x3c\x61\x3c\x00\x00\x00\x00\x00\x00\x3c\x3f\x58\x58\x3c\x63"
         "\x3e\x2f",
         146)},
    // A text node emptied, then given new text: the element right behind it grew instead of moving.
    {nullptr,
     std::string(
         "\x3c\x61\x3e\x10\x00\x00\x00\x00\x00\x00\x00\x3c\x62\x40\x2f\x27\x3d\x78\x30\x3c\x27\x3e\x63\x3e"
         "\xab\xab\xab\xab\xab\xab\xab\xab\xab\x00\x00\x7f\xfc\x98\x1b\x14\xd4\xab\xab\xab\xab\xab\x00\x3e"
         "\x62\x00\x70\x00\x3c\x2f\x61\xab\xab\xab\xf7\xab\xab\xab\x3c\x62\x20\x78\x3d\x53\x2f\x63\x3c\x27"
         "\x27\x35\x31\x2f\x3e\x3c\x62\x20\x78\x3e\x31\x27\x3d\x27\x3c\x64\x70\x00\xff\xff\x87\xbe\xae\x9e"
         "\x54\x54\x54\xee\x54\xab\xab\xab\xab\xab\xab\xab\xab\xab\xab\xab\x00\x00\x7f\xd4\x14\xfc\x98\x1b"
         "\xab\xab\xab\xab\xab\x00\x3e\x62\x5d\x00\x70\x00\x3c\x2f\x61\xab\xab\xab\xf7\xab\xab\xab\xab\xab"
         "\xab\xab\xab\xab\xab\xab\xab\xab\xab\xab\xab\xab\xab\xab\xab\x71\x81\x91",
         162)},
};

TEST(XmlFuzzFindings, IndexStaysTrueAfterEveryStep)
{
    for (const Finding& f : FINDINGS)
    {
        std::string input = f.text ? std::string(f.text) + '\0' + f.steps : f.steps;
        SCOPED_TRACE(input);
        EXPECT_EQ(XmlRunScript(reinterpret_cast<const uint8_t*>(input.data()), input.size()), "");
    }
}
// Such edits are refused: text, index and changed mark stay as they were.
TEST(XmlFuzzFindings, TagEditsTheScannerWouldReadOtherwiseAreRefused)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* path;   // the element edited; null: the node that FindNode reaches first
        const char16_t* remove; // the attribute removed; null: "x" is set
    };
    const Case cases[] = {
        {u"<?><b/>", nullptr, nullptr},
        {u"<r><b =='>'></b></r>", u"/r/b", nullptr},
        {u"<r><b x=a='q>'></b></r>", u"/r/b", nullptr},
        {u"<r><b y x=='>' ></b></r>", u"/r/b", u"x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        qxXmlDocument doc(c.text);
        int position = 0;
        if (c.path)
        {
            position = doc.FindElementUnder(0, 0, c.path);
            ASSERT_NE(position, 0);
            doc.SetPositions(doc.GetElementRecord(position)->parent, position, 0);
        }
        else
            ASSERT_TRUE(doc.FindNode());
        const auto before = XmlIndexSnapshot(doc);
        EXPECT_FALSE(c.remove ? doc.RemoveAttributeAt(position, c.remove)
                              : doc.SetAttributeAt(position, u"x", u"v"));
        EXPECT_EQ(Utf16ToUtf8(doc.GetText().View()), Utf16ToUtf8(c.text));
        EXPECT_EQ(XmlIndexSnapshot(doc), before);
        EXPECT_FALSE(doc.GetDocumentFlags() & XML_DOC_CHANGED);
    }
}
// A start tag without end tag may not stand where an enclosing end tag would close it; what
// counts is the name the end tag gives, which need not be the start tag's.
TEST(XmlFuzzFindings, UnendedElementsKeepClearOfEnclosingEndTags)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* parent; // the element added to
        const char16_t* name;
        bool added;
    };
    const Case cases[] = {
        {u"<r><b=></b></r>", u"/r/b=", u"b", false},
        {u"<r><b=></b></r>", u"/r/b=", u"c", true},
        {u"<r><b></b></r>", u"/r/b", u"r", false},
        {u"<r><b/></r>", u"/r/b", u"b", false}, // the end tag written for «<b/>» would close it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf16ToUtf8(c.text) + " + " + Utf16ToUtf8(c.name));
        qxXmlDocument doc(c.text);
        const int parent = doc.FindElementUnder(0, 0, c.parent);
        ASSERT_NE(parent, 0);
        doc.SetPositions(doc.GetElementRecord(parent)->parent, parent, 0);
        EXPECT_EQ(doc.AddChildElement(c.name, nullptr, XML_ADD_NO_END_TAG), c.added);
        EXPECT_EQ(XmlIndexDifference(doc), "");
        if (!c.added)
        {
            EXPECT_EQ(Utf16ToUtf8(doc.GetText().View()), Utf16ToUtf8(c.text));
        }
    }
}
} // namespace
