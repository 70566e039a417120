// An add-in for the framework's tests: records what the connection asks of it.
#pragma once

#include <qxAnalysisAddInBase.h>

#include <platform/afx.h>

#include <string>
#include <vector>

namespace qxtest
{
// The log is a global that outlives the add-ins writing to it, so a test can still read what
// happened after OnDisconnect has deleted the object. Each callback of the recorder notes its name
// and the current module state, copies its arguments here, and returns a result the test chose
// beforehand. Assigning {} brings back the defaults, which a test does before it connects.
struct AddInLog
{
    int constructed = 0;
    int destroyed = 0;
    // Answers both OnConnect and RestoreSetup.
    bool connectResult = true;
    bool saveResult = true;
    // Shared by SetProperties, ProcessRequest and Query.
    bool queryResult = true;
    std::vector<std::string> calls;
    // Runs parallel to calls: states[i] was current during calls[i], so clear both together.
    std::vector<AFX_MODULE_STATE*> states;
    CString lastText;
    CString secondText;
    DWORD lastHandle = 0;
    class RecordingAddIn* current = nullptr;
    // Released in the add-in's destructor, to see that the host is still there then.
    DWORD labelToRelease = 0;
};
extern AddInLog g_log;

class RecordingAddIn : public CqxAnalysisAddInBase2
{
public:
    explicit RecordingAddIn(CqxAnalysisSystemConnection2* connection) : CqxAnalysisAddInBase2(connection)
    {
        ++g_log.constructed;
        g_log.current = this;
    }
    ~RecordingAddIn() override
    {
        if (g_log.labelToRelease)
            ReleaseLabel(g_log.labelToRelease);
        ++g_log.destroyed;
        // A newer add-in may already have taken this slot; its pointer must survive.
        if (g_log.current == this)
            g_log.current = nullptr;
    }

    bool OnConnect() override { return Note("OnConnect"), g_log.connectResult; }
    void OnDisconnect() override
    {
        Note("OnDisconnect");
        // The add-in owns itself, so neither this method nor its caller may touch the object
        // afterwards.
        delete this;
    }
    void ShowProperties() override { Note("ShowProperties"); }
    void DecodeState() override { Note("DecodeState"); }
    void OnMenuCommand(DWORD handle) override
    {
        Note("OnMenuCommand");
        g_log.lastHandle = handle;
    }
    void SetInstanceName(const CString& name) override
    {
        Note("SetInstanceName");
        g_log.lastText = name;
    }
    bool SaveSetup() override { return Note("SaveSetup"), g_log.saveResult; }
    bool RestoreSetup() override { return Note("RestoreSetup"), g_log.connectResult; }
    bool SetProperties(const CString& xml) override
    {
        Note("SetProperties");
        g_log.lastText = xml;
        return g_log.queryResult;
    }
    bool ProcessRequest(const CString& first, const CString& second) override
    {
        Note("ProcessRequest");
        g_log.lastText = first;
        g_log.secondText = second;
        return g_log.queryResult;
    }
    bool Query(const CString& name, CString& answer) override
    {
        Note("Query");
        g_log.lastText = name;
        // Filled whatever the result, so a test can see the text arrive along with false.
        answer = u"<answer/>";
        return g_log.queryResult;
    }

private:
    void Note(const char* name)
    {
        g_log.calls.push_back(name);
        g_log.states.push_back(AfxGetModuleState());
    }
};
} // namespace qxtest
