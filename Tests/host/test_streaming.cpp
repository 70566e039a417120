// The streaming host: the rows it hands over as it decodes make the listing the host makes when
// it keeps the whole capture, whatever the look-back; what it can no longer answer is an error,
// never a wrong listing. And its parts: the spool that holds what waits, the UTF-8 of the cells.
#include "host_fixture.h"

#include "host/addin.h"
#include "host/listing.h"
#include "spool.h"
#include "text_out.h"

#include <platform/unicode.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace lahost;
using namespace hosttest;

namespace
{

// Reads the bytes unchanged, with no newline translation. A path that cannot be opened gives an
// empty string and no error of its own, so a wrong path shows up later, when the setup is applied.
std::string Slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// One capture the tests or examples decode, with its add-in and setup.
struct Decode
{
    std::string addin; // library path
    std::string capture;
    std::string setup;
};

// Pairs each fixture capture with each setup that goes by its name, so a capture with three setups
// comes back three times and one with none is left out. The folder is walked once for the captures
// and again for each capture's setups.
std::vector<Decode> EveryCapture()
{
    std::vector<Decode> all;
    const std::pair<const char*, const char*> folders[] = {
        {LAHOST_DIR "/MemoryBusInverseAssembler.so", DDR_FIXTURES_DIR},
        {LAHOST_DIR "/LocalBusInverseAssembler.so", GPCM_FIXTURES_DIR}};
    for (const auto& [addin, folder] : folders)
    {
        std::vector<std::filesystem::path> captures;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".csv")
                captures.push_back(entry.path());
        // A directory is walked in no promised order; sorting keeps the captures in the same order
        // from run to run. The setups of one capture still come as the directory gives them.
        std::sort(captures.begin(), captures.end());
        for (const auto& csv : captures)
        {
            // A capture's setups are NAME.xml and NAME-*.xml.
            const std::string stem = csv.stem().string();
            for (const auto& entry : std::filesystem::directory_iterator(folder))
            {
                const std::string name = entry.path().filename().string();
                // rfind(..., 0) == 0 tests for a prefix. For the stem "a" it takes a.xml and
                // a-x.xml but not ab.xml, because the dash is part of what must match.
                if (entry.path().extension() == ".xml" &&
                    (name == stem + ".xml" || name.rfind(stem + "-", 0) == 0))
                    all.push_back(Decode{addin, csv.string(), entry.path().string()});
            }
        }
    }
    // The examples are added by hand because their names do not follow the rule above: the stem
    // ddr-example would look for ddr-example.xml, while the setup is called ddr-setup.xml.
    all.push_back(Decode{LAHOST_DIR "/MemoryBusInverseAssembler.so", EXAMPLES_DIR "/ddr-example.csv",
                         EXAMPLES_DIR "/ddr-setup.xml"});
    all.push_back(Decode{LAHOST_DIR "/LocalBusInverseAssembler.so", EXAMPLES_DIR "/gpcm-example.csv",
                         EXAMPLES_DIR "/gpcm-setup.xml"});
    return all;
}

// A marker and not a distance: Listed() replaces it with addin.LookBack(), which it can ask for
// only after the setup has been applied.
constexpr uint64_t kAddInsOwn = UINT64_MAX - 1; // the look-back the add-in's setup gives

// The listing of one decode: kept whole without a look-back, else streamed.
std::string Listed(const Decode& d, const ListingOptions& options, std::optional<uint64_t> lookBack,
                   HostOptions hostOptions, bool thread = false)
{
    // The checks here are EXPECT and not ASSERT because ASSERT returns without a value, which a
    // function that returns a string cannot do. After a failed step the rest therefore still runs,
    // and the first message printed is the one to read.
    Capture capture;
    std::string error;
    EXPECT_TRUE(ReadCaptureFile(d.capture, capture, error)) << error;
    Host host(std::move(capture), hostOptions);
    AddIn addin(host);
    std::string setup = Slurp(d.setup);
    // Each pass replaces the first marker left and searches again from the start, until none is
    // found. The 10 is the length of "@EXAMPLES@" and has to change with it.
    for (size_t at; (at = setup.find("@EXAMPLES@")) != std::string::npos;)
        setup.replace(at, 10, EXAMPLES_DIR);
    // The && chain stops at the first step that fails, so error holds that step's message. The
    // order matters too: the library is loaded, then connected to the host, then given its
    // properties.
    EXPECT_TRUE(addin.Load(d.addin, nullptr, error) && addin.Connect(false, error) &&
                addin.SetProperties(Utf8ToUtf16(setup), error))
        << error;
    if (!lookBack)
    {
        EXPECT_TRUE(addin.DecodeAll(error)) << error;
        return ListingText(host, options);
    }
    ListingWriter writer(host, options, nullptr);
    // The order of the streamed route is fixed: the writer begins and the host is told where the
    // rows go before anything is decoded. Afterwards the host finishes its rows before the writer
    // finishes its text, and the text is taken last.
    EXPECT_TRUE(writer.Begin(error, thread)) << error;
    EXPECT_TRUE(host.StreamRows(writer, *lookBack == kAddInsOwn ? addin.LookBack() : *lookBack, error));
    EXPECT_TRUE(addin.DecodeAll(error)) << error;
    EXPECT_TRUE(host.FinishRows()) << host.Error();
    EXPECT_TRUE(writer.Finish(error)) << error;
    EXPECT_TRUE(addin.Close(error)) << error;
    return writer.Text();
}

// A decode as an add-in would make it, the same on every host: values rewritten up to back
// states behind, further lines of earlier states rewritten, validity marked behind, texts
// rewritten within their state, 128-bit writes.
class Scripted : public HostTest
{
protected:
    // Forty states, numbered 100 to 139 in decimal. CaptureText() writes these numbers in
    // hexadecimal, so the first line reads "64,0" and the last "8B,27"; error messages and
    // ListingOptions::from use the decimal form.
    static constexpr size_t kStates = 40;

    static std::string CaptureText()
    {
        std::string text = "State,A:8\n";
        for (size_t s = 0; s < kStates; ++s)
            text += Hex(100 + s) + "," + Hex(s) + "\n"; // state numbers are hexadecimal
        return text;
    }
    static std::string Hex(size_t v)
    {
        char b[16];
        std::snprintf(b, sizeof b, "%zX", v);
        return b;
    }
    struct Labels
    {
        DWORD a, v, t, w;
    };
    static Labels Connect(Host& h)
    {
        // A braced list is evaluated from left to right, so the labels are made in the order A, V,
        // T, W. The message that speaks of "the label 4" further down depends on W being the
        // fourth.
        Labels l{Attach(h, u"A"), Create(h, u"V", 2), Create(h, u"T", 5), Create(h, u"W", 2)};
        LONG r = 0;
        // The symbol is given here, together with the labels, because once rows are being streamed
        // the host refuses both a further label and a further symbol.
        h.System()->AddLabelSymbol(&r, l.w, B(u"odd"), 0, 0, 0x1, 0, ~0x1ull);
        return l;
    }
    // Decodes one state and rewrites the state `back` behind it. With back = 5 and s = 7, V of
    // state 7 becomes 7, while V of state 2 becomes 0x1007 and then 0x2007 with 7 in its upper
    // half. Kept and streamed hosts are both driven through this one function, so a difference
    // between their listings comes from the hosts.
    static void DecodeOne(Host& h, const Labels& l, size_t s, LONG back)
    {
        h.SetCurrentState(s);
        LONG r = 0;
        // Near the start the distance is cut to s, so that no write reaches before state 0. With
        // back = 5, states 0 to 5 all rewrite state 0, and its V ends as 0x2005.
        const LONG b = std::min<LONG>(back, static_cast<LONG>(s));
        Write(h, l.v, static_cast<DWORD>(s), 0, 0);
        Write(h, l.v, static_cast<DWORD>(0x1000 + s), -b, 0);
        h.System()->SetLabelValue128(&r, l.v, 0x2000 + s, 7, -b, 0);
        Text(h, l.t, u"first", 0);
        // The second text is longer than the one it replaces, so it cannot simply be written over
        // the same room, and its quotes and comma make the CSV writer quote it.
        Text(h, l.t, (u"state " + Utf8ToUtf16(Hex(s)) + u" \"quoted\", longer").c_str(), 0);
        if (s % 3 == 0 && AddLine(h) == 1)
        {
            Text(h, l.t, u"line 1", 1);
            Write(h, l.w, static_cast<DWORD>(s), 0, 1);
        }
        if (h.ExtraLines(s - static_cast<size_t>(b)) >= 1)
        {
            DWORD v = 0;
            EXPECT_EQ(Read(h, l.w, -b, 1, v), 1) << s; // further lines within the look-back read back
            Write(h, l.w, v + 0x100, -b, 1);
        }
        // The mark and the write go to the same cell, valid from even states and invalid from odd
        // ones, so both hosts must also agree on what a write does to an earlier mark.
        h.System()->SetLabelValueValid(&r, l.w, s % 2 == 0, -b, 0);
        Write(h, l.w, static_cast<DWORD>(s), -b, 0);
    }
};

} // namespace

TEST(StreamingListing, EveryExampleAndTestCaptureListsAsWhenKeptWhole)
{
    HostOptions quiet;
    quiet.messageStream = nullptr;
    quiet.progress = HostOptions::Progress::Never;
    HostOptions tiny = quiet;
    tiny.textMemory = 64; // the waiting texts go to a temporary file almost at once
    const auto captures = EveryCapture();
    // A floor on the number of decodes: with an empty or wrongly set fixture folder the loop below
    // would compare little or nothing and still pass.
    ASSERT_GE(captures.size(), 30u);
    for (const Decode& d : captures)
    {
        for (auto format : {ListingOptions::Format::Csv, ListingOptions::Format::Text})
        {
            ListingOptions o;
            o.format = format;
            const std::string whole = Listed(d, o, std::nullopt, quiet);
            // Two empty listings would compare equal, so the reference must hold at least one line
            // before anything is measured against it.
            ASSERT_NE(whole.find('\n'), std::string::npos) << d.capture;
            const std::string what =
                d.capture + " " + d.setup + (format == ListingOptions::Format::Csv ? " csv" : " text");
            EXPECT_EQ(Listed(d, o, 0, quiet), whole) << what << ", look-back 0";
            EXPECT_EQ(Listed(d, o, 1, quiet, true), whole) << what << ", look-back 1, formatted on a thread";
            EXPECT_EQ(Listed(d, o, kAddInsOwn, quiet), whole) << what << ", the add-in's look-back";
            // Set only before the last call, so the three comparisons above run with the default
            // row memory. The options are made afresh for each format, which keeps the small value
            // from carrying over.
            o.rowMemory = 64;
            EXPECT_EQ(Listed(d, o, Host::kWholeCapture, tiny, true), whole) << what << ", waiting in files";
        }
    }
}

TEST_F(Scripted, RewritesWithinTheLookBackListAsWhenKeptWhole)
{
    for (LONG back : {0, 1, 5})
    {
        // The reference host is never told to stream. It decodes all states once for each
        // look-back and is then listed in both formats, while streaming needs a new host and a new
        // decode for each.
        Host kept(MakeCapture(CaptureText()), Quiet());
        Labels l = Connect(kept);
        for (size_t s = 0; s < kStates; ++s)
            DecodeOne(kept, l, s, back);
        for (auto format : {ListingOptions::Format::Csv, ListingOptions::Format::Text})
        {
            ListingOptions o;
            o.format = format;
            o.from = 103; // states before are left out, and their texts taken from the spool all the same
            Host streamed(MakeCapture(CaptureText()), Quiet());
            Labels s = Connect(streamed);
            ListingWriter writer(streamed, o, nullptr);
            std::string error;
            ASSERT_TRUE(writer.Begin(error)) << error;
            ASSERT_TRUE(streamed.StreamRows(writer, static_cast<uint64_t>(back), error)) << error;
            for (size_t state = 0; state < kStates; ++state)
                DecodeOne(streamed, s, state, back);
            EXPECT_TRUE(streamed.FinishRows()) << streamed.Error();
            EXPECT_TRUE(writer.Finish(error)) << error;
            const std::string whole = ListingText(kept, o);
            EXPECT_EQ(writer.Text(), whole) << "look-back " << back;
            // Makes sure the last state really is in the listing: 27 is hexadecimal for s = 39.
            // The search stops after one quote, so it matches in CSV too, where that quote is
            // doubled.
            EXPECT_NE(whole.find("state 27 \""), std::string::npos) << whole;
        }
    }
}

// A sink that does not make rows itself gets them made, each cell as the kept host holds it, the
// states it does not want left out.
TEST_F(Scripted, ASinkThatMakesNoRowsTakesThemMade)
{
    struct Collect : RowSink
    {
        // Leaves out 101, 105, 109 and so on, a quarter of the states, which gives the host gaps
        // in the middle of the run and not only at its ends.
        bool Wants(uint64_t number) const override { return number % 4 != 1; }
        void Take(RowBatch& batch) override
        {
            EXPECT_FALSE(batch.held);
            for (size_t r = 0; r < batch.rows.size(); ++r)
            {
                std::string row =
                    std::to_string(batch.rows[r].state) + "/" + std::to_string(batch.rows[r].line);
                for (size_t c = 0; c < 3; ++c)
                {
                    // The cells lie row after row, three to a row, so cell 1 of row 2 is at index
                    // 7. For a text cell, value is the offset into batch.chars and length counts
                    // UTF-16 units; the other cells are written as value:flags, so a difference in
                    // flags alone also fails.
                    const RowBatch::Cell& cell = batch.cells.data()[r * 3 + c];
                    if (cell.length != RowBatch::kUnwritten && cell.flags == 0)
                        row +=
                            " \"" +
                            Utf16ToUtf8(std::u16string_view(batch.chars.data() + cell.value, cell.length)) +
                            "\"";
                    else
                        row += " " + std::to_string(cell.value) + ":" + std::to_string(cell.flags);
                }
                rows.push_back(row);
            }
            // The sink empties the batch itself. By now everything has been copied into strings,
            // so nothing kept in rows points into it.
            batch.Clear();
        }
        std::vector<std::string> rows;
    };
    for (LONG back : {0, 2})
    {
        Host kept(MakeCapture(CaptureText()), Quiet());
        Labels k = Connect(kept);
        Host streamed(MakeCapture(CaptureText()), Quiet());
        Labels l = Connect(streamed);
        Collect expected, sink;
        std::string error;
        ASSERT_TRUE(streamed.StreamRows(sink, static_cast<uint64_t>(back), error)) << error;
        for (size_t s = 0; s < kStates; ++s)
        {
            DecodeOne(kept, k, s, back);
            DecodeOne(streamed, l, s, back);
        }
        EXPECT_TRUE(streamed.FinishRows()) << streamed.Error();
        for (size_t s = 0; s < kStates; ++s)
        {
            RowBatch batch;
            // CopyRows is asked for one state whatever the sink wants, so the filter is applied by
            // hand here. For an unwanted state the batch stays empty and Take() adds no row.
            if (expected.Wants(kept.GetCapture().StateNumber(s)))
                kept.CopyRows(s, batch);
            expected.Take(batch);
        }
        // Thirty of the forty states are wanted, some with a further line, so more than twenty
        // rows must arrive. This keeps two empty lists from passing as equal.
        ASSERT_GT(sink.rows.size(), kStates / 2);
        EXPECT_EQ(sink.rows, expected.rows) << "look-back " << back;
    }
}

TEST_F(Scripted, WhatTheStreamingHostCannotAnswerAnyMoreIsAnInternalError)
{
    struct Case
    {
        const char* what;
        // Does the one forbidden thing and returns what the call answered, which must be 0. Where
        // the answer comes through r, r starts at -1, so the 0 must have been written by the call.
        std::function<LONG(Host&, const Labels&)> act;
        std::string error;
    } cases[] = {
        {"a write behind the look-back", [](Host& h, const Labels& l) { return Write(h, l.v, 1, -3, 0); },
         "internal error: the add-in wrote line 0 of state 107 after its row had been listed (the listing's "
         "look-back is 2 states)"},
        {"validity behind it",
         [](Host& h, const Labels& l)
         {
             LONG r = -1;
             h.System()->SetLabelValueValid(&r, l.v, 0, -4, 0);
             return r;
         },
         "internal error: the add-in marked line 0 of state 106"},
        {"a further line read behind it",
         [](Host& h, const Labels& l)
         {
             DWORD v = 0;
             return Read(h, l.w, -4, 1, v); // state 6 has line 1
         },
         "internal error: the add-in read line 1 of state 106"},
        {"a label made while listing",
         [](Host& h, const Labels&) { return Create(h, u"Late", 2) != 0 ? 1 : 0; },
         "internal error: the add-in made the label \"Late\" while the listing was being written"},
        {"a symbol given while listing",
         [](Host& h, const Labels& l)
         {
             LONG r = -1;
             h.System()->AddLabelSymbol(&r, l.w, B(u"late"), 0, 0, 0x2, 0, 0);
             return r;
         },
         "internal error: the add-in gave the label 4 a symbol while the listing was being written"},
        {"a state decoded out of order",
         [](Host& h, const Labels&)
         {
             h.SetCurrentState(5);
             return 0;
         },
         "internal error: streaming, state 105 was decoded after a later one"},
    };
    for (const Case& c : cases)
    {
        // Each case needs its own host, because after an error FinishRows() fails as well. The
        // current state is then 10, numbered 110, with a look-back of 2: offset -3 means state 107
        // and offset -4 means state 106, both already listed.
        Host h(MakeCapture(CaptureText()), Quiet());
        Labels l = Connect(h);
        ListingWriter writer(h, {}, nullptr);
        std::string error;
        ASSERT_TRUE(writer.Begin(error)) << error;
        ASSERT_TRUE(h.StreamRows(writer, 2, error)) << error;
        for (size_t s = 0; s <= 10; ++s)
            DecodeOne(h, l, s, 0);
        DWORD v = 0;
        EXPECT_EQ(Read(h, l.v, -9, 0, v), 1) << "line 0 stays for the reads back";
        EXPECT_EQ(v, 0x2001u);
        EXPECT_EQ(c.act(h, l), 0) << c.what;
        // Compares only as much as the case spells out, so an expected message may stop before the
        // part about the look-back.
        EXPECT_EQ(h.Error().substr(0, c.error.size()), c.error) << c.what;
        EXPECT_FALSE(h.FinishRows()) << c.what;
        writer.Finish(error);
    }
}

TEST_F(HostTest, TextBeyondTheHostsCapacityIsACapacityErrorKeptOrStreamed)
{
    for (bool streaming : {false, true})
    {
        HostOptions o = Quiet();
        o.textCapacity = 10;
        Host h(MakeCapture(kFourStates), o);
        DWORD mnem = Create(h, u"Mnem", 5);
        ListingWriter writer(h, {}, nullptr);
        std::string error;
        ASSERT_TRUE(writer.Begin(error));
        if (streaming)
        {
            // With the whole capture as look-back no row can leave before the end, so the texts of
            // all states go on counting against the capacity.
            ASSERT_TRUE(h.StreamRows(writer, Host::kWholeCapture, error));
        }
        h.SetCurrentState(0);
        EXPECT_EQ(Text(h, mnem, u"12345", 0), 1);
        // The count stays at 5 after this rewrite. State 1 brings it to exactly 10, which is still
        // allowed, and the three characters of the next state are the first to go beyond.
        EXPECT_EQ(Text(h, mnem, u"123", 0), 1); // a rewrite takes no more room
        h.SetCurrentState(1);
        EXPECT_EQ(Text(h, mnem, u"12345", 0), 1);
        EXPECT_TRUE(h.Error().empty()) << h.Error();
        h.SetCurrentState(2);
        EXPECT_EQ(Text(h, mnem, u"xxx", 0), 0) << streaming;
        EXPECT_EQ(h.Error(), streaming
                                 ? "capacity: the host holds at most 10 characters of text waiting for their "
                                   "rows; state 18 went beyond it"
                                 : "capacity: the host holds at most 10 characters of text per label; "
                                   "\"Mnem\" reached it at state 18");
        writer.Finish(error);
    }
}

TEST(Spool, GivesBackWhatItTookInOrderFromMemoryAndFile)
{
    // With 0 bytes of memory every waiting byte must be in the file, with 10 the spool moves
    // between both places, and 1 MiB leaves room for long runs in memory.
    for (size_t memory : {size_t{0}, size_t{10}, size_t{1} << 20})
    {
        Spool spool(memory);
        std::string written, read;
        // A fixed seed, set anew for each memory size, so all three spools see the same pieces and
        // a failure can be repeated.
        std::mt19937 engine(7);
        // Long runs of writes and reads, so that it goes to the file, drains and starts over.
        for (int round = 0; round < 200; ++round)
        {
            // Up to 49 pieces of at most 299 bytes go in and up to 59 reads of at most 399 bytes
            // take them out. Reading outruns writing on average, so the spool runs empty again and
            // again.
            const size_t writes = engine() % 50, reads = engine() % 60;
            for (size_t i = 0; i < writes; ++i)
            {
                std::string piece(engine() % 300, static_cast<char>('a' + engine() % 26));
                ASSERT_TRUE(spool.Write(piece.data(), piece.size())) << spool.Error();
                written += piece;
            }
            for (size_t i = 0; i < reads && spool.Size() > 0; ++i)
            {
                // Never asks for more than is waiting, since such a read fails, as the last check
                // of this test shows.
                std::string piece(std::min<uint64_t>(spool.Size(), engine() % 400), '\0');
                ASSERT_TRUE(spool.Read(piece.data(), piece.size())) << spool.Error();
                read += piece;
            }
            if (memory < 100)
            {
                // What was written less what was read is what still waits. Unless the spool has
                // gone to its file, that must fit into the memory it was given.
                EXPECT_TRUE(spool.Spilled() || written.size() - read.size() <= memory);
            }
        }
        std::string rest(spool.Size(), '\0');
        ASSERT_TRUE(spool.Read(rest.data(), rest.size()));
        read += rest;
        EXPECT_EQ(read, written) << memory;
        char one;
        EXPECT_FALSE(spool.Read(&one, 1)); // nothing more waits
    }
}

TEST(Spool, AFileItCannotMakeIsAClearError)
{
    const char* old = std::getenv("TMPDIR");
    // Copied before setenv, which may make the pointer from getenv invalid.
    std::string saved = old ? old : "";
    setenv("TMPDIR", "/nonexistent-lahost-dir", 1);
    Spool spool(4);
    // Four bytes fill the memory exactly and need no file, so this write succeeds even with the
    // bad folder. The fifth byte is the first that has to go to a file.
    EXPECT_TRUE(spool.Write("abcd", 4));
    EXPECT_FALSE(spool.Write("e", 1));
    EXPECT_EQ(spool.Error(),
              "cannot create a temporary file in /nonexistent-lahost-dir: No such file or directory");
    // Puts the environment back for the tests that run later in the same process. A variable that
    // was not set is removed and not left empty, which is a different thing to a reader.
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST(ListingCells, Utf8AsThePlatformConvertsAndCsvQuoting)
{
    const std::u16string cases[] = {
        u"",
        u"       mem read  double-word 0x11112222",
        u"caf\u00E9 \u20AC",                        // two and three bytes
        u"\U0001F600 pair",                         // a surrogate pair
        std::u16string(1, char16_t(0xD800)) + u"x", // a lone high surrogate
        u"x" + std::u16string(1, char16_t(0xDC00)), // a lone low one
        u"end" + std::u16string(1, char16_t(0xDBFF)),
        u"\"quoted\", and \"\"twice\"\"",
    };
    for (const std::u16string& text : cases)
    {
        // Starts with a character already in place, so the check also shows that the text is
        // appended and does not replace what was there.
        std::string plain = "<";
        AppendUtf8(plain, text);
        EXPECT_EQ(plain, "<" + Utf16ToUtf8(text));
        std::string quoted;
        AppendCsvQuoted(quoted, text);
        std::string expected = "\"";
        // Doubling quotes byte by byte is sound in UTF-8: the byte of a quote never occurs inside
        // a longer sequence.
        for (char c : Utf16ToUtf8(text))
            expected += c == '"' ? std::string("\"\"") : std::string(1, c);
        EXPECT_EQ(quoted, expected + "\"");
    }
    std::string hex;
    AppendHex(hex, 0x3FFF, 4);
    AppendHex(hex, 0x1ABCDEF, 7);
    AppendHex(hex, 0xFFFFFFFFFFFFFFFFull, 16);
    EXPECT_EQ(hex, "3FFF1ABCDEFFFFFFFFFFFFFFFFF");
}

// Texts are converted several units at a time: a quote or a unit beyond ASCII anywhere in a run,
// also one whose low byte is a quote or plain ASCII, is still converted and quoted one by one.
TEST(ListingCells, EveryUnitConvertsWhereverItFallsInARun)
{
    // The low byte of U+0122 and U+2022 is that of a quote, and that of U+0141 is an "A". A
    // conversion that narrowed the units before testing them would take these for ASCII.
    for (char16_t odd : {u'"', u'\u0080', u'\u00E9', u'\u0122', u'\u0141', u'\u2022'})
    {
        // Eleven units are no multiple of 2, 4 or 8, so the odd one falls both inside whole groups
        // of such sizes and in the units left over.
        for (size_t at = 0; at < 11; ++at)
        {
            std::u16string text(11, u'a');
            text[at] = odd;
            std::string plain;
            AppendUtf8(plain, text);
            EXPECT_EQ(plain, Utf16ToUtf8(text)) << at;
            std::string quoted;
            AppendCsvQuoted(quoted, text);
            std::string expected = "\"";
            for (char c : Utf16ToUtf8(text))
                expected += c == '"' ? std::string("\"\"") : std::string(1, c);
            EXPECT_EQ(quoted, expected + "\"") << at;
        }
    }
}
