// The memory-bus deliverable end to end: synthesised captures decoded through the host library,
// every beat checked against the address and kind the bus model drove.
#include "e2e_support.h"

#include <map>
#include <set>

using namespace ddre2e;

namespace
{

const std::string kBlanks = "     ";
const std::string kIdleText = kBlanks + "  idle ";
const std::string kNote = " (Exception vector) ";
const std::string kSearchLimit = "Search limit reached: increase value to increase disassembly accuracy";

// The write text of a beat by its lane mask (a set bit: lane not written).
std::string WriteText(uint32_t stat, uint32_t ms, uint32_t ls)
{
    struct Lanes
    {
        uint32_t mask;
        const char* size;
        bool low;
        int shift, digits;
    };
    static const Lanes kLanes[] = {
        {0x0F, "word       ", false, 0, 8},  {0xF0, "word       ", true, 0, 8},
        {0x3F, "half-word  ", false, 16, 4}, {0xCF, "half-word  ", false, 0, 4},
        {0xF3, "half-word  ", true, 16, 4},  {0xFC, "half-word  ", true, 0, 4},
        {0x7F, "byte       ", false, 24, 2}, {0xBF, "byte       ", false, 16, 2},
        {0xDF, "byte       ", false, 8, 2},  {0xEF, "byte       ", false, 0, 2},
        {0xF7, "byte       ", true, 24, 2},  {0xFB, "byte       ", true, 16, 2},
        {0xFD, "byte       ", true, 8, 2},   {0xFE, "byte       ", true, 0, 2},
    };
    std::string text = kBlanks + "  mem write ";
    uint32_t mask = stat & 0xFF;
    if (mask == 0)
        return text + "double-word 0x" + Hex8(ms) + "  0x" + Hex8(ls);
    for (const Lanes& l : kLanes)
    {
        if (l.mask == mask)
        {
            uint32_t value = ((l.low ? ls : ms) >> l.shift) & ((1ull << (l.digits * 4)) - 1);
            return text + l.size + " 0x" + Hex8(value).substr(8 - l.digits);
        }
    }
    return text + "ignored";
}

struct Expect
{
    const char* capture; // and its .beats
    const char* setup;
    bool exceptionNote; // instruction lines carry the note
};

// Every beat the model drove gets its address, marks and text; every other state reads idle.
void CheckListing(const Session& s, const std::vector<Beat>& beats, const Expect& e)
{
    std::map<size_t, const Beat*> byState;
    for (const Beat& b : beats)
    {
        ASSERT_TRUE(byState.emplace(b.state, &b).second) << "two beats in state " << b.state;
    }
    for (size_t st = 0; st < s.States(); ++st)
    {
        SCOPED_TRACE("state " + std::to_string(st));
        const uint32_t ct = s.CycleType(st);
        auto it = byState.find(st);
        if (it == byState.end())
        {
            EXPECT_EQ(s.Text8(st), kIdleText);
            EXPECT_TRUE(ct & kIdle);
            EXPECT_FALSE(ct & (kRead | kWrite));
            EXPECT_FALSE(s.Value(s.softwareAddress, st).has_value());
            EXPECT_EQ(s.ExtraLines(st), 0u);
            continue;
        }
        const Beat& b = *it->second;
        EXPECT_EQ(s.Value(s.softwareAddress, st), b.address);
        EXPECT_EQ(s.Width(s.softwareAddress, st), 32u);
        EXPECT_FALSE(ct & kIdle);
        if (b.kind == "read")
        {
            EXPECT_EQ(ct & (kData | kRead | kReadHigh | kWrite | kInstruction), kData | kRead | kReadHigh);
            EXPECT_EQ(s.Text8(st), kBlanks + "  mem read  double-word 0x" + Hex8(s.Input(u"R_DATA_MS", st)) +
                                       "  0x" + Hex8(s.Input(u"R_DATA_LS", st)));
            EXPECT_EQ(s.ExtraLines(st), 0u);
        }
        else if (b.kind == "write")
        {
            EXPECT_EQ(ct & (kData | kRead | kWrite | kInstruction), kData | kWrite);
            EXPECT_EQ(s.Text8(st),
                      WriteText(s.Input(u"STAT", st), s.Input(u"W_DATA_MS", st), s.Input(u"W_DATA_LS", st)));
            EXPECT_EQ(s.ExtraLines(st), 0u);
        }
        else
        {
            ASSERT_EQ(b.kind, "fetch");
            EXPECT_EQ(ct & (kData | kRead | kReadHigh | kInstruction | kInstructionHigh),
                      kRead | kReadHigh | kInstruction | kInstructionHigh);
            EXPECT_TRUE(ct & kDecoded);
            EXPECT_TRUE(ct & kClasses) << std::hex << ct;
            EXPECT_TRUE((ct >> 16) & kClasses) << std::hex << ct;
            ASSERT_EQ(s.ExtraLines(st), 1u);
            EXPECT_EQ(s.Value(s.softwareAddress, st, 1), b.address | 4);
            EXPECT_EQ(s.Value(s.cycleType, st, 1), ct >> 16);
            for (unsigned line : {0u, 1u})
            {
                std::string text = s.Text8(st, line);
                EXPECT_EQ(text.rfind(kBlanks, 0), 0u) << text;
                EXPECT_GT(text.size(), kBlanks.size()) << text;
                bool noted = text.size() >= kNote.size() &&
                             text.compare(text.size() - kNote.size(), kNote.size(), kNote) == 0;
                EXPECT_EQ(noted, e.exceptionNote) << text;
            }
        }
    }
}

class Fixtures : public ::testing::TestWithParam<Expect>
{
};

TEST_P(Fixtures, EveryBeatGetsItsAddressMarksAndText)
{
    const Expect& e = GetParam();
    std::string capture = e.capture;
    std::string base = capture.substr(0, capture.size() - 4);
    Session s(capture, e.setup);
    ASSERT_TRUE(s.Ready());
    s.DecodeAll();
    CheckListing(s, ReadBeats(base + ".beats"), e);
}

#define FIX(name) DDR_FIXTURES_DIR "/" name
const Expect kFixtures[] = {
    {FIX("bursts-2-sequential.csv"), FIX("bursts-2-sequential.xml"), false},
    {FIX("bursts-2-interleaved.csv"), FIX("bursts-2-interleaved.xml"), false},
    {FIX("bursts-4-sequential.csv"), FIX("bursts-4-sequential.xml"), false},
    {FIX("bursts-4-interleaved.csv"), FIX("bursts-4-interleaved.xml"), false},
    {FIX("bursts-8-sequential.csv"), FIX("bursts-8-sequential.xml"), false},
    {FIX("bursts-8-interleaved.csv"), FIX("bursts-8-interleaved.xml"), false},
    {FIX("masked-writes.csv"), FIX("masked-writes.xml"), false},
    {FIX("queued.csv"), FIX("queued.xml"), false},
    {FIX("overlap.csv"), FIX("overlap.xml"), false},
    {FIX("burst-terminate.csv"), FIX("burst-terminate.xml"), false},
    {FIX("two-chip-selects.csv"), FIX("two-chip-selects.xml"), false},
    {FIX("msrcid.csv"), FIX("msrcid.xml"), false},
    {FIX("stat-19.csv"), FIX("stat-19.xml"), false},
    {FIX("registered-cas15.csv"), FIX("registered-cas15.xml"), false},
    {FIX("registered-cas20.csv"), FIX("registered-cas20.xml"), false},
    {FIX("registered-cas25.csv"), FIX("registered-cas25.xml"), false},
    {FIX("registered-cas30.csv"), FIX("registered-cas30.xml"), false},
    {FIX("cas30.csv"), FIX("cas30.xml"), false},
    {FIX("fetch-be.csv"), FIX("fetch-be.xml"), true},
    {FIX("fetch-le.csv"), FIX("fetch-le.xml"), true},
    {FIX("fetch-be.csv"), FIX("fetch-be-nonote.xml"), false},
    {FIX("fetch-le.csv"), FIX("fetch-le-nonote.xml"), false},
    {DDR_EXAMPLES_DIR "/ddr-example.csv", DDR_EXAMPLES_DIR "/ddr-setup.xml", false},
};
#undef FIX

INSTANTIATE_TEST_SUITE_P(Captures, Fixtures, ::testing::ValuesIn(kFixtures),
                         [](const auto& info)
                         {
                             std::string name = std::string(info.param.setup);
                             name = name.substr(name.rfind('/') + 1);
                             name = name.substr(0, name.size() - 4);
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Tags worked out by hand from the bus: 0x8 Tagged, 0x4 Command, 0x1 Burst, 0x2 WriteBurst, 0x20
// PendingWrite, 0x200 one queued command, 0x10 with bits 12-29 the row tag (key, row).
TEST(DdrTags, FollowTheBurstsStateByState)
{
    struct Case
    {
        const char* capture;
        const char* setup;
        std::vector<std::pair<size_t, uint32_t>> tags;
    } cases[] = {
        // ACTIVATE row 2; READ at 5; beats 10-13 take the row tag at the first and end at the last.
        {DDR_EXAMPLES_DIR "/ddr-example.csv",
         DDR_EXAMPLES_DIR "/ddr-setup.xml",
         {{1, 0x8},
          {2, 0x00020018},
          {5, 0xD},
          {6, 0x9},
          {10, 0x00020019},
          {12, 0x9},
          {13, 0x8},
          {14, 0x8},
          // a WRITE is a burst at once; its data two states later
          {34, 0xF},
          {35, 0xB},
          {36, 0x0021001B},
          {39, 0x8}}},
        // A second READ while the first waits (8), a WRITE behind a read's beats (21): the counter
        // steps down at the last beat (10, 22), where the queued write takes over.
        {DDR_FIXTURES_DIR "/queued.csv",
         DDR_FIXTURES_DIR "/queued.xml",
         {{4, 0xD},
          {8, 0x20D},
          {9, 0x209},
          {10, 0x9},
          {11, 0x00001019},
          {14, 0x8},
          {21, 0x22D},
          {22, 0xB},
          {23, 0x0000101B},
          {26, 0x8}}},
        // The ACTIVATE of bank 1 in the first beat of bank 0 keeps its own row, not the one that
        // beat's search found; bank 1's READ comes with bank 0's last beat, and its first beat
        // finds the row.
        {DDR_FIXTURES_DIR "/overlap.csv",
         DDR_FIXTURES_DIR "/overlap.xml",
         {{1, 0x03210018},
          {7, 0x06541019},
          {8, 0x9},
          {10, 0xD},
          {13, 0x06541019},
          {17, 0x8},
          {21, 0x03210019}}},
        // BURST TERMINATE at 7 ends the read at 10, three states later; the one at 14 ends the write
        // at 16, two later.
        {DDR_FIXTURES_DIR "/burst-terminate.csv",
         DDR_FIXTURES_DIR "/burst-terminate.xml",
         {{7, 0x1019}, {9, 0x9}, {10, 0x8}, {12, 0xF}, {15, 0xB}, {16, 0x8}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.capture);
        Session s(c.capture, c.setup);
        ASSERT_TRUE(s.Ready());
        s.DecodeAll();
        for (auto [state, tag] : c.tags)
            EXPECT_EQ(s.Value(s.tag, state), tag) << "state " << state;
    }
}

TEST(DdrDriver, NoChipSelectEnabledShowsOnlyTheNotice)
{
    Session s(DDR_FIXTURES_DIR "/queued.csv", DDR_FIXTURES_DIR "/no-chip-select.xml");
    ASSERT_TRUE(s.Ready());
    s.DecodeAll();
    for (size_t st = 0; st < s.States(); ++st)
    {
        SCOPED_TRACE(st);
        EXPECT_EQ(s.Text8(st), "No Chip Selects Enabled - See DDRBus Options");
        EXPECT_EQ(s.CycleType(st), kIdle);
        // The bus decoder never ran.
        EXPECT_FALSE(s.Touched(s.tag, st));
        EXPECT_FALSE(s.Touched(s.softwareAddress, st));
    }
}

// The row search examines BackState - 1 states before the command: an ACTIVATE three states
// before the READ needs BackState 4; BackState 0 and 1 search no state at all. A READ of a row
// opened before the capture never finds one.
TEST(DdrDriver, SearchLimitShowsTheNoticeAndEndsTheBurst)
{
    std::vector<Beat> beats = ReadBeats(DDR_FIXTURES_DIR "/search-limit.beats");
    ASSERT_EQ(beats.size(), 8u);
    const std::vector<Beat> unreachable(beats.begin(), beats.begin() + 4),
        reachable(beats.begin() + 4, beats.end());
    for (const char* setup :
         {"search-limit.xml", "search-limit-wide.xml", "search-limit-0.xml", "search-limit-1.xml"})
    {
        SCOPED_TRACE(setup);
        const bool wide = std::string(setup) == "search-limit-wide.xml";
        Session s(DDR_FIXTURES_DIR "/search-limit.csv", Fixture(setup));
        ASSERT_TRUE(s.Ready());
        s.DecodeAll();
        std::vector<const std::vector<Beat>*> limited{&unreachable};
        if (!wide)
            limited.push_back(&reachable);
        for (const auto* burst : limited)
        {
            size_t first = burst->front().state;
            EXPECT_EQ(s.Text8(first), kSearchLimit);
            EXPECT_TRUE(s.CycleType(first) & kIdle);
            EXPECT_FALSE(s.Value(s.softwareAddress, first).has_value());
            EXPECT_EQ(s.Width(s.softwareAddress, first), 0u);
            // The burst ended at its first beat: the rest are idle.
            for (size_t i = 1; i < burst->size(); ++i)
            {
                EXPECT_EQ(s.Text8((*burst)[i].state), kIdleText);
                EXPECT_FALSE(s.Value(s.softwareAddress, (*burst)[i].state).has_value());
            }
        }
        if (wide)
        {
            for (const Beat& b : reachable)
            {
                EXPECT_EQ(s.Value(s.softwareAddress, b.state), b.address);
                EXPECT_EQ(s.Text8(b.state).find("  mem read  double-word"), kBlanks.size());
            }
        }
    }
}

// A row search with a limit far beyond the capture ends where the capture begins.
TEST(DdrDriver, HugeSearchLimitEndsAtTheCaptureStart)
{
    std::u16string setup = SetupText(Fixture("search-limit.xml"));
    const std::u16string limit = u"BackState='h00000003'";
    size_t at = setup.find(limit);
    ASSERT_NE(at, std::u16string::npos);
    setup.replace(at, limit.size(), u"BackState='hffffffff'");
    lahost::Capture capture;
    std::string error;
    ASSERT_TRUE(lahost::ReadCaptureFile(Fixture("search-limit.csv"), capture, error)) << error;
    Session s(std::move(capture), setup);
    ASSERT_TRUE(s.Ready());
    s.DecodeAll();
    std::vector<Beat> beats = ReadBeats(Fixture("search-limit.beats"));
    // The row opened before the capture is not found; the later one is.
    EXPECT_EQ(s.Text8(beats.front().state), kSearchLimit);
    EXPECT_EQ(s.Value(s.softwareAddress, beats.back().state), beats.back().address);
}

// What a decode left, line by line, for comparing two decodes.
struct Row
{
    size_t state;
    unsigned line;
    std::string text;
    std::optional<uint32_t> address;
    uint32_t cycleType;
    uint32_t readDataMS;
    bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Row& r)
{
    return o << r.state << "." << r.line << " \"" << r.text << "\" " << Hex8(r.address.value_or(1)) << " "
             << Hex8(r.cycleType);
}

std::vector<Row> Decoded(const std::string& capture, const std::string& setup,
                         lahost::HostOptions o = Quiet())
{
    Session s(capture, setup, o);
    EXPECT_TRUE(s.Ready());
    s.DecodeAll();
    std::vector<Row> rows;
    for (size_t st = 0; st < s.States(); ++st)
        for (unsigned line = 0; line <= s.ExtraLines(st); ++line)
            rows.push_back({st, line, s.Text8(st, line), s.Value(s.softwareAddress, st, line),
                            s.CycleType(st, line), line == 0 ? s.Input(u"R_DATA_MS", st) : 0});
    return rows;
}

// Both byte orders of the same program decode to the same lines, marks and addresses.
TEST(DdrDriver, LittleEndianFetchesDecodeAsTheirBigEndianTwins)
{
    std::vector<Row> be = Decoded(DDR_FIXTURES_DIR "/fetch-be.csv", DDR_FIXTURES_DIR "/fetch-be.xml");
    std::vector<Row> le = Decoded(DDR_FIXTURES_DIR "/fetch-le.csv", DDR_FIXTURES_DIR "/fetch-le.xml");
    ASSERT_EQ(be.size(), le.size());
    size_t fetches = 0;
    for (size_t i = 0; i < be.size(); ++i)
    {
        if (be[i].line == 1)
            ++fetches;
        // The words on the bus are each other's byte reversal.
        EXPECT_EQ(le[i].readDataMS, __builtin_bswap32(be[i].readDataMS));
        le[i].readDataMS = be[i].readDataMS;
        EXPECT_EQ(be[i], le[i]);
    }
    EXPECT_EQ(fetches, 16u);
    // The branches at 0x10008 decode already: a call to main, the endless loop.
    auto at = [&](size_t state, unsigned line)
    {
        for (const Row& r : be)
            if (r.state == state && r.line == line)
                return r.text;
        return std::string();
    };
    EXPECT_EQ(at(9, 0).rfind(kBlanks + "bl", 0), 0u) << at(9, 0);
    EXPECT_NE(at(9, 0).find("0x10010"), std::string::npos) << at(9, 0);
    EXPECT_EQ(at(9, 1).rfind(kBlanks + "b ", 0), 0u) << at(9, 1);
    EXPECT_NE(at(9, 1).find("0x1000c"), std::string::npos) << at(9, 1);
}

// A host that grants no line beyond 0 gets line 0 of every instruction beat and nothing else.
TEST(DdrDriver, RefusedAddLineKeepsLineZero)
{
    lahost::HostOptions limited = Quiet();
    limited.lastLine = 0;
    std::vector<Row> full = Decoded(DDR_FIXTURES_DIR "/fetch-be.csv", DDR_FIXTURES_DIR "/fetch-be.xml");
    std::vector<Row> cut =
        Decoded(DDR_FIXTURES_DIR "/fetch-be.csv", DDR_FIXTURES_DIR "/fetch-be.xml", limited);
    std::vector<Row> lineZero;
    for (const Row& r : full)
        if (r.line == 0)
            lineZero.push_back(r);
    EXPECT_LT(lineZero.size(), full.size());
    EXPECT_EQ(cut, lineZero);
}

// Tracking: the three reads of the tracking address name code at 0x10010 (main, up to its call),
// 0x10058 (copy's loop, up to bdnz) and 0x200000 (not in the image); the fourth beat, from
// another address, is an ordinary fetch.
struct TrackedPass
{
    size_t state;
    uint32_t start;
    unsigned lines;
    const char* branch; // the last line's mnemonic and target; null: no word found
};
const TrackedPass kPasses[] = {
    {8, 0x10010, 11, "bl"},
    {9, 0x10058, 5, "bc"}, // bdnz 0x10060: relative to its own address, 0x10068
    {10, 0x200000, 256, nullptr},
};
const char* const kTargets[] = {"0x10054", "0x10060"};

TEST(DdrTracking, PassesFollowTheImageToTheFirstBranch)
{
    std::vector<std::vector<std::string>> listings;
    for (const char* setup : {"tracking-elf.xml", "tracking-srec.xml"})
    {
        SCOPED_TRACE(setup);
        Session s(DDR_FIXTURES_DIR "/tracking.csv", Fixture(setup));
        ASSERT_TRUE(s.Ready());
        s.DecodeAll();
        for (const TrackedPass& p : kPasses)
        {
            SCOPED_TRACE("state " + std::to_string(p.state));
            ASSERT_EQ(s.ExtraLines(p.state), p.lines);
            // The state's own line shows nothing of the driver's; its address is the bus's.
            EXPECT_EQ(s.Text(p.state), std::nullopt);
            EXPECT_EQ(s.Input(u"R_DATA_LS", p.state), p.start);
            const uint32_t ct = s.CycleType(p.state);
            EXPECT_EQ(ct & (kRead | kInstruction), kRead | kInstruction);
            uint32_t gathered = 0;
            for (unsigned line = 1; line <= p.lines; ++line)
            {
                const uint32_t address = p.start + 4 * (line - 1);
                std::string text = s.Text8(p.state, line);
                if (!p.branch)
                {
                    char expected[64];
                    std::snprintf(expected, sizeof expected, " Data not found in image file at %X", address);
                    EXPECT_EQ(text, expected);
                    EXPECT_FALSE(s.Touched(s.softwareAddress, p.state, line));
                    EXPECT_FALSE(s.Touched(s.cycleType, p.state, line));
                    continue;
                }
                // No blanks before the mnemonic on tracking lines.
                EXPECT_NE(text.substr(0, 1), " ") << text;
                EXPECT_EQ(s.Value(s.softwareAddress, p.state, line), address);
                // Each line carries the marks gathered so far: they only grow, up to the state's own.
                const uint32_t marks = s.Value(s.cycleType, p.state, line).value_or(0);
                EXPECT_EQ(marks & gathered, gathered) << line;
                EXPECT_EQ(marks & ct, marks) << line;
                gathered = marks;
                if (line == p.lines)
                {
                    EXPECT_EQ(marks, ct);
                    EXPECT_EQ(text.rfind(p.branch, 0), 0u) << text;
                    EXPECT_NE(text.find(kTargets[&p - kPasses]), std::string::npos) << text;
                }
            }
            if (p.branch)
                EXPECT_TRUE(ct & kBranch);
            else
                EXPECT_FALSE(ct & kBranch);
        }
        // The fourth beat is no tracking read: two words on lines 0 and 1.
        EXPECT_EQ(s.ExtraLines(11), 1u);
        EXPECT_EQ(s.Value(s.softwareAddress, 11, 1), 0x1F18u | 4);
        std::vector<std::string> listing;
        for (size_t st = 0; st < s.States(); ++st)
            for (unsigned line = 0; line <= s.ExtraLines(st); ++line)
                listing.push_back(s.Text8(st, line) + "|" +
                                  Hex8(s.Value(s.softwareAddress, st, line).value_or(1)) + "|" +
                                  Hex8(s.CycleType(st, line)));
        listings.push_back(listing);
    }
    // The ELF and the S-record hold the same code.
    EXPECT_EQ(listings[0], listings[1]);
}

// The interface of every write to a line after line 0: the second word's and the Cycle Type copies
// always through IqxAnalysisSystem, a tracking line's Software Address through the second one.
TEST(DdrTracking, LaterLinesGoThroughTheirInterfaces)
{
    lahost::HostOptions options = Quiet();
    options.record = true;
    Session s(DDR_FIXTURES_DIR "/tracking.csv", Fixture("tracking-elf.xml"), options);
    ASSERT_TRUE(s.Ready());
    s.DecodeAll();
    std::set<std::pair<DWORD, lahost::HostInterface>> writes;
    for (const lahost::RecordedCall& call : s.host->Calls())
    {
        if (call.name == std::string_view("SetLabelValue32") && call.args[3] > 0)
            writes.insert({static_cast<DWORD>(call.args[0]), call.iface});
    }
    using I = lahost::HostInterface;
    EXPECT_EQ(writes, (std::set<std::pair<DWORD, I>>{{s.softwareAddress, I::System},
                                                     {s.softwareAddress, I::System2},
                                                     {s.cycleType, I::System}}));
}

// A host that refuses AddLine ends a tracking pass at the line it refused.
TEST(DdrTracking, RefusedAddLineEndsThePass)
{
    for (unsigned last : {0u, 2u})
    {
        SCOPED_TRACE(last);
        lahost::HostOptions o = Quiet();
        o.lastLine = last;
        o.record = true;
        Session s(DDR_FIXTURES_DIR "/tracking.csv", Fixture("tracking-elf.xml"), o);
        ASSERT_TRUE(s.Ready());
        s.host->ClearRecording();
        s.DecodeAll();
        // Each pass asks once more than it is granted and then stops; the fourth beat asks once.
        size_t asked = 0;
        for (const lahost::RecordedCall& c : s.host->Calls())
            asked += std::string(c.name) == "AddLine";
        EXPECT_EQ(asked, 3 * (last + 1) + 1);
        for (const TrackedPass& p : kPasses)
        {
            EXPECT_EQ(s.ExtraLines(p.state), last);
            for (unsigned line = 1; line <= last; ++line)
                EXPECT_EQ(s.Value(s.softwareAddress, p.state, line).value_or(p.start + 4 * (line - 1)),
                          p.start + 4 * (line - 1));
        }
        EXPECT_EQ(s.ExtraLines(11), std::min(last, 1u));
    }
}

// Hand-made bus of chip select 0 (13 row, 10 column bits), CAS latency 1.5 (read distance 3),
// bursts of two: ACTIVATE row 0x123 of bank 1 at 0, READ of column 0x10 at 3, beats at 6 and 7;
// ACTIVATE row 0x2AB of the same bank at 10, READ of column 0x20 at 13, beats at 16 and 17.
const char* const kTwoRows = "State,ADDR:14,R_DATA_LS,R_DATA_MS,W_DATA_LS,W_DATA_MS,STAT:25\n"
                             "0,0123,0,0,0,0,0039BFF\n"
                             "1,0000,0,0,0,0,003F8FF\n"
                             "2,0000,0,0,0,0,003F8FF\n"
                             "3,0010,0,0,0,0,003ABFF\n"
                             "4,0000,0,0,0,0,003F8FF\n"
                             "5,0000,0,0,0,0,003F8FF\n"
                             "6,0000,11111111,22222222,0,0,003F8FF\n"
                             "7,0000,33333333,44444444,0,0,003F8FF\n"
                             "8,0000,0,0,0,0,003F8FF\n"
                             "9,0000,0,0,0,0,003F8FF\n"
                             "A,02AB,0,0,0,0,0039BFF\n"
                             "B,0000,0,0,0,0,003F8FF\n"
                             "C,0000,0,0,0,0,003F8FF\n"
                             "D,0020,0,0,0,0,003ABFF\n"
                             "E,0000,0,0,0,0,003F8FF\n"
                             "F,0000,0,0,0,0,003F8FF\n"
                             "10,0000,55555555,66666666,0,0,003F8FF\n"
                             "11,0000,77777777,88888888,0,0,003F8FF\n";
const char16_t* const kTwoRowsSetup =
    u"<Properties><DDRBusOptions><CASBurst CASLatency='15' BurstLength='2' BurstType='Sequential' "
    u"RegisteredDIMM='Off'/><ChipSelect Number='0' BankEnabled='On' RowBits='13' ColumnBits='10'>"
    u"<InstDataRegion Region='0' IDBaseAddress='h00000000' IDEndAddress='hffffffff' RegionType='Data'/>"
    u"</ChipSelect></DDRBusOptions></Properties>";

lahost::Capture TwoRows()
{
    lahost::Capture c;
    std::string error;
    EXPECT_TRUE(lahost::ParseCaptureText(kTwoRows, "two-rows.csv", c, error)) << error;
    return c;
}

// A host may decode a state before its predecessors: the decoder rebuilds the tags of the
// states a burst reaches and still finds the command and the row.
TEST(DdrRetagging, AStateDecodedAloneFindsItsBurstAndRow)
{
    Session s(TwoRows(), kTwoRowsSetup);
    ASSERT_TRUE(s.Ready());
    s.DecodeOne(6);
    // row 0x123 << 15 | bank 1 << 13 | column 0x10 << 3
    EXPECT_EQ(s.Value(s.softwareAddress, 6), 0x0091A080u);
    EXPECT_EQ(s.Text8(6), kBlanks + "  mem read  double-word 0x22222222  0x11111111");
    EXPECT_EQ(s.CycleType(6) & (kData | kRead | kIdle), kData | kRead);
    // The READ three states back was given Command and Burst.
    EXPECT_EQ(s.Value(s.tag, 3).value_or(0) & 0x5, 0x5u);
    s.DecodeOne(7);
    EXPECT_EQ(s.Value(s.softwareAddress, 7), 0x0091A088u);
    EXPECT_EQ(s.Text8(7), kBlanks + "  mem read  double-word 0x44444444  0x33333333");
}

// An ACTIVATE decoded alone keeps its row through the rebuild, so a later burst of that bank
// finds the new row there and not the older one further back.
TEST(DdrRetagging, AnActivateDecodedAloneKeepsItsRow)
{
    Session s(TwoRows(), kTwoRowsSetup);
    ASSERT_TRUE(s.Ready());
    s.DecodeOne(6);
    s.DecodeOne(7);
    s.DecodeOne(10);
    EXPECT_EQ(s.Value(s.tag, 10), 0x02AB1018u);
    s.DecodeOne(16);
    // row 0x2AB << 15 | bank 1 << 13 | column 0x20 << 3
    EXPECT_EQ(s.Value(s.softwareAddress, 16), 0x0155A100u);
    EXPECT_EQ(s.Text8(16), kBlanks + "  mem read  double-word 0x66666666  0x55555555");
}

} // namespace
