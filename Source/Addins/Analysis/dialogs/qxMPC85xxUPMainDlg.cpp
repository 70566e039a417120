#include "qxMPC85xxUPMainDlg.h"

#include <CLocalBusInverseAssembler.h>
#include <qxAnalysisInterfaces.h>
#include <qxAnalysisUtilities.h>

namespace
{
// By page.
const WCHAR* const kHelpTopics[] = {u"Configuring_the_Inverse_Assembler.htm",
                                    u"Configuring_the_Inverse_Assembler.htm",
                                    u"Configuring_the_Inverse_Assembler.htm"};
} // namespace

qxMPC85xxUPMainDlg::qxMPC85xxUPMainDlg(const WCHAR* caption, qxGPCMProperties* settings,
                                       CLocalBusInverseAssembler* addIn, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage), m_addIn(addIn), m_memoryMap(settings),
      m_decodingOptions(settings), m_opcodeSource(settings)
{
    for (CPropertyPage* page :
         std::initializer_list<CPropertyPage*>{&m_memoryMap, &m_decodingOptions, &m_opcodeSource})
    {
        AddPage(page);
        page->m_psp.dwFlags |= PSP_HASHELP;
    }
    m_psh.dwFlags |= PSH_HASHELP;
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    ON_COMMAND(ID_HELP, &qxMPC85xxUPMainDlg::OnHelp);
    ON_WM_HELPINFO();
}

BOOL qxMPC85xxUPMainDlg::OnInitDialog()
{
    BOOL result = CPropertySheet::OnInitDialog();
    SetTitle(m_title, PSH_PROPTITLE);
    return result;
}

void qxMPC85xxUPMainDlg::OnHelp()
{
    CString topic;
    int i = GetActiveIndex();
    if (i >= 0 && i < static_cast<int>(std::size(kHelpTopics)))
        topic = kHelpTopics[i];
    ShowHelp(*m_addIn, CLSID_LocalBusInverseAssembler, topic);
}

BOOL qxMPC85xxUPMainDlg::OnHelpInfo(HELPINFO*)
{
    OnHelp();
    return TRUE;
}
