// The dialog layer's own rules: the exchange lockout, radio groups, DDV_MaxChars, lazy page
// creation, the order of OK and Cancel, list notifications, nested dialogs, the focus, file
// dialogs a driver answers, screen layouts and the script reader.
#include "DialogTestSupport.h"

#include <platform/afxdlg_layout.h>
#include <climits>

namespace
{
using K = QxControlKind;
using qxtest::ScriptRun;

// WS_GROUP starts a group that runs to the next control with the flag, so the radio buttons form
// the groups 20, 21 and 22, 23, and the flag on check box 30 ends the second. List 40 is sorted:
// its items b, a, c stand as a, b, c, and positions in the tests count in that order.
const QxControlTemplate kControls[] = {
    {K::Edit, 10, u""},
    {K::RadioButton, 20, u"A1", WS_GROUP},
    {K::RadioButton, 21, u"A2"},
    {K::RadioButton, 22, u"B1", WS_GROUP},
    {K::RadioButton, 23, u"B2"},
    {K::CheckBox, 30, u"check", WS_GROUP},
    {K::ComboBox, 40, u"", CBS_SORT, u"b|a|c"},
    {K::PushButton, 50, u"More..."},
};
// The address of this template matters as well as its content: the focus test compares it with a
// window's source, and the layout test looks layouts up by it.
constexpr QxDialogTemplate kPageTemplate = QxMakeDialogTemplate(900, u"Page", u"MS Shell Dlg", kControls);
// Edit 10 has the same id as the page's edit, which lets the nested dialog test tell which of the
// two dialogs received the keys.
const QxControlTemplate kInnerControls[] = {
    {K::Edit, 10, u""},
    {K::PushButton, IDOK, u"OK"},
    {K::PushButton, IDCANCEL, u"Close"},
};
constexpr QxDialogTemplate kInnerTemplate =
    QxMakeDialogTemplate(901, u"Inner", u"MS Shell Dlg", kInnerControls);

// Shared by all pages, so that the order of calls between pages can be seen. It has to be cleared
// before each run that compares it.
std::vector<std::string> g_events;

class InnerDialog : public CDialog
{
public:
    InnerDialog() : CDialog(kInnerTemplate) {}
    // The text reaches the member only through a saving exchange, so after a cancel it still holds
    // what it was given before the dialog opened.
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 10, text); }
    CString text;
};

// A page that records what the dialog layer does to it: the virtual calls go to g_events under the
// page's name, while notifications from its edit and list are only counted. The handlers are
// registered in the constructor, before a window exists.
class TestPage : public CPropertyPage
{
public:
    explicit TestPage(std::string name) : CPropertyPage(kPageTemplate), m_name(std::move(name))
    {
        ON_EN_CHANGE(10, &TestPage::OnChange);
        ON_CBN_SELCHANGE(40, &TestPage::OnSelChange);
        ON_BN_CLICKED(50, &TestPage::OnMore);
        ON_WM_SHOWWINDOW();
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, 10, text);
        // This has to follow the DDX call for the same control directly, since a failed check puts
        // the focus on the control exchanged last.
        DDV_MaxChars(dx, text, maxChars);
        DDX_Check(dx, 30, check);
    }
    BOOL OnInitDialog() override
    {
        g_events.push_back(m_name + " init");
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override
    {
        g_events.push_back(m_name + " set");
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        // The base class runs the exchange and may refuse to leave the page, so it is called first
        // and its answer picks the event to record.
        BOOL ok = CPropertyPage::OnKillActive();
        g_events.push_back(m_name + (ok ? " kill" : " kill refused"));
        return ok;
    }
    void OnOK() override { g_events.push_back(m_name + " ok"); }
    void OnCancel() override { g_events.push_back(m_name + " cancel"); }
    void OnShowWindow(BOOL show, UINT) { g_events.push_back(m_name + (show ? " show" : " hide")); }
    void OnChange() { ++changes; }
    void OnSelChange() { ++selChanges; }
    void OnMore()
    {
        // The text is reset at each opening, so a cancelled dialog is recognised by "start" still
        // being there. DoModal returns only when the inner dialog closes, and until then the
        // script's actions go to that dialog.
        inner.text = u"start";
        innerResult = inner.DoModal();
    }

    CString text;
    int check = 0;
    int maxChars = 8;
    int changes = 0;
    int selChanges = 0;
    InnerDialog inner;
    // Neither IDOK nor IDCANCEL, so an inner dialog that has not been run can be told from a
    // finished one.
    INT_PTR innerResult = -1;

private:
    std::string m_name;
};

class Sheet : public CPropertySheet
{
public:
    Sheet() : CPropertySheet(u"Sheet"), a("a"), b("b"), c("c")
    {
        // The sheet is given pointers to its own members, so the pages need no separate cleanup.
        // The order of these calls sets the page numbers: a is 0, b is 1 and c is 2.
        AddPage(&a);
        AddPage(&b);
        AddPage(&c);
    }
    TestPage a, b, c;
};

class Layer : public ::testing::Test
{
protected:
    void SetUp() override { g_events.clear(); }
    // Declared before run, so it is destroyed after it, and the steps held by run never outlive
    // the sheet they refer to.
    Sheet sheet;
    ScriptRun run;
};

TEST_F(Layer, ExchangeSetsTextWithoutNotifying)
{
    run.Then(
        [&]
        {
            TestPage& p = sheet.a;
            int before = p.changes;
            // Two ways of setting the same edit are compared: UpdateData(FALSE) copies the member
            // to the control without a notification, while SetWindowText called directly raises
            // one.
            p.text = u"new";
            p.UpdateData(FALSE);
            EXPECT_EQ(p.changes, before) << "text set by the exchange raised a notification";
            EXPECT_EQ(qxtest::OpenControl(10)->text, CString(u"new"));
            p.GetDlgItem(10)->SetWindowText(u"direct");
            EXPECT_EQ(p.changes, before + 1);
        });
    run.Lines("type 10 xy");
    // One from the direct SetWindowText above and one each for x and y make 3.
    run.Then([&] { EXPECT_EQ(sheet.a.changes, 3) << "one notification per key typed"; });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

TEST_F(Layer, AutomaticRadioButtonsClearOnlyTheirGroup)
{
    // Clicking 21 clears 20, which is in its group, but must leave 22 alone.
    run.Lines("click 20\nclick 22\nclick 21");
    run.Then(
        []
        {
            auto s = qxtest::Snapshot();
            EXPECT_EQ(s[20].check, 0);
            EXPECT_EQ(s[21].check, 1);
            EXPECT_EQ(s[22].check, 1) << "a radio of another group was cleared";
            EXPECT_EQ(s[23].check, 0);
        });
    // Three clicks take the box from 0 to 1, 0 and 1.
    run.Lines("click 30\nclick 30\nclick 30");
    run.Then([] { EXPECT_EQ(qxtest::Snapshot()[30].check, 1); });
    sheet.DoModal();
}

TEST_F(Layer, MaxCharsFailureKeepsThePageOpen)
{
    sheet.a.maxChars = 3;
    run.Then(
        [&]
        {
            // Longer than the limit only by the program: typing stops at the limit.
            sheet.a.GetDlgItem(10)->SetWindowText(u"abcdef");
        });
    // Leaving the page runs the exchange, which finds six characters where three are allowed. The
    // ok further down fails in the same way, so two messages are expected and the sheet stays on
    // page 0.
    run.Lines("page 1");
    run.Then([&] { EXPECT_EQ(sheet.GetActiveIndex(), 0) << "a page that fails its exchange was left"; });
    run.Lines("ok");
    run.Then(
        [&]
        {
            EXPECT_EQ(sheet.GetActiveIndex(), 0);
            EXPECT_EQ(qxtest::MessageTexts(),
                      (std::vector<std::string>{": Please enter no more than 3 characters.",
                                                ": Please enter no more than 3 characters."}));
        });
    // Typing replaces the old text and stops at the third character, so the z is dropped and the
    // next ok passes.
    run.Lines("type 10 wxyz");
    run.Then([] { EXPECT_EQ(qxtest::OpenControl(10)->text, CString(u"wxy")) << "typing past the limit"; });
    run.Lines("ok");
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(sheet.a.text, CString(u"wxy"));
}

TEST_F(Layer, PagesAreCreatedWhenFirstShownAndClosedInPageOrder)
{
    struct Case
    {
        const char* script;
        INT_PTR result;
        std::vector<std::string> events;
    };
    // Each run starts on page 2, so c comes first and a is created only when the script goes
    // there. Page b is never shown and leaves no event. OK reaches the created pages in page
    // order, a before c, although c was created first; cancel does the same but without a kill for
    // the page in front.
    const Case cases[] = {
        {"page 0\nok",
         IDOK,
         {"c init", "c set", "c show", "c kill", "c hide", "a init", "a set", "a show", "a kill", "a ok",
          "c ok"}},
        {"page 0\npage 2\ncancel",
         IDCANCEL,
         {"c init", "c set", "c show", "c kill", "c hide", "a init", "a set", "a show", "a kill", "a hide",
          "c set", "c show", "a cancel", "c cancel"}},
    };
    for (const Case& k : cases)
    {
        g_events.clear();
        ScriptRun inner;
        inner.Lines(k.script);
        // The sheet is reused, so the first page is set again for each case, whatever page the run
        // before ended on.
        sheet.SetActivePage(2);
        EXPECT_EQ(sheet.DoModal(), k.result) << k.script;
        EXPECT_EQ(g_events, k.events) << k.script;
        // Page b never had a window; page a had one, which has to be gone once DoModal returns.
        EXPECT_EQ(sheet.b.m_hWnd, nullptr);
        EXPECT_EQ(sheet.a.m_hWnd, nullptr) << "a page window outlived its run";
    }
}

TEST_F(Layer, SetCurSelNeverNotifiesButTheUserDoes)
{
    run.Then(
        [&]
        {
            auto* list = static_cast<CComboBox*>(sheet.a.GetDlgItem(40));
            EXPECT_EQ(list->GetCurSel(), -1);
            // A selection made by the program changes the list silently. A position past the end,
            // such as 7 in a list of three, returns CB_ERR and also clears the selection made
            // before.
            list->SetCurSel(2);
            EXPECT_EQ(sheet.a.selChanges, 0);
            CString item;
            list->GetLBText(0, item);
            EXPECT_EQ(item, CString(u"a")) << "a sorted list keeps its items in order";
            EXPECT_EQ(list->SetCurSel(7), CB_ERR);
            EXPECT_EQ(list->GetCurSel(), -1);
        });
    // Position 1 of the sorted list is b and counts as one change. Position 5 doesn't exist, so it
    // leaves a note, keeps the selection and raises no notification.
    run.Lines("select 40 1\nselect 40 5");
    run.Then(
        [&]
        {
            EXPECT_EQ(sheet.a.selChanges, 1);
            EXPECT_EQ(qxtest::Snapshot()[40].text, "b");
            EXPECT_EQ(run.driver.notes.back(), "control 40: no item 5");
        });
    sheet.DoModal();
}

TEST_F(Layer, ActionsGoToTheInnermostDialog)
{
    // The click opens the inner dialog from within the page's handler, so the lines after it act
    // on that dialog, and ok closes it rather than the sheet. The next step then runs with the
    // page in front again.
    run.Lines("click 50\ntype 10 inner\nshow\nok");
    run.Then(
        [&]
        {
            EXPECT_EQ(sheet.a.innerResult, IDOK);
            EXPECT_EQ(sheet.a.inner.text, CString(u"inner"));
            EXPECT_EQ(sheet.a.text, CString()) << "the page's edit took the inner dialog's keys";
        });
    run.Lines("click 50\ntype 10 lost\ncancel");
    run.Then(
        [&]
        {
            EXPECT_EQ(sheet.a.innerResult, IDCANCEL);
            EXPECT_EQ(sheet.a.inner.text, CString(u"start"));
        });
    // The script ends with the inner dialog open: it and then the sheet are cancelled.
    run.Lines("click 50");
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(sheet.a.innerResult, IDCANCEL);
    ASSERT_EQ(run.driver.shows.size(), 1u);
    // Each line holds the id, the kind, the enabled state, the check value or a dash, and the text
    // in quotes. Only the inner dialog's three controls are listed, not those of the page behind
    // it.
    EXPECT_EQ(run.driver.shows[0],
              "10 edit enabled - \"inner\"\n1 button enabled - \"OK\"\n2 button enabled - \"Close\"\n");
}

// Every kind's state, the list's chosen item as its text, escapes and text beyond ASCII.
TEST_F(Layer, ShowListsEveryControlOfThePage)
{
    run.Then([&] { sheet.a.GetDlgItem(50)->EnableWindow(FALSE); });
    // The first pasted text mixes a quote, a backslash, a two-byte and a four-byte UTF-8
    // character. The second ends in a backslash followed by the letter r, not in a carriage
    // return.
    run.Lines("paste 10 a\"b\\\xC3\xA9\xF0\x9F\x98\x80\nclick 21\nclick 30\nshow\nselect 40 2\npaste 10 "
              "q\"\\r\nshow\nok");
    sheet.DoModal();
    ASSERT_EQ(run.driver.shows.size(), 2u);
    EXPECT_EQ(run.driver.shows[0], "10 edit enabled - \"a\\\"b\\\\\xC3\xA9\xF0\x9F\x98\x80\"\n"
                                   "20 radio enabled 0 \"A1\"\n"
                                   "21 radio enabled 1 \"A2\"\n"
                                   "22 radio enabled 0 \"B1\"\n"
                                   "23 radio enabled 0 \"B2\"\n"
                                   "30 check enabled 1 \"check\"\n"
                                   "40 list enabled -1 \"\"\n"
                                   "50 button disabled - \"More...\"\n");
    EXPECT_NE(run.driver.shows[1].find("40 list enabled 2 \"c\"\n"), std::string::npos)
        << run.driver.shows[1];
    // The expected first line is 27 characters long: 18 up to the opening quote, 8 for the quoted
    // text with its two escapes, and the newline.
    EXPECT_EQ(run.driver.shows[1].substr(0, 27), "10 edit enabled - \"q\\\"\\\\r\"\n") << "ASCII, escaped";
}

// Lines at their longest: the widest numbers, a text all escapes, text of three UTF-8 bytes a
// code unit, a lone surrogate, a list's chosen item and a list with none.
TEST(Windows, AListingHoldsEveryControlAtItsLongest)
{
    HWND__ dialog;
    // Builds the child by hand, with no dialog or template behind it, and returns it so that the
    // caller can set the fields that only some kinds use. The window is held by pointer, so it
    // stays in place when the vector grows.
    auto add = [&](QxControlKind kind, int id, bool enabled, const char16_t* text)
    {
        dialog.children.push_back(std::make_unique<HWND__>());
        HWND w = dialog.children.back().get();
        w->kind = kind;
        w->id = id;
        w->enabled = enabled;
        w->text = text;
        return w;
    };
    // INT_MIN takes 11 characters, the widest an int can be, and each of the four characters of
    // the text needs a backslash, which doubles its length.
    add(K::RadioButton, INT_MIN, false, u"\"\\\"\\")->check = INT_MIN;
    add(K::CheckBox, INT_MAX, true, u"\uFFFF\u20AC\u0800")->check = -1;
    // A lone surrogate can't be written as a universal character name in a literal, so the string
    // is built from code units. It is listed as U+FFFD, the bytes EF BF BD.
    add(K::Edit, -1, true, u"")->text = CString(std::u16string{u'a', char16_t(0xD800), u'"'});
    add(K::Static, 0, false, u"");
    // A list shows its chosen item, not its window text, so "ignored" must not appear. With
    // nothing chosen, as in list 8, the selection is -1 and the text is empty.
    HWND list = add(K::ComboBox, 7, true, u"ignored");
    list->items = {CString(u"x"), CString(u"\U0001F600\\")};
    list->curSel = 1;
    add(K::ComboBox, 8, false, u"ignored")->items = {CString(u"y")};
    EXPECT_EQ(QxDescribeControls(&dialog),
              "-2147483648 radio disabled -2147483648 \"\\\"\\\\\\\"\\\\\"\n"
              "2147483647 check enabled -1 \"\xEF\xBF\xBF\xE2\x82\xAC\xE0\xA0\x80\"\n"
              "-1 edit enabled - \"a\xEF\xBF\xBD\\\"\"\n"
              "0 static disabled - \"\"\n"
              "7 list enabled 1 \"\xF0\x9F\x98\x80\\\\\"\n"
              "8 list disabled -1 \"\"\n");
}

TEST_F(Layer, DisabledControlsRefuseActions)
{
    // Done in a step because the control exists only while the sheet is open.
    run.Then([&] { sheet.a.GetDlgItem(30)->EnableWindow(FALSE); });
    // Three different refusals: a disabled control, an id the page doesn't have, and an edit asked
    // to select an item. Each leaves one note and the script goes on to the next line.
    run.Lines("click 30\nclick 99\nselect 10 0");
    run.Then(
        [&]
        {
            EXPECT_EQ(qxtest::Snapshot()[30].check, 0);
            EXPECT_EQ(run.driver.notes, (std::vector<std::string>{"control 30: disabled, nothing done",
                                                                  "control 99: no such control here",
                                                                  "control 10: not a list"}));
        });
    sheet.DoModal();
}

TEST_F(Layer, TheFocusIsWhereTheUserTypedOrWhereAFailedExchangePutThem)
{
    sheet.a.maxChars = 3;
    run.Then(
        [&]
        {
            // Nothing has the focus when the sheet opens, and the innermost dialog is the page
            // itself, not the sheet around it.
            EXPECT_EQ(QxFocusedControl(), nullptr);
            EXPECT_EQ(QxInnermostDialog()->m_hWnd->source, &kPageTemplate);
            sheet.a.GetDlgItem(10)->SetWindowText(u"abcdef");
        });
    run.Lines("ok");
    run.Then(
        []
        {
            HWND edit = qxtest::OpenControl(10);
            ASSERT_EQ(QxFocusedControl(), edit) << "the failed exchange left the user elsewhere";
            // The whole refused text is selected, 0 to 6 for "abcdef", ready to be typed over.
            EXPECT_EQ(edit->selStart, 0);
            EXPECT_EQ(edit->selEnd, 6);
        });
    run.Lines("type 10 ab\nok");
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(sheet.a.text, CString(u"ab"));
}

// A window answers for its children from an index of them: it must follow the children as some are
// removed (the sheet drops its Apply and Help buttons) and added, and give the first of two
// controls with one id, as a search in order does.
TEST(Windows, AChildIsTheFirstWithItsIdAsTheChildrenChange)
{
    HWND__ dialog;
    auto add = [&](int id)
    {
        dialog.children.push_back(std::make_unique<HWND__>());
        dialog.children.back()->id = id;
        return dialog.children.back().get();
    };
    // Asking an empty window first means that an index already built, if there is one, must notice
    // the children added next.
    EXPECT_EQ(dialog.Child(1), nullptr);
    HWND first = add(5);
    HWND three = add(3);
    HWND second = add(5);
    EXPECT_EQ(dialog.Child(5), first);
    EXPECT_EQ(dialog.Child(3), three);
    EXPECT_EQ(dialog.Child(4), nullptr);
    // Entry i is the first child having the same id as child i. Child 2 is the second control with
    // id 5, so its entry is the first one.
    EXPECT_EQ(dialog.FirstChildrenOfIds()[2], first);
    std::erase_if(dialog.children, [&](const auto& w) { return w.get() == first; });
    // After the removal the children are 3 and 5, so the remaining 5 moves to position 1 and is
    // now the first of its id.
    EXPECT_EQ(dialog.FirstChildrenOfIds()[1], second);
    EXPECT_EQ(dialog.Child(5), second);
    // Added after earlier lookups, one of which found no child 4; that answer must not be kept.
    HWND four = add(4);
    EXPECT_EQ(dialog.Child(4), four);
    EXPECT_EQ(dialog.Child(3), three);
    dialog.children.clear();
    EXPECT_EQ(dialog.Child(3), nullptr);
}

// Ids close together (static texts at -1 among a page's controls) and ids far apart answer alike,
// up to the ends of the id range; so does each child's first of its id.
TEST(Windows, AChildIsFoundByIdWhetherTheIdsLieCloseOrFarApart)
{
    // The sets cover ids in a narrow range, ids at both ends of int, where the distance between
    // them no longer fits an int, repeated ids, and no children at all.
    const std::vector<int> kIdSets[] = {
        {-1, 1000, -1, 1001, 1003},
        {INT_MIN, 0, INT_MAX, 0, 70000},
        {-1, 1 << 20},
        {-1, -1},
        {5, -1, 5, -1},
        {INT_MIN, -1, INT_MAX, -1},
        {},
    };
    for (const std::vector<int>& ids : kIdSets)
    {
        HWND__ dialog;
        for (int id : ids)
        {
            dialog.children.push_back(std::make_unique<HWND__>());
            dialog.children.back()->id = id;
        }
        for (int asked : {INT_MIN, INT_MIN + 1, -2, -1, 0, 1, 999, 1000, 1002, 1003, 70000, 1 << 20,
                          INT_MAX - 1, INT_MAX})
        {
            // The expected answer comes from a plain search in order, which stops at the first
            // match and stays null if there is none.
            HWND expected = nullptr;
            for (const auto& w : dialog.children)
                if (w->id == asked)
                {
                    expected = w.get();
                    break;
                }
            EXPECT_EQ(dialog.Child(asked), expected)
                << "id " << asked << " among " << ids.size() << " children";
        }
        const HWND* firsts = dialog.FirstChildrenOfIds();
        for (size_t i = 0; i < ids.size(); ++i)
        {
            size_t first = 0;
            // Ends at i at the latest, where the id is compared with itself. With no children the
            // outer loop doesn't run, so firsts is not read.
            while (ids[first] != ids[i])
                ++first;
            EXPECT_EQ(firsts[i], dialog.children[first].get())
                << "child " << i << " among " << ids.size() << " children";
        }
    }
}

// A list's items from its template stand as adding them one by one leaves them, each time its
// dialog opens: lists of one text, sorted and not, keep their own orders.
TEST(Windows, AListHasItsTemplateItemsAsAddedOneByOneEachTimeItsDialogOpens)
{
    // The double bar stands for an empty item, which a list must keep like the others.
    static const char16_t kItems[] = u"b|A|a|c||B";
    const QxControlTemplate controls[] = {
        {K::ComboBox, 40, u"", CBS_SORT, kItems}, {K::ComboBox, 41, u"", 0, kItems},
        {K::ComboBox, 43, u"", 0, kItems},        {K::ComboBox, 42, u"", CBS_SORT, u"one"},
        {K::ComboBox, 44, u"", CBS_SORT, kItems},
    };
    const QxDialogTemplate dialogTemplate = QxMakeDialogTemplate(902, u"Lists", nullptr, controls);
    // Case doesn't count in the sorting, and items equal but for case keep the order they were
    // added in: A before a, but b before B. The empty item comes first.
    const std::vector<std::u16string> sorted = {u"", u"A", u"a", u"b", u"B", u"c"};
    const std::vector<std::u16string> unsorted = {u"b", u"A", u"a", u"c", u"", u"B"};
    auto items = [](CDialog& dialog, int id)
    {
        auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(id));
        std::vector<std::u16string> out;
        for (int i = 0; i < list->GetCount(); ++i)
        {
            CString item;
            list->GetLBText(i, item);
            out.push_back(item.Str());
        }
        return out;
    };
    // The first pass changes lists 40 and 41 before closing. The second finds the template's items
    // again only if those changes did not reach the template or anything shared between openings.
    for (int open = 0; open < 2; ++open)
    {
        CDialog dialog(dialogTemplate);
        // Creates the window without a modal run, so no driver is needed; QxDestroy below closes
        // it again.
        dialog.QxCreate(nullptr);
        EXPECT_EQ(items(dialog, 40), sorted) << "open " << open;
        EXPECT_EQ(items(dialog, 41), unsorted) << "open " << open;
        EXPECT_EQ(items(dialog, 42), std::vector<std::u16string>{u"one"}) << "open " << open;
        EXPECT_EQ(items(dialog, 43), unsorted) << "open " << open;
        EXPECT_EQ(items(dialog, 44), sorted) << "open " << open;
        // A dialog's own changes stay its own.
        static_cast<CComboBox*>(dialog.GetDlgItem(40))->AddString(u"aa");
        static_cast<CComboBox*>(dialog.GetDlgItem(41))->ResetContent();
        dialog.QxDestroy();
    }
}

// A driver that answers file dialogs when they open.
class AnsweringDriver : public QxScriptDialogDriver
{
public:
    // Three answers are possible: a path accepts the dialog, an empty string cancels it, and no
    // value means the driver has nothing to say. The title is recorded at each call, which gives
    // the test its count of questions.
    std::optional<CString> AnswerFileDialog(const QxFileDialogRecord& dialog) override
    {
        titles.push_back(Utf16ToUtf8(dialog.title.Str()));
        return answer;
    }
    std::optional<CString> answer;
    std::vector<std::string> titles;
};

TEST(FileDialogs, TheDriverIsAskedOnlyWithoutAnAnswerGivenBefore)
{
    struct Case
    {
        const char* script; // before the dialog opens
        std::optional<CString> driverAnswer;
        INT_PTR result;
        const char16_t* path;
        size_t asked;
        std::vector<std::string> notes;
    };
    // A file line in the script wins, and the driver is then not asked at all. Without one it is
    // asked once. An empty answer and a missing one both cancel, but only the missing one leaves a
    // note.
    const Case cases[] = {
        {"file /given", CString(u"/asked"), IDOK, u"/given", 0, {}},
        {"file cancel", CString(u"/asked"), IDCANCEL, u"", 0, {}},
        {"", CString(u"/asked"), IDOK, u"/asked", 1, {}},
        {"", CString(), IDCANCEL, u"", 1, {}},
        {"", std::nullopt, IDCANCEL, u"", 1, {"a file dialog opened without an answer: cancelled"}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.script);
        Sheet sheet;
        AnsweringDriver driver;
        driver.echo = false;
        driver.answer = k.driverAnswer;
        driver.AddLines(k.script);
        INT_PTR result = -1;
        CString path;
        // Added after the script's lines, so a file line has been read by the time the dialog
        // opens.
        driver.AddStep(
            [&]
            {
                CFileDialog dialog(TRUE);
                dialog.m_ofn.lpstrTitle = u"Pick";
                result = dialog.DoModal();
                path = dialog.GetPathName();
            });
        QxSetDialogDriver(&driver);
        sheet.DoModal();
        // The layer was given a pointer to a local, so it is taken back before the driver goes out
        // of scope at the end of this pass.
        QxSetDialogDriver(nullptr);
        EXPECT_EQ(result, k.result);
        EXPECT_EQ(path, CString(k.path));
        EXPECT_EQ(driver.titles.size(), k.asked);
        EXPECT_EQ(driver.notes, k.notes);
    }
}

TEST(DialogLayouts, TheLatestAddedAnswersUntilItsModuleGoes)
{
    const QxControlPlace places[] = {{K::Edit, 0, 1, 10}};
    const QxDialogLayout first = QxMakeDialogLayout(40, 10, places),
                         second = QxMakeDialogLayout(50, 12, places);
    // The second registration overlaps the first on the page template and adds the inner one. The
    // results are compared by address, so the layouts themselves must be returned, not copies.
    const QxDialogLayoutEntry firstEntries[] = {{&kPageTemplate, &first}};
    const QxDialogLayoutEntry secondEntries[] = {{&kPageTemplate, &second}, {&kInnerTemplate, &second}};
    EXPECT_EQ(QxFindDialogLayout(&kPageTemplate), nullptr);
    {
        QxDialogLayoutRegistration a(firstEntries);
        EXPECT_EQ(QxFindDialogLayout(&kPageTemplate), &first);
        {
            QxDialogLayoutRegistration b(secondEntries);
            EXPECT_EQ(QxFindDialogLayout(&kPageTemplate), &second);
            EXPECT_EQ(QxFindDialogLayout(&kInnerTemplate), &second);
        }
        // Leaving the inner block takes back only the second registration: the page template falls
        // back to the first layout, and the inner template, which the first doesn't list, has
        // none.
        EXPECT_EQ(QxFindDialogLayout(&kPageTemplate), &first);
        EXPECT_EQ(QxFindDialogLayout(&kInnerTemplate), nullptr);
    }
    EXPECT_EQ(QxFindDialogLayout(&kPageTemplate), nullptr);
}

TEST(ScriptReader, ParsesEveryAction)
{
    struct Case
    {
        const char* line;
        QxDialogAction::Kind kind;
        int id, number;
        std::u16string text;
    };
    // The number after key is hexadecimal, so 08 is 8 and 1b is 0x1B, while ids and list positions
    // are decimal. Text keeps its inner spaces but loses a carriage return at the end, and paste
    // may have no text at all. For file, the word cancel changes the kind and stays in the text.
    const Case cases[] = {
        {"page 3", QxDialogAction::Page, 3, 0, u""},
        {"click 1021", QxDialogAction::Click, 1021, 0, u""},
        {"type 1116 12 3\r", QxDialogAction::Type, 1116, 0, u"12 3"},
        {"paste 1058 /tmp/a b.elf", QxDialogAction::Paste, 1058, 0, u"/tmp/a b.elf"},
        {"paste 1058", QxDialogAction::Paste, 1058, 0, u""},
        {"key 1116 08", QxDialogAction::Key, 1116, 8, u""},
        {"key 1116 1b", QxDialogAction::Key, 1116, 0x1B, u""},
        {"key 1116 7fffffff", QxDialogAction::Key, 1116, 0x7FFFFFFF, u""},
        {"click 999999999", QxDialogAction::Click, 999999999, 0, u""},
        {"select 1086 2", QxDialogAction::Select, 1086, 2, u""},
        {"file /x/image.srec", QxDialogAction::File, 0, 0, u"/x/image.srec"},
        {"file cancel", QxDialogAction::FileCancel, 0, 0, u"cancel"},
        {"help", QxDialogAction::Help, 0, 0, u""},
        {"show", QxDialogAction::Show, 0, 0, u""},
        {"ok", QxDialogAction::Ok, 0, 0, u""},
        {"cancel", QxDialogAction::Cancel, 0, 0, u""},
    };
    for (const Case& k : cases)
    {
        QxDialogAction a;
        std::string error;
        ASSERT_TRUE(QxParseDialogAction(k.line, a, error)) << k.line << ": " << error;
        EXPECT_EQ(a.kind, k.kind) << k.line;
        EXPECT_EQ(a.id, k.id) << k.line;
        EXPECT_EQ(a.number, k.number) << k.line;
        EXPECT_EQ(a.text, k.text) << k.line;
    }
    for (const char* bad :
         {"click", "click x", "page -1", "key 10 zz", "select 1086", "ok now", "press 1", "file",
          // Past what an int holds: nine hexadecimal digits, or eight from 80000000 on.
          "key 10 80000000", "key 10 ffffffff", "key 10 fffffffff", "click 1000000000"})
    {
        QxDialogAction a;
        std::string error;
        // Besides bad numbers, this covers missing arguments, a negative page and words after an
        // action that takes none. A refusal has to give a reason, since the driver passes it on as
        // a note.
        EXPECT_FALSE(QxParseDialogAction(bad, a, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // Words next to the verbs, of their lengths and one more or less, are none.
    for (const char* word : {"",       "o",     "OK",    "okay",    "ke",    "keys",    "hel",
                             "helps",  "Show",  "pag",   "type2",   "fil",   "files",   "clic",
                             "clicks", "pastE", "cance", "cancels", "selec", "selects", "selection"})
    {
        QxDialogAction a;
        std::string error;
        // The verbs are matched whole and with their case, so OK and Show are refused. The reason
        // quotes the word alone, without the arguments; for the empty word that is a pair of
        // quotes with nothing between.
        EXPECT_FALSE(QxParseDialogAction(std::string(word) + " 1 2", a, error)) << word;
        EXPECT_EQ(error, "\"" + std::string(word) + "\" is no action") << word;
    }
}

TEST(ScriptReader, SkipsCommentsAndBadLinesAndEndsWithNoAction)
{
    QxScriptDialogDriver driver("# a comment\n\n   \nbogus 1\nclick 5\n");
    driver.echo = false;
    QxDialogAction a;
    // One call passes over the comment, the empty line, the line of spaces and the bad line before
    // it returns the click. Only the bad line leaves a note.
    ASSERT_TRUE(driver.NextAction(a));
    EXPECT_EQ(a.kind, QxDialogAction::Click);
    EXPECT_EQ(driver.notes, (std::vector<std::string>{"\"bogus\" is no action"}));
    EXPECT_FALSE(driver.NextAction(a));
}

// Lines and code run in the order they were added, code that adds steps of its own included;
// each bad line gives its own reason, however long the one before.
TEST(ScriptReader, RunsLinesAndCodeInOrderAsTheyAreAdded)
{
    QxScriptDialogDriver driver("click 1\nbogus-with-a-long-name 2");
    driver.echo = false;
    std::vector<std::string> ran;
    driver.AddStep(
        [&]
        {
            ran.push_back("first");
            // What a step adds goes to the end of the queue, not next in line, so click 4, queued
            // before the run began, still comes before page 3.
            driver.AddLines("page 3\nx");
            driver.AddStep([&] { ran.push_back("added"); });
        });
    // An empty function is passed over and must not end the run.
    driver.AddStep(nullptr);
    driver.AddLines("click 4");
    std::vector<std::string> actions;
    QxDialogAction a;
    // NextAction runs the code steps it meets on the way to the next action, so the size of ran
    // shows where each action stood. Click 4 and page 3 both come after "first" alone; "added"
    // runs in the last call, which finds no further action and returns false.
    while (driver.NextAction(a))
        actions.push_back(std::to_string(a.kind) + " " + std::to_string(a.id) + " after " +
                          std::to_string(ran.size()));
    EXPECT_EQ(actions, (std::vector<std::string>{
                           std::to_string(QxDialogAction::Click) + " 1 after 0",
                           std::to_string(QxDialogAction::Click) + " 4 after 1",
                           std::to_string(QxDialogAction::Page) + " 3 after 1",
                       }));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "added"}));
    EXPECT_EQ(driver.notes,
              (std::vector<std::string>{"\"bogus-with-a-long-name\" is no action", "\"x\" is no action"}));
}
} // namespace
