// An input file read line by line in large blocks, so that a deep capture streams through
// without being held whole. "-" is standard input.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace lahost
{

// One block of a file read in blocks: onLine for every line it ends, without its LF; carry holds
// the start of a line split across blocks, and what the block leaves unended. False when onLine
// returns false.
template <typename OnLine> bool ForEachLineOfBlock(std::string_view block, std::string& carry, OnLine& onLine)
{
    size_t pos = 0;
    while (true)
    {
        const size_t lf = block.find('\n', pos);
        if (lf == std::string_view::npos)
        {
            carry.append(block.substr(pos));
            return true;
        }
        bool ok;
        if (carry.empty())
            ok = onLine(block.substr(pos, lf - pos));
        else
        {
            carry.append(block.substr(pos, lf - pos));
            ok = onLine(std::string_view(carry));
            carry.clear();
        }
        if (!ok)
            return false;
        pos = lf + 1;
    }
}

class LineInput
{
public:
    LineInput() = default;
    LineInput(const LineInput&) = delete;
    LineInput& operator=(const LineInput&) = delete;
    ~LineInput()
    {
        if (m_file && m_file != stdin)
            std::fclose(m_file);
    }

    // False with "PATH: cannot open: why" or "PATH: is a directory, not a KIND".
    bool Open(const std::string& path, const char* kind, std::string& error)
    {
        if (path == "-")
        {
            m_file = stdin;
            m_name = "standard input";
            return true;
        }
        m_name = path;
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
        {
            error = path + ": cannot open: " + std::strerror(errno);
            return false;
        }
        if (S_ISDIR(st.st_mode))
        {
            error = path + ": is a directory, not a " + kind;
            return false;
        }
        m_file = std::fopen(path.c_str(), "rb");
        if (!m_file)
        {
            error = path + ": cannot open: " + std::strerror(errno);
            return false;
        }
        return true;
    }

    // What messages call the input.
    const std::string& Name() const { return m_name; }

    // Calls onLine(std::string_view) for every line, without its LF, the last one also when no
    // LF ends it. False when onLine returns false (error untouched) or on a read error.
    template <typename OnLine> bool ForEachLine(OnLine&& onLine, std::string& error)
    {
        std::vector<char> buffer(1 << 20);
        std::string carry; // a line split across two reads
        while (true)
        {
            size_t got = std::fread(buffer.data(), 1, buffer.size(), m_file);
            if (got == 0)
                break;
            if (!ForEachLineOfBlock(std::string_view(buffer.data(), got), carry, onLine))
                return false;
        }
        if (std::ferror(m_file))
        {
            error = m_name + ": read error";
            return false;
        }
        return carry.empty() || onLine(std::string_view(carry));
    }

private:
    std::FILE* m_file = nullptr;
    std::string m_name;
};

// Every line of text in memory, as LineInput gives a file's.
template <typename OnLine> bool ForEachLineOf(std::string_view text, OnLine&& onLine)
{
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        if (!onLine(text.substr(pos, end - pos)))
            return false;
        pos = end + 1;
    }
    return true;
}

// A line reader (AddLine, Error) fed every line of text, then finished; false with its message.
template <typename Reader, typename Finish>
bool FeedText(std::string_view text, Reader& reader, Finish&& finish, std::string& error)
{
    if (ForEachLineOf(text, [&](std::string_view line) { return reader.AddLine(line); }) && finish(reader))
        return true;
    error = reader.Error();
    return false;
}

// The same over the file at path ("-" standard input); make(name) builds the reader for the name
// that messages call the file.
template <typename Make, typename Finish>
bool FeedFile(const std::string& path, Make&& make, Finish&& finish, std::string& error)
{
    LineInput input;
    if (!input.Open(path, "capture file", error))
        return false;
    auto reader = make(input.Name());
    std::string readError;
    if (input.ForEachLine([&](std::string_view line) { return reader.AddLine(line); }, readError) &&
        finish(reader))
        return true;
    error = readError.empty() ? reader.Error() : readError;
    return false;
}

} // namespace lahost
