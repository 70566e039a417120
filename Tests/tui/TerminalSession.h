// lahost in a real terminal: tmux runs it in a pane of its own server, send-keys types and
// capture-pane reads the screen. Every wait polls the pane until it shows what is expected, so
// that a loaded machine only makes the tests slower.
#pragma once

#include "RunCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qxtest
{

struct ProgramResult
{
    int status = -1;
    std::string out;
};

// Runs a program in a session of its own (so with no terminal), standard input from a file and
// standard error to another, and returns what it printed on standard output; without `capture`,
// its output goes nowhere (a program that leaves a daemon behind would hold the pipe open).
inline ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& input = "/dev/null",
                                const std::string& errors = "/dev/null", bool capture = true)
{
    CommandResult r = RunCommand(args, errors, capture ? "" : "/dev/null", input);
    return {r.status, std::move(r.out)};
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline std::string Quoted(const std::string& word)
{
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline bool HaveTmux()
{
    return RunProgram({"tmux", "-V"}).status == 0;
}

class TerminalSession
{
public:
    static constexpr std::chrono::seconds kPatience{30};

    TerminalSession(std::filesystem::path dir, int width, int height)
        : m_dir(std::move(dir)), m_width(width), m_height(height)
    {
        // A server of its own each time: the last one may still be on its way out.
        static int count = 0;
        m_socket = (m_dir / ("tmux-" + std::to_string(++count))).string();
    }
    ~TerminalSession() { Tmux(false, {"kill-server"}); }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Runs a shell command in the pane: BEFORE, then the command with its standard output and
    // error in files, its exit status in another, then AFTER, then the shell waits to be killed.
    bool Start(const std::string& command)
    {
        std::string line = "cd " + Quoted(m_dir.string()) + " && printf 'BEFORE\\n'; " + command +
                           " > out.txt 2> err.txt; echo $? > status; printf 'AFTER\\n'; exec sleep 600";
        return Tmux(false, {"-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", std::to_string(m_width),
                            "-y", std::to_string(m_height), line})
                   .status == 0;
    }

    void Keys(const std::vector<std::string>& keys)
    {
        std::vector<std::string> args{"send-keys", "-t", "t"};
        args.insert(args.end(), keys.begin(), keys.end());
        Tmux(false, args);
    }
    void Literal(const std::string& text) { Tmux(false, {"send-keys", "-t", "t", "-l", text}); }

    // The screen as text, each line's trailing blanks dropped; with `attributes`, the escape
    // sequences of colours and attributes too.
    std::string Pane(bool attributes = false)
    {
        std::vector<std::string> args{"capture-pane", "-p", "-t", "t"};
        if (attributes)
            args.push_back("-e");
        std::string text = Tmux(true, args).out, out;
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end == std::string::npos ? end : end - start);
            line.erase(line.find_last_not_of(' ') + 1);
            out += line + "\n";
            start = end == std::string::npos ? text.size() : end + 1;
        }
        while (out.size() >= 2 && out.ends_with("\n\n"))
            out.pop_back();
        return out;
    }

    // Polls until the screen satisfies the test; false after the timeout.
    bool WaitFor(const std::function<bool(const std::string&)>& test)
    {
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (test(Pane()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Polls until the screen shows the pattern (or, with `present` false, no longer does).
    bool WaitFor(const std::string& pattern, bool present = true)
    {
        std::regex re(pattern);
        return WaitFor([&](const std::string& screen) { return std::regex_search(screen, re) == present; });
    }

    // The screen once it has stopped changing: the terminal may be caught half drawn.
    std::string Settled()
    {
        std::string last = Pane();
        for (int i = 0; i < 500; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::string now = Pane();
            if (now == last)
                return now;
            last = now;
        }
        return last;
    }

    // Waits for the command to end; its exit status, or -1 after the timeout.
    int WaitForExit()
    {
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline)
        {
            std::string status = ReadFile(m_dir / "status");
            if (status.ends_with("\n"))
                return std::stoi(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    ProgramResult Tmux(bool capture, std::vector<std::string> args)
    {
        args.insert(args.begin(), {"tmux", "-S", m_socket});
        return RunProgram(args, "/dev/null", "/dev/null", capture);
    }

    std::filesystem::path m_dir;
    std::string m_socket;
    int m_width, m_height;
};

} // namespace qxtest
