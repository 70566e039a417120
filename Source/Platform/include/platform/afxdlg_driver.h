// The driver seam of the headless dialogs (not of the original platform): the modal loops ask
// the installed driver what the user does next, and the records let tests see what was shown.
#pragma once

#include "afxdlg_windows.h"

#include <optional>
#include <string>
#include <vector>

class CPropertySheet;

struct QxDialogAction
{
    enum Kind
    {
        Page,
        Click,
        Type,
        Paste,
        Key,
        Select,
        File,
        FileCancel,
        Help,
        Show,
        Ok,
        Cancel,
    };
    Kind kind = Cancel;
    int id = 0;     // control id, or page index for Page
    int number = 0; // item for Select, key code for Key
    std::u16string text;
};

// What was shown: every message box and file dialog is recorded, for tests.
struct QxMessageBoxRecord
{
    CString caption, text;
    UINT type;
};
struct QxFileDialogRecord
{
    CString title, filter;
    DWORD flags;
    BOOL open;
};

// What a user would do next in the innermost open dialog.
class QX_PLATFORM_API IQxDialogDriver
{
public:
    virtual ~IQxDialogDriver() = default;
    // False when the user has nothing more to do: the innermost dialog is then cancelled.
    virtual bool NextAction(QxDialogAction& action) = 0;
    virtual void OnMessageBox(const CString& caption, const CString& text) = 0;
    virtual void OnShow(const std::string& listing) = 0;
    // An action that did nothing, and why.
    virtual void OnNote(const std::string& text) = 0;
    // A file dialog opened with no answer given before: the path, an empty text for Cancel,
    // or nothing when this driver does not ask (the dialog is then cancelled with a note).
    virtual std::optional<CString> AnswerFileDialog(const QxFileDialogRecord&) { return std::nullopt; }
};

// The installed driver; none makes every modal run end at once with Cancel.
QX_PLATFORM_API IQxDialogDriver* QxSetDialogDriver(IQxDialogDriver* driver);
QX_PLATFORM_API IQxDialogDriver* QxGetDialogDriver();

// The records so far.
QX_PLATFORM_API const std::vector<QxMessageBoxRecord>& QxMessageBoxes();
QX_PLATFORM_API const std::vector<QxFileDialogRecord>& QxFileDialogs();
QX_PLATFORM_API void QxClearDialogRecords();
// The dialog that actions act on now (the active page of a sheet), or none.
QX_PLATFORM_API CWnd* QxInnermostDialog();
// The property sheet whose modal run is open, innermost first, or none.
QX_PLATFORM_API CPropertySheet* QxOpenSheet();
// The control that has the focus (the one typed into last, or where a failed exchange put the
// user), or none.
QX_PLATFORM_API HWND QxFocusedControl();
// Runs one action as the user would.
QX_PLATFORM_API void QxExecuteDialogAction(const QxDialogAction& action);
// The `show` listing of a dialog's controls.
QX_PLATFORM_API std::string QxDescribeControls(HWND dialog);
