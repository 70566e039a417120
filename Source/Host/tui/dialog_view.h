// The open dialogs as a character screen: where each control goes (from the layouts beside the
// templates), and how each is drawn. Reads the dialog records only; changes nothing.
#pragma once

#include "canvas.h"

#include <platform/afxdlg.h>

#include <string>
#include <vector>

namespace lahost::tui
{

constexpr int kScreenWidth = 100;
constexpr int kScreenHeight = 40;
// The active page's area, inside the sheet's frame.
constexpr int kPageTop = 4;
constexpr int kPageLeft = 2;
constexpr int kPageWidth = 96;
constexpr int kPageHeight = 32;
constexpr int kButtonRow = 37;
constexpr int kMessageRow = 38;
constexpr int kHintRow = 39;

// A control where it is drawn, in screen cells.
struct PlacedControl
{
    HWND control = nullptr;
    int row = 0, column = 0, width = 0, height = 1;
};

// A control's text as shown: accelerator ampersands dropped.
std::u32string ShownText(const CString& text);
// How wide a control is drawn: a group's or a field's width as placed, else its text's.
int DrawnWidth(QxControlKind kind, std::u32string_view text, int placedWidth);
bool TakesFocus(const HWND__& control);

// A dialog's controls from its top left corner, by its layout or, without a layout that fits
// its controls, one under the other.
struct DialogPlan
{
    std::vector<PlacedControl> controls;
    int width = 0, height = 0;
};
DialogPlan PlanDialog(const HWND__& dialog);

// What is open: a property sheet with its active page, and a dialog over it (or alone).
struct View
{
    CPropertySheet* sheet = nullptr;
    HWND page = nullptr;
    HWND dialog = nullptr;
    std::vector<PlacedControl> sheetControls; // the page's, then the sheet's buttons
    std::vector<PlacedControl> dialogControls;
    int dialogTop = 0, dialogLeft = 0, dialogWidth = 0, dialogHeight = 0;

    // The dialog that takes the keys.
    HWND Innermost() const { return dialog ? dialog : page; }
    // Its controls that can take the focus, in tab order.
    std::vector<PlacedControl> Targets() const;
};
View LookAtOpenDialogs();

// Draws the view; the focused control gets the marker and the highlight.
void DrawView(Canvas& canvas, const View& view, HWND focus);
// A message box over everything; returns its OK button, which has the focus.
PlacedControl DrawMessageBox(Canvas& canvas, std::u32string_view caption, std::u32string_view text);
// The file dialog's line at the bottom, which has the focus.
void DrawFilePrompt(Canvas& canvas, std::u32string_view title, std::u32string_view path);
// The message line and the keys' summary.
void DrawStatus(Canvas& canvas, std::u32string_view message);

} // namespace lahost::tui
