// The local-bus add-in's property sheet: three pages, a Help button and no Apply button.
#pragma once

#include "qxMPC85xxUPPages.h"

class CLocalBusInverseAssembler;

class qxMPC85xxUPMainDlg : public CPropertySheet
{
public:
    qxMPC85xxUPMainDlg(const WCHAR* caption, qxGPCMProperties* settings, CLocalBusInverseAssembler* addIn,
                       CWnd* parent = nullptr, UINT selectPage = 0);

    void SetInstanceName(const CString& name) { m_title = name; }
    const CString& GetInstanceTitle() const { return m_title; }
    BOOL OnInitDialog() override;
    void OnHelp();
    BOOL OnHelpInfo(HELPINFO* info);

private:
    CLocalBusInverseAssembler* m_addIn;
    CString m_title;
    qxMPC85xxUPMemoryMap m_memoryMap;
    qxMPC85xxUPDecodingOptions m_decodingOptions;
    qxMPC85xxUPOpcodeSource m_opcodeSource;
};
