/*
 * Turns the open property sheet and the innermost dialog into rectangles on a character grid and
 * draws them on a Canvas. LookAtOpenDialogs gathers a View, planning each window from its layout
 * or, failing that, in one column, and shifts the plans to screen positions; DrawView paints that
 * View and Targets lists where the focus can go. Placing and drawing share ShownText and
 * DrawnWidth, so a change to how a control is drawn has to be matched there. A View points at the
 * windows without owning them, so it must not outlive them. The message box, file prompt and
 * status lines are drawn straight onto the canvas, after DrawView, which clears it.
 */
#include "dialog_view.h"

#include <platform/afxdlg_layout.h>

#include <algorithm>

namespace lahost::tui
{
namespace
{
using K = QxControlKind;

constexpr int kDefaultEditWidth = 12;
constexpr int kDefaultListWidth = 16;
constexpr char32_t kMarker = U'>';
constexpr std::u32string_view kHint =
    U"Tab/Shift-Tab move  Space click  Up/Down choose  PgDn/PgUp page  Enter OK  Esc Cancel  F1 help";

std::u32string Fit(std::u32string text, size_t width)
{
    text.resize(width, U' ');
    return text;
}

// Which controls a layout places, and whether they are the template's.
bool LayoutFits(const QxDialogLayout& layout, const HWND__& dialog)
{
    // The counts are compared first, as the loop indexes the children by the layout's count.
    if (layout.placeCount != dialog.children.size())
        return false;
    for (size_t i = 0; i < layout.placeCount; ++i)
    {
        if (layout.places[i].kind != dialog.children[i]->kind)
            return false;
    }
    return true;
}

// Place i belongs to child i, which holds only once LayoutFits has agreed. The layout gives the
// positions, but the width comes from DrawnWidth, so a button is as wide as its text needs
// whatever its place says.
DialogPlan PlanFromLayout(const QxDialogLayout& layout, const HWND__& dialog)
{
    DialogPlan plan{{}, layout.width, layout.height};
    for (size_t i = 0; i < layout.placeCount; ++i)
    {
        const QxControlPlace& place = layout.places[i];
        HWND w = dialog.children[i].get();
        plan.controls.push_back({w, place.row, place.column,
                                 DrawnWidth(w->kind, ShownText(w->text), place.width),
                                 std::max(place.height, 1)});
    }
    return plan;
}

// Without a layout: one control a line, a group's caption above its controls.
DialogPlan PlanInColumn(const HWND__& dialog)
{
    DialogPlan plan;
    int row = 0;
    for (const auto& child : dialog.children)
    {
        HWND w = child.get();
        int width = DrawnWidth(w->kind == K::GroupBox ? K::Static : w->kind, ShownText(w->text), 0);
        int column = w->kind == K::GroupBox ? 1 : 3;
        // The height of 1 makes DrawControl print a group's caption in bold instead of a frame.
        // Hidden children take a row as well, so the others stay put when one is shown or hidden.
        plan.controls.push_back({w, row++, column, width, 1});
        plan.width = std::max(plan.width, column + width);
    }
    plan.height = row;
    return plan;
}

// Plans count rows and columns from the dialog's own corner; this moves them to screen positions.
void Offset(std::vector<PlacedControl>& controls, int top, int left)
{
    for (PlacedControl& p : controls)
    {
        p.row += top;
        p.column += left;
    }
}

// DrawnWidth gives an edit at least 3 columns, so at least one is left between the brackets. With
// 4 inside, "abcdef" shows as "cdef", and "ab" is padded so that the tint covers the whole field.
std::u32string FieldText(const HWND__& w, int inside)
{
    std::u32string text = ToU32(w.text.Str());
    // The end of a long text, where typing happens.
    if (static_cast<int>(text.size()) > inside)
        text = text.substr(text.size() - static_cast<size_t>(inside));
    return Fit(text, static_cast<size_t>(inside));
}

std::u32string ListText(const HWND__& w, int inside)
{
    // No selection, or an index past the items, shows as an empty field.
    std::u32string item =
        w.curSel >= 0 && w.curSel < static_cast<int>(w.items.size()) ? ToU32(w.items[w.curSel].Str()) : U"";
    return Fit(item, static_cast<size_t>(std::max(inside, 0)));
}

// A field's background colour as its page asked for it: plain window colours stay plain.
Tint TintOf(const HWND__& w)
{
    if (!w.colourAsked)
        return Tint::None;
    COLORREF c = w.brushColor;
    // A COLORREF keeps red in its low byte and blue in its third. A channel counts as on from
    // 0xE0: 0x0080FFFF has red and green on and blue off, so it is yellow.
    bool r = (c & 0xFF) >= 0xE0, g = ((c >> 8) & 0xFF) >= 0xE0, b = ((c >> 16) & 0xFF) >= 0xE0;
    if (r && g && !b)
        return Tint::Yellow;
    if (!r && g && b)
        return Tint::Cyan;
    if (r && !g && b)
        return Tint::Magenta;
    if (r && !g && !b)
        return Tint::Red;
    if (!r && g && !b)
        return Tint::Green;
    if (!r && !g && b)
        return Tint::Blue;
    // White, with all three channels on, ends here, as do darker colours with none on.
    return Tint::None;
}

void DrawControl(Canvas& canvas, const PlacedControl& p, bool focused)
{
    const HWND__& w = *p.control;
    uint8_t a = w.enabled ? 0 : kDim;
    std::u32string text = ShownText(w.text);
    switch (w.kind)
    {
    case K::GroupBox:
        if (p.height >= 2)
            canvas.Frame(p.row, p.column, p.width, p.height, text, a);
        else
            canvas.Put(p.row, p.column, text, a | kBold);
        break;
    case K::CheckBox:
        // The box and its blank are the 4 columns DrawnWidth adds to the text; without text the
        // box alone takes 3.
        canvas.Put(p.row, p.column, (w.check ? U"[x]" : U"[ ]") + (text.empty() ? U"" : U" " + text), a);
        break;
    case K::RadioButton:
        canvas.Put(p.row, p.column, (w.check ? U"(*) " : U"( ) ") + text, a);
        break;
    case K::PushButton:
        canvas.Put(p.row, p.column, U"[" + text + U"]", a);
        break;
    case K::Edit:
        canvas.Put(p.row, p.column, U"[", a);
        canvas.Put(p.row, p.column + 1, FieldText(w, p.width - 2), a, TintOf(w));
        canvas.Put(p.row, p.column + p.width - 1, U"]", a);
        break;
    case K::ComboBox:
        canvas.Put(p.row, p.column, U"[", a);
        // The opening bracket takes one column and the arrow with its closing bracket three, hence
        // the 4 taken off the width.
        canvas.Put(p.row, p.column + 1, ListText(w, p.width - 4), a, TintOf(w));
        canvas.Put(p.row, p.column + p.width - 3, U" v]", a);
        break;
    default:
        canvas.Put(p.row, p.column, text.substr(0, static_cast<size_t>(p.width)), a);
        break;
    }
    if (focused)
    {
        // This has to follow the drawing, since Put replaces a cell's attributes. Adding them
        // keeps the tint and the dimming under the reversal.
        canvas.AddAttributes(p.row, p.column, p.width, kReverse);
        // The marker overwrites the cell left of the control, so a layout needs a free column
        // there; at column 0 it would be clipped away.
        canvas.Put(p.row, p.column - 1, std::u32string(1, kMarker));
    }
}

void DrawControls(Canvas& canvas, const std::vector<PlacedControl>& controls, HWND focus)
{
    // Frames first, so that nothing inside a group is drawn over.
    for (bool groups : {true, false})
    {
        for (const PlacedControl& p : controls)
        {
            if (p.control->visible && (p.control->kind == K::GroupBox) == groups)
                DrawControl(canvas, p, p.control == focus);
        }
    }
}

// The sheet's title, its tabs with the active one open into the page, and the page's frame.
void DrawSheetFrame(Canvas& canvas, const CPropertySheet& sheet)
{
    std::u32string title = ToU32(sheet.m_hWnd->text.Str());
    canvas.Put(0, std::max(0, (kScreenWidth - static_cast<int>(title.size())) / 2), title, kBold);
    // The frame's last row is kButtonRow - 1, just above the buttons.
    canvas.Frame(3, 0, kScreenWidth, kButtonRow - 3, U"");
    int column = 2;
    for (int i = 0; i < sheet.GetPageCount(); ++i)
    {
        const QxDialogTemplate& t = sheet.GetPage(i)->GetTemplate();
        std::u32string caption = U" " + ToU32(t.caption ? t.caption : u"") + U" ";
        int width = static_cast<int>(caption.size()) + 2;
        bool active = i == sheet.GetActiveIndex();
        // A tab covers rows 1 to 3, so its bottom edge lies on the page's top edge. The page's
        // frame therefore has to be drawn before the tabs.
        canvas.Frame(1, column, width, 3, U"");
        canvas.Put(2, column + 1, caption, active ? kBold : 0);
        // Blanks over that shared edge, between the tab's corners, open the active tab into the
        // page.
        if (active)
            canvas.Put(3, column + 1, Fit(U"", static_cast<size_t>(width - 2)));
        // Neighbouring tabs share a border column: a one-letter caption makes a tab 5 wide at
        // column 2, and the next starts at column 6.
        column += width - 1;
    }
}

// The sheet's buttons, right-aligned under the page.
std::vector<PlacedControl> PlaceSheetButtons(const HWND__& sheetWindow)
{
    std::vector<PlacedControl> buttons;
    int column = kScreenWidth - 1;
    for (auto it = sheetWindow.children.rbegin(); it != sheetWindow.children.rend(); ++it)
    {
        HWND w = it->get();
        int width = DrawnWidth(w->kind, ShownText(w->text), 0);
        // Going from the last button to the first, each leaves two free columns to its right.
        // Inserting at the front restores the children's order, which Targets passes on.
        column -= width + 2;
        buttons.insert(buttons.begin(), {w, kButtonRow, column, width, 1});
    }
    return buttons;
}

void AddTargets(std::vector<PlacedControl>& out, const std::vector<PlacedControl>& controls)
{
    for (const PlacedControl& p : controls)
    {
        if (TakesFocus(*p.control))
            out.push_back(p);
    }
}

// A message's lines, long ones broken at a blank where there is one.
std::vector<std::u32string> WrapLines(std::u32string_view text, size_t width)
{
    std::vector<std::u32string> lines;
    while (true)
    {
        size_t end = text.find(U'\n');
        std::u32string_view line = text.substr(0, end);
        while (line.size() > width)
        {
            // One character more than fits is searched, so that a blank just after a full line
            // counts: at width 5, "hello world" breaks into "hello" and "world".
            size_t cut = line.substr(0, width + 1).find_last_of(U' ');
            // Without a blank, or with one only at the start, the line is cut at the full width.
            // The cut is thus never 0, which would loop forever.
            cut = cut == std::u32string_view::npos || cut == 0 ? width : cut;
            lines.emplace_back(line.substr(0, cut));
            // The blank at the break is dropped, not carried to the next line.
            line.remove_prefix(cut < line.size() && line[cut] == U' ' ? cut + 1 : cut);
        }
        lines.emplace_back(line);
        if (end == std::u32string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    // Trailing blank lines go, so an empty text gives no lines at all.
    while (!lines.empty() && lines.back().find_first_not_of(U' ') == std::u32string::npos)
        lines.pop_back();
    return lines;
}
} // namespace

std::u32string ShownText(const CString& text)
{
    std::u32string in = ToU32(text.Str()), out;
    for (size_t i = 0; i < in.size(); ++i)
    {
        // An ampersand marks the next character and is not shown itself: "&Apply" gives "Apply"
        // and "A && B" gives "A & B". One at the very end stays.
        if (in[i] == U'&' && i + 1 < in.size())
            ++i;
        out += in[i];
    }
    return out;
}

int DrawnWidth(QxControlKind kind, std::u32string_view text, int placedWidth)
{
    int length = static_cast<int>(text.size());
    switch (kind)
    {
    case K::GroupBox:
        return placedWidth > 0 ? placedWidth : length;
    case K::CheckBox:
        return text.empty() ? 3 : length + 4;
    case K::RadioButton:
        return length + 4;
    case K::PushButton:
        return length + 2;
    case K::Edit:
        // Two columns are the brackets, so a placed width that leaves nothing between them gives
        // way to the default.
        return placedWidth > 2 ? placedWidth : kDefaultEditWidth;
    case K::ComboBox:
        return placedWidth > 4 ? placedWidth : kDefaultListWidth;
    default:
        // A label is cut to its place but not widened to it.
        return placedWidth > 0 ? std::min(placedWidth, length) : length;
    }
}

bool TakesFocus(const HWND__& control)
{
    switch (control.kind)
    {
    case K::Edit:
    case K::PushButton:
    case K::CheckBox:
    case K::RadioButton:
    case K::ComboBox:
        return control.visible && control.enabled;
    default:
        return false;
    }
}

DialogPlan PlanDialog(const HWND__& dialog)
{
    const QxDialogLayout* layout = QxFindDialogLayout(dialog.source);
    return layout && LayoutFits(*layout, dialog) ? PlanFromLayout(*layout, dialog) : PlanInColumn(dialog);
}

std::vector<PlacedControl> View::Targets() const
{
    std::vector<PlacedControl> out;
    // An open dialog shuts out the sheet beneath it. For a sheet, the page's controls come first
    // and its buttons after them.
    AddTargets(out, dialog ? dialogControls : sheetControls);
    return out;
}

View LookAtOpenDialogs()
{
    View view;
    CWnd* innermost = QxInnermostDialog();
    view.sheet = QxOpenSheet();
    if (view.sheet && view.sheet->m_hWnd)
    {
        CPropertyPage* page = view.sheet->GetActivePage();
        view.page = page ? page->m_hWnd : nullptr;
        if (view.page)
        {
            view.sheetControls = PlanDialog(*view.page).controls;
            Offset(view.sheetControls, kPageTop, kPageLeft);
        }
        std::vector<PlacedControl> buttons = PlaceSheetButtons(*view.sheet->m_hWnd);
        view.sheetControls.insert(view.sheetControls.end(), buttons.begin(), buttons.end());
    }
    // The innermost dialog can be the active page itself, which is planned above already; without
    // this test it would be drawn again as a box over the sheet.
    if (innermost && innermost->m_hWnd && innermost->m_hWnd != view.page)
    {
        view.dialog = innermost->m_hWnd;
        DialogPlan plan = PlanDialog(*view.dialog);
        // A frame column and a blank one on either side, and a frame row above and below: a plan
        // of 30 by 8 gets a box of 34 by 10. The offset of 1 row and 2 columns further down
        // matches this.
        view.dialogWidth = std::min(plan.width + 4, kScreenWidth);
        view.dialogHeight = std::min(plan.height + 2, kScreenHeight);
        view.dialogTop = (kScreenHeight - view.dialogHeight) / 2;
        view.dialogLeft = (kScreenWidth - view.dialogWidth) / 2;
        view.dialogControls = std::move(plan.controls);
        Offset(view.dialogControls, view.dialogTop + 1, view.dialogLeft + 2);
    }
    return view;
}

void DrawView(Canvas& canvas, const View& view, HWND focus)
{
    canvas.Clear(0, 0, canvas.Width(), canvas.Height());
    if (view.sheet && view.sheet->m_hWnd)
    {
        DrawSheetFrame(canvas, *view.sheet);
        // With a dialog on top, no sheet control is drawn as focused, as a placed control's window
        // is not null.
        DrawControls(canvas, view.sheetControls, view.dialog ? nullptr : focus);
    }
    if (view.dialog)
    {
        // Frame writes only the edges, so the sheet would show through without this.
        canvas.Clear(view.dialogTop, view.dialogLeft, view.dialogWidth, view.dialogHeight);
        canvas.Frame(view.dialogTop, view.dialogLeft, view.dialogWidth, view.dialogHeight,
                     ToU32(view.dialog->text.Str()), kBold);
        DrawControls(canvas, view.dialogControls, focus);
    }
}

PlacedControl DrawMessageBox(Canvas& canvas, std::u32string_view caption, std::u32string_view text)
{
    constexpr size_t kMostText = 76;
    std::vector<std::u32string> lines = WrapLines(text, kMostText);
    // Frame shows width - 6 characters of a caption; with 4 added here and 4 below, the caption
    // fits whole.
    size_t inside = std::max<size_t>(caption.size() + 4, 8);
    for (const auto& line : lines)
        inside = std::max(inside, line.size());
    // The 4 rows are the two edges, a blank row and the button's row.
    int width = static_cast<int>(inside) + 4, height = static_cast<int>(lines.size()) + 4;
    int top = (kScreenHeight - height) / 2, left = (kScreenWidth - width) / 2;
    canvas.Clear(top, left, width, height);
    canvas.Frame(top, left, width, height, caption, kBold);
    for (size_t i = 0; i < lines.size(); ++i)
        canvas.Put(top + 1 + static_cast<int>(i), left + 2, lines[i]);
    // The button has no window behind it, so its control is null and callers have just the
    // rectangle to go by.
    PlacedControl ok{nullptr, top + height - 2, left + (width - 4) / 2, 4, 1};
    canvas.Put(ok.row, ok.column, U"[OK]", kReverse);
    canvas.Put(ok.row, ok.column - 1, std::u32string(1, kMarker));
    return ok;
}

void DrawFilePrompt(Canvas& canvas, std::u32string_view title, std::u32string_view path)
{
    std::u32string label = std::u32string(title.empty() ? U"Open" : title) + U": ";
    // The 3 columns are the marker, the blank after the path and one left free at the right edge.
    // A longer path shows its end, where typing goes on.
    int room = kScreenWidth - 3 - static_cast<int>(label.size());
    std::u32string shown(path);
    if (static_cast<int>(shown.size()) > room)
        shown = shown.substr(shown.size() - static_cast<size_t>(room));
    canvas.Clear(kHintRow, 0, kScreenWidth, 1);
    canvas.Put(kHintRow, 0, std::u32string(1, kMarker));
    canvas.Put(kHintRow, 1, label, kBold);
    canvas.Put(kHintRow, 1 + static_cast<int>(label.size()), shown + U" ", kReverse);
}

void DrawStatus(Canvas& canvas, std::u32string_view message)
{
    canvas.Clear(kMessageRow, 0, kScreenWidth, 2);
    canvas.Put(kMessageRow, 1, message.substr(0, kScreenWidth - 2), kBold);
    // This writes over the row DrawFilePrompt uses, so a prompt has to be drawn after the status.
    canvas.Put(kHintRow, 1, kHint.substr(0, kScreenWidth - 2), kDim);
}

} // namespace lahost::tui
