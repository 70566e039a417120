// The memory-bus add-in: what the connection object creates when the host connects, and the
// output line that the bus decoder and the mnemonic decoder write into.
#pragma once

#include "qxDDRBusDecoder.h"
#include "qxDDRBusSample.h"
#include "qxDDRLabelSet.h"
#include "qxDDRProperties.h"

#include <qxAnalysisAddInBase.h>
#include <qxAnalysisAddInOutput.h>
#include <qxAnalysisMnemonicDecoder.h>
#include <qxM8540UPMainDlg.h>

#include <memory>

class CMemoryBusInverseAssembler;

// Menu items and the property-sheet page each opens.
enum qxDDRPage
{
    DDR_PAGE_BUS_OPTIONS = 0,
    DDR_PAGE_DECODE_OPTIONS = 1,
    DDR_PAGE_OPCODE_SOURCE = 2,
    DDR_PAGE_ADDRESS_CONVERSION = 3,
};

class qxDDRAddInContext
{
public:
    explicit qxDDRAddInContext(CMemoryBusInverseAssembler* addIn);
    ~qxDDRAddInContext();
    qxDDRAddInContext(const qxDDRAddInContext&) = delete;
    qxDDRAddInContext& operator=(const qxDDRAddInContext&) = delete;

    std::unique_ptr<qxDDRLabelSet> labelSet;
    std::unique_ptr<qxDDRProperties> settings;
    std::unique_ptr<qxDDRBusDecoder> busDecoder;
    std::unique_ptr<qxAnalysisMnemonicDecoder> mnemonicDecoder;
    std::unique_ptr<qxM8540UPMainDlg> propertySheet;
    DWORD decodeMenuHandle = 0;
    DWORD opcodeMenuHandle = 0;
    DWORD ddrBusMenuHandle = 0;
    DWORD actMenuHandle = 0;
    CString instanceName;
    CString displayName;
    CString outputLine;
    qxDDRBusSample sample;
    // The page a menu command chose last (-1 none); the property sheet opens on it.
    int lastMenuPage = -1;
};

class CMemoryBusInverseAssembler : public CqxAnalysisAddInBase2,
                                   public qxAnalysisAddInOutput<CMemoryBusInverseAssembler>
{
public:
    explicit CMemoryBusInverseAssembler(CqxAnalysisSystemConnection2* connection);
    ~CMemoryBusInverseAssembler() override;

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

    // Set while the mnemonic decoder works on the R_DATA_LS word of a beat.
    bool IsSecondWord() const override { return m_secondWord; }
    void SetSecondWord(bool on) { m_secondWord = on; }

    qxDDRAddInContext& Context() { return *m_context; }

private:
    void TrackingPass();
    bool InExceptionVectors(uint32_t address) const;
    void WriteLine(DWORD line)
    {
        SetLabelText(m_context->labelSet->GetMnemonicLabel(), m_context->outputLine, line);
    }

    std::unique_ptr<qxDDRAddInContext> m_context;
    bool m_secondWord = false;
};
