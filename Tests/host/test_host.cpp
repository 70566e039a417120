// The host's answers to the add-in's calls: labels, values, lines, validity, named values,
// messages, and the test options.
#include "host_fixture.h"

#include "host/progress.h"

#include <platform/unicode.h>

#include <cstdio>

using namespace lahost;
using namespace hosttest;

using HostLabels = HostTest;
using HostNamedValues = HostTest;
using HostMessages = HostTest;
using HostOptionsTest = HostTest;

// A handle counts up from 1 in the order labels are attached or created, and 0 means refusal. A
// refusal uses up no number: three attaches fail after DATA gets 2, and Soft still gets 3.
TEST_F(HostLabels, AttachFindsColumnsByExactNameAndGivesTheirChannels)
{
    Host h(MakeCapture(kFourStates), Quiet());
    DWORD channels = 0;
    DWORD addr = Attach(h, u"ADDR", &channels);
    EXPECT_EQ(addr, 1u);
    EXPECT_EQ(channels, 14u);
    EXPECT_EQ(Attach(h, u"DATA", &channels), 2u);
    EXPECT_EQ(channels, 32u);
    EXPECT_EQ(Attach(h, u"ADDR"), addr); // once attached, the same label
    EXPECT_EQ(Attach(h, u"addr"), 0u);
    EXPECT_EQ(Attach(h, u"State"), 0u); // the state numbers are not a label
    EXPECT_EQ(Attach(h, u"Missing"), 0u);
    EXPECT_EQ(Create(h, u"Soft", 2), 3u); // handles follow the order of the calls
    EXPECT_EQ(Create(h, u"Mnem", 5), 4u);
    EXPECT_EQ(Create(h, u"Soft", 2), 0u); // a name already taken
    EXPECT_EQ(Create(h, u"DATA", 2), 0u);
    EXPECT_EQ(Create(h, u"Odd", 3), 0u); // kinds 2 and 5 only
}

TEST_F(HostLabels, ReadsInsideTheCaptureOnlyAndCreatedValuesStartAtZero)
{
    Host h(MakeCapture(kFourStates), Quiet());
    DWORD addr = Attach(h, u"ADDR");
    DWORD soft = Create(h, u"Soft", 2);
    DWORD mnem = Create(h, u"Mnem", 5);
    // The state read is the current one plus the offset: state 1 with offset 2 reads state 3,
    // which holds 0x3FFF, while state 3 with offset -4 would be state -1 and fails. Handle 99 was
    // not given out. A created value label reads as zero in states nobody wrote, but a text label
    // fails.
    struct Case
    {
        size_t current;
        DWORD label;
        LONG offset;
        LONG result;
        DWORD value;
    } cases[] = {
        {0, addr, 0, 1, 0x0001}, {2, addr, -2, 1, 0x0001},   {3, addr, 0, 1, 0x3FFF},
        {0, addr, -1, 0, 0},     {3, addr, 1, 0, 0},         {3, addr, -4, 0, 0},
        {1, addr, 2, 1, 0x3FFF}, // later states of the capture are there to read
        {0, soft, 0, 1, 0},      {3, soft, -3, 1, 0},        {3, soft, 1, 0, 0},
        {0, mnem, 0, 0, 0},                                  // a text label has no value
        {0, 99, 0, 0, 0},        {2, addr, INT32_MIN, 0, 0}, // no wrap-around of the offset
    };
    for (const auto& c : cases)
    {
        h.SetCurrentState(c.current);
        // A marker that none of the cases expects, so a failed read that still stored something
        // would show.
        DWORD value = 0xDEAD;
        LONG r = Read(h, c.label, c.offset, 0, value);
        EXPECT_EQ(r, c.result) << "state " << c.current << " label " << c.label << " offset " << c.offset;
        if (c.result)
            EXPECT_EQ(value, c.value);
        else
            EXPECT_EQ(value, 0xDEADu); // a failed read leaves the caller's value alone
    }
    // Wider reads and narrower reads see the same cell.
    h.SetCurrentState(3);
    // The cell holds 0x3FFF. The 8-bit read takes the low byte, 0xFF, and the 64-bit read fills
    // the upper bits with zeros.
    LONG r = 0;
    BYTE b = 0;
    h.System()->GetLabelValue8(&r, addr, &b, 0, 0);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(b, 0xFF);
    ULONGLONG q = 0;
    h.System2()->GetLabelValue64(&r, addr, &q, 0, 0);
    EXPECT_EQ(q, 0x3FFFu);
}

// Write takes the value, then the offset, then the line. With state 2 current, offsets 0 to -2
// reach states 2 to 0; offset 1 is refused although state 3 exists, which is stricter than
// reading.
TEST_F(HostLabels, WritesGoToTheCurrentOrEarlierStatesOfCreatedLabelsOnly)
{
    Host h(MakeCapture(kFourStates), Quiet());
    DWORD addr = Attach(h, u"ADDR");
    DWORD soft = Create(h, u"Soft", 2);
    DWORD mnem = Create(h, u"Mnem", 5);
    h.SetCurrentState(2);
    EXPECT_EQ(Write(h, soft, 0x1234, 0, 0), 1);
    EXPECT_EQ(Write(h, soft, 0x5678, -2, 0), 1);
    EXPECT_EQ(Write(h, soft, 1, 1, 0), 0);  // a later state
    EXPECT_EQ(Write(h, soft, 1, -3, 0), 0); // before the capture
    EXPECT_EQ(Write(h, addr, 1, 0, 0), 0);  // an input label
    EXPECT_EQ(Write(h, mnem, 1, 0, 0), 0);
    LONG r = 0;
    // Written through the second interface and read back below by the common helper, so both must
    // work on the same cells.
    h.System2()->SetLabelValue16(&r, soft, 0xBEEF, -1, 0);
    EXPECT_EQ(r, 1);
    DWORD v = 0;
    EXPECT_EQ(Read(h, soft, 0, 0, v), 1);
    EXPECT_EQ(v, 0x1234u);
    EXPECT_EQ(Read(h, soft, -2, 0, v), 1);
    EXPECT_EQ(v, 0x5678u);
    EXPECT_EQ(Read(h, soft, -1, 0, v), 1);
    EXPECT_EQ(v, 0xBEEFu);
    EXPECT_EQ(Read(h, addr, 0, 0, v), 1);
    EXPECT_EQ(v, 3u); // the capture is untouched
    ASSERT_NE(h.GetValueCell(soft, 3, 0), nullptr);
    EXPECT_EQ(h.GetValueCell(soft, 3, 0)->flags, 0); // never written
    EXPECT_EQ(h.GetValueCell(soft, 0, 0)->flags, Host::kWritten);

    // The leading blanks are part of the text and must come back unchanged.
    EXPECT_EQ(Text(h, mnem, u"  mem read", 0), 1);
    EXPECT_EQ(Text(h, soft, u"x", 0), 0);
    // A view does not own its characters, so it is fetched again after each rewrite instead of
    // being kept across it.
    std::u16string_view t;
    ASSERT_TRUE(h.GetText(mnem, 2, 0, t));
    EXPECT_EQ(t, u"  mem read");
    EXPECT_EQ(Text(h, mnem, u"longer text than before", 0), 1); // a rewrite replaces the text
    ASSERT_TRUE(h.GetText(mnem, 2, 0, t));
    EXPECT_EQ(t, u"longer text than before");
    EXPECT_EQ(Text(h, mnem, u"short", 0), 1);
    ASSERT_TRUE(h.GetText(mnem, 2, 0, t));
    EXPECT_EQ(t, u"short");
    // State 1 got no text, and GetText reports that by returning false rather than giving an empty
    // text.
    EXPECT_FALSE(h.GetText(mnem, 1, 0, t));
}

TEST_F(HostLabels, A128BitWriteKeepsItsSecondWordUntilTheCellIsWrittenAgain)
{
    Host h(MakeCapture(kFourStates), Quiet());
    DWORD addr = Attach(h, u"ADDR");
    DWORD soft = Create(h, u"Soft", 2);
    h.SetCurrentState(2);
    ASSERT_EQ(AddLine(h), 1);
    LONG r = 0;
    h.System()->SetLabelValue128(&r, soft, 0x1234, 0xABCD, -1, 0);
    EXPECT_EQ(r, 1);
    h.System2()->SetLabelValue128(&r, soft, 0x77, 0x88, 0, 1);
    EXPECT_EQ(r, 1);
    // With state 2 current, offset -1 is state 1 and offset 1 is state 3. The two values written
    // above lie in different states and on different lines, so a second word stored under the
    // wrong key would turn up in the wrong row.
    struct Case
    {
        DWORD label;
        LONG offset;
        DWORD line;
        ULONGLONG first, second;
    } cases[] = {
        {soft, -1, 0, 0x1234, 0xABCD},
        {soft, 0, 1, 0x77, 0x88},
        {soft, 0, 0, 0, 0},      // never written
        {addr, 1, 0, 0x3FFF, 0}, // an input label
    };
    for (const auto& c : cases)
    {
        // Each row is read through both interfaces, whichever one wrote it.
        for (int iface = 0; iface < 2; ++iface)
        {
            // Both start at 1 so that the zeros expected below must have been stored by the call.
            ULONGLONG first = 1, second = 1;
            if (iface == 0)
                h.System()->GetLabelValue128(&r, c.label, &first, &second, c.offset, c.line);
            else
                h.System2()->GetLabelValue128(&r, c.label, &first, &second, c.offset, c.line);
            EXPECT_EQ(r, 1);
            EXPECT_EQ(first, c.first) << c.offset << " " << c.line;
            EXPECT_EQ(second, c.second) << c.offset << " " << c.line;
        }
    }
    DWORD v = 0;
    EXPECT_EQ(Read(h, soft, -1, 0, v), 1);
    EXPECT_EQ(v, 0x1234u); // the cell holds the first word, as the listing shows it
    // This is the cell that held 0x1234 and 0xABCD. If the second word outlived the write, a later
    // 128-bit read would mix an old half with a new one.
    EXPECT_EQ(Write(h, soft, 5, -1, 0), 1);
    ULONGLONG first = 0, second = 1;
    h.System()->GetLabelValue128(&r, soft, &first, &second, -1, 0);
    EXPECT_EQ(first, 5u);
    EXPECT_EQ(second, 0u); // a narrower write replaces the whole value
    h.System2()->GetLabelValue128(&r, soft, &first, &second, 0, 1);
    EXPECT_EQ(second, 0x88u); // and only in its own cell
}

TEST_F(HostLabels, AddLineGrantsLinesToTheCurrentStateUpToTheLimit)
{
    Host h(MakeCapture(kFourStates), Quiet());
    DWORD soft = Create(h, u"Soft", 2);
    DWORD mnem = Create(h, u"Mnem", 5);
    h.SetCurrentState(1);
    EXPECT_EQ(Write(h, soft, 7, 0, 1), 0); // line 1 not granted yet
    EXPECT_EQ(Text(h, mnem, u"x", 1), 0);
    EXPECT_EQ(AddLine(h), 1);
    EXPECT_EQ(Write(h, soft, 7, 0, 1), 1);
    EXPECT_EQ(Text(h, mnem, u"second", 1), 1);
    EXPECT_EQ(Write(h, soft, 7, 0, 2), 0);
    DWORD v = 0;
    EXPECT_EQ(Read(h, soft, 0, 1, v), 1);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(Read(h, soft, 0, 2, v), 0);
    h.SetCurrentState(2);
    EXPECT_EQ(Read(h, soft, -1, 1, v), 1); // the line stays with its state
    EXPECT_EQ(Write(h, soft, 8, 0, 1), 0); // and only with it
    EXPECT_EQ(Write(h, soft, 9, -1, 1), 1);
    EXPECT_EQ(h.ExtraLines(1), 1u);
    EXPECT_EQ(h.ExtraLines(2), 0u);

    // State 2 has no extra lines yet, so 256 calls succeed and the next one fails. The line
    // granted to state 1 does not count here.
    for (unsigned line = 1; line <= 256; ++line)
        ASSERT_EQ(AddLine(h), 1) << line;
    EXPECT_EQ(AddLine(h), 0); // line 256 is the last
    EXPECT_EQ(Write(h, soft, 1, 0, 256), 1);
    EXPECT_EQ(h.ExtraLines(2), 256u);

    // The limit is read at the time of the call, so it can be lowered on a live host. The test
    // moves to state 3 because state 2 is already past the new limit.
    h.Options().lastLine = 2;
    h.SetCurrentState(3);
    EXPECT_EQ(AddLine(h), 1);
    EXPECT_EQ(AddLine(h), 1);
    EXPECT_EQ(AddLine(h), 0);
    EXPECT_EQ(h.ExtraLines(3), 2u);
}

TEST_F(HostLabels, ValidityAndWidthBelongToOneCell)
{
    Host h(MakeCapture(kFourStates), Quiet());
    DWORD addr = Attach(h, u"ADDR");
    DWORD soft = Create(h, u"Soft", 2);
    h.SetCurrentState(1);
    ASSERT_EQ(AddLine(h), 1);
    LONG r = 0;
    // The arguments are the new setting, the offset and the line. This marks state 1 invalid, and
    // the width set next goes to state 0, so each cell can be checked for having one change and
    // not the other.
    h.System()->SetLabelValueValid(&r, soft, 0, 0, 0);
    EXPECT_EQ(r, 1);
    h.System()->SetLabelValueWidth(&r, soft, 32, -1, 0);
    EXPECT_EQ(r, 1);
    h.System()->SetLabelValueValid(&r, soft, 0, 1, 0); // a later state
    EXPECT_EQ(r, 0);
    h.System()->SetLabelValueValid(&r, addr, 0, 0, 0); // an input label
    EXPECT_EQ(r, 0);
    h.System()->SetLabelValueValid(&r, soft, 0, 0, 2); // a line not granted
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(h.GetValueCell(soft, 1, 0)->flags & Host::kInvalid);
    EXPECT_EQ(h.GetValueCell(soft, 1, 1), nullptr); // line 1 untouched
    EXPECT_FALSE(h.GetValueCell(soft, 0, 0)->flags & Host::kInvalid);
    EXPECT_EQ(h.GetValueCell(soft, 0, 0)->width, 32);
    // Setting the value valid again clears the flag, so a mark is not final.
    h.System()->SetLabelValueValid(&r, soft, 1, 0, 0);
    EXPECT_FALSE(h.GetValueCell(soft, 1, 0)->flags & Host::kInvalid);
}

TEST_F(HostLabels, ReleasedLabelsAnswerNoMoreButStayInTheListing)
{
    Host h(MakeCapture(kFourStates), Quiet());
    DWORD addr = Attach(h, u"ADDR");
    LONG r = 0;
    h.System()->ReleaseLabel(&r, addr);
    EXPECT_EQ(r, 1);
    // The second release fails, so 0 also answers for a handle that was given out but is no longer
    // in use.
    h.System()->ReleaseLabel(&r, addr);
    EXPECT_EQ(r, 0);
    DWORD v = 0;
    EXPECT_EQ(Read(h, addr, 0, 0, v), 0);
    // The entry keeps its place with a released mark. Handles follow positions in this list,
    // handle 1 being index 0, so removing an entry would shift the ones after it.
    ASSERT_EQ(h.Labels().size(), 1u);
    EXPECT_TRUE(h.Labels()[0].released);
}

TEST_F(HostLabels, WithoutCaptureEveryLabelIsThereWith32ChannelsAndNoStates)
{
    // With no capture there is no column to look for, so attaching succeeds for a name the host
    // has not seen. Reads and AddLine still fail, as there is no state for them to work on.
    Host h(Quiet());
    DWORD channels = 0;
    DWORD stat = Attach(h, u"STAT", &channels);
    EXPECT_NE(stat, 0u);
    EXPECT_EQ(channels, 32u);
    DWORD v = 0;
    EXPECT_EQ(Read(h, stat, 0, 0, v), 0);
    EXPECT_EQ(AddLine(h), 0);
    EXPECT_NE(Create(h, u"Soft", 2), 0u);
    EXPECT_EQ(Attach(h, u"Soft"), 0u); // the add-in's own label is no input
}

TEST_F(HostNamedValues, BothFormsShareOneStoreAndAbsentKeysFail)
{
    Host h(Quiet());
    IqxAnalysisSystem* s = h.System();
    IqxAnalysisSystem2* s2 = h.System2();
    LONG r = 0;
    // Written through one interface and read through the other; the 64-bit value below goes the
    // opposite way.
    s->SetNamedValue32(&r, B(u"Handle"), 7);
    EXPECT_EQ(r, 1);
    DWORD v32 = 0;
    s2->GetNamedValue32(&r, B(u"Handle"), &v32);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(v32, 7u);
    // The value needs 33 bits, so a 32-bit read would have to cut it off. The later read of this
    // key fails instead.
    s2->SetNamedValue64(&r, B(u"Big"), 0x123456789ull);
    ULONGLONG v64 = 0;
    s->GetNamedValue64(&r, B(u"Big"), &v64);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(v64, 0x123456789ull);

    v32 = 42;
    s->GetNamedValue32(&r, B(u"handle"), &v32); // keys are exact
    EXPECT_EQ(r, 0);
    EXPECT_EQ(v32, 42u);
    s->GetNamedValue32(&r, B(u"Big"), &v32); // a 64-bit value is not read as 32 bits
    EXPECT_EQ(r, 0);

    s->SetNamedBool(&r, B(u"Flag"), 1);
    // Starts at 5 so that the 1 checked below must come from the store.
    LONG b = 5;
    s->GetNamedBool(&r, B(u"Flag"), &b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(b, 1);
    s->GetNamedBool(&r, B(u"None"), &b);
    EXPECT_EQ(r, 0);

    s->SetNamedString(&r, B(u"Name"), B(u"image \"a\".elf"));
    BSTR out = nullptr;
    s->GetNamedString(&r, B(u"Name"), &out);
    EXPECT_EQ(r, 1);
    ASSERT_NE(out, nullptr);
    // The length comes from the string itself, so the comparison covers its full content, quotes
    // included.
    EXPECT_EQ(std::u16string(out, SysStringLen(out)), u"image \"a\".elf");
    SysFreeString(out); // the add-in owns what the host hands out
    // Cleared because the old pointer is already freed; the failed lookup must then leave it null.
    out = nullptr;
    s->GetNamedString(&r, B(u"Missing"), &out);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(out, nullptr);

    // Name held a string until now. The new write replaces the value and its type together.
    s->SetNamedValue32(&r, B(u"Name"), 3); // a key holds one value: the last written
    const NamedValue* nv = h.NamedValues().Find(u"Name");
    ASSERT_NE(nv, nullptr);
    EXPECT_EQ(nv->type, NamedValue::Type::U32);
}

TEST_F(HostMessages, PrintedByKindAndKeptForTests)
{
    std::FILE* sink = std::tmpfile();
    HostOptions o = Quiet();
    o.messageStream = sink;
    Host h(o);
    LONG r = 0;
    // Kind 1 prints as an error and kind 2 as a warning, while 7 falls to a plain note. The line
    // break inside the second text is printed as it stands, so its second line has no prefix.
    h.System()->ReportMessage(&r, 1, 0, B(u"Could not attach to 'ADDR' label"));
    EXPECT_EQ(r, 1);
    h.System()->ReportMessage(&r, 2, 0, B(u"two\nlines"));
    h.System()->ReportMessage(&r, 7, 0, B(u"other"));
    ASSERT_EQ(h.Messages().size(), 3u);
    EXPECT_EQ(h.Messages()[1].kind, 2u);
    EXPECT_EQ(h.Messages()[1].text, u"two\nlines");
    // The stream was just written, and C requires a reposition before it can be read.
    std::rewind(sink);
    char buf[256] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, sink);
    std::fclose(sink);
    // The buffer may hold further zero bytes, so the string is built from the count that was read.
    EXPECT_EQ(std::string(buf, n),
              "error: Could not attach to 'ADDR' label\nwarning: two\nlines\nnote: other\n");
}

TEST_F(HostMessages, ProgressBarDrawsOnlyWhenAskedAndWipesItself)
{
    for (auto mode :
         {HostOptions::Progress::Never, HostOptions::Progress::Auto, HostOptions::Progress::Always})
    {
        std::FILE* sink = std::tmpfile(); // not a terminal
        {
            // The inner scope destroys the bar before the stream is measured and closed, so
            // nothing can be drawn after that.
            ProgressBar bar(mode, sink);
            // The range is 0 to 200, so 100 is 50 percent, and 101 is 50.5, which still shows as
            // 50. That is why the second Set draws nothing until Interrupt has been called.
            bar.Begin("Loading S-Record File...", 0, 200);
            bar.Set(100);
            bar.Set(101); // the same percentage: not drawn again
            bar.Interrupt();
            bar.Set(101); // after a message, drawn again
            bar.End();
        }
        // Having just written, the stream stands at its end, so the position is the size of the
        // output.
        long size = std::ftell(sink);
        std::rewind(sink);
        std::string text(size_t(size), '\0');
        size_t got = std::fread(text.data(), 1, text.size(), sink);
        text.resize(got);
        std::fclose(sink);
        if (mode == HostOptions::Progress::Always)
        {
            EXPECT_NE(text.find("Loading S-Record File... [#####.....]  50%"), std::string::npos) << text;
            // Looks for "50%" exactly twice: once from the first Set and once from the Set after
            // the interruption. A third would mean the unchanged percentage was drawn again.
            size_t first = text.find("50%"), second = text.find("50%", first + 1);
            EXPECT_NE(second, std::string::npos) << text;
            EXPECT_EQ(text.find("50%", second + 1), std::string::npos) << text;
            // Ending on a carriage return leaves the cursor at the start of the line, ready for
            // the next output.
            EXPECT_EQ(text.back(), '\r');
        }
        else
            EXPECT_TRUE(text.empty()) << text;
    }
}

TEST_F(HostOptionsTest, NoSecondInterfaceWhenTurnedOff)
{
    Host h(Quiet());
    void* p = nullptr;
    // A successful query adds a reference, which the Release below gives back; otherwise the count
    // checked at the end would be off by one.
    EXPECT_EQ(h.Unknown()->QueryInterface(IID_IqxAnalysisSystem2, &p), S_OK);
    EXPECT_EQ(p, h.System2());
    static_cast<IUnknown*>(p)->Release();
    h.Options().offerSystem2 = false;
    EXPECT_EQ(h.Unknown()->QueryInterface(IID_IqxAnalysisSystem2, &p), E_NOINTERFACE);
    // A refused query must clear the pointer, which still holds the address from the first query.
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(h.Unknown()->QueryInterface(IID_IqxAnalysisSystem, &p), S_OK);
    // The count covers references handed out, not the host's own life. It is 1 here because the
    // refused query added none, and the host can still be asked after the count falls to 0.
    EXPECT_EQ(h.ReferenceCount(), 1);
    static_cast<IUnknown*>(p)->Release();
    EXPECT_EQ(h.ReferenceCount(), 0);
}

TEST_F(HostOptionsTest, RefusedLabelsFailedMethodsAndRefusedProgress)
{
    HostOptions o = Quiet();
    // The refusal works by name in both directions: DATA is in the capture and still cannot be
    // attached, and Mnem cannot be created.
    o.refusedLabels = {u"DATA", u"Mnem"};
    o.refuseProgress = true;
    Host h(MakeCapture(kFourStates), o);
    EXPECT_NE(Attach(h, u"ADDR"), 0u);
    EXPECT_EQ(Attach(h, u"DATA"), 0u);
    EXPECT_EQ(Create(h, u"Mnem", 5), 0u);
    // Starts at -1 so that the 0 must have been stored by the refused call.
    LONG r = -1;
    h.System()->BeginProgress(&r, B(u"Loading"), 0, 10, 10);
    EXPECT_EQ(r, 0);
    h.System()->SetProgress(&r, 5);
    EXPECT_EQ(r, 0);

    // A call answers twice, by its HRESULT and by the number stored through the first pointer. A
    // listed method fails in both here, and handle 1 is ADDR, so nothing but the list can be the
    // cause.
    h.Options().failedMethods = {"GetLabelValue32", "SetNamedValue32"};
    h.Options().failedHresult = E_FAIL;
    DWORD v = 0;
    EXPECT_EQ(h.System()->GetLabelValue32(&r, 1, &v, 0, 0), E_FAIL);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(h.System2()->GetLabelValue32(&r, 1, &v, 0, 0), E_FAIL); // by name, on both interfaces
    EXPECT_EQ(h.System()->SetNamedValue32(&r, B(u"K"), 1), E_FAIL);   // its string is still freed
    // The failed write must not have reached the store.
    EXPECT_EQ(h.NamedValues().Size(), 0u);
    // The 16-bit read is not on the list and works with the same handle, so names are matched
    // whole and not by their beginning.
    EXPECT_EQ(h.System()->GetLabelValue16(&r, 1, reinterpret_cast<WORD*>(&v), 0, 0), S_OK);
    EXPECT_EQ(r, 1);
    // The method is still listed, so the stored result stays 0 while the HRESULT reports success.
    // An add-in that checks just the HRESULT would miss this failure.
    h.Options().failedHresult = S_OK; // a zero result with success
    EXPECT_EQ(h.System()->GetLabelValue32(&r, 1, &v, 0, 0), S_OK);
    EXPECT_EQ(r, 0);
    h.Options().failedMethods.clear();
    EXPECT_EQ(h.System()->GetLabelValue32(&r, 1, &v, 0, 0), S_OK);
    EXPECT_EQ(r, 1);
}

TEST_F(HostOptionsTest, RecordingKeepsEveryCallWithItsInterfaceArgumentsAndResult)
{
    HostOptions o = Quiet();
    o.record = true;
    Host h(MakeCapture(kFourStates), o);
    DWORD addr = Attach(h, u"ADDR");
    DWORD v = 0;
    LONG r = 0;
    // This is the host's own step, not a call from the add-in, so it leaves no record: four calls
    // are expected below, not five.
    h.SetCurrentState(1);
    h.System2()->GetLabelValue32(&r, addr, &v, -1, 0);
    // State 1 with offset -5 lies before the capture. The call fails but is recorded, with 0 as
    // its result.
    h.System()->GetLabelValue32(&r, addr, &v, -5, 0);
    h.System()->SetConnectOption(&r, 0);
    const auto& calls = h.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_STREQ(calls[0].name, "AttachLabel");
    EXPECT_EQ(calls[0].text, u"ADDR");
    EXPECT_EQ(calls[1].iface, HostInterface::System2);
    EXPECT_EQ(calls[1].slot, 9u);
    EXPECT_EQ(calls[1].args, (std::vector<int64_t>{addr, -1, 0, 1}));
    EXPECT_EQ(calls[1].result, 1);
    EXPECT_EQ(calls[2].iface, HostInterface::System);
    EXPECT_EQ(calls[2].result, 0);
    EXPECT_STREQ(calls[3].name, "SetConnectOption");
    // Slots are numbered separately for each interface. System2 ends at slot 20, and a number past
    // the end gives null.
    EXPECT_STREQ(HostMethodName(HostInterface::System, 51), "Method51");
    EXPECT_STREQ(HostMethodName(HostInterface::System2, 20), "GetNamedValue64");
    EXPECT_EQ(HostMethodName(HostInterface::System2, 21), nullptr);
}

TEST_F(HostOptionsTest, UnusedMethodsAnswerSuccessAndHandBackNoString)
{
    Host h(Quiet());
    LONG r = 0;
    BSTR text = reinterpret_cast<BSTR>(1); // must be overwritten, never left to be freed
    h.System()->Method10(&r, 1, 0, 0, 0, 0, &text);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(text, nullptr);
    text = reinterpret_cast<BSTR>(1);
    h.System2()->GetStringList(&r, &text);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(text, nullptr);
    h.System()->Method7(&r, B(u"x"));
    EXPECT_EQ(r, 1);
    h.System()->Method51(&r, B(u"x"));
    EXPECT_EQ(r, 1);
    // Without an instance name in the options the call succeeds but hands back null, replacing the
    // marker put here.
    BSTR name = reinterpret_cast<BSTR>(1);
    h.System()->GetInstanceName(&r, B(u"old"), &name);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(name, nullptr); // the add-in keeps its own name
    // Once the option is set, the same call hands out a string, which the caller must free.
    h.Options().instanceName = u"DDR 1";
    h.System()->GetInstanceName(&r, B(u"old"), &name);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(name), u"DDR 1");
    SysFreeString(name);
}

TEST_F(HostOptionsTest, HostSetupRoundTripGivesRestoredAddInsTheirHandles)
{
    Host first(MakeCapture(kFourStates), Quiet());
    // The handles become 1, 2 and 3 for DATA, Soft and Cycle Type. An add-in that saved these
    // numbers in its own values depends on getting the same ones back.
    Attach(first, u"DATA");
    Create(first, u"Soft", 2);
    Create(first, u"Cycle Type", 2);
    LONG r = 0;
    DWORD menu = 0;
    first.System()->CreateMenuItem(&r, B(u"DDRBus Options"), &menu);
    // The symbol belongs to handle 3, Cycle Type, and is given for 0x6 with ~0x6 as the last mask.
    // Below, 0x7 finds it as well: it differs from 0x6 in bit 0, which is set in that mask, so
    // such bits are ignored.
    first.System()->AddLabelSymbol(&r, 3, B(u"Data Read"), 0, 0, 0x6, 0, ~0x6ull);
    NamedValueStore store;
    // Stands for a value the add-in saved itself. The host adds its own entries to the same store,
    // and restoring takes them out again, which leaves this one.
    store.SetU32(u"AddrLabelHandle", 1);
    first.SaveHostSetup(store);

    Host second(MakeCapture(kFourStates), Quiet());
    std::string error;
    ASSERT_TRUE(second.RestoreHostSetup(store, error)) << error;
    EXPECT_EQ(store.Size(), 1u); // only the add-in's own values are left
    ASSERT_EQ(second.Labels().size(), 3u);
    EXPECT_EQ(second.LabelHandle(u"DATA"), 1u);
    EXPECT_EQ(second.LabelHandle(u"Cycle Type"), 3u);
    EXPECT_EQ(second.Labels()[2].kind, Host::LabelKind::Value);
    EXPECT_EQ(second.MenuHandle(u"DDRBus Options"), 1u);
    EXPECT_EQ(second.SymbolNames(3, 0x7), std::vector<std::u16string>{u"Data Read"});

    // Saved afresh, because the restore above already removed the host's entries from the first
    // store.
    NamedValueStore other;
    first.SaveHostSetup(other);
    // This capture has ADDR but not DATA. Skipping the missing label would shift the handles of
    // Soft and Cycle Type, so the restore fails and names it.
    Host noData(MakeCapture("ADDR\n1\n"), Quiet());
    EXPECT_FALSE(noData.RestoreHostSetup(other, error));
    EXPECT_EQ(error, "the saved setup uses the label \"DATA\", which the capture lacks");
}
