// The property sheet of both add-ins: its pages, each made with the add-in's settings and added in
// order, every page with help, a Help button and no Apply button; the instance name as its title;
// the help file that the registry names under the deliverable's class id.
#pragma once

#include "qxAnalysisUtilities.h"

#include <platform/afxdlg.h>

#include <tuple>

// Every page's help is the same topic.
inline constexpr const WCHAR* kInverseAssemblerHelpTopic = u"Configuring_the_Inverse_Assembler.htm";

template <typename Settings, typename... Pages> class qxAnalysisPropertySheet : public CPropertySheet
{
public:
    qxAnalysisPropertySheet(const WCHAR* caption, Settings* settings, CqxAnalysisAddInBase* addIn,
                            const GUID& classId, CWnd* parent, UINT selectPage)
        : CPropertySheet(caption, parent, selectPage), m_addIn(addIn), m_classId(classId),
          m_pages(SettingsFor<Pages>(settings)...)
    {
        std::apply([this](Pages&... page) { ((AddPage(&page), page.m_psp.dwFlags |= PSP_HASHELP), ...); },
                   m_pages);
        m_psh.dwFlags |= PSH_HASHELP;
        m_psh.dwFlags |= PSH_NOAPPLYNOW;
        ON_COMMAND(ID_HELP, &qxAnalysisPropertySheet::OnHelp);
        ON_WM_HELPINFO();
    }

    void SetInstanceName(const CString& name) { m_title = name; }
    const CString& GetInstanceTitle() const { return m_title; }

    BOOL OnInitDialog() override
    {
        BOOL result = CPropertySheet::OnInitDialog();
        SetTitle(m_title, PSH_PROPTITLE);
        return result;
    }

    void OnHelp()
    {
        CString topic;
        int i = GetActiveIndex();
        if (i >= 0 && i < static_cast<int>(sizeof...(Pages)))
            topic = kInverseAssemblerHelpTopic;
        ShowHelp(*m_addIn, m_classId, topic);
    }

    BOOL OnHelpInfo(HELPINFO*)
    {
        OnHelp();
        return TRUE;
    }

private:
    template <typename Page> static Settings* SettingsFor(Settings* settings) { return settings; }

    CqxAnalysisAddInBase* m_addIn;
    const GUID& m_classId;
    CString m_title;
    std::tuple<Pages...> m_pages;
};
