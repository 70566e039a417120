// lahost menu on a terminal: a person's keys in tmux against the same actions as a script. Each
// scenario presses keys and waits for the screen to show their effect; after the sheet closes,
// the printed setup must be the one the script gives, and the terminal must be as it was.
#include "TerminalSession.h"
#include "TempDir.h"

#include <algorithm>

namespace
{
namespace fs = std::filesystem;
using qxtest::Quoted;
using qxtest::TerminalSession;

// Drives lahost in a tmux pane and holds its result against a scripted run. Run opens the menu,
// has Do send each step's keys and wait for its pattern, gathers the steps' script lines and gives
// them to ExpectClosedAsScript, which runs them without the pane and compares the output. One
// folder holds the tmux socket, the pane's out, err and status files and the script. So a session
// must be dropped before its folder goes, and an old status file must be gone before the next
// command starts, or WaitForExit would return the old status at once.
const std::string kLahost = LAHOST_PATH;
const fs::path kScreens = QX_SCREENS;
// Has to stay above kScenarios, whose initialiser copies it: objects at namespace scope in one
// file are built in the order they are defined.
const std::string kImage = std::string(QX_FIXTURES) + "/program-be.elf";

// One thing a person does, what the screen shows after it, and the same as script actions.
struct Step
{
    // May be empty, as in Press({}, ...), where the step only waits for the screen.
    std::vector<std::string> keys; // tmux key names
    std::string text;              // or text typed as it stands
    // A regular expression searched for anywhere on the screen. Empty means no wait and no marker
    // check, which only the closing step can use.
    std::string until;             // a pattern the screen shows after
    bool gone = false;             // or one it no longer shows
    bool tab = false;              // Tab until the pattern shows
    // Without the last newline, which Run adds; it may hold several lines, such as one for each
    // key typed. Empty adds nothing.
    std::string script;
};

Step TabTo(std::string until)
{
    // No script line: moving the focus has no counterpart there, since script actions name their
    // control by number.
    return {{}, "", std::move(until), false, true, ""};
}
Step Press(std::vector<std::string> keys, std::string until, std::string script = "")
{
    return {std::move(keys), "", std::move(until), false, false, std::move(script)};
}
Step Type(std::string text, std::string until, std::string script = "")
{
    return {{}, std::move(text), std::move(until), false, false, std::move(script)};
}
Step Close(std::vector<std::string> keys, std::string gone, std::string script = "")
{
    // Here the pattern is something on the screen now, such as a box's title, and the step is done
    // when it has gone.
    return {std::move(keys), "", std::move(gone), true, false, std::move(script)};
}
// The last step: the sheet closes.
Step End(std::vector<std::string> keys, std::string script)
{
    return {std::move(keys), "", "", false, false, std::move(script)};
}

struct Scenario
{
    const char* name;
    const char* addIn;
    const char* item;
    std::vector<Step> steps;
};

int Markers(const std::string& screen)
{
    // Counts every '>' and not just the marker, so a page whose own text held one would fail
    // OneMarker.
    return static_cast<int>(std::count(screen.begin(), screen.end(), '>'));
}

class TerminalMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip returns from SetUp with dir still empty. TearDown runs all the same, hence its
        // check before removing anything.
        if (!qxtest::HaveTmux())
            GTEST_SKIP() << "tmux is not installed";
        dir = qxtest::MakeTempDir("qx-tui");
    }
    void TearDown() override
    {
        // Before the folder goes: the destructor reaches the tmux server through the socket in it,
        // and killing the server ends whatever still runs in the pane.
        session.reset();
        if (!dir.empty())
            fs::remove_all(dir);
    }

    // Starts lahost menu in a terminal of its own.
    void Open(const std::string& addIn, const std::string& item, const std::string& extra = "",
              int width = 100, int height = 40)
    {
        session = std::make_unique<TerminalSession>(dir, width, height);
        // The shell sees extra just as it is given, so it can be a variable assignment, which must
        // then end in a space. The add-in's name is not quoted either, so it has to be a plain
        // word.
        ASSERT_TRUE(session->Start(extra + Quoted(kLahost) + " menu --addin " + addIn + " " + Quoted(item)));
    }

    ::testing::AssertionResult Wait(const std::string& pattern, bool present = true)
    {
        if (session->WaitFor(pattern, present))
            return ::testing::AssertionSuccess();
        // Returned as a result, not asserted here, so that the caller's line is reported and the
        // caller chooses whether to stop. The pane is read afresh and may differ a little from the
        // last one tested.
        return ::testing::AssertionFailure()
               << "the screen " << (present ? "never showed " : "kept showing ") << pattern << ":\n"
               << session->Pane();
    }

    void Do(const Step& step)
    {
        if (step.tab)
        {
            // The settled screen is tested before each Tab, so none is sent if the pattern already
            // shows, and none goes out while the last one is still being drawn. After 100 Tabs the
            // loop gives up and the wait below reports the failure.
            for (int tries = 0; tries < 100 && !std::regex_search(session->Settled(), std::regex(step.until));
                 ++tries)
                session->Keys({"Tab"});
        }
        else if (!step.text.empty())
            session->Literal(step.text);
        else
            session->Keys(step.keys);
        if (step.until.empty())
            return;
        // Ends only this function; callers wrap Do in ASSERT_NO_FATAL_FAILURE to stop there too.
        ASSERT_TRUE(Wait(step.until, !step.gone));
        EXPECT_TRUE(OneMarker());
    }

    // The focus marker, and nothing else drawing '>'.
    ::testing::AssertionResult OneMarker()
    {
        // Polled, as the screen can be caught between wiping the old marker and drawing the new
        // one.
        if (session->WaitFor([](const std::string& screen) { return Markers(screen) == 1; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not one '>' on the screen:\n" << session->Pane();
    }

    // What the same actions give as a script.
    qxtest::ProgramResult AsScript(const std::string& addIn, const std::string& item,
                                   const std::string& script, const std::string& input = "/dev/null")
    {
        fs::path path = dir / "script.txt";
        // The stream is a temporary, closed at the end of the statement, so the script is complete
        // on disk before lahost reads it.
        std::ofstream(path, std::ios::binary) << script;
        // No shell is involved here, so the item goes unquoted. Errors get a file of their own,
        // which leaves the pane's err.txt as it was.
        return qxtest::RunProgram({kLahost, "menu", "--addin", addIn, "--script", path.string(), item}, input,
                                  (dir / "script-err.txt").string());
    }

    // The sheet has closed: lahost printed the setup and nothing else, and the screen is gone.
    void ExpectClosedAsScript(const std::string& addIn, const std::string& item, const std::string& script)
    {
        // Comes first because out.txt is complete only when the command has ended. The status is 0
        // after Cancel as well as after OK.
        ASSERT_EQ(session->WaitForExit(), 0) << qxtest::ReadFile(dir / "err.txt");
        qxtest::ProgramResult expected = AsScript(addIn, item, script);
        // Stops here if the script itself failed, since its output would then be no measure.
        ASSERT_EQ(expected.status, 0);
        EXPECT_EQ(qxtest::ReadFile(dir / "out.txt"), expected.out) << "script:\n" << script;
        // The shell prints AFTER once it has written the status file, so the exit alone does not
        // mean the line is on the screen yet.
        ASSERT_TRUE(Wait("AFTER"));
        // An exact match: anything the menu left behind would show between or around the two
        // lines. The setup is not among them, as standard output went to a file.
        EXPECT_EQ(session->Pane(), "BEFORE\nAFTER\n");
    }

    void Run(const Scenario& s)
    {
        Open(s.addIn, s.item);
        std::string script;
        for (const Step& step : s.steps)
        {
            ASSERT_NO_FATAL_FAILURE(Do(step));
            // Lines keep the order of the steps. The last scenario, with its two TabTo steps
            // adding nothing, gives "click 1001\nclick 2\n".
            if (!step.script.empty())
                script += step.script + "\n";
        }
        ExpectClosedAsScript(s.addIn, s.item, script);
    }

    fs::path dir;
    std::unique_ptr<TerminalSession> session;
};

// Every kind of control, page changes, the region map, a message box, the file prompt, OK and
// Cancel; on both sheets.
const Scenario kScenarios[] = {
    {"memory bus: every kind of control, then OK",
     "ddr",
     "DDRBus Options",
     {
         Press({}, ">\\( \\) MSRCID  present"),
         Press({"Space"}, ">\\(\\*\\) MSRCID  present", "click 1094"),
         Press({"Tab"}, ">\\( \\) MSRCID not present"),
         Press({"Space"}, ">\\(\\*\\) MSRCID not present", "click 1095"),
         TabTo("CS0 +>\\[ \\]"),
         Press({"Space"}, "CS0 +>\\[x\\]", "click 1021"),
         Press({"Tab"}, "CS0 +\\[x\\] +>\\[12 "),
         Press({"Down"}, "CS0 +\\[x\\] +>\\[13 ", "select 1086 1"),
         TabTo(">\\[Inst/Data\\.\\.\\.\\]"),
         Press({"Enter"}, "Region 1 +>\\[0 ", "click 1027"),
         Type("1000", ">\\[1000 ", "type 1000 1000"),
         Press({"Tab"}, ">\\[FFFFFFFF"),
         Type("1fff", ">\\[1FFF ", "type 1032 1fff"),
         Press({"Tab", "Down"}, ">\\[Data ", "select 1025 1"),
         Close({"Enter"}, "Region Map", "ok"),
         Press({"PageDown"}, "disassembly +>\\[500 ", "page 1"),
         Type("2000", ">\\[2000 ", "type 1101 2000"),
         TabTo(">\\( \\) Cache On"),
         Press({"Space"}, ">\\(\\*\\) Cache On", "click 1099"),
         Press({"PageDown"}, "Retrieve Opcode From", "page 2"),
         Press({"PageDown"}, ">\\( \\) CS0", "page 3"),
         Press({"Space"}, ">\\(\\*\\) CS0", "click 1112"),
         TabTo("Linear Address +>\\["),
         Type("08000000", "Illegal Address Value", "type 1118 08000000"),
         Close({"Enter"}, "Illegal Address Value"),
         End({"Enter"}, "ok"),
     }},
    {"memory bus: a change, then Cancel",
     "ddr",
     "Decode Options",
     {
         TabTo(">\\[ \\] Enable Simplified"),
         Press({"Space"}, ">\\[x\\] Enable Simplified", "click 1053"),
         Press({"BTab"}, ">\\( \\) Cache On"),
         Press({"Space"}, ">\\(\\*\\) Cache On", "click 1099"),
         End({"Escape"}, "cancel"),
     }},
    {"memory bus: an image file by the file prompt, a backspace, then OK",
     "ddr",
     "Opcode Source",
     {
         Press({}, ">\\[ \\] Image File"),
         Press({"Space"}, ">\\[x\\] Image File", "click 1040"),
         TabTo(">\\[Browse\\]"),
         Press({"Enter"}, ">Select image file:", "file " + kImage),
         Type(kImage, "image file: .*program-be\\.elf"),
         Press({"Enter"}, "File type is ELF", "click 1059"),
         TabTo(">\\[ \\] Enable Image Relocation"),
         Press({"Space"}, ">\\[x\\] Enable Image Relocation", "click 1061"),
         TabTo("Relocated Base Address : +>\\["),
         Type("12", ">\\[12 ", "type 1056 12"),
         Press({"BSpace"}, ">\\[1 ", "key 1056 08"),
         End({"Enter"}, "ok"),
     }},
    {"local bus: every kind of control, then OK",
     "gpcm",
     "Memory Map",
     {
         TabTo("CS3 +>\\[ \\]"),
         Press({"Space"}, "CS3 +>\\[x\\]", "click 1030"),
         Press({"Tab"}, "CS3 +\\[x\\] +>\\[32 "),
         Press({"Up"}, "CS3 +\\[x\\] +>\\[16 ", "select 1038 1"),
         Press({"Up"}, "CS3 +\\[x\\] +>\\[8 ", "select 1038 0"),
         Press({"Down"}, "CS3 +\\[x\\] +>\\[16 ", "select 1038 1"),
         Press({"PageDown"}, "Maximum number of states", "page 1"),
         TabTo(">\\( \\) Cache On"),
         Press({"Space"}, ">\\(\\*\\) Cache On", "click 1001"),
         Press({"Tab"}, "Tracking Address  : +>\\[0 "),
         Type("ABC", ">\\[ABC ", "type 1002 ABC"),
         TabTo(">\\[ \\] Enable Exception Decoding"),
         Press({"Space"}, ">\\[x\\] Enable Exception Decoding", "click 1013"),
         Press({"Tab"}, "\\(IVPR\\) +>\\[0 "),
         Press({"DC"}, "\\(IVPR\\) +>\\[ +\\]", "key 1014 08"),
         Type("fff0", ">\\[FFF0 ", "key 1014 66\nkey 1014 66\nkey 1014 66\nkey 1014 30"),
         Press({"Tab"}, "Endian Mode +>\\[Big Endian"),
         Press({"Down"}, ">\\[Little Endian", "select 1015 1"),
         Press({"PageDown"}, ">\\[ \\] Image File", "page 2"),
         Press({"Space"}, ">\\[x\\] Image File", "click 1017"),
         TabTo(">\\[Browse\\]"),
         Press({"Space"}, ">Select image file:", "file cancel"),
         Close({"Escape"}, "Select image file:", "click 1019"),
         Press({"PageUp", "PageUp"}, "Memory Width", "page 1\npage 0"),
         End({"Enter"}, "ok"),
     }},
    {"local bus: a change, then Cancel",
     "gpcm",
     "Decode Options",
     {
         TabTo(">\\( \\) Cache On"),
         Press({"Space"}, ">\\(\\*\\) Cache On", "click 1001"),
         TabTo(">\\[Cancel\\]"),
         End({"Enter"}, "click 2"),
     }},
};

TEST_F(TerminalMenu, KeysDoWhatTheSameScriptDoes)
{
    for (const Scenario& s : kScenarios)
    {
        SCOPED_TRACE(s.name);
        ASSERT_NO_FATAL_FAILURE(Run(s));
        // The server goes first, while its socket is still there; then the folder is emptied under
        // the same name, which also clears the status file of this scenario.
        session.reset();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
}

// The screen of each page as its menu item opens it, kept beside the tests so that a reviewer
// sees the layout; QX_UPDATE_SCREENS=1 writes them anew.
struct PageScreen
{
    const char* file;
    const char* addIn;
    const char* item;
    std::vector<std::string> keys; // to open a dialog over the page
    // A pattern that tells the page or dialog is up. Where keys open a dialog it must match
    // nothing on the page below, because the test waits for it to vanish after Escape.
    const char* shows;
};

const PageScreen kPageScreens[] = {
    {"ddr-ddr-bus-options.txt", "ddr", "DDRBus Options", {}, "Registered DIMM"},
    {"ddr-decoding-options.txt", "ddr", "Decode Options", {}, "Endian Mode"},
    {"ddr-opcode-source.txt", "ddr", "Opcode Source", {}, "Image Relocation"},
    {"ddr-address-conversion-tool.txt", "ddr", "Address Conversion Tool", {}, "Linear Address"},
    {"ddr-region-map.txt",
     "ddr",
     "DDRBus Options",
     {"Tab", "Tab", "Space", "Tab", "Tab", "Tab", "Enter"},
     "Region 8"},
    {"gpcm-memory-map.txt", "gpcm", "Memory Map", {}, "CS7"},
    {"gpcm-decoding-options.txt", "gpcm", "Decode Options", {}, "Endian Mode"},
    {"gpcm-opcode-source.txt", "gpcm", "Opcode Source", {}, "Image Relocation"},
};

TEST_F(TerminalMenu, EveryPageLooksAsItsFixture)
{
    // Being set is what counts: any value, even 0 or an empty one, writes the files.
    bool update = std::getenv("QX_UPDATE_SCREENS") != nullptr;
    for (const PageScreen& p : kPageScreens)
    {
        SCOPED_TRACE(p.file);
        Open(p.addIn, p.item);
        // The sheet must be up before keys are sent to it. For the region map these tick CS0 and
        // then go three controls on, to the button that opens the dialog.
        ASSERT_TRUE(Wait("F1 help"));
        session->Keys(p.keys);
        ASSERT_TRUE(Wait(p.shows));
        // A file that is missing reads as empty, which no drawn screen equals, so a new page fails
        // until its screen has been written.
        std::string expected = qxtest::ReadFile(kScreens / p.file);
        if (update)
        {
            // Settled rather than Pane, so that a half-drawn screen is not stored as the expected
            // one.
            std::ofstream(kScreens / p.file, std::ios::binary) << session->Settled();
        }
        else if (!session->WaitFor([&](const std::string& screen) { return screen == expected; }))
        {
            // Reached only after the timeout, to print both screens side by side.
            EXPECT_EQ(session->Pane(), expected);
        }
        EXPECT_TRUE(OneMarker());
        if (!p.keys.empty())
        {
            session->Keys({"Escape"});
            // The first Escape closes only the dialog; its effect is awaited before the second
            // one, which is meant for the sheet.
            ASSERT_TRUE(Wait(p.shows, false));
        }
        session->Keys({"Escape"});
        ASSERT_EQ(session->WaitForExit(), 0);
        session.reset();
        // Left in place, it would make the next page's WaitForExit return 0 before that page had
        // closed.
        fs::remove(dir / "status");
    }
}

TEST_F(TerminalMenu, DisabledControlsAreDimAndTheFocusIsHighlighted)
{
    Open("ddr", "DDRBus Options");
    ASSERT_TRUE(Wait("Registered DIMM"));
    // CS1 is not enabled: its lists and its regions' button are dim; the focused radio is not.
    auto line = [&](const std::string& name)
    {
        // With attributes, so a name is found only if no escape sequence falls inside it.
        std::string screen = session->Pane(true);
        size_t at = screen.find(name);
        if (at == std::string::npos)
            return std::string();
        // On the top line rfind finds nothing and returns npos, and adding 1 wraps that to 0, the
        // start of the screen.
        size_t start = screen.rfind('\n', at) + 1;
        return screen.substr(start, screen.find('\n', at) - start);
    };
    // Escape sequence 2m is dim and 7m is reverse video. The dim code must stand right before the
    // bracket, and for the radio button the marker comes before the highlight, not inside it.
    EXPECT_NE(line("CS1").find("\x1b[2m[12"), std::string::npos) << line("CS1");
    EXPECT_NE(line("CS1").find("\x1b[2m[Inst/Data...]"), std::string::npos) << line("CS1");
    EXPECT_NE(line("MSRCID  present").find(">\x1b[7m( ) MSRCID"), std::string::npos)
        << line("MSRCID  present");
    session->Keys({"Tab", "Tab", "Space"});
    ASSERT_TRUE(Wait("CS0 +>\\[x\\]"));
    // A line that is not found comes back empty and would pass this check; the wait above makes
    // sure that CS0 is on the screen.
    EXPECT_EQ(line("CS0").find("\x1b[2m"), std::string::npos) << line("CS0");
    session->Keys({"Escape"});
    ExpectClosedAsScript("ddr", "DDRBus Options", "click 1021\ncancel\n");
}

TEST_F(TerminalMenu, HelpShowsItsTopicOnTheMessageLineOrTheHostsMessageInABox)
{
    fs::path help = dir / "ddr.chm", registry = dir / "registry.reg";
    std::ofstream(help) << "help";
    // Closed at the end of the statement, before lahost starts and reads it through QX_REGISTRY.
    std::ofstream(registry)
        << "Windows Registry Editor Version 5.00\n\n"
           "[HKEY_CLASSES_ROOT\\CLSID\\{E2CF0050-A395-4F97-A7D0-C92DBD01B867}\\HelpFileName]\n"
           "@=\""
        << help.string() << "\"\n";
    // The assignment stands before the command, so the shell sets the variable for this lahost
    // only; the second half of the test opens without it and gets the message box.
    Open("ddr", "Decode Options", "QX_REGISTRY=" + Quoted(registry.string()) + " ");
    ASSERT_TRUE(Wait("Endian Mode"));
    session->Keys({"F1"});
    // The newlines at both ends make this the whole line, with its one leading blank. On standard
    // error the same text has no blank.
    ASSERT_TRUE(Wait("\n help: " + help.string() + "::/Configuring_the_Inverse_Assembler\\.htm\n"));
    session->Keys({"Escape"});
    ASSERT_EQ(session->WaitForExit(), 0);
    // Written out only once the screen was gone.
    EXPECT_EQ(qxtest::ReadFile(dir / "err.txt"),
              "help: " + help.string() + "::/Configuring_the_Inverse_Assembler.htm\n");

    session.reset();
    // The first half's status file would otherwise end the wait in ExpectClosedAsScript too soon.
    fs::remove(dir / "status");
    Open("ddr", "Decode Options");
    ASSERT_TRUE(Wait("Endian Mode"));
    session->Keys({"F1"});
    ASSERT_TRUE(Wait("\\| Help file information not found in registry +\\|"));
    EXPECT_TRUE(OneMarker());
    session->Keys({"Enter"});
    ASSERT_TRUE(Wait("Help file information", false));
    session->Keys({"Escape"});
    // The script run has no registry file either, so its help action meets the same case as the F1
    // above.
    ExpectClosedAsScript("ddr", "Decode Options", "help\ncancel\n");
}

TEST_F(TerminalMenu, ASmallTerminalScrollsToTheFocus)
{
    Open("ddr", "DDRBus Options", "", 60, 20);
    ASSERT_TRUE(Wait(">\\( \\) MSRCID  present"));
    // Back from the first control to the last: the sheet's Help button, bottom right.
    session->Keys({"BTab"});
    ASSERT_TRUE(Wait(">\\[Help\\]"));
    // The screen has scrolled: with the last control in view, the first is no longer drawn. Tab
    // then wraps round to it and scrolls back.
    EXPECT_EQ(session->Pane().find("MSRCID"), std::string::npos);
    session->Keys({"Tab"});
    ASSERT_TRUE(Wait(">\\( \\) MSRCID  present"));
    session->Keys({"Escape"});
    ExpectClosedAsScript("ddr", "DDRBus Options", "cancel\n");
}

TEST_F(TerminalMenu, UiForcesTheScreenAndAPipeKeepsTheActions)
{
    // Standard input is no terminal, yet the screen comes up on the terminal.
    session = std::make_unique<TerminalSession>(dir, 100, 40);
    // Start adds its own redirections of output and error after this text, so only standard input
    // is set here.
    ASSERT_TRUE(session->Start(Quoted(kLahost) + " menu --addin gpcm --ui 'Decode Options' </dev/null"));
    ASSERT_TRUE(Wait("Endian Mode"));
    // Do is called directly, with no Run to gather script lines, so the matching script is written
    // out by hand below.
    ASSERT_NO_FATAL_FAILURE(Do(TabTo(">\\( \\) Cache On")));
    ASSERT_NO_FATAL_FAILURE(Do(Press({"Space"}, ">\\(\\*\\) Cache On")));
    session->Keys({"Enter"});
    ExpectClosedAsScript("gpcm", "Decode Options", "click 1001\nok\n");

    // Actions on a pipe, in a terminal: read as they always were, and nothing is drawn.
    session.reset();
    fs::remove(dir / "status");
    session = std::make_unique<TerminalSession>(dir, 100, 40);
    // What Start adds at the end applies to the last command of the pipeline, so out.txt and the
    // status are those of lahost, not of printf.
    ASSERT_TRUE(session->Start("printf 'click 1001\\nok\\n' | " + Quoted(kLahost) +
                               " menu --addin gpcm 'Decode Options'"));
    ExpectClosedAsScript("gpcm", "Decode Options", "click 1001\nok\n");
}

TEST(TerminalMenuOptions, UiWithoutATerminalOrWithAScriptIsABadCommandLine)
{
    qxtest::TempDir temp("qx-tui-options");
    fs::path errors = temp / "errors";
    // RunProgram starts a new session, which has no controlling terminal, so /dev/tty cannot be
    // opened even when the tests are run from one.
    qxtest::ProgramResult r = qxtest::RunProgram(
        {kLahost, "menu", "--addin", "ddr", "--ui", "Decode Options"}, "/dev/null", errors);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Only the beginning is compared; the reason that follows the path is left open.
    EXPECT_TRUE(qxtest::ReadFile(errors).starts_with("lahost: --ui: /dev/tty: ")) << qxtest::ReadFile(errors);
    // Errors go to /dev/null by default, so this case checks just the status and that nothing was
    // printed on standard output.
    r = qxtest::RunProgram(
        {kLahost, "menu", "--addin", "ddr", "--ui", "--script", "/dev/null", "Decode Options"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
}
} // namespace
