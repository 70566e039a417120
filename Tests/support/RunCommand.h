// Running a command as a user's shell would, in a session of its own (so with no terminal):
// standard input from a file, standard output to a file of the test's choosing (a regular file,
// /dev/full, /dev/null) or to a pipe, standard error to a file.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qxtest
{
struct CommandResult
{
    int status = -1; // the exit status, or 128 + the signal that ended it
    std::string out; // what it wrote to the pipe; empty when its output went to a file
    std::string err;
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// outputPath empty: standard output is a pipe, read into out. Standard error goes to errorPath,
// read back into err. A program with no slash in its name is looked for on PATH.
inline CommandResult RunCommand(const std::vector<std::string>& args, const std::string& errorPath,
                                const std::string& outputPath = "", const std::string& input = "/dev/null")
{
    int pipes[2];
    if (pipe(pipes) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0)
    {
        setsid();
        int in = open(input.c_str(), O_RDONLY);
        int out =
            outputPath.empty() ? pipes[1] : open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0)
            _exit(126);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        close(pipes[0]);
        close(pipes[1]);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipes[1]);
    CommandResult result;
    char buf[65536];
    ssize_t n;
    while ((n = read(pipes[0], buf, sizeof buf)) > 0)
        result.out.append(buf, static_cast<size_t>(n));
    close(pipes[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.err = ReadWholeFile(errorPath);
    return result;
}
} // namespace qxtest
