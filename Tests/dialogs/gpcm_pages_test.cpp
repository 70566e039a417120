// The local-bus sheet: the Memory Map page, and the shared pages with the local bus's ids and
// texts, driven from their menu items.
#include "DialogTestSupport.h"
#include "GPCMTestHost.h"

#include <qxAnalysisOpcodeSource.h>
#include <qxGPCMProperties.h>

namespace
{
using qxtest::Snapshot;

// The values index the handle array in Open, so the order here and the order there have to change
// together.
enum Page
{
    MemoryMap = 0,
    Decoding = 1,
    Opcode = 2,
};

class LocalSheet : public ::testing::Test
{
protected:
    LocalSheet()
    {
        // The labels are offered to the host before the connection is built on it.
        qxtest::OfferGPCMLabels(host);
        connection = std::make_unique<qxtest::GPCMConnection>(host);
    }
    qxGPCMProperties& Settings() { return *connection->Object().Context().settings; }
    // The queued script runs inside OnMenuCommand, so a test adds its steps before calling Open
    // and reads the settings after it. A failed ASSERT here returns from Open alone; the calling
    // test goes on.
    void Open(int page)
    {
        auto& c = connection->Object().Context();
        const DWORD handles[] = {c.memoryMapMenuHandle, c.decodeMenuHandle, c.opcodeMenuHandle};
        ASSERT_EQ(connection->AddIn()->OnMenuCommand(handles[page]), S_OK);
    }
    std::string Query(const char16_t* name)
    {
        CString text;
        connection->Object().Query(name, text);
        return Utf16ToUtf8(text.Str());
    }

    // Members are destroyed in reverse order, so the connection goes before the host it was built
    // on.
    qxtest::FakeHost host;
    std::unique_ptr<qxtest::GPCMConnection> connection;
    qxtest::ScriptRun run;
};

TEST_F(LocalSheet, MemoryMapShowsTheDefaults)
{
    run.Then(
        []
        {
            auto s = Snapshot();
            // Control ids run in step with the chip select: check box 1027 + cs, width list 1035 +
            // cs. Only CS0 is on by default, so of the eight lists only 1035 is enabled, though
            // all of them show 32.
            for (int cs = 0; cs < 8; ++cs)
            {
                EXPECT_EQ(s[1027 + cs].check, cs == 0 ? 1 : 0) << cs;
                EXPECT_EQ(s[1035 + cs].text, "32") << cs;
                EXPECT_EQ(s[1035 + cs].enabled, cs == 0) << cs;
            }
        });
    run.Then(
        []
        {
            CPropertySheet* sheet = QxOpenSheet();
            EXPECT_EQ(sheet->GetPageCount(), 3);
            EXPECT_EQ(sheet->m_hWnd->Child(ID_APPLY_NOW), nullptr);
            EXPECT_NE(sheet->m_hWnd->Child(ID_HELP), nullptr);
        });
    Open(MemoryMap);
}

TEST_F(LocalSheet, MemoryMapEnablesAndWidths)
{
    struct Case
    {
        const char* name;
        std::function<void(qxGPCMProperties&)> setup;
        const char* script;
        std::function<void(qxGPCMProperties&)> check;
    };
    // A null setup leaves the defaults. The ids follow the chip select, so CS3 is check box 1030
    // and list 1038. The stored width is the list position, not the bit count: 0 for 8 bits, 1 for
    // 16.
    const Case cases[] = {
        {"CS3 as a 16-bit device", nullptr, "click 1030\nselect 1038 1\nok",
         [](qxGPCMProperties& s)
         {
             EXPECT_TRUE(s.GetBankEnabled(3));
             EXPECT_EQ(s.GetMemWidth(3), 1u);
         }},
        {"CS0 off, cancelled", nullptr, "click 1027\ncancel",
         [](qxGPCMProperties& s) { EXPECT_TRUE(s.GetBankEnabled(0)); }},
        {"CS0 off", nullptr, "click 1027\nok",
         [](qxGPCMProperties& s) { EXPECT_FALSE(s.GetBankEnabled(0)); }},
        {"8-bit", nullptr, "select 1035 0\nok", [](qxGPCMProperties& s) { EXPECT_EQ(s.GetMemWidth(0), 0u); }},
        // A stored code outside the list selects nothing, and OK keeps it.
        {"no selection keeps the width", [](qxGPCMProperties& s) { s.SetMemWidth(5, 7); }, "click 1032\nok",
         [](qxGPCMProperties& s)
         {
             EXPECT_EQ(s.GetMemWidth(5), 7u);
             EXPECT_TRUE(s.GetBankEnabled(5));
         }},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // The cases share one connection, so each starts from the defaults. This has to come
        // before setup, which would otherwise be wiped.
        Settings().SetDefaults();
        if (k.setup)
            k.setup(Settings());
        qxtest::ScriptRun r;
        r.Lines(k.script);
        Open(MemoryMap);
        k.check(Settings());
    }
}

TEST_F(LocalSheet, WidthListFollowsItsEnable)
{
    // List 1036 belongs to CS1, which is off by default, so the selection is refused with a note.
    // Each click on 1028 then flips the list's enable at once, without waiting for OK.
    run.Lines("select 1036 0");
    run.Then([&] { EXPECT_EQ(run.driver.notes.back(), "control 1036: disabled, nothing done"); });
    run.Lines("click 1028");
    run.Then([] { EXPECT_TRUE(Snapshot()[1036].enabled); });
    run.Lines("click 1028");
    run.Then([] { EXPECT_FALSE(Snapshot()[1036].enabled); });
    Open(MemoryMap);
}

TEST_F(LocalSheet, QueryShowsWhatOKWrote)
{
    // 1034 and 1042 are the check box and width list of CS7, and item 0 reads back as 8 in the
    // query. Two values change, but a single OK notifies the host once.
    run.Lines("click 1034\nselect 1042 0\nok");
    Open(MemoryMap);
    std::string text = Query(u"GetMemoryMap");
    EXPECT_NE(text.find("<ChipSelect Number='7' BankEnabled='On' MemWidth='8'/>"), std::string::npos) << text;
    EXPECT_EQ(host.Count("NotifySetupChanged"), 1u);
}

TEST_F(LocalSheet, SharedPagesCarryTheLocalBusTexts)
{
    run.Then(
        []
        {
            auto s = Snapshot();
            EXPECT_EQ(s[1001].text, "Cache On :Branch Exception Disassembly");
            EXPECT_EQ(s[1016].text, "Exception Prefix (IVPR)");
            EXPECT_EQ(s[1045].text, "500");
            EXPECT_EQ(s[1015].text, "Big Endian");
        });
    // The typed address is read as hexadecimal, so abc becomes 0xABC. In the mnemonics word, 1005
    // gives 0x10 and 1004 the 0x1, together 0x11.
    run.Lines("click 1001\ntype 1002 abc\nclick 1004\nclick 1005\nok");
    Open(Decoding);
    EXPECT_TRUE(Settings().GetCacheMode());
    EXPECT_EQ(Settings().GetTrackingAddress(), 0xABCu);
    DWORD word = 0;
    Settings().GetSimplifiedMnemonics(word);
    EXPECT_EQ(word, 0x11u);

    // The second opening has steps of its own, and its script has no ok, so the sheet is cancelled
    // at the end.
    qxtest::ScriptRun r;
    r.Then(
        []
        {
            auto s = Snapshot();
            EXPECT_EQ(s[1021].text, "File Name  :");
            EXPECT_EQ(s[1017].text, "Image File (No file selected)");
        });
    Open(Opcode);
}

TEST_F(LocalSheet, ImageCheckKeepsTheTypedPath)
{
    const std::string elf = std::string(QX_FIXTURES) + "/program-le.elf";
    ASSERT_TRUE(Settings().GetOpcodeSource().Load(CString(Utf8ToUtf16(elf))));
    Settings().GetOpcodeSource().SetEnabled(true);
    // The first click turns the image file off and must leave the typed text in the edit; the
    // second turns it on again, so that OK takes the typed path in place of the ELF file loaded
    // above.
    run.Lines("type 1018 /typed/path\nclick 1017");
    run.Then([] { EXPECT_EQ(Snapshot()[1018].text, "/typed/path"); });
    run.Lines("click 1017\nok");
    Open(Opcode);
    EXPECT_EQ(Utf16ToUtf8(Settings().GetOpcodeSource().GetFileName().Str()), "/typed/path");
    EXPECT_EQ(Settings().GetOpcodeSource().GetFileType(), 0u) << "OK loads what the edit names";
}

TEST_F(LocalSheet, HelpUsesTheLocalBusClassId)
{
    // The registry entry is a local that has to outlive Open, since both help actions run inside
    // it. Help is asked once on page 0 and once on page 2, hence two calls.
    qxtest::HelpRegistry registry("{B9F7C1AB-1FA3-498E-A16B-052FDC35A946}", "local.chm", true);
    run.Lines("help\npage 2\nhelp");
    Open(MemoryMap);
    auto calls = QxHtmlHelpCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(Utf16ToUtf8(calls[0].file), registry.helpPath + "::/Configuring_the_Inverse_Assembler.htm");
    EXPECT_TRUE(host.messages.empty());
}
} // namespace
