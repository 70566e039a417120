// The window side of the class library's dialog classes: messages and styles, dialog
// templates, GDI objects, window records, the controls, and the message tables.
// Headless: windows are records of what the user would see.
#pragma once

#include "afx.h"
#include "cstring.h"
#include "wintypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// ---- messages, notifications, styles

constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CTLCOLOR = 0x0019; // the class library's single colour request
constexpr UINT WM_FONTCHANGE = 0x001D;
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_RESETCONTENT = 0x014B;

constexpr UINT BN_CLICKED = 0;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT EN_CHANGE = 0x0300;

constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int CB_ERR = -1;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDC_STATIC = -1;
constexpr int ID_APPLY_NOW = 0x3021;
constexpr int ID_HELP = 0xE146;

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONEXCLAMATION = 0x30;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_STATIC = 6;

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ALLCHILDREN = 0x0080;

constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD CBS_SORT = 0x0100;

constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

constexpr DWORD PSH_PROPTITLE = 0x00000001;
constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
constexpr DWORD PSH_HASHELP = 0x00000200;
constexpr DWORD PSP_HASHELP = 0x00000020;

constexpr WCHAR VK_BACK = 0x08;

struct HELPINFO
{
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HWND hItemHandle;
};

// ---- dialog templates: data, one set per deliverable

enum class QxControlKind
{
    Dialog,
    Edit,
    PushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    Static,
    ComboBox, // drop-down list
};

struct QxControlTemplate
{
    QxControlKind kind;
    int id;
    const WCHAR* text;
    DWORD style = 0;              // WS_GROUP starts a radio group; CBS_SORT, ES_READONLY, WS_DISABLED
    const WCHAR* items = nullptr; // drop-down list items, separated by '|'
};

struct QxDialogTemplate
{
    UINT id;
    const WCHAR* caption;
    const WCHAR* font;
    const QxControlTemplate* controls;
    size_t controlCount;
};

template <size_t N>
constexpr QxDialogTemplate QxMakeDialogTemplate(UINT id, const WCHAR* caption, const WCHAR* font,
                                                const QxControlTemplate (&controls)[N])
{
    return {id, caption, font, controls, N};
}

// ---- GDI objects, recorded

class CWnd;
class CFont;

struct QxBrush
{
    COLORREF color;
};
typedef QxBrush* HBRUSH;

class QX_PLATFORM_API CBrush
{
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    COLORREF GetColor() const { return m_brush.color; }
    operator HBRUSH() { return m_created ? &m_brush : nullptr; }
    HBRUSH GetSafeHandle() { return *this; }

private:
    QxBrush m_brush{0};
    bool m_created = false;
};

class QX_PLATFORM_API CFont
{
public:
    BOOL CreateFontW(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                     BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                     BYTE quality, BYTE pitchAndFamily, const WCHAR* faceName);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, const WCHAR* faceName)
    {
        return CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                           charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName);
    }
    bool IsCreated() const { return m_created; }

    // What the font was made of (for tests).
    CString m_faceName;
    int m_height = 0, m_width = 0, m_escapement = 0, m_orientation = 0, m_weight = 0;
    BYTE m_italic = 0, m_underline = 0, m_strikeOut = 0, m_charSet = 0, m_outPrecision = 0,
         m_clipPrecision = 0, m_quality = 0, m_pitchAndFamily = 0;

private:
    bool m_created = false;
};

// A device context handed to a colour request; it records what the window asks for.
class QX_PLATFORM_API CDC
{
public:
    explicit CDC(HWND target) : m_target(target) {}
    COLORREF SetBkColor(COLORREF color);
    COLORREF SetTextColor(COLORREF color);
    int SetBkMode(int mode);

private:
    HWND m_target;
};

// ---- windows

// A window: a record of what the user would see. Controls belong to their dialog's record.
struct QX_PLATFORM_API HWND__
{
    QxControlKind kind = QxControlKind::Dialog;
    int id = 0;
    DWORD style = 0;
    CString text;
    bool enabled = true;
    bool visible = true;
    int check = 0;
    std::vector<CString> items;
    int curSel = -1;
    int limit = 0x7FFFFFFE;
    int selStart = 0, selEnd = 0;
    HWND parent = nullptr;
    std::vector<std::unique_ptr<HWND__>> children;
    CWnd* wnd = nullptr;             // the object attached to this window, if any
    std::unique_ptr<CWnd> temporary; // what GetDlgItem hands out for a window nobody attached
    CFont* font = nullptr;
    const QxDialogTemplate* source = nullptr; // what a dialog's window was made from
    // The last colour request's answers (for tests).
    bool colourAsked = false;
    UINT colourType = 0;
    COLORREF bkColor = 0;
    COLORREF brushColor = 0;
    unsigned paintCount = 0;

    HWND__();
    ~HWND__();
    HWND__(const HWND__&) = delete;
    HWND__& operator=(const HWND__&) = delete;
    // The first child with the id, or null.
    HWND Child(int controlId) const;
    // For each child in order, the first child with its id: itself, unless one before has it.
    const HWND* FirstChildrenOfIds() const;

private:
    // Whether the children changed in number or place since they were indexed: one test for
    // both, as every lookup asks.
    bool IndexIsStale() const
    {
        return ((m_childIndexCount ^ children.size()) | (reinterpret_cast<uintptr_t>(m_childIndexOf) ^
                                                         reinterpret_cast<uintptr_t>(children.data()))) != 0;
    }
    void IndexChildren() const;
    // The children by id and place, for Child when their ids lie far apart; the index is made
    // again when the children change in number or place.
    mutable std::vector<std::pair<int, size_t>> m_childIndex;
    mutable size_t m_childIndexCount = 0;
    mutable const void* m_childIndexOf = nullptr;
    // When the ids lie close together, each id's first child (its place plus one, 0 for none)
    // from m_childLowestId on: a lookup is then one load, not a search.
    mutable std::unique_ptr<uint32_t[]> m_childById;
    mutable size_t m_childByIdSize = 0;
    mutable int m_childLowestId = 0;
    mutable bool m_childByIdUsed = false;
    // The first static text (its place plus one, 0 for none).
    mutable uint32_t m_firstStatic = 0;
    // Each child's first of its id, in the children's order.
    mutable std::unique_ptr<HWND[]> m_firstOfPlace;
};

class CDataExchange;
class CCmdTarget;

struct QxCtlColorRequest
{
    CDC* dc;
    CWnd* wnd;
    UINT type;
};

struct QxMessageEntry
{
    UINT message;
    UINT code; // notification code for WM_COMMAND
    int first, last;
    std::function<LRESULT(WPARAM, LPARAM)> handler;
};

class QX_PLATFORM_API CCmdTarget
{
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // The handlers of this object; derived classes add theirs after their bases', and the
    // latest entry for a message wins.
    void QxAddMessageEntry(QxMessageEntry entry) { m_messageMap.push_back(std::move(entry)); }
    bool QxDispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The entry QxDispatch calls for a message other than WM_COMMAND; null when there is none.
    const QxMessageEntry* QxEntryFor(UINT message) const;

private:
    std::vector<QxMessageEntry> m_messageMap;
};

class QX_PLATFORM_API CWnd : public CCmdTarget
{
public:
    CWnd() = default;
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }

    int GetDlgCtrlID() const { return m_hWnd ? m_hWnd->id : 0; }
    void SetWindowText(const WCHAR* text);
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    CWnd* GetDlgItem(int id) const;
    void SetDlgItemText(int id, const WCHAR* text);
    int GetDlgItemText(int id, CString& text) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    CWnd* GetParent() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(const void* rect = nullptr, void* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    int MessageBox(const WCHAR* text, const WCHAR* caption = nullptr, UINT type = MB_OK);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // The window's own behaviour, below any handler of the attached object.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    BOOL Attach(HWND window);
    HWND Detach();

    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* dx);

    // Default processing of the messages the pages handle.
    void OnShowWindow(BOOL show, UINT status);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void OnChar(UINT ch, UINT repeat, UINT flags);

protected:
    // The window this object made (a dialog's or a sheet's), destroyed with QxDestroyWindow.
    std::unique_ptr<HWND__> m_qxOwnWindow;
    void QxDestroyWindow();
};

class QX_PLATFORM_API CStatic : public CWnd
{
};

class QX_PLATFORM_API CButton : public CWnd
{
public:
    int GetCheck() const;
    void SetCheck(int check);
};

class QX_PLATFORM_API CEdit : public CWnd
{
public:
    void SetLimitText(UINT max);
    void LimitText(int max = 0) { SetLimitText(static_cast<UINT>(max)); }
    UINT GetLimitText() const;
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    void ReplaceSel(const WCHAR* text, BOOL canUndo = FALSE);
};

class QX_PLATFORM_API CComboBox : public CWnd
{
public:
    int GetCurSel() const;
    int SetCurSel(int select);
    int GetCount() const;
    int AddString(const WCHAR* text);
    void GetLBText(int index, CString& text) const;
    void ResetContent();
};

// ---- message-table entries (used in constructors, like the class library's macros)

template <typename T> void QxOnCommand(T* self, UINT code, int first, int last, void (T::*fn)())
{
    self->QxAddMessageEntry({WM_COMMAND, code, first, last,
                             [self, fn](WPARAM, LPARAM) -> LRESULT
                             {
                                 (self->*fn)();
                                 return 0;
                             }});
}
template <typename T> void QxOnCommandRange(T* self, UINT code, int first, int last, void (T::*fn)(UINT))
{
    self->QxAddMessageEntry({WM_COMMAND, code, first, last,
                             [self, fn](WPARAM w, LPARAM) -> LRESULT
                             {
                                 (self->*fn)(LOWORD(w));
                                 return 0;
                             }});
}
template <typename T, typename C> void QxOnChar(T* self, void (C::*fn)(UINT, UINT, UINT))
{
    self->QxAddMessageEntry({WM_CHAR, 0, 0, 0,
                             [self, fn](WPARAM w, LPARAM l) -> LRESULT
                             {
                                 (self->*fn)(static_cast<UINT>(w), static_cast<UINT>(l & 0xFFFF),
                                             static_cast<UINT>((l >> 16) & 0xFFFF));
                                 return 0;
                             }});
}
template <typename T, typename C> void QxOnShowWindow(T* self, void (C::*fn)(BOOL, UINT))
{
    self->QxAddMessageEntry({WM_SHOWWINDOW, 0, 0, 0,
                             [self, fn](WPARAM w, LPARAM l) -> LRESULT
                             {
                                 (self->*fn)(static_cast<BOOL>(w), static_cast<UINT>(l));
                                 return 0;
                             }});
}
template <typename T, typename C> void QxOnCtlColor(T* self, HBRUSH (C::*fn)(CDC*, CWnd*, UINT))
{
    self->QxAddMessageEntry({WM_CTLCOLOR, 0, 0, 0,
                             [self, fn](WPARAM, LPARAM l) -> LRESULT
                             {
                                 auto* r = reinterpret_cast<QxCtlColorRequest*>(l);
                                 return reinterpret_cast<LRESULT>((self->*fn)(r->dc, r->wnd, r->type));
                             }});
}
template <typename T, typename C> void QxOnHelpInfo(T* self, BOOL (C::*fn)(HELPINFO*))
{
    self->QxAddMessageEntry({WM_HELP, 0, 0, 0, [self, fn](WPARAM, LPARAM l) -> LRESULT {
                                 return (self->*fn)(reinterpret_cast<HELPINFO*>(l));
                             }});
}

#define QX_THIS_CLASS std::remove_pointer_t<decltype(this)>
#define ON_BN_CLICKED(id, fn) QxOnCommand(this, BN_CLICKED, (id), (id), fn)
#define ON_COMMAND(id, fn) QxOnCommand(this, BN_CLICKED, (id), (id), fn)
#define ON_EN_CHANGE(id, fn) QxOnCommand(this, EN_CHANGE, (id), (id), fn)
#define ON_CBN_SELCHANGE(id, fn) QxOnCommand(this, CBN_SELCHANGE, (id), (id), fn)
#define ON_CONTROL_RANGE(code, first, last, fn) QxOnCommandRange(this, (code), (first), (last), fn)
#define ON_WM_CHAR() QxOnChar(this, &QX_THIS_CLASS::OnChar)
#define ON_WM_SHOWWINDOW() QxOnShowWindow(this, &QX_THIS_CLASS::OnShowWindow)
#define ON_WM_CTLCOLOR() QxOnCtlColor(this, &QX_THIS_CLASS::OnCtlColor)
#define ON_WM_HELPINFO() QxOnHelpInfo(this, &QX_THIS_CLASS::OnHelpInfo)
