// lahost menu end to end: a script drives the sheet, and the printed setup shows the change.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct Result
{
    // The exit code, or 128 plus the signal number if the process was killed.
    int status;
    std::string out, err;
};

std::string Slurp(const std::string& path)
{
    // Binary mode keeps the bytes as written. A file that can't be opened gives an empty string,
    // not an error.
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class LahostMenu : public ::testing::Test
{
protected:
    void SetUp() override { dir = qxtest::MakeTempDir("lahost-menu"); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    Result Menu(const std::string& addIn, const std::string& item, const std::string& script)
    {
        std::string scriptPath = (dir / "script.txt").string();
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the child starts.
        std::ofstream(scriptPath, std::ios::binary) << script;
        std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
        pid_t pid = fork();
        if (pid == 0)
        {
            freopen("/dev/null", "r", stdin);
            freopen(out.c_str(), "w", stdout);
            freopen(err.c_str(), "w", stderr);
            std::vector<std::string> args{LAHOST_PATH, "menu",     "--addin", addIn,
                                          "--script",  scriptPath, item};
            // The pointers lead into the strings of args, which must not change from here on.
            // execv needs the closing null pointer.
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(LAHOST_PATH, argv.data());
            // Reached only if execv fails. _exit leaves without running the exit handlers or
            // flushing the buffers copied from the test process.
            _exit(127);
        }
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        // An exit code of 3 gives 3; death by signal 11 gives 128 + 11 = 139. The output files are
        // read only after waitpid, when the child has finished writing.
        return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus), Slurp(out), Slurp(err)};
    }

    std::filesystem::path dir;
};

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(LahostMenu, MemoryBusScriptChangesTheSetup)
{
    // The address 08000000 is refused: the message goes to stderr, and by the time of show edit
    // 1118 holds zeros again. The refusal doesn't fail the run, so ok still applies the other
    // changes and the status stays 0.
    Result r = Menu("ddr", "DDRBus Options",
                    "# enable CS0 with 13 row bits, then convert an address\n"
                    "click 1021\nselect 1086 1\nselect 1090 1\npage 3\nclick 1112\n"
                    "type 1118 08000000\nshow\nok\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "<ChipSelect Number='0' BankEnabled='On' RowBits='13' ColumnBits='9'>")) << r.out;
    EXPECT_TRUE(Has(r.out, "<AddressConversionTool ACTChipSelect='1'/>")) << r.out;
    EXPECT_TRUE(Has(r.out, "1118 edit enabled - \"00000000\"\n")) << r.out;
    EXPECT_TRUE(Has(r.err,
                    "message:  ERROR:  Illegal Address Value - Address exceeds maximum legal address for the "
                    "selected SDRAM\n"))
        << r.err;
}

TEST_F(LahostMenu, ScriptWithoutOkCancels)
{
    // With no ok in the script the sheet is cancelled, so the click on 1099 leaves the cache off.
    // The unknown control 4242 is reported on stderr and the status is still 0.
    Result r = Menu("ddr", "Decode Options", "click 1099\nclick 4242\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "<ExternalBus Cache='Off'")) << r.out;
    EXPECT_TRUE(Has(r.err, "control 4242")) << r.err;
}

TEST_F(LahostMenu, LocalBusScriptChangesTheSetup)
{
    // One ok applies the changes of both pages, the one left by page 1 included.
    Result r = Menu("gpcm", "Memory Map", "click 1030\nselect 1038 1\npage 1\nclick 1001\nok\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "<ChipSelect Number='3' BankEnabled='On' MemWidth='16'/>")) << r.out;
    EXPECT_TRUE(Has(r.out, "<ExternalBus Cache='On'")) << r.out;
}
} // namespace
