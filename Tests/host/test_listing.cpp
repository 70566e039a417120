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
    void SetUp() override
    {
        HostTest::SetUp();
        host = std::make_unique<Host>(
            MakeCapture("State,ADDR:14,\"Odd, name\":4\nA,0001,1\nB,3FFF,F\nC,0,0\n"), Quiet());
        DWORD addr = Attach(*host, u"ADDR");
        DWORD odd = Attach(*host, u"Odd, name");
        DWORD cycle = Create(*host, u"Cycle Type", 2);
        DWORD mnem = Create(*host, u"Mnem", 5);
        DWORD soft = Create(*host, u"Soft", 2);
        ASSERT_EQ(addr + odd + cycle + mnem + soft, 15u);
        LONG r = 0;
        host->System()->AddLabelSymbol(&r, cycle, B(u"Data Read"), 0, 0, 0x6, 0, ~0x6ull);
        host->System()->AddLabelSymbol(&r, cycle, B(u"Data Write"), 0, 0, 0xA, 0, ~0xAull);
        host->System()->AddLabelSymbol(&r, cycle, B(u"idle"), 0, 0, 0x40, 0, ~0x40ull);
        host->SetCurrentState(0);
        Write(*host, cycle, 0x6, 0, 0);
        Text(*host, mnem, u"       mem read  \"x\", y", 0);
        Write(*host, soft, 0x48E228, 0, 0);
        host->SetCurrentState(1);
        Write(*host, cycle, 0x46, 0, 0);
        Write(*host, soft, 0x10, 0, 0);
        host->System()->SetLabelValueValid(&r, soft, 0, 0, 0);
        AddLine(*host);
        Text(*host, mnem, u"second", 1);
        Write(*host, cycle, 0x1, 0, 1); // no symbol holds it: hexadecimal
        host->SetCurrentState(2);
        Text(*host, mnem, u"", 0); // written, if empty
    }
    void TearDown() override
    {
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
    o.from = 11;
    o.to = 11;
    EXPECT_EQ(ListingText(*host, o), "State,Line,ADDR,\"Odd, name\",Cycle Type,Mnem,Soft\n"
                                     "11,0,3FFF,F,00000046,,\n"
                                     "11,1,,,00000001,\"second\",\n");
}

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

TEST_F(HostTest, ListingOfAnEmptyCaptureIsItsHeader)
{
    Host h(MakeCapture("A\n"), Quiet());
    Attach(h, u"A");
    ListingOptions o;
    o.format = ListingOptions::Format::Csv;
    EXPECT_EQ(ListingText(h, o), "State,Line,A\n");
}
