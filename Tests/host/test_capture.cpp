// The capture reader: what it accepts, and one clear message for each kind of bad input.
#include "host/capture.h"
#include "host/capture_input.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace lahost;

namespace
{

Capture Parse(const std::string& text)
{
    Capture c;
    std::string error;
    EXPECT_TRUE(ParseCaptureText(text, "c.csv", c, error)) << error;
    return c;
}

} // namespace

TEST(HostCapture, ReadsHeaderValuesAndStateNumbers)
{
    Capture c = Parse("# comment\r\n\r\nstate, ADDR:14 ,\"Software Address\":8,\"say \"\"hi\"\"\",WIDE:64\r\n"
                      "0x10,3fff,0XaB,0,FFFFFFFFFFFFFFFF\n"
                      "\n# between\n \t \n"
                      "11,0,ff,1,0x0\n");
    ASSERT_EQ(c.StateCount(), 2u);
    ASSERT_EQ(c.Columns().size(), 5u);
    EXPECT_TRUE(c.HasStateColumn());
    EXPECT_EQ(c.StateNumber(0), 0x10u);
    EXPECT_EQ(c.StateNumber(1), 0x11u);
    EXPECT_EQ(c.FindColumn(u"state"), -1); // the state numbers are no label
    int addr = c.FindColumn(u"ADDR");
    ASSERT_GE(addr, 0);
    EXPECT_EQ(c.Columns()[size_t(addr)].Channels(), 14u);
    EXPECT_EQ(c.Columns()[size_t(addr)].ByteWidth(), 2u);
    EXPECT_EQ(c.Columns()[size_t(addr)].Get(0), 0x3FFFu);
    int soft = c.FindColumn(u"Software Address");
    ASSERT_GE(soft, 0);
    EXPECT_EQ(c.Columns()[size_t(soft)].ByteWidth(), 1u);
    EXPECT_EQ(c.Columns()[size_t(soft)].Get(0), 0xABu);
    EXPECT_GE(c.FindColumn(u"say \"hi\""), 0);
    int wide = c.FindColumn(u"WIDE");
    EXPECT_EQ(c.Columns()[size_t(wide)].Get(0), ~uint64_t{0});
    EXPECT_EQ(c.FindColumn(u"addr"), -1); // names match exactly
}

TEST(HostCapture, WithoutStateColumnStatesCountFromZeroAndChannelsDefaultTo32)
{
    Capture c = Parse("A,B\nFFFFFFFF,1\n2,3");
    EXPECT_FALSE(c.HasStateColumn());
    ASSERT_EQ(c.StateCount(), 2u);
    EXPECT_EQ(c.StateNumber(1), 1u);
    EXPECT_EQ(c.Columns()[0].Channels(), 32u);
    EXPECT_EQ(c.Columns()[0].Get(0), 0xFFFFFFFFu);
    EXPECT_EQ(c.Columns()[1].Get(1), 3u); // the last line needs no line end
}

TEST(HostCapture, MalformedInputGivesOneMessageWithFileLineAndColumn)
{
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "c.csv:1: no header line (the file is empty)"},
        {"# only a comment\n\n", "c.csv:3: no header line (the file is empty)"},
        {"ADDR,STAT\n1,0x\n", "c.csv:2: column STAT: \"0x\" is not a hexadecimal number"},
        {"ADDR,STAT\n1,-1\n", "c.csv:2: column STAT: \"-1\" is not a hexadecimal number"},
        {"ADDR,STAT\n1,\n", "c.csv:2: column STAT: empty value"},
        {"ADDR,STAT\n1,2,3\n", "c.csv:2: column 3: more values than the 2 columns of the header"},
        {"ADDR,STAT\n1\n", "c.csv:2: column STAT: missing; the line has 1 of 2 values"},
        {"ADDR:4,STAT\n10,0\n", "c.csv:2: column ADDR: \"10\" is wider than its 4 channels"},
        {"W:64\n10000000000000000\n",
         "c.csv:2: column W: \"10000000000000000\" is wider than its 64 channels"},
        {"ADDR,ADDR\n", "c.csv:1: column 2: duplicate column name \"ADDR\""},
        {"State,STATE\n", "c.csv:1: column 2: duplicate column name \"STATE\""},
        {"ADDR,,STAT\n", "c.csv:1: column 2: empty column name"},
        {"ADDR,\"\"\n", "c.csv:1: column 2: empty column name"},
        {"ADDR,\"Soft\n", "c.csv:1: column 2: unterminated quote"},
        {"A\"B\n", "c.csv:1: column 1: a quote inside an unquoted value"},
        {"\"A\"x\n", "c.csv:1: column 1: text after the closing quote"},
        {"ADDR:0\n", "c.csv:1: column ADDR: channel count \"0\" is not between 1 and 64"},
        {"ADDR:65\n", "c.csv:1: column ADDR: channel count \"65\" is not between 1 and 64"},
        {"ADDR:x\n", "c.csv:1: column ADDR: channel count \"x\" is not between 1 and 64"},
        {"A,B\n1,\"2\n", "c.csv:2: column B: unterminated quote"},
    };
    for (const auto& tc : cases)
    {
        Capture c;
        std::string error;
        EXPECT_FALSE(ParseCaptureText(tc.text, "c.csv", c, error)) << tc.text;
        EXPECT_EQ(error, tc.message) << tc.text;
        EXPECT_EQ(c.StateCount(), 0u) << tc.text; // nothing of a bad file is kept
    }
}

// Cells written other than as bare digits, in every place of a line: each reads as its number.
TEST(HostCapture, CellsBesideBareDigitsReadTheirValue)
{
    const char* cells[] = {
        "0x12", "0X12", " 12", "12 ", "\"12\"", "00000000000000000012", "0x0000000000000000012"};
    for (const char* cell : cells)
    {
        for (int at = 0; at < 3; ++at)
        {
            std::string line = "1,1,1";
            line.replace(static_cast<size_t>(at) * 2, 1, cell);
            Capture c;
            std::string error;
            ASSERT_TRUE(ParseCaptureText("A:8,B:8,C:8\n" + line + "\n", "c.csv", c, error)) << line << error;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(c.Columns()[static_cast<size_t>(k)].Get(0), k == at ? 0x12u : 1u) << line;
        }
    }
}

TEST(HostCapture, FileReaderStreamsAcrossItsBufferAndReportsMissingFilesAndDirectories)
{
    auto dir = qxtest::MakeTempDir("capture-test");
    std::string path = (dir / "big.csv").string();
    {
        // Lines of varying length so that some straddle the reader's 1 MB blocks.
        std::ofstream f(path, std::ios::binary);
        f << "State:32,A,B:16\r\n";
        for (unsigned i = 0; i < 120000; ++i)
            f << std::hex << i << "," << (i * 2654435761u) << "," << (i & 0xFFFF) << (i % 3 ? "\r\n" : "\n");
    }
    Capture c;
    std::string error;
    ASSERT_TRUE(ReadCaptureFile(path, c, error)) << error;
    ASSERT_EQ(c.StateCount(), 120000u);
    for (size_t i : {size_t(0), size_t(47000), size_t(119999)})
    {
        EXPECT_EQ(c.StateNumber(i), i);
        EXPECT_EQ(c.Columns()[1].Get(i), uint32_t(i * 2654435761u));
        EXPECT_EQ(c.Columns()[2].Get(i), i & 0xFFFF);
    }
    // 4 + 4 + 2 bytes a state, no more.
    EXPECT_LE(c.MemoryBytes(), 120000u * 10);

    {
        // Line numbers stay right across the blocks.
        std::ofstream more(path, std::ios::binary | std::ios::app);
        more << "1,2,3\nzz,1,1\n";
    }
    EXPECT_FALSE(ReadCaptureFile(path, c, error));
    EXPECT_EQ(error, path + ":120003: column State: \"zz\" is not a hexadecimal number");
    {
        std::ofstream bad(dir / "bad.csv", std::ios::binary);
        bad << "A\n1\n2\nzz\n";
    }
    std::string badPath = (dir / "bad.csv").string();
    EXPECT_FALSE(ReadCaptureFile(badPath, c, error));
    EXPECT_EQ(error, badPath + ":4: column A: \"zz\" is not a hexadecimal number");
    {
        std::ofstream empty(dir / "empty.csv");
    }
    EXPECT_FALSE(ReadCaptureFile((dir / "empty.csv").string(), c, error));
    EXPECT_EQ(error, (dir / "empty.csv").string() + ":1: no header line (the file is empty)");
    EXPECT_FALSE(ReadCaptureFile((dir / "missing.csv").string(), c, error));
    EXPECT_EQ(error, (dir / "missing.csv").string() + ": cannot open: No such file or directory");
    EXPECT_FALSE(ReadCaptureFile(dir.string(), c, error));
    EXPECT_EQ(error, dir.string() + ": is a directory, not a capture file");
    std::filesystem::remove_all(dir);
}

// A file read in parts, on several threads, gives the capture and the message of a read from
// start to end: parts start at line starts wherever the split falls, line numbers run on across
// them, and the first fault or error in the file is the one kept.
TEST(HostCapture, FileReadInPartsReadsAsFromStartToEnd)
{
    std::string clean = "\xEF\xBB\xBF# made by hand\r\n\r\nState,ADDR:14,Time,STAT:25\r\n";
    for (unsigned i = 0; i < 300; ++i)
    {
        clean += i % 7 == 3 ? "  \t\r\n" : i % 11 == 5 ? "# note\n" : "";
        char line[64];
        std::snprintf(line, sizeof line, "%X,%s%X, %X ,%X%s", i, i % 5 ? "" : "0x", (i * 37) & 0x3FFF, i,
                      (i * 2654435761u) & 0x1FFFFFF, i % 2 ? "\r\n" : "\n");
        clean += line;
    }
    std::string faults = clean;
    faults.insert(faults.find("\n", faults.size() / 3) + 1, "12,3,not a time,4\n");
    faults.insert(faults.find("\n", 2 * faults.size() / 3) + 1, "13,4,,5\n");
    std::string errors = clean;
    errors.insert(errors.find("\n", errors.size() / 2) + 1, "14,4000,1,1\n"); // wider than ADDR
    errors.insert(errors.find("\n", 3 * errors.size() / 4) + 1, "15,zz,1,1\n");
    const std::string cases[] = {
        clean,
        clean.substr(0, clean.size() - 2), // no line end after the last state
        faults,
        errors,
        clean + "16,1,1\n",                       // the last line's value missing
        "A\n" + std::string(5000, '1') + "\n1\n", // a line longer than the parts
    };
    qxtest::TempDir dir("capture-parts");
    const std::string path = (dir.Path() / "parts.csv").string();
    for (const std::string& text : cases)
    {
        std::ofstream(path, std::ios::binary) << text;
        for (bool lenient : {false, true})
        {
            CaptureReadOptions options;
            options.allColumnsNumeric = !lenient;
            Capture whole;
            std::string wholeError;
            const bool wholeRead = ParseCaptureText(text, path, whole, wholeError, options);
            options.partBytes = 1;
            for (unsigned parts : {2u, 3u, 7u})
            {
                SCOPED_TRACE(testing::Message() << "case " << (&text - cases) << ", lenient " << lenient
                                                << ", " << parts << " parts");
                options.parts = parts;
                Capture c;
                std::string error;
                ASSERT_EQ(ReadCaptureFile(path, c, error, options), wholeRead) << error;
                EXPECT_EQ(error, wholeError);
                if (!wholeRead)
                    continue;
                ASSERT_EQ(c.StateCount(), whole.StateCount());
                ASSERT_EQ(c.Columns().size(), whole.Columns().size());
                for (size_t k = 0; k < c.Columns().size(); ++k)
                {
                    for (size_t s = 0; s < c.StateCount(); ++s)
                        ASSERT_EQ(c.Columns()[k].Get(s), whole.Columns()[k].Get(s))
                            << "column " << k << ", state " << s;
                    const ColumnFault* fault = c.Fault(k);
                    const ColumnFault* wholeFault = whole.Fault(k);
                    ASSERT_EQ(fault != nullptr, wholeFault != nullptr) << "column " << k;
                    if (fault)
                    {
                        EXPECT_EQ(fault->line, wholeFault->line);
                        EXPECT_EQ(fault->message, wholeFault->message);
                    }
                }
            }
        }
    }
}

// As lahost reads: a column that no add-in attaches may hold any text; a bad cell in one that it
// attaches is the error it always was, and the first in the file is the one told.
TEST(HostCapture, OnlyTheColumnsAnAddInAttachesMustHoldNumbers)
{
    struct Case
    {
        const char* text;
        std::vector<std::u16string> attached;
        const char* error; // empty: none
    } cases[] = {
        {"ADDR,STAT\n1,3G000\n",
         {u"ADDR", u"STAT"},
         "c.csv:2: column STAT: \"3G000\" is not a hexadecimal number"},
        {"ADDR,STAT\n1,3G000\n", {u"ADDR"}, ""},
        {"Time,ADDR\n-87.5 ns,1\n\"12,5 ns\",2\n\"say \"\"hi\"\"\" x,3\n,4\n", {u"ADDR"}, ""},
        {"A:4,B,C\n1,2,3\n1,zz,3\n10,2,3\n",
         {u"A", u"B", u"C"},
         "c.csv:3: column B: \"zz\" is not a hexadecimal number"},
        {"A:4,B,C\n1,2,3\n1,zz,3\n10,2,3\n",
         {u"A", u"C"},
         "c.csv:4: column A: \"10\" is wider than its 4 channels"},
        {"A,B\n1,\n", {u"B"}, "c.csv:2: column B: empty value"},
    };
    CaptureReadOptions lenient;
    lenient.allColumnsNumeric = false;
    for (const auto& c : cases)
    {
        Capture capture;
        std::string error, warning;
        ASSERT_TRUE(ParseCaptureText(c.text, "c.csv", capture, error, lenient)) << c.text << error;
        EXPECT_EQ(CheckAttachedColumns(capture, c.attached, error, warning), *c.error == 0) << c.text;
        if (*c.error)
        {
            EXPECT_EQ(error, c.error) << c.text;
        }
        EXPECT_EQ(warning, "");
    }
    // The numbers of the attached columns are read as ever; the text column reads 0.
    Capture capture;
    std::string error;
    ASSERT_TRUE(ParseCaptureText("Time,ADDR\n-87.5 ns,1F\n3.0 ns,2\n", "c.csv", capture, error, lenient));
    EXPECT_EQ(capture.Columns()[1].Get(0), 0x1Fu);
    EXPECT_EQ(capture.Columns()[0].Get(1), 0u);
    // State numbers are always numbers; so is the line's shape.
    for (auto [text, message] :
         {std::pair{"State,A\n1x,1\n", "c.csv:2: column State: \"1x\" is not a hexadecimal number"},
          {"A,Note\n1,\"open\n", "c.csv:2: column Note: unterminated quote"},
          {"A,Note\n1\n", "c.csv:2: column Note: missing; the line has 1 of 2 values"}})
    {
        EXPECT_FALSE(ParseCaptureText(text, "c.csv", capture, error, lenient)) << text;
        EXPECT_EQ(error, message);
    }
}

// A header with tabs or semicolons and no comma chooses that separator; blanks around values go.
TEST(HostCapture, TabAndSemicolonSeparatedFiles)
{
    struct Case
    {
        const char* text;
        uint64_t addr1; // ADDR in the second state
    } cases[] = {
        {"State\tADDR:14\tNote\n0\t1\tone two\n1\t 3FFF \tthree\n", 0x3FFF},
        {"State;ADDR:14;\"Soft; Address\":8\n0;1;2\n1; 2 ;\"3\"\n", 2},
        {"State;ADDR\t:14\n0;1\n1;\t5\t\n", 5}, // with semicolons, tabs are blanks
        {"State,ADDR;X\n0,1\n1,7\n", 7},        // a comma wins: "ADDR;X" is one name
    };
    CaptureReadOptions lenient;
    lenient.allColumnsNumeric = false;
    for (const auto& c : cases)
    {
        Capture capture;
        std::string error;
        ASSERT_TRUE(ParseCaptureText(c.text, "c.csv", capture, error, lenient)) << c.text << error;
        ASSERT_EQ(capture.StateCount(), 2u) << c.text;
        int addr = capture.FindColumn(u"ADDR");
        if (addr < 0)
            addr = capture.FindColumn(u"ADDR;X");
        ASSERT_GE(addr, 0) << c.text;
        EXPECT_EQ(capture.Columns()[size_t(addr)].Get(1), c.addr1) << c.text;
        EXPECT_EQ(capture.StateNumber(1), 1u) << c.text;
    }
    Capture capture;
    std::string error;
    ASSERT_TRUE(ParseCaptureText("A;B\n1;2\n", "c.csv", capture, error));
    EXPECT_GE(capture.FindColumn(u"B"), 0);
    // A tab-separated line with a value too many, and a value with a tab inside it.
    EXPECT_FALSE(ParseCaptureText("A\tB\n1\t2\t3\n", "c.csv", capture, error));
    EXPECT_EQ(error, "c.csv:2: column 3: more values than the 2 columns of the header");
    EXPECT_FALSE(ParseCaptureText("A;B\n1;2\t3\n", "c.csv", capture, error));
    EXPECT_EQ(error, "c.csv:2: column B: \"2\t3\" is not a hexadecimal number");
}
