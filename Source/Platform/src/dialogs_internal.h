// What the dialog layer's files share: the state of the open modal runs, and the controls' own
// behaviour that the windows, the exchange, the modal loop and the driver seam all call.
#pragma once

#include "platform/afxdlg.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qxdlg
{

// One open modal run: a dialog's or a sheet's.
struct Frame
{
    CDialog* dialog = nullptr;
    CPropertySheet* sheet = nullptr;
    bool ended = false;
    int result = IDCANCEL;
};

struct Runtime
{
    IQxDialogDriver* driver = nullptr;
    std::vector<Frame*> frames;
    // The window whose exchange is running: its controls' notifications are dropped.
    HWND lockout = nullptr;
    HWND focus = nullptr;
    std::optional<CString> fileAnswer;
    CString clipboard;
    std::vector<QxMessageBoxRecord> messageBoxes;
    std::vector<QxFileDialogRecord> fileDialogs;
};

Runtime& Rt();

// Tells the driver that an action did nothing.
void Note(const std::string& text);

bool IsButtonKind(QxControlKind k);
// A control tells its dialog, unless the dialog is exchanging its data.
void Notify(HWND control, UINT code);
void SetEditText(HWND w, const CString& text);
// Replaces the selection, within the length limit; false when nothing fits.
bool ReplaceSelection(HWND w, std::u16string_view insert, bool truncate);
// The window's own behaviour, below any handler.
LRESULT DefProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam);
// A key press: the attached object's handler, else the window's own behaviour.
void SendChar(HWND w, WCHAR ch);
// Gives a control the focus, which selects all its text.
void Focus(HWND w);
// A click on a button, check box or radio button, with its notification.
void Click(HWND w);
// Detaches a window and its children from their objects.
void Destroy(HWND w);
// A dialog's window and controls, made from its template.
std::unique_ptr<HWND__> Build(const QxDialogTemplate& t, HWND parent);
// What GetDlgItem hands out for a control: the object attached to it, or a temporary one of its
// kind.
CWnd* ItemOf(HWND w);
// Draws a dialog: each visible control asks its dialog for its colours.
void Paint(HWND dialog);

Frame* Innermost();
// The dialog that actions act on in a run: a sheet's active page, or the dialog.
CWnd* TargetOf(Frame* f);
void PressOK(Frame* f);
void PressCancel(Frame* f);

} // namespace qxdlg
