// Dialog data exchange: UpdateData, the DDX and DDV functions, and where a failed exchange puts
// the user.
#include "dialogs_internal.h"

#include <cstdio>
#include <cstring>

using namespace qxdlg;

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    // Kept and put back rather than cleared, because an exchange can start another one, and the
    // outer window must stay locked out afterwards.
    HWND previous = Rt().lockout;
    Rt().lockout = m_hWnd;
    DoDataExchange(&dx);
    Rt().lockout = previous;
    return !dx.Failed();
}

void CWnd::DoDataExchange(CDataExchange*) {}

void CDataExchange::Fail()
{
    // The user is put back on the control that failed.
    if (!m_failed && m_bEditLastControl && m_pDlgWnd && m_pDlgWnd->m_hWnd)
    {
        if (HWND w = m_pDlgWnd->m_hWnd->Child(m_idLastControl))
            Focus(w);
    }
    m_failed = true;
}

HWND CDataExchange::PrepareCtrl(int id)
{
    m_idLastControl = id;
    m_bEditLastControl = false;
    HWND w = m_pDlgWnd && m_pDlgWnd->m_hWnd ? m_pDlgWnd->m_hWnd->Child(id) : nullptr;
    if (!w)
    {
        std::fprintf(stderr, "dialog %d has no control %d\n",
                     m_pDlgWnd && m_pDlgWnd->m_hWnd ? m_pDlgWnd->m_hWnd->id : 0, id);
        Fail();
    }
    return w;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND w = PrepareCtrl(id);
    // Set after PrepareCtrl, which clears it; Fail and DDV_MaxChars rely on it to know that the
    // last control is an edit.
    m_bEditLastControl = true;
    return w;
}

void AfxSetWindowText(HWND window, const WCHAR* text)
{
    if (!window)
        return;
    // Compared in place and in one call: most exchanges find the text already there.
    const std::u16string_view wanted(text ? text : u"");
    const std::u16string_view shown = window->text.View();
    if (shown.size() == wanted.size() &&
        std::memcmp(shown.data(), wanted.data(), wanted.size() * sizeof(char16_t)) == 0)
        return;
    // SetEditText also resets the selection and sends EN_CHANGE, which Notify drops while
    // UpdateData has this edit's dialog locked out.
    if (window->kind == QxControlKind::Edit)
        SetEditText(window, CString(wanted));
    else
        window->text = CString(wanted);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    if (dx->Failed() || control.m_hWnd)
        return;
    HWND w = dx->PrepareCtrl(id);
    if (!w)
        return;
    // A temporary handed out before stays a plain view of the same window.
    if (w->wnd)
        w->wnd->m_hWnd = nullptr;
    // The object attached before has let go by now, so Attach leaves one owner for the window's
    // messages.
    control.Attach(w);
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    // After a failure the remaining exchanges do nothing, so later members keep their old values
    // and the focus stays on the first control that failed.
    if (dx->Failed())
        return;
    HWND w = dx->PrepareEditCtrl(id);
    if (!w)
        return;
    if (dx->m_bSaveAndValidate)
        value = w->text;
    else
        AfxSetWindowText(w, value);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    if (dx->Failed())
        return;
    HWND w = dx->PrepareCtrl(id);
    if (!w)
        return;
    // Loading a value outside 0 to 2, such as 5, shows the control unchecked and leaves the member
    // as it is.
    if (dx->m_bSaveAndValidate)
        value = w->check;
    else
        DefProc(w, BM_SETCHECK, static_cast<WPARAM>(value >= 0 && value <= 2 ? value : 0), 0);
}

// Must follow the DDX_Text of the same control: when loading, it limits the control prepared last.
// When saving, a text of 12 characters against a maximum of 10 shows the message and fails the
// exchange.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars)
{
    if (dx->Failed())
        return;
    if (dx->m_bSaveAndValidate)
    {
        if (value.GetLength() > maxChars)
        {
            CString text;
            text.Format(u"Please enter no more than %d characters.", maxChars);
            AfxMessageBox(text, MB_ICONEXCLAMATION);
            dx->Fail();
        }
    }
    else if (dx->m_idLastControl != 0 && dx->m_bEditLastControl && dx->m_pDlgWnd->m_hWnd)
    {
        DefProc(dx->m_pDlgWnd->m_hWnd->Child(dx->m_idLastControl), EM_LIMITTEXT,
                static_cast<WPARAM>(maxChars), 0);
    }
}
