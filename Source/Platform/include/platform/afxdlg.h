// The dialog classes of the class library, as far as the add-ins' setup dialogs use them.
// Headless: windows are records, and a modal loop asks a driver (a script, a test) what the
// user does next. A real window system could later stand behind the same records.
#pragma once

#include "afxdlg_windows.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// ---- dialog data exchange

class QX_PLATFORM_API CDataExchange
{
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog)
    {
    }
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
    bool m_bEditLastControl = false;
    // Stops the exchange; the class library throws here, we only remember it.
    void Fail();
    bool Failed() const { return m_failed; }
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);

private:
    bool m_failed = false;
};

QX_PLATFORM_API void DDX_Control(CDataExchange* dx, int id, CWnd& control);
QX_PLATFORM_API void DDX_Text(CDataExchange* dx, int id, CString& value);
QX_PLATFORM_API void DDX_Check(CDataExchange* dx, int id, int& value);
QX_PLATFORM_API void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
// Sets a window's text only when it differs, as the exchange does.
QX_PLATFORM_API void AfxSetWindowText(HWND window, const WCHAR* text);

// ---- dialogs

class QX_PLATFORM_API CDialog : public CWnd
{
public:
    explicit CDialog(const QxDialogTemplate& dialogTemplate, CWnd* parent = nullptr);
    ~CDialog() override;

    virtual INT_PTR DoModal();
    void EndDialog(int result);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    const QxDialogTemplate& GetTemplate() const { return *m_template; }
    // Builds the window and its controls from the template and runs OnInitDialog.
    BOOL QxCreate(HWND parent);
    void QxDestroy();

protected:
    const QxDialogTemplate* m_template;
    CWnd* m_pParentWnd;
};

struct PROPSHEETPAGE
{
    DWORD dwSize = sizeof(PROPSHEETPAGE);
    DWORD dwFlags = 0;
};

struct PROPSHEETHEADER
{
    DWORD dwSize = sizeof(PROPSHEETHEADER);
    DWORD dwFlags = 0;
};

class CPropertySheet;

class QX_PLATFORM_API CPropertyPage : public CDialog
{
public:
    explicit CPropertyPage(const QxDialogTemplate& dialogTemplate);

    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    // Run by the sheet for every page created in the run: OnOK when it closes with OK, OnCancel
    // when it closes with Cancel. Neither ends anything.
    void OnOK() override;
    void OnCancel() override;

    PROPSHEETPAGE m_psp;
    CPropertySheet* m_pSheet = nullptr;
};

class QX_PLATFORM_API CPropertySheet : public CWnd
{
public:
    CPropertySheet(const WCHAR* caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    int GetActiveIndex() const;
    CPropertyPage* GetActivePage() const;
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    void SetTitle(const WCHAR* text, UINT style = 0);
    void EndDialog(int result);

    PROPSHEETHEADER m_psh;
    CString m_strCaption;

    // The sheet's buttons and pages, as the modal loop drives them.
    void QxPressOK();
    void QxPressCancel();
    bool QxSwitchTo(int index);

private:
    std::vector<CPropertyPage*> m_pages;
    int m_startPage;
    int m_active = -1;
    CWnd* m_pParentWnd;
};

class QX_PLATFORM_API CFileDialog
{
public:
    CFileDialog(BOOL openFileDialog, const WCHAR* defaultExtension = nullptr, const WCHAR* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY, const WCHAR* filter = nullptr, CWnd* parent = nullptr,
                DWORD size = 0, BOOL vistaStyle = TRUE);
    virtual ~CFileDialog() = default;
    virtual INT_PTR DoModal();
    CString GetPathName() const { return m_path; }

    struct
    {
        DWORD Flags;
        const WCHAR* lpstrTitle;
    } m_ofn;

    BOOL m_bOpenFileDialog;
    CString m_defaultExtension, m_fileName, m_filter;
    BOOL m_vistaStyle;

private:
    CString m_path;
};

// Message boxes are recorded, shown to the driver and answered OK.
extern "C" QX_PLATFORM_API int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type);
QX_PLATFORM_API int AfxMessageBox(const WCHAR* text, UINT type = MB_OK);

#include "afxdlg_driver.h"
