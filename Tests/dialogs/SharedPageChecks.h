// The pages both sheets carry, Decoding Options and Opcode Source, checked on either sheet by
// that sheet's control ids: one page's code serves two id tables, and a wrong id in one of them
// shows only on that sheet.
#pragma once

#include "DialogTestSupport.h"

#include <qxAnalysisDecodingSettings.h>
#include <qxAnalysisOpcodeSource.h>

#include <functional>

namespace qxtest
{
// One table per sheet, filled with that sheet's ids. groups[0] must be the Branch box with bit
// 0x10, because CheckDecodingEnableRules stores 0x11 and expects that first box to be checked; the
// other seven may stand in any order.
struct DecodingOptionsControls
{
    int cacheOff, cacheOn, trackingLabel, tracking;
    int enable;
    struct Group
    {
        int id;
        // Must differ from 0x1, which is the word's own enable bit: CheckEachGroupHasItsBit adds
        // this bit to 0x1 and expects 0x1 to be left when the box is cleared.
        DWORD bit; // of the simplified-mnemonic word
    } groups[8];
    int exception, prefixLabel, prefix;
};

// Labels stand beside their edits because the checks expect a label to grey together with the
// control it names.
struct OpcodeSourceControls
{
    int image;
    int fileNameLabel, fileName, browse;
    int relocationGroup, relocation;
    int relocatedBaseLabel, relocatedBase;
    int imageBaseLabel, imageBase;
};

inline const std::string kSRecordImage = std::string(QX_FIXTURES) + "/program-s3.srec";

// Reads with at(), so an id that is not on the open page throws instead of passing as a default
// control that happens to be disabled.
inline void ExpectEnabled(const std::map<int, Control>& s, std::initializer_list<int> ids, bool enabled)
{
    for (int id : ids)
        EXPECT_EQ(s.at(id).enabled, enabled) << "control " << id;
}

// Each radio, check box and the enable box switch the controls they govern, live; a greyed
// control keeps its value, and OK writes what the controls hold.
inline void CheckDecodingEnableRules(qxAnalysisDecodingSettings& settings, const DecodingOptionsControls& c,
                                     const std::function<void()>& open)
{
    // The address is stored while the cache is off, so the greyed edit has a value that could be
    // lost on the way to OK.
    settings.SetCacheMode(false, 0x1F00);
    settings.SetSimplifiedMnemonics(0x11); // enabled, Branch
    settings.SetExceptionDecoding(false, 0xFFF0);
    // The steps below capture these lists by reference and run inside open(), so open() has to be
    // called before this function returns.
    std::initializer_list<int> tracking = {c.tracking, c.trackingLabel}, prefix = {c.prefix, c.prefixLabel};
    const int branch = c.groups[0].id;
    ScriptRun run;
    run.Then(
        [&]
        {
            auto s = Snapshot();
            EXPECT_EQ(s[c.cacheOff].check, 1);
            ExpectEnabled(s, tracking, false);
            ExpectEnabled(s, prefix, false);
            for (const auto& g : c.groups)
                EXPECT_TRUE(s[g.id].enabled) << g.id;
        });
    run.Lines("click " + std::to_string(c.cacheOn));
    run.Then(
        [&]
        {
            auto s = Snapshot();
            EXPECT_EQ(s[c.cacheOff].check, 0) << "the other radio is cleared";
            ExpectEnabled(s, tracking, true);
        });
    run.Lines("click " + std::to_string(c.cacheOff));
    run.Then(
        [&]
        {
            auto s = Snapshot();
            EXPECT_EQ(s[c.cacheOn].check, 0);
            ExpectEnabled(s, tracking, false);
            EXPECT_EQ(s[c.tracking].text, "1F00");
        });
    run.Lines("click " + std::to_string(c.enable));
    run.Then(
        [&]
        {
            auto s = Snapshot();
            for (const auto& g : c.groups)
                EXPECT_FALSE(s[g.id].enabled) << g.id;
            // Branch was set by the 0x11 above, and only the enable box has been clicked since, so
            // its check must still stand.
            EXPECT_EQ(s[branch].check, 1) << "greying a group box changed its value";
        });
    // The first click turns exception decoding on and the second turns it off again, so OK has to
    // store false and still keep the prefix FFF0.
    run.Lines("click " + std::to_string(c.exception));
    run.Then([&] { ExpectEnabled(Snapshot(), prefix, true); });
    run.Lines("click " + std::to_string(c.exception));
    run.Then([&] { ExpectEnabled(Snapshot(), prefix, false); });
    run.Lines("ok");
    open();
    EXPECT_FALSE(settings.GetCacheMode());
    EXPECT_EQ(settings.GetTrackingAddress(), 0x1F00u);
    // The word began as 0x11. The click on the enable box takes away 0x1, and the greyed Branch
    // box still contributes 0x10.
    DWORD word = 0;
    settings.GetSimplifiedMnemonics(word);
    EXPECT_EQ(word, 0x10u) << "the greyed Branch box is still written";
    EXPECT_FALSE(settings.GetExceptionDecoding());
    EXPECT_EQ(settings.GetExceptionPrefix(), 0xFFF0u);
}

// Every group box shows and writes its own bit, and only that one.
inline void CheckEachGroupHasItsBit(qxAnalysisDecodingSettings& settings, const DecodingOptionsControls& c,
                                    const std::function<void()>& open)
{
    // Each box is tried in both directions, with a sheet opened for each. For a box with bit 0x20
    // the word goes from 0x21 to 0x1 by clearing it, then from 0x1 to 0x21 by checking it.
    for (const auto& g : c.groups)
    {
        SCOPED_TRACE(g.id);
        settings.SetSimplifiedMnemonics(0x1 | g.bit);
        ScriptRun shown;
        shown.Then(
            [&]
            {
                auto s = Snapshot();
                // Looking at the other seven boxes as well catches two boxes that share a bit,
                // which a look at the box under test alone would miss.
                for (const auto& other : c.groups)
                    EXPECT_EQ(s[other.id].check, other.id == g.id ? 1 : 0) << other.id;
            });
        shown.Lines("click " + std::to_string(g.id) + "\nok");
        open();
        DWORD word = 0;
        settings.GetSimplifiedMnemonics(word);
        EXPECT_EQ(word, 0x1u);

        // Stored afresh, so the second half starts from a known word even if the first half
        // failed.
        settings.SetSimplifiedMnemonics(0x1);
        ScriptRun written;
        written.Lines("click " + std::to_string(g.id) + "\nok");
        open();
        settings.GetSimplifiedMnemonics(word);
        EXPECT_EQ(word, 0x1u | g.bit);
    }
}

// With the image file not in use, everything about the file is greyed, and OK neither loads the
// file nor touches the relocation.
inline void CheckOpcodeSourceOffSide(qxAnalysisDecodingSettings& settings, const OpcodeSourceControls& c,
                                     const std::function<void()>& open)
{
    qxAnalysisOpcodeSource& source = settings.GetOpcodeSource();
    // A failed ASSERT returns from this function only: the sheet is then never opened, but the
    // calling test runs on.
    ASSERT_TRUE(source.Load(CString(Utf8ToUtf16(kSRecordImage))));
    source.SetEnabled(false);
    source.SetRelocation(true, 0x1000, false);
    // Three lists, because the controls answer to different boxes: the first follows the image box
    // alone, while the other two also need the relocation box.
    std::initializer_list<int> file = {c.fileNameLabel, c.fileName, c.browse, c.relocationGroup,
                                       c.relocation},
                               relocated = {c.relocatedBaseLabel, c.relocatedBase},
                               imageBase = {c.imageBaseLabel, c.imageBase};
    const auto expectAll = [&](bool enabled)
    {
        auto s = Snapshot();
        ExpectEnabled(s, file, enabled);
        ExpectEnabled(s, relocated, enabled);
        ExpectEnabled(s, imageBase, enabled);
    };
    const std::string image = std::to_string(c.image), relocation = std::to_string(c.relocation);
    ScriptRun run;
    run.Then(
        [&]
        {
            EXPECT_EQ(Snapshot()[c.image].check, 0);
            expectAll(false);
        });
    run.Lines("click " + image);
    run.Then([&] { expectAll(true); }); // an S-record with its relocation on
    run.Lines("click " + relocation);
    run.Then(
        [&]
        {
            auto s = Snapshot();
            ExpectEnabled(s, file, true);
            ExpectEnabled(s, relocated, false);
            ExpectEnabled(s, imageBase, false);
        });
    // Relocation is switched back on first, so that OK has a relocation to keep. The path is then
    // typed while the image is in use, and the next click puts the image out of use with that path
    // still pending.
    run.Lines("click " + relocation + "\ntype " + std::to_string(c.fileName) + " /typed/other.srec");
    run.Lines("click " + image);
    run.Then([&] { expectAll(false); });
    run.Lines("ok");
    open();
    EXPECT_FALSE(source.GetEnabled());
    EXPECT_EQ(Utf16ToUtf8(source.GetFileName().Str()), kSRecordImage) << "OK loaded a file not in use";
    // 2 is the type of an S-record file, so the image loaded at the start is still the one held.
    EXPECT_EQ(source.GetFileType(), 2u);
    EXPECT_TRUE(source.GetRelocationEnabled());
    EXPECT_EQ(source.GetRelocationValue(), 0x1000u);
}
} // namespace qxtest
