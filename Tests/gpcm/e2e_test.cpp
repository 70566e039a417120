// The local-bus add-in end to end: lahost decodes the synthesised captures and the listings are
// compared with what the bus model drove; connect refusals, queries and saved setups through the
// command; both deliverables in one process through the host library.
#include "host/addin.h"
#include "host/listing.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <platform/unicode.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Runs the lahost command in a child process on prepared captures and checks the listing it
// prints. Setup writes an XML setup into a temporary folder, Decode runs the command and turns its
// CSV into rows, and CompareWithModel holds each row against the .states file that says what the
// bus carried. Other tests use the same Run for refused connects, queries and saved named values.
// Two tests load the add-in libraries into this process instead, through lahost::Host and
// lahost::AddIn, to see recorded calls and to run both deliverables side by side.
const std::string kFixtures = FIXTURES_DIR;
const std::string kExamples = EXAMPLES_DIR;
const std::string kLimitText = "Search limit reached: increase value to increase disassembly accuracy";
// The blanks at both ends belong to the listed text and are compared with it.
const std::string kNote = " (Exception vector) ";
const std::string kMnemonic = "Motorola Power QUICC III Inverse Assembly";

std::string Slurp(const std::string& path)
{
    // Binary mode keeps CRLF line ends intact for the query documents, which are compared byte for
    // byte. A file that cannot be opened reads as an empty string.
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

struct Result
{
    int status = -1;
    std::string out;
    std::string err;
};

// One listing row: the cells by column name.
struct Row
{
    unsigned state = 0;
    unsigned line = 0;
    std::map<std::string, std::string> cells;
    const std::string& operator[](const std::string& column) const
    {
        // A missing column gives this empty string instead of an exception or a new map entry; it
        // is static so that the returned reference stays valid.
        static const std::string none;
        auto it = cells.find(column);
        return it == cells.end() ? none : it->second;
    }
    uint32_t Value(const std::string& column) const
    {
        // Cells are read as hexadecimal, so "00010008" is 0x10008. An empty cell makes stoul
        // throw, so ask only for columns known to be filled.
        return static_cast<uint32_t>(std::stoul((*this)[column], nullptr, 16));
    }
};

// RFC 4180 as lahost writes it: quoted cells with doubled quotes, LF line ends.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text)
{
    // One row is open from the start, and each line feed closes it and opens the next. A cell is
    // stored only when a comma or line feed follows, so the text must end with a line feed.
    std::vector<std::vector<std::string>> rows(1);
    std::string cell;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (quoted)
        {
            // The doubled quote has to be tested before the closing one: in "a""b" the pair adds a
            // single quote and the cell goes on.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                cell += text[++i];
            else if (c == '"')
                quoted = false;
            else
                cell += c;
        }
        else if (c == '"')
            quoted = true;
        else if (c == ',')
        {
            rows.back().push_back(cell);
            cell.clear();
        }
        else if (c == '\n')
        {
            rows.back().push_back(cell);
            cell.clear();
            rows.emplace_back();
        }
        else
            cell += c;
    }
    // The last line feed has opened a row that holds nothing; it is not part of the table.
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

std::vector<Row> ParseListing(const std::string& csv)
{
    auto table = ParseCsv(csv);
    std::vector<Row> rows;
    if (table.empty())
        return rows;
    // The first row names the columns, and every later cell is filed under its name, so tests do
    // not depend on the column order.
    const auto& header = table[0];
    for (size_t r = 1; r < table.size(); ++r)
    {
        Row row;
        EXPECT_EQ(table[r].size(), header.size()) << "row " << r;
        // Bounded by both sizes, so a row of the wrong length is reported above and still parsed
        // as far as it goes.
        for (size_t c = 0; c < header.size() && c < table[r].size(); ++c)
            row.cells[header[c]] = table[r][c];
        // State and line numbers are decimal, unlike the cells read through Value.
        row.state = static_cast<unsigned>(std::stoul(row["State"]));
        row.line = static_cast<unsigned>(std::stoul(row["Line"]));
        rows.push_back(std::move(row));
    }
    return rows;
}

// What the bus model drove in one state.
struct Expected
{
    unsigned state;
    // Absent when the .states file has "-"; the listing must then leave the Software Address
    // blank.
    std::optional<uint32_t> address;
    std::string kind;
    unsigned width;
    uint32_t value;
};

std::vector<Expected> LoadStates(const std::string& path)
{
    std::vector<Expected> states;
    std::istringstream in(Slurp(path));
    std::string state, address, kind, width, value;
    // Five words make one record, and reading stops at the first incomplete one. State and width
    // are decimal, address and value hexadecimal.
    while (in >> state >> address >> kind >> width >> value)
    {
        Expected e{static_cast<unsigned>(std::stoul(state)), std::nullopt, kind,
                   static_cast<unsigned>(std::stoul(width)), 0};
        if (address != "-")
            e.address = static_cast<uint32_t>(std::stoul(address, nullptr, 16));
        if (value != "-")
            e.value = static_cast<uint32_t>(std::stoul(value, nullptr, 16));
        states.push_back(e);
    }
    // Catches a missing file, which Slurp returns as empty text; otherwise there would be nothing
    // to compare.
    EXPECT_FALSE(states.empty()) << path;
    return states;
}

std::string Hex(const char* format, uint32_t value)
{
    // Room for 15 characters, enough for the 8 digits of a 32-bit value; the format must take one
    // unsigned int.
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A text's words, without the blanks that align them.
std::string Words(const std::string& text)
{
    std::istringstream in(text);
    std::string word, words;
    while (in >> word)
        words += (words.empty() ? "" : " ") + word;
    return words;
}

// The value text of a beat on a port of the given width.
std::string ValueText(unsigned width, uint32_t value)
{
    // The format pads but does not cut, so the value must already fit the port: 0x34 at width 8
    // gives "byte  0x34". Any width other than 8 or 16 is listed as a word.
    if (width == 8)
        return "byte  0x" + Hex("%02x", value);
    if (width == 16)
        return "half word  0x" + Hex("%04x", value);
    return "word  0x" + Hex("%08x", value);
}

// Each test gets a folder of its own. File names inside it may be reused from one run to the next,
// because Run reads the output back before it returns.
class GPCMEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override { dir = qxtest::MakeTempDir("gpcm-e2e"); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& text)
    {
        std::string path = (dir / name).string();
        // The temporary stream is flushed and closed at the end of the statement, so the child
        // process finds the whole file.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    Result Run(std::vector<std::string> args)
    {
        std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
        pid_t pid = fork();
        if (pid == 0)
        {
            // The child swaps its standard streams for files before lahost starts, so the output
            // cannot mix with the test's own; 126 reports that this failed.
            if (!freopen("/dev/null", "r", stdin) || !freopen(out.c_str(), "w", stdout) ||
                !freopen(err.c_str(), "w", stderr))
                _exit(126);
            std::vector<char*> argv{const_cast<char*>(LAHOST_PATH)};
            // The argument array points into the strings of args, which is a copy owned by this
            // call and lives until execv replaces the process.
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(LAHOST_PATH, argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and buffered output
            // that the child inherited from the test process.
            _exit(127);
        }
        int wstatus = 0;
        // Waiting first guarantees that both output files are complete when they are read.
        waitpid(pid, &wstatus, 0);
        Result r;
        // A child killed by a signal gets 128 plus its number, as a shell reports it: signal 11
        // gives 139. A crash therefore never looks like the 0 or 1 the tests expect.
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }

    // A fixture's setup with the image paths filled in, texts replaced and more decoding
    // options (in the order the reader asks for them: it looks only after the last one found).
    std::string Setup(const std::string& name, const std::string& decoding = "",
                      const std::vector<std::pair<std::string, std::string>>& replace = {})
    {
        std::string text = Slurp(kFixtures + "/" + name + ".xml");
        auto substitute = [&text](const std::string& from, const std::string& to)
        {
            size_t at = text.find(from);
            // A text that is not found fails the test, so a fixture that has changed cannot
            // quietly turn a replacement into nothing.
            EXPECT_NE(at, std::string::npos) << from;
            // The search goes on behind the inserted text. This matters below, where the
            // replacement for </DecodingOptions> contains that very tag and would otherwise be
            // found again without end.
            for (; at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        };
        // Only some fixtures name an image file, so the marker is looked for before substitute can
        // complain about its absence.
        if (text.find("@EXAMPLES@") != std::string::npos)
            substitute("@EXAMPLES@", kExamples);
        for (const auto& [from, to] : replace)
            substitute(from, to);
        if (!decoding.empty())
        {
            // Extra options go behind those the fixture already has; a fixture without the element
            // gets one directly after its memory map.
            if (text.find("</DecodingOptions>") != std::string::npos)
                substitute("</DecodingOptions>", decoding + "</DecodingOptions>");
            else
                substitute("</MemoryMap>", "</MemoryMap><DecodingOptions>" + decoding + "</DecodingOptions>");
        }
        // The name depends on the fixture alone, so a second setup from the same fixture replaces
        // the first on disk.
        return Write(name + "-setup.xml", text);
    }

    std::vector<Row> Decode(const std::string& capture, const std::string& setup,
                            std::vector<std::string> more = {})
    {
        std::vector<std::string> args{"decode", "--addin", "gpcm", "--setup", setup, "--format", "csv"};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(capture);
        Result r = Run(args);
        EXPECT_EQ(r.status, 0) << capture << "\n" << r.err;
        // A normal decode must print nothing on the error stream, so a stray message fails every
        // test that decodes through here.
        EXPECT_EQ(r.err, "") << capture;
        return ParseListing(r.out);
    }
    std::vector<Row> DecodeFixture(const std::string& name, const std::string& decoding = "",
                                   const std::vector<std::pair<std::string, std::string>>& replace = {})
    {
        // The capture and the setup are found by the same fixture name: "mux" uses mux.csv and
        // mux.xml.
        return Decode(kFixtures + "/" + name + ".csv", Setup(name, decoding, replace));
    }

    // Instruction text by address from the 32-bit big-endian listing of the whole program, with
    // the given decoding options.
    std::map<uint32_t, std::string> ReferenceTexts(const std::string& decoding = "")
    {
        std::map<uint32_t, std::string> texts;
        // States that complete no instruction have no Software Address and are left out, as are
        // any cells that would have no key.
        for (const Row& row : DecodeFixture("fetch-32", decoding))
            if (!row["Software Address"].empty())
                texts[row.Value("Software Address")] = row[kMnemonic];
        // The program has 29 instructions at different addresses; fewer would weaken each
        // comparison that uses this map.
        EXPECT_EQ(texts.size(), 29u);
        return texts;
    }

    std::filesystem::path dir;
};

// Line 0 of every state against the model: its address, its marks and its bus text.
void CompareWithModel(const std::string& name, const std::vector<Row>& rows,
                      const std::vector<Expected>& states, const std::map<uint32_t, std::string>* reference)
{
    std::vector<const Row*> line0;
    for (const Row& row : rows)
    {
        // These captures must list a single line per state, so rows and states can be matched by
        // position.
        EXPECT_EQ(row.line, 0u) << name << " state " << row.state;
        line0.push_back(&row);
    }
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(line0.size(), states.size()) << name;
    for (size_t i = 0; i < states.size(); ++i)
    {
        const Expected& e = states[i];
        const Row& row = *line0[i];
        SCOPED_TRACE(name + " state " + std::to_string(e.state) + " " + e.kind);
        ASSERT_EQ(row.state, e.state);
        const std::string& text = row[kMnemonic];
        uint32_t marks = row.Value("Cycle Type");
        if (e.address)
            EXPECT_EQ(row["Software Address"], Hex("%08X", *e.address));
        else
            EXPECT_EQ(row["Software Address"], "");
        // Bits 0 to 6, 9 and 15 are the bus decoder's; the instruction class bits are not.
        const uint32_t busMarks = marks & ~0x0D80u;
        if (e.kind == "idle")
        {
            EXPECT_EQ(text, "       idle");
            EXPECT_EQ(marks, 0x41u);
        }
        else if (e.kind == "wait")
        {
            EXPECT_EQ(text, "       wait");
            EXPECT_EQ(marks, 0x8001u);
        }
        else if (e.kind == "hold")
        {
            EXPECT_EQ(text, "     ");
            EXPECT_EQ(marks, 0x8001u);
        }
        else if (e.kind == "termination")
        {
            EXPECT_EQ(text, "       external access termination");
            // Clearing bit 0x2 accepts 0x8001 and 0x8003 alike, while a read (0x4) or write (0x8)
            // mark would still fail.
            EXPECT_EQ(marks & ~0x2u, 0x8001u); // no read or write mark, whatever the access
        }
        else if (e.kind == "address")
        {
            EXPECT_EQ(text, "       address only");
            EXPECT_EQ(marks, 0x201u);
        }
        else if (e.kind == "extension")
        {
            EXPECT_EQ(text, "       instruction extension");
            EXPECT_EQ(marks, 0x25u);
        }
        else if (e.kind == "read" || e.kind == "write")
        {
            EXPECT_EQ(text, "       mem " + e.kind + " " + ValueText(e.width, e.value));
            EXPECT_EQ(marks, e.kind == "read" ? 0x7u : 0xBu);
        }
        else if (e.kind == "fetch")
        {
            // The instruction class bits are masked out first: a branch marked 0x415 and a plain
            // instruction marked 0x15 both pass.
            EXPECT_EQ(busMarks, 0x15u);
            // An instruction starts right after five blanks, while the bus texts above have seven;
            // the next check makes sure there is no sixth.
            EXPECT_EQ(text.substr(0, 5), "     ");
            EXPECT_NE(text.substr(5, 1), " ");
            // Addresses outside the reference program are checked for marks and layout only, not
            // for their text.
            if (reference && e.address && reference->count(*e.address))
            {
                EXPECT_EQ(text, reference->at(*e.address))
                    << "the word assembled at " << Hex("%X", *e.address);
            }
        }
        else
        {
            // A kind this function does not know must fail, or new states in a fixture would go
            // unchecked.
            ADD_FAILURE() << "unknown kind";
        }
    }
}

} // namespace

// Every fixture's listing states what the model drove; the instructions of the narrow ports and
// of the example read as the same words do from a 32-bit device.
TEST_F(GPCMEndToEnd, ListingsFollowTheBusModel)
{
    // Taken from the 32-bit fixture, where every word arrives in one beat; the narrower ports must
    // put the same words together from several.
    const auto reference = ReferenceTexts();
    struct Case
    {
        std::string name;
        bool sameProgram; // fetches compare with the 32-bit listing
    } cases[] = {
        {"cycles", true},  {"fetch-32", true}, {"fetch-16", true},         {"fetch-8", true},
        {"widths", false}, {"mux", false},     {"narrow-8-spaced", false}, {"narrow-16-spaced", false},
    };
    for (const Case& c : cases)
    {
        auto rows = DecodeFixture(c.name);
        CompareWithModel(c.name, rows, LoadStates(kFixtures + "/" + c.name + ".states"),
                         c.sameProgram ? &reference : nullptr);
    }
    // The example shows simplified mnemonics: its reference is decoded with them too.
    const auto simplified =
        ReferenceTexts("<SimplifiedMnemonics Enable='T' Branch='T' Conditional='T' Subtract='T' "
                       "Common='T' RotateShift='T' Trap='T' Compare='T' SpecialPurpose='T'/>");
    auto example = Decode(kExamples + "/gpcm-example.csv", kExamples + "/gpcm-setup.xml");
    CompareWithModel("example", example, LoadStates(kExamples + "/gpcm-example.states"), &simplified);

    // The words that decode today as branches: assembled beat by beat, they still do.
    auto spaced = DecodeFixture("narrow-16-spaced");
    ASSERT_EQ(spaced.size(), 9u);
    // Bit 0x400 marks a branch. It appears on the state with the second half word, where the
    // opcode is complete.
    EXPECT_NE(spaced[8].Value("Cycle Type") & 0x400u, 0u) << "0x4E800020 from two half words is a branch";
    auto fetch8 = DecodeFixture("fetch-8");
    unsigned seen = 0;
    for (const Row& row : fetch8)
    {
        // An opcode from an 8-bit port is listed at its fourth beat, so ADDR shows 0x1000B while
        // the Software Address gives the word's start, 0x10008.
        if (row["Software Address"] == "00010008" && row["ADDR"] == "0001000B")
        {
            EXPECT_EQ(row[kMnemonic], "     bl            0x10010");
            ++seen;
        }
    }
    // Without this count the test would pass if the row were missing.
    EXPECT_EQ(seen, 1u);
}

// The byte lanes that the listing takes: a narrow device's value from the low lanes of DATA, its
// opcode bytes from the high ones, whatever the others hold.
TEST_F(GPCMEndToEnd, NarrowPortsTakeFixedLanes)
{
    // The unused lanes hold other values on purpose. The 8-bit read takes 0x34 from 12FFFF34, and
    // the 16-bit accesses take 0xABCD from 1234ABCD.
    std::string capture = Write("lanes.csv", "State,ADDR,DATA,STAT\n"
                                             "0,20000040,12FFFF34,18FEFA\n" // CS1 8-bit read
                                             "1,40000042,1234ABCD,18FDFA\n" // CS2 16-bit read
                                             "2,40000042,1234ABCD,18FDF3\n" // CS2 16-bit write
                                             "3,60000100,48000000,107BFA\n" // CS3 8-bit fetch
                                             "4,60000101,00111111,107BFA\n"
                                             "5,60000102,00222222,107BFA\n"
                                             "6,60000103,08333333,107BFA\n");
    // The chip selects set the port widths; each must be enabled for its width to apply to the
    // accesses above.
    std::string setup = Write("lanes.xml", "<Properties><MemoryMap>"
                                           "<ChipSelect Number='1' BankEnabled='On' MemWidth='8'/>"
                                           "<ChipSelect Number='2' BankEnabled='On' MemWidth='16'/>"
                                           "<ChipSelect Number='3' BankEnabled='On' MemWidth='8'/>"
                                           "</MemoryMap></Properties>");
    auto rows = Decode(capture, setup);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0][kMnemonic], "       mem read byte  0x34");
    EXPECT_EQ(rows[1][kMnemonic], "       mem read half word  0xabcd");
    EXPECT_EQ(rows[2][kMnemonic], "       mem write half word  0xabcd");
    // The high bytes of the four beats, 48 00 00 08, form 0x48000008, a branch 8 bytes ahead:
    // 0x60000100 + 8 = 0x60000108. Taking the low lanes would give a different word.
    EXPECT_EQ(rows[6][kMnemonic], "     b             0x60000108");
    EXPECT_EQ(rows[6]["Software Address"], "60000100");
}

// A search with a limit far beyond the capture ends where the capture begins.
TEST_F(GPCMEndToEnd, HugeSearchLimitEndsAtTheCaptureStart)
{
    // The last beat of an 8-bit opcode with only two beats before it, and a multiplexed transfer
    // with no address phase before it.
    std::string capture = Write("short.csv", "State,ADDR,DATA,STAT\n"
                                             "0,60000101,00111111,107BFA\n"
                                             "1,60000102,00222222,107BFA\n"
                                             "2,60000103,08333333,107BFA\n");
    // The capture holds the beats at 101, 102 and 103 but not the first one at 100, so the opcode
    // can never be completed however far the search may go.
    std::string setup = Write("short.xml", "<Properties><MemoryMap>"
                                           "<ChipSelect Number='3' BankEnabled='On' MemWidth='8'/>"
                                           "</MemoryMap><DecodingOptions><ExternalBus Cache='Off' "
                                           "TrackingAddress='h00000000' BackState='hffffffff'/>"
                                           "</DecodingOptions></Properties>");
    auto rows = Decode(capture, setup);
    ASSERT_EQ(rows.size(), 3u);
    // Running out of states gives the same text as reaching the limit, and the decode must end at
    // once instead of counting down from 0xFFFFFFFF.
    EXPECT_EQ(rows[2][kMnemonic], "     " + kLimitText);
}

// The searches go back BackState - 1 states and no further.
TEST_F(GPCMEndToEnd, SearchLimit)
{
    auto limit = [](uint32_t backState)
    {
        return "<ExternalBus Cache='Off' TrackingAddress='h00000000' BackState='h" + Hex("%08x", backState) +
               "'/>";
    };
    // The first beat lies 9 states (8-bit) or 4 states (16-bit) before the last.
    struct Case
    {
        std::string name;
        uint32_t backState;
        bool found;
    } cases[] = {{"narrow-8-spaced", 10, true},  {"narrow-8-spaced", 9, false},
                 {"narrow-16-spaced", 5, true},  {"narrow-16-spaced", 4, false},
                 {"narrow-16-spaced", 0, false}, {"narrow-8-spaced", 0xFFFFFFFF, true}};
    // With BackState 10 the search may go back 9 states and just reaches the first 8-bit beat;
    // with 9 it goes back 8 and misses it. For 16 bits the pair is 5 and 4. A BackState of 0 finds
    // nothing either, so it does not mean unlimited.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name + " BackState " + std::to_string(c.backState));
        auto rows = DecodeFixture(c.name, limit(c.backState));
        auto states = LoadStates(kFixtures + "/" + c.name + ".states");
        ASSERT_EQ(rows.size(), states.size());
        size_t at = 0;
        // The model files an opcode under the state that completes it, so the first "fetch" is the
        // last beat, the one whose search is being tested.
        while (at < states.size() && states[at].kind != "fetch")
            ++at;
        ASSERT_LT(at, rows.size());
        const Row& last = rows[at];
        if (c.found)
        {
            EXPECT_EQ(last[kMnemonic].find(kLimitText), std::string::npos);
            EXPECT_EQ(last["Software Address"], states[at].address ? Hex("%08X", *states[at].address) : "");
            // The mask ignores the class bits but includes 0x2 and 0x20, which must be clear: a
            // completed fetch is neither a data access nor an extension.
            EXPECT_EQ(last.Value("Cycle Type") & 0x37u, 0x15u);
        }
        else
        {
            EXPECT_EQ(last[kMnemonic], "     " + kLimitText);
            EXPECT_EQ(last["Software Address"], "");
            // Only bit 0x10 is missing compared with a completed fetch, and no address is given,
            // as the opcode was never put together.
            EXPECT_EQ(last.Value("Cycle Type"), 0x5u); // a read, no instruction
        }
    }

    // BackState 1: every completing narrow beat and every multiplexed transfer reaches the limit.
    for (const std::string name : {"fetch-8", "fetch-16", "mux"})
    {
        auto states = LoadStates(kFixtures + "/" + name + ".states");
        auto rows = DecodeFixture(name, limit(1));
        ASSERT_EQ(rows.size(), states.size()) << name;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const Expected& e = states[i];
            SCOPED_TRACE(name + " state " + std::to_string(e.state));
            // In multiplexed mode an extension needs its earlier address phase too, so it also
            // hits the limit; on the narrow ports an extension does not search.
            bool transfer = e.kind == "fetch" || e.kind == "read" || e.kind == "write" ||
                            (e.kind == "extension" && name == "mux");
            if (transfer)
            {
                EXPECT_EQ(rows[i][kMnemonic], "     " + kLimitText);
                EXPECT_EQ(rows[i]["Software Address"], "");
            }
            else
            {
                // States that need nothing from earlier ones must be listed as usual, however
                // small the limit is.
                EXPECT_EQ(rows[i][kMnemonic].find(kLimitText), std::string::npos);
            }
        }
    }
}

// Little-endian words are reversed before they decode; the note marks the region at the prefix.
TEST_F(GPCMEndToEnd, LittleEndianWithTheVectorNote)
{
    const auto reference = ReferenceTexts();
    auto rows = DecodeFixture("fetch-le");
    auto states = LoadStates(kFixtures + "/fetch-le.states");
    ASSERT_EQ(rows.size(), states.size());
    unsigned inside = 0, outside = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (states[i].kind != "fetch")
            continue;
        uint32_t address = *states[i].address;
        EXPECT_EQ(rows[i]["Software Address"], Hex("%08X", address));
        if (address < 0x100000)
        {
            ++inside;
            // The text before the note must equal the big-endian listing, which shows that the
            // bytes were put in order before decoding.
            EXPECT_EQ(rows[i][kMnemonic], reference.at(address) + kNote);
        }
        else
        {
            ++outside;
            EXPECT_EQ(rows[i][kMnemonic].find("Exception"), std::string::npos) << rows[i][kMnemonic];
            // The mask 0x27F keeps the bus decoder's bits 0 to 6 and 9, so an instruction class
            // mark does not disturb the comparison.
            EXPECT_EQ(rows[i].Value("Cycle Type") & 0x27Fu, 0x15u);
        }
    }
    // The counts make sure that both sides of the region's end were really visited: the 29 program
    // words inside it and 4 fetches beyond.
    EXPECT_EQ(inside, 29u);
    EXPECT_EQ(outside, 4u);
    // A prefix elsewhere moves the region away from the program.
    auto moved = DecodeFixture("fetch-le", "", {{"Prefix='h00000000'", "Prefix='h00200000'"}});
    ASSERT_EQ(moved.size(), rows.size());
    // With the prefix at 0x200000 the program's first word loses the note, and a row that lay
    // outside before now ends with it.
    EXPECT_EQ(moved[1][kMnemonic], reference.at(0x10000));
    EXPECT_EQ(moved[30][kMnemonic].substr(moved[30][kMnemonic].size() - kNote.size()), kNote);
}

// A read of the tracking address lists the code at the word it read, from the image.
TEST_F(GPCMEndToEnd, TrackingPass)
{
    const auto reference = ReferenceTexts();
    for (const std::string endian : {"BigEndian", "LittleEndian"})
    {
        SCOPED_TRACE(endian);
        // Image words are never byte-swapped, whatever the bus order.
        auto rows = DecodeFixture("tracking", "<EndianMode Endian='" + endian + "'/>");
        // A tracking state may list many lines, so the rows are grouped by state; the pointers
        // refer to rows, which must stay unchanged meanwhile.
        std::map<unsigned, std::vector<const Row*>> byState;
        for (const Row& row : rows)
            byState[row.state].push_back(&row);
        ASSERT_EQ(byState.size(), 5u);

        // copy's body up to its bdnz: six lines, each with its image address.
        const auto& pass = byState[1];
        ASSERT_EQ(pass.size(), 6u);
        for (unsigned k = 0; k < pass.size(); ++k)
        {
            uint32_t address = 0x10054 + 4 * k;
            EXPECT_EQ(pass[k]->line, k);
            EXPECT_EQ((*pass[k])["Software Address"], Hex("%08X", address));
            // Without the five blanks, the operands still start in their column.
            EXPECT_EQ(Words((*pass[k])[kMnemonic]), Words(reference.at(address))) << "line " << k;
            EXPECT_NE((*pass[k])[kMnemonic].substr(0, 1), " ");
        }
        EXPECT_NE(pass[5]->Value("Cycle Type") & 0x400u, 0u);
        EXPECT_EQ(pass[4]->Value("Cycle Type") & 0x400u, 0u);
        EXPECT_EQ(pass[0]->Value("Cycle Type") & 0x15u, 0x15u);

        // A word the image lacks: lines 0 to 255.
        const auto& missing = byState[3];
        ASSERT_EQ(missing.size(), 256u);
        for (unsigned k = 0; k < missing.size(); ++k)
            EXPECT_EQ((*missing[k])[kMnemonic],
                      " Data not found in image file at " + Hex("%X", 0x200000 + 4 * k));
        EXPECT_EQ((*missing[0])["Software Address"], "00001ABC");
        EXPECT_EQ((*missing[1])["Software Address"], "");
        ASSERT_EQ(byState[4].size(), 1u);
        // Another address decodes its own bus word, in the bus's byte order.
        if (endian == "BigEndian")
            EXPECT_EQ((*byState[4][0])[kMnemonic], "     b             0x1ac0");
        else
            EXPECT_EQ((*byState[4][0])[kMnemonic].find(" b "), std::string::npos);
    }

    // A host that grants no more lines ends the pass.
    auto rows = Decode(kFixtures + "/tracking.csv", Setup("tracking"), {"--last-line", "3"});
    unsigned lines = 0;
    for (const Row& row : rows)
        lines += row.state == 3;
    EXPECT_EQ(lines, 4u);
    // Without the image the state decodes its own word.
    auto plain = DecodeFixture("tracking", "", {{"<ImageFile Enable='T'", "<ImageFile Enable='F'"}});
    // One row per state: with the image switched off no pass is started, and state 1 shows its own
    // bus address again.
    ASSERT_EQ(plain.size(), 5u);
    EXPECT_EQ(plain[1]["Software Address"], "00001ABC");
}

// A host whose sample reads fail gets the five blanks and nothing of an earlier state.
// The interface of every write to a line after line 0 (a tracking pass's): the second one, when
// the host offers it, for the Software Address and for the Cycle Type copies alike.
TEST_F(GPCMEndToEnd, TrackingLinesGoThroughTheSecondInterface)
{
    lahost::HostOptions options;
    options.messageStream = nullptr;
    options.progress = lahost::HostOptions::Progress::Never;
    // Host::Calls is read after decoding, so the host has to record each call.
    options.record = true;
    lahost::Capture capture;
    std::string error;
    ASSERT_TRUE(lahost::ParseCaptureText(Slurp(kFixtures + "/tracking.csv"), "tracking.csv", capture, error));
    lahost::Host host(std::move(capture), options);
    // A set is enough here, since the question is which interfaces were used for which labels and
    // not how often.
    std::set<std::pair<DWORD, lahost::HostInterface>> writes;
    {
        lahost::AddIn addin(host);
        ASSERT_TRUE(addin.Load(LAHOST_DIR "/LocalBusInverseAssembler.so", nullptr, error)) << error;
        ASSERT_TRUE(addin.Connect(false, error)) << error;
        ASSERT_TRUE(addin.SetProperties(Utf8ToUtf16(Slurp(Setup("tracking"))), error)) << error;
        ASSERT_TRUE(addin.DecodeAll(error)) << error;
        for (const lahost::RecordedCall& call : host.Calls())
        {
            if (call.name == std::string_view("SetLabelValue32") && call.args[3] > 0)
                writes.insert({static_cast<DWORD>(call.args[0]), call.iface});
        }
        ASSERT_TRUE(addin.Close(error)) << error;
    }
    using I = lahost::HostInterface;
    // Exact equality matters: a single write through the first interface would add a third entry
    // and fail.
    EXPECT_EQ(writes, (std::set<std::pair<DWORD, I>>{{host.LabelHandle(u"Software Address"), I::System2},
                                                     {host.LabelHandle(u"Cycle Type"), I::System2}}));
}

TEST_F(GPCMEndToEnd, FailedReadsDecodeNothing)
{
    auto rows = Decode(kFixtures + "/fetch-32.csv", Setup("fetch-32"), {"--fail", "GetLabelValue32"});
    // The loop below would pass on an empty listing, so the rows must be there even though every
    // read failed.
    ASSERT_FALSE(rows.empty());
    for (const Row& row : rows)
    {
        EXPECT_EQ(row[kMnemonic], "     ") << row.state;
        EXPECT_EQ(row["Software Address"], "") << row.state;
    }
}

TEST_F(GPCMEndToEnd, ConnectRefusesWrongLabels)
{
    // The number after a colon in the header is the label's channel count, and leaving a name out
    // takes the label away. The extra arguments make the host refuse to create a label that the
    // add-in asks for.
    struct Case
    {
        std::string header;
        std::vector<std::string> more;
        std::string message;
    } cases[] = {
        {"ADDR:16,DATA,STAT:21", {}, "Incorrect channel count in 'Address' label; expecting 32"},
        {"ADDR:4,DATA,STAT:21", {}, "Incorrect channel count in 'Address' label; expecting 32"},
        {"ADDR,DATA:5,STAT:21", {}, "Incorrect channel count  in 'Data' label; expecting 32 or 5"},
        {"ADDR,DATA,STAT:25", {}, "Incorrect channel count in 'Status' label; expecting 21"},
        {"ADDR,DATA,STAT:20", {}, "Incorrect channel count in 'Status' label; expecting 21"},
        {"DATA,STAT:21", {}, "Could not attach to 'ADDR' label"},
        {"ADDR,STAT:21", {}, "Could not attach to 'Data' label"},
        {"ADDR,DATA", {}, "Could not attach to 'Status' label"},
        {"ADDR,DATA,STAT:21",
         {"--refuse-label", "Software Address"},
         "Could not create 'Software Address' label"},
        {"ADDR,DATA,STAT:21",
         {"--refuse-label", "Motorola Power QUICC III Inverse Assembly"},
         "Could not create 'Motorola Power QUICC III Inverse Assembly' label"},
        {"ADDR,DATA,STAT:21", {"--refuse-label", "Cycle Type"}, "Could not create 'Cycle Type' label"},
    };
    for (const Case& c : cases)
    {
        // The capture needs one value per column, so each comma in the header adds another "1":
        // "ADDR,DATA" gives "1,1".
        std::string values = "1";
        for (char ch : c.header)
            values += ch == ',' ? ",1" : "";
        std::string capture = Write("refused.csv", c.header + "\n" + values + "\n");
        std::vector<std::string> args{"decode", "--addin", "gpcm"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        args.push_back(capture);
        Result r = Run(args);
        EXPECT_EQ(r.status, 1) << c.header;
        EXPECT_EQ(r.out, "") << c.header;
        // The add-in's message comes first and lahost's own line second, with nothing else; the
        // spelling and the double blank in the data message are part of the comparison.
        EXPECT_EQ(r.err, "error: " + c.message + "\nlahost: the add-in refused to connect\n") << c.header;
    }
    // The widths it takes: STAT 21 or 32, ADDR 32 or 5.
    for (const char* header : {"ADDR,DATA,STAT:32", "ADDR:5,DATA,STAT:21"})
    {
        // These captures run without a setup, so only the channel counts decide whether the add-in
        // accepts them.
        Result r = Run({"decode", "--addin", "gpcm", Write("taken.csv", std::string(header) + "\n1,2,3\n")});
        EXPECT_EQ(r.status, 0) << header << r.err;
    }
    // A menu item the host refuses fails the connect without a message.
    Result r = Run({"decode", "--addin", "gpcm", "--fail", "CreateMenuItem",
                    Write("menu.csv", "ADDR,DATA,STAT:21\n1,2,3\n")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lahost: the add-in refused to connect\n");
}

// Queries answer the exact documents; what a query answers, set again, changes nothing.
TEST_F(GPCMEndToEnd, QueriesAndSetProperties)
{
    Result all = Run({"query", "--addin", "gpcm", "GetAllSetup"});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, Slurp(kFixtures + "/query-default.xml"));
    Result props = Run({"query", "--addin", "gpcm", "GetProperties"});
    EXPECT_EQ(props.out, all.out);
    // Each section query answers its section of the whole, in a Properties element of its own.
    std::string sections;
    // The order must be that of the sections in the full document, because the pieces are joined
    // and compared with it below.
    for (const char* name : {"GetMemoryMap", "GetDecodingOptions", "GetOpcodeSource"})
    {
        Result one = Run({"query", "--addin", "gpcm", name});
        ASSERT_EQ(one.status, 0) << name;
        const std::string head = "<Properties>\r\n", tail = "</Properties>\r\n";
        ASSERT_EQ(one.out.substr(0, head.size()), head) << name;
        ASSERT_EQ(one.out.substr(one.out.size() - tail.size()), tail) << name;
        // Cuts out what lies between the opening and closing Properties lines, which were checked
        // just above.
        sections += one.out.substr(head.size(), one.out.size() - head.size() - tail.size());
    }
    EXPECT_EQ("<Properties>\r\n" + sections + "</Properties>\r\n", all.out);

    Result unknown = Run({"query", "--addin", "gpcm", "GetAddressConversionTool"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.out, "");
    // rfind from position 0 tests only how the text begins, so lahost may print more after the
    // message.
    EXPECT_EQ(unknown.err.rfind("error: Unsupported query: \"GetAddressConversionTool\"\n", 0), 0u)
        << unknown.err;

    // A setup that changes every section, answered as the committed document and stable when
    // set again.
    std::string rich =
        Write("rich.xml", "<Properties><MemoryMap>"
                          "<ChipSelect Number='5' BankEnabled='On' MemWidth='8'/>"
                          "<ChipSelect Number='0' MemWidth='16'/>"
                          "<ChipSelect Number='2' BankEnabled='On'/>"
                          "</MemoryMap><DecodingOptions>"
                          "<ExternalBus Cache='On' TrackingAddress='h00001abc' BackState='h00000040'/>"
                          "<SimplifiedMnemonics Enable='T' Branch='T' Trap='T'/>"
                          "<ExceptionDecoding Prefix_Enb='On' Prefix='hfff00000'/>"
                          "<EndianMode Endian='LittleEndian'/>"
                          "</DecodingOptions><OpcodeSource>"
                          "<ImageFile Enable='T' Filename='" +
                              kExamples +
                              "/gpcm-program-be.elf'/>"
                              "<ImageRelocation Enable='T' RelocatedBaseAddress='-4096' NegativeOffset='T'/>"
                              "</OpcodeSource></Properties>");
    // The input lists chip selects 5, 0 and 2 out of order and leaves attributes out; the answer
    // must still be the complete document in its fixed form.
    Result set = Run({"query", "--addin", "gpcm", "--setup", rich, "GetAllSetup"});
    ASSERT_EQ(set.status, 0) << set.err;
    std::string expected = Slurp(kFixtures + "/query-rich.xml");
    // Each round looks from the start and replaces the 10 characters of the marker until none is
    // left.
    for (size_t at; (at = expected.find("@EXAMPLES@")) != std::string::npos;)
        expected.replace(at, 10, kExamples);
    EXPECT_EQ(set.out, expected);
    // Both the default and the changed document must come back byte for byte, so nothing is lost
    // or reformatted between writing and reading.
    for (const std::string& document : {all.out, set.out})
    {
        Result again =
            Run({"query", "--addin", "gpcm", "--setup", Write("again.xml", document), "GetAllSetup"});
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.out, document);
    }

    // Chip selects run from 0 to 7, so 8 and -1 lie just outside at either end. The first text is
    // cut off and already fails as XML, with a message of its own.
    struct Refusal
    {
        std::string xml;
        std::string message;
    } refusals[] = {
        {"<Properties><MemoryMap>", "XML string is not well formed."},
        {"<Properties><MemoryMap><ChipSelect Number='8' BankEnabled='On'/></MemoryMap></Properties>",
         "Failed to parse Properties"},
        {"<Properties><MemoryMap><ChipSelect Number='-1'/></MemoryMap></Properties>",
         "Failed to parse Properties"},
    };
    for (const Refusal& c : refusals)
    {
        std::string path = Write("refused.xml", c.xml);
        Result r = Run({"query", "--addin", "gpcm", "--setup", path, "GetAllSetup"});
        EXPECT_EQ(r.status, 1) << c.xml;
        EXPECT_EQ(r.out, "") << c.xml;
        EXPECT_EQ(r.err.rfind("error: " + c.message + "\n", 0), 0u) << r.err;
    }
}

// The setup travels as named values: saved after a decode, restored into a new instance.
TEST_F(GPCMEndToEnd, NamedValuesSaveAndRestore)
{
    // Values unlike the defaults are chosen so that a setting missing from the save would show in
    // the restored listing or query.
    std::string setup =
        Setup("widths", "<ExternalBus Cache='Off' TrackingAddress='h00001234' BackState='h00000020'/>"
                        "<SimplifiedMnemonics Enable='T' Compare='T'/>"
                        "<ExceptionDecoding Prefix_Enb='On' Prefix='h12345678'/>"
                        "<EndianMode Endian='LittleEndian'/>");
    std::string saved = (dir / "saved.nv").string();
    std::string capture = kFixtures + "/widths.csv";
    Result first =
        Run({"decode", "--addin", "gpcm", "--setup", setup, "--save", saved, "--format", "csv", capture});
    ASSERT_EQ(first.status, 0) << first.err;
    std::string nv = Slurp(saved);
    // Each line is looked for with its type, name, value and line end, so 0x1 cannot match the
    // start of 0x12. The simplified-mnemonic switches share one number: Enable and Compare
    // together are saved as 0x9.
    for (const char* line :
         {"u32 GPCMBackState = 0x20\n", "u32 GPCMTrackingAGPCMess = 0x1234\n", "u32 GPCMEndianMode = 0x1\n",
          "u32 GPCMExceptionAGPCM = 0x12345678\n", "bool GPCMExceptionEnable = 1\n",
          "u32 GPCMSimpleMnem = 0x9\n", "bool GPCMCacheModeEnable = 0\n", "bool GPCMDateMemEnable = 0\n",
          "bool GPCMChipSelectEnable0 = 0\n", "bool GPCMChipSelectEnable2 = 1\n",
          "u32 GPCMMemoryWidth1 = 0x0\n", "u32 GPCMMemoryWidth2 = 0x1\n", "u32 GPCMMemoryWidth3 = 0x2\n",
          "bool MuxMode = 0\n", "u32 AddrLabelHandle = 0x1\n", "u32 TagLabelHandle = 0x6\n",
          "u32 MemoryMapMenuHandle = 0x1\n", "u32 OpcodeMenuHandle = 0x3\n",
          "string AddInInstanceName = \"\"\n"})
        EXPECT_NE(nv.find(line), std::string::npos) << line << nv;

    // No setup is given this time, so an equal listing shows that the named values alone carry
    // everything the decode needs.
    Result restored = Run({"decode", "--addin", "gpcm", "--restore", saved, "--format", "csv", capture});
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(restored.out, first.out);
    // The full setup is compared as well, since a setting that this capture never uses would not
    // show in the listing.
    Result a = Run({"query", "--addin", "gpcm", "--setup", setup, "GetAllSetup"});
    Result b = Run({"query", "--addin", "gpcm", "--restore", saved, "GetAllSetup"});
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.out, a.out);

    // Multiplexed mode comes back from the saved setup with the labels.
    std::string muxSaved = (dir / "mux.nv").string();
    Result mux = Run({"decode", "--addin", "gpcm", "--setup", Setup("mux"), "--save", muxSaved, "--format",
                      "csv", kFixtures + "/mux.csv"});
    ASSERT_EQ(mux.status, 0) << mux.err;
    EXPECT_NE(Slurp(muxSaved).find("bool MuxMode = 1\n"), std::string::npos);
    Result muxAgain =
        Run({"decode", "--addin", "gpcm", "--restore", muxSaved, "--format", "csv", kFixtures + "/mux.csv"});
    EXPECT_EQ(muxAgain.status, 0) << muxAgain.err;
    EXPECT_EQ(muxAgain.out, mux.out);
}

// Both deliverables in one process, each over its own host: neither sees the other's state.
TEST(GPCMAndDDRTogether, BothDeliverablesDecodeInOneProcess)
{
    // The number of live strings is taken before anything is loaded and compared at the very end,
    // so a string left behind by either add-in or host fails the test.
    const long bstrs = QxLiveBstrCount();
    lahost::HostOptions quiet;
    quiet.messageStream = nullptr;
    quiet.progress = lahost::HostOptions::Progress::Never;
    auto load = [](const std::string& path)
    {
        lahost::Capture c;
        std::string error;
        EXPECT_TRUE(lahost::ParseCaptureText(Slurp(path), path, c, error)) << error;
        return c;
    };
    // The hosts are declared outside the block below, so they outlive the add-ins and can still be
    // asked for reference counts and listings.
    lahost::Host gpcmHost(load(kExamples + "/gpcm-example.csv"), quiet);
    lahost::Host ddrHost(load(kExamples + "/ddr-example.csv"), quiet);
    {
        lahost::AddIn gpcm(gpcmHost), ddr(ddrHost);
        std::string error;
        ASSERT_TRUE(gpcm.Load(LAHOST_DIR "/LocalBusInverseAssembler.so", nullptr, error)) << error;
        ASSERT_TRUE(ddr.Load(LAHOST_DIR "/MemoryBusInverseAssembler.so", nullptr, error)) << error;
        ASSERT_TRUE(gpcm.Connect(false, error)) << error;
        ASSERT_TRUE(ddr.Connect(false, error)) << error;
        ASSERT_TRUE(gpcm.SetProperties(Utf8ToUtf16(Slurp(kExamples + "/gpcm-setup.xml")), error)) << error;
        ASSERT_TRUE(ddr.SetProperties(Utf8ToUtf16(Slurp(kExamples + "/ddr-setup.xml")), error)) << error;
        // Interleaved state by state, so that any state shared between the two would show.
        const size_t states = std::max(gpcmHost.StateCount(), ddrHost.StateCount());
        for (size_t s = 0; s < states; ++s)
        {
            // The captures may differ in length; the shorter one simply stops while the other goes
            // on.
            if (s < gpcmHost.StateCount())
            {
                // The host's current state must be set before each call, because DecodeState takes
                // no state number itself.
                gpcmHost.SetCurrentState(s);
                EXPECT_EQ(gpcm.Object()->DecodeState(), S_OK);
            }
            if (s < ddrHost.StateCount())
            {
                ddrHost.SetCurrentState(s);
                EXPECT_EQ(ddr.Object()->DecodeState(), S_OK);
            }
        }
        std::u16string gpcmAnswer, ddrAnswer;
        EXPECT_TRUE(gpcm.Query(u"GetMemoryMap", gpcmAnswer, error)) << error;
        // MemWidth belongs to the local-bus setup only. Finding it here and not in the other
        // answer shows that each add-in kept its own settings.
        EXPECT_NE(gpcmAnswer.find(u"<ChipSelect Number='0' BankEnabled='On' MemWidth='16'/>"),
                  std::u16string::npos);
        EXPECT_NE(gpcmAnswer.find(u"<ChipSelect Number='7'"), std::u16string::npos);
        EXPECT_TRUE(ddr.Query(u"GetAllSetup", ddrAnswer, error)) << error;
        EXPECT_EQ(ddrAnswer.find(u"MemWidth"), std::u16string::npos);
        EXPECT_TRUE(gpcm.Close(error)) << error;
        EXPECT_TRUE(ddr.Close(error)) << error;
    }
    // Once closed, neither add-in may still hold a reference to its host.
    EXPECT_EQ(gpcmHost.ReferenceCount(), 0);
    EXPECT_EQ(ddrHost.ReferenceCount(), 0);

    // The in-process listing is the one lahost prints.
    lahost::ListingOptions csv;
    // ParseListing understands only the CSV form, so the format is chosen explicitly.
    csv.format = lahost::ListingOptions::Format::Csv;
    auto rows = ParseListing(lahost::ListingText(gpcmHost, csv));
    // No reference map is passed, so fetches are checked for address, marks and layout but not for
    // their instruction text.
    CompareWithModel("example in process", rows, LoadStates(kExamples + "/gpcm-example.states"), nullptr);
    auto ddrRows = ParseListing(lahost::ListingText(ddrHost, csv));
    ASSERT_FALSE(ddrRows.empty());
    // This column exists only in the DDR listing's own labels, a sign that the second host was
    // served by the right add-in.
    EXPECT_EQ(ddrRows[0].cells.count("DDR_TAG"), 1u);
    EXPECT_EQ(QxLiveBstrCount(), bstrs);
}
