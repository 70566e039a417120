// Setup checks: what a document says that the add-in did not take, and documents that are not
// XML, each with its place; --set edits that leave the rest of the text as it was.
#include "host/setup_check.h"

#include <gtest/gtest.h>

using namespace lahost;

namespace
{

// What an add-in answers: sections, keyed chip selects with regions, unkeyed repeats.
const char* kHeld = "<Properties>\r\n"
                    "<Bus Use='Off' Latency='25' Base='h00100000' Name='x'/>\r\n"
                    "<ChipSelect Number='0' Enabled='On' Rows='13'>\r\n"
                    "<Region Region='0' Type='Data'/>\r\n"
                    "<Region Region='1' Type='Instruction'/>\r\n"
                    "</ChipSelect>\r\n"
                    "<ChipSelect Number='1' Enabled='Off' Rows='12'>\r\n"
                    "</ChipSelect>\r\n"
                    "<Act Row='0'/>\r\n"
                    "<Act Row='0'/>\r\n"
                    "<Flags Simple='T' Cache='F'/>\r\n"
                    "</Properties>\r\n";

// The document's own check runs first and the comparison with kHeld second; both add to the same
// list of warnings. The name s.xml only appears in the messages and no such file is read.
std::vector<std::string> Compare(const std::string& document)
{
    SetupCheck check("s.xml", document);
    check.CheckDocument();
    check.CompareWith(kHeld);
    return check.Warnings();
}

} // namespace

// The comparison goes from the document to the add-in's answer only: what kHeld has and the
// document leaves out is not mentioned. An element the add-in lacks gets one warning, without
// further ones for its attributes, as Buss with its Use shows, and a root of another name ends the
// matter with a single warning.
TEST(HostSetupCheck, WhatTheAddInDidNotTakeIsToldOncePerAttributeOrElement)
{
    // h19, b11001, o31 and d25 are all 25, and 0x100000 is 1048576, so none of them is reported,
    // while '-25' is. Plain text is compared with its case: X is not x. Bus is held once and
    // answers for all three Bus elements in the document, but Act is held twice, so its repeats
    // are paired by position and the third has no partner. A key also matches by value, yet the
    // warning spells it as the document does: Number='h0'.
    struct Case
    {
        std::string document;
        std::vector<std::string> warnings;
    } cases[] = {
        {kHeld, {}},
        // Numbers by value whatever their radix; T and F, On and Off by meaning; the root's own
        // attributes are none of the add-in's.
        {"<Properties note='x'><Bus Latency='h19' Base='1048576' Use='F'/><Flags Simple='On' Cache='off'/>"
         "<Bus Latency='b11001' Base='0x100000'/><Bus Latency='o31' Base='u1048576'/><Bus Latency='d25'/>"
         "</Properties>",
         {}},
        {"<Properties><Bus Latency='-25' Use='Yes' Name='X'/></Properties>",
         {"s.xml:1: warning: Bus Latency='-25' was not taken; the add-in holds '25'",
          "s.xml:1: warning: Bus Use='Yes' was not taken; the add-in holds 'Off'",
          "s.xml:1: warning: Bus Name='X' was not taken; the add-in holds 'x'"}},
        // Keyed elements in any order; the warning names the key, and the keyed ancestors.
        {"<Properties>\n<ChipSelect Number='1' Rows='14'/>\n<ChipSelect Number='h0' Rows='13'>\n"
         "<Region Region='1' Type='Data' Size='4'/>\n</ChipSelect>\n</Properties>",
         {"s.xml:2: warning: ChipSelect Number='1' Rows='14' was not taken; the add-in holds '12'",
          "s.xml:4: warning: ChipSelect Number='h0' Region Region='1' Type='Data' was not taken; the add-in "
          "holds "
          "'Instruction'",
          "s.xml:4: warning: ChipSelect Number='h0' Region Region='1' Size='4' was not taken; the add-in has "
          "no "
          "such attribute"}},
        {"<Properties><ChipSelect Number='9' Rows='13'/><Buss Use='On'/></Properties>",
         {"s.xml:1: warning: ChipSelect Number='9' was not taken; the add-in has no such element",
          "s.xml:1: warning: Buss was not taken; the add-in has no such element"}},
        // Repeats without a key go by position.
        {"<Properties><Act Row='0'/>\n<Act Row='5'/><Act Row='0'/></Properties>",
         {"s.xml:2: warning: Act[2] Row='5' was not taken; the add-in holds '0'",
          "s.xml:2: warning: Act[3] was not taken; the add-in has no such element"}},
        {"<MemoryMap><ChipSelect Number='0'/></MemoryMap>",
         {"s.xml:1: warning: MemoryMap was not taken; the add-in's setup is Properties"}},
    };
    // The whole list is compared, so a warning too many or in another order fails as well.
    for (const auto& c : cases)
        EXPECT_EQ(Compare(c.document), c.warnings) << c.document;
}

// Columns count from 1 and point to where reading stopped, which can be well after the mistake. In
// the first case the value opened before 13 runs on to the quote after ColumnBits=, in column 47,
// and the error is put at column 48. When the document ends too soon the place is its last
// character, such as column 23 of the 23 characters in "<Properties><MemoryMap>".
TEST(HostSetupCheck, DocumentsThatAreNotXmlAndMissingImageFilesAreToldWithTheirPlace)
{
    struct Case
    {
        std::string document;
        std::string warning;
    } cases[] = {
        {"<Properties>\n<ChipSelect Number='0' RowBits='13 ColumnBits='10'/>\n</Properties>",
         "s.xml:2:48: warning: the setup is not well-formed XML: a start tag is malformed (is a quote, a "
         "space or "
         "a > missing?)"},
        {"<Properties><MemoryMap>",
         "s.xml:1:23: warning: the setup is not well-formed XML: an end tag does not match "
         "the open element, or the document ends before it"},
        {"<Properties>\r\n<A></B>\r\n</Properties>",
         "s.xml:2:6: warning: the setup is not well-formed XML: an end tag "
         "does not match the open element, or the document ends before it"},
        {"<Properties><A x=1/></Properties>", "s.xml:1:18: warning: the setup is not well-formed XML: an "
                                              "attribute is malformed (is its value quoted?)"},
        {"", "s.xml:1:1: warning: the setup is not well-formed XML: the document has no element"},
        {"<Properties><!-- open </Properties>",
         "s.xml:1:35: warning: the setup is not well-formed XML: a comment is malformed or not closed"},
        {"<Properties/>\n<Properties/>",
         "s.xml:2:1: warning: the setup is not well-formed XML: a second root element"},
        {"<Properties>\n  <A x='1' x='2'/></Properties>",
         "s.xml:2:3: warning: the setup is not well-formed XML: A has two attributes x"},
        {"<Properties>\n<OpcodeSource>\n<ImageFile Enable='T' "
         "Filename='/no/such/image.elf'/>\n</OpcodeSource>\n"
         "</Properties>",
         "s.xml:3: warning: the image file /no/such/image.elf does not exist"},
    };
    for (const auto& c : cases)
    {
        SetupCheck check("s.xml", c.document);
        check.CheckDocument();
        check.CompareWith(kHeld); // adds nothing to a document that is not XML
        ASSERT_GE(check.Warnings().size(), 1u) << c.document;
        // The other documents may bring further warnings, so only the first one is compared for
        // all. The image file case, for instance, has an OpcodeSource element that kHeld lacks.
        EXPECT_EQ(check.Warnings()[0], c.warning) << c.document;
        // For these errors the malformed document must yield this one warning and nothing else.
        // The second root and the repeated attribute are left out, as is the image file, whose
        // message has no column and does not speak of well-formedness.
        if (c.warning.find("well-formed") != std::string::npos &&
            c.warning.find("second root") == std::string::npos &&
            c.warning.find("two attributes") == std::string::npos)
        {
            EXPECT_EQ(check.Warnings().size(), 1u) << c.document;
        }
        EXPECT_EQ(check.Text(), c.document); // what the add-in gets is the file
    }
    // A restored store names its image under a key and not in a line of XML, so the message gives
    // the key in place of a line number. The result is the warning itself, or an empty string when
    // there is nothing to tell.
    NamedValueStore store;
    store.SetString(u"KepImageFileName", u"/no/such/image.srec");
    EXPECT_EQ(CheckRestoredImageFile(store, "saved.nv"),
              "saved.nv: warning: the image file /no/such/image.srec (KepImageFileName) does not exist");
    store.SetString(u"KepImageFileName", u"");
    EXPECT_EQ(CheckRestoredImageFile(store, "saved.nv"), "");
    // Only existence is checked: "/" is a directory and still draws no warning.
    store.SetString(u"KepImageFileName", u"/");
    EXPECT_EQ(CheckRestoredImageFile(store, "saved.nv"), "");
}

// ApplySets works on a freshly built check, without CheckDocument being called first. An equals
// sign inside the brackets of the XPath does not end it; the first one after them does, so
// "/@Rows=a=b" sets Rows to a=b. A path that selects elements is refused in the same words as one
// that selects nothing.
TEST(HostSetupCheck, SetEditsTheSelectedAttributesInTheTextAndNothingElse)
{
    // CRLF line ends, blanks around an equals sign, both kinds of quotes and a comment are all
    // things that parsing and writing the document out again could change, so they show that only
    // the value itself is replaced.
    const std::string document = "<Properties>\r\n"
                                 "<ChipSelect Number='0' Rows = '12' Note=\"a 'b'\">  <!-- kept -->\r\n"
                                 "</ChipSelect>\r\n"
                                 "<ChipSelect Number='1' Rows='12'/>\r\n"
                                 "</Properties>\r\n";
    // One path may select several attributes, and new values may differ in length from the old:
    // emptying Rows shortens the first ChipSelect by two characters, and the edit of the second
    // must still land in its place. The value is escaped for the quotes it stands in, so within
    // Note's double quotes a double quote becomes &quot; while a single one stays.
    struct Case
    {
        std::vector<std::string> sets;
        std::string text; // empty: an error
        std::string error = "";
    } cases[] = {
        {{"//ChipSelect[@Number='0']/@Rows=13"},
         "<Properties>\r\n<ChipSelect Number='0' Rows = '13' Note=\"a 'b'\">  <!-- kept "
         "-->\r\n</ChipSelect>\r\n"
         "<ChipSelect Number='1' Rows='12'/>\r\n</Properties>\r\n"},
        {{"//ChipSelect/@Rows=14", "//ChipSelect[@Number=1]/@Number=h1"},
         "<Properties>\r\n<ChipSelect Number='0' Rows = '14' Note=\"a 'b'\">  <!-- kept "
         "-->\r\n</ChipSelect>\r\n"
         "<ChipSelect Number='h1' Rows='14'/>\r\n</Properties>\r\n"},
        {{"//@Note=x \"<&'"},
         "<Properties>\r\n<ChipSelect Number='0' Rows = '12' Note=\"x &quot;&lt;&amp;'\">  <!-- kept -->\r\n"
         "</ChipSelect>\r\n<ChipSelect Number='1' Rows='12'/>\r\n</Properties>\r\n"},
        {{"//ChipSelect[@Number='0']/@Rows=a=b"},
         "<Properties>\r\n<ChipSelect Number='0' Rows = 'a=b' Note=\"a 'b'\">  <!-- kept "
         "-->\r\n</ChipSelect>\r\n"
         "<ChipSelect Number='1' Rows='12'/>\r\n</Properties>\r\n"},
        {{"//ChipSelect[@Rows!='x']/@Rows="},
         "<Properties>\r\n<ChipSelect Number='0' Rows = '' Note=\"a 'b'\">  <!-- kept "
         "-->\r\n</ChipSelect>\r\n"
         "<ChipSelect Number='1' Rows=''/>\r\n</Properties>\r\n"},
        {{"//ChipSelect/@Columns=1"},
         "",
         "--set \"//ChipSelect/@Columns=1\": the XPath selects no attribute of s.xml"},
        {{"//ChipSelect=1"}, "", "--set \"//ChipSelect=1\": the XPath selects no attribute of s.xml"},
        {{"//@@Rows=1"}, "", "--set \"//@@Rows=1\": the XPath does not parse: Unrecognized node test"},
        {{"Rows"}, "", "--set \"Rows\": write XPATH=VALUE"},
        {{"=1"}, "", "--set \"=1\": write XPATH=VALUE"},
    };
    for (const auto& c : cases)
    {
        // Every case starts again from the original text, so no edit carries over to the next.
        SetupCheck check("s.xml", document);
        std::string error;
        EXPECT_EQ(check.ApplySets(c.sets, error), !c.text.empty()) << c.sets[0];
        if (c.text.empty())
        {
            EXPECT_EQ(error, c.error);
            continue;
        }
        EXPECT_EQ(check.Text(), c.text) << c.sets[0];
    }
    // Without a well-formed document there is nothing to select from, so the edit fails with a
    // message of its own, although the path is valid and the A element with its x can be seen in
    // the text.
    SetupCheck broken("s.xml", "<Properties><A x='1'>");
    std::string error;
    EXPECT_FALSE(broken.ApplySets({"//A/@x=2"}, error));
    EXPECT_EQ(error, "--set \"//A/@x=2\": s.xml is not well-formed XML, so nothing in it can be selected");
}
