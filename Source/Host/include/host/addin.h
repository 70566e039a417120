// Loading an add-in library and driving it through its connection object, step by step, as a
// logic-analyzer host does. Every step says why it failed.
#pragma once

#include "host/host.h"

#include <string>

namespace lahost
{

std::string FormatGuid(const GUID& guid);          // {E2CF0050-A395-4F97-A7D0-C92DBD01B867}
bool ParseGuid(std::string_view text, GUID& guid); // braces optional
std::string ExecutableDirectory();                 // of the running program
// "ddr" and "gpcm" name the deliverables beside the program; anything else is a path.
std::string ResolveAddInPath(const std::string& addin);

class AddIn
{
public:
    explicit AddIn(Host& host);
    ~AddIn(); // closes what is still open, quietly
    AddIn(const AddIn&) = delete;
    AddIn& operator=(const AddIn&) = delete;

    // dlopen, DllGetClassObject, CreateInstance. Without a class id, the two deliverables' own
    // are tried in turn.
    bool Load(const std::string& path, const CLSID* clsid, std::string& error);
    // Connect, or ConnectAndRestore with the host's named values as they are.
    bool Connect(bool restore, std::string& error);
    bool SetProperties(const std::u16string& xml, std::string& error);
    // DecodeState once per state, in order from the first. Stops at the first failure of the
    // add-in, or of the host (its Error()).
    bool DecodeAll(std::string& error);
    // How far back the add-in may still change a row: its BackState, which bounds its searches,
    // and never less than the few states its bus decoding rewrites; the whole capture for an
    // add-in whose setup names none.
    uint64_t LookBack();
    // DecodeAll with the host streaming its rows to the sink as they are final.
    bool DecodeStreaming(RowSink& sink, std::string& error);
    bool Query(const std::u16string& name, std::u16string& answer, std::string& error);
    bool MenuCommand(const std::u16string& item, std::string& error);
    bool SaveSetup(std::string& error);
    // Disconnect, the final Release, DllCanUnloadNow and dlclose. False when the add-in still
    // holds objects or host references afterwards.
    bool Close(std::string& error);

    IqxAnalysisAddIn* Object() const { return m_addIn; }
    IqxAnalysisAddIn2* Object2() const { return m_addIn2; }
    const CLSID& ClassId() const { return m_clsid; }
    bool Connected() const { return m_connected; }
    // After a failed Load: the library loaded but lacks the entry points of an add-in.
    bool NotAnAddIn() const { return m_notAnAddIn; }

private:
    Host& m_host;
    void* m_library = nullptr;
    HRESULT (*m_canUnloadNow)() = nullptr;
    IqxAnalysisAddIn* m_addIn = nullptr;
    IqxAnalysisAddIn2* m_addIn2 = nullptr;
    CLSID m_clsid{};
    bool m_connected = false;
    bool m_notAnAddIn = false;
};

} // namespace lahost
