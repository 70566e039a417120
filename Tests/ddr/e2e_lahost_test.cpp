// lahost on the example: the command a user runs decodes the example capture and its Software
// Address column holds the addresses the bus model drove.
#include "e2e_support.h"
#include "TempDir.h"

#include <filesystem>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace ddre2e;

namespace
{

// What one finished run left behind. The status is the exit code, or 128 plus the signal number if
// a signal ended the process: signal 11 gives 139.
struct Result
{
    int status = -1;
    std::string out, err;
};

// Runs the program in a forked child whose output goes to two files in a fresh directory. Files,
// unlike pipes, cannot fill up and block the child while the parent waits for it.
Result RunLahost(std::vector<std::string> args)
{
    std::filesystem::path dir = qxtest::MakeTempDir("ddr-e2e");
    std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
    pid_t pid = fork();
    if (pid == 0)
    {
        // A child that gets no further leaves through _exit, so it neither runs the test process's
        // exit handlers nor flushes stdio buffers copied by fork. 126 means a redirection failed,
        // 127 that execv did.
        if (!freopen("/dev/null", "r", stdin) || !freopen(out.c_str(), "w", stdout) ||
            !freopen(err.c_str(), "w", stderr))
            _exit(126);
        std::vector<char*> argv{const_cast<char*>(LAHOST_PATH)};
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(LAHOST_PATH, argv.data());
        _exit(127);
    }
    // The files are complete only once the child has ended, so the wait comes before reading them.
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    Result r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = Slurp(out);
    r.err = Slurp(err);
    std::filesystem::remove_all(dir);
    return r;
}

// RFC 4180 rows with LF ends.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text)
{
    // There is a current field from the start, so the loop can append without a check.
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (quoted)
        {
            // A doubled quote inside quotes stands for one: "a""b" reads as a"b. The increment
            // skips the second.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                rows.back().back() += text[++i];
            else if (c == '"')
                quoted = false;
            else
                rows.back().back() += c;
        }
        else if (c == '"')
            quoted = true;
        else if (c == ',')
            rows.back().emplace_back();
        else if (c == '\n')
            rows.emplace_back(1);
        else
            rows.back().back() += c;
    }
    // The last LF has opened a row with one empty field, which is no record.
    if (rows.back().size() == 1 && rows.back()[0].empty())
        rows.pop_back();
    return rows;
}

TEST(DdrLahost, ExampleDecodesWithTheModelsAddresses)
{
    Result r = RunLahost({"decode", "--addin", "ddr", "--setup", DDR_EXAMPLES_DIR "/ddr-setup.xml",
                          "--format", "csv", DDR_EXAMPLES_DIR "/ddr-example.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto rows = ParseCsv(r.out);
    ASSERT_GT(rows.size(), 1u);
    const std::vector<std::string> header = {
        "State",     "Line",      "ADDR", "R_DATA_LS",        "R_DATA_MS",
        "W_DATA_LS", "W_DATA_MS", "STAT", "Software Address", "Motorola Power QUICC III Inverse Assembly",
        "DDR_TAG",   "Cycle Type"};
    ASSERT_EQ(rows[0], header);
    std::map<std::pair<size_t, int>, uint32_t> addresses;
    size_t states = 0;
    for (size_t i = 1; i < rows.size(); ++i)
    {
        ASSERT_EQ(rows[i].size(), header.size()) << i;
        int line = std::stoi(rows[i][1]);
        size_t state = std::stoul(rows[i][0]);
        if (line == 0)
        {
            ++states;
            EXPECT_FALSE(rows[i][9].empty()) << "every state has a text on line 0: " << i;
        }
        if (!rows[i][8].empty())
            addresses[{state, line}] = static_cast<uint32_t>(std::stoul(rows[i][8], nullptr, 16));
    }
    std::map<std::pair<size_t, int>, uint32_t> expected;
    for (const Beat& b : ReadBeats(DDR_EXAMPLES_DIR "/ddr-example.beats"))
    {
        expected[{b.state, 0}] = b.address;
        if (b.kind == "fetch")
            expected[{b.state, 1}] = b.address | 4;
    }
    // Comparing whole maps also catches an address shown where no beat was driven.
    EXPECT_EQ(addresses, expected);
    EXPECT_EQ(states, 78u);
}

} // namespace
