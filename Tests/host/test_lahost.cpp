// lahost end to end: the probe add-in decodes, the deliverables load, and every exit status.
#include "host/addin.h"
#include "host_fixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace lahost;
using namespace hosttest;

namespace
{

// The probe add-in's class id.
constexpr CLSID kProbeClassId = {
    0x6A1D2C3B, 0x0E4F, 0x4A51, {0x9B, 0x7C, 0x5D, 0x3E, 0x2F, 0x1A, 0x0B, 0x9C}};

// The status is the program's exit code, or 128 plus the signal number if a signal ended it.
struct Result
{
    int status = -1;
    std::string out;
    std::string err;
};

// Reads in binary so that the carriage returns in the add-ins' answers survive. A file that cannot
// be opened gives an empty string, not an error.
std::string Slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs the built program as a child process for each check and compares its exit status and both
// output streams. Every test has its own temporary directory for input files and captured output.
class Lahost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = qxtest::MakeTempDir("lahost-test");
        // The states are numbered 5 to 7, not from 0, so a mix-up of state number and row index
        // shows. The values are hexadecimal, and the last row has a value with the top bit set.
        capture = Write("capture.csv", "State,ADDR,DATA\n5,1,10\n6,2,100\n7,3,FFFFFFF0\n");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& text)
    {
        std::string path = (dir / name).string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a child process can read it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Starts the program with its three standard streams redirected to files and waits for it.
    // Files, unlike pipes, cannot fill up and block the child while the parent waits. The next Run
    // overwrites them, so the result holds copies.
    Result Run(std::vector<std::string> args, const std::string& input = "/dev/null")
    {
        std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
        pid_t pid = fork();
        if (pid == 0)
        {
            // Done in the child only, so the test's own streams stay as they are; the redirected
            // descriptors carry over into the program that execv starts.
            freopen(input.c_str(), "r", stdin);
            freopen(out.c_str(), "w", stdout);
            freopen(err.c_str(), "w", stderr);
            // The argument strings belong to this function's own copy of the vector, so their
            // pointers stay good until the exec.
            std::vector<char*> argv{const_cast<char*>(LAHOST_PATH)};
            for (auto& a : args)
                argv.push_back(a.data());
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            execv(LAHOST_PATH, argv.data());
            // Reached only if the exec failed. _exit skips the exit handlers and the stream
            // buffers inherited from the test process, and 127 is a status that none of the tests
            // expects.
            _exit(127);
        }
        int wstatus = 0;
        // Once the child has ended, both output files are complete and can be read.
        waitpid(pid, &wstatus, 0);
        Result r;
        // A child killed by signal 11 gives 139, which cannot be taken for one of the program's
        // own statuses 0, 1 and 2.
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }

    // Builds a decode command for the probe add-in. The class id has to be spelled out: without it
    // the program refuses this library, as ExitStatusesSayWhoFailed shows. Callers append the
    // options and the capture.
    std::vector<std::string> Probe(std::initializer_list<std::string> more)
    {
        std::vector<std::string> a{"decode", "--addin", PROBE_ADDIN_PATH, "--clsid",
                                   "{6A1D2C3B-0E4F-4A51-9B7C-5D3E2F1A0B9C}"};
        a.insert(a.end(), more);
        return a;
    }

    std::filesystem::path dir;
    std::string capture;
};

} // namespace

TEST_F(Lahost, DecodesWithTheProbeAddInAsCsvAndText)
{
    Result r = Run(Probe({"--format", "csv", capture}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "State,Line,ADDR,DATA,Sum,Text\n"
                     "5,0,00000001,00000010,,\"  sum, \"\"11\"\"\"\n"
                     "5,1,,,00000010,\"second\"\n"
                     "6,0,00000002,00000100,00000102,\"  sum, \"\"102\"\"\"\n"
                     "7,0,00000003,FFFFFFF0,,\"  sum, \"\"FFFFFFF3\"\"\"\n"
                     "7,1,,,FFFFFFF0,\"second\"\n");
    // Test options reach the host: no line 1 beyond line 0, no second interface.
    Result limited = Run(Probe({"--last-line", "0", "--no-system2", "--format", "csv", capture}));
    EXPECT_EQ(limited.status, 0) << limited.err;
    EXPECT_EQ(limited.out, "State,Line,ADDR,DATA,Sum,Text\n"
                           "5,0,00000001,00000010,,\"  sum, \"\"11\"\"\"\n"
                           "6,0,00000002,00000100,00000102,\"  sum, \"\"102\"\"\"\n"
                           "7,0,00000003,FFFFFFF0,,\"  sum, \"\"FFFFFFF3\"\"\"\n");
    // Without --format the listing is text. Both ends of the range are inclusive, and 6 and 0x6
    // name the same state. The text listing shows Sum as the word high where the CSV above has
    // 00000102.
    r = Run(Probe({"--from", "6", "--to", "0x6", capture}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "State  Line  ADDR      DATA      Sum   Text\n"
                     "    6     0  00000002  00000100  high    sum, \"102\"\n");
}

// Follows one setup through the program: given as XML, saved as named values, restored for a
// decode and for a query. The menu run at the end restores nothing and shows the contrast.
TEST_F(Lahost, SetupSaveAndRestoreCarryTheAddInAndItsLabels)
{
    std::string setup = Write("setup.xml", "<Properties note='yes'/>");
    std::string saved = (dir / "saved.nv").string();
    Result r = Run(Probe({"--setup", setup, "--save", saved, "--format", "csv", capture}));
    ASSERT_EQ(r.status, 0) << r.err;
    // One note for each of the three states: the setup switched the probe's note on, and the same
    // lines must come back after the restore.
    EXPECT_EQ(r.err, "note: decoded\nnote: decoded\nnote: decoded\n");
    std::string text = Slurp(saved);
    EXPECT_NE(text.find("bool Note = 1\n"), std::string::npos) << text;
    // Quotes inside a string value are escaped with a backslash in the saved file.
    EXPECT_NE(text.find("string Name = \"probe \\\"one\\\"\"\n"), std::string::npos) << text;
    // The host records its labels among the named values too, by handle and kind. Sum is the third
    // label, after ADDR and DATA.
    EXPECT_NE(text.find("string lahost.label.3 = \"value Sum\"\n"), std::string::npos) << text;

    // Restored, the add-in attaches nothing and relies on the handles the host kept.
    Result again = Run(Probe({"--restore", saved, "--format", "csv", capture}));
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, r.out);
    EXPECT_EQ(again.err, r.err);

    // Here the class id is written without braces, and in the menu command below with them; both
    // forms are taken. Neither command needs a capture.
    Result query = Run({"query", "--addin", PROBE_ADDIN_PATH, "--clsid",
                        "6A1D2C3B-0E4F-4A51-9B7C-5D3E2F1A0B9C", "--restore", saved, "GetAllSetup"});
    EXPECT_EQ(query.status, 0) << query.err;
    // Note is 'T' only because the saved values were restored; no setup is given on this command
    // line.
    EXPECT_EQ(query.out, "<Properties>\r\n<Probe Note='T' MenuRuns='0'/>\r\n</Properties>\r\n");

    Result menu = Run({"menu", "--addin", PROBE_ADDIN_PATH, "--clsid",
                       "{6A1D2C3B-0E4F-4A51-9B7C-5D3E2F1A0B9C}", "Probe Options"});
    EXPECT_EQ(menu.status, 0) << menu.err;
    // A new instance with nothing restored: Note is 'F', and the count shows that the item ran
    // exactly once before the setup was printed.
    EXPECT_EQ(menu.out, "<Properties>\r\n<Probe Note='F' MenuRuns='1'/>\r\n</Properties>\r\n");
}

TEST_F(Lahost, ExitStatusesSayWhoFailed)
{
    std::string bad = Write("bad.csv", "ADDR,DATA\n1,2\n3,3G000\n");
    // The same malformed number as in bad.csv, but in a column the probe does not attach. The run
    // is expected to succeed, so only columns in use have to be hexadecimal.
    std::string unread = Write("unread.csv", "ADDR,DATA,NOTE\n1,2,3G000\n");
    std::string badNv = Write("bad.nv", "u32 X = 12\n");
    std::string refuse = Write("refuse.xml", "<refuse/>");
    std::string noData = Write("nodata.csv", "ADDR\n1\n");
    // Status 2 is for a command line or an input that the program cannot use, status 1 for an
    // add-in that fails or refuses. A library path that does not exist gives 2, while a file that
    // exists but cannot be loaded as a library gives 1.
    struct Case
    {
        std::vector<std::string> args;
        int status;
        std::string err; // the start of standard error
    } cases[] = {
        {{}, 2, "A subcommand is required"},
        {{"decode", "--addin", "ddr"}, 2, "CAPTURE is required"},
        {{"decode", "--addin", "ddr", "--format", "xml", capture}, 2, "--format: xml not in"},
        {{"decode", "--addin", "ddr", "--from", "x", capture},
         2,
         "lahost: --from: \"x\" is not a state number"},
        {Probe({bad}), 2, "lahost: " + bad + ":3: column DATA: \"3G000\" is not a hexadecimal"},
        {Probe({unread}), 0, ""},
        {{"decode", "--addin", "ddr", (dir / "none.csv").string()},
         2,
         "lahost: " + (dir / "none.csv").string()},
        {{"decode", "--addin", "ddr", dir.string()}, 2, "lahost: " + dir.string() + ": is a directory"},
        {{"decode", "--addin", "ddr", "--restore", badNv, capture}, 2, "lahost: " + badNv + ":1:9: a number"},
        {{"decode", "--addin", "/nonexistent.so", capture},
         2,
         "lahost: no add-in library at /nonexistent.so"},
        {{"decode", "--addin", capture, capture}, 1, "lahost: cannot load the add-in " + capture},
        {{"decode", "--addin", "ddr", "--clsid", "nonsense", capture}, 2, "lahost: --clsid: \"nonsense\""},
        {{"decode", "--addin", "ddr", "--clsid", "{B9F7C1AB-1FA3-498E-A16B-052FDC35A946}", capture},
         1,
         "lahost: the add-in " LAHOST_DIR "/MemoryBusInverseAssembler.so has no class"},
        {{"decode", "--addin", PROBE_ADDIN_PATH, capture},
         1,
         "lahost: the add-in " PROBE_ADDIN_PATH " is neither"},
        {Probe({"--setup", refuse, capture}), 1, "lahost: the add-in refused the setup " + refuse},
        {Probe({noData}), 1,
         "error: Could not attach to 'ADDR' or 'DATA'\nlahost: the add-in refused to connect"},
        {{"menu", "--addin", PROBE_ADDIN_PATH, "--clsid", "{6A1D2C3B-0E4F-4A51-9B7C-5D3E2F1A0B9C}", "Nope"},
         2,
         "lahost: the add-in has no menu item \"Nope\"; it has \"Probe Options\""},
        {Probe({"--refuse-label", "DATA", capture}), 1,
         "error: Could not attach to 'ADDR' or 'DATA'\nlahost: the add-in refused to connect"},
        {Probe({"--fail", "AttachLabel", "--fail", "CreateLabel", capture}), 1, "error: Could not attach"},
        {Probe({"--fail", "NoSuchMethod", capture}), 2, "--fail: \"NoSuchMethod\" is no host method"},
        {Probe({"--last-line", "257", capture}), 2, "--last-line: Value 257 not in range"},
        {{"query", "--addin", PROBE_ADDIN_PATH, "--clsid", "{6A1D2C3B-0E4F-4A51-9B7C-5D3E2F1A0B9C}", "Other"},
         1,
         "lahost: the add-in answered nothing to the query \"Other\""},
    };
    for (const auto& c : cases)
    {
        Result r = Run(c.args);
        // The whole command line is rebuilt for the failure message, since all cases share one
        // test.
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        EXPECT_EQ(r.status, c.status) << line << "\n" << r.err;
        // Only the start is compared, which leaves the tail of a message free to vary. An empty
        // expectation therefore accepts any error output.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << line;
        if (c.status != 0)
        {
            EXPECT_EQ(r.out, "") << line; // nothing decoded
        }
    }
    EXPECT_EQ(Run({"--help"}).status, 0);
}

// Each deliverable decodes its example from start to end and unloads cleanly.
TEST_F(Lahost, DeliverablesDecodeTheirExamplesEndToEnd)
{
    for (const char* addin : {"ddr", "gpcm"})
    {
        const std::string name = addin;
        // The short names stand for the two deliverables in the program's own directory; the
        // message about a missing class in the test above shows the path that ddr leads to.
        Result r = Run({"decode", "--addin", addin, "--setup", EXAMPLES_DIR "/" + name + "-setup.xml",
                        EXAMPLES_DIR "/" + name + "-example.csv"});
        EXPECT_EQ(r.status, 0) << addin << r.err;
        // Nothing on standard error also means that each example setup was taken without a
        // warning.
        EXPECT_EQ(r.err, "") << addin;
        // rfind with position 0 can match only at the start, so this tests the beginning of the
        // listing without searching the rest.
        EXPECT_EQ(r.out.rfind("State  Line  ADDR", 0), 0u) << addin << r.out;
        EXPECT_NE(r.out.find("\n    0     0  "), std::string::npos) << addin << r.out;
    }
}

TEST(HostAddInLoader, EveryStepOfALoadIsUndoneByClose)
{
    // Counted before anything is loaded and compared at the end, after every host and add-in below
    // has left its block, so a string left behind on any path shows up.
    long bstrs = QxLiveBstrCount();
    HostOptions o;
    o.messageStream = nullptr;
    for (const char* path :
         {LAHOST_DIR "/MemoryBusInverseAssembler.so", LAHOST_DIR "/LocalBusInverseAssembler.so"})
    {
        // The host is declared before the add-in and so outlives it, also when a failed assertion
        // leaves the block early.
        Host host(o);
        AddIn addin(host);
        std::string error;
        // With a null class id the loader has to find out by itself which of the known classes the
        // library has; the next check compares its choice with the file's name.
        ASSERT_TRUE(addin.Load(path, nullptr, error)) << error;
        EXPECT_TRUE(IsEqualCLSID(addin.ClassId(), std::string(path).find("Memory") != std::string::npos
                                                      ? CLSID_MemoryBusInverseAssembler
                                                      : CLSID_LocalBusInverseAssembler));
        ASSERT_NE(addin.Object2(), nullptr);
        // The answer is ignored on purpose: this host was given no capture, and the point is what
        // Close undoes, not whether the connect succeeds.
        addin.Connect(false, error);
        EXPECT_TRUE(addin.Connected()); // whatever it answered, until Disconnect
        ASSERT_TRUE(addin.Close(error)) << error;
        // Checked while the host still exists: Close alone must have given back every reference
        // the add-in took.
        EXPECT_EQ(host.ReferenceCount(), 0);
        EXPECT_FALSE(addin.Connected());
    }
    {
        // The probe refuses to connect without DATA; the object stays until Disconnect all the same.
        Host host(hosttest::MakeCapture("ADDR\n1\n"), o);
        AddIn addin(host);
        std::string error;
        ASSERT_TRUE(addin.Load(PROBE_ADDIN_PATH, &kProbeClassId, error)) << error;
        EXPECT_FALSE(addin.Connect(false, error));
        EXPECT_EQ(error, "the add-in refused to connect");
        EXPECT_TRUE(addin.Connected());
        // The refusal comes with exactly one message, of kind 1, the kind that the program prints
        // with the word error in front.
        ASSERT_EQ(host.Messages().size(), 1u);
        EXPECT_EQ(host.Messages()[0].kind, 1u);
        // Closed by the destructor.
    }
    {
        Host host(o);
        AddIn addin(host);
        std::string error;
        // The library loads but does not have the class asked for. The code in the message,
        // 0x80040111, is COM's CLASS_E_CLASSNOTAVAILABLE.
        EXPECT_FALSE(addin.Load(PROBE_ADDIN_PATH, &CLSID_MemoryBusInverseAssembler, error));
        EXPECT_EQ(error,
                  "the add-in " PROBE_ADDIN_PATH " has no class {E2CF0050-A395-4F97-A7D0-C92DBD01B867} "
                  "(0x80040111)");
        // Close has to succeed after a load that stopped halfway, so callers need not track how
        // far it got.
        EXPECT_TRUE(addin.Close(error)) << error;
    }
    EXPECT_EQ(QxLiveBstrCount(), bstrs);

    GUID g;
    // Lower-case digits are accepted, and formatting gives back upper case with braces.
    ASSERT_TRUE(ParseGuid("{e2cf0050-a395-4f97-a7d0-c92dbd01b867}", g));
    EXPECT_TRUE(IsEqualGUID(g, CLSID_MemoryBusInverseAssembler));
    EXPECT_EQ(FormatGuid(g), "{E2CF0050-A395-4F97-A7D0-C92DBD01B867}");
    // Both are refused: the first is one digit short, the second has an x in place of the first
    // hyphen.
    EXPECT_FALSE(ParseGuid("{E2CF0050-A395-4F97-A7D0-C92DBD01B86}", g));
    EXPECT_FALSE(ParseGuid("E2CF0050xA395-4F97-A7D0-C92DBD01B867", g));
}

TEST_F(Lahost, VersionQueryNamesAndAnEmptyRangeAreToldAndALibraryThatIsNoAddInIsBadInput)
{
    Result version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("lahost ", 0), 0u) << version.out;

    // Every query that the help lists, each deliverable answers; and each lists GetAllSetup.
    Result help = Run({"query", "--help"});
    ASSERT_EQ(help.status, 0);
    for (const std::string addin : {"ddr", "gpcm"})
    {
        // The names are read out of the help text itself, so a query added to the help is tested
        // here without a change to this list.
        size_t at = help.out.find("  " + addin + ":");
        ASSERT_NE(at, std::string::npos) << help.out;
        // Skips the heading just found: two spaces, the name and a colon. For ddr that is 3 + 3 =
        // 6 characters.
        std::istringstream words(help.out.substr(at + addin.size() + 3));
        std::vector<std::string> names;
        // Takes words until one ends in a colon, which begins the next heading, or until the text
        // ends. Extraction does not yield an empty word, so back() is valid.
        for (std::string w; words >> w && w.back() != ':';)
            names.push_back(w);
        // Also catches a help text whose layout has changed so that no names are found, in which
        // case the loop below would check nothing.
        EXPECT_NE(std::find(names.begin(), names.end(), "GetAllSetup"), names.end()) << addin;
        for (const auto& name : names)
        {
            // No setup and no capture are given, so each query must be answered by an add-in in
            // its initial state.
            Result r = Run({"query", "--addin", addin, name});
            EXPECT_EQ(r.status, 0) << addin << " " << name << r.err;
            EXPECT_EQ(r.out.rfind("<Properties>", 0), 0u) << addin << " " << name;
        }
    }

    // A range that selects nothing is told on standard error but is no failure. The message
    // repeats the range with a missing end left open, as in 8.. and ..4. A range from 7 to 5
    // counts as empty; its ends are not swapped.
    struct Case
    {
        std::vector<std::string> range;
        std::string err;
    } cases[] = {
        {{"--from", "1000", "--to", "1000"}, "lahost: no state in 1000..1000; the capture has states 5..7\n"},
        {{"--from", "8"}, "lahost: no state in 8..; the capture has states 5..7\n"},
        {{"--to", "4"}, "lahost: no state in ..4; the capture has states 5..7\n"},
        {{"--from", "7", "--to", "5"}, "lahost: no state in 7..5; the capture has states 5..7\n"},
        {{"--from", "7"}, ""},
        {{"--from", "6", "--to", "6"}, ""},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> args = Probe({"--format", "csv"});
        args.insert(args.end(), c.range.begin(), c.range.end());
        args.push_back(capture);
        Result r = Run(args);
        // Every case has at least two entries, an option and its value, so the index is within
        // bounds.
        EXPECT_EQ(r.status, 0) << c.range[1];
        EXPECT_EQ(r.err, c.err) << c.range[1];
    }
    // A capture with a header and no rows is still valid input; the message then has no state
    // numbers to offer.
    Result none = Run(Probe({"--from", "1", Write("empty.csv", "ADDR,DATA\n")}));
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.err, "lahost: no state in 1..; the capture has no states\n");

    // A library that loads but has none of an add-in's entry points is the user's mistake.
    Result notAddIn = Run({"decode", "--addin", PLATFORM_LIBRARY_PATH, capture});
    // Status 2, unlike the probe loaded under the wrong class id: that one is an add-in and gives
    // 1.
    EXPECT_EQ(notAddIn.status, 2);
    EXPECT_EQ(notAddIn.err, "lahost: " PLATFORM_LIBRARY_PATH " is not an add-in: it does not export "
                            "DllGetClassObject and DllCanUnloadNow\n");
    EXPECT_EQ(notAddIn.out, "");
}

// The VCD examples decode to the listings of their CSV twins, text and CSV alike.
TEST_F(Lahost, VcdExamplesListAsTheirCsvDo)
{
    // The dump has separate signals where the add-in wants one STAT label, so the label is put
    // together from parts. The first part supplies the highest bits, which makes the order of the
    // names matter.
    const std::string ddrStat = "STAT=MSRCID,NC,MCS_B,MRAS_B,MCAS_B,MWE_B,MBA,CMDEN,MDM";
    struct Case
    {
        std::string addin;
        std::vector<std::string> vcdOptions;
    } cases[] = {
        {"ddr", {"--clock", "MCK", "--label", ddrStat}},
        {"gpcm", {}},
    };
    for (const auto& c : cases)
    {
        for (const char* format : {"text", "csv"})
        {
            std::vector<std::string> args{
                "decode",   "--addin", c.addin, "--setup", EXAMPLES_DIR "/" + c.addin + "-setup.xml",
                "--format", format};
            // The arguments for the CSV run are made from a copy, so that args can still take the
            // VCD options and the other file name below.
            Result csv = Run(
                [&]
                {
                    auto a = args;
                    a.push_back(EXAMPLES_DIR "/" + c.addin + "-example.csv");
                    return a;
                }());
            args.insert(args.end(), c.vcdOptions.begin(), c.vcdOptions.end());
            args.push_back(EXAMPLES_DIR "/" + c.addin + "-example.vcd");
            Result vcd = Run(args);
            // Fatal, because the CSV listing is the yardstick for the VCD run.
            ASSERT_EQ(csv.status, 0) << csv.err;
            EXPECT_EQ(vcd.status, 0) << vcd.err;
            EXPECT_EQ(vcd.err, "") << c.addin;
            // Makes sure there is a real listing to compare, and not two outputs that are equal
            // because both are nearly empty.
            EXPECT_GT(csv.out.size(), 1000u);
            EXPECT_EQ(vcd.out, csv.out) << c.addin << " " << format;
        }
    }
    // Without the label, the DDR dump has no STAT for the add-in to attach.
    Result noStat = Run({"decode", "--addin", "ddr", "--clock", "MCK", EXAMPLES_DIR "/ddr-example.vcd"});
    // The dump itself is readable, so this is not bad input: the add-in refuses to connect, hence
    // status 1.
    EXPECT_EQ(noStat.status, 1);
    EXPECT_EQ(noStat.out, "");
}

// Captures as users have them: standard input, other separators, text columns, labels.
TEST_F(Lahost, CapturesFromStandardInputWithOtherSeparatorsTextColumnsAndLabels)
{
    // One expected listing for every CSV case: whatever the separator, the extra columns or the
    // label mapping, the probe must see the same two states.
    const std::string listing = "State,Line,ADDR,DATA,Sum,Text\n"
                                "5,0,00000001,00000010,,\"  sum, \"\"11\"\"\"\n"
                                "5,1,,,00000010,\"second\"\n"
                                "6,0,00000002,00000100,00000102,\"  sum, \"\"102\"\"\"\n";
    // The same from a VCD, whose states count from 0.
    std::string fromZero = listing;
    // Rewrites the state numbers 5 and 6 to 0 and 1. The leading newline and the comma tie the
    // match to the first column, so a 5 elsewhere stays. Search and replacement texts are both
    // three characters long, and the replacement does not contain the search text, so the loop
    // ends.
    for (auto [from, to] : {std::pair{"\n5,", "\n0,"}, {"\n6,", "\n1,"}})
    {
        for (size_t at; (at = fromZero.find(from)) != std::string::npos;)
            fromZero.replace(at, 3, to);
    }
    // The clock rises at 5 and 15, which gives two states. The values set at 0 and 10 are binary:
    // 1 and 10000 (hexadecimal 10), then 10 and 100000000 (hexadecimal 100), the same data as in
    // the CSV cases. The falls at 10 and 20 make no state.
    const std::string vcd = "$scope module top $end\n$var wire 1 ! clk $end\n$var wire 32 a A $end\n"
                            "$var wire 32 d DATA $end\n$upscope $end\n"
                            "$enddefinitions $end\n#0 0! b1 a b10000 d\n#5 1!\n#10 0! b10 a b100000000 d\n"
                            "#15 1!\n#20 0!\n";
    // The quoted note holds a semicolon, which must not split the field. Label parts run from high
    // to low: with H = 0 and L = 1, ADDR=H,L is 00000001, and the DATA parts of 8, 8 and 16 bits
    // make 00000010. The file called dump has no telling extension, so --input names the format.
    struct Case
    {
        std::string text;
        std::string name; // the file's name
        std::vector<std::string> options;
        bool standardInput;
    } cases[] = {
        {"State,ADDR,DATA\n5,1,10\n6,2,100\n", "c.csv", {}, true},
        {"State\tTime\tADDR\tDATA\n5\t-87.5 ns\t1\t10\n6\t-80 ns\t2\t100\n", "c.tsv", {}, false},
        {"State;Note;ADDR;DATA\n5;\"first; odd\";1;10\n6;;2;100\n", "c.txt", {}, true},
        {"State,A,D\n5,1,10\n6,2,100\n", "c.csv", {"--label", "ADDR=A", "--label", "DATA=D"}, false},
        {"State,H:16,L:16,X:16\n5,0,1,10\n6,0,2,100\n",
         "c.csv",
         {"--label", "ADDR=H,L", "--label", "DATA=H[15:8],H[7:0],X"},
         false},
        {vcd, "c.vcd", {"--label", "ADDR=A"}, false},
        {vcd, "dump", {"--input", "vcd", "--label", "ADDR=top.A"}, true},
    };
    for (const auto& c : cases)
    {
        std::string path = Write(c.name, c.text);
        std::vector<std::string> args = Probe({"--format", "csv"});
        args.insert(args.end(), c.options.begin(), c.options.end());
        // A hyphen in place of the path means standard input, which Run then connects to the file
        // just written.
        args.push_back(c.standardInput ? "-" : path);
        Result r = Run(args, c.standardInput ? path : "/dev/null");
        EXPECT_EQ(r.status, 0) << c.text << r.err;
        EXPECT_EQ(r.err, "") << c.text;
        // Only the two dump cases count their states from 0.
        EXPECT_EQ(r.out, c.text == vcd ? fromZero : listing) << c.text;
    }
}

// Each bad capture or option: one message naming the file and line or the option, status 2,
// nothing decoded. Unknown bits in an attached signal are a warning, and the decode goes on.
TEST_F(Lahost, BadDumpsAndLabelsAreBadInputAndUnknownBitsAWarning)
{
    const std::string head = "$var wire 1 ! clk $end\n$var wire 32 a ADDR $end\n$var wire 32 d DATA $end\n";
    std::string truncated = Write("truncated.vcd", head);
    std::string unknownCode = Write("code.vcd", head + "$enddefinitions $end\n#0 0! b1 a b1 d\n#1 1! b1 q\n");
    std::string wide =
        Write("wide.vcd", "$var wire 1 ! clk $end\n$var wire 2 a ADDR $end\n$enddefinitions $end\n"
                          "#0 0! b111 a\n");
    std::string backwards = Write("back.vcd", head + "$enddefinitions $end\n#5 0!\n#4 1!\n");
    std::string noClock = Write("noclock.vcd", "$var wire 1 ! ck $end\n$enddefinitions $end\n");
    // The clock is set to 0 twice, so it has values but no edge, and no state could be taken.
    std::string still = Write("still.vcd", head + "$enddefinitions $end\n#0 0! b1 a b1 d\n#9 0!\n");
    // A sound dump with a single rising edge, used where the fault is in an option and not in the
    // file.
    std::string good = Write("good.vcd", head + "$enddefinitions $end\n#0 0! b1 a b1 d\n#1 1!\n");
    // Messages about a dump give file and line, while those about a label name the file and quote
    // the option. In the width case ADDR and DATA have 32 channels each and clk has one, which
    // makes 65 against a limit of 64.
    struct Case
    {
        std::vector<std::string> args;
        std::string err;
        bool ours = true; // lahost's own message, not the command line parser's
    } cases[] = {
        {Probe({truncated}), truncated + ":3: the file ends before $enddefinitions"},
        {Probe({unknownCode}), unknownCode + ":6: unknown identifier code q"},
        {Probe({wide}), wide + ":4: the value b111 has 3 bits; its variable (code a) has 2"},
        {Probe({backwards}), backwards + ":6: time goes backwards: #4 after #5"},
        {Probe({noClock}), noClock + ":2: no signal is named clk or CLK; name the clock with --clock"},
        {Probe({"--clock", "DATA", good}), good + ":4: the clock DATA is 32 bits wide; a clock is one bit"},
        {Probe({still}), still + ":6: the clock clk never toggles"},
        {Probe({"--label", "ADDR=NOPE", good}),
         good + ": --label \"ADDR=NOPE\": no signal or column is named NOPE"},
        {Probe({"--label", "ADDR=ADDR[32]", good}),
         good + ": --label \"ADDR=ADDR[32]\": bit 32 is outside ADDR[31:0]"},
        {Probe({"--label", "ADDR=ADDR,DATA,clk", good}),
         good + ": --label \"ADDR=ADDR,DATA,clk\": its parts are 65 channels wide; a label has at most 64"},
        {Probe({"--label", "ADDR", good}), "--label \"ADDR\": write NAME=PART[,PART...]"},
        {Probe({"--edge", "fall", capture}),
         capture + ": --clock and --edge are for VCD captures; this one is read "
                   "as CSV"},
        {Probe({"--edge", "up", good}), "--edge: up not in {rise,fall,both}", false},
        {{"query", "--addin", "ddr", "--label", "ADDR=A", "GetAllSetup"},
         "--label, --input, --clock and --edge need a capture (--capture)"},
    };
    for (const auto& c : cases)
    {
        Result r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.err << "\n" << r.err;
        // The command line parser's own messages do not begin with the program's name, so the
        // prefix is added only for the others.
        std::string said = (c.ours ? "lahost: " : "") + c.err;
        EXPECT_EQ(r.err.substr(0, said.size()), said) << r.err;
        EXPECT_EQ(r.out, "");
    }

    // DATA gets its first value at time 2, after the rising edge at 1, so it is still unknown at
    // state 0 and known at state 1.
    std::string dim = Write("dim.vcd", head + "$enddefinitions $end\n#0 0! b1 a\n#1 1!\n#2 0! b1 d\n#3 1!\n");
    Result r = Run(Probe({"--format", "csv", dim}));
    EXPECT_EQ(r.status, 0) << r.err;
    // Compared whole: one warning, naming the signal and the state, and nothing else.
    EXPECT_EQ(r.err, "lahost: " + dim + ": warning: DATA is x or z at state 0; such bits read as 0\n");
    // Cuts out the first two lines: the inner search finds the end of the header, the outer one
    // the end of the first row. The unknown DATA counts as 0, so the sum is 1.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n', r.out.find('\n') + 1)),
              "State,Line,ADDR,DATA,Sum,Text\n0,0,00000001,00000000,,\"  sum, \"\"1\"\"\"");
}

// Setup checks through lahost: each kind of warning with its text after what the add-in said, the
// exit status as it was, and with --strict status 2 and nothing decoded.
TEST_F(Lahost, SetupWarningsKeepTheStatusUnlessStrict)
{
    std::string example = Slurp(EXAMPLES_DIR "/ddr-setup.xml");
    // Makes a variant of the example setup by replacing the first occurrence of a text. That text
    // must be in the example: if it is not, the position is npos and replace throws, so a change
    // to the example file stops this test.
    auto edited = [&](const std::string& from, const std::string& to)
    {
        std::string text = example;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    std::string image = (dir / "image.elf").string();
    // A copy in the temporary directory, because the image must exist for the save below and be
    // gone afterwards.
    std::filesystem::copy_file(EXAMPLES_DIR "/ddr-program-be.elf", image);
    std::string withImage = Write("image.xml", "<Properties><OpcodeSource><ImageFile Enable='T' Filename='" +
                                                   image + "'/></OpcodeSource></Properties>");
    std::string saved = (dir / "saved.nv").string();
    // Saves named values that mention the image while it is still there; the restore case below
    // then meets a saved path that leads nowhere.
    ASSERT_EQ(Run({"decode", "--addin", "ddr", "--setup", withImage, "--save", saved,
                   EXAMPLES_DIR "/ddr-example.csv"})
                  .status,
              0);
    std::filesystem::remove(image);
    std::string ddr = EXAMPLES_DIR "/ddr-example.csv";
    // Drops the closing quote after 13, which makes the document malformed.
    std::string quote =
        Write("quote.xml", edited("RowBits='13' ColumnBits='10'", "RowBits='13 ColumnBits='10'"));
    // A well-formed value that the add-in does not accept; the warning must quote both this value
    // and the one the add-in holds instead.
    std::string typo = Write("typo.xml", edited("<CASBurst CASLatency='25'", "<CASBurst CASLatency='7'"));
    std::string bank =
        Write("bank.xml", edited("Number='1' BankEnabled='Off'", "Number='1' BankEnabled='Yes'"));
    // Renames the element in its start and its end tag, so the document stays well-formed. The
    // position of the end tag is looked up in the unedited example and is one less here, as the
    // first edit made the text one character shorter.
    std::string section =
        Write("section.xml", edited("<DDRBusOptions>", "<DDRBusOption>")
                                 .replace(example.find("</DDRBusOptions>") - 1, 17, "</DDRBusOption>"));
    std::string attribute = Write("attribute.xml", edited("ColumnBits='10'", "ColumnBits='10' Columns='10'"));
    std::string missing =
        Write("missing.xml", "<Properties><OpcodeSource>\n<ImageFile Enable='T' Filename='" + image +
                                 "'/></OpcodeSource></Properties>");
    // A valid setup for the other add-in, so the ddr one does not know its first section.
    std::string gpcm = EXAMPLES_DIR "/gpcm-setup.xml";
    // The expected error output is complete and in order: what the add-in said, then the warnings,
    // then the refusal if there is one.
    struct Case
    {
        std::vector<std::string> args;
        int status; // without --strict
        std::string err;
    } cases[] = {
        // The add-in takes the document as the file has it: column bits fall back to 8.
        {{"--setup", quote},
         0,
         "lahost: " + quote +
             ":5:65: warning: the setup is not well-formed XML: a start tag is malformed (is a "
             "quote, a space or a > missing?)\n"},
        {{"--setup", typo},
         0,
         "lahost: " + typo + ":4: warning: CASBurst CASLatency='7' was not taken; the add-in holds '15'\n"},
        {{"--setup", bank},
         0,
         "lahost: " + bank +
             ":9: warning: ChipSelect Number='1' BankEnabled='Yes' was not taken; the add-in holds "
             "'Off'\n"},
        {{"--setup", section},
         0,
         "lahost: " + section + ":2: warning: DDRBusOption was not taken; the add-in has no such element\n"},
        {{"--setup", attribute},
         0,
         "lahost: " + attribute +
             ":5: warning: ChipSelect Number='0' Columns='10' was not taken; the add-in has no "
             "such attribute\n"},
        {{"--setup", gpcm},
         0,
         "lahost: " + gpcm + ":2: warning: MemoryMap was not taken; the add-in has no such element\n"},
        {{"--setup", missing},
         1,
         "error: Failed to parse Properties\nlahost: " + missing + ":2: warning: the image file " + image +
             " does not exist\nlahost: the add-in refused the setup " + missing + "\n"},
        {{"--restore", saved},
         0,
         "lahost: " + saved + ": warning: the image file " + image + " (KepImageFileName) does not exist\n"},
    };
    for (const auto& c : cases)
    {
        // Each case runs both ways, so the same warnings are shown to be harmless by default and
        // fatal with --strict.
        for (bool strict : {false, true})
        {
            std::vector<std::string> args{"query", "--addin", "ddr"};
            if (strict)
                args.push_back("--strict");
            args.insert(args.end(), c.args.begin(), c.args.end());
            args.push_back("GetAllSetup");
            Result r = Run(args);
            std::string err = c.err;
            // With --strict the run stops at the warnings, so the closing line about the refused
            // setup is not printed and is cut from the expectation.
            if (strict && c.status == 1)
                err = err.substr(0, err.rfind("lahost: the add-in refused"));
            EXPECT_EQ(r.status, strict ? 2 : c.status) << c.args[1];
            EXPECT_EQ(r.err, err) << c.args[1];
            // Standard output is empty exactly when the run was strict or failed; with warnings
            // alone the query must still be answered.
            EXPECT_EQ(r.out.empty(), strict || c.status != 0) << c.args[1];
            if (c.args[1] == quote && !strict)
            {
                // The row bits before the broken spot still read 13, while the column bits, 10 in
                // the example, are now 8.
                EXPECT_NE(r.out.find("<ChipSelect Number='0' BankEnabled='On' RowBits='13' ColumnBits='8'>"),
                          std::string::npos);
            }
        }
    }
    // The example's own setup is taken whole; a decode with warnings lists as without them.
    Result clean =
        Run({"decode", "--addin", "ddr", "--strict", "--setup", EXAMPLES_DIR "/ddr-setup.xml", ddr});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.err, "");
    Result warned = Run({"decode", "--addin", "ddr", "--setup", typo, ddr});
    EXPECT_EQ(warned.status, 0);
    // The same setup as in the run just above, now with --strict: no listing appears.
    EXPECT_EQ(Run({"decode", "--addin", "ddr", "--strict", "--setup", typo, ddr}).out, "");
}

TEST_F(Lahost, SetEditsTheSetupOrTheAddInsOwn)
{
    std::string ddr = EXAMPLES_DIR "/ddr-example.csv";
    // Cuts out the start tag of chip select 0, up to and including its closing bracket. If the
    // element is missing the result is empty, so the comparison fails and no exception is thrown.
    auto chipSelect0 = [](const std::string& out)
    {
        size_t at = out.find("<ChipSelect Number='0'");
        return at == std::string::npos ? std::string() : out.substr(at, out.find('>', at) + 1 - at);
    };
    Result edited = Run({"query", "--addin", "ddr", "--setup", EXAMPLES_DIR "/ddr-setup.xml", "--set",
                         "//ChipSelect[@Number='0']/@ColumnBits=9", "GetAllSetup"});
    EXPECT_EQ(edited.status, 0) << edited.err;
    EXPECT_EQ(edited.err, "");
    // Only ColumnBits differs from the setup file, which has 10; the other attributes of the tag
    // must come through the edit untouched.
    EXPECT_EQ(chipSelect0(edited.out),
              "<ChipSelect Number='0' BankEnabled='On' RowBits='13' ColumnBits='9'>");
    // No setup file is given, so the edits are applied to the add-in's own answer to GetAllSetup.
    // That is why 12 row bits and 8 column bits appear here, and not the example's 13 and 10. Both
    // --set options must take effect.
    Result own = Run({"query", "--addin", "ddr", "--set", "//ChipSelect/@BankEnabled=On", "--set",
                      "//CASBurst/@CASLatency=20", "GetAllSetup"});
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(own.err, "");
    EXPECT_NE(own.out.find("<CASBurst CASLatency='20'"), std::string::npos) << own.out;
    EXPECT_EQ(chipSelect0(own.out), "<ChipSelect Number='0' BankEnabled='On' RowBits='12' ColumnBits='8'>");
    // An edit the add-in does not take is told like one in a file.
    Result refused =
        Run({"query", "--addin", "ddr", "--set", "//ChipSelect[@Number='0']/@ColumnBits=13", "GetAllSetup"});
    EXPECT_EQ(refused.status, 0);
    // There is no file to point to, so the warning gives GetAllSetup and a line in that document
    // as the source.
    EXPECT_EQ(refused.err, "lahost: GetAllSetup:5: warning: ChipSelect Number='0' ColumnBits='13' was not "
                           "taken; the add-in holds '8'\n");
    // The listing follows the edit.
    Result plain = Run({"decode", "--addin", "ddr", "--setup", EXAMPLES_DIR "/ddr-setup.xml", ddr});
    Result narrow = Run({"decode", "--addin", "ddr", "--setup", EXAMPLES_DIR "/ddr-setup.xml", "--set",
                         "//ChipSelect[@Number='0']/@ColumnBits=9", ddr});
    EXPECT_EQ(narrow.status, 0);
    EXPECT_NE(narrow.out, plain.out);

    // Two elements are left open. With --set this is an error, because an XPath needs a parsed
    // document, whereas a malformed setup on its own is only a warning.
    std::string broken = Write("broken.xml", "<Properties><MemoryMap>");
    // An edit that cannot be carried out is bad input. It must select an attribute: an element, as
    // in //ChipSelect=1, is refused with the same message as a path that matches nothing.
    struct Case
    {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--set", "//Nope/@X=1"},
         "lahost: --set \"//Nope/@X=1\": the XPath selects no attribute of GetAllSetup\n"},
        {{"--set", "//ChipSelect=1"},
         "lahost: --set \"//ChipSelect=1\": the XPath selects no attribute of GetAllSetup\n"},
        {{"--set", "//@@X=1"},
         "lahost: --set \"//@@X=1\": the XPath does not parse: Unrecognized node test\n"},
        {{"--set", "ColumnBits"}, "lahost: --set \"ColumnBits\": write XPATH=VALUE\n"},
        {{"--setup", broken, "--set", "//MemoryMap/@X=1"},
         "lahost: --set \"//MemoryMap/@X=1\": " + broken +
             " is not well-formed XML, so nothing in it can be selected\n"},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> args{"decode", "--addin", "ddr"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(ddr);
        Result r = Run(args);
        EXPECT_EQ(r.status, 2) << c.args[1];
        // The whole error output is compared, so the edit must stop the run before the add-in or
        // the setup checks can say anything.
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

// The manual page tells of every option each command's help lists.
TEST_F(Lahost, TheManualPageCoversEveryOption)
{
    std::string page = Slurp(LAHOST_MAN_PAGE);
    // An unreadable page comes back as an empty string, so this assertion tells a missing file
    // from missing options.
    ASSERT_FALSE(page.empty());
    size_t options = 0;
    for (std::vector<std::string> help :
         {std::vector<std::string>{"--help"}, {"decode", "--help"}, {"query", "--help"}, {"menu", "--help"}})
    {
        Result r = Run(help);
        ASSERT_EQ(r.status, 0);
        // Picks every option name out of the help text. The search goes on from the end of the
        // last name; if a name ends the text, end is npos, substr takes the rest and the next
        // search finds nothing.
        for (size_t at = 0; (at = r.out.find("--", at)) != std::string::npos;)
        {
            // The hyphen belongs to the allowed characters, so --last-line is read as one name.
            size_t end = r.out.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-", at + 2);
            std::string name = r.out.substr(at + 2, end - at - 2);
            at = end;
            std::string roff = "\\-\\-";
            // The page writes each hyphen with a backslash before it, so a name such as last-line
            // has to be converted in the same way before the search.
            for (char c : name)
                roff += c == '-' ? std::string("\\-") : std::string(1, c);
            EXPECT_NE(page.find(roff), std::string::npos) << "--" << name << " (" << help[0] << ")";
            ++options;
        }
    }
    // Guards against a help text in which the scan finds nothing. An option listed by several
    // commands is counted once for each.
    EXPECT_GT(options, 40u);
    for (const char* section : {".SH EXIT STATUS", ".SS CSV", ".SS VCD", ".SH NAMED-VALUE FILES",
                                ".SH SETUP CHECKS", ".SH LISTINGS", ".SH SCRIPTS"})
        EXPECT_NE(page.find(section), std::string::npos) << section;
}
