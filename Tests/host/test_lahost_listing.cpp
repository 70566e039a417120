// lahost decode's listing options and its streaming, end to end: what they print, and the errors
// (status 2) for what they cannot do.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Runs the lahost program as a child process through the shell and compares its exit status,
// standard output and standard error with expected text. A test writes its input files into a
// temporary directory made afresh for it, then calls a helper that puts the add-in's arguments in
// front of its own and hands the list to one common runner. The runner sends both output streams
// to files in that directory and returns their contents with the status. Each run overwrites those
// two files, so results are kept as copies and several runs can be compared in one test.
struct Ran
{
    // The exit code, or -1 when the shell did not exit normally, so a crash there cannot pass for
    // 0 or 2.
    int status;
    std::string out, err;
};

class LahostListing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = qxtest::MakeTempDir("lahost-listing");
        // Values are hexadecimal: the expected texts add ADDR and DATA, so 1 + 10 gives 11 and 3 +
        // FFFFFFF0 gives FFFFFFF3.
        capture = Put("capture.csv", "State,ADDR,DATA\n5,1,10\n6,2,100\n7,3,FFFFFFF0\n");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Put(const std::string& name, const std::string& text)
    {
        std::string path = (dir / name).string();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a child process opens the path.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // Makes one shell word of any argument. Inside single quotes only the quote itself is special,
    // so it becomes: close, escaped quote, reopen. For example it's turns into 'it'\''s'. Patterns
    // such as ^$ and [ thus reach the program unchanged.
    static std::string Quoted(const std::string& arg)
    {
        std::string q = "'";
        for (char c : arg)
            q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    Ran Lahost(const std::vector<std::string>& args)
    {
        std::string command = Quoted(LAHOST_PATH);
        for (const std::string& a : args)
            command += " " + Quoted(a);
        // The redirections stay outside the quoting, since the shell must act on them. With
        // /dev/null as input, a child that reads standard input gets end of file and does not
        // wait.
        command +=
            " >" + Quoted((dir / "out").string()) + " 2>" + Quoted((dir / "err").string()) + " </dev/null";
        int status = std::system(command.c_str());
        return Ran{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(dir / "out"), Read(dir / "err")};
    }
    Ran Probe(std::vector<std::string> more)
    {
        std::vector<std::string> args{"decode", "--addin", PROBE_ADDIN_PATH, "--clsid",
                                      "{6A1D2C3B-0E4F-4A51-9B7C-5D3E2F1A0B9C}"};
        args.insert(args.end(), more.begin(), more.end());
        return Lahost(args);
    }
    // The setup always goes to rewrite.xml, so a later call in the same test replaces it; that
    // works because the earlier run has ended by then.
    Ran Rewrite(const std::string& setup, const std::string& captureFile)
    {
        return Lahost({"decode", "--addin", REWRITE_ADDIN_PATH, "--clsid",
                       "{3C5E7A91-4B2D-4F60-8E1A-7D9C0B2A4E61}", "--setup", Put("rewrite.xml", setup),
                       "--format", "csv", captureFile});
    }

    std::filesystem::path dir;
    std::string capture;
};

} // namespace

TEST_F(LahostListing, OptionsChooseColumnsAndRows)
{
    struct Case
    {
        std::vector<std::string> args;
        // The whole output, compared exactly. Requested columns follow State and Line in the order
        // asked for. Repeated --match options must all hold: three rows have "sum" in Text, but
        // only state 6 also has a 2 in ADDR. One matching --exclude is enough to drop a row.
        std::string out;
    } cases[] = {
        {{"--format", "csv", "--columns", "Text,ADDR"},
         "State,Line,Text,ADDR\n5,0,\"  sum, \"\"11\"\"\",00000001\n5,1,\"second\",\n"
         "6,0,\"  sum, \"\"102\"\"\",00000002\n7,0,\"  sum, \"\"FFFFFFF3\"\"\",00000003\n7,1,\"second\",\n"},
        {{"--format", "csv", "--hide", "DATA,Text", "--match", "Sum=high"},
         "State,Line,ADDR,Sum\n6,0,00000002,00000102\n7,1,,FFFFFFF0\n"},
        {{"--format", "csv", "--columns", "Sum", "--names", "--exclude", "Text=second", "--exclude",
          "Sum=^$"},
         "State,Line,Sum,Sum names\n6,0,00000102,high\n"},
        {{"--columns", "Sum,Text", "--match", "Text=sum", "--match", "ADDR=2"},
         "State  Line  Sum   Text\n    6     0  high    sum, \"102\"\n"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> args = c.args;
        args.push_back(capture);
        Ran r = Probe(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << args[1] << " " << args[2];
    }
}

TEST_F(LahostListing, WhatTheOptionsCannotDoIsAnErrorWithStatus2)
{
    // Labels are case-sensitive, which is why "sum" is refused below although "Sum" exists.
    const std::string labels = "the labels are \"ADDR\", \"DATA\", \"Sum\", \"Text\"";
    struct Case
    {
        std::vector<std::string> args;
        // Only the start of the expected message: the bad regular expression case ends at the
        // colon, because the detail after it is left unchecked.
        std::string err;
    } cases[] = {
        {{"--columns", "Sum,Nope"}, "lahost: --columns: no label \"Nope\"; " + labels + "\n"},
        {{"--hide", "sum"}, "lahost: --hide: no label \"sum\"; " + labels + "\n"},
        {{"--match", "Nope=x"}, "lahost: --match: no label \"Nope\"; " + labels + "\n"},
        {{"--exclude", "Sum=["}, "lahost: --exclude: \"[\" is not a regular expression: "},
        {{"--match", "Sum"}, "lahost: --match: \"Sum\" is not LABEL=PATTERN\n"},
        {{"--columns", "A,,B"}, "lahost: --columns: \"A,,B\" has an empty name\n"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> args = c.args;
        args.push_back(capture);
        Ran r = Probe(args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0]; // nothing listed
    }
}

TEST_F(LahostListing, RewritesOfEarlierStatesReachTheStreamedListing)
{
    // Without a BackState in its setup the add-in may rewrite any earlier state: every row waits.
    Ran r = Rewrite("<Properties><Rewrite Back='2'/></Properties>",
                    Put("four.csv", "State,A\n0,1\n1,2\n2,3\n3,4\n"));
    EXPECT_EQ(r.status, 0) << r.err;
    // V equals A in states 2 and 3, but differs in states 0 and 1, the two that have a state two
    // places later. State 1 shows 80000004, the 4 of state 3 with the top bit set.
    EXPECT_EQ(r.out, "State,Line,A,V,T\n0,0,00000001,,\"  state 1\"\n1,0,00000002,80000004,\"  state 2\"\n"
                     "2,0,00000003,00000003,\"  state 3\"\n3,0,00000004,00000004,\"  state 4\"\n");

    std::string deep = "State,A\n";
    // With 400 states and a distance of 300, state 300 is the first that can reach back to state
    // 0.
    for (int s = 0; s < 400; ++s)
        deep += std::to_string(s) + "," + std::to_string(s) + "\n";
    const std::string file = Put("deep.csv", deep);
    Ran whole = Rewrite("<Properties><Rewrite Back='300'/></Properties>", file);
    EXPECT_EQ(whole.status, 0) << whole.err;
    // A BackState that covers the rewrites: the rows go as they are final, the listing the same.
    Ran covered = Rewrite(
        "<Properties><Rewrite Back='300'/><DecodingOptions BackState='h00000190'/></Properties>", file);
    // h00000190 is 400, more than the 300 states the rewrites reach back.
    EXPECT_EQ(covered.status, 0) << covered.err;
    EXPECT_EQ(covered.out, whole.out);
    // One that does not: the first write into a listed row stops the decode, named.
    Ran beyond = Rewrite(
        "<Properties><Rewrite Back='300'/><DecodingOptions BackState='h00000000'/></Properties>", file);
    EXPECT_EQ(beyond.status, 2);
    // State 0 is 300 states back when it is first rewritten, beyond the 256 named here, so its row
    // has already gone out.
    EXPECT_EQ(beyond.err, "lahost: internal error: the add-in wrote line 0 of state 0 after its row had been "
                          "listed (the listing's look-back is 256 states)\n");
}
