/*
 * Turns keys into dialog actions for the caller to carry out, and runs message boxes and the file
 * prompt as loops of their own. NextAction first shows what standard error received, then looks at
 * the open dialogs, draws them and reads a key until one yields an action; keys that only move the
 * focus stay inside that loop. The dialogs are looked at afresh before every drawing, since an
 * action may have opened, closed or changed them. State keeps what must outlast a call: the
 * terminal, the focus in each dialog and the message line.
 */
#include "host/terminal_dialogs.h"

#include "dialog_view.h"
#include "terminal.h"

#include <platform/unicode.h>

#include <algorithm>
#include <map>

namespace lahost
{
using namespace tui;

namespace
{
using K = QxControlKind;

struct MessageBox
{
    std::u32string caption, text;
};

// What went to standard error while the screen was up. The host's messages (which begin with
// "error: ", "warning: " or "note: ") become message boxes; anything else, such as the topic a
// help request names, goes to the message line.
struct ErrorReport
{
    std::vector<MessageBox> boxes;
    std::u32string line;
};

// Splits the text into lines. A line without a known prefix continues the box before it, unless it
// begins with "help: ", which ends the box. For example "error: a", "b", "help: c" gives one box
// titled Error with the text "a", "b" on two lines, and the message line "help: c". Of several
// lines outside boxes the last one stays.
ErrorReport ReadErrorOutput(std::string_view text)
{
    static constexpr std::pair<std::string_view, std::u32string_view> kKinds[] = {
        {"error: ", U"Error"}, {"warning: ", U"Warning"}, {"note: ", U"Note"}};
    ErrorReport report;
    MessageBox* current = nullptr;
    while (!text.empty())
    {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                 [&](const auto& k) { return line.starts_with(k.first); });
        std::u32string shown = ToU32(Utf8ToUtf16(line));
        if (kind != std::end(kKinds))
        {
            // The prefixes are plain ASCII, so their length in bytes is also their length in
            // characters: 7 for "error: ".
            report.boxes.push_back({std::u32string(kind->second), shown.substr(kind->first.size())});
            // Taken anew after each push_back, which may move the boxes and leave an older pointer
            // dangling.
            current = &report.boxes.back();
        }
        else if (current && !line.starts_with("help: "))
            current->text += U"\n" + shown;
        else if (!line.empty())
        {
            report.line = shown;
            current = nullptr;
        }
    }
    return report;
}

// The kinds that the space bar clicks; in an edit a space is typed as text.
bool IsClickable(QxControlKind k)
{
    return k == K::PushButton || k == K::CheckBox || k == K::RadioButton;
}

QxDialogAction ActionOn(QxDialogAction::Kind kind, int id = 0, int number = 0)
{
    QxDialogAction a;
    a.kind = kind;
    a.id = id;
    a.number = number;
    return a;
}

Spot SpotOf(const std::vector<PlacedControl>& targets, HWND focus)
{
    for (const PlacedControl& p : targets)
    {
        if (p.control == focus)
            return {p.row, p.column, p.width};
    }
    // With no focused target the spot is the top left cell, so a small terminal shows that corner.
    return {};
}
} // namespace

struct TerminalDialogs::State
{
    Terminal terminal;
    // The focused control, by dialog, so that coming back to a page finds it where it was.
    std::map<HWND, HWND> focusIn;
    // The dialog and the layer's focus as FocusOf last saw them. They let it act on a change only,
    // not on every redraw.
    HWND lastDialog = nullptr;
    HWND layerFocus = nullptr;
    // An edit the focus has just entered: as on a desktop its text is all selected, so the
    // first key replaces it.
    HWND fresh = nullptr;
    std::u32string message;

    // Every change of focus goes through here, so that `fresh` stays in step with focusIn.
    // Entering the same edit again selects its text again.
    void Enter(HWND dialog, HWND control)
    {
        focusIn[dialog] = control;
        fresh = control && control->kind == K::Edit ? control : nullptr;
    }

    HWND FocusOf(const View& view);
    void MoveFocus(const View& view, int step);
    std::optional<QxDialogAction> ActionFor(const Key& key, const View& view, HWND focus);
    std::optional<QxDialogAction> Typed(HWND edit, char32_t ch);
    void Draw(const View& view, HWND focus);
    void ShowMessageBox(const std::u32string& caption, const std::u32string& text);
    void Pump();
};

// Settles which control has the focus before each drawing. A new choice by the layer comes first,
// then the control remembered for this dialog, then the first target in tab order. The result is
// null when nothing can take the focus.
HWND TerminalDialogs::State::FocusOf(const View& view)
{
    HWND dialog = view.Innermost();
    std::vector<PlacedControl> targets = view.Targets();
    auto takes = [&](HWND w)
    {
        return w && std::any_of(targets.begin(), targets.end(),
                                [&](const PlacedControl& p) { return p.control == w; });
    };
    // Where the layer put the focus itself (a failed exchange puts the user back on its control).
    HWND layer = QxFocusedControl();
    // Only a change counts. Otherwise the layer's old choice would pull the focus back each time
    // the user had moved it with Tab.
    if (layer != layerFocus)
    {
        layerFocus = layer;
        // When the layer names the control that already has the focus, nothing is entered, so
        // typing goes on without the text being selected again.
        if (takes(layer) && layer != focusIn[dialog])
            Enter(dialog, layer);
    }
    HWND focus = focusIn[dialog];
    // True on the first visit, when focusIn has just made a null entry, and also when the
    // remembered control can no longer take the focus.
    if (!takes(focus))
        Enter(dialog, targets.empty() ? nullptr : targets.front().control);
    else if (dialog != lastDialog)
        Enter(dialog, focus);
    lastDialog = dialog;
    return focusIn[dialog];
}

void TerminalDialogs::State::MoveFocus(const View& view, int step)
{
    std::vector<PlacedControl> targets = view.Targets();
    if (targets.empty())
        return;
    int n = static_cast<int>(targets.size());
    HWND focus = focusIn[view.Innermost()];
    int at = 0;
    while (at < n && targets[static_cast<size_t>(at)].control != focus)
        ++at;
    // Wraps at both ends; adding n keeps the value from going negative. With 3 targets, a step of
    // -1 from 0 gives (0 - 1 + 3) % 3 = 2. If the focus is not among the targets, the first one
    // gets it.
    at = at == n ? 0 : (at + step + n) % n;
    Enter(view.Innermost(), targets[static_cast<size_t>(at)].control);
}

std::optional<QxDialogAction> TerminalDialogs::State::Typed(HWND edit, char32_t ch)
{
    // The action carries one UTF-16 unit, so a character that needs two, such as U+1F600, gives no
    // action.
    if (ch > 0xFFFF)
        return std::nullopt;
    if (edit != fresh)
        return ActionOn(QxDialogAction::Key, edit->id, static_cast<int>(ch));
    // Entering the edit selects its text: that is what `type` does before its keys.
    QxDialogAction a = ActionOn(QxDialogAction::Type, edit->id);
    a.text = std::u16string(1, static_cast<char16_t>(ch));
    return a;
}

// Each key is the action a script would name for it.
std::optional<QxDialogAction> TerminalDialogs::State::ActionFor(const Key& key, const View& view, HWND focus)
{
    // K::Dialog stands for no focus here. It matches none of the kinds tested below, so the
    // branches that read focus->id or focus->items are not reached with a null focus.
    K kind = focus ? focus->kind : K::Dialog;
    switch (key.kind)
    {
    case Key::Tab:
    case Key::BackTab:
        MoveFocus(view, key.kind == Key::Tab ? 1 : -1);
        return std::nullopt;
    case Key::PageDown:
    case Key::PageUp:
    {
        // The page count is the divisor below, so an empty sheet has to leave first.
        if (!view.sheet || view.sheet->GetPageCount() == 0)
            return std::nullopt;
        int n = view.sheet->GetPageCount(), step = key.kind == Key::PageDown ? 1 : -1;
        // Wraps around: with 3 pages and page 0 active, PageUp gives (0 - 1 + 3) % 3 = 2. The
        // page's index travels in the action's id.
        return ActionOn(QxDialogAction::Page, (view.sheet->GetActiveIndex() + step + n) % n);
    }
    case Key::Help:
        return ActionOn(QxDialogAction::Help);
    case Key::Escape:
        return ActionOn(QxDialogAction::Cancel);
    // A focused push button is clicked itself; from any other control Enter means the dialog's OK.
    case Key::Enter:
        return kind == K::PushButton ? ActionOn(QxDialogAction::Click, focus->id)
                                     : ActionOn(QxDialogAction::Ok);
    case Key::Char:
        if (key.ch == U' ' && IsClickable(kind))
            return ActionOn(QxDialogAction::Click, focus->id);
        return kind == K::Edit ? Typed(focus, key.ch) : std::nullopt;
    case Key::Backspace:
        return kind == K::Edit ? Typed(focus, VK_BACK) : std::nullopt;
    case Key::Delete:
        // What Delete removes here is a selection: with no keys to move the caret, nothing stands
        // after it where typing has left it.
        if (kind == K::Edit && (focus == fresh || focus->selStart != focus->selEnd))
            return Typed(focus, VK_BACK);
        return std::nullopt;
    case Key::Up:
    case Key::Down:
    {
        if (kind != K::ComboBox)
            return std::nullopt;
        // Stops at both ends without wrapping: Up on item 0 gives 0 again and Down on item 4 of 5
        // gives 5, and neither makes an action. From -1 both keys give item 0.
        int item = std::max(focus->curSel + (key.kind == Key::Down ? 1 : -1), 0);
        if (item == focus->curSel || item >= static_cast<int>(focus->items.size()))
            return std::nullopt;
        return ActionOn(QxDialogAction::Select, focus->id, item);
    }
    default:
        return std::nullopt;
    }
}

void TerminalDialogs::State::Draw(const View& view, HWND focus)
{
    Canvas canvas(kScreenWidth, kScreenHeight);
    DrawView(canvas, view, focus);
    DrawStatus(canvas, message);
    terminal.Show(canvas, SpotOf(view.Targets(), focus));
}

// Holds the caller until the box is dismissed. Other keys only draw it again, which also fits it
// to a resized terminal. Closed has to end the loop too, since a lost terminal would give nothing
// else.
void TerminalDialogs::State::ShowMessageBox(const std::u32string& caption, const std::u32string& text)
{
    while (true)
    {
        Canvas canvas(kScreenWidth, kScreenHeight);
        DrawView(canvas, LookAtOpenDialogs(), nullptr);
        DrawStatus(canvas, message);
        PlacedControl ok = DrawMessageBox(canvas, caption, text);
        terminal.Show(canvas, {ok.row, ok.column, ok.width});
        Key key = terminal.ReadKey();
        if (key.kind == Key::Enter || key.kind == Key::Escape || key.kind == Key::Closed ||
            (key.kind == Key::Char && key.ch == U' '))
            return;
    }
}

// Shows what was written to standard error since the last call. The message line is set first, so
// it is already there beneath the boxes. Without a new line the old message stays.
void TerminalDialogs::State::Pump()
{
    ErrorReport report = ReadErrorOutput(terminal.TakeErrorOutput());
    if (!report.line.empty())
        message = report.line;
    for (const MessageBox& box : report.boxes)
        ShowMessageBox(box.caption, box.text);
}

std::unique_ptr<TerminalDialogs> TerminalDialogs::Open(std::string& error)
{
    auto state = std::make_unique<State>();
    if (!state->terminal.Open(error))
        return nullptr;
    // The constructor is private, so make_unique cannot call it.
    return std::unique_ptr<TerminalDialogs>(new TerminalDialogs(std::move(state)));
}

TerminalDialogs::TerminalDialogs(std::unique_ptr<State> state) : m_state(std::move(state)) {}

// Defined here because State is an incomplete type in the header, where its unique_ptr could not
// be destroyed.
TerminalDialogs::~TerminalDialogs()
{
    Close();
}

void TerminalDialogs::Close()
{
    // May be called more than once: End does nothing when no screen is up, so the destructor can
    // follow an explicit Close.
    m_state->terminal.End();
}

bool TerminalDialogs::NextAction(QxDialogAction& action)
{
    State& s = *m_state;
    s.Pump();
    while (true)
    {
        View view = LookAtOpenDialogs();
        HWND focus = s.FocusOf(view);
        s.Draw(view, focus);
        Key key = s.terminal.ReadKey();
        if (key.kind == Key::Closed)
            return false;
        // A message lasts until the next key. It is cleared before the action is returned, so that
        // a note made while the action is carried out shows at the next drawing.
        s.message.clear();
        if (std::optional<QxDialogAction> a = s.ActionFor(key, view, focus))
        {
            // The first key has replaced the selected text; from now on keys go in as single Key
            // actions. Without this each character would replace the one before.
            if (a->kind == QxDialogAction::Type || a->kind == QxDialogAction::Key)
                s.fresh = nullptr;
            action = *a;
            return true;
        }
    }
}

void TerminalDialogs::OnMessageBox(const CString& caption, const CString& text)
{
    // Errors written before this box was raised are shown first, which keeps the messages in
    // order.
    m_state->Pump();
    m_state->ShowMessageBox(ToU32(caption.Str()), ToU32(text.Str()));
}

// Keys never ask for the controls' listing: the screen shows them.
void TerminalDialogs::OnShow(const std::string&) {}

void TerminalDialogs::OnNote(const std::string& text)
{
    m_state->message = ToU32(Utf8ToUtf16(text));
}

// Edits the path in a loop until Enter accepts it. Escape or a lost terminal gives an empty
// string, as does Enter on an empty path; the result holds a value in each case.
std::optional<CString> TerminalDialogs::AnswerFileDialog(const QxFileDialogRecord& dialog)
{
    State& s = *m_state;
    std::u32string title = ToU32(dialog.title.Str()), path;
    while (true)
    {
        Canvas canvas(kScreenWidth, kScreenHeight);
        DrawView(canvas, LookAtOpenDialogs(), nullptr);
        DrawStatus(canvas, s.message);
        DrawFilePrompt(canvas, title, path);
        s.terminal.Show(canvas, {kHintRow, 1, kScreenWidth - 1});
        Key key = s.terminal.ReadKey();
        switch (key.kind)
        {
        case Key::Enter:
            return CString(Utf8ToUtf16(ToUtf8(path)));
        case Key::Escape:
        case Key::Closed:
            return CString();
        case Key::Backspace:
            if (!path.empty())
                path.pop_back();
            break;
        case Key::Char:
            path += key.ch;
            break;
        default:
            break;
        }
    }
}

} // namespace lahost
