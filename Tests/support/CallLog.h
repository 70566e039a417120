// The fake host's calls as text, one line each, to hold against a file of the expected sequence:
// which interface, which method, its texts and its numbers.
#pragma once

#include "FakeHost.h"

#include <platform/unicode.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace qxtest
{
inline std::string CallLog(const FakeHost& host, size_t from = 0)
{
    std::string log;
    for (size_t i = from; i < host.calls.size(); ++i)
    {
        const HostCall& call = host.calls[i];
        log += std::to_string(call.iface) + " " + call.name;
        for (const std::u16string& text : call.texts)
            log += " \"" + Utf16ToUtf8(text) + "\"";
        for (uint64_t number : call.numbers)
        {
            char hex[24];
            std::snprintf(hex, sizeof hex, " %llx", static_cast<unsigned long long>(number));
            log += hex;
        }
        log += "\n";
    }
    return log;
}

// The host calls of one SaveSetup and then of a ConnectAndRestore from what it saved, each part
// after a line "save" or "restore". prepare(connection) sets the add-in up before it saves.
template <typename Connection, typename Prepare>
std::string SaveThenRestoreLog(FakeHost& host, Prepare prepare)
{
    std::string log = "save\n";
    {
        Connection connection(host);
        prepare(connection);
        const size_t from = host.calls.size();
        LONG result = 0;
        connection.AddIn()->SaveSetup(&result);
        log += CallLog(host, from);
    }
    log += "restore\n";
    const size_t from = host.calls.size();
    Connection restored(host, true);
    log += CallLog(host, from);
    return log;
}

// Compares line by line, so that a failure names the first call that differs.
inline void ExpectSameAsFile(const std::string& actual, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::ostringstream file;
    file << in.rdbuf();
    std::istringstream expected(file.str()), got(actual);
    std::string e, g;
    for (int line = 1;; ++line)
    {
        bool moreExpected = static_cast<bool>(std::getline(expected, e));
        bool moreGot = static_cast<bool>(std::getline(got, g));
        if (!moreExpected && !moreGot)
            return;
        if (!moreExpected)
            e = "(end of file)";
        if (!moreGot)
            g = "(no more calls)";
        ASSERT_EQ(g, e) << path << ":" << line;
    }
}
} // namespace qxtest
