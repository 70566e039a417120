// Temporary folders for tests. mkdtemp gives every folder a name no other run on the machine
// holds, so two runs at once (CTest's processes, a whole binary, a second checkout) never share
// or delete each other's files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace qxtest
{
// A new, empty folder under the temporary directory, its name beginning with prefix.
inline std::filesystem::path MakeTempDir(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
    {
        std::perror(("mkdtemp " + pattern).c_str());
        std::abort();
    }
    return pattern;
}

// A folder that lasts as long as the object, removed with everything in it.
class TempDir
{
public:
    explicit TempDir(const std::string& prefix) : m_path(MakeTempDir(prefix)) {}
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};
} // namespace qxtest
