// The listing writers: rows per state and line, which cells are printed, CSV quoting.
#include "host_fixture.h"

#include "host/listing.h"

using namespace lahost;
using namespace hosttest;

namespace
{

// Fills a host as an add-in would: three states (numbered in hexadecimal in the capture), line 1 on state 11,
// a text with blanks, a comma and quotes, an invalid value and an unwritten one.
class HostListing : public HostTest
{
protected:
    // The base fixture is set up first and the Host built on top of it; TearDown undoes the two in
    // the opposite order.
    void SetUp() override
    {
        HostTest::SetUp();
        // States A, B and C are read as hexadecimal and listed in decimal as 10, 11 and 12. The
        // number after a label's colon is its width in bits, which fixes the digits printed: 14
        // bits give four (0001, 3FFF), 4 bits give one.
        host = std::make_unique<Host>(
            MakeCapture("State,ADDR:14,\"Odd, name\":4\nA,0001,1\nB,3FFF,F\nC,0,0\n"), Quiet());
        DWORD addr = Attach(*host, u"ADDR");
        DWORD odd = Attach(*host, u"Odd, name");
        DWORD cycle = Create(*host, u"Cycle Type", 2);
        DWORD mnem = Create(*host, u"Mnem", 5);
        DWORD soft = Create(*host, u"Soft", 2);
        // 15 is 1+2+3+4+5, the sum of the five label handles; if it is off, the writes below would
        // go to the wrong labels, so the set-up stops here.
        ASSERT_EQ(addr + odd + cycle + mnem + soft, 15u);
        LONG r = 0;
        // The last argument marks the bits that do not count, so a symbol holds when its own bits
        // are set, whatever the others are. With ~0x6 only bits 1 and 2 are compared: 0x6 and 0x46
        // are both "Data Read", while 0x1 is not.
        host->System()->AddLabelSymbol(&r, cycle, B(u"Data Read"), 0, 0, 0x6, 0, ~0x6ull);
        host->System()->AddLabelSymbol(&r, cycle, B(u"Data Write"), 0, 0, 0xA, 0, ~0xAull);
        host->System()->AddLabelSymbol(&r, cycle, B(u"idle"), 0, 0, 0x40, 0, ~0x40ull);
        host->SetCurrentState(0);
        Write(*host, cycle, 0x6, 0, 0);
        Text(*host, mnem, u"       mem read  \"x\", y", 0);
        Write(*host, soft, 0x48E228, 0, 0);
        host->SetCurrentState(1);
        // 0x46 is 0x40 | 0x6, so "idle" and "Data Read" both hold and the text listing joins them;
        // "Data Write" needs bit 3, which is clear.
        Write(*host, cycle, 0x46, 0, 0);
        Write(*host, soft, 0x10, 0, 0);
        // The value is written first and then marked invalid, so the cell must stay empty because
        // of the mark and not because nothing was written.
        host->System()->SetLabelValueValid(&r, soft, 0, 0, 0);
        AddLine(*host);
        Text(*host, mnem, u"second", 1);
        Write(*host, cycle, 0x1, 0, 1); // no symbol holds it: hexadecimal
        host->SetCurrentState(2);
        Text(*host, mnem, u"", 0); // written, if empty
    }
    void TearDown() override
    {
        // The Host goes before the base fixture takes down what was set up ahead of it.
        host.reset();
        HostTest::TearDown();
    }
    std::unique_ptr<Host> host;
};

} // namespace

TEST_F(HostListing, CsvQuotesWrittenTextsAndLeavesUnwrittenAndInvalidCellsEmpty)
{
    ListingOptions o;
    o.format = ListingOptions::Format::Csv;
    EXPECT_EQ(ListingText(*host, o), "State,Line,ADDR,\"Odd, name\",Cycle Type,Mnem,Soft\n"
                                     "10,0,0001,1,00000006,\"       mem read  \"\"x\"\", y\",0048E228\n"
                                     "11,0,3FFF,F,00000046,,\n"
                                     "11,1,,,00000001,\"second\",\n"
                                     "12,0,0000,0,,\"\",\n");
    // The bounds are state numbers as the listing prints them, not row positions, and both ends
    // are included: 11 to 11 keeps both lines of state 11.
    o.from = 11;
    o.to = 11;
    EXPECT_EQ(ListingText(*host, o), "State,Line,ADDR,\"Odd, name\",Cycle Type,Mnem,Soft\n"
                                     "11,0,3FFF,F,00000046,,\n"
                                     "11,1,,,00000001,\"second\",\n");
}

// Default options give the text format. A column is as wide as its widest cell: "Data Read, idle"
// has 15 characters, so with the two blanks between columns Mnem starts 17 after Cycle Type. A
// value that no symbol holds falls back to hexadecimal, and a row ends at its last filled cell,
// without trailing blanks.
TEST_F(HostListing, TextAlignsColumnsNamesSymbolsAndNeverCutsTexts)
{
    ListingOptions o;
    EXPECT_EQ(ListingText(*host, o),
              "State  Line  ADDR  Odd, name  Cycle Type       Mnem                     Soft\n"
              "   10     0  0001  1          Data Read               mem read  \"x\", y  0048E228\n"
              "   11     0  3FFF  F          Data Read, idle\n"
              "   11     1                   00000001         second\n"
              "   12     0  0000  0\n");
}

// This uses the base fixture and a Host of its own, as the states of HostListing would get in the
// way. The capture has no State column, yet the listing's header still begins with State and Line.
TEST_F(HostTest, ListingOfAnEmptyCaptureIsItsHeader)
{
    Host h(MakeCapture("A\n"), Quiet());
    Attach(h, u"A");
    ListingOptions o;
    o.format = ListingOptions::Format::Csv;
    EXPECT_EQ(ListingText(h, o), "State,Line,A\n");
}

namespace
{

using F = ListingOptions::Filter;

// An empty list of columns means every label, and empty hide and filter lists drop nothing.
ListingOptions Options(ListingOptions::Format format, std::vector<std::string> columns,
                       std::vector<std::string> hide = {}, std::vector<F> filters = {}, bool names = false)
{
    ListingOptions o;
    o.format = format;
    o.columns = std::move(columns);
    o.hide = std::move(hide);
    o.filters = std::move(filters);
    o.names = names;
    return o;
}

} // namespace

TEST_F(HostListing, ColumnsHideMatchExcludeAndNamesChooseWhatIsPrinted)
{
    const auto csv = ListingOptions::Format::Csv;
    struct Case
    {
        const char* what;
        ListingOptions options;
        std::string listing;
    } cases[] = {
        {"columns, in their order", Options(csv, {"Mnem", "ADDR"}),
         "State,Line,Mnem,ADDR\n10,0,\"       mem read  \"\"x\"\", y\",0001\n11,0,,3FFF\n11,1,\"second\",\n"
         "12,0,\"\",0000\n"},
        {"hide", Options(csv, {}, {"Odd, name", "Soft", "Mnem"}),
         "State,Line,ADDR,Cycle Type\n10,0,0001,00000006\n11,0,3FFF,00000046\n11,1,,00000001\n12,0,0000,\n"},
        {"columns, then hide", Options(csv, {"Soft", "ADDR", "Cycle Type"}, {"ADDR"}),
         "State,Line,Soft,Cycle Type\n10,0,0048E228,00000006\n11,0,,00000046\n11,1,,00000001\n12,0,,\n"},
        {"a match on the symbol names the text listing shows",
         Options(csv, {"Cycle Type"}, {}, {F{"Cycle Type", "Data Read"}}),
         "State,Line,Cycle Type\n10,0,00000006\n11,0,00000046\n"},
        {"every match must hold", Options(csv, {"ADDR"}, {}, {F{"Cycle Type", "Data"}, F{"ADDR", "^3FFF$"}}),
         "State,Line,ADDR\n11,0,3FFF\n"},
        {"a match on a text, leading blanks and all", Options(csv, {"ADDR"}, {}, {F{"Mnem", "^ +mem"}}),
         "State,Line,ADDR\n10,0,0001\n"},
        {"a match on a hidden value: hexadecimal, empty when invalid",
         Options(csv, {"ADDR"}, {}, {F{"Soft", "48E2"}}), "State,Line,ADDR\n10,0,0001\n"},
        {"exclude drops what matches: an unwritten text and a written empty one stay",
         Options(csv, {"ADDR"}, {}, {F{"Mnem", ".", true}}), "State,Line,ADDR\n11,0,3FFF\n12,0,0000\n"},
        {"a match and an exclude",
         Options(csv, {"ADDR"}, {}, {F{"Cycle Type", "Data"}, F{"Mnem", "^$", true}}),
         "State,Line,ADDR\n10,0,0001\n"},
        {"names after each value label with symbols", Options(csv, {}, {"Odd, name"}, {}, true),
         "State,Line,ADDR,Cycle Type,Cycle Type names,Mnem,Soft\n"
         "10,0,0001,00000006,Data Read,\"       mem read  \"\"x\"\", y\",0048E228\n"
         "11,0,3FFF,00000046,\"Data Read, idle\",,\n11,1,,00000001,,\"second\",\n12,0,0000,,,\"\",\n"},
        {"no names for a hidden label", Options(csv, {"Mnem"}, {}, {}, true),
         "State,Line,Mnem\n10,0,\"       mem read  \"\"x\"\", y\"\n11,0,\n11,1,\"second\"\n12,0,\"\"\n"},
        {"text: aligned to the rows kept; names add nothing",
         Options(ListingOptions::Format::Text, {}, {}, {F{"Cycle Type", "idle"}}, true),
         "State  Line  ADDR  Odd, name  Cycle Type       Mnem  Soft\n"
         "   11     0  3FFF  F          Data Read, idle\n"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ListingText(*host, c.options), c.listing) << c.what;
        // With no output given, this writer serves only to ask Begin whether it accepts the same
        // options, and to show its error if it does not.
        ListingWriter writer(*host, c.options, nullptr);
        std::string error;
        EXPECT_TRUE(writer.Begin(error)) << c.what << ": " << error;
    }
}

// Label names are compared with their case, so "addr" is unknown. State is a column of the listing
// but not a label, so it cannot be filtered on. The message names the option the bad entry came
// from, and a filter with its exclude flag set is reported as --exclude.
TEST_F(HostListing, UnknownLabelsAndBadPatternsAreErrorsThatNameWhatThereIs)
{
    const auto text = ListingOptions::Format::Text;
    const std::string labels = "the labels are \"ADDR\", \"Odd, name\", \"Cycle Type\", \"Mnem\", \"Soft\"";
    struct Case
    {
        ListingOptions options;
        std::string error; // its start
    } cases[] = {
        {Options(text, {"ADDR", "Nope"}), "--columns: no label \"Nope\"; " + labels},
        {Options(text, {}, {"addr"}), "--hide: no label \"addr\"; " + labels},
        {Options(text, {}, {}, {F{"Mnem", "x"}, F{"State", "1"}}), "--match: no label \"State\"; " + labels},
        {Options(text, {}, {}, {F{"Nope", "x", true}}), "--exclude: no label \"Nope\"; " + labels},
        {Options(text, {}, {}, {F{"Mnem", "(unclosed"}}),
         "--match: \"(unclosed\" is not a regular expression: "},
    };
    for (const Case& c : cases)
    {
        ListingWriter writer(*host, c.options, nullptr);
        std::string error;
        EXPECT_FALSE(writer.Begin(error));
        // Only the start is compared, because the regular expression error ends in further text
        // that the case does not spell out.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        // Refused options give no output at all, not even the header.
        EXPECT_EQ(ListingText(*host, c.options), "");
    }
}

TEST(ListingOptionText, LabelListsAndFilters)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> names;
        // Null marks a list that must parse; otherwise this is the whole message, which puts the
        // text in quotes of its own, hence the doubled quote before open.
        const char* error;
    } lists[] = {
        {"ADDR,Software Address", {"ADDR", "Software Address"}, nullptr},
        {"\"Odd, name\",Mnem", {"Odd, name", "Mnem"}, nullptr},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}, nullptr},
        {"A,,B", {}, "\"A,,B\" has an empty name"},
        {"A,", {}, "\"A,\" has an empty name"},
        {"\"open", {}, "\"\"open\" has a quote that does not end"},
        {"\"a\"b", {}, "\"\"a\"b\": a quoted name must be followed by a comma"},
    };
    for (const Case& c : lists)
    {
        std::vector<std::string> names;
        std::string error;
        EXPECT_EQ(ParseLabelList(c.text, names, error), c.error == nullptr) << c.text;
        if (c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_EQ(names, c.names);
    }
    ListingOptions::Filter f;
    std::string error;
    // The first equals sign ends the label and the rest belongs to the pattern, so "Cycle
    // Type=a=b" gives the pattern a=b. The flag passed in becomes the filter's exclude.
    ASSERT_TRUE(ParseFilter("Cycle Type=a=b", true, f, error));
    EXPECT_EQ(f.label, "Cycle Type");
    EXPECT_EQ(f.pattern, "a=b");
    EXPECT_TRUE(f.exclude);
    // A filter needs a label before the equals sign as well as the sign itself.
    EXPECT_FALSE(ParseFilter("=x", false, f, error));
    EXPECT_FALSE(ParseFilter("Mnem", false, f, error));
    EXPECT_EQ(error, "\"Mnem\" is not LABEL=PATTERN");
}
