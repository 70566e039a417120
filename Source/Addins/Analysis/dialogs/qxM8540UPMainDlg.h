// The memory-bus add-in's property sheet: four pages, a Help button and no Apply button.
#pragma once

#include "qxM8540UPPages.h"

class CMemoryBusInverseAssembler;

class qxM8540UPMainDlg : public CPropertySheet
{
public:
    qxM8540UPMainDlg(const WCHAR* caption, qxDDRProperties* settings, CMemoryBusInverseAssembler* addIn,
                     CWnd* parent = nullptr, UINT selectPage = 0);

    void SetInstanceName(const CString& name) { m_title = name; }
    const CString& GetInstanceTitle() const { return m_title; }
    BOOL OnInitDialog() override;
    void OnHelp();
    BOOL OnHelpInfo(HELPINFO* info);

    qxM8540UPDDRBusOptions& BusOptionsPage() { return m_busOptions; }

private:
    CMemoryBusInverseAssembler* m_addIn;
    CString m_title;
    qxM8540UPDDRBusOptions m_busOptions;
    qxM8540UPDecodingOptions m_decodingOptions;
    qxM8540UPOpcodeSource m_opcodeSource;
    qxM8540UPAddressConversionTool m_addressConversion;
};
