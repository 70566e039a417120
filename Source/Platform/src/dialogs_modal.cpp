// Dialogs and property sheets: creating them from their templates, the modal loop that asks
// the driver what the user does, pages and their sheet, file dialogs and message boxes.
#include "dialogs_internal.h"

#include <algorithm>

namespace qxdlg
{

Frame* Innermost()
{
    return Rt().frames.empty() ? nullptr : Rt().frames.back();
}

CWnd* TargetOf(Frame* f)
{
    if (!f)
        return nullptr;
    // Null for a sheet whose active index names no page, as before its first page is shown.
    if (f->sheet)
        return f->sheet->GetActivePage();
    return f->dialog;
}

void PressOK(Frame* f)
{
    if (f->sheet)
        f->sheet->QxPressOK();
    else
        f->dialog->OnOK();
}

void PressCancel(Frame* f)
{
    if (f->sheet)
        f->sheet->QxPressCancel();
    else
        f->dialog->OnCancel();
}

namespace
{
// Runs until a handler sets frame.ended, one driver action per pass. An action that opens another
// dialog runs that dialog's own loop inside QxExecuteDialogAction, so this one resumes when it
// closes.
void RunLoop(Frame& frame)
{
    while (!frame.ended)
    {
        QxDialogAction action;
        IQxDialogDriver* driver = Rt().driver;
        if (!driver || !driver->NextAction(action))
        {
            // With no driver, or when the driver has no further action, the run is cancelled. The
            // loop then tests ended again, since OnCancel decides whether the run ends.
            PressCancel(&frame);
            continue;
        }
        QxExecuteDialogAction(action);
        if (!frame.ended)
        {
            CWnd* target = TargetOf(Innermost());
            if (target)
                Paint(target->m_hWnd);
        }
    }
}

// Pops in its destructor so that frames drops the pointer on each way out of DoModal. It must be
// declared after the Frame it points to, so that it is destroyed before that Frame.
struct FramePush
{
    explicit FramePush(Frame* f) { Rt().frames.push_back(f); }
    ~FramePush() { Rt().frames.pop_back(); }
};

} // namespace

} // namespace qxdlg

using namespace qxdlg;

CDialog::CDialog(const QxDialogTemplate& dialogTemplate, CWnd* parent)
    : m_template(&dialogTemplate), m_pParentWnd(parent)
{
    // QxDispatch searches the table from its end, so a later entry for the same id answers before
    // these.
    ON_COMMAND(IDOK, &CDialog::OnOK);
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel);
}

CDialog::~CDialog()
{
    QxDestroyWindow();
}

BOOL CDialog::QxCreate(HWND parent)
{
    m_qxOwnWindow = Build(*m_template, parent);
    Attach(m_qxOwnWindow.get());
    return OnInitDialog();
}

void CDialog::QxDestroy()
{
    QxDestroyWindow();
}

INT_PTR CDialog::DoModal()
{
    Frame frame;
    frame.dialog = this;
    FramePush push(&frame);
    // The frame is pushed before this, so an EndDialog called from OnInitDialog finds it; the test
    // below then skips showing and the loop.
    QxCreate(m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
    if (!frame.ended)
    {
        ShowWindow(SW_SHOW);
        Paint(m_hWnd);
        RunLoop(frame);
    }
    QxDestroy();
    return frame.result;
}

void CDialog::EndDialog(int result)
{
    // Only marks the run as ended: the window stays until the current action has returned to
    // DoModal, so handlers may go on using it.
    for (Frame* f : Rt().frames)
    {
        if (f->dialog == this)
        {
            f->ended = true;
            f->result = result;
        }
    }
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed validation keeps the dialog open, with the focus where Fail put it.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

CPropertyPage::CPropertyPage(const QxDialogTemplate& dialogTemplate) : CDialog(dialogTemplate, nullptr) {}

BOOL CPropertyPage::OnSetActive()
{
    return TRUE;
}
BOOL CPropertyPage::OnKillActive()
{
    // Leaving a page saves and validates it, and FALSE keeps the sheet on it.
    return UpdateData(TRUE);
}
// Empty, because OnKillActive has already saved the page and QxPressOK ends the sheet's run.
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

namespace
{
const QxControlTemplate kSheetButtons[] = {
    {QxControlKind::PushButton, IDOK, u"OK"},
    {QxControlKind::PushButton, IDCANCEL, u"Cancel"},
    {QxControlKind::PushButton, ID_APPLY_NOW, u"&Apply"},
    {QxControlKind::PushButton, ID_HELP, u"Help"},
};
constexpr QxDialogTemplate kSheetButtonsTemplate = QxMakeDialogTemplate(0, nullptr, nullptr, kSheetButtons);
} // namespace

CPropertySheet::CPropertySheet(const WCHAR* caption, CWnd* parent, UINT selectPage)
    : m_strCaption(caption ? caption : u""), m_startPage(static_cast<int>(selectPage)), m_pParentWnd(parent)
{
    ON_COMMAND(IDOK, &CPropertySheet::QxPressOK);
    ON_COMMAND(IDCANCEL, &CPropertySheet::QxPressCancel);
}

CPropertySheet::~CPropertySheet()
{
    QxDestroyWindow();
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    page->m_pSheet = this;
    // The sheet keeps a bare pointer, so the page must outlive the sheet's run, which destroys the
    // page's window at its end.
    m_pages.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

BOOL CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return FALSE;
    if (!m_hWnd)
    {
        // Before the sheet has a window the index is only kept, and DoModal opens with it.
        m_startPage = index;
        return TRUE;
    }
    return QxSwitchTo(index);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page)
{
    for (int i = 0; i < GetPageCount(); ++i)
    {
        if (m_pages[static_cast<size_t>(i)] == page)
            return SetActivePage(i);
    }
    return FALSE;
}

int CPropertySheet::GetActiveIndex() const
{
    return m_hWnd ? m_active : m_startPage;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(GetActiveIndex());
}

BOOL CPropertySheet::OnInitDialog()
{
    return TRUE;
}

void CPropertySheet::SetTitle(const WCHAR* text, UINT style)
{
    CString title(text ? text : u"");
    if ((style & PSH_PROPTITLE) && !title.IsEmpty())
        title += u" Properties";
    m_strCaption = title;
    if (m_hWnd)
        m_hWnd->text = title;
}

void CPropertySheet::EndDialog(int result)
{
    for (Frame* f : Rt().frames)
    {
        if (f->sheet == this)
        {
            f->ended = true;
            f->result = result;
        }
    }
}

bool CPropertySheet::QxSwitchTo(int index)
{
    CPropertyPage* next = GetPage(index);
    if (!next)
        return false;
    if (index == m_active)
        return true;
    if (CPropertyPage* old = GetPage(m_active))
    {
        // Asked before anything changes, so a refusal leaves the old page shown and active.
        if (!old->OnKillActive())
            return false;
        old->ShowWindow(SW_HIDE);
    }
    // A page's window is made on its first visit; later visits in the same run find its controls
    // as they were left.
    if (!next->m_hWnd)
        next->QxCreate(m_hWnd);
    // Set before OnSetActive, so that a handler asking the sheet for the active page gets the new
    // one.
    m_active = index;
    next->OnSetActive();
    if (HWND help = m_hWnd->Child(ID_HELP))
        help->enabled = (next->m_psp.dwFlags & PSP_HASHELP) != 0;
    next->ShowWindow(SW_SHOW);
    Paint(next->m_hWnd);
    return true;
}

void CPropertySheet::QxPressOK()
{
    CPropertyPage* active = GetActivePage();
    if (active && !active->OnKillActive())
        return;
    for (CPropertyPage* page : m_pages)
    {
        // A page without a window was not visited in this run and has nothing to store.
        if (page->m_hWnd)
            page->OnOK();
    }
    EndDialog(IDOK);
}

void CPropertySheet::QxPressCancel()
{
    for (CPropertyPage* page : m_pages)
    {
        if (page->m_hWnd)
            page->OnCancel();
    }
    EndDialog(IDCANCEL);
}

INT_PTR CPropertySheet::DoModal()
{
    Frame frame;
    frame.sheet = this;
    FramePush push(&frame);
    m_qxOwnWindow = Build(kSheetButtonsTemplate, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
    m_qxOwnWindow->text = m_strCaption;
    if (m_psh.dwFlags & PSH_NOAPPLYNOW)
        std::erase_if(m_qxOwnWindow->children, [](const auto& c) { return c->id == ID_APPLY_NOW; });
    if (!(m_psh.dwFlags & PSH_HASHELP))
        std::erase_if(m_qxOwnWindow->children, [](const auto& c) { return c->id == ID_HELP; });
    Attach(m_qxOwnWindow.get());
    // With the window attached, GetActiveIndex reads m_active; -1 names no page, so the first
    // QxSwitchTo has no old page to leave.
    m_active = -1;
    OnInitDialog();
    m_qxOwnWindow->visible = true;
    int start = m_startPage >= 0 && m_startPage < GetPageCount() ? m_startPage : 0;
    if (GetPageCount() > 0)
        QxSwitchTo(start);
    RunLoop(frame);
    // The pages go before the sheet because their windows point to its window as parent.
    for (CPropertyPage* page : m_pages)
        page->QxDestroy();
    m_active = -1;
    QxDestroyWindow();
    return frame.result;
}

CFileDialog::CFileDialog(BOOL openFileDialog, const WCHAR* defaultExtension, const WCHAR* fileName,
                         DWORD flags, const WCHAR* filter, CWnd*, DWORD, BOOL vistaStyle)
    : m_ofn{flags, nullptr}, m_bOpenFileDialog(openFileDialog), m_defaultExtension(defaultExtension),
      m_fileName(fileName), m_filter(filter), m_vistaStyle(vistaStyle)
{
}

INT_PTR CFileDialog::DoModal()
{
    Rt().fileDialogs.push_back({CString(m_ofn.lpstrTitle), m_filter, m_ofn.Flags, m_bOpenFileDialog});
    std::optional<CString> answer = std::move(Rt().fileAnswer);
    // Moving from an optional leaves it engaged, so without the reset the same answer would serve
    // a second file dialog.
    Rt().fileAnswer.reset();
    // Without an answer given before, a driver may ask the user now.
    if (!answer && Rt().driver)
        answer = Rt().driver->AnswerFileDialog(Rt().fileDialogs.back());
    if (!answer)
    {
        Note("a file dialog opened without an answer: cancelled");
        return IDCANCEL;
    }
    if (answer->IsEmpty())
        return IDCANCEL;
    m_path = *answer;
    return IDOK;
}

int MessageBoxW(HWND, const WCHAR* text, const WCHAR* caption, UINT type)
{
    CString t(text ? text : u""), c(caption ? caption : u"");
    Rt().messageBoxes.push_back({c, t, type});
    if (Rt().driver)
        Rt().driver->OnMessageBox(c, t);
    // Nobody is waited for: the answer is IDOK whatever the type.
    return IDOK;
}

int AfxMessageBox(const WCHAR* text, UINT type)
{
    CWinApp* app = AfxGetApp();
    return MessageBoxW(nullptr, text, app && app->m_pszAppName ? app->m_pszAppName : u"", type);
}
