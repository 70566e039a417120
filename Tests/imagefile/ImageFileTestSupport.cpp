/*
 * Gives the image-file tests a connected add-in, text conversions and files on disk. ConnectedHost
 * clears g_created, connects, and then takes the add-in that CreateAddInObject left there, so the
 * global carries the pointer between the two. TestAddIn deletes itself in OnDisconnect, which is
 * why nothing here deletes it.
 */
#include "ImageFileTestSupport.h"

#include <platform/unicode.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace
{
imagefiletest::TestAddIn* g_created = nullptr;
const CLSID kTestClassId = {0x5d0c1e2a, 0x7b41, 0x4c6e, {0x9a, 0x10, 0x3e, 0x52, 0x61, 0x0f, 0x8d, 0x47}};
} // namespace

const CLSID& GetAddInClassId()
{
    return kTestClassId;
}

CqxAnalysisAddInBase2* CreateAddInObject(CqxAnalysisSystemConnection2* connection)
{
    g_created = new imagefiletest::TestAddIn(connection);
    return g_created;
}

namespace imagefiletest
{
ConnectedHost::ConnectedHost(bool offerSystem2)
    : host(offerSystem2), m_connection(new CqxAnalysisSystemConnection2)
{
    m_connection->AddRef();
    LONG result = 0;
    // A pointer left by an earlier ConnectedHost must not pass for this one's: if Connect creates
    // no add-in, addIn ends up null.
    g_created = nullptr;
    m_connection->Connect(&result, host.Unknown());
    addIn = g_created;
    host.calls.clear();
}

ConnectedHost::~ConnectedHost()
{
    m_connection->Disconnect();
    m_connection->Release();
}

std::vector<std::string> ConnectedHost::CallNames() const
{
    std::vector<std::string> names;
    for (const auto& call : host.calls)
        names.push_back(call.name);
    return names;
}

std::string FixturePath(const std::string& name)
{
    return std::string(QX_IMAGEFILE_FIXTURES) + "/" + name;
}

std::u16string U16(const std::string& text)
{
    return Utf8ToUtf16(text);
}

CString Wide(const std::string& text)
{
    return CString(U16(text));
}

ScratchFile::ScratchFile(const std::string& contents, const std::string& name)
{
    // mkdtemp writes the unique name over the six X characters, so the pattern has to be a
    // writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "qx-imagefile-XXXXXX").string();
    m_directory = mkdtemp(pattern.data());
    m_path = m_directory + "/" + name;
    std::ofstream(m_path, std::ios::binary) << contents;
}

ScratchFile::~ScratchFile()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_directory, ignored);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int OpenDescriptorCount()
{
    // The count includes the descriptor that the iterator itself holds on the directory, so
    // compare two counts rather than reading one alone.
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}
} // namespace imagefiletest
