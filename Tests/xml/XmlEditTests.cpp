// Edits: the exact text written, and after every edit an index that agrees record by record
// with a fresh parse of the resulting text.
#include "XmlIndexSnapshot.h"

#include <gtest/gtest.h>

namespace
{
// Texts are compared as UTF-8 so that they can stand beside narrow literals and a failed
// comparison prints readably.
std::string U8(const CString& s)
{
    return Utf16ToUtf8(s.View());
}

// A macro rather than a function, so that a failure names the line of the edit that left the index
// wrong. The difference is compared as text, so the failure also prints what differs.
#define EXPECT_INDEX_FRESH(doc) EXPECT_EQ(XmlIndexDifference(doc), "")

TEST(XmlEdit, SetAttributeRewritesQuotesAndEscapes)
{
    // The value comes in double quotes. The edit replaces the quotes together with the value, so
    // single quotes are expected afterwards even though only the value was set.
    qxXmlDocument doc(u"<a x=\"1\"/>");
    ASSERT_TRUE(doc.FindElement(u"a"));
    const int a = doc.GetCurrentPosition();
    ASSERT_TRUE(doc.SetAttributeAt(a, u"x", u"2"));
    EXPECT_EQ(U8(doc.GetText()), "<a x='2'/>");
    EXPECT_INDEX_FRESH(doc);
    // A name not yet in the tag is added behind the last attribute. Both the '<' and the quote
    // that would end the value early must become references, and the lookup below must turn them
    // back.
    ASSERT_TRUE(doc.SetAttributeAt(a, u"y", u"a<'b"));
    EXPECT_EQ(U8(doc.GetText()), "<a x='2' y='a&lt;&apos;b'/>");
    EXPECT_INDEX_FRESH(doc);
    CString value;
    ASSERT_TRUE(doc.GetAttribute(u"y", value));
    EXPECT_EQ(U8(value), "a<'b");
    EXPECT_TRUE(doc.GetDocumentFlags() & XML_DOC_CHANGED);
}

TEST(XmlEdit, SetAttributeShiftsEverythingBehindIt)
{
    // Each case changes the length of a start tag that mostly has something behind it, so the
    // offsets kept for later elements must move by the same amount. Going from "1" to "long value"
    // moves them 9 forward, going from "long" to an empty value 4 back. The other cases settle
    // where and how the attribute is written: an unquoted or missing value gets quotes, and a new
    // attribute goes in front of blanks that end the tag, which stay.
    struct Case
    {
        const char16_t* text;
        const char16_t* path; // the element edited
        const char16_t* name;
        const char16_t* value;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"<r><a x='1'><b/></a><c/></r>", u"/r/a", u"x", u"long value",
         u"<r><a x='long value'><b/></a><c/></r>"},
        {u"<r><a x='1'><b/></a><c/></r>", u"/r/a", u"z", u"\"", u"<r><a x='1' z='&quot;'><b/></a><c/></r>"},
        {u"<r><a x='long'><b/></a><c/></r>", u"/r/a", u"x", u"", u"<r><a x=''><b/></a><c/></r>"},
        {u"<r><a x=12 >t</a></r>", u"/r/a", u"x", u"3", u"<r><a x='3' >t</a></r>"},
        {u"<r><a \r\n/></r>", u"/r/a", u"n", u"v", u"<r><a n='v' \r\n/></r>"},
        {u"<r><a x></a></r>", u"/r/a", u"x", u"1", u"<r><a x='1'></a></r>"},
        {u"<r><a>t</a></r>", u"/r/a", u"n", u"&", u"<r><a n='&amp;'>t</a></r>"},
        {u"<r/>", u"/r", u"n", u"1", u"<r n='1'/>"},
        {u"<r a='1' b=\"2\"/>", u"/r", u"b", u"3", u"<r a='1' b='3'/>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        qxXmlDocument doc(c.text);
        int p = doc.FindElementUnder(0, 0, c.path);
        // 0 is what the search gives when nothing matches, so a mistyped path in the table stops
        // here instead of editing position 0.
        ASSERT_NE(p, 0);
        ASSERT_TRUE(doc.SetAttributeAt(p, c.name, c.value));
        EXPECT_EQ(U8(doc.GetText()), Utf16ToUtf8(c.expected));
        EXPECT_INDEX_FRESH(doc);
        CString value;
        // The position found before the edit is used again: it names a record, not a place in the
        // text, and so outlives the shift.
        EXPECT_TRUE(doc.GetAttributeAt(p, c.name, value));
        EXPECT_EQ(U8(value), Utf16ToUtf8(c.value));
    }
}

TEST(XmlEdit, BuildsElementsEachOnItsOwnLine)
{
    qxXmlDocument doc;
    // A null value gives an empty-element tag. The new root also becomes the current element,
    // which the child calls below rely on.
    ASSERT_TRUE(doc.AddElement(u"E", nullptr, 0));
    EXPECT_EQ(U8(doc.GetText()), "<E/>\r\n");
    EXPECT_EQ(U8(doc.GetNodeName()), "E");
    EXPECT_TRUE(doc.IsWellFormed());
    EXPECT_INDEX_FRESH(doc);
    // The first child forces the parent open: "<E/>" has to become a start tag and an end tag with
    // the child on a line between them.
    ASSERT_TRUE(doc.AddChildElement(u"F", nullptr, 0));
    EXPECT_INDEX_FRESH(doc);
    // F is the child position left by the call before, so G goes in behind it and becomes the
    // child position in turn.
    ASSERT_TRUE(doc.AddChildElement(u"G", nullptr, 0));
    EXPECT_EQ(U8(doc.GetText()), "<E>\r\n<F/>\r\n<G/>\r\n</E>\r\n");
    EXPECT_EQ(U8(doc.GetChildTagName()), "G");
    EXPECT_INDEX_FRESH(doc);

    qxXmlDocument value;
    ASSERT_TRUE(value.AddElement(u"R", nullptr, 0));
    // With a value the element is written on one line, without breaks around the text, since a
    // break there would become part of the value.
    ASSERT_TRUE(value.AddChildElement(u"E", u"a&b", 0));
    EXPECT_EQ(U8(value.GetText()), "<R>\r\n<E>a&amp;b</E>\r\n</R>\r\n");
    EXPECT_INDEX_FRESH(value);
}

// The settings' way of writing: sections with attributes, entered and left again.
TEST(XmlEdit, SettingsStyleDocument)
{
    qxXmlDocument doc;
    ASSERT_TRUE(doc.AddElement(u"Properties", nullptr, 0));
    ASSERT_TRUE(doc.AddChildElement(u"DDRBusOptions", nullptr, 0));
    // AddChildElement leaves the new element as the child position, so this writes to
    // DDRBusOptions while Properties stays current.
    ASSERT_TRUE(doc.SetChildAttribute(u"Enable", u"T"));
    ASSERT_TRUE(doc.SetAttributeIntAt(doc.GetChildPosition(), u"Number", -3));
    ASSERT_TRUE(doc.AddChildElement(u"Regions", nullptr, 0));
    // Makes Regions the current element. Without this step the Region elements would become its
    // siblings under Properties.
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddChildElement(u"Region", nullptr, 0));
    ASSERT_TRUE(doc.SetChildAttribute(u"Name", u"<boot> & 'main'"));
    ASSERT_TRUE(doc.AddChildElement(u"Region", u"x>y", 0));
    // Properties is current again and Regions its child position, which is why Last is later
    // placed behind Regions.
    ASSERT_TRUE(doc.LeaveElement());
    // Written to the outermost tag after its content exists, so every element inside has to move
    // along.
    ASSERT_TRUE(doc.SetAttribute(u"Version", u"2"));
    ASSERT_TRUE(doc.AddChildElement(u"Last", nullptr, 0));
    EXPECT_EQ(U8(doc.GetText()), "<Properties Version='2'>\r\n"
                                 "<DDRBusOptions Enable='T' Number='-3'/>\r\n"
                                 "<Regions>\r\n"
                                 "<Region Name='&lt;boot&gt; &amp; &apos;main&apos;'/>\r\n"
                                 "<Region>x&gt;y</Region>\r\n"
                                 "</Regions>\r\n"
                                 "<Last/>\r\n"
                                 "</Properties>\r\n");
    EXPECT_TRUE(doc.IsWellFormed());
    EXPECT_INDEX_FRESH(doc);
}

// An ASSERT leaves only the function it stands in, so a failure here is recorded but the steps
// that called it go on.
void Set(qxXmlDocument& doc, const char16_t* name, const char16_t* value)
{
    ASSERT_TRUE(doc.SetChildAttribute(name, value)) << Utf16ToUtf8(name);
}

// A new element's attributes go in without its tag being read again, which holds only while
// nothing else has touched the tag: every other edit between them must still give the text and the
// index that the same edits give a tag read from a parse.
TEST(XmlEdit, AttributesOfANewElementAfterOtherEdits)
{
    // The steps are lambdas without captures, so they convert to plain function pointers. They
    // return nothing, as the ASSERT macros inside them require.
    struct Case
    {
        const char* what;
        const char16_t* value; // the new element E's
        unsigned flags;
        void (*steps)(qxXmlDocument& doc); // E is the child position
        const char16_t* expected;          // the text after "<r>\r\n"
    };
    const Case cases[] = {
        {"empty-element tag", nullptr, 0,
         [](qxXmlDocument& d)
         {
             Set(d, u"x", u"1");
             Set(d, u"y", u"<'>");
         },
         u"<E x='1' y='&lt;&apos;&gt;'/>\r\n"},
        {"space before the slash", nullptr, XML_ADD_SPACE_BEFORE_SLASH,
         [](qxXmlDocument& d)
         {
             // The attributes must go in front of the blank before the slash, not between the
             // blank and the slash.
             Set(d, u"x", u"1");
             Set(d, u"y", u"2");
         },
         u"<E x='1' y='2' />\r\n"},
        {"no end tag", nullptr, XML_ADD_NO_END_TAG,
         [](qxXmlDocument& d)
         {
             // This tag ends in ">" alone, so the place for an attribute is one character from its
             // end, not two as with "/>".
             Set(d, u"x", u"1");
             Set(d, u"y", u"2");
         },
         u"<E x='1' y='2'>\r\n"},
        {"with a value", u"v", 0,
         [](qxXmlDocument& d)
         {
             // The text and the end tag lie behind the start tag and move 6 characters with each
             // attribute, the length of " x='1'".
             Set(d, u"x", u"1");
             Set(d, u"y", u"2");
         },
         u"<E x='1' y='2'>v</E>\r\n"},
        {"an attribute set again", nullptr, 0,
         [](qxXmlDocument& d)
         {
             Set(d, u"x", u"1");
             Set(d, u"y", u"2");
             // Replaces x where it stands, moving y by 3, instead of adding a second x. The z that
             // follows must then go in at the new end of the tag.
             Set(d, u"x", u"long");
             Set(d, u"z", u"3");
         },
         u"<E x='long' y='2' z='3'/>\r\n"},
        {"a name that another begins with", nullptr, 0,
         [](qxXmlDocument& d)
         {
             // Setting x must not take the x of xy for its own, and setting xy again must find the
             // first attribute, not add a third.
             Set(d, u"xy", u"1");
             Set(d, u"x", u"2");
             Set(d, u"xy", u"3");
         },
         u"<E xy='3' x='2'/>\r\n"},
        {"an attribute removed", nullptr, 0,
         [](qxXmlDocument& d)
         {
             Set(d, u"x", u"1");
             Set(d, u"y", u"2");
             // Once removed, x counts as new: it comes back behind y rather than in its old place.
             ASSERT_TRUE(d.RemoveAttributeAt(d.GetChildPosition(), u"x"));
             Set(d, u"x", u"3");
         },
         u"<E y='2' x='3'/>\r\n"},
        {"text put in", nullptr, 0,
         [](qxXmlDocument& d)
         {
             Set(d, u"x", u"1");
             // Turns the empty-element tag into a start tag, text and end tag, so y has to go
             // before ">" where x went before "/>".
             ASSERT_TRUE(d.SetElementText(d.GetChildPosition(), u"t", false));
             Set(d, u"y", u"2");
         },
         u"<E x='1' y='2'>t</E>\r\n"},
        {"a child added", nullptr, 0,
         [](qxXmlDocument& d)
         {
             Set(d, u"x", u"1");
             // F can only be added with E as the current element. Leaving makes E the child
             // position again, which the last Set needs.
             ASSERT_TRUE(d.EnterElement());
             ASSERT_TRUE(d.AddChildElement(u"F", nullptr, 0));
             ASSERT_TRUE(d.LeaveElement());
             Set(d, u"y", u"2");
         },
         u"<E x='1' y='2'>\r\n<F/>\r\n</E>\r\n"},
        // Put in before a sibling (added first): what follows it moves with each attribute.
        {"followed by a sibling", nullptr, XML_ADD_BEFORE,
         [](qxXmlDocument& d)
         {
             Set(d, u"x", u"1");
             Set(d, u"y", u"2");
         },
         u"<E x='1' y='2'/>\r\n<G/>\r\n"},
        {"parsed anew", nullptr, 0,
         [](qxXmlDocument& d)
         {
             // The number is kept across SetText: the new text has the same elements in the same
             // order, so it names E again. Its tag now has another attribute and a blank before
             // the slash, and b must go between the two.
             const int e = d.GetChildPosition();
             Set(d, u"x", u"1");
             d.SetText(u"<r>\r\n<E a='1' />\r\n</r>\r\n");
             ASSERT_TRUE(d.SetAttributeAt(e, u"b", u"2"));
         },
         u"<E a='1' b='2' />\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qxXmlDocument doc;
        ASSERT_TRUE(doc.AddElement(u"r", nullptr, 0));
        // The flag places E before the current child, so G has to exist and be the child position
        // first.
        if (c.flags & XML_ADD_BEFORE)
        {
            ASSERT_TRUE(doc.AddChildElement(u"G", nullptr, 0));
        }
        ASSERT_TRUE(doc.AddChildElement(u"E", c.value, c.flags));
        c.steps(doc);
        EXPECT_EQ(U8(doc.GetText()), "<r>\r\n" + Utf16ToUtf8(c.expected) + "</r>\r\n");
        EXPECT_INDEX_FRESH(doc);
    }
}

TEST(XmlEdit, AddElementFlagsAndPlaces)
{
    // The current element and its child are set directly from the paths, so each case starts from
    // exactly the positions it names. A null child means there is no child position.
    struct Case
    {
        const char16_t* text;
        const char16_t* current; // path of the current element
        const char16_t* child;   // its current child, or null
        const char16_t* name;
        const char16_t* value;
        unsigned flags;
        const char16_t* expected;
    };
    // With this flag the new element goes under the current one, without it beside the current
    // one.
    const unsigned C = XML_ADD_AS_CHILD;
    // Without a child position a new child goes last, or first with XML_ADD_BEFORE. Behind a child
    // it goes after blanks on the same line but before any text. An opened "<p />" loses its slash
    // and keeps its blank. The value "a]]>b" is split into two CDATA sections between "]]" and
    // ">", because "]]>" would end the section. When references are kept, "&lt;" stays as it is
    // while the quote is still escaped.
    const Case cases[] = {
        {u"<p/>", u"/p", nullptr, u"n", nullptr, C, u"<p>\r\n<n/>\r\n</p>"},
        {u"<p />", u"/p", nullptr, u"n", nullptr, C, u"<p >\r\n<n/>\r\n</p>"},
        {u"<p></p>", u"/p", nullptr, u"n", nullptr, C, u"<p>\r\n<n/>\r\n</p>"},
        {u"<p>t</p>", u"/p", nullptr, u"n", nullptr, C, u"<p>t<n/>\r\n</p>"},
        {u"<p/>", u"/p", nullptr, u"n", nullptr, C | XML_ADD_NO_LINE_BREAKS, u"<p><n/></p>"},
        {u"<p/>", u"/p", nullptr, u"n", nullptr, C | XML_ADD_SPACE_BEFORE_SLASH, u"<p>\r\n<n />\r\n</p>"},
        {u"<p/>", u"/p", nullptr, u"n", nullptr, C | XML_ADD_NO_END_TAG, u"<p>\r\n<n>\r\n</p>"},
        {u"<p/>", u"/p", nullptr, u"n", u"a]]>b", C | XML_ADD_CDATA,
         u"<p>\r\n<n><![CDATA[a]]]]><![CDATA[>b]]></n>\r\n</p>"},
        {u"<p/>", u"/p", nullptr, u"n", u"&lt;'", C | XML_ESCAPE_KEEP_REFERENCES | XML_ESCAPE_QUOTES,
         u"<p>\r\n<n>&lt;&apos;</n>\r\n</p>"},
        {u"<p>old</p>", u"/p", nullptr, u"n", nullptr, C | XML_ADD_REPLACE_CONTENT, u"<p><n/>\r\n</p>"},
        {u"<p>\r\n<a/>\r\n<b/>\r\n</p>", u"/p", u"b", u"n", nullptr, C | XML_ADD_BEFORE,
         u"<p>\r\n<a/>\r\n<n/>\r\n<b/>\r\n</p>"},
        {u"<p>\r\n<a/>\r\n<b/>\r\n</p>", u"/p", u"a", u"n", nullptr, C | XML_ADD_BEFORE,
         u"<p>\r\n<n/>\r\n<a/>\r\n<b/>\r\n</p>"},
        {u"<p>\r\n<a/>\r\n<b/>\r\n</p>", u"/p", nullptr, u"n", nullptr, C | XML_ADD_BEFORE,
         u"<p>\r\n<n/>\r\n<a/>\r\n<b/>\r\n</p>"},
        {u"<p>\r\n<a/>\r\n<b/>\r\n</p>", u"/p", nullptr, u"n", nullptr, C,
         u"<p>\r\n<a/>\r\n<b/>\r\n<n/>\r\n</p>"},
        {u"<p>\r\n<a/>  \t<b/>\r\n</p>", u"/p", u"a", u"n", nullptr, C,
         u"<p>\r\n<a/>  \t<n/>\r\n<b/>\r\n</p>"},
        {u"<p>\r\n<a/>text<b/>\r\n</p>", u"/p", u"a", u"n", nullptr, C,
         u"<p>\r\n<a/><n/>\r\ntext<b/>\r\n</p>"},
        // Siblings: after the current element, under the parent position.
        {u"<r>\r\n<a/>\r\n<c/>\r\n</r>", u"/r/a", nullptr, u"b", nullptr, 0,
         u"<r>\r\n<a/>\r\n<b/>\r\n<c/>\r\n</r>"},
        {u"<r>\r\n<a/>\r\n<c/>\r\n</r>", u"/r/c", nullptr, u"b", u"v", XML_ADD_BEFORE,
         u"<r>\r\n<a/>\r\n<b>v</b>\r\n<c/>\r\n</r>"},
        {u"<r><a><x/></a><c/></r>", u"/r/a", nullptr, u"b", nullptr, 0, u"<r><a><x/></a><b/>\r\n<c/></r>"},
        // A start tag without end tag gets one when it gains a child; its lifted siblings stay.
        {u"<r><p><q/></r>", u"/r/p", nullptr, u"n", nullptr, C, u"<r><p>\r\n<n/>\r\n</p><q/></r>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf16ToUtf8(c.text) + " + " + Utf16ToUtf8(c.name));
        qxXmlDocument doc(c.text);
        int current = doc.FindElementUnder(0, 0, c.current);
        ASSERT_NE(current, 0);
        int child = c.child ? doc.FindElementUnder(current, 0, c.child) : 0;
        // The parent is taken from the record because the cases without the child flag insert
        // under the parent position.
        doc.SetPositions(doc.GetElementRecord(current)->parent, current, child);
        ASSERT_TRUE(doc.AddElement(c.name, c.value, c.flags));
        EXPECT_EQ(U8(doc.GetText()), Utf16ToUtf8(c.expected));
        EXPECT_INDEX_FRESH(doc);
        // The new element becomes the child position or the current one, depending on how it was
        // added. Its name shows that the position was set to the right record.
        int added = (c.flags & C) ? doc.GetChildPosition() : doc.GetCurrentPosition();
        EXPECT_EQ(U8(doc.GetTagNameAt(added)), Utf16ToUtf8(c.name));
    }
}

TEST(XmlEdit, RefusedEditsChangeNothing)
{
    qxXmlDocument doc(u"<r><a/></r>");
    ASSERT_TRUE(doc.FindElement(u"r"));
    const std::string before = U8(doc.GetText());
    // The next record number is compared as well as the text, since a refused edit could leave the
    // text alone and still use up a record.
    const int records = doc.GetNextRecordNumber();
    // The cast gives the list one element type: a bare nullptr beside string literals would leave
    // it undeducible.
    for (const char16_t* name : {(const char16_t*)nullptr, u"", u"a b", u"a>", u"a/", u"1a", u"a=b", u"<a"})
        EXPECT_FALSE(doc.AddChildElement(name, nullptr, 0));
    // A value needs an end tag to close it, so the two requests contradict each other.
    EXPECT_FALSE(doc.AddChildElement(u"n", u"v", XML_ADD_NO_END_TAG));
    EXPECT_FALSE(doc.AddChildElement(u"n", nullptr, XML_ADD_REPLACE_CONTENT)); // r has a child
    for (const char16_t* name : {(const char16_t*)nullptr, u"", u"x y", u"x=", u"x>", u"'x", u"x[1]"})
        EXPECT_FALSE(doc.SetAttribute(name, u"1"));
    EXPECT_FALSE(doc.SetChildAttribute(u"x", u"1")); // no child position
    qxXmlDocument empty;
    EXPECT_FALSE(empty.AddChildElement(u"n", nullptr, 0)); // no current element
    EXPECT_FALSE(empty.SetAttribute(u"x", u"1"));
    EXPECT_EQ(U8(doc.GetText()), before);
    EXPECT_EQ(doc.GetNextRecordNumber(), records);
    EXPECT_FALSE(doc.GetDocumentFlags() & XML_DOC_CHANGED);
}

TEST(XmlEdit, EditsThatOverflowTheRecordWordsAreRefused)
{
    // A name whose end tag would not fit its ten bits.
    std::u16string longName(XML_MAX_END_TAG - 2, u'n');
    qxXmlDocument doc;
    ASSERT_TRUE(doc.AddElement(u"r", nullptr, 0));
    // An end tag is its name and three more characters, "</" and ">". This name makes it
    // XML_MAX_END_TAG + 1 long; one character less fits exactly.
    EXPECT_FALSE(doc.AddChildElement(longName.c_str(), u"v", 0));
    longName.pop_back();
    EXPECT_TRUE(doc.AddChildElement(longName.c_str(), u"v", 0));
    EXPECT_INDEX_FRESH(doc);

    // An attribute that would make the start tag longer than its length field holds, on a tag read
    // from a parse and on one just written.
    const std::u16string wideValue(XML_MAX_START_TAG - 20, u'x');
    // The tag is the value and 9 characters around it, "<r a='" and "'/>", so it is
    // XML_MAX_START_TAG - 11 long and has 11 to spare.
    std::u16string tag = u"<r a='" + wideValue + u"'/>";
    qxXmlDocument parsed(tag.c_str());
    ASSERT_TRUE(parsed.IsWellFormed());
    ASSERT_TRUE(parsed.FindElement(u"r"));
    qxXmlDocument written;
    ASSERT_TRUE(written.AddElement(u"r", nullptr, 0));
    ASSERT_TRUE(written.SetAttribute(u"a", wideValue.c_str()));
    for (qxXmlDocument* wide : {&parsed, &written})
    {
        const CString before = wide->GetText();
        // The attribute takes 21 characters, a blank, b='' and the 16 of the value, which is 10
        // more than the tag has left.
        EXPECT_FALSE(wide->SetAttribute(u"b", u"0123456789abcdef"));
        EXPECT_EQ(wide->GetText(), before);
        // A shorter attribute of 6 characters still fits, so the refusal left the element usable.
        // The length expected below is the value, the 9 characters around it and these 6.
        EXPECT_TRUE(wide->SetAttribute(u"b", u"1"));
        EXPECT_EQ(wide->GetElementRecord(wide->GetCurrentPosition())->StartTagLength(),
                  XML_MAX_START_TAG - 20 + 9 + 6);
    }
}

TEST(XmlEdit, ReplaceTextGrowsTheBufferByHalfAgain)
{
    qxXmlDocument doc(u"<a/>");
    // Inserts the blanks behind "<a" and removes nothing, giving 4 + 1000 characters.
    doc.ReplaceText(2, 0, CString(std::u16string(1000, u' ')));
    EXPECT_EQ(doc.GetText().GetLength(), 1004);
    // The least capacity is 1506 + 128 = 1634, room for further edits without a new allocation
    // each time.
    EXPECT_GE(doc.GetText().Str().capacity(), static_cast<size_t>(1004 * 3 / 2 + 128));
    // Removes the a, the 1000 blanks and the slash, leaving "<" and ">" around the new b.
    doc.ReplaceText(1, 1002, CString(u"b"));
    EXPECT_EQ(U8(doc.GetText()), "<b>");
    // Out-of-range pieces are ignored rather than read past the text.
    doc.ReplaceText(2, 5, CString(u"x"));
    doc.ReplaceText(-1, 0, CString(u"x"));
    EXPECT_EQ(U8(doc.GetText()), "<b>");
}

TEST(XmlEdit, LinkAndAdjustKeepTheLastChildReachable)
{
    // The records linked here have no text of their own, so the links are checked one by one and
    // not against a fresh parse.
    qxXmlDocument doc(u"<r><a/><b/></r>");
    int r = doc.FindElementUnder(0, 0, u"/r");
    int a = doc.FindElementUnder(r, 0, u"a");
    int b = doc.FindElementUnder(r, a, u"b");
    // A record linked first and last in turn: the first child's back link always names the last.
    int first = doc.AllocateElement();
    // A 0 for the sibling puts the record in front of all others. It must take over the
    // first-child mark from a, and with it the back link to b, the last child.
    doc.LinkElement(r, 0, first);
    EXPECT_EQ(doc.GetElementRecord(r)->firstChild, first);
    EXPECT_EQ(doc.GetElementRecord(first)->prevSibling, b);
    EXPECT_FALSE(doc.GetElementRecord(a)->flags & XML_REC_FIRST_CHILD);
    // The level is counted from 0 at the root element, so a child of r is at 1.
    EXPECT_EQ(doc.GetElementRecord(first)->flags & XML_REC_LEVEL_MASK, 1u);
    int last = doc.AllocateElement();
    // Linked behind b, the record becomes the last child, so the back link of the first child has
    // to change although that child is not next to it.
    doc.LinkElement(r, b, last);
    EXPECT_EQ(doc.GetElementRecord(first)->prevSibling, last);
    EXPECT_EQ(doc.GetElementRecord(b)->nextSibling, last);
}
} // namespace
