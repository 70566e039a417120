// The driver seam: which driver is installed, the records of what was shown, and one action run
// as the user would.
#include "dialogs_internal.h"
#include "platform/unicode.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

using namespace qxdlg;

namespace
{
// The ASCII characters a listing escapes.
constexpr auto kEscaped = []
{
    std::array<bool, 128> escaped{};
    escaped['"'] = escaped['\\'] = true;
    return escaped;
}();

// Writes the text as UTF-8 at p, with '"' and '\\' escaped by '\\': both are ASCII, so they never
// stand inside the bytes of another character. At most three bytes a code unit; gives the end.
char* WriteEscaped(char* p, const CString& text)
{
    const std::u16string_view view = text.View();
    // An ASCII text, as most are, a table lookup a character.
    char* const start = p;
    const char16_t* c = view.data();
    const char16_t* const end = c + view.size();
    for (; c != end; ++c)
    {
        // The table ends at 0x7F, so the first character past it stops this loop before the
        // lookup, and the whole text goes to the UTF-8 path below.
        if (*c >= 0x80)
            break;
        if (kEscaped.data()[*c])
            *p++ = '\\';
        *p++ = static_cast<char>(*c);
    }
    if (c == end)
        return p;
    // Starts over and overwrites what the loop above wrote, so the ASCII beginning is not written
    // twice. The bound of three bytes a code unit still holds, since an escaped ASCII character
    // takes two.
    p = start;
    for (char u : Utf16ToUtf8(view))
    {
        if (u == '"' || u == '\\')
            *p++ = '\\';
        *p++ = u;
    }
    return p;
}

char* WriteNumber(char* p, int n)
{
    // Eleven characters hold any 32-bit int, the longest being -2147483648, so to_chars cannot run
    // out of room and its error code needs no check.
    return std::to_chars(p, p + 11, n).ptr;
}

char* WriteText(char* p, std::string_view text)
{
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

std::string_view KindName(QxControlKind k)
{
    switch (k)
    {
    case QxControlKind::Edit:
        return "edit";
    case QxControlKind::PushButton:
        return "button";
    case QxControlKind::CheckBox:
        return "check";
    case QxControlKind::RadioButton:
        return "radio";
    case QxControlKind::ComboBox:
        return "list";
    case QxControlKind::GroupBox:
        return "group";
    case QxControlKind::Dialog:
        return "dialog";
    default:
        return "static";
    }
}

// What a control's line shows as its text: a list's chosen item.
const CString& ShownText(const HWND__& c)
{
    static const CString kNoItem;
    if (c.kind != QxControlKind::ComboBox)
        return c.text;
    return c.curSel >= 0 ? c.items[static_cast<size_t>(c.curSel)] : kNoItem;
}

} // namespace

// Returns the driver it replaces so that a caller can put it back. RunLoop reads the pointer again
// before each action, so a change made during a modal run counts from the next action on.
IQxDialogDriver* QxSetDialogDriver(IQxDialogDriver* driver)
{
    IQxDialogDriver* old = Rt().driver;
    Rt().driver = driver;
    return old;
}

IQxDialogDriver* QxGetDialogDriver()
{
    return Rt().driver;
}

const std::vector<QxMessageBoxRecord>& QxMessageBoxes()
{
    return Rt().messageBoxes;
}
const std::vector<QxFileDialogRecord>& QxFileDialogs()
{
    return Rt().fileDialogs;
}
void QxClearDialogRecords()
{
    Rt().messageBoxes.clear();
    Rt().fileDialogs.clear();
    Rt().fileAnswer.reset();
}

CWnd* QxInnermostDialog()
{
    return TargetOf(Innermost());
}

CPropertySheet* QxOpenSheet()
{
    // Searched from the innermost run outwards, so a sheet is still found while a dialog opened
    // from one of its pages is on top.
    for (auto it = Rt().frames.rbegin(); it != Rt().frames.rend(); ++it)
    {
        if ((*it)->sheet)
            return (*it)->sheet;
    }
    return nullptr;
}

HWND QxFocusedControl()
{
    return Rt().focus;
}

// Gives one line per child in the children's order, hidden ones included, such as: 1001 check
// enabled 1 "Beep". Kinds without a check state or a selected index show '-' in place of the
// number.
std::string QxDescribeControls(HWND dialog)
{
    std::string out;
    if (!dialog)
        return out;
    // Written in place into room for the longest lines the controls could give, then cut to
    // what they took: the numbers and words of a line take at most 43 bytes, its text three a
    // code unit.
    size_t room = 0;
    // The 43 bytes are 11 for the id, 6 for the longest kind, 10 for " disabled ", 11 for the
    // value and 5 for separators, quotes and newline. The text measured here must be the one
    // written below, or the room would not fit it.
    for (const auto& c : dialog->children)
        room += 48 + 3 * static_cast<size_t>(ShownText(*c).GetLength());
    out.resize(room);
    char* p = out.data();
    for (const auto& c : dialog->children)
    {
        p = WriteNumber(p, c->id);
        *p++ = ' ';
        p = WriteText(p, KindName(c->kind));
        p = WriteText(p, c->enabled ? " enabled " : " disabled ");
        if (c->kind == QxControlKind::CheckBox || c->kind == QxControlKind::RadioButton)
            p = WriteNumber(p, c->check);
        else if (c->kind == QxControlKind::ComboBox)
            p = WriteNumber(p, c->curSel);
        else
            *p++ = '-';
        *p++ = ' ';
        *p++ = '"';
        p = WriteEscaped(p, ShownText(*c));
        *p++ = '"';
        *p++ = '\n';
    }
    out.resize(static_cast<size_t>(p - out.data()));
    return out;
}

namespace
{
// One action in the innermost run: the control it names, checked as a user would find it.
struct ActionContext
{
    const QxDialogAction& action;
    Frame* frame;
    CWnd* target;

    std::string ControlName() const { return "control " + std::to_string(action.id); }

    // The sheet's own buttons count for clicks only.
    HWND Control(bool sheetButtons) const
    {
        // The active page is asked first, so a page control with the same id as a sheet button
        // wins.
        HWND w = target->m_hWnd->Child(action.id);
        if (!w && sheetButtons && frame->sheet && frame->sheet->m_hWnd)
            w = frame->sheet->m_hWnd->Child(action.id);
        if (!w)
        {
            Note(ControlName() + ": no such control here");
            return nullptr;
        }
        if (!w->visible || !w->enabled)
        {
            Note(ControlName() + ": " + (w->visible ? "disabled" : "hidden") + ", nothing done");
            return nullptr;
        }
        return w;
    }

    HWND Edit() const
    {
        HWND w = Control(false);
        if (w && w->kind != QxControlKind::Edit)
        {
            Note(ControlName() + ": not an edit");
            return nullptr;
        }
        return w;
    }
};

void SwitchPage(const ActionContext& c)
{
    Frame* frame = c.frame;
    int index = c.action.id;
    if (!frame->sheet)
        Note("page: no property sheet here");
    else if (index < 0 || index >= frame->sheet->GetPageCount())
        Note("page " + std::to_string(index) + ": no such page");
    else if (!frame->sheet->QxSwitchTo(index))
        Note("page " + std::to_string(index) + ": the current page cannot be left");
}

void ClickControl(const ActionContext& c)
{
    if (HWND w = c.Control(true))
    {
        if (IsButtonKind(w->kind))
            Click(w);
        else
            Note(c.ControlName() + ": not a button");
    }
}

void TypeText(const ActionContext& c)
{
    if (HWND w = c.Edit())
    {
        // Focus selects the whole text, so the first character typed replaces it: typing ab over
        // xyz leaves ab.
        Focus(w);
        for (WCHAR ch : c.action.text)
        {
            // A character's notification may run a handler that ends the run; the rest of the text
            // is then dropped.
            if (c.frame->ended)
                break;
            SendChar(w, ch);
        }
    }
}

void PasteText(const ActionContext& c)
{
    if (HWND w = c.Edit())
    {
        Focus(w);
        Rt().clipboard = CString(c.action.text);
        LRESULT result = 0;
        if (!(w->wnd && w->wnd->QxDispatch(WM_PASTE, 0, 0, result)))
            DefProc(w, WM_PASTE, 0, 0);
    }
}

void PressKey(const ActionContext& c)
{
    if (HWND w = c.Edit())
    {
        // Focusing again would select all the text. Skipping it keeps the caret between keys, so a
        // backspace after typing ab leaves a.
        if (Rt().focus != w)
            Focus(w);
        SendChar(w, static_cast<WCHAR>(c.action.number));
    }
}

void SelectItem(const ActionContext& c)
{
    HWND w = c.Control(false);
    if (!w)
        return;
    int item = c.action.number;
    if (w->kind != QxControlKind::ComboBox)
        Note(c.ControlName() + ": not a list");
    else if (item < 0 || item >= static_cast<int>(w->items.size()))
        Note(c.ControlName() + ": no item " + std::to_string(item));
    else
    {
        DefProc(w, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        // CB_SETCURSEL only stores the choice, so the notification is sent here, after it, and a
        // handler reads the new item.
        Notify(w, CBN_SELCHANGE);
    }
}

// F1 goes up from the dialog until a window answers it.
void AskForHelp(const ActionContext& c)
{
    HELPINFO info{sizeof(HELPINFO), 1, Rt().focus ? Rt().focus->id : 0, Rt().focus};
    // Climbs from a page to its sheet and on to that one's parent. The info lives on this
    // function's stack, so a handler may use it only during the call.
    for (HWND w = c.target->m_hWnd; w; w = w->parent)
    {
        LRESULT result = 0;
        if (w->wnd && w->wnd->QxDispatch(WM_HELP, 0, reinterpret_cast<LPARAM>(&info), result))
            return;
    }
    Note("help: nothing here answers F1");
}
} // namespace

void QxExecuteDialogAction(const QxDialogAction& action)
{
    Frame* frame = Innermost();
    CWnd* target = TargetOf(frame);
    // A sheet without an active page has a frame but no target, so all three are tested.
    if (!frame || !target || !target->m_hWnd)
    {
        Note("no dialog is open");
        return;
    }
    ActionContext c{action, frame, target};
    switch (action.kind)
    {
    case QxDialogAction::Page:
        return SwitchPage(c);
    case QxDialogAction::Click:
        return ClickControl(c);
    case QxDialogAction::Type:
        return TypeText(c);
    case QxDialogAction::Paste:
        return PasteText(c);
    case QxDialogAction::Key:
        return PressKey(c);
    case QxDialogAction::Select:
        return SelectItem(c);
    case QxDialogAction::File:
        Rt().fileAnswer = CString(action.text);
        return;
    case QxDialogAction::FileCancel:
        // An empty string is an answer too, and CFileDialog::DoModal takes it as cancel; a reset
        // optional would mean that no answer was given.
        Rt().fileAnswer = CString();
        return;
    case QxDialogAction::Help:
        return AskForHelp(c);
    case QxDialogAction::Show:
        if (Rt().driver)
            Rt().driver->OnShow(QxDescribeControls(target->m_hWnd));
        return;
    case QxDialogAction::Ok:
        // Calls the handler directly, without asking whether there is an OK button or whether it
        // is enabled.
        PressOK(frame);
        return;
    case QxDialogAction::Cancel:
        PressCancel(frame);
        return;
    }
}
