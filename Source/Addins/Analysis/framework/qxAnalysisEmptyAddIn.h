// An add-in that connects and answers nothing: what a deliverable creates until its own add-in
// class exists.
#pragma once

#include "qxAnalysisAddInBase.h"

class CqxAnalysisEmptyAddIn : public CqxAnalysisAddInBase2
{
public:
    explicit CqxAnalysisEmptyAddIn(CqxAnalysisSystemConnection2* connection)
        : CqxAnalysisAddInBase2(connection)
    {
    }

    bool OnConnect() override { return false; }
    void OnDisconnect() override { delete this; }
    void ShowProperties() override {}
    void DecodeState() override {}
    void OnMenuCommand(DWORD) override {}
    void SetInstanceName(const CString&) override {}
    bool SaveSetup() override { return false; }
    bool RestoreSetup() override { return false; }
    bool SetProperties(const CString&) override { return false; }
    bool ProcessRequest(const CString&, const CString&) override { return false; }
    bool Query(const CString&, CString&) override { return false; }
};
