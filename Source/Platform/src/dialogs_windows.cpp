// The headless windows: their records, GDI objects, message tables, the controls' own behaviour
// and the window operations the pages call.
#include "dialogs_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>

namespace qxdlg
{

// ---- the state of open dialogs, and the controls' own behaviour

Runtime& Rt()
{
    static Runtime runtime;
    return runtime;
}

namespace
{
// Kept for the whole run of the program, because OnCtlColor hands out their addresses as brush
// handles.
QxBrush g_windowBrush{RGB(0xFF, 0xFF, 0xFF)};
QxBrush g_faceBrush{RGB(0xF0, 0xF0, 0xF0)};

bool IsEdit(HWND w)
{
    return w && w->kind == QxControlKind::Edit;
}
} // namespace

void Note(const std::string& text)
{
    if (Rt().driver)
        Rt().driver->OnNote(text);
}

bool IsButtonKind(QxControlKind k)
{
    return k == QxControlKind::PushButton || k == QxControlKind::CheckBox || k == QxControlKind::RadioButton;
}

void Notify(HWND control, UINT code)
{
    HWND parent = control->parent;
    // Without an object on the parent nobody can handle the message. The lockout matches this one
    // parent, so controls of other dialogs still notify during its exchange.
    if (!parent || !parent->wnd || Rt().lockout == parent)
        return;
    LRESULT result = 0;
    // Packed as WM_COMMAND expects: the id in the low 16 bits, the code above. Id 1001 with code
    // 0x300 gives 0x030003E9, which QxDispatch takes apart again.
    WPARAM w = static_cast<WPARAM>(static_cast<WORD>(control->id)) | (static_cast<WPARAM>(code) << 16);
    parent->wnd->QxDispatch(WM_COMMAND, w, reinterpret_cast<LPARAM>(control), result);
}

void SetEditText(HWND w, const CString& text)
{
    // Neither the length limit nor the read-only style is tested here: typing and pasting check
    // them, text set by the program does not.
    w->text = text;
    w->selStart = w->selEnd = 0;
    Notify(w, EN_CHANGE);
}

bool ReplaceSelection(HWND w, std::u16string_view insert, bool truncate)
{
    // A selection set backwards, such as 3 to 1, has selStart above selEnd, so both are put in
    // order, then held inside the text, which may have become shorter since.
    int start = std::min(w->selStart, w->selEnd), end = std::max(w->selStart, w->selEnd);
    start = std::clamp(start, 0, w->text.GetLength());
    end = std::clamp(end, start, w->text.GetLength());
    // The selected characters give their room back: with a limit of 10 and 8 characters of which 3
    // are selected, 5 may go in. A 7-character insert is then cut to 5, or refused whole when
    // truncate is false.
    int room = w->limit - (w->text.GetLength() - (end - start));
    if (room < static_cast<int>(insert.size()))
    {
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

namespace
{
// A typed character in an edit: backspace, or a printable character, within the length limit.
void EditChar(HWND w, WCHAR ch)
{
    if (!IsEdit(w) || (w->style & ES_READONLY))
        return;
    if (ch == VK_BACK)
    {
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
            return;
        Notify(w, EN_CHANGE);
        return;
    }
    if (ch < 0x20)
        return;
    std::u16string one(1, ch);
    // EN_CHANGE goes out only if the character went in, so an edit that is full stays silent.
    if (ReplaceSelection(w, one, false))
        Notify(w, EN_CHANGE);
}
} // namespace

LRESULT DefProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Several control methods pass m_hWnd on without testing it, so an object without a window
    // gets 0 here.
    if (!w)
        return 0;
    switch (message)
    {
    case WM_CHAR:
        EditChar(w, static_cast<WCHAR>(wParam));
        return 0;
    case WM_PASTE:
        if (!IsEdit(w) || (w->style & ES_READONLY))
            return 0;
        // A paste too long for the limit is cut to the room left, whereas a typed character is
        // refused.
        if (ReplaceSelection(w, Rt().clipboard.Str(), true))
            Notify(w, EN_CHANGE);
        return 0;
    case EM_SETSEL:
    {
        int len = w->text.GetLength();
        // wParam is unsigned, so a -1 passed in it is recovered through intptr_t. On a text of 5
        // characters, 0 and -1 select 0 to 5, while a start of -1 puts the caret at 5.
        int s = static_cast<int>(static_cast<intptr_t>(wParam)), e = static_cast<int>(lParam);
        if (s < 0)
        {
            w->selStart = w->selEnd = len;
            return 0;
        }
        if (e < 0 || e > len)
            e = len;
        w->selStart = std::min(s, len);
        w->selEnd = e;
        return 0;
    }
    case EM_GETSEL:
        return static_cast<LRESULT>((w->selStart & 0xFFFF) | (w->selEnd << 16));
    case EM_LIMITTEXT:
        // Zero lifts the limit. Text already longer than a new limit is not cut.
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
        // Stores the state and nothing else: the other radio buttons of the group keep theirs and
        // no notification goes out, both of which are Click's work.
        w->check = static_cast<int>(wParam);
        return 0;
    case CB_GETCURSEL:
        return w->curSel;
    case CB_SETCURSEL:
    {
        int i = static_cast<int>(static_cast<intptr_t>(wParam));
        // An index out of range is also how a caller clears the choice, so CB_ERR comes back for
        // -1 too.
        if (i < 0 || i >= static_cast<int>(w->items.size()))
        {
            w->curSel = -1;
            w->text.Empty();
            return CB_ERR;
        }
        w->curSel = i;
        // The text follows the chosen item, so GetWindowText on a list gives the selection.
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
            // Steps over equal items as well, so a duplicate goes behind those already there and
            // the order of adding is kept among them.
            while (at < w->items.size() && w->items[at].CompareNoCase(item) <= 0)
                ++at;
        }
        w->items.insert(w->items.begin() + static_cast<ptrdiff_t>(at), item);
        // Keeps the same item chosen when one is put in at or before it: a choice of 2 with an
        // insert at 1 becomes 3. With no choice, -1 stays below every position.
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

void SendChar(HWND w, WCHAR ch)
{
    LRESULT result = 0;
    // A handler that wants the ordinary effect has to pass the character on, as CWnd::OnChar does;
    // DefProc is not called after it.
    if (w->wnd && w->wnd->QxDispatch(WM_CHAR, ch, 1, result))
        return;
    DefProc(w, WM_CHAR, ch, 1);
}

void Focus(HWND w)
{
    Rt().focus = w;
    w->selStart = 0;
    w->selEnd = w->text.GetLength();
}

// Only cuts links and does not free the window; its owner does that afterwards. Objects that still
// pointed at it then see a null m_hWnd instead of a freed window.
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

namespace
{
// The items of a list as adding them one by one leaves them: unsorted, each goes last; a sorted
// list finds each one's place.
std::vector<CString> SplitItems(std::u16string_view all, bool sorted)
{
    // A scratch window, used so that DefProc's own CB_ADDSTRING does the sorting and the result
    // cannot differ from adding the items at run time.
    HWND__ list;
    list.style = sorted ? CBS_SORT : 0;
    list.items.reserve(static_cast<size_t>(std::count(all.begin(), all.end(), u'|')) + 1);
    while (true)
    {
        size_t bar = all.find(u'|');
        std::u16string_view item = all.substr(0, bar);
        if (sorted)
        {
            // CB_ADDSTRING reads up to a terminator, which a piece in the middle of the text
            // lacks.
            const std::u16string copy(item);
            DefProc(&list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(copy.c_str()));
        }
        else
            list.items.emplace_back(item);
        // Tested after adding, so the piece behind the last bar counts as well: a|b gives two
        // items, and a|b| a third, empty one.
        if (bar == std::u16string_view::npos)
            break;
        all.remove_prefix(bar + 1);
    }
    return std::move(list.items);
}

// A template is constant, and its lists are split and sorted once per process, not each time a
// dialog opens. Kept by their text: a template's address may serve another after an unload.
struct ItemsKey
{
    std::u16string text;
    bool sorted;
};
struct ItemsKeyView
{
    std::u16string_view text;
    bool sorted;
};
struct ItemsHash
{
    using is_transparent = void;
    // Both overloads must agree for equal keys, so the stored key is hashed through its view. With
    // the transparent tags a lookup needs no string built for it.
    size_t operator()(const ItemsKeyView& k) const
    {
        return std::hash<std::u16string_view>()(k.text) ^ k.sorted;
    }
    size_t operator()(const ItemsKey& k) const { return (*this)(ItemsKeyView{k.text, k.sorted}); }
};
struct ItemsEqual
{
    using is_transparent = void;
    static ItemsKeyView View(const ItemsKey& k) { return {k.text, k.sorted}; }
    static ItemsKeyView View(const ItemsKeyView& k) { return k; }
    // Compared in one call, not a character at a time.
    template <typename A, typename B> bool operator()(const A& a, const B& b) const
    {
        const ItemsKeyView x = View(a), y = View(b);
        return x.sorted == y.sorted && x.text.size() == y.text.size() &&
               std::memcmp(x.text.data(), y.text.data(), x.text.size() * sizeof(char16_t)) == 0;
    }
};

const std::vector<CString>& ListItems(const WCHAR* items, bool sorted)
{
    static std::unordered_map<ItemsKey, std::vector<CString>, ItemsHash, ItemsEqual> lists;
    const ItemsKeyView key{items, sorted};
    auto found = lists.find(key);
    if (found == lists.end())
        found = lists.emplace(ItemsKey{std::u16string(key.text), sorted}, SplitItems(key.text, sorted)).first;
    // References into an unordered_map outlast rehashing and nothing is erased here, so Build may
    // keep the address between calls.
    return found->second;
}
} // namespace

std::unique_ptr<HWND__> Build(const QxDialogTemplate& t, HWND parent)
{
    auto dialog = std::make_unique<HWND__>();
    dialog->kind = QxControlKind::Dialog;
    dialog->id = static_cast<int>(t.id);
    dialog->text = CString(t.caption ? t.caption : u"");
    dialog->visible = false;
    dialog->parent = parent;
    dialog->source = &t;
    dialog->children.reserve(t.controlCount);
    // Lists of one template often share their items' text: its lookup is made once for them.
    const WCHAR* lastItems = nullptr;
    bool lastSorted = false;
    const std::vector<CString>* lastList = nullptr;
    for (size_t i = 0; i < t.controlCount; ++i)
    {
        const QxControlTemplate& c = t.controls[i];
        auto w = std::make_unique<HWND__>();
        w->kind = c.kind;
        w->id = c.id;
        w->style = c.style;
        w->enabled = !(c.style & WS_DISABLED);
        w->parent = dialog.get();
        // A list's text stands for its chosen item, and nothing is chosen yet.
        if (c.kind != QxControlKind::ComboBox && c.text)
            w->text = c.text;
        if (c.items)
        {
            const bool sorted = (w->style & CBS_SORT) != 0;
            // Comparing the addresses is enough for this shortcut: a different address with the
            // same text only costs another lookup in ListItems.
            if (c.items != lastItems || sorted != lastSorted)
            {
                lastList = &ListItems(c.items, sorted);
                lastItems = c.items;
                lastSorted = sorted;
            }
            // Copied, because CB_ADDSTRING and CB_RESETCONTENT change a window's items while the
            // cached list is shared.
            w->items = *lastList;
        }
        dialog->children.push_back(std::move(w));
    }
    return dialog;
}

namespace
{
UINT ColourType(HWND w)
{
    switch (w->kind)
    {
    case QxControlKind::Edit:
        // A disabled or read-only edit asks as a static, so it gets the face colour unless a
        // handler decides otherwise.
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

} // namespace

CWnd* ItemOf(HWND w)
{
    if (w->wnd)
        return w->wnd;
    if (!w->temporary)
    {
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
        // Only the temporary points at the window; w->wnd stays null, so the temporary does not
        // become the target of the window's messages. The window owns it and hands out the same
        // one on later calls.
        w->temporary->m_hWnd = w;
    }
    return w->temporary.get();
}

void Paint(HWND dialog)
{
    if (!dialog || !dialog->visible || !dialog->wnd)
        return;
    CWnd* owner = dialog->wnd;
    // Every control asks: the colour handler is looked up once for all of them, and so is each
    // control's item, which is the first control of its id. The loop is made for each case, so
    // that a control costs no test of what holds for all.
    const QxMessageEntry* colour = owner->QxEntryFor(WM_CTLCOLOR);
    // The table matches what GetDlgItem would find only while the object's window is this dialog;
    // otherwise each control is looked up through the owner.
    const HWND* firsts = owner->m_hWnd == dialog ? dialog->FirstChildrenOfIds() : nullptr;
    const auto paintAll = [&]<bool kFirsts, bool kColour>()
    {
        // Raw pointers taken once, so a colour handler must not add or remove children during the
        // loop.
        const std::unique_ptr<HWND__>* const begin = dialog->children.data();
        const std::unique_ptr<HWND__>* const end = begin + dialog->children.size();
        for (const std::unique_ptr<HWND__>* child = begin; child != end; ++child)
        {
            HWND w = child->get();
            if (!w->visible)
                continue;
            CDC dc(w);
            // A handler gets the object of the first control with the id, so static texts sharing
            // IDC_STATIC come with the same object, while the brush colour is stored on each one's
            // own window.
            QxCtlColorRequest request{&dc, kFirsts ? ItemOf(firsts[child - begin]) : owner->GetDlgItem(w->id),
                                      ColourType(w)};
            w->colourAsked = true;
            w->colourType = request.type;
            HBRUSH brush =
                kColour ? reinterpret_cast<HBRUSH>(colour->handler(0, reinterpret_cast<LPARAM>(&request)))
                        : owner->OnCtlColor(&dc, request.wnd, request.type);
            w->brushColor = brush ? brush->color : 0;
            ++w->paintCount;
        }
    };
    if (firsts && colour)
        paintAll.template operator()<true, true>();
    else if (firsts)
        paintAll.template operator()<true, false>();
    else if (colour)
        paintAll.template operator()<false, true>();
    else
        paintAll.template operator()<false, false>();
}

namespace
{
HWND GroupStart(HWND w)
{
    HWND parent = w->parent;
    auto& c = parent->children;
    size_t i = 0;
    while (i < c.size() && c[i].get() != w)
        ++i;
    // Walks back to the nearest control with WS_GROUP, itself included, or to the first child when
    // there is none.
    while (i > 0 && !(c[i]->style & WS_GROUP))
        --i;
    return c[i].get();
}
} // namespace

void Click(HWND w)
{
    switch (w->kind)
    {
    case QxControlKind::CheckBox:
        // Any state but 0 goes to 0, so the indeterminate 2 does too.
        w->check = w->check ? 0 : 1;
        break;
    case QxControlKind::RadioButton:
    {
        // An automatic radio button clears the others of its group.
        auto& c = w->parent->children;
        size_t i = 0;
        while (c[i].get() != GroupStart(w))
            ++i;
        for (size_t j = i; j < c.size(); ++j)
        {
            // The next WS_GROUP starts another group: with the style on children 2 and 5, a click
            // on 3 clears the radio buttons among 2 to 4.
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
    // Sent last, so a handler reads the new state.
    Notify(w, BN_CLICKED);
}

} // namespace qxdlg

using namespace qxdlg;

// ---- records

HWND__::HWND__() = default;
HWND__::~HWND__() = default;

HWND HWND__::Child(int controlId) const
{
    // A page's data exchange and every repaint ask for each of its controls in turn: the lookup
    // is a load from a table made once for the children as they are.
    if (IndexIsStale())
        IndexChildren();
    const std::unique_ptr<HWND__>* const child = children.data();
    // m_firstStatic and the table hold a position plus one, which leaves 0 to mean that there is
    // no such child.
    if (controlId == IDC_STATIC)
        return m_firstStatic ? child[m_firstStatic - 1].get() : nullptr;
    if (m_childByIdUsed)
    {
        // Below the lowest id the difference wraps around, past the end as well.
        const uint64_t at = uint64_t(int64_t(controlId) - m_childLowestId);
        // With a lowest id of 1000, id 1003 reads place 3, while 999 wraps to the largest 64-bit
        // value and fails this test.
        if (at >= m_childByIdSize)
            return nullptr;
        const uint32_t first = m_childById[at];
        return first ? child[first - 1].get() : nullptr;
    }
    // The first entry of the id: entries of one id stand in the children's order.
    const std::pair<int, size_t>* const index = m_childIndex.data();
    size_t low = 0, high = m_childIndex.size();
    while (low < high)
    {
        const size_t mid = low + (high - low) / 2;
        if (index[mid].first < controlId)
            low = mid + 1;
        else
            high = mid;
    }
    return low < m_childIndex.size() && index[low].first == controlId ? child[index[low].second].get()
                                                                      : nullptr;
}

// Gives an array parallel to children: place i holds the child that Child would return for the id
// of child i. It lasts until the next indexing replaces it.
const HWND* HWND__::FirstChildrenOfIds() const
{
    if (IndexIsStale())
        IndexChildren();
    return m_firstOfPlace.get();
}

void HWND__::IndexChildren() const
{
    m_childIndexCount = children.size();
    m_childIndexOf = children.data();
    m_childIndex.clear();
    m_childById.reset();
    m_childByIdSize = 0;
    m_firstStatic = 0;
    // The static texts share one id, far below the others: they are kept apart, so that the
    // table spans only the ids of the controls that have their own.
    int lowest = INT_MAX, highest = INT_MIN;
    for (size_t i = 0; i < children.size(); ++i)
    {
        const int id = children[i]->id;
        if (id == IDC_STATIC)
        {
            if (m_firstStatic == 0)
                m_firstStatic = static_cast<uint32_t>(i + 1);
            continue;
        }
        lowest = std::min(lowest, id);
        highest = std::max(highest, id);
    }
    // A table by id is cheaper than a search, as long as it stays within a few entries per
    // child. It needs no sorting: each id's first child is the first one met in order.
    const int64_t span = lowest <= highest ? int64_t(highest) - int64_t(lowest) + 1 : 0;
    // Ten children allow 1064 places, so ids 1000 to 1500 use the table, and ids 1 and 60000 the
    // sorted index. The span is counted in 64 bits, where highest minus lowest cannot overflow.
    // With static texts alone it is 0, and a lookup of another id misses.
    m_childByIdUsed = span <= int64_t(4 * children.size() + 1024);
    if (m_childByIdUsed)
    {
        m_childLowestId = lowest;
        m_childByIdSize = static_cast<size_t>(span);
        // Zeroed in one call, not an entry at a time.
        m_childById = std::make_unique<uint32_t[]>(m_childByIdSize);
        m_firstOfPlace = std::make_unique_for_overwrite<HWND[]>(children.size());
        for (size_t i = 0; i < children.size(); ++i)
        {
            const int id = children[i]->id;
            uint32_t first = m_firstStatic;
            if (id != IDC_STATIC)
            {
                // The first child met claims the place and later ones of the same id find it
                // taken, so each of them is given that first child.
                uint32_t& entry = m_childById[static_cast<size_t>(int64_t(id) - lowest)];
                if (entry == 0)
                    entry = static_cast<uint32_t>(i + 1);
                first = entry;
            }
            m_firstOfPlace[i] = children[first - 1].get();
        }
        return;
    }
    m_childIndex.reserve(children.size());
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->id != IDC_STATIC)
            m_childIndex.emplace_back(children[i]->id, i);
    std::sort(m_childIndex.begin(), m_childIndex.end());
    // Sorted, each id's entries stand together, its first child first.
    m_firstOfPlace = std::make_unique_for_overwrite<HWND[]>(children.size());
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->id == IDC_STATIC)
            m_firstOfPlace[i] = children[m_firstStatic - 1].get();
    // group marks where the run of the current id begins. For the pairs (5,0), (5,3), (9,1),
    // places 0 and 3 both get child 0 and place 1 gets child 1.
    for (size_t k = 0, group = 0; k < m_childIndex.size(); ++k)
    {
        if (m_childIndex[k].first != m_childIndex[group].first)
            group = k;
        m_firstOfPlace[m_childIndex[k].second] = children[m_childIndex[group].second].get();
    }
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    m_brush.color = color;
    m_created = true;
    return TRUE;
}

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

const QxMessageEntry* CCmdTarget::QxEntryFor(UINT message) const
{
    if (message == WM_COMMAND)
        return nullptr; // its entries answer by notification code and control id
    // Searched from the back as QxDispatch does; Paint calls the entry found here directly, so
    // both must pick the same handler.
    for (auto it = m_messageMap.rbegin(); it != m_messageMap.rend(); ++it)
    {
        if (it->message == message)
            return &*it;
    }
    return nullptr;
}

bool CCmdTarget::QxDispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    for (auto it = m_messageMap.rbegin(); it != m_messageMap.rend(); ++it)
    {
        if (it->message != message)
            continue;
        if (message == WM_COMMAND)
        {
            WORD id = LOWORD(wParam);
            // An entry covers the ids from first to last. They are compared as 16-bit values,
            // because the id in wParam was cut to that: -1 is 65535 on both sides.
            if (HIWORD(wParam) != it->code || id < static_cast<WORD>(it->first) ||
                id > static_cast<WORD>(it->last))
                continue;
        }
        result = it->handler(wParam, lParam);
        return true;
    }
    return false;
}

// ---- windows

CWnd::~CWnd()
{
    // A temporary object also points at a window without being its wnd, and must not unhook the
    // object that is attached.
    if (m_hWnd && m_hWnd->wnd == this)
        m_hWnd->wnd = nullptr;
}

void CWnd::QxDestroyWindow()
{
    if (m_qxOwnWindow)
    {
        // First the links, then the memory: afterwards nothing could find the objects that still
        // point at the window.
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
    // An edit tells its dialog of the change, a list ignores the text because it shows its chosen
    // item, and the others just take it.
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

CWnd* CWnd::GetDlgItem(int id) const
{
    HWND w = m_hWnd ? m_hWnd->Child(id) : nullptr;
    return w ? qxdlg::ItemOf(w) : nullptr;
}

void CWnd::SetDlgItemText(int id, const WCHAR* text)
{
    if (CWnd* w = GetDlgItem(id))
        w->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    // Emptied first, so a missing control gives an empty text and a length of 0.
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

// Does nothing, since RunLoop paints after an action that leaves the run open.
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
    // A message sent through a temporary goes to the object attached to the window, so its
    // handlers are not passed over.
    CWnd* target = m_hWnd->wnd ? m_hWnd->wnd : this;
    if (target->QxDispatch(message, wParam, lParam, result))
        return result;
    return DefProc(m_hWnd, message, wParam, lParam);
}

// Goes below the handlers, so a handler can call it for the ordinary effect without being entered
// again.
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
    // An object holds one window at a time and must Detach first. The window's previous object is
    // not told, which is why DDX_Control clears its m_hWnd beforehand.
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

void CWnd::OnShowWindow(BOOL, UINT) {}

HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd*, UINT ctlColor)
{
    QxBrush* brush = ctlColor == CTLCOLOR_EDIT ? &g_windowBrush : &g_faceBrush;
    dc->SetBkColor(brush->color);
    return brush;
}

void CWnd::OnChar(UINT ch, UINT repeat, UINT flags)
{
    DefWindowProc(WM_CHAR, ch, static_cast<LPARAM>(repeat | (flags << 16)));
}

int CButton::GetCheck() const
{
    return m_hWnd ? m_hWnd->check : 0;
}
void CButton::SetCheck(int check)
{
    // Goes straight to DefProc, so no handler sees it, unlike CheckDlgButton, which goes through
    // SendMessage.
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
    // Also works on a read-only edit, which typing and pasting leave alone; the text is cut to the
    // limit.
    if (m_hWnd && ReplaceSelection(m_hWnd, text ? text : u"", true))
        Notify(m_hWnd, EN_CHANGE);
}

int CComboBox::GetCurSel() const
{
    return m_hWnd ? m_hWnd->curSel : CB_ERR;
}
int CComboBox::SetCurSel(int select)
{
    // Passing -1 clears the choice and comes back as CB_ERR.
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
    text.Empty();
    if (m_hWnd && index >= 0 && index < static_cast<int>(m_hWnd->items.size()))
        text = m_hWnd->items[static_cast<size_t>(index)];
}
void CComboBox::ResetContent()
{
    DefProc(m_hWnd, CB_RESETCONTENT, 0, 0);
}
