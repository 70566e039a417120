// The memory-bus sheet: its pages opened from their menu items, driven as a user would, then
// OK or Cancel, and what reached the settings.
#include "DDRSheetFixture.h"

#include <qxAnalysisOpcodeSource.h>

namespace
{
using qxtest::Snapshot;

// The values are the pages' positions in the sheet, used both by Open and by the "page" lines of
// the scripts.
enum Page
{
    BusOptions = 0,
    Decoding = 1,
    Opcode = 2,
    Conversion = 3,
};

// Steps and lines added to run wait until the next Open, which plays them on the sheet it opens. A
// script that ends without ok or cancel closes the sheet as Cancel does.
class Sheet : public qxtest::DDRSheet
{
};

// ---- the sheet

TEST_F(Sheet, HasHelpButNoApplyAndTakesTheInstanceName)
{
    run.Then(
        []
        {
            CPropertySheet* sheet = QxOpenSheet();
            // ASSERT leaves only this step when it fails, which is enough to keep the lines below
            // from using a null sheet.
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(sheet->m_hWnd->text, CString()) << "no name handed over yet";
            EXPECT_EQ(sheet->m_hWnd->Child(ID_APPLY_NOW), nullptr);
            ASSERT_NE(sheet->m_hWnd->Child(ID_HELP), nullptr);
            EXPECT_TRUE(sheet->m_hWnd->Child(ID_HELP)->enabled);
            EXPECT_EQ(sheet->GetPageCount(), 4);
            const char* captions[] = {"DDR Bus Options", "Decoding Options", "Opcode Source",
                                      "Address Conversion Tool"};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(Utf16ToUtf8(sheet->GetPage(i)->GetTemplate().caption), captions[i]);
        });
    Open(BusOptions);
    // The name is read when a sheet is opened, so the title shows it from the next Open on.
    connection->AddIn()->SetInstanceName(SysAllocString(u"Bus A"));
    run.Then([] { EXPECT_EQ(QxOpenSheet()->m_hWnd->text, CString(u"Bus A Properties")); });
    Open(Decoding);
    // Two sheets have been closed by now, neither with OK, so the host must not have been told of
    // a change. The single OK that follows must then count exactly once.
    EXPECT_EQ(SetupChanges(), 0u) << "Cancel told the host that the setup changed";
    run.Lines("ok");
    Open(Opcode);
    EXPECT_EQ(SetupChanges(), 1u);
}

TEST_F(Sheet, EachMenuItemOpensItsPage)
{
    for (int page = 0; page < 4; ++page)
    {
        // -1 is no page, so a menu item that opens no sheet fails the comparison instead of
        // repeating the last result.
        int seen = -1;
        run.Then([&] { seen = QxOpenSheet()->GetActiveIndex(); });
        Open(page);
        EXPECT_EQ(seen, page);
    }
}

TEST_F(Sheet, HelpAsksForTheOneTopicOnEveryPage)
{
    qxtest::HelpRegistry registry("{E2CF0050-A395-4F97-A7D0-C92DBD01B867}", "ddr.chm", true);
    // 57670 is ID_HELP, so page 2 asks through the Help button itself and the other pages through
    // the help command. Four pages give four calls.
    run.Lines("help\npage 1\nhelp\npage 2\nclick 57670\npage 3\nhelp");
    Open(BusOptions);
    auto calls = QxHtmlHelpCalls();
    // Stops the test if the count is wrong, as the loop alone would pass with no calls at all.
    ASSERT_EQ(calls.size(), 4u);
    for (const auto& call : calls)
        EXPECT_EQ(Utf16ToUtf8(call.file), registry.helpPath + "::/Configuring_the_Inverse_Assembler.htm");
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Sheet, HelpWithoutItsFileSaysWhy)
{
    struct Case
    {
        bool registered, fileExists;
        std::u16string message;
    };
    // Two different failures: nothing registered at all, and a registered name whose file does not
    // exist. Each has its own text, and neither may reach the help viewer.
    const Case cases[] = {
        {false, false, u"Help file information not found in registry\nCan not display help\n"},
        {true, false, u"Help file not found, can not display help\n\n"},
    };
    for (const Case& k : cases)
    {
        // The host keeps the messages of earlier sheets, and the check below expects exactly one.
        host.messages.clear();
        // Stays null in the first case, so nothing is registered while the sheet is open. In the
        // second it lives until the end of the round, past the Open that needs it.
        std::unique_ptr<qxtest::HelpRegistry> registry;
        if (k.registered)
            registry = std::make_unique<qxtest::HelpRegistry>("{E2CF0050-A395-4F97-A7D0-C92DBD01B867}",
                                                              "gone.chm", k.fileExists);
        run.Lines("help");
        Open(Conversion);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].first, 1u);
        EXPECT_EQ(host.messages[0].second, k.message);
        EXPECT_TRUE(QxHtmlHelpCalls().empty());
    }
}

// ---- Decoding Options

TEST_F(Sheet, DecodingOptionsShowTheSettings)
{
    Settings().SetCacheMode(false, 0x1F00);
    Settings().SetExceptionDecoding(true, 0);
    Settings().SetBackState(500);
    // 0x1 checks the enable box 1053 and 0x20 the group box 1051. Box 1052 stands for 0x10 and
    // must stay clear.
    Settings().SetSimplifiedMnemonics(0x1 | 0x20);
    Settings().SetEndianMode(1);
    run.Then(
        []
        {
            auto s = Snapshot();
            // The tracking address and the prefix are shown in hexadecimal without leading zeros,
            // while the search limit in 1101 is decimal.
            EXPECT_EQ(s[1096].text, "1F00");
            EXPECT_EQ(s[1105].text, "0");
            EXPECT_EQ(s[1101].text, "500");
            EXPECT_EQ(s[1098].check, 1);
            EXPECT_EQ(s[1099].check, 0);
            EXPECT_FALSE(s[1096].enabled) << "tracking address enabled with the cache off";
            EXPECT_FALSE(s[1097].enabled);
            EXPECT_TRUE(s[1105].enabled);
            EXPECT_EQ(s[1053].check, 1);
            EXPECT_EQ(s[1051].check, 1);
            EXPECT_EQ(s[1052].check, 0);
            EXPECT_EQ(s[1104].text, "Little Endian");
            EXPECT_EQ(s[1104].selection, 1);
        });
    Open(Decoding);
}

TEST_F(Sheet, DecodingOptionsEnableRules)
{
    // 0x11 is the enable bit and the bit of box 1052, so that box has a check that could be lost
    // when it is greyed.
    Settings().SetSimplifiedMnemonics(0x11);
    run.Lines("click 1099");
    run.Then(
        []
        {
            auto s = Snapshot();
            EXPECT_EQ(s[1098].check, 0);
            EXPECT_TRUE(s[1096].enabled);
            EXPECT_TRUE(s[1097].enabled);
        });
    // Undoes the cache click above and clears the enable box in one go; the tracking edit and the
    // eight group boxes must then be greyed together.
    run.Lines("click 1098\nclick 1053");
    run.Then(
        []
        {
            auto s = Snapshot();
            EXPECT_FALSE(s[1096].enabled);
            for (int id : {1052, 1051, 1050, 1041, 1042, 1043, 1044, 1045})
                EXPECT_FALSE(s[id].enabled) << id;
            EXPECT_EQ(s[1052].check, 1) << "greying a group box changed its value";
        });
    run.Lines("click 1106");
    run.Then(
        []
        {
            auto s = Snapshot();
            EXPECT_TRUE(s[1105].enabled);
            EXPECT_TRUE(s[1107].enabled);
        });
    Open(Decoding);
}

TEST_F(Sheet, DecodingOptionsWrittenOnOK)
{
    // An entry with a null setup starts from the defaults. check runs only after the sheet was
    // closed with OK.
    struct Case
    {
        const char* name;
        std::function<void(qxDDRProperties&)> setup;
        const char* script;
        std::function<void(qxDDRProperties&)> check;
    };
    // The search limit is read as a decimal number up to the first character that does not fit:
    // 12x gives 12, an empty edit gives 0, and -1 wraps round to 0xFFFFFFFF.
    const Case cases[] = {
        {"search limit 12x", nullptr, "type 1101 12x",
         [](qxDDRProperties& s) { EXPECT_EQ(s.GetBackState(), 12u); }},
        {"empty search limit", nullptr, "paste 1101",
         [](qxDDRProperties& s) { EXPECT_EQ(s.GetBackState(), 0u); }},
        {"search limit -1", nullptr, "type 1101 -1",
         [](qxDDRProperties& s) { EXPECT_EQ(s.GetBackState(), 0xFFFFFFFFu); }},
        {"cache on", nullptr, "click 1099\ntype 1096 1f00",
         [](qxDDRProperties& s)
         {
             EXPECT_TRUE(s.GetCacheMode());
             EXPECT_EQ(s.GetTrackingAddress(), 0x1F00u);
         }},
        {"cache off keeps the address", [](qxDDRProperties& s) { s.SetCacheMode(true, 0x1234); },
         "click 1098",
         [](qxDDRProperties& s)
         {
             EXPECT_FALSE(s.GetCacheMode());
             // The edit is greyed at OK, yet its 0x1234 must still be written and not replaced by
             // zero.
             EXPECT_EQ(s.GetTrackingAddress(), 0x1234u);
         }},
        {"disabled groups keep their values", [](qxDDRProperties& s) { s.SetSimplifiedMnemonics(0x11); },
         "click 1053",
         [](qxDDRProperties& s)
         {
             DWORD w = 0;
             s.GetSimplifiedMnemonics(w);
             EXPECT_EQ(w, 0x10u);
         }},
        {"every group", nullptr,
         "click 1053\nclick 1052\nclick 1051\nclick 1050\nclick 1041\nclick 1042\nclick 1043\nclick "
         "1044\nclick 1045",
         [](qxDDRProperties& s)
         {
             DWORD w = 0;
             s.GetSimplifiedMnemonics(w);
             // Nine clicks from an empty word: the enable bit 0x1 and the eight group bits 0x2 to
             // 0x100 add up to 0x1FF.
             EXPECT_EQ(w, 0x1FFu);
         }},
        {"big endian", [](qxDDRProperties& s) { s.SetEndianMode(1); }, "select 1104 0",
         [](qxDDRProperties& s) { EXPECT_EQ(s.GetEndianMode(), 0u); }},
        {"little endian", nullptr, "select 1104 1",
         [](qxDDRProperties& s) { EXPECT_EQ(s.GetEndianMode(), 1u); }},
        {"exception prefix", nullptr, "click 1106\ntype 1105 fff0",
         [](qxDDRProperties& s)
         {
             EXPECT_TRUE(s.GetExceptionDecoding());
             EXPECT_EQ(s.GetExceptionPrefix(), 0xFFF0u);
         }},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // All cases share one settings object, so without this a case would start from what the
        // one before it wrote.
        Settings().SetDefaults();
        // An empty std::function tests as false; calling it would throw std::bad_function_call.
        if (k.setup)
            k.setup(Settings());
        // Taken after setup, so that it describes the state the sheet opens with.
        std::string before = SetupText();
        // The cancelled run comes first. Since it must leave the settings unchanged, the run with
        // OK starts from the same state and needs no second setup.
        qxtest::ScriptRun cancelled;
        cancelled.Lines(k.script).Lines("cancel");
        Open(Decoding);
        EXPECT_EQ(SetupText(), before) << "Cancel changed the settings";
        qxtest::ScriptRun accepted;
        accepted.Lines(k.script).Lines("ok");
        Open(Decoding);
        k.check(Settings());
    }
}

TEST_F(Sheet, HexEditFiltersTypedKeysOnly)
{
    struct Case
    {
        const char* script;
        const char* shown;
    };
    // Keys are given by their hexadecimal code, 08 for Backspace and 16 for Ctrl+V. Typed letters
    // outside A to F are dropped and the rest shown in capitals, while the limit of eight digits
    // holds for pasted text too.
    const Case cases[] = {
        {"type 1096 1a2B", "1A2B"},           {"type 1096 gx- ", "0"},
        {"type 1096 12\nkey 1096 08", "1"},   {"type 1096 12\nkey 1096 16", "12"}, // Ctrl+V
        {"paste 1096 zz-1", "zz-1"}, // the context menu's paste is not filtered
        {"paste 1096 123456789", "12345678"},
    };
    // The tracking edit 1096 is greyed while the cache is off, so the cache must be on for typing
    // to reach it. The address 0 is the "0" that stays when every typed key is dropped.
    Settings().SetCacheMode(true, 0);
    for (const Case& k : cases)
    {
        std::string shown;
        qxtest::ScriptRun r;
        r.Lines(k.script).Then([&] { shown = Snapshot()[1096].text; });
        Open(Decoding);
        EXPECT_EQ(shown, k.shown) << k.script;
    }
}

// ---- Opcode Source

const std::string kElf = std::string(QX_FIXTURES) + "/program-be.elf";
// Unlike the ELF image, this one has an image base to show.
const std::string kSRecord = std::string(QX_FIXTURES) + "/program-s3.srec";

TEST_F(Sheet, OpcodeSourceBrowseShowsTheFileType)
{
    // Loads the file apart from the sheet, so the base expected on the page comes from the image
    // itself and not from a number written here.
    qxAnalysisOpcodeSource probe(nullptr);
    ASSERT_TRUE(probe.Load(CString(Utf8ToUtf16(kSRecord))));
    DWORD base = 0;
    ASSERT_TRUE(probe.GetImageBase(base));
    CString baseText;
    // Eight digits, padded with zeros, because the page's text is compared character by character:
    // a base of 0x1000 would read 00001000.
    baseText.Format(u"%.8x", base);

    // A file line holds the answer for the next file dialog, so it has to come before the click on
    // 1059 that opens the dialog. The click on 1040 puts the image in use, and the one on 1061
    // turns the relocation on.
    run.Lines("click 1040\nfile " + kElf + "\nclick 1059\nclick 1061");
    run.Then(
        []
        {
            auto s = Snapshot();
            EXPECT_EQ(s[1040].text, "Image File (File type is ELF)");
            EXPECT_EQ(s[1060].text, "00000000");
            EXPECT_FALSE(s[1060].enabled) << "an ELF image has no base to show";
            EXPECT_TRUE(s[1056].enabled);
        });
    run.Lines("file " + kSRecord + "\nclick 1059");
    run.Then(
        [&]
        {
            auto s = Snapshot();
            EXPECT_EQ(s[1040].text, "Image File (File type is S-Record)");
            EXPECT_EQ(s[1060].text, Utf16ToUtf8(baseText.Str()));
            EXPECT_TRUE(s[1060].enabled);
            EXPECT_TRUE(s[1063].enabled);
        });
    run.Lines("file /no/such/image.elf\nclick 1059");
    run.Then(
        []
        {
            auto s = Snapshot();
            EXPECT_EQ(s[1040].text, "Image File (No file selected)") << "a file no reader takes";
            // The path stays in the edit although the load failed, so only the caption tells that
            // no file is held.
            EXPECT_EQ(s[1058].text, "/no/such/image.elf");
        });
    // The good file is picked again because the failed one took its place. The dialog that is then
    // cancelled must leave it alone, and so must the sheet's own Cancel.
    run.Lines("file " + kSRecord + "\nclick 1059\nfile cancel\nclick 1059\ncancel");
    Open(Opcode);
    // One dialog for each click on 1059, the cancelled one included. Stopping here keeps the lines
    // below from indexing an empty list.
    ASSERT_EQ(QxFileDialogs().size(), 5u);
    EXPECT_EQ(QxFileDialogs()[0].title, CString(u"Select image file"));
    EXPECT_EQ(QxFileDialogs()[0].filter,
              CString(u"Srecord file(*.srec)|*.srec|Elf/Dwarf file(*.elf)|*.elf||"));
    EXPECT_EQ(QxFileDialogs()[0].flags, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);

    // Cancelled, yet the file picked stays loaded, with the relocation off and the use unchanged.
    const qxAnalysisOpcodeSource& source = Settings().GetOpcodeSource();
    EXPECT_EQ(Utf16ToUtf8(source.GetFileName().Str()), kSRecord);
    EXPECT_EQ(source.GetFileType(), 2u);
    EXPECT_FALSE(source.GetRelocationEnabled());
    EXPECT_FALSE(source.GetEnabled());
    // A second sheet starts from the file that stayed loaded, so it shows the path although the
    // first sheet was cancelled.
    run.Then([&] { EXPECT_EQ(Snapshot()[1058].text, kSRecord); });
    Open(Opcode);
}

TEST_F(Sheet, OpcodeSourceOK)
{
    // A reference to the settings' own object, so what is read after Open is what the sheet wrote.
    qxAnalysisOpcodeSource& source = Settings().GetOpcodeSource();
    struct Case
    {
        const char* name;
        bool enabled;
        bool negative;
        const char* script;
        bool enabledAfter, relocationAfter, negativeAfter;
        DWORD valueAfter;
    };
    // The page has no control for the sign. It must survive an OK that leaves the relocation
    // alone, and the value must stay at 0x1000 even when the relocation is switched off.
    const Case cases[] = {
        {"unchecked: no load, relocation kept", true, false, "click 1040", false, true, false, 0x1000},
        {"checked keeps a subtracting relocation", true, true, "", true, true, true, 0x1000},
        {"relocation typed", true, false, "type 1056 2000", true, true, false, 0x2000},
        {"relocation switched off", true, false, "click 1061", true, false, false, 0x1000},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // The file is loaded and both settings are stored anew for each case, because the sheet
        // before it ended with OK and may have changed them.
        ASSERT_TRUE(source.Load(CString(Utf8ToUtf16(kSRecord))));
        source.SetEnabled(k.enabled);
        source.SetRelocation(true, 0x1000, k.negative);
        std::string relocated;
        qxtest::ScriptRun r;
        // The edit is read before the case's script runs, so it shows the stored value and not a
        // typed one.
        r.Then([&] { relocated = Snapshot()[1056].text; }).Lines(k.script).Lines("ok");
        Open(Opcode);
        // Adding and subtracting relocations are shown alike, as the plain amount.
        EXPECT_EQ(relocated, "00001000");
        EXPECT_EQ(source.GetEnabled(), k.enabledAfter);
        EXPECT_EQ(source.GetRelocationEnabled(), k.relocationAfter);
        EXPECT_EQ(source.GetNegativeOffset(), k.negativeAfter);
        EXPECT_EQ(source.GetRelocationValue(), k.valueAfter);
    }
}

TEST_F(Sheet, OpcodeSourceImageClickResetsTypedPath)
{
    ASSERT_TRUE(Settings().GetOpcodeSource().Load(CString(Utf8ToUtf16(kElf))));
    Settings().GetOpcodeSource().SetEnabled(true);
    // The image starts in use, so this click takes it out of use, and the typed path has to give
    // way to the loaded one.
    run.Lines("type 1058 /typed/path\nclick 1040");
    run.Then(
        [] { EXPECT_EQ(Snapshot()[1058].text, kElf) << "the memory-bus page brings back the path it had"; });
    Open(Opcode);
}

// ---- DDR Bus Options

TEST_F(Sheet, BusOptionsEnableRules)
{
    // Chip selects 0 and 2 are on, 1 and 3 off, so each check can compare an enabled chip select
    // with a disabled one.
    Settings().SetBankEnabled(0, true);
    Settings().SetBankEnabled(2, true);
    Settings().SetMSRCIDSignal(true);
    run.Then(
        []
        {
            auto s = Snapshot();
            EXPECT_EQ(s[1094].check, 1);
            for (int cs = 0; cs < 4; ++cs)
                EXPECT_FALSE(s[1027 + cs].enabled) << "regions are unused with MSRCID, cs " << cs;
            EXPECT_TRUE(s[1086].enabled);
            EXPECT_FALSE(s[1087].enabled);
        });
    // The other radio button brings the regions into use, but only for the chip selects that are
    // enabled: 1027 and 1029 come alive while 1028 stays grey.
    run.Lines("click 1095");
    run.Then(
        []
        {
            auto s = Snapshot();
            EXPECT_EQ(s[1094].check, 0);
            EXPECT_TRUE(s[1027].enabled);
            EXPECT_FALSE(s[1028].enabled);
            EXPECT_TRUE(s[1029].enabled);
        });
    // 1023 is the enable box of chip select 2. Its row list 1088, column list 1092 and region
    // button 1029 must all grey with it.
    run.Lines("click 1023");
    run.Then(
        [&]
        {
            auto s = Snapshot();
            EXPECT_FALSE(s[1088].enabled);
            EXPECT_FALSE(s[1092].enabled);
            EXPECT_FALSE(s[1029].enabled);
            EXPECT_FALSE(Settings().GetBankEnabled(2)) << "an enable applies at once";
        });
    run.Lines("cancel");
    Open(BusOptions);
    // The enable had already reached the settings when the box was clicked, so Cancel has to write
    // the old value back.
    EXPECT_TRUE(Settings().GetBankEnabled(2));
    EXPECT_TRUE(Settings().GetMSRCIDSignal());
}

TEST_F(Sheet, BusOptionsListChangeAppliesThePageAndCancelPutsBackTheGeometryOnly)
{
    Settings().SetBankEnabled(0, true);
    // 1083 is the CAS latency list and 1086 the row list of chip select 0. Both values reach the
    // settings before any OK.
    run.Lines("select 1083 2\nselect 1086 1");
    run.Then(
        [&]
        {
            EXPECT_EQ(Settings().GetRowBits(0), 1u);
            EXPECT_EQ(Settings().GetCASLatency(), 2u);
        });
    run.Lines("cancel");
    Open(BusOptions);
    EXPECT_EQ(Settings().GetRowBits(0), 0u);
    EXPECT_EQ(Settings().GetCASLatency(), 2u) << "Cancel puts back only rows, columns and enables";
}

TEST_F(Sheet, BusOptionsCancelAfterPageSwitchesPutsBackWhatTheSheetOpenedWith)
{
    Settings().SetBankEnabled(1, true);
    Settings().SetColumnBits(1, 2);
    // A list change applies the page, and every switch reloads it: still the first values return.
    run.Lines("select 1091 3\npage 1\npage 0\nselect 1087 2\npage 3\npage 0\nclick 1022\ncancel");
    // Column, row and enable of chip select 1 have all changed by the time Cancel comes, with two
    // page switches in between. A copy taken on each return to the page would bring back column 3
    // instead of 2.
    Open(BusOptions);
    EXPECT_EQ(Settings().GetColumnBits(1), 2u);
    EXPECT_EQ(Settings().GetRowBits(1), 0u);
    EXPECT_TRUE(Settings().GetBankEnabled(1));
}

TEST_F(Sheet, BusOptionsWrittenOnOK)
{
    // Chip select 3 must be on before the sheet opens, or its column list 1093 would be greyed.
    // The script enables chip select 0 itself, through box 1021.
    Settings().SetBankEnabled(3, true);
    run.Lines("click 1094\nselect 1084 2\nselect 1085 1\nselect 1093 3\nclick 1021\nok");
    Open(BusOptions);
    EXPECT_TRUE(Settings().GetMSRCIDSignal());
    EXPECT_EQ(Settings().GetBurstLength(), 2u);
    EXPECT_EQ(Settings().GetBurstType(), 1u);
    EXPECT_EQ(Settings().GetColumnBits(3), 3u);
    EXPECT_TRUE(Settings().GetBankEnabled(0));
    EXPECT_EQ(SetupChanges(), 1u);
}

TEST_F(Sheet, RegionMapRoundTrip)
{
    Settings().SetBankEnabled(1, true);
    // Regions count from 0 in the settings and from 1 on the dialog, so index 5 is region 6.
    Settings().SetRegionStart(1, 5, 0x500);
    // Only 0 and 1 are entries of the type list, so 7 leaves the list of region 8 without a
    // selection.
    Settings().SetRegionType(1, 7, 7);
    // Region n's edits, by the dialog's ids.
    run.Lines("click 1028");
    run.Then(
        []
        {
            auto s = Snapshot();
            EXPECT_EQ(s[1007].text, "500") << "region 6's start";
            EXPECT_EQ(s[1000].text, "0");
            EXPECT_EQ(s[1032].text, "FFFFFFFF");
            EXPECT_EQ(s[1037].selection, -1) << "a type that is neither selects nothing";
        });
    // Key 08 empties region 3's start, which held a single 0. The nine digits typed into 1000 are
    // one more than the edit takes.
    run.Lines(
        "type 1017 fffff\ntype 1006 7000\ntype 1015 7fff\nkey 1003 08\nselect 1036 1\ntype 1000 123456789");
    run.Then([] { EXPECT_EQ(Snapshot()[1017].text, "FFFFF"); });
    // The first ok closes the region map and the second the sheet; both are needed before the
    // edits are stored.
    run.Lines("ok\nok");
    Open(BusOptions);
    auto& s = Settings();
    EXPECT_EQ(s.GetRegionEnd(1, 3), 0xFFFFFu) << "region 4's end";
    EXPECT_EQ(s.GetRegionStart(1, 6), 0x7000u) << "region 7's start";
    EXPECT_EQ(s.GetRegionEnd(1, 6), 0x7FFFu);
    EXPECT_EQ(s.GetRegionType(1, 6), 1u);
    // An emptied start is not read as 0 by rule but leaves the setting alone, unlike the search
    // limit on the decoding page, which becomes 0 when emptied.
    EXPECT_EQ(s.GetRegionStart(1, 2), 0u) << "an emptied start keeps the old value";
    EXPECT_EQ(s.GetRegionStart(1, 0), 0x12345678u) << "typing stops at eight digits";
    EXPECT_EQ(s.GetRegionStart(1, 5), 0x500u);
    // The list reports -1 when nothing is selected, which reads as 0xFFFFFFFF in a DWORD. The 7
    // stored before is therefore not kept.
    EXPECT_EQ(s.GetRegionType(1, 7), 0xFFFFFFFFu) << "no selection at OK";
    EXPECT_EQ(s.GetRegionStart(0, 6), 0u) << "another chip select's regions changed";
}

TEST_F(Sheet, RegionMapEditsNeedTheSheetsOK)
{
    Settings().SetBankEnabled(0, true);
    const struct
    {
        const char* script;
        const char* why;
    } cases[] = {
        {"click 1027\ntype 1000 42\ncancel\nok", "Close"},
        {"click 1027\ntype 1000 42\nok\npage 1\nok", "leaving the page"},
        {"click 1027\ntype 1000 42\nok\ncancel", "the sheet's Cancel"},
    };
    // No reset is needed between the rounds, since each of them must leave region 1's start at 0.
    for (const auto& k : cases)
    {
        qxtest::ScriptRun r;
        r.Lines(k.script);
        Open(BusOptions);
        // In the second case both dialogs end with ok, yet the page was left in between, and that
        // alone drops the edit.
        EXPECT_EQ(Settings().GetRegionStart(0, 0), 0u) << k.why;
    }
}
} // namespace
