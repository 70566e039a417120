#include "qxM8540UPMainDlg.h"

#include <CMemoryBusInverseAssembler.h>
#include <qxAnalysisInterfaces.h>
#include <qxAnalysisUtilities.h>

namespace
{
// By page.
const WCHAR* const kHelpTopics[] = {
    u"Configuring_the_Inverse_Assembler.htm", u"Configuring_the_Inverse_Assembler.htm",
    u"Configuring_the_Inverse_Assembler.htm", u"Configuring_the_Inverse_Assembler.htm"};
} // namespace

qxM8540UPMainDlg::qxM8540UPMainDlg(const WCHAR* caption, qxDDRProperties* settings,
                                   CMemoryBusInverseAssembler* addIn, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage), m_addIn(addIn), m_busOptions(settings),
      m_decodingOptions(settings), m_opcodeSource(settings), m_addressConversion(settings)
{
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&m_busOptions, &m_decodingOptions,
                                                                     &m_opcodeSource, &m_addressConversion})
    {
        AddPage(page);
        page->m_psp.dwFlags |= PSP_HASHELP;
    }
    m_psh.dwFlags |= PSH_HASHELP;
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    ON_COMMAND(ID_HELP, &qxM8540UPMainDlg::OnHelp);
    ON_WM_HELPINFO();
}

BOOL qxM8540UPMainDlg::OnInitDialog()
{
    BOOL result = CPropertySheet::OnInitDialog();
    SetTitle(m_title, PSH_PROPTITLE);
    return result;
}

void qxM8540UPMainDlg::OnHelp()
{
    CString topic;
    int i = GetActiveIndex();
    if (i >= 0 && i < static_cast<int>(std::size(kHelpTopics)))
        topic = kHelpTopics[i];
    ShowHelp(*m_addIn, CLSID_MemoryBusInverseAssembler, topic);
}

BOOL qxM8540UPMainDlg::OnHelpInfo(HELPINFO*)
{
    OnHelp();
    return TRUE;
}
