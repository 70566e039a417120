// The VCD reader: which values each sampling edge takes, and one clear message per fault.
#include "host/capture_input.h"
#include "host/vcd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <platform/unicode.h>

using namespace lahost;

namespace
{

// The states as "A B C|A B C", the named columns' values in hexadecimal.
std::string States(const Capture& c, const std::vector<std::u16string>& columns)
{
    std::string out;
    for (size_t s = 0; s < c.StateCount(); ++s)
    {
        if (s)
            out += "|";
        for (size_t k = 0; k < columns.size(); ++k)
        {
            // A name with no column gives "?" in place of a value, so a wrong name fails the
            // comparison with a readable text. The test for a negative index comes first, which
            // keeps Columns() from being indexed with it.
            int col = c.FindColumn(columns[k]);
            char buf[24];
            std::snprintf(buf, sizeof buf, "%llX",
                          col < 0 ? 0ull : (unsigned long long)c.Columns()[size_t(col)].Get(s));
            out += (k ? " " : "") + (col < 0 ? std::string("?") : std::string(buf));
        }
    }
    return out;
}

const char* kHeader = "$timescale 1 ns $end\n"
                      "$scope module top $end\n"
                      "$var wire 1 ! clk $end\n"
                      "$var wire 4 \" A [3:0] $end\n"
                      "$var reg 8 # B [7:0] $end\n"
                      "$upscope $end\n"
                      "$enddefinitions $end\n";

} // namespace

TEST(HostVcd, EachSamplingEdgeTakesTheValuesHeldBeforeItsTimeStamp)
{
    struct Case
    {
        const char* what;
        // Follows kHeader directly, so it holds only times and value changes. A letter or digit
        // string starting with b is a vector value followed by its code; 0! and 1! set the clock.
        std::string body;
        ClockEdge edge;
        // One "A B" pair for each sampling edge. In "falling edges" the clock falls at #10 and
        // #20. At #10, A still holds 0 and B holds binary 10 from #5, giving "0 2"; the 1 given to
        // A at #10 itself shows only at #20, giving "1 2", and the 11 given there is never seen.
        const char* states; // A B
    } cases[] = {
        {"rising edges", "#0 0! b0 \" b0 #\n#5 1!\n#10 0! b1 \"\n#15 1!\n#20 0!\n", ClockEdge::Rise,
         "0 0|1 0"},
        {"falling edges", "#0 0! b0 \" b0 #\n#5 1! b10 #\n#10 0! b1 \"\n#15 1!\n#20 0! b11 \"\n",
         ClockEdge::Fall, "0 2|1 2"},
        {"both edges", "#0 0! b0 \" b0 #\n#5 1! b10 #\n#10 0! b1 \"\n", ClockEdge::Both, "0 0|0 2"},
        // A change at the edge's own time stamp, written before or after the edge, is not taken.
        {"same time stamp", "#0 0! b0 \" b0 #\n#5 b1 \" 1! b1 #\n#10 0!\n#15 b10 \" 1! b10 #\n#20 0!\n",
         ClockEdge::Rise, "0 0|1 1"},
        // Its first value sets the clock's level; a 0 and 1 in one time stamp is no edge.
        {"first value and glitch", "#0 1! b1 \" b1 #\n#3 0! 1! 0!\n#5 0! b10 \"\n#6 1!\n", ClockEdge::Rise,
         "2 1"},
        // Values shorter than the variable extend with 0, or with x or z when that leads.
        {"short values", "#0 0! b1 \" b0 #\n#5 b10 #\n#6 1!\n#7 0! bz1 \" b11 #\n#8 1!\n", ClockEdge::Rise,
         "1 2|1 3"},
        {"changes before the first time", "0! b111 \" b1 #\n#5 1!\n#6 0!\n", ClockEdge::Rise, "7 1"},
        {"comments and dump sections",
         "$comment a # b\n $end\n#0 $dumpvars 0! b0 \" b1 # $end\n"
         "#1 $dumpoff x! bx \" $end\n#2 $dumpon 0! b1 \" $end\n#3 1!\n",
         ClockEdge::Rise, "1 1"},
        {"eight digits and more", "#0 0! b0 \" b10100101 #\n#1 1!\n#2 0! bx0100101 #\n#3 1!\n",
         ClockEdge::Rise, "0 A5|0 25"},
        {"a value and its code on two lines", "#0 0! b0 \" b0 #\nb11\n\n \"\n#5 1!\n", ClockEdge::Rise,
         "3 0"},
        {"upper-case digits and weak levels", "#0 0! B0 \" b0 #\n#1 bHL1X \" bZ #\n#2 1!\n", ClockEdge::Rise,
         "A 0"},
    };
    for (const auto& c : cases)
    {
        Capture capture;
        std::vector<CaptureSignal> signals;
        std::string error;
        VcdOptions options;
        options.edge = c.edge;
        ASSERT_TRUE(ParseVcdText(std::string(kHeader) + c.body, "t.vcd", options, capture, signals, error))
            << c.what << ": " << error;
        // Two of the digit cases traced: bHL1X reads H as 1, L as 0 and X as 0, so A is binary
        // 1010 and prints as A. bx0100101 loses only its leading bit, so B prints as 25 after A5.
        EXPECT_EQ(States(capture, {u"A", u"B"}), c.states) << c.what;
        // A dump carries no state numbers of its own, so the capture reports no state column and
        // numbers its states from 0.
        EXPECT_FALSE(capture.HasStateColumn());
        EXPECT_EQ(capture.StateNumber(0), 0u);
    }
}

TEST(HostVcd, UnknownBitsReadAsZeroAndTheFirstOneAttachedIsTold)
{
    Capture capture;
    std::vector<CaptureSignal> signals;
    std::string error, warning;
    ASSERT_TRUE(
        ParseVcdText(std::string(kHeader) + "#0 0! b0 \"\n#1 1!\n#2 0! bx1 \" b1z #\n#3 1!\n#4 0!\n#5 1!\n",
                     "t.vcd", {}, capture, signals, error))
        << error;
    // B was never dumped before state 0: x, read as 0.
    EXPECT_EQ(States(capture, {u"A", u"B"}), "0 0|1 2|1 2");
    // Unknown bits do not make the check fail; it returns true and only fills in the warning. A is
    // bx1 from #2 on, so state 1, sampled at #3, is the first where it is unknown.
    EXPECT_TRUE(CheckAttachedColumns(capture, {u"A"}, error, warning));
    EXPECT_EQ(warning, "t.vcd: warning: A is x or z at state 1; such bits read as 0");
    // With both columns attached the earlier state decides and not the order of the names: B is
    // unknown from state 0, A only from state 1.
    EXPECT_TRUE(CheckAttachedColumns(capture, {u"A", u"B"}, error, warning));
    EXPECT_EQ(warning, "t.vcd: warning: B is x or z at state 0; such bits read as 0");
    // The clock was known throughout, so the warning left by the call before must be cleared and
    // not merely left alone.
    EXPECT_TRUE(CheckAttachedColumns(capture, {u"clk"}, error, warning));
    EXPECT_EQ(warning, "");
}

TEST(HostVcd, NamesWidthsScopesAndClocks)
{
    // Ten declarations that must give seven columns: the second CLK shares the first one's, and
    // the real and the 65-bit variable get none. The codes are of one, two and many characters,
    // and each later check counts on this order.
    const std::string vcd = "$scope module board $end\n"
                            "$var wire 1 ! CLK $end\n"
                            "$scope module ddr $end\n"
                            "$var wire 14 \" ADDR [13:0] $end\n" // bit-select dropped from the name
                            "$var wire 64 # WIDE $end\n"
                            "$var wire ) DATA [7:0] $end\n"  // no size: the bit-select's
                            "$var wire 1 ! CLK $end\n"       // the same signal, seen again
                            "$var wire 6 % STAT[5:0] $end\n" // the bit-select joined to the name
                            "$var real 64 & temp $end\n"     // no bits: no column
                            "$var wire 65 ' huge $end\n"     // too wide for a column
                            "$var wire 3 ab up [0:2] $end\n" // a two-character code
                            "$var integer 32 long_code n $end\n"
                            "$upscope $end $upscope $end\n"
                            "$enddefinitions $end\n"
                            "#0 0! b11111111111111 \" b1 # b11 ) b10 % r1.5 & b1 ' b101 ab b11 long_code\n"
                            "#1 1! b" +
                            std::string(64, '1') + " #\n";
    Capture capture;
    std::vector<CaptureSignal> signals;
    std::string error;
    ASSERT_TRUE(ParseVcdText(vcd, "t.vcd", {}, capture, signals, error)) << error;
    std::vector<std::string> names;
    for (const auto& c : capture.Columns())
        names.push_back(Utf16ToUtf8(c.Name()) + ":" + std::to_string(c.Channels()));
    // The width comes from the size or, where the size is left out, from the bit-select: DATA has
    // no size and [7:0] gives it 8 channels.
    EXPECT_EQ(names,
              (std::vector<std::string>{"CLK:1", "ADDR:14", "WIDE:64", "DATA:8", "STAT:6", "up:3", "n:32"}));
    // The only rising edge is at #1. The 64 ones given to WIDE carry the same time stamp, so the
    // state still shows the 1 from #0. b101 reads as 5 although "up" is declared [0:2]: the digits
    // are taken in the order written.
    EXPECT_EQ(States(capture, {u"ADDR", u"WIDE", u"DATA", u"STAT", u"up", u"n"}), "3FFF 1 3 2 5 3");
    // All ten declarations stay in the list of signals, also those without a column, so the index
    // of a signal is not the index of its column.
    ASSERT_EQ(signals.size(), 10u);
    EXPECT_EQ(signals[1].path, "board.ddr.ADDR");
    EXPECT_EQ(signals[1].select, "[13:0]");
    EXPECT_EQ(signals[4].path, "board.ddr.CLK");
    EXPECT_EQ(signals[4].column, signals[0].column);
    EXPECT_EQ(signals[6].column, -1);
    EXPECT_EQ(signals[7].column, -1);
    // The bounds are kept as declared, so an ascending range has an msb below its lsb.
    EXPECT_EQ(signals[8].msb, 0);
    EXPECT_EQ(signals[8].lsb, 2);

    // --clock by name or path; the edge's own value is the clock's.
    const std::string two = "$scope module a $end $var wire 1 ! clk $end $upscope $end\n"
                            "$scope module b $end $var wire 1 \" clk $end $upscope $end\n"
                            "$enddefinitions $end\n#0 0! 0\"\n#1 1!\n#2 1\"\n#3 0! 0\"\n#4 1\"\n";
    VcdOptions byPath;
    // Both clocks are called clk, and a plain name would be refused as naming two signals; the
    // path tells them apart.
    byPath.clock = "b.clk";
    // The capture and signals of the first dump are passed in again, and the checks below find
    // only the second dump in them.
    ASSERT_TRUE(ParseVcdText(two, "t.vcd", byPath, capture, signals, error)) << error;
    EXPECT_EQ(capture.StateCount(), 2u);
    // b.clk rises at #2 and #4. The clock's own column holds the level after the edge, here 1,
    // while a.clk gives the value from before: 1 since #1 for the first state, 0 since #3 for the
    // second.
    EXPECT_EQ(capture.Columns()[1].Get(0), 1u);
    EXPECT_EQ(capture.Columns()[0].Get(0), 1u);
    EXPECT_EQ(capture.Columns()[0].Get(1), 0u);
}

TEST(HostVcd, MalformedDumpsGiveOneMessageWithFileAndLine)
{
    struct Case
    {
        std::string text;
        // Empty stands for no choice, and then the reader looks for a signal named clk or CLK. A
        // name given here is what --clock would pass, and the message for one that is not found
        // says so.
        std::string clock;
        // The whole message, compared exactly: the name given to the parser, a line counted from
        // 1, then the text. What only shows at the end of the text, such as a clock that never
        // toggles, is reported at the last line.
        const char* message;
    } cases[] = {
        {"$var wire 1 ! clk $end\n", "", "t.vcd:1: the file ends before $enddefinitions"},
        {"$var wire 1 ! clk $end\n$var wire 2 \" A\n", "",
         "t.vcd:2: the file ends inside $var, before $enddefinitions"},
        {"", "", "t.vcd:1: the file ends before $enddefinitions"},
        {"junk\n", "", "t.vcd:1: \"junk\" where a $ keyword was expected"},
        {"$var wire 1 $end\n", "", "t.vcd:1: $var needs a type, a size, an identifier code and a name"},
        {"$var wire x ! clk $end\n", "", "t.vcd:1: the size \"x\" of clk is not a number of bits"},
        {"$var wire 0 ! clk $end\n", "", "t.vcd:1: the size \"0\" of clk is not a number of bits"},
        {"$var wire 2 ! A [1-0] $end\n", "",
         "t.vcd:1: the bit-select \"[1-0]\" of A is not [MSB:LSB] or [BIT]"},
        {"$var wire 1 ! clk $end\n$var wire 2 ! A $end\n", "",
         "t.vcd:2: the identifier code ! is declared again with another type or size"},
        {"$upscope $end\n", "", "t.vcd:1: $upscope outside any $scope"},
        {"$scope module $end\n", "", "t.vcd:1: $scope needs a kind and a name"},
        {"$scope module a b $end\n", "", "t.vcd:1: $scope needs a kind and a name"},
        {"$var wire 1 ! clk [0] more $end\n", "",
         "t.vcd:1: $var needs a type, a size, an identifier code and a name"},
        {"$var wire 1 ! c $end\n$enddefinitions $end\n", "",
         "t.vcd:2: no signal is named clk or CLK; name the clock with --clock"},
        {"$var wire 1 ! c $end\n$enddefinitions $end\n", "d", "t.vcd:2: no signal is named d (--clock)"},
        {"$var wire 4 ! clk $end\n$enddefinitions $end\n", "",
         "t.vcd:2: the clock clk is 4 bits wide; a clock is one bit"},
        {"$scope module a $end\n$var wire 1 ! clk $end\n$upscope $end\n$scope module b $end\n$var wire 1 \" "
         "clk $end\n"
         "$upscope $end\n$enddefinitions $end\n",
         "", "t.vcd:7: two signals are named clk (a.clk and b.clk); name the clock by its path with --clock"},
        {"$var wire 1 ! clk $end\n$enddefinitions $end\n#0 0!\n1%\n", "",
         "t.vcd:4: unknown identifier code %"},
        {"$var wire 1 ! clk $end\n$var wire 2 \" A $end\n$enddefinitions $end\n#0 0!\nb101 \"\n", "",
         "t.vcd:5: the value b101 has 3 bits; its variable (code \") has 2"},
        {"$var wire 1 ! clk $end\n$var wire 2 \" A $end\n$enddefinitions $end\n#0 0!\nb12 \"\n", "",
         "t.vcd:5: \"12\" is not a value of 0, 1, x and z digits"},
        {"$var wire 1 ! clk $end\n$enddefinitions $end\n#10 0!\n#11 1!\n#5 0!\n", "",
         "t.vcd:5: time goes backwards: #5 after #11"},
        {"$var wire 1 ! clk $end\n$enddefinitions $end\n#1x\n", "", "t.vcd:3: \"#1x\" is not a time"},
        {"$var wire 1 ! clk $end\n$enddefinitions $end\n#0 0!\n?oops\n", "",
         "t.vcd:4: \"?oops\" is not a value change, a time or a $ keyword"},
        {"$var wire 1 ! clk $end\n$enddefinitions $end\n#0 0!\n#1 b1\n", "",
         "t.vcd:4: a value at the end of the file has no identifier code"},
        {"$var wire 1 ! clk $end\n$enddefinitions $end\n#0 0!\n#5 0!\n", "",
         "t.vcd:4: the clock clk never toggles"},
        {"$var wire 1 ! clk $end\n$enddefinitions $end\n", "", "t.vcd:2: the clock clk never toggles"},
        {"$var wire 1 ! clk $end\n$enddefinitions $end\n#0 1!\n#5 0!\n", "",
         "t.vcd:4: the clock clk has no rising edge"},
    };
    for (const auto& c : cases)
    {
        Capture capture;
        std::vector<CaptureSignal> signals;
        std::string error;
        VcdOptions options;
        options.clock = c.clock;
        // Several cases lie close to valid input. A value shorter than its variable is extended,
        // but b101 for 2 bits is refused. A clock given 0 twice never toggles, while one going
        // from 1 to 0 does toggle and only lacks the rising edge asked for.
        EXPECT_FALSE(ParseVcdText(c.text, "t.vcd", options, capture, signals, error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
        // A dump that fails leaves no states behind, even where edges or values were read before
        // the bad line.
        EXPECT_EQ(capture.StateCount(), 0u);
    }
}

// A code given to two names is two columns; a name seen again under another scope shares the
// column of that name, not of whatever the code was called last.
TEST(HostVcd, ACodeUnderTwoNamesAndANameSeenAgain)
{
    // Code " is declared as A, then B, then A and B again under other scopes. A reader that
    // remembered only the last name of a code would give the third declaration, x.A, a column of
    // its own or that of B.
    const std::string vcd = "$var wire 1 ! clk $end\n"
                            "$var wire 2 \" A $end\n"
                            "$var wire 2 \" B $end\n"
                            "$scope module x $end $var wire 2 \" A $end $upscope $end\n"
                            "$scope module y $end $var wire 2 \" B $end $upscope $end\n"
                            "$enddefinitions $end\n#0 0! b10 \"\n#1 1!\n";
    Capture capture;
    std::vector<CaptureSignal> signals;
    std::string error;
    ASSERT_TRUE(ParseVcdText(vcd, "t.vcd", {}, capture, signals, error)) << error;
    ASSERT_EQ(signals.size(), 5u);
    std::vector<int> columns;
    for (const auto& s : signals)
        columns.push_back(s.column);
    // One entry for each declaration in file order: clk has column 0, both declarations of A have
    // 1 and both of B have 2.
    EXPECT_EQ(columns, (std::vector<int>{0, 1, 2, 1, 2}));
    // A single change to the code, b10, must reach both of its columns.
    EXPECT_EQ(States(capture, {u"A", u"B"}), "2 2");
}

// Each dump has only the codes it declares, whatever the dump read before it declared.
TEST(HostVcd, CodesOfAnEarlierDumpAreUnknownToTheNext)
{
    Capture capture;
    std::vector<CaptureSignal> signals;
    std::string error;
    // Declares a code of one character and one of two, since the two kinds may well be looked up
    // in different ways and each could outlive its dump.
    const std::string first = "$var wire 1 ! clk $end\n$var wire 2 \" A $end\n$var wire 2 ab W $end\n"
                              "$enddefinitions $end\n#0 0! b1 \" b1 ab\n#1 1!\n";
    ASSERT_TRUE(ParseVcdText(first, "t.vcd", {}, capture, signals, error)) << error;
    for (const char* code : {"\"", "ab"})
    {
        const std::string next =
            std::string("$var wire 1 ! clk $end\n$enddefinitions $end\n#0 0!\nb1 ") + code + "\n#1 1!\n";
        EXPECT_FALSE(ParseVcdText(next, "t.vcd", {}, capture, signals, error)) << code;
        EXPECT_EQ(error, std::string("t.vcd:4: unknown identifier code ") + code);
    }
}

// Sections may spread over lines, a word to a line: the same signals as from one line each,
// read from memory and from a file alike.
TEST(HostVcd, SectionsSpreadOverLines)
{
    const std::string oneLine = "$scope module top $end\n"
                                "$var wire 1 ! clk $end\n"
                                "$var wire 4 \" A [3:0] $end\n"
                                "$var reg 8 long_code Bus[7:0] $end\n"
                                "$upscope $end\n$enddefinitions $end\n#0 0! b1010 \" b11 long_code\n#1 1!\n";
    // Only the declarations are spread out; the part from #0 on is kept as it is. The search finds
    // the first time stamp because no declaration holds "#0".
    const size_t body = oneLine.find("#0");
    std::string spread;
    for (char ch : oneLine.substr(0, body))
        spread += ch == ' ' ? '\n' : ch;
    spread += oneLine.substr(body);
    // Puts path, name, bit-select and width of each signal into one string, so that all the ways
    // of reading can be compared with a single expected text. "Bus[7:0]" must come out the same
    // although it was written without a blank.
    auto describe = [](const std::vector<CaptureSignal>& signals)
    {
        std::string s;
        for (const auto& signal : signals)
            s += signal.path + " " + signal.name + signal.select + ":" + std::to_string(signal.width) + " ";
        return s;
    };
    const std::string expected = "top.clk clk:1 top.A A[3:0]:4 top.Bus Bus[7:0]:8 ";
    Capture capture;
    std::vector<CaptureSignal> signals;
    std::string error;
    ASSERT_TRUE(ParseVcdText(oneLine, "t.vcd", {}, capture, signals, error)) << error;
    EXPECT_EQ(describe(signals), expected);
    const std::string path = ::testing::TempDir() + "spread.vcd";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // Stops the test here, since writing to a null file would crash it.
    ASSERT_NE(f, nullptr);
    std::fwrite(spread.data(), 1, spread.size(), f);
    std::fclose(f);
    // A file read in blocks: the $var's words spread over the edge of the first block.
    const std::string bigPath = ::testing::TempDir() + "spread-big.vcd";
    {
        // A second block long enough to write over the whole of the first.
        std::string tail = spread.substr(spread.find("$var\nwire\n4"));
        // The filler goes in as a comment section, which declares nothing, so the signals stay the
        // same while the text grows by more than another 1 MiB.
        tail.insert(tail.find("$upscope"), "$comment\n" + std::string(size_t(1) << 20, 'd') + "\n$end\n");
        // The search text ends in 4, so it passes over the clock's $var, whose size is 1, and cuts
        // right before the one that declares A.
        std::string big = spread.substr(0, spread.find("$var\nwire\n4"));
        big += "$comment\n";
        // Sizes the filler so that big ends 20 bytes short of 1 MiB: the 6 is the length of the
        // "\n$end\n" added next, and big.size() already counts "$comment\n". The first 20 bytes of
        // tail run from $var up to "[3:0", so the closing bracket is the first byte past the 1 MiB
        // mark.
        big += std::string((size_t(1) << 20) - 20 - big.size() - 6, 'c');
        big += "\n$end\n";
        big += tail;
        std::FILE* out = std::fopen(bigPath.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(big.data(), 1, big.size(), out);
        std::fclose(out);
    }
    ASSERT_TRUE(ReadVcdFile(bigPath, {}, capture, signals, error)) << error;
    // The bit-select of A is the word cut in two, so a piece lost or written over at the edge
    // shows in this text.
    EXPECT_EQ(describe(signals), expected);
    std::remove(bigPath.c_str());
    // The same spread text goes through both entry points, and here the values are compared as
    // well as the signals.
    for (bool fromFile : {false, true})
    {
        ASSERT_TRUE(fromFile ? ReadVcdFile(path, {}, capture, signals, error)
                             : ParseVcdText(spread, "t.vcd", {}, capture, signals, error))
            << error;
        EXPECT_EQ(describe(signals), expected) << fromFile;
        EXPECT_EQ(States(capture, {u"A", u"Bus"}), "A 3") << fromFile;
    }
    std::remove(path.c_str());
}

// Words end at the blanks (space, tab, CR, VT, FF) and nowhere else, wherever a blank falls among
// the bytes read together.
TEST(HostVcd, OnlyBlanksSplitWordsAtEveryOffset)
{
    const std::string blanks(" \t\r\v\f");
    // Covers all byte values but 0. From 128 up they are negative where char is signed, so a test
    // such as c <= ' ' would wrongly count them as blanks.
    for (int b = 1; b < 256; ++b)
    {
        const char c = static_cast<char>(b);
        // A line feed ends the line and is left out here; sections that run over lines have a test
        // of their own.
        if (c == '\n')
            continue;
        // Moves the byte through 17 neighbouring places, which is more than one full group of 8 or
        // 16 bytes, so it falls at each place of such a group.
        for (size_t at = 0; at < 17; ++at)
        {
            // The length is the same each time: at + 1 letters, the byte, then 17 - at letters, 19
            // in all. There is at least one letter on either side, so a blank always makes two
            // words.
            const std::string reference = std::string(at + 1, 'a') + c + std::string(17 - at, 'z');
            const std::string vcd = "$var wire 1 ! clk $end $var wire 1 \" " + reference +
                                    " $end $enddefinitions $end\n#0 0!\n#1 1!\n";
            Capture capture;
            std::vector<CaptureSignal> signals;
            std::string error;
            const bool ok = ParseVcdText(vcd, "t.vcd", {}, capture, signals, error);
            if (blanks.find(c) != std::string::npos)
            {
                // Two words: a reference and a bit-select that is none.
                EXPECT_FALSE(ok) << b << " at " << at;
                EXPECT_EQ(error, "t.vcd:1: the bit-select \"" + std::string(17 - at, 'z') + "\" of " +
                                     std::string(at + 1, 'a') + " is not [MSB:LSB] or [BIT]")
                    << b << " at " << at;
            }
            else
            {
                ASSERT_TRUE(ok) << b << " at " << at << ": " << error;
                ASSERT_EQ(signals.size(), 2u);
                // Any other byte stays part of the name. That includes "[" and "$", which mean
                // something elsewhere but neither start a bit-select nor a keyword here.
                EXPECT_EQ(signals[1].name, reference) << b << " at " << at;
            }
        }
    }
}

// A word that ends the text, of every length: read whole, and nothing read past the text (which
// has exactly its own room, so that the address sanitizer sees a byte too many).
TEST(HostVcd, AWordAtTheEndOfTheTextIsReadWhole)
{
    // Ends in the "#" of a last time stamp whose digits are added below. The time before it is #2,
    // so the last time has to be read as 3 to be accepted.
    const std::string head = "$var wire 1 ! clk $end $enddefinitions $end\n#0 0!\n#1 1!\n#2 0!\n#";
    // Leading zeros make the digits 1 to 20 characters long without changing the time, so the end
    // of the text falls at many different distances from the start of the word.
    for (size_t zeros = 0; zeros < 20; ++zeros)
    {
        const std::string vcd = head + std::string(zeros, '0') + "3";
        // Allocated to the exact size and with no terminating zero. A std::string would have one
        // after its text, and a read one byte too far would go unnoticed.
        std::unique_ptr<char[]> exact(new char[vcd.size()]);
        std::memcpy(exact.get(), vcd.data(), vcd.size());
        Capture capture;
        std::vector<CaptureSignal> signals;
        std::string error;
        // Cut short by a digit, the time would be #0 and go backwards.
        ASSERT_TRUE(
            ParseVcdText(std::string_view(exact.get(), vcd.size()), "t.vcd", {}, capture, signals, error))
            << zeros << ": " << error;
        // The clock rises once, at #1; the last time stamp brings no change and adds no state.
        EXPECT_EQ(capture.StateCount(), 1u) << zeros;
    }
}

// The reader keeps nothing of a line once it has it: a section's keyword and words, and a value
// whose code comes later, read from lines that are written over and freed at once.
TEST(HostVcd, NothingOfALineIsKeptPastIt)
{
    // Each thing that must outlast its line is split over several: keywords from their words, the
    // words of a $var from each other, and the values b1010 and b11 from their code. Some of the
    // lines between are empty.
    const std::string vcd = "$scope\nmodule\ntop\n$end\n"
                            "$var\nwire\n1\n!\nclk\n$end\n"
                            "$var wire\n8\n\"\nBus[7:0]\n\n$end\n"
                            "$upscope $end\n$enddefinitions\n$end\n"
                            "#0 0! b1010\n\n\"\n#1 1!\n#2 0! b11\n\"\n#3 1!\n#4 0!\n";
    Capture expected;
    std::vector<CaptureSignal> expectedSignals;
    std::string error;
    ASSERT_TRUE(ParseVcdText(vcd, "t.vcd", {}, expected, expectedSignals, error)) << error;
    // The reference has to be right itself before the reader is compared with it. The clock shows
    // 1 in both states because its column holds the level after the edge.
    ASSERT_EQ(States(expected, {u"clk", u"Bus"}), "1 A|1 3");

    VcdReader reader("t.vcd", {});
    size_t pos = 0;
    while (pos < vcd.size())
    {
        // Counts on the text ending in a line feed: without one, find() would return npos and the
        // size would be wrong.
        const size_t lf = vcd.find('\n', pos);
        const size_t size = lf - pos;
        // One byte more than the line, so that an empty line also gets memory of its own to be
        // overwritten. The reader is given only size bytes, without the line feed.
        std::unique_ptr<char[]> line(new char[size + 1]);
        std::memcpy(line.get(), vcd.data() + pos, size);
        ASSERT_TRUE(reader.AddLine(std::string_view(line.get(), size))) << reader.Error();
        // Overwritten first and freed at the end of the round. A view kept into the line would
        // then read question marks, or freed memory that an address sanitizer reports.
        std::memset(line.get(), '?', size + 1);
        pos = lf + 1;
    }
    Capture capture;
    std::vector<CaptureSignal> signals;
    // The states and signals are handed over only here, after all line buffers are gone.
    ASSERT_TRUE(reader.Finish(capture, signals)) << reader.Error();
    EXPECT_EQ(States(capture, {u"clk", u"Bus"}), "1 A|1 3");
    ASSERT_EQ(signals.size(), expectedSignals.size());
    for (size_t i = 0; i < signals.size(); ++i)
    {
        EXPECT_EQ(signals[i].path, expectedSignals[i].path);
        EXPECT_EQ(signals[i].select, expectedSignals[i].select);
        // The line number of each declaration must match as well, so calling AddLine() once for
        // each line, empty ones included, counts the lines as ParseVcdText() does.
        EXPECT_EQ(signals[i].line, expectedSignals[i].line);
    }
}
