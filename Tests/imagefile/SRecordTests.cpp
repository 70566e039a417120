// The S-record reader: records into segments, checksums, strict line parsing, the corrupt-file
// message, and the progress shown while a file loads.
#include "ImageFileTestSupport.h"

#include <qxAnalysisOpcodeSource.h>
#include <qxAnalysisSRecord.h>

#include <platform/afx.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace imagefiletest;

namespace
{
// A data record with a good checksum.
std::string Record(int type, DWORD address, const std::string& dataHex)
{
    // The address width follows from the type: S1 has two address bytes, S2 three and S3 four.
    // Only types 1 to 3 suit this helper, because type 4 would shift a 32-bit address by 32.
    const int addressBytes = type + 1;
    std::string body;
    char text[16];
    // The address is written most significant byte first, so 0x0200 becomes "0200".
    for (int i = addressBytes - 1; i >= 0; --i)
    {
        std::snprintf(text, sizeof text, "%02X", (address >> (8 * i)) & 0xFF);
        body += text;
    }
    body += dataHex;
    // The count covers the address, the data and the checksum byte still to come, hence the extra
    // one. Data must be whole bytes, two digits each, and short enough for the count to fit in two
    // digits.
    const unsigned count = static_cast<unsigned>(body.size() / 2 + 1);
    // The count byte is part of the checksum, so the sum starts from it.
    unsigned sum = count;
    for (size_t i = 0; i < body.size(); i += 2)
        sum += static_cast<unsigned>(std::stoul(body.substr(i, 2), nullptr, 16));
    std::snprintf(text, sizeof text, "S%d%02X", type, count);
    std::string line = text + body;
    // The checksum is the ones' complement of the sum's low byte. An S1 record at address 0 with
    // no data has count 3 and sum 3, which gives FC and the line "S1030000FC".
    std::snprintf(text, sizeof text, "%02X", ~sum & 0xFF);
    return line + text;
}

struct WordCase
{
    // One lookup in a fixture: a result of 4 means the word was found, 0 that it was not. The word
    // field is compared only when the result is 4.
    const char* fixture;
    DWORD address;
    LONG result;
    DWORD word;
};

// GoogleTest prints a parameter through this operator, so a failing case shows its fixture and
// address instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const WordCase& c)
{
    return out << c.fixture << " @0x" << std::hex << c.address;
}

class SRecordWords : public ::testing::TestWithParam<WordCase>
{
};

TEST_P(SRecordWords, AnswersTheWordAtTheAddress)
{
    const WordCase& c = GetParam();
    ConnectedHost connected;
    qxAnalysisOpcodeSource source(connected.addIn);
    ASSERT_TRUE(source.Load(Wide(FixturePath(c.fixture))));
    ASSERT_EQ(source.GetFileType(), 2u);
    // A marker unlike any word expected in the table, so that a write to the output on a failed
    // lookup shows up.
    const DWORD untouched = 0xA5A5A5A5;
    DWORD value = untouched;
    EXPECT_EQ(source.GetOpcode(c.address, value), c.result);
    // A word not found leaves the value as it was.
    EXPECT_EQ(value, c.result == 4 ? c.word : untouched) << std::hex << value;
    // This holds for the bad-checksum fixture too: a skipped record raises no message.
    EXPECT_TRUE(connected.host.messages.empty());
}

// The misses sit just past an edge. In s1-basic.s19 the word at 0x011C is the last one; 0x011D
// would need a byte at 0x0120. The lookup at 0xFFFFFFFC ends exactly at the top of the address
// space, where address + 4 wraps to 0 in 32 bits, and it must still succeed, while 0xFFFFFFFD must
// not.
INSTANTIATE_TEST_SUITE_P(
    Images, SRecordWords,
    ::testing::Values(
        // S0, two contiguous S1 records, S9: one segment, words across the record boundary.
        WordCase{"s1-basic.s19", 0x0100, 4, 0x7C0802A6}, WordCase{"s1-basic.s19", 0x010E, 4, 0x00004E80},
        WordCase{"s1-basic.s19", 0x011C, 4, 0xA1B2C3D4}, WordCase{"s1-basic.s19", 0x011D, 0, 0},
        WordCase{"s1-basic.s19", 0x00FF, 0, 0},
        // A gap gives two segments; a word running past a segment's end is not found even when
        // the next segment begins right after it.
        WordCase{"s1-gap.s19", 0x0204, 4, 0x38600001}, WordCase{"s1-gap.s19", 0x0206, 0, 0},
        WordCase{"s1-gap.s19", 0x0208, 4, 0x4E800020}, WordCase{"s1-gap.s19", 0x0300, 4, 0x38840010},
        WordCase{"s1-gap.s19", 0x0304, 4, 0x60000000}, WordCase{"s1-gap.s19", 0x0210, 0, 0},
        // The record with the bad checksum is skipped; the ones around it are not.
        WordCase{"s1-badsum.s19", 0x010C, 4, 0x60000000}, WordCase{"s1-badsum.s19", 0x0110, 0, 0},
        WordCase{"s1-badsum.s19", 0x0120, 4, 0x7C0802A6},
        // objcopy output of the ELF program, S2 and S3, CRLF lines.
        WordCase{"program-s2.srec", 0x00010000, 4, 0x7C0802A6},
        WordCase{"program-s2.srec", 0x00010014, 4, 0x11223344}, WordCase{"program-s2.srec", 0x00010015, 0, 0},
        WordCase{"program-s3.srec", 0x00010010, 4, 0x4E800020},
        WordCase{"program-s3.srec", 0xFFFFFF00, 4, 0x38600001},
        WordCase{"program-s3.srec", 0xFFFFFFFC, 4, 0x4BFFFF04}, WordCase{"program-s3.srec", 0xFFFFFFFD, 0, 0},
        WordCase{"program-s3.srec", 0x00020000, 0, 0}));

TEST(SRecord, CorruptLineReportsAndKeepsWhatWasRead)
{
    ConnectedHost connected;
    const std::string path = FixturePath("s1-corrupt.s19");
    // The baseline is taken after the host is connected and before the load, so the later
    // comparison concerns only what the load opened. The source is still alive at that point, so
    // the file must be closed by the load itself, not by a destructor.
    const int descriptors = OpenDescriptorCount();
    qxAnalysisOpcodeSource source(connected.addIn);
    ASSERT_TRUE(source.Load(Wide(path))); // the reader accepted the file; its load stopped
    EXPECT_EQ(OpenDescriptorCount(), descriptors);

    // A fatal check, because the next lines index the first message.
    ASSERT_EQ(connected.host.messages.size(), 1u);
    EXPECT_EQ(connected.host.messages[0].first, 1u);
    EXPECT_EQ(connected.host.messages[0].second,
              u"Image Reader Error: S-Record Load:\n\nFile corrupt or invalid.\nFile: " + U16(path));
    // Stopping early must still close the progress display, and only once.
    EXPECT_EQ(connected.host.Count("EndProgress"), 1u);

    // Four addresses must remain readable after the load has stopped; 0x0400 must not be found.
    struct
    {
        DWORD address;
        LONG result;
    } const lookups[] = {{0x0100, 4}, {0x011C, 4}, {0x0300, 4}, {0x0304, 4}, {0x0400, 0}};
    for (const auto& lookup : lookups)
    {
        DWORD value = 0;
        EXPECT_EQ(source.GetOpcode(lookup.address, value), lookup.result) << std::hex << lookup.address;
    }
}

// Reuses one reader, so each Open has to discard the previous image as well as release its file.
TEST(SRecord, LoadingTwiceClosesTheFileEachTime)
{
    ConnectedHost connected;
    const int descriptors = OpenDescriptorCount();
    qxAnalysisSRecord reader(connected.addIn);
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(reader.Open(Wide(FixturePath("s1-gap.s19"))));
        EXPECT_EQ(OpenDescriptorCount(), descriptors);
        // The count must be 3 on both passes; segments piling up across loads would give 6 on the
        // second.
        EXPECT_EQ(reader.GetSegmentCount(), 3);
        DWORD value = 0;
        EXPECT_EQ(reader.GetOpcode(0x0208, value), 4);
        EXPECT_EQ(reader.GetImageBase(), 0u);
    }
    // A second, smaller image replaces the first one whole.
    ASSERT_TRUE(reader.Open(Wide(FixturePath("s1-basic.s19"))));
    EXPECT_EQ(reader.GetSegmentCount(), 1);
    DWORD value = 0;
    // The gap fixture has a word at 0x0300 and the basic one does not, so a hit here would be left
    // over from the earlier image.
    EXPECT_EQ(reader.GetOpcode(0x0300, value), 0);
}

// Each line stands between two good records; the line's own data at 0x0200 must be found only
// when the line is a sound record, and the record after it is always read.
struct LineCase
{
    const char* what;
    std::string line;
    bool found;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c)
{
    return out << c.what;
}

class SRecordLines : public ::testing::TestWithParam<LineCase>
{
};

// A rejected line is passed over silently: Open succeeds, no message is raised and reading goes
// on. That differs from the corrupt fixture, where the load stops with a message.
TEST_P(SRecordLines, ParsesStrictly)
{
    const LineCase& c = GetParam();
    ScratchFile file(Record(1, 0x0100, "11223344") + "\r\n" + c.line + "\r\n" +
                     Record(1, 0x0300, "55667788") + "\r\nS9030000FC\r\n");
    ConnectedHost connected;
    qxAnalysisSRecord reader(connected.addIn);
    ASSERT_TRUE(reader.Open(file.WidePath()));
    EXPECT_TRUE(connected.host.messages.empty());
    DWORD value = 0;
    EXPECT_EQ(reader.GetOpcode(0x0200, value), c.found ? 4 : 0);
    if (c.found)
    {
        EXPECT_EQ(value, 0xCAFEF00Du);
    }
    EXPECT_EQ(reader.GetOpcode(0x0300, value), 4);
    EXPECT_EQ(value, 0x55667788u);
}

// Overwrites as many characters as the replacement holds, so the line keeps its length. The line
// is taken by value, which leaves the shared good records untouched.
std::string Replace(std::string line, size_t at, const std::string& with)
{
    return line.replace(at, with.size(), with);
}
// The count 07 is two address bytes, four data bytes and the checksum. The bytes 07 02 00 CA FE F0
// 0D add up to 0x2CE, so the checksum is 31.
const std::string good = Record(1, 0x0200, "CAFEF00D");    // S1070200CAFEF00D..
const std::string good2 = Record(2, 0x000200, "CAFEF00D"); // S208000200...
const std::string good3 = Record(3, 0x00000200, "CAFEF00D");
const std::string shortCount = Record(1, 0x0200, "CAFEF00D00"); // its count claims one byte more

// Offsets into the good S1 line: 2 is the count, 4 the address and 8 the first data digit. The
// "count larger" case joins "S108" to the rest of the good line, claiming eight bytes where seven
// follow. "S1020200" has room for too little, since an S1 record needs at least three bytes. The
// S5 line has a correct checksum (03 + 00 + 01 = 04, complement FB), so only its type keeps it
// from being data.
INSTANTIATE_TEST_SUITE_P(
    Records, SRecordLines,
    ::testing::Values(LineCase{"S1", good, true}, LineCase{"S2", good2, true}, LineCase{"S3", good3, true},
                      LineCase{"lower case", "S1070200cafef00d" + good.substr(good.size() - 2), true},
                      LineCase{"text after a blank is ignored", good + " trailing words", true},
                      LineCase{"bad checksum", good.substr(0, good.size() - 2) + "00", false},
                      LineCase{"count larger than the line", shortCount.substr(0, 4) + good.substr(4), false},
                      LineCase{"count smaller than the line", Replace(good, 2, "06"), false},
                      LineCase{"digits after the checksum", good + "00", false},
                      LineCase{"line cut inside the address", "S10702", false},
                      LineCase{"non-hexadecimal data digit", Replace(good, 8, "G"), false},
                      LineCase{"blank inside the address", Replace(good, 5, " "), false},
                      LineCase{"count too small for an address", "S1020200", false},
                      LineCase{"S5 count record", "S5030001FB", false}, LineCase{"S alone", "S", false},
                      LineCase{"overlong line", "S1" + std::string(700, '0'), false}));

// The text starts at the count byte and leaves out the checksum, which is passed separately. Only
// the low byte of the sum matters: 13 + FF + 00 is 0x112, and the complement of 12 is ED. For
// "03zz00" and "03" the value FC would match if bad or absent digits counted as zero, so these
// cases prove that they fail instead.
TEST(SRecord, VerifyChecksumSumsCountBytes)
{
    struct
    {
        const char* text;
        int count;
        DWORD checksum;
        bool ok;
    } const cases[] =
        {
            {"030000", 3, 0xFC, true}, {"030000", 3, 0xFD, false}, {"", 0, 0xFF, true},
            {"", 0, 0x00, false},      {"13FF00", 3, 0xED, true},  {"03zz00", 3, 0xFC, false},
            {"03", 3, 0xFC, false}, // stops at the terminator, never reads past it
        };
    for (const auto& c : cases)
        EXPECT_EQ(qxAnalysisSRecord::VerifyChecksum(c.text, c.count, c.checksum), c.ok) << c.text;
}

// A file of records of no data (12 characters a line with its CRLF), so the progress
// positions are multiples of 12.
std::string EmptyRecords(int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "S1030000FC\r\n";
    return text;
}

// Progress is given as the position in the file, line ends included: 1200 after 100 lines and 2400
// after 200. The last 50 lines do not fill a step, so EndProgress follows with no third update.
TEST(SRecordProgress, ReportsEveryHundredLinesOfASmallFile)
{
    ScratchFile file(EmptyRecords(250));
    ConnectedHost connected;
    qxAnalysisSRecord reader(connected.addIn);
    ASSERT_TRUE(reader.Open(file.WidePath()));
    EXPECT_EQ(connected.CallNames(),
              (std::vector<std::string>{"BeginProgress", "SetProgress", "SetProgress", "EndProgress"}));
    const auto begin = connected.host.CallsNamed("BeginProgress");
    ASSERT_EQ(begin.size(), 1u);
    EXPECT_EQ(begin[0].texts, std::vector<std::u16string>{u"Loading S-Record File..."});
    EXPECT_EQ(begin[0].numbers, (std::vector<uint64_t>{0, 250 * 12, 10}));
    const auto set = connected.host.CallsNamed("SetProgress");
    EXPECT_EQ(set[0].numbers, std::vector<uint64_t>{100 * 12});
    EXPECT_EQ(set[1].numbers, std::vector<uint64_t>{200 * 12});
}

// Checks how many lines pass between updates for each range of file size. The pairs
// 0x80000/0x80001 and 0x100000/0x100001 pin the limits: a file of exactly the limit keeps the
// smaller step, and one byte more moves to the next.
TEST(SRecordProgress, StepGrowsWithTheFileSize)
{
    struct
    {
        uintmax_t size;
        int step;
    } const cases[] = {
        {0x80000, 100},   {0x80001, 700},    {0x100000, 700},    {0x100001, 3000},
        {0x400001, 5000}, {0x800001, 10000}, {0x1800000, 10000}, {30u << 20, 20000},
    };
    // Each file holds exactly one step of good lines, so one update is expected. A smaller step
    // would give more updates and a larger one none.
    for (const auto& c : cases)
    {
        // The records, then a line that stops the load before the rest of the (sparse) file.
        ScratchFile file(EmptyRecords(c.step) + "X\r\n");
        // The size must be set before Open, as the reader picks its step from it. Even the longest
        // text, 20000 lines or 240003 bytes, is far below its 30 MiB target, so this only extends
        // the file.
        std::filesystem::resize_file(file.Path(), c.size);
        ConnectedHost connected;
        qxAnalysisSRecord reader(connected.addIn);
        ASSERT_TRUE(reader.Open(file.WidePath()));
        const auto set = connected.host.CallsNamed("SetProgress");
        ASSERT_EQ(set.size(), 1u) << c.size;
        EXPECT_EQ(set[0].numbers, std::vector<uint64_t>{static_cast<uint64_t>(c.step) * 12}) << c.size;
    }
}

// The host can refuse progress in two ways, by a failing call or by a call that succeeds but
// answers 0. Both must lead to the wait cursor and leave the load itself unaffected.
TEST(SRecordProgress, WaitCursorWhenTheHostRefuses)
{
    for (bool byHresult : {true, false})
    {
        ConnectedHost connected;
        if (byHresult)
            connected.host.Fail(1, 39);
        else
            connected.host.Answer(1, 39, 0);
        // The total keeps counting cursors that are already gone, so the test compares against a
        // starting value instead of an absolute number.
        const int shown = CWaitCursor::TotalCount();
        qxAnalysisSRecord reader(connected.addIn);
        ASSERT_TRUE(reader.Open(Wide(FixturePath("s1-basic.s19"))));
        EXPECT_EQ(CWaitCursor::TotalCount(), shown + 1);
        // The reader is still in scope, so the cursor must have been removed by the time Open
        // returned.
        EXPECT_EQ(CWaitCursor::ActiveCount(), 0);
        // Progress that never began must not be ended.
        EXPECT_EQ(connected.host.Count("EndProgress"), 0u);
        DWORD value = 0;
        EXPECT_EQ(reader.GetOpcode(0x0100, value), 4);
    }
}

// Covers the early exit together with the refused progress: the cursor must go even when the load
// stops midway, and the corrupt-file message is still shown once.
TEST(SRecordProgress, CorruptLineRemovesTheWaitCursor)
{
    ConnectedHost connected;
    connected.host.Fail(1, 39);
    qxAnalysisSRecord reader(connected.addIn);
    ASSERT_TRUE(reader.Open(Wide(FixturePath("s1-corrupt.s19"))));
    EXPECT_EQ(CWaitCursor::ActiveCount(), 0);
    EXPECT_EQ(connected.host.messages.size(), 1u);
}
} // namespace
