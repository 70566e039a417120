// Captures as lahost reads them: the format chosen by name or option, and labels joined from
// signals or columns, renamed, or chosen by path.
#include "host/capture_input.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace lahost;

namespace
{

// Gives one cell as text, such as "29:6" for the value 0x29 on 6 channels, so that one comparison
// checks value and width together. The digits are upper case without leading zeros. A missing
// column gives "absent", so hiding can be checked through the same helper.
std::string Hex(const Capture& c, const char16_t* name, size_t state)
{
    int col = c.FindColumn(name);
    if (col < 0)
        return "absent";
    // The longest text expected here has 16 digits, a colon, a two-digit channel count and the
    // terminator: 20 bytes.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llX:%u", (unsigned long long)c.Columns()[size_t(col)].Get(state),
                  c.Columns()[size_t(col)].Channels());
    return buf;
}

// pins p1 p0, a 4-bit A, an 8-bit B, an ascending U[0:3], a real.
const char* kDump = "$scope module top $end\n"
                    "$var wire 1 ! clk $end\n"
                    "$scope module ddr $end\n"
                    "$var wire 1 p p1 $end\n"
                    "$var wire 1 q p0 $end\n"
                    "$var wire 4 a A [3:0] $end\n"
                    "$var wire 8 b B [15:8] $end\n"
                    "$var wire 4 u U [0:3] $end\n"
                    "$var real 64 r T $end\n"
                    "$upscope $end\n"
                    "$upscope $end\n"
                    "$enddefinitions $end\n"
                    "#0 0! 1p 0q b1001 a b10100101 b b1100 u r2.5 r\n"
                    "#1 1!\n";

// Goes from the dump to a capture and its signals, then from label texts to definitions, then
// applies those to the capture. It stops at the first failure with that step's message in error.
// The capture may be partly filled by then, so its contents count only after a true result.
bool Read(const std::string& text, const std::vector<std::string>& labels, Capture& c, std::string& error)
{
    std::vector<CaptureSignal> signals;
    if (!ParseVcdText(text, "t.vcd", {}, c, signals, error))
        return false;
    std::vector<LabelDefinition> defs(labels.size());
    for (size_t i = 0; i < labels.size(); ++i)
    {
        if (!ParseLabelDefinition(labels[i], defs[i], error))
            return false;
    }
    // Needed even when defs is empty. The parser is given no labels, yet a dump with two signals
    // of one name passes or fails according to the labels, so that check is made here.
    return ApplyLabels(c, signals, defs, error);
}

} // namespace

TEST(HostLabelOption, JoinRenameAndSelectBitsMostSignificantFirst)
{
    // The first part takes the top bits. At #0 p1 is 1, p0 is 0 and A is 1001, so p1,p0,A gives
    // 101001, which is 0x29 on 6 channels. B holds 10100101 on bits 15 to 8, so B[15:12] is 1010,
    // and A[0] adds a 1 to make 10101, 0x15. U holds 1100 with bit 0 first, so U[0:1] is 11 and
    // U[3] is 0. Eight times B fills the 64 channels a label may have.
    struct Case
    {
        std::vector<std::string> labels;
        const char16_t* name;
        const char* value;      // hex:channels in state 0
        const char16_t* hidden; // a column the label hides, or null
    } cases[] = {
        {{"STAT=p1,p0,A"}, u"STAT", "29:6", nullptr},
        {{"ADDR=A"}, u"ADDR", "9:4", u"A"},
        {{"ADDR=top.ddr.A"}, u"ADDR", "9:4", u"A"},
        {{"X=B[15:12],A[0]"}, u"X", "15:5", nullptr},
        {{"X=B[8]"}, u"X", "1:1", nullptr},
        {{"B=B[11:8]"}, u"B", "5:4", nullptr}, // a label may use the column it hides
        {{"V=U[0:1]"}, u"V", "3:2", nullptr},  // an ascending range: bit 0 leads
        {{"V=U[3]"}, u"V", "0:1", nullptr},
        {{"W=B,B,B,B,B,B,B,B"}, u"W", "A5A5A5A5A5A5A5A5:64", nullptr},
        {{"S=p0", "T=p1"}, u"T", "1:1", nullptr}, // T, the real, had no column to hide
    };
    for (const auto& c : cases)
    {
        Capture capture;
        std::string error;
        ASSERT_TRUE(Read(kDump, c.labels, capture, error)) << c.labels[0] << ": " << error;
        EXPECT_EQ(Hex(capture, c.name, 0), c.value) << c.labels[0];
        if (c.hidden)
        {
            EXPECT_EQ(Hex(capture, c.hidden, 0), "absent") << c.labels[0];
        }
        // clk rises once, at #1, and the state taken there holds the values set at #0.
        EXPECT_EQ(capture.StateCount(), 1u);
    }
}

TEST(HostLabelOption, BadDefinitionsAndPartsNameTheOptionAndWhatIsWrong)
{
    // ParseLabelDefinition is given no file name, so a label written wrongly is reported by the
    // option alone. Faults that need the signals, such as an unknown name or a bit outside the
    // declared range, come from ApplyLabels and begin with t.vcd. T is refused because it is a
    // real, although 64 bits would fit. The last case is one channel too wide: eight times the 8
    // of B, plus p0, makes 65.
    struct Case
    {
        std::string label;
        const char* message;
    } cases[] = {
        {"STAT", "--label \"STAT\": write NAME=PART[,PART...]"},
        {"=A", "--label \"=A\": write NAME=PART[,PART...]"},
        {"X=", "--label \"X=\": an empty part"},
        {"X=A,,B", "--label \"X=A,,B\": an empty part"},
        {"X=A[x]", "--label \"X=A[x]\": \"A[x]\": bits are written [MSB:LSB] or [BIT]"},
        {"X=A[3:]", "--label \"X=A[3:]\": \"A[3:]\": bits are written [MSB:LSB] or [BIT]"},
        {"X=[3]", "--label \"X=[3]\": \"[3]\": bits are written [MSB:LSB] or [BIT]"},
        {"X=A,Q", "t.vcd: --label \"X=A,Q\": no signal or column is named Q"},
        {"X=A[4]", "t.vcd: --label \"X=A[4]\": bit 4 is outside A[3:0]"},
        {"X=B[7:0]", "t.vcd: --label \"X=B[7:0]\": bit 7 is outside B[15:8]"},
        {"X=A[0:3]",
         "t.vcd: --label \"X=A[0:3]\": A[0:3] names its bits least significant first; A[3:0] runs "
         "the other way"},
        {"X=T",
         "t.vcd: --label \"X=T\": top.ddr.T is 64 bits wide or not a bit vector; a label takes parts of "
         "at most 64 bits"},
        {"W=B,B,B,B,B,B,B,B,p0", "t.vcd: --label \"W=B,B,B,B,B,B,B,B,p0\": its parts are 65 channels wide; a "
                                 "label has at most 64"},
    };
    for (const auto& c : cases)
    {
        Capture capture;
        std::string error;
        EXPECT_FALSE(Read(kDump, {c.label}, capture, error)) << c.label;
        EXPECT_EQ(error, c.message) << c.label;
    }
}

TEST(HostLabelOption, TwoSignalsOfOneNameNeedALabelThatChoosesOne)
{
    const std::string dump = "$var wire 1 ! clk $end\n"
                             "$scope module x $end $var wire 4 a ADDR $end $upscope $end\n"
                             "$scope module y $end $var wire 4 b ADDR $end $upscope $end\n"
                             "$enddefinitions $end\n#0 0! b1 a b10 b\n#1 1!\n";
    // The same capture serves all the reads below, so the column counts also show that a new read
    // replaces what an earlier one left.
    Capture capture;
    std::string error;
    EXPECT_FALSE(Read(dump, {}, capture, error));
    EXPECT_EQ(error, "t.vcd:3: two signals are named ADDR (x.ADDR and y.ADDR); choose one with --label "
                     "ADDR=x.ADDR");
    // Here the ambiguity is in the part, not in the label's own name, so the message cites the
    // option instead of a line in the dump.
    EXPECT_FALSE(Read(dump, {"ADDR2=ADDR"}, capture, error));
    EXPECT_EQ(error,
              "t.vcd: --label \"ADDR2=ADDR\": two signals are named ADDR (x.ADDR and y.ADDR); give the "
              "path of one");
    ASSERT_TRUE(Read(dump, {"ADDR=y.ADDR"}, capture, error)) << error;
    EXPECT_EQ(Hex(capture, u"ADDR", 0), "2:4");
    EXPECT_EQ(capture.Columns().size(), 2u); // clk and the label: both ADDR columns are hidden

    // A bus dumped bit by bit is one name many times; a label of that name joins the bits.
    const std::string bits =
        "$var wire 1 ! clk $end\n"
        "$scope module top $end $var wire 1 a d [1] $end $var wire 1 b d [0] $end $upscope $end\n"
        "$enddefinitions $end\n#0 0! 1a 0b\n#1 1!\n";
    EXPECT_FALSE(Read(bits, {}, capture, error));
    EXPECT_EQ(error, "t.vcd:2: two signals are named d (top.d[1] and top.d[0]); choose one with --label "
                     "d=top.d[1]");
    // Naming the label d does not settle which signal the part d means, since it still fits both
    // bits.
    EXPECT_FALSE(Read(bits, {"d=d"}, capture, error));
    EXPECT_EQ(error, "t.vcd: --label \"d=d\": two signals are named d (top.d[1] and top.d[0]); give the path "
                     "of one");
    // d[1] is 1 and d[0] is 0, so the order of the parts decides: 10 is 2, and 01 is 1. The first
    // element spells out the pair type for the whole list.
    for (auto [label, value] : {std::pair{"d=d[1],d[0]", "2:2"}, {"d=top.d[0],top.d[1]", "1:2"}})
    {
        ASSERT_TRUE(Read(bits, {label}, capture, error)) << error;
        EXPECT_EQ(Hex(capture, u"d", 0), value) << label;
        EXPECT_EQ(capture.Columns().size(), 2u);
    }
}

TEST(HostLabelOption, CsvColumnsJoinAndALabelCarriesItsPartsFault)
{
    auto dir = qxtest::MakeTempDir("labels");
    const std::string csv = (dir / "c.csv").string();
    // The unnamed stream closes at the end of the statement, so the text is in the file before
    // ReadCapture opens it.
    std::ofstream(csv) << "State,A:4,B:4,Note\n5,1,2,x\n6,3,4,ok\n";
    CaptureInput input;
    input.path = csv;
    // In the first row A is 1 and B is 2, so AB joins 0001 with the top two bits of 0010, giving
    // 000100: 4 on 6 channels.
    input.labels = {"ADDR=A", "AB=A,B[3:2]", "N=Note[1:0]"};
    Capture capture;
    std::string error, warning;
    ASSERT_TRUE(ReadCapture(input, capture, error)) << error;
    EXPECT_EQ(Hex(capture, u"ADDR", 1), "3:4");
    EXPECT_EQ(Hex(capture, u"AB", 0), "4:6");
    EXPECT_EQ(Hex(capture, u"A", 0), "absent");
    EXPECT_EQ(capture.StateNumber(1), 6u);
    EXPECT_TRUE(CheckAttachedColumns(capture, {u"ADDR", u"AB"}, error, warning));
    EXPECT_FALSE(CheckAttachedColumns(capture, {u"ADDR", u"N"}, error, warning));
    EXPECT_EQ(error, csv + ":2: column Note: \"x\" is not a hexadecimal number");

    // The format by name, or as --input says; the VCD options need a VCD.
    const std::string vcd = (dir / "d.vcd").string(), plain = (dir / "dump.txt").string();
    std::ofstream(vcd) << kDump;
    std::ofstream(plain) << kDump;
    // The same dump under two names separates the name rule from the option: Vcd reads a .txt file
    // as a dump, and Csv overrides the .vcd ending.
    for (auto [path, format, isVcd] : {std::tuple{vcd, CaptureInput::Format::ByName, true},
                                       {plain, CaptureInput::Format::Vcd, true},
                                       {plain, CaptureInput::Format::ByName, false},
                                       {vcd, CaptureInput::Format::Csv, false}})
    {
        CaptureInput in;
        in.path = path;
        in.format = format;
        ASSERT_TRUE(ReadCapture(in, capture, error)) << path << error; // as CSV, one text column
        EXPECT_EQ(Hex(capture, u"A", 0), isVcd ? "9:4" : "absent") << path;
    }
    input.labels.clear();
    // The path still names the CSV file, so the fault is the options being given at all, not their
    // values.
    input.vcdOptionsGiven = true;
    EXPECT_FALSE(ReadCapture(input, capture, error));
    EXPECT_EQ(error, csv + ": --clock and --edge are for VCD captures; this one is read as CSV");
    std::filesystem::remove_all(dir);
}
