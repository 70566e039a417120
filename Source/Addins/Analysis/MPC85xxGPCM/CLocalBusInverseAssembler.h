// The local-bus add-in: what the connection object creates when the host connects.
#pragma once

#include "qxGPCMBusDecoder.h"
#include "qxGPCMLabelSet.h"
#include "qxGPCMProperties.h"

#include <qxAnalysisAddInBase.h>
#include <qxAnalysisAddInOutput.h>
#include <qxAnalysisMnemonicDecoder.h>
#include <qxMPC85xxUPMainDlg.h>

#include <memory>

class CLocalBusInverseAssembler;

enum qxGPCMPage
{
    GPCM_PAGE_MEMORY_MAP = 0,
    GPCM_PAGE_DECODE_OPTIONS = 1,
    GPCM_PAGE_OPCODE_SOURCE = 2,
};

class qxGPCMAddInContext
{
public:
    explicit qxGPCMAddInContext(CLocalBusInverseAssembler* addIn);
    ~qxGPCMAddInContext();
    qxGPCMAddInContext(const qxGPCMAddInContext&) = delete;
    qxGPCMAddInContext& operator=(const qxGPCMAddInContext&) = delete;

    std::unique_ptr<qxGPCMLabelSet> labelSet;
    std::unique_ptr<qxGPCMProperties> settings;
    std::unique_ptr<qxGPCMBusDecoder> busDecoder;
    std::unique_ptr<qxAnalysisMnemonicDecoder> mnemonicDecoder;
    std::unique_ptr<qxMPC85xxUPMainDlg> propertySheet;
    DWORD decodeMenuHandle = 0;
    DWORD opcodeMenuHandle = 0;
    DWORD memoryMapMenuHandle = 0;
    CString instanceName;
    CString displayName;
    CString outputLine;
    qxGPCMBusSample sample;
    int lastMenuPage = -1;
};

class CLocalBusInverseAssembler : public CqxAnalysisAddInBase2,
                                  public qxAnalysisAddInOutput<CLocalBusInverseAssembler>
{
public:
    explicit CLocalBusInverseAssembler(CqxAnalysisSystemConnection2* connection);
    ~CLocalBusInverseAssembler() override;

    bool OnConnect() override;
    void OnDisconnect() override;
    void ShowProperties() override;
    void DecodeState() override;
    void OnMenuCommand(DWORD menuHandle) override;
    void SetInstanceName(const CString& name) override;
    bool SaveSetup() override;
    bool RestoreSetup() override;
    bool SetProperties(const CString& xml) override;
    bool ProcessRequest(const CString& first, const CString& second) override;
    bool Query(const CString& queryName, CString& answer) override;

    void Initialize();
    void DefineCycleTypeSymbols();

    qxGPCMAddInContext& Context() { return *m_context; }

private:
    void TrackingPass();
    void WriteLine(DWORD line)
    {
        SetLabelText(m_context->labelSet->GetMnemonicLabel(), m_context->outputLine, line);
    }

    std::unique_ptr<qxGPCMAddInContext> m_context;
};
