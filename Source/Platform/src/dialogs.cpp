// The headless dialog classes: window records, the controls' own behaviour, data exchange,
// dialogs, property sheets, and the modal loop that asks the driver what the user does.
#include "platform/afxdlg.h"
#include "platform/unicode.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace
{

// One running modal loop. Either dialog or sheet is set, not both, and the code below branches on
// sheet. The frame lives on the stack of its DoModal, and Runtime::frames holds only a pointer to
// it.
struct Frame
{
    CDialog* dialog = nullptr;
    CPropertySheet* sheet = nullptr;
    bool ended = false;
    int result = IDCANCEL;
};

// State shared by every window in the process: the driver, the stack of modal loops with the
// innermost last, the focused window, the clipboard and the records of what was shown. Nothing
// here takes a lock, so the dialog code has to run on one thread.
struct Runtime
{
    IQxDialogDriver* driver = nullptr;
    std::vector<Frame*> frames;
    // The window whose exchange is running: its controls' notifications are dropped.
    HWND lockout = nullptr;
    HWND focus = nullptr;
    // Has three states: no value means that no answer was prepared, an empty string means that the
    // user cancels, and other text is the chosen path. CFileDialog::DoModal uses it up.
    std::optional<CString> fileAnswer;
    CString clipboard;
    std::vector<QxMessageBoxRecord> messageBoxes;
    std::vector<QxFileDialogRecord> fileDialogs;
};

Runtime& Rt()
{
    // Built on first use, so it is ready even for code that runs during static initialisation.
    static Runtime runtime;
    return runtime;
}

QxBrush g_windowBrush{RGB(0xFF, 0xFF, 0xFF)};
QxBrush g_faceBrush{RGB(0xF0, 0xF0, 0xF0)};

void Note(const std::string& text)
{
    if (Rt().driver)
        Rt().driver->OnNote(text);
}

bool IsEdit(HWND w)
{
    return w && w->kind == QxControlKind::Edit;
}
bool IsButtonKind(QxControlKind k)
{
    return k == QxControlKind::PushButton || k == QxControlKind::CheckBox || k == QxControlKind::RadioButton;
}

// A control tells its dialog, unless the dialog is exchanging its data.
void Notify(HWND control, UINT code)
{
    HWND parent = control->parent;
    if (!parent || !parent->wnd || Rt().lockout == parent)
        return;
    LRESULT result = 0;
    // The id goes in the low word and the code above it, as QxDispatch takes them apart again: id
    // 1001 with code 0x300 gives 0x030003E9. Cutting the id to a WORD first keeps a negative id
    // from spilling into the code.
    WPARAM w = static_cast<WPARAM>(static_cast<WORD>(control->id)) | (static_cast<WPARAM>(code) << 16);
    parent->wnd->QxDispatch(WM_COMMAND, w, reinterpret_cast<LPARAM>(control), result);
}

void SetEditText(HWND w, const CString& text)
{
    // Sends EN_CHANGE even when the text is the same as before; AfxSetWindowText filters that case
    // out before it calls here.
    w->text = text;
    w->selStart = w->selEnd = 0;
    Notify(w, EN_CHANGE);
}

// Replaces the selection, within the length limit; false when nothing fits.
bool ReplaceSelection(HWND w, std::u16string_view insert, bool truncate)
{
    // The two ends may be stored in either order and may lie beyond the current text, so they are
    // put in order and clamped before use.
    int start = std::min(w->selStart, w->selEnd), end = std::max(w->selStart, w->selEnd);
    start = std::clamp(start, 0, w->text.GetLength());
    end = std::clamp(end, start, w->text.GetLength());
    // The selected characters count as free room, since they are about to go: with limit 5, text
    // "abcd" and two characters selected, the room is 5 - (4 - 2) = 3.
    int room = w->limit - (w->text.GetLength() - (end - start));
    if (room < static_cast<int>(insert.size()))
    {
        // A typed character that does not fit is refused whole, while pasted text passes truncate
        // and is cut to the room left.
        if (!truncate || room <= 0)
            return false;
        insert = insert.substr(0, static_cast<size_t>(room));
    }
    std::u16string s = w->text.Str();
    s.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), insert);
    w->text = CString(s);
    w->selStart = w->selEnd = start + static_cast<int>(insert.size());
    return true;
}

// The built-in behaviour of the controls, run when no message table entry has taken the message.
// It changes the window record directly. Only typing and pasting notify the dialog from here;
// setting a check mark or a list selection is silent, so Click and the Select action send their
// own notification.
LRESULT DefProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!w)
        return 0;
    switch (message)
    {
    case WM_CHAR:
    {
        if (!IsEdit(w) || (w->style & ES_READONLY))
            return 0;
        WCHAR ch = static_cast<WCHAR>(wParam);
        if (ch == VK_BACK)
        {
            // Backspace deletes the whole selection if there is one, otherwise the character
            // before the caret. At the start of the text nothing changes and no EN_CHANGE is sent.
            if (w->selStart != w->selEnd)
                ReplaceSelection(w, u"", false);
            else if (w->selStart > 0)
            {
                std::u16string s = w->text.Str();
                s.erase(static_cast<size_t>(w->selStart - 1), 1);
                w->text = CString(s);
                w->selStart = w->selEnd = w->selStart - 1;
            }
            else
                return 0;
            Notify(w, EN_CHANGE);
            return 0;
        }
        // Other control characters, such as tab and carriage return, never enter the text.
        if (ch < 0x20)
            return 0;
        std::u16string one(1, ch);
        if (ReplaceSelection(w, one, false))
            Notify(w, EN_CHANGE);
        return 0;
    }
    case WM_PASTE:
        if (!IsEdit(w) || (w->style & ES_READONLY))
            return 0;
        if (ReplaceSelection(w, Rt().clipboard.Str(), true))
            Notify(w, EN_CHANGE);
        return 0;
    case EM_SETSEL:
    {
        int len = w->text.GetLength();
        int s = static_cast<int>(static_cast<intptr_t>(wParam)), e = static_cast<int>(lParam);
        // A negative start puts the caret at the end with nothing selected.
        if (s < 0)
        {
            w->selStart = w->selEnd = len;
            return 0;
        }
        // A negative or too large end means the end of the text, so the pair 0 and -1 selects
        // everything.
        if (e < 0 || e > len)
            e = len;
        w->selStart = std::min(s, len);
        w->selEnd = e;
        return 0;
    }
    case EM_GETSEL:
        // Packs the start into the low 16 bits and the end above them. CEdit::GetSel reads the
        // record instead and needs no packing.
        return static_cast<LRESULT>((w->selStart & 0xFFFF) | (w->selEnd << 16));
    case EM_LIMITTEXT:
        // Zero lifts the limit to nearly the largest int instead of forbidding all text.
        w->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return w->limit;
    case EM_SETREADONLY:
        if (wParam)
            w->style |= ES_READONLY;
        else
            w->style &= ~ES_READONLY;
        return 1;
    case BM_GETCHECK:
        return w->check;
    case BM_SETCHECK:
        w->check = static_cast<int>(wParam);
        return 0;
    case CB_GETCURSEL:
        return w->curSel;
    case CB_SETCURSEL:
    {
        int i = static_cast<int>(static_cast<intptr_t>(wParam));
        // An index outside the list, -1 included, clears the selection and the shown text, and
        // reports CB_ERR.
        if (i < 0 || i >= static_cast<int>(w->items.size()))
        {
            w->curSel = -1;
            w->text.Empty();
            return CB_ERR;
        }
        w->curSel = i;
        w->text = w->items[static_cast<size_t>(i)];
        return i;
    }
    case CB_GETCOUNT:
        return static_cast<LRESULT>(w->items.size());
    case CB_ADDSTRING:
    {
        CString item(reinterpret_cast<const WCHAR*>(lParam));
        size_t at = w->items.size();
        if (w->style & CBS_SORT)
        {
            at = 0;
            // Stops after items that compare equal, so equal items keep the order in which they
            // were added: adding "B" to "a", "b", "c" puts it at index 2.
            while (at < w->items.size() && w->items[at].CompareNoCase(item) <= 0)
                ++at;
        }
        w->items.insert(w->items.begin() + static_cast<ptrdiff_t>(at), item);
        // An item inserted at or before the selected one moves that one down, and the index
        // follows so the same item stays selected. With no selection curSel is -1 and is left
        // alone.
        if (w->curSel >= static_cast<int>(at))
            ++w->curSel;
        return static_cast<LRESULT>(at);
    }
    case CB_RESETCONTENT:
        w->items.clear();
        w->curSel = -1;
        w->text.Empty();
        return 0;
    default:
        return 0;
    }
}

// Offers the character to the attached object first, and falls back to the default editing only
// when no handler takes it. A handler that wants the character entered has to pass it on, as
// CWnd::OnChar does.
void SendChar(HWND w, WCHAR ch)
{
    LRESULT result = 0;
    if (w->wnd && w->wnd->QxDispatch(WM_CHAR, ch, 1, result))
        return;
    DefProc(w, WM_CHAR, ch, 1);
}

// Selects the whole text, so the next typed character or paste replaces what was there. The Type
// and Paste actions depend on this.
void Focus(HWND w)
{
    Rt().focus = w;
    w->selStart = 0;
    w->selEnd = w->text.GetLength();
}

// Cuts the links between a window, its children and the objects attached to them, so that no CWnd
// keeps a handle to a dead window. It frees nothing: the owner must call this first and release
// the records afterwards, as QxDestroyWindow does.
void Destroy(HWND w)
{
    if (!w)
        return;
    for (auto& child : w->children)
        Destroy(child.get());
    if (w->wnd && w->wnd->m_hWnd == w)
        w->wnd->m_hWnd = nullptr;
    w->wnd = nullptr;
    if (w->temporary)
        w->temporary->m_hWnd = nullptr;
    if (Rt().focus == w)
        Rt().focus = nullptr;
}

// Turns a template into window records that the caller owns. No CWnd is attached yet; that is left
// to Attach and DDX_Control. Children keep the order of the template, which GroupStart and Click
// need in order to find radio groups.
std::unique_ptr<HWND__> Build(const QxDialogTemplate& t, HWND parent)
{
    auto dialog = std::make_unique<HWND__>();
    dialog->kind = QxControlKind::Dialog;
    dialog->id = static_cast<int>(t.id);
    dialog->text = CString(t.caption ? t.caption : u"");
    // Starts hidden so that the later ShowWindow(SW_SHOW) is a real change and sends
    // WM_SHOWWINDOW.
    dialog->visible = false;
    dialog->parent = parent;
    for (size_t i = 0; i < t.controlCount; ++i)
    {
        const QxControlTemplate& c = t.controls[i];
        auto w = std::make_unique<HWND__>();
        w->kind = c.kind;
        w->id = c.id;
        w->style = c.style;
        w->enabled = !(c.style & WS_DISABLED);
        w->parent = dialog.get();
        // The text of a combo box mirrors its selected item, and nothing is selected yet, so any
        // template text is ignored.
        if (c.kind != QxControlKind::ComboBox)
            w->text = CString(c.text ? c.text : u"");
        if (c.items)
        {
            std::u16string_view all(c.items);
            // Items are separated by bars: "A|B|C" adds three, and "A|" adds "A" and an empty
            // item. Adding them through CB_ADDSTRING makes a sorted list sort these as well.
            while (true)
            {
                size_t bar = all.find(u'|');
                std::u16string item(all.substr(0, bar));
                DefProc(w.get(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
                if (bar == std::u16string_view::npos)
                    break;
                all.remove_prefix(bar + 1);
            }
        }
        dialog->children.push_back(std::move(w));
    }
    return dialog;
}

UINT ColourType(HWND w)
{
    switch (w->kind)
    {
    case QxControlKind::Edit:
        // An edit that is disabled or read-only asks for its colours as a static control, so a
        // handler that tests only for CTLCOLOR_EDIT does not see it.
        return (w->enabled && !(w->style & ES_READONLY)) ? CTLCOLOR_EDIT : CTLCOLOR_STATIC;
    case QxControlKind::ComboBox:
        // The selection field of a drop-down list is drawn as an edit.
        return w->enabled ? CTLCOLOR_EDIT : CTLCOLOR_STATIC;
    case QxControlKind::PushButton:
        return CTLCOLOR_BTN;
    default:
        return CTLCOLOR_STATIC;
    }
}

// Draws a dialog: each visible control asks its dialog for its colours.
void Paint(HWND dialog)
{
    if (!dialog || !dialog->visible || !dialog->wnd)
        return;
    for (auto& child : dialog->children)
    {
        HWND w = child.get();
        if (!w->visible)
            continue;
        CDC dc(w);
        QxCtlColorRequest request{&dc, dialog->wnd->GetDlgItem(w->id), ColourType(w)};
        LRESULT result = 0;
        // Painting here means recording: the request type, the brush colour and a paint count are
        // stored in the window, and nothing is drawn.
        w->colourAsked = true;
        w->colourType = request.type;
        HBRUSH brush = nullptr;
        // The message table is asked first, and the virtual OnCtlColor answers only when no entry
        // does. A handler's brush comes back as a pointer inside result.
        if (dialog->wnd->QxDispatch(WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&request), result))
            brush = reinterpret_cast<HBRUSH>(result);
        else
            brush = dialog->wnd->OnCtlColor(&dc, request.wnd, request.type);
        w->brushColor = brush ? brush->color : 0;
        ++w->paintCount;
    }
}

Frame* Innermost()
{
    return Rt().frames.empty() ? nullptr : Rt().frames.back();
}

// For a sheet this is the active page, not the sheet window, so actions reach the page's controls.
// The result is null when there is no frame or the sheet has no page to show.
CWnd* TargetOf(Frame* f)
{
    if (!f)
        return nullptr;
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

// Takes actions from the driver until EndDialog marks this frame as ended. An action may open
// another dialog, which pushes its own frame and runs its own loop inside the call, so control
// returns here only after the inner dialog has closed.
void RunLoop(Frame& frame)
{
    while (!frame.ended)
    {
        QxDialogAction action;
        IQxDialogDriver* driver = Rt().driver;
        // Without a driver, or when it has run out of actions, the dialog is cancelled so that the
        // program does not wait for ever. The loop then tests ended again, so an overridden
        // OnCancel has to end the dialog sooner or later.
        if (!driver || !driver->NextAction(action))
        {
            PressCancel(&frame);
            continue;
        }
        QxExecuteDialogAction(action);
        if (!frame.ended)
        {
            // Repaints after each action, so colours that depend on what the user just did are
            // asked for again.
            CWnd* target = TargetOf(Innermost());
            if (target)
                Paint(target->m_hWnd);
        }
    }
}

// Ties the frame to a scope, so it is taken off the stack on every way out of DoModal. Nested
// dialogs unwind in reverse order, which keeps the back of the list the innermost one.
struct FramePush
{
    explicit FramePush(Frame* f) { Rt().frames.push_back(f); }
    ~FramePush() { Rt().frames.pop_back(); }
};

std::string Escape(const CString& text)
{
    std::string out;
    // Works on UTF-8 bytes. The quote and the backslash are ASCII and cannot occur inside a
    // multi-byte character, so an escape never splits one.
    for (char c : Utf16ToUtf8(text.Str()))
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

const char* KindName(QxControlKind k)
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

// Walks back from the control to the nearest one with WS_GROUP, itself included, or to the first
// child when none has it. The window must be among its parent's children, since the search has no
// other end.
HWND GroupStart(HWND w)
{
    HWND parent = w->parent;
    auto& c = parent->children;
    size_t i = 0;
    while (i < c.size() && c[i].get() != w)
        ++i;
    while (i > 0 && !(c[i]->style & WS_GROUP))
        --i;
    return c[i].get();
}

// Does what a mouse click does. The state changes before the notification goes out, so a
// BN_CLICKED handler already reads the new check mark.
void Click(HWND w)
{
    switch (w->kind)
    {
    case QxControlKind::CheckBox:
        // Toggles between 0 and 1; the third state, 2, becomes 0 as well.
        w->check = w->check ? 0 : 1;
        break;
    case QxControlKind::RadioButton:
    {
        // An automatic radio button clears the others of its group.
        auto& c = w->parent->children;
        size_t i = 0;
        while (c[i].get() != GroupStart(w))
            ++i;
        // The group runs up to the next control with WS_GROUP. With that style on children 0 and
        // 3, a click on radio button 2 clears those among 0 to 2 and leaves 3 as it was.
        for (size_t j = i; j < c.size(); ++j)
        {
            if (j > i && (c[j]->style & WS_GROUP))
                break;
            if (c[j]->kind == QxControlKind::RadioButton)
                c[j]->check = 0;
        }
        w->check = 1;
        break;
    }
    default:
        break;
    }
    Notify(w, BN_CLICKED);
}

} // namespace

// ---- records

HWND__::HWND__() = default;
HWND__::~HWND__() = default;

// Searches direct children only and returns the first match, so with duplicate ids the earlier
// control in the template wins.
HWND HWND__::Child(int controlId) const
{
    for (const auto& c : children)
    {
        if (c->id == controlId)
            return c.get();
    }
    return nullptr;
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    m_brush.color = color;
    m_created = true;
    return TRUE;
}

// Only records what was asked for. No font is looked up, so an unknown face name succeeds too.
BOOL CFont::CreateFontW(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                        BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                        BYTE quality, BYTE pitchAndFamily, const WCHAR* faceName)
{
    m_height = height;
    m_width = width;
    m_escapement = escapement;
    m_orientation = orientation;
    m_weight = weight;
    m_italic = italic;
    m_underline = underline;
    m_strikeOut = strikeOut;
    m_charSet = charSet;
    m_outPrecision = outPrecision;
    m_clipPrecision = clipPrecision;
    m_quality = quality;
    m_pitchAndFamily = pitchAndFamily;
    m_faceName = CString(faceName ? faceName : u"");
    m_created = true;
    return TRUE;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    // The colour is kept in the window and not in the CDC, because Paint makes a new CDC for each
    // control each time.
    COLORREF old = m_target ? m_target->bkColor : 0;
    if (m_target)
        m_target->bkColor = color;
    return old;
}

COLORREF CDC::SetTextColor(COLORREF)
{
    return 0;
}
int CDC::SetBkMode(int)
{
    return 0;
}

// ---- message tables

bool CCmdTarget::QxDispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Searched from the end, so of two entries that both match, the one nearer the end is used.
    for (auto it = m_messageMap.rbegin(); it != m_messageMap.rend(); ++it)
    {
        if (it->message != message)
            continue;
        if (message == WM_COMMAND)
        {
            WORD id = LOWORD(wParam);
            // A command entry must match the notification code exactly, while the id may fall
            // anywhere in its range, both bounds included. Ids are compared as 16-bit values.
            if (HIWORD(wParam) != it->code || id < static_cast<WORD>(it->first) ||
                id > static_cast<WORD>(it->last))
                continue;
        }
        // A handled message counts as handled whatever the result is, even 0, and callers then
        // skip the default behaviour.
        result = it->handler(wParam, lParam);
        return true;
    }
    return false;
}

// ---- windows

CWnd::~CWnd()
{
    // The window may outlive this object, so its back pointer is cleared, unless another object
    // has been attached to the window since.
    if (m_hWnd && m_hWnd->wnd == this)
        m_hWnd->wnd = nullptr;
}

void CWnd::QxDestroyWindow()
{
    // Only a window created by this object is torn down. For a control, whose record belongs to
    // its dialog, just the handle is dropped. A second call does nothing more, which lets both
    // DoModal and the destructor call it.
    if (m_qxOwnWindow)
    {
        Destroy(m_qxOwnWindow.get());
        m_qxOwnWindow.reset();
    }
    m_hWnd = nullptr;
}

void CWnd::SetWindowText(const WCHAR* text)
{
    if (!m_hWnd)
        return;
    CString t(text ? text : u"");
    // An edit goes through SetEditText and so sends EN_CHANGE. A combo box ignores the call,
    // because its text follows the selected item.
    if (m_hWnd->kind == QxControlKind::Edit)
        SetEditText(m_hWnd, t);
    else if (m_hWnd->kind != QxControlKind::ComboBox)
        m_hWnd->text = t;
}

void CWnd::GetWindowText(CString& text) const
{
    text = m_hWnd ? m_hWnd->text : CString();
}

int CWnd::GetWindowTextLength() const
{
    return m_hWnd ? m_hWnd->text.GetLength() : 0;
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!m_hWnd)
        return FALSE;
    // Returns whether the window was disabled before, not whether the call worked, so enabling an
    // enabled window gives FALSE.
    BOOL wasDisabled = !m_hWnd->enabled;
    m_hWnd->enabled = enable != FALSE;
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_hWnd && m_hWnd->enabled;
}

BOOL CWnd::ShowWindow(int command)
{
    if (!m_hWnd)
        return FALSE;
    BOOL was = m_hWnd->visible;
    bool show = command != SW_HIDE;
    // WM_SHOWWINDOW goes out only when visibility really changes, and only for dialogs. The return
    // value is the earlier visibility.
    if (show != m_hWnd->visible)
    {
        m_hWnd->visible = show;
        if (m_hWnd->kind == QxControlKind::Dialog)
        {
            LRESULT result = 0;
            QxDispatch(WM_SHOWWINDOW, show, 0, result);
        }
    }
    return was;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_hWnd && m_hWnd->visible;
}

// Returns the object attached to the control or, when there is none, a temporary made on first
// request. The window record owns the temporary and returns the same one each time, so callers
// must not delete it or use it after the dialog is destroyed.
CWnd* CWnd::GetDlgItem(int id) const
{
    HWND w = m_hWnd ? m_hWnd->Child(id) : nullptr;
    if (!w)
        return nullptr;
    if (w->wnd)
        return w->wnd;
    if (!w->temporary)
    {
        // The temporary gets the class that fits the control's kind, so a caller may cast the
        // result to CEdit or CComboBox. The remaining kinds, such as check boxes and group boxes,
        // share CButton.
        switch (w->kind)
        {
        case QxControlKind::Edit:
            w->temporary = std::make_unique<CEdit>();
            break;
        case QxControlKind::ComboBox:
            w->temporary = std::make_unique<CComboBox>();
            break;
        case QxControlKind::Static:
            w->temporary = std::make_unique<CStatic>();
            break;
        default:
            w->temporary = std::make_unique<CButton>();
            break;
        }
        w->temporary->m_hWnd = w;
    }
    return w->temporary.get();
}

void CWnd::SetDlgItemText(int id, const WCHAR* text)
{
    if (CWnd* w = GetDlgItem(id))
        w->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    text.Empty();
    if (CWnd* w = GetDlgItem(id))
        w->GetWindowText(text);
    return text.GetLength();
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    if (CWnd* w = GetDlgItem(id))
        w->SendMessage(BM_SETCHECK, check, 0);
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    CWnd* w = GetDlgItem(id);
    return w ? static_cast<UINT>(w->SendMessage(BM_GETCHECK, 0, 0)) : 0;
}

CWnd* CWnd::GetParent() const
{
    // Null also when the parent window exists but has no object attached.
    return m_hWnd && m_hWnd->parent ? m_hWnd->parent->wnd : nullptr;
}

void CWnd::SetFont(CFont* font, BOOL)
{
    if (m_hWnd)
        m_hWnd->font = font;
}

CFont* CWnd::GetFont() const
{
    return m_hWnd ? m_hWnd->font : nullptr;
}

// Needs no bookkeeping, since RunLoop repaints the innermost dialog after each action.
void CWnd::Invalidate(BOOL) {}

void CWnd::UpdateWindow()
{
    if (m_hWnd && m_hWnd->kind == QxControlKind::Dialog)
        Paint(m_hWnd);
}

BOOL CWnd::RedrawWindow(const void*, void*, UINT flags)
{
    if (flags & (RDW_UPDATENOW | RDW_INVALIDATE))
        UpdateWindow();
    return TRUE;
}

int CWnd::MessageBox(const WCHAR* text, const WCHAR* caption, UINT type)
{
    return MessageBoxW(m_hWnd, text, caption ? caption : u"Error", type);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return 0;
    LRESULT result = 0;
    // The object attached to the window gets the message even when the call came through a
    // temporary, so the handlers of a subclassed control are not bypassed.
    CWnd* target = m_hWnd->wnd ? m_hWnd->wnd : this;
    if (target->QxDispatch(message, wParam, lParam, result))
        return result;
    return DefProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND w = parent && parent->m_hWnd ? parent->m_hWnd->Child(static_cast<int>(id)) : nullptr;
    return w ? Attach(w) : FALSE;
}

BOOL CWnd::Attach(HWND window)
{
    // An object holds one window at a time and must be detached before it takes another. An object
    // attached to the window earlier is not told that it was replaced, which is why DDX_Control
    // clears that object's handle first.
    if (!window || m_hWnd)
        return FALSE;
    m_hWnd = window;
    window->wnd = this;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND w = m_hWnd;
    if (w && w->wnd == this)
        w->wnd = nullptr;
    m_hWnd = nullptr;
    return w;
}

// Runs DoDataExchange in one direction: FALSE loads the controls from the members, TRUE reads them
// back and validates. It returns FALSE as soon as one step has failed; members read before that
// step keep their new values.
BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    // While the controls are filled, their notifications are dropped, so an EN_CHANGE handler does
    // not run on half-loaded data. The earlier lockout is put back rather than cleared, because
    // another window's exchange may be running around this one.
    HWND previous = Rt().lockout;
    Rt().lockout = m_hWnd;
    DoDataExchange(&dx);
    Rt().lockout = previous;
    return !dx.Failed();
}

void CWnd::DoDataExchange(CDataExchange*) {}

void CWnd::OnShowWindow(BOOL, UINT) {}

HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd*, UINT ctlColor)
{
    QxBrush* brush = ctlColor == CTLCOLOR_EDIT ? &g_windowBrush : &g_faceBrush;
    // The text background is set to the brush's own colour, so both agree: white for editable
    // fields and grey for the rest.
    dc->SetBkColor(brush->color);
    return brush;
}

void CWnd::OnChar(UINT ch, UINT repeat, UINT flags)
{
    // The end of the chain for a typed character. An override that calls this lets the character
    // into the edit, and one that returns without calling it swallows the character.
    DefWindowProc(WM_CHAR, ch, static_cast<LPARAM>(repeat | (flags << 16)));
}

int CButton::GetCheck() const
{
    return m_hWnd ? m_hWnd->check : 0;
}
void CButton::SetCheck(int check)
{
    DefProc(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(check), 0);
}

void CEdit::SetLimitText(UINT max)
{
    DefProc(m_hWnd, EM_LIMITTEXT, max, 0);
}
UINT CEdit::GetLimitText() const
{
    return m_hWnd ? static_cast<UINT>(m_hWnd->limit) : 0;
}
void CEdit::SetSel(int start, int end, BOOL)
{
    // Goes through intptr_t so that a start of -1 is still negative when DefProc reads it back.
    DefProc(m_hWnd, EM_SETSEL, static_cast<WPARAM>(static_cast<intptr_t>(start)), end);
}
void CEdit::GetSel(int& start, int& end) const
{
    start = m_hWnd ? m_hWnd->selStart : 0;
    end = m_hWnd ? m_hWnd->selEnd : 0;
}
BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    return static_cast<BOOL>(DefProc(m_hWnd, EM_SETREADONLY, readOnly, 0));
}
void CEdit::ReplaceSel(const WCHAR* text, BOOL)
{
    // Works on a read-only edit as well, since ES_READONLY is tested only for typing and pasting.
    // Text that is too long is cut to the limit, and no EN_CHANGE is sent when nothing fits.
    if (m_hWnd && ReplaceSelection(m_hWnd, text ? text : u"", true))
        Notify(m_hWnd, EN_CHANGE);
}

int CComboBox::GetCurSel() const
{
    return m_hWnd ? m_hWnd->curSel : CB_ERR;
}
int CComboBox::SetCurSel(int select)
{
    return static_cast<int>(
        DefProc(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(static_cast<intptr_t>(select)), 0));
}
int CComboBox::GetCount() const
{
    return m_hWnd ? static_cast<int>(m_hWnd->items.size()) : 0;
}
int CComboBox::AddString(const WCHAR* text)
{
    return static_cast<int>(DefProc(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : u"")));
}
void CComboBox::GetLBText(int index, CString& text) const
{
    // Cleared first, so an index outside the list gives an empty text and not the caller's old
    // one.
    text.Empty();
    if (m_hWnd && index >= 0 && index < static_cast<int>(m_hWnd->items.size()))
        text = m_hWnd->items[static_cast<size_t>(index)];
}
void CComboBox::ResetContent()
{
    DefProc(m_hWnd, CB_RESETCONTENT, 0, 0);
}

// ---- data exchange

void CDataExchange::Fail()
{
    // The user is put back on the control that failed.
    if (!m_failed && m_bEditLastControl && m_pDlgWnd && m_pDlgWnd->m_hWnd)
    {
        // Reached only for the first failure and only when the last control was prepared as an
        // edit. Focus also selects the text, ready to be typed over.
        if (HWND w = m_pDlgWnd->m_hWnd->Child(m_idLastControl))
            Focus(w);
    }
    m_failed = true;
}

HWND CDataExchange::PrepareCtrl(int id)
{
    // Remembered because a validator such as DDV_MaxChars is given only the value. It finds its
    // control through this id, so it has to come directly after the exchange of that control.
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
    // Set after PrepareCtrl, which resets it. Fail and DDV_MaxChars act on the control only when
    // this is true.
    m_bEditLastControl = true;
    return w;
}

void AfxSetWindowText(HWND window, const WCHAR* text)
{
    if (!window)
        return;
    CString t(text ? text : u"");
    // Unchanged text is left alone, so reloading a dialog sends no needless EN_CHANGE and does not
    // move the caret.
    if (window->text == t)
        return;
    if (window->kind == QxControlKind::Edit)
        SetEditText(window, t);
    else
        window->text = t;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // The object is attached during the first exchange. Later exchanges find its handle set and
    // return, so this can stay in a DoDataExchange that runs many times.
    if (dx->Failed() || control.m_hWnd)
        return;
    HWND w = dx->PrepareCtrl(id);
    if (!w)
        return;
    // A temporary handed out before stays a plain view of the same window.
    if (w->wnd)
        w->wnd->m_hWnd = nullptr;
    control.Attach(w);
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    // After a failure the remaining steps do nothing, so the user gets one message and later
    // members keep their values.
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
    // On loading, only 0, 1 and 2 are accepted as states; any other value shows as unchecked.
    if (dx->m_bSaveAndValidate)
        value = w->check;
    else
        DefProc(w, BM_SETCHECK, static_cast<WPARAM>(value >= 0 && value <= 2 ? value : 0), 0);
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars)
{
    if (dx->Failed())
        return;
    // When saving, a text that is too long is reported and fails the exchange. When loading, the
    // same maximum becomes the edit's length limit, so a user normally cannot type past it.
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

// ---- dialogs

CDialog::CDialog(const QxDialogTemplate& dialogTemplate, CWnd* parent)
    : m_template(&dialogTemplate), m_pParentWnd(parent)
{
    ON_COMMAND(IDOK, &CDialog::OnOK);
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel);
}

CDialog::~CDialog()
{
    QxDestroyWindow();
}

// Builds and attaches the window before OnInitDialog runs, so an override can already reach the
// controls, although the dialog is still hidden. Property pages are created through here too, with
// the sheet's window as parent.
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
    // Pushed before the window is created, so that EndDialog called from OnInitDialog finds the
    // frame. The dialog is then never shown and the loop is skipped.
    FramePush push(&frame);
    QxCreate(m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
    if (!frame.ended)
    {
        ShowWindow(SW_SHOW);
        Paint(m_hWnd);
        RunLoop(frame);
    }
    // The window goes away but the object and its data members stay, so the caller can read the
    // results and may run the dialog again.
    QxDestroy();
    return frame.result;
}

void CDialog::EndDialog(int result)
{
    // Only marks the frame. The current handler runs to its end, and the loop stops when it next
    // tests ended. A property page has no frame of its own, so a call on a page changes nothing.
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
    // Failed validation keeps the dialog open with the focus on the offending edit.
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
    // Leaving a page saves and validates it. FALSE keeps the page active and stops both a page
    // change and the sheet's OK.
    return UpdateData(TRUE);
}
// Empty in place of the CDialog versions: the page's data was saved by OnKillActive, and closing
// is up to the sheet.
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
    // The sheet keeps a plain pointer and does not own the page, so the page must live for as long
    // as the sheet uses it. Pages appear in the order in which they were added.
    page->m_pSheet = this;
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
    // Before the sheet has a window, the index is only remembered as the page to start with.
    // Afterwards it is a real switch, which the current page can refuse.
    if (!m_hWnd)
    {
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
    // "Options" becomes "Options Properties" with this style, while an empty title stays empty.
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

// Leaves the current page and shows another. The old page is asked first, so a refusal changes
// nothing. The new page's window is created on its first visit, so a page the user never opens has
// no window, and OK and Cancel skip it.
bool CPropertySheet::QxSwitchTo(int index)
{
    CPropertyPage* next = GetPage(index);
    if (!next)
        return false;
    // Choosing the current page again succeeds at once and does not validate it.
    if (index == m_active)
        return true;
    if (CPropertyPage* old = GetPage(m_active))
    {
        if (!old->OnKillActive())
            return false;
        old->ShowWindow(SW_HIDE);
    }
    if (!next->m_hWnd)
        next->QxCreate(m_hWnd);
    // Set before OnSetActive runs, so a page that asks the sheet for its active page there gets
    // itself.
    m_active = index;
    next->OnSetActive();
    // The Help button exists only if the sheet has PSH_HASHELP; it is then enabled page by page.
    if (HWND help = m_hWnd->Child(ID_HELP))
        help->enabled = (next->m_psp.dwFlags & PSP_HASHELP) != 0;
    next->ShowWindow(SW_SHOW);
    Paint(next->m_hWnd);
    return true;
}

void CPropertySheet::QxPressOK()
{
    // Only the active page is validated here, because the other visited pages were validated when
    // they were left. If it refuses, the sheet stays open and no page receives OnOK.
    CPropertyPage* active = GetActivePage();
    if (active && !active->OnKillActive())
        return;
    for (CPropertyPage* page : m_pages)
    {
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
    QxDialogTemplate buttons{0, nullptr, nullptr, kSheetButtons, std::size(kSheetButtons)};
    m_qxOwnWindow = Build(buttons, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
    m_qxOwnWindow->text = m_strCaption;
    if (m_psh.dwFlags & PSH_NOAPPLYNOW)
        std::erase_if(m_qxOwnWindow->children, [](const auto& c) { return c->id == ID_APPLY_NOW; });
    if (!(m_psh.dwFlags & PSH_HASHELP))
        std::erase_if(m_qxOwnWindow->children, [](const auto& c) { return c->id == ID_HELP; });
    Attach(m_qxOwnWindow.get());
    // With no active page, the first QxSwitchTo has nothing to leave and cannot mistake index 0
    // for the page already shown.
    m_active = -1;
    OnInitDialog();
    m_qxOwnWindow->visible = true;
    // A start page outside the range falls back to the first page.
    int start = m_startPage >= 0 && m_startPage < GetPageCount() ? m_startPage : 0;
    if (GetPageCount() > 0)
        QxSwitchTo(start);
    RunLoop(frame);
    // The pages go before the sheet's window, because their window records refer to it as their
    // parent.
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
    // One answer serves one file dialog. Moving from an optional leaves it holding an emptied
    // value, which would read as a cancel next time, so it has to be reset as well.
    std::optional<CString> answer = std::move(Rt().fileAnswer);
    Rt().fileAnswer.reset();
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
    // Recorded and passed to the driver without waiting. The result is IDOK whatever buttons the
    // type asks for.
    Rt().messageBoxes.push_back({c, t, type});
    if (Rt().driver)
        Rt().driver->OnMessageBox(c, t);
    return IDOK;
}

int AfxMessageBox(const WCHAR* text, UINT type)
{
    CWinApp* app = AfxGetApp();
    return MessageBoxW(nullptr, text, app && app->m_pszAppName ? app->m_pszAppName : u"", type);
}

// ---- the driver seam

IQxDialogDriver* QxSetDialogDriver(IQxDialogDriver* driver)
{
    // Returns the previous driver so that a caller can put it back. Only the pointer is kept, so
    // the driver must outlive its use here.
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
    // Also drops a file answer that nobody used, so it cannot serve a later dialog.
    Rt().fileAnswer.reset();
}

CWnd* QxInnermostDialog()
{
    return TargetOf(Innermost());
}

CPropertySheet* QxOpenSheet()
{
    // Finds the innermost sheet even when an ordinary dialog is open on top of it.
    for (auto it = Rt().frames.rbegin(); it != Rt().frames.rend(); ++it)
    {
        if ((*it)->sheet)
            return (*it)->sheet;
    }
    return nullptr;
}

// Writes one line per control: id, kind, enabled or not, state and quoted text, for example 1001
// check enabled 1 "Bold". The state is the check mark or the selected index, and a dash for other
// kinds. Hidden controls are listed too, without a mark.
std::string QxDescribeControls(HWND dialog)
{
    std::string out;
    if (!dialog)
        return out;
    for (const auto& c : dialog->children)
    {
        std::string state = "-";
        CString text = c->text;
        if (c->kind == QxControlKind::CheckBox || c->kind == QxControlKind::RadioButton)
            state = std::to_string(c->check);
        else if (c->kind == QxControlKind::ComboBox)
        {
            state = std::to_string(c->curSel);
            text = c->curSel >= 0 ? c->items[static_cast<size_t>(c->curSel)] : CString();
        }
        out += std::to_string(c->id) + " " + KindName(c->kind) + " " + (c->enabled ? "enabled" : "disabled") +
               " " + state + " \"" + Escape(text) + "\"\n";
    }
    return out;
}

// Carries out one user action on the innermost dialog or on the active page of a sheet. An action
// that cannot be done becomes a note to the driver, and the dialog carries on, so a script can
// test that something is disabled.
void QxExecuteDialogAction(const QxDialogAction& action)
{
    Frame* frame = Innermost();
    CWnd* target = TargetOf(frame);
    if (!frame || !target || !target->m_hWnd)
    {
        Note("no dialog is open");
        return;
    }
    auto control = [&](bool sheetButtons) -> HWND
    {
        // The page's own controls come first, then the sheet's buttons if the caller allows them.
        // Only Click does, so the other actions cannot reach OK or Apply.
        HWND w = target->m_hWnd->Child(action.id);
        if (!w && sheetButtons && frame->sheet && frame->sheet->m_hWnd)
            w = frame->sheet->m_hWnd->Child(action.id);
        if (!w)
        {
            Note("control " + std::to_string(action.id) + ": no such control here");
            return nullptr;
        }
        // A user cannot operate a hidden or disabled control, so neither can a script.
        if (!w->visible || !w->enabled)
        {
            Note("control " + std::to_string(action.id) + ": " + (w->visible ? "disabled" : "hidden") +
                 ", nothing done");
            return nullptr;
        }
        return w;
    };
    auto edit = [&]() -> HWND
    {
        HWND w = control(false);
        if (w && w->kind != QxControlKind::Edit)
        {
            Note("control " + std::to_string(action.id) + ": not an edit");
            return nullptr;
        }
        return w;
    };
    switch (action.kind)
    {
    case QxDialogAction::Page:
        if (!frame->sheet)
            Note("page: no property sheet here");
        else if (action.id < 0 || action.id >= frame->sheet->GetPageCount())
            Note("page " + std::to_string(action.id) + ": no such page");
        else if (!frame->sheet->QxSwitchTo(action.id))
            Note("page " + std::to_string(action.id) + ": the current page cannot be left");
        return;
    case QxDialogAction::Click:
        if (HWND w = control(true))
        {
            if (IsButtonKind(w->kind))
                Click(w);
            else
                Note("control " + std::to_string(action.id) + ": not a button");
        }
        return;
    case QxDialogAction::Type:
        if (HWND w = edit())
        {
            Focus(w);
            for (WCHAR ch : action.text)
            {
                // A handler may close the dialog in the middle of the text, and the remaining
                // characters are then dropped. Frame and window are still valid here, since
                // DoModal destroys the window only after the loop has returned.
                if (frame->ended)
                    break;
                SendChar(w, ch);
            }
        }
        return;
    case QxDialogAction::Paste:
        if (HWND w = edit())
        {
            Focus(w);
            Rt().clipboard = CString(action.text);
            LRESULT result = 0;
            if (!(w->wnd && w->wnd->QxDispatch(WM_PASTE, 0, 0, result)))
                DefProc(w, WM_PASTE, 0, 0);
        }
        return;
    case QxDialogAction::Key:
        if (HWND w = edit())
        {
            // Focus selects the whole text, so it is taken only on arrival. Further keys act at
            // the caret: after typing "abc", a backspace key leaves "ab".
            if (Rt().focus != w)
                Focus(w);
            SendChar(w, static_cast<WCHAR>(action.number));
        }
        return;
    case QxDialogAction::Select:
        if (HWND w = control(false))
        {
            if (w->kind != QxControlKind::ComboBox)
                Note("control " + std::to_string(action.id) + ": not a list");
            else if (action.number < 0 || action.number >= static_cast<int>(w->items.size()))
                Note("control " + std::to_string(action.id) + ": no item " + std::to_string(action.number));
            else
            {
                // DefProc changes the selection silently, so the notification a user's choice
                // would cause is sent here, even when the same item is chosen again.
                DefProc(w, CB_SETCURSEL, static_cast<WPARAM>(action.number), 0);
                Notify(w, CBN_SELCHANGE);
            }
        }
        return;
    case QxDialogAction::File:
        // Kept for the next file dialog, so this action has to come before the click that opens
        // it.
        Rt().fileAnswer = CString(action.text);
        return;
    case QxDialogAction::FileCancel:
        Rt().fileAnswer = CString();
        return;
    case QxDialogAction::Help:
    {
        HELPINFO info{sizeof(HELPINFO), 1, Rt().focus ? Rt().focus->id : 0, Rt().focus};
        // Climbs from the page or dialog through its parents until one handles WM_HELP, so a sheet
        // can answer for its pages.
        for (HWND w = target->m_hWnd; w; w = w->parent)
        {
            LRESULT result = 0;
            if (w->wnd && w->wnd->QxDispatch(WM_HELP, 0, reinterpret_cast<LPARAM>(&info), result))
                return;
        }
        Note("help: nothing here answers F1");
        return;
    }
    case QxDialogAction::Show:
        if (Rt().driver)
            Rt().driver->OnShow(QxDescribeControls(target->m_hWnd));
        return;
    case QxDialogAction::Ok:
        PressOK(frame);
        return;
    case QxDialogAction::Cancel:
        PressCancel(frame);
        return;
    }
}

// ---- scripts

namespace
{
bool ParseInt(std::string_view text, int base, int& value)
{
    // A sign is not a digit, so negative numbers are refused. On failure the caller's value stays
    // as it was.
    if (text.empty() || text.size() > 9)
        return false;
    int v = 0;
    for (char c : text)
    {
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : 99;
        if (d >= base)
            return false;
        v = v * base + d;
    }
    value = v;
    return true;
}

// Cuts off the text up to the first space and removes just that one space. Further spaces stay in
// the rest, so typed text can begin with a space, while a doubled space before a number gives an
// empty word and an error.
std::string_view NextWord(std::string_view& rest)
{
    size_t space = rest.find(' ');
    std::string_view word = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    return word;
}
} // namespace

// Reads one line: a verb, then its arguments, separated by single spaces. On failure error says
// why, and action may be partly filled, so callers should use it only after true.
bool QxParseDialogAction(std::string_view line, QxDialogAction& action, std::string& error)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    std::string_view rest = line;
    std::string_view verb = NextWord(rest);
    action = QxDialogAction();
    auto number = [&](int base, int& out, const char* what)
    {
        std::string_view word = NextWord(rest);
        if (!ParseInt(word, base, out))
        {
            error = std::string(verb) + ": \"" + std::string(word) + "\" is not " + what;
            return false;
        }
        return true;
    };
    auto noMore = [&]
    {
        if (rest.empty())
            return true;
        error = std::string(verb) + ": unexpected \"" + std::string(rest) + "\"";
        return false;
    };
    struct Simple
    {
        const char* name;
        QxDialogAction::Kind kind;
    };
    for (Simple s : {Simple{"help", QxDialogAction::Help}, Simple{"show", QxDialogAction::Show},
                     Simple{"ok", QxDialogAction::Ok}, Simple{"cancel", QxDialogAction::Cancel}})
    {
        if (verb == s.name)
        {
            action.kind = s.kind;
            return noMore();
        }
    }
    if (verb == "page")
    {
        action.kind = QxDialogAction::Page;
        return number(10, action.id, "a page number") && noMore();
    }
    if (verb == "click")
    {
        action.kind = QxDialogAction::Click;
        return number(10, action.id, "a control id") && noMore();
    }
    if (verb == "type" || verb == "paste")
    {
        action.kind = verb == "type" ? QxDialogAction::Type : QxDialogAction::Paste;
        if (!number(10, action.id, "a control id"))
            return false;
        // The rest of the line is taken as it stands, spaces included. It may be empty: type then
        // only moves the focus, and paste deletes the selected text.
        action.text = Utf8ToUtf16(rest);
        return true;
    }
    if (verb == "key")
    {
        action.kind = QxDialogAction::Key;
        // The id is decimal but the key code is hexadecimal: "key 1001 41" sends 0x41, the letter
        // A, and "key 1001 8" a backspace.
        return number(10, action.id, "a control id") && number(16, action.number, "a key code") && noMore();
    }
    if (verb == "select")
    {
        action.kind = QxDialogAction::Select;
        return number(10, action.id, "a control id") && number(10, action.number, "an item number") &&
               noMore();
    }
    if (verb == "file")
    {
        if (rest.empty())
        {
            error = "file: no path";
            return false;
        }
        // The single word cancel is taken as the user's refusal, so a file of that name needs some
        // path in front of it.
        action.kind = rest == "cancel" ? QxDialogAction::FileCancel : QxDialogAction::File;
        action.text = Utf8ToUtf16(rest);
        return true;
    }
    error = "\"" + std::string(verb) + "\" is no action";
    return false;
}

QxScriptDialogDriver::QxScriptDialogDriver(std::FILE* stream) : m_stream(stream) {}

QxScriptDialogDriver::QxScriptDialogDriver(std::string_view script)
{
    AddLines(script);
}

void QxScriptDialogDriver::AddLines(std::string_view script)
{
    while (!script.empty())
    {
        // A last line without a newline is still added, and a newline at the very end adds no
        // empty step.
        size_t end = script.find('\n');
        m_steps.push_back({std::string(script.substr(0, end)), nullptr});
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
    }
}

void QxScriptDialogDriver::AddStep(std::function<void()> step)
{
    // Code steps share the queue with script lines and run in order between them, without counting
    // as actions.
    m_steps.push_back({{}, std::move(step)});
}

// Takes queued steps first and then lines from the stream. Blank lines and comments are skipped,
// and a line that does not parse becomes a note and the next one is tried. False means that
// nothing is left, upon which RunLoop cancels the dialog.
bool QxScriptDialogDriver::NextAction(QxDialogAction& action)
{
    while (true)
    {
        std::string line;
        if (m_next < m_steps.size())
        {
            // The position moves on before the step runs, so a step that opens a dialog, whose
            // loop calls NextAction again, continues with the following step instead of repeating
            // itself.
            Step& step = m_steps[m_next++];
            if (step.code)
            {
                step.code();
                continue;
            }
            line = step.line;
        }
        else if (m_stream)
        {
            char buf[4096];
            bool got = false;
            // A line longer than the buffer arrives in pieces, which are joined until its newline.
            // A last line without one is accepted too.
            while (std::fgets(buf, sizeof buf, m_stream))
            {
                got = true;
                line += buf;
                if (!line.empty() && line.back() == '\n')
                    break;
            }
            if (!got)
                return false;
        }
        else
            return false;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::string error;
        if (QxParseDialogAction(std::string_view(line).substr(first), action, error))
            return true;
        OnNote(error);
    }
}

void QxScriptDialogDriver::OnMessageBox(const CString& caption, const CString& text)
{
    std::string line = Utf16ToUtf8(caption.Str()) + ": " + Utf16ToUtf8(text.Str());
    // Kept whether or not echo is on, so callers can look at the messages afterwards.
    messages.push_back(line);
    if (echo)
        std::fprintf(stderr, "message: %s\n", line.c_str());
}

void QxScriptDialogDriver::OnShow(const std::string& listing)
{
    shows.push_back(listing);
    if (echo)
    {
        // Listings go to standard output, while messages and notes go to standard error. The flush
        // lets a program reading the other end of a pipe see the listing before it sends the next
        // action.
        std::fwrite(listing.data(), 1, listing.size(), stdout);
        std::fflush(stdout);
    }
}

void QxScriptDialogDriver::OnNote(const std::string& text)
{
    notes.push_back(text);
    if (echo)
        std::fprintf(stderr, "lahost: %s\n", text.c_str());
}
