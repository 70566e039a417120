// Shared by the image-file tests: an add-in connected to the recording host, fixture paths and
// scratch files.
#pragma once

#include <FakeHost.h>
#include <qxAnalysisAddInBase.h>

#include <platform/cstring.h>

#include <string>

namespace imagefiletest
{
class TestAddIn : public CqxAnalysisAddInBase2
{
public:
    explicit TestAddIn(CqxAnalysisSystemConnection2* connection) : CqxAnalysisAddInBase2(connection) {}
    bool OnConnect() override { return true; }
    void OnDisconnect() override { delete this; }
    void ShowProperties() override {}
    void DecodeState() override {}
    void OnMenuCommand(DWORD) override {}
    void SetInstanceName(const CString&) override {}
    bool SaveSetup() override { return true; }
    bool RestoreSetup() override { return true; }
    bool SetProperties(const CString&) override { return true; }
    bool ProcessRequest(const CString&, const CString&) override { return true; }
    bool Query(const CString&, CString&) override { return false; }
};

// A fake host with an add-in connected to it; the add-in lives as long as this object.
class ConnectedHost
{
public:
    explicit ConnectedHost(bool offerSystem2 = true);
    ~ConnectedHost();
    ConnectedHost(const ConnectedHost&) = delete;
    ConnectedHost& operator=(const ConnectedHost&) = delete;

    qxtest::FakeHost host;
    CqxAnalysisAddInBase2* addIn = nullptr;
    // The host calls made since the last ClearCalls, by name.
    std::vector<std::string> CallNames() const;
    void ClearCalls()
    {
        host.calls.clear();
        host.messages.clear();
    }

private:
    CqxAnalysisSystemConnection2* m_connection;
};

std::string FixturePath(const std::string& name);
CString Wide(const std::string& text);
std::u16string U16(const std::string& text);

// A file in a fresh scratch directory, removed with it.
class ScratchFile
{
public:
    explicit ScratchFile(const std::string& contents, const std::string& name = "image");
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& Path() const { return m_path; }
    const std::string& Directory() const { return m_directory; }
    CString WidePath() const { return Wide(m_path); }

private:
    std::string m_directory;
    std::string m_path;
};

std::string ReadFile(const std::string& path);
// Open descriptors of this process, to see that a reader closes what it opened.
int OpenDescriptorCount();
} // namespace imagefiletest
