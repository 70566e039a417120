// The end of a lahost run: the listing as it reaches a file, a write that fails, and the checks
// that an add-in left nothing behind.
#include "RunCommand.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

const std::vector<std::string> kProbe = {
    LAHOST_PATH, "decode", "--addin", PROBE_ADDIN_PATH, "--clsid", "{6A1D2C3B-0E4F-4A51-9B7C-5D3E2F1A0B9C}"};

std::string Hex(const char* format, uint32_t value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// A capture for the probe add-in, and the CSV listing the probe gives for it: line 0 holds the
// sum (invalid for an odd address) and its text; an odd address gets a line 1 with the data.
struct ProbeRun
{
    std::string capture;
    std::string csv;
};

ProbeRun ProbeCapture(unsigned states)
{
    ProbeRun run;
    run.capture = "State,ADDR,DATA\n";
    run.csv = "State,Line,ADDR,DATA,Sum,Text\n";
    for (unsigned i = 0; i < states; ++i)
    {
        const uint32_t addr = i * 3, data = i * 0x9E3779B9u, sum = addr + data;
        run.capture += Hex("%x", i) + "," + Hex("%x", addr) + "," + Hex("%X", data) + "\n";
        run.csv += std::to_string(i) + ",0," + Hex("%08X", addr) + "," + Hex("%08X", data) + "," +
                   (addr & 1 ? "" : Hex("%08X", sum)) + ",\"  sum, \"\"" + Hex("%X", sum) + "\"\"\"\n";
        if (addr & 1)
            run.csv += std::to_string(i) + ",1,,," + Hex("%08X", data) + ",\"second\"\n";
    }
    return run;
}

std::vector<std::string> With(std::vector<std::string> args, std::initializer_list<std::string> more)
{
    args.insert(args.end(), more);
    return args;
}

class LahostRunEnd : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    qxtest::CommandResult Run(const std::vector<std::string>& args, const std::string& output = "")
    {
        return qxtest::RunCommand(args, (dir / "stderr").string(), output);
    }

    qxtest::TempDir dir{"lahost-run-end"};
};

// The listing leaves in blocks; rows that straddle a block, and the last partial block, must
// reach a file exactly as they reach a pipe.
TEST_F(LahostRunEnd, AFileGetsTheListingStandardOutputShows)
{
    const ProbeRun probe = ProbeCapture(6000);
    const std::string capture = Write("capture.csv", probe.capture);
    ASSERT_GT(probe.csv.size(), 4u * 65536) << "the listing must span several blocks";
    for (const char* format : {"csv", "text"})
    {
        SCOPED_TRACE(format);
        const auto args = With(kProbe, {"--format", format, capture});
        qxtest::CommandResult piped = Run(args);
        ASSERT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(piped.err, "");
        const std::string file = (dir / "listing").string();
        qxtest::CommandResult toFile = Run(args, file);
        ASSERT_EQ(toFile.status, 0) << toFile.err;
        EXPECT_EQ(toFile.err, "");
        const std::string written = qxtest::ReadWholeFile(file);
        EXPECT_EQ(written.size(), piped.out.size());
        EXPECT_TRUE(written == piped.out) << "the file differs from standard output";
        if (std::string(format) == "csv")
            EXPECT_TRUE(written == probe.csv) << "the file is not the listing; it begins\n"
                                              << written.substr(0, 400);
        else
            EXPECT_EQ(std::count(written.begin(), written.end(), '\n'),
                      std::count(probe.csv.begin(), probe.csv.end(), '\n'))
                << "one line a row, and the header";
    }
}

// A full disk: both the write of a block on the way and the final one must fail the run.
TEST_F(LahostRunEnd, AFailedWriteIsAnErrorWithABadStatus)
{
    for (unsigned states : {3u, 6000u})
    {
        SCOPED_TRACE(states);
        const std::string capture = Write("capture.csv", ProbeCapture(states).capture);
        for (const char* format : {"csv", "text"})
        {
            qxtest::CommandResult r = Run(With(kProbe, {"--format", format, capture}), "/dev/full");
            EXPECT_NE(r.status, 0) << format;
            EXPECT_LT(r.status, 128) << format << ": ended by a signal";
            EXPECT_NE(r.err.find("lahost: cannot write the listing"), std::string::npos) << format << r.err;
        }
    }
}

// What the leak add-in leaves behind is named by LEAK_ADDIN; each thing fails the run (status 1)
// with a line that says what was left, and the listing is still written.
TEST_F(LahostRunEnd, WhatAnAddInLeavesBehindFailsTheRunAndIsNamed)
{
    struct Case
    {
        const char* leaks;
        int status;
        std::vector<std::string> messages;
    };
    const std::string strings = "lahost: 1 string(s) passed between host and add-in were never freed\n";
    const std::string references = "lahost: the add-in still holds 1 references to the host\n";
    const std::string objects =
        "lahost: the add-in still holds objects after its last release (DllCanUnloadNow answered S_FALSE)\n";
    const Case cases[] = {
        {"", 0, {}},
        {"string", 1, {strings}},
        {"reference", 1, {references}},
        {"string,reference", 1, {references, strings}},
        {"object", 1, {objects}},
    };
    const std::string capture = Write("capture.csv", "State,ADDR\n1,2\n2,3\n");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.leaks);
        setenv("LEAK_ADDIN", c.leaks, 1);
        // A leak is what this run is for: the sanitizer's own check would end it first.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        const std::string before = sanitizer ? sanitizer : "";
        if (*c.leaks)
            setenv("ASAN_OPTIONS", (before + (before.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
        qxtest::CommandResult r = Run({LAHOST_PATH, "decode", "--addin", LEAK_ADDIN_PATH, "--clsid",
                                       "{3C0A5E11-7B2D-4C6E-8F90-1A2B3C4D5E6F}", "--format", "csv", capture});
        unsetenv("LEAK_ADDIN");
        if (sanitizer)
            setenv("ASAN_OPTIONS", before.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
        EXPECT_EQ(r.status, c.status) << r.err;
        std::string expected;
        for (const auto& m : c.messages)
            expected += m;
        EXPECT_EQ(r.err, expected);
        EXPECT_EQ(r.out, "State,Line\n1,0\n2,0\n");
    }
}

} // namespace
