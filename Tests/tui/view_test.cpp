// How the open dialogs are drawn, without a terminal: controls where their layout puts them (or
// one a line without one), hidden ones left out, disabled ones dim, the focused one marked.
#include "dialog_view.h"

#include <host/dialog_script.h>
#include <platform/afxdlg_layout.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using K = QxControlKind;
using namespace lahost::tui;

const QxControlTemplate kControls[] = {
    {K::GroupBox, IDC_STATIC, u"&Options"},  {K::CheckBox, 10, u"Fast"},
    {K::RadioButton, 11, u"Left", WS_GROUP}, {K::Edit, 12, u"1F"},
    {K::ComboBox, 13, u"", 0, u"one|two"},   {K::PushButton, 14, u"Go..."},
    {K::Static, 15, u"Hidden label"},
};
constexpr QxDialogTemplate kLaidOut = QxMakeDialogTemplate(700, u"Laid Out", u"", kControls);
constexpr QxDialogTemplate kNotLaidOut = QxMakeDialogTemplate(701, u"Not Laid Out", u"", kControls);

const QxControlPlace kPlaces[] = {
    {K::GroupBox, 0, 0, 30, 5}, {K::CheckBox, 1, 3},   {K::RadioButton, 2, 3}, {K::Edit, 3, 3, 8},
    {K::ComboBox, 3, 14, 10},   {K::PushButton, 6, 3}, {K::Static, 6, 20},
};
const QxDialogLayout kLayout = QxMakeDialogLayout(32, 7, kPlaces);
const QxDialogLayoutEntry kEntries[] = {{&kLaidOut, &kLayout}};
const QxDialogLayoutRegistration kRegistration(kEntries);

std::vector<std::string> Lines(const Canvas& canvas)
{
    std::vector<std::string> out;
    for (int r = 0; r < canvas.Height(); ++r)
        out.push_back(canvas.Line(r));
    return out;
}

// The screen with the dialog open (the view's controls are gone with it after), its edit focused, its list's
// second item chosen, its button disabled and its label hidden.
Canvas DrawnWith(const QxDialogTemplate& t, View* seen = nullptr, std::vector<int>* targets = nullptr)
{
    Canvas canvas(kScreenWidth, kScreenHeight);
    CDialog dialog(t);
    QxScriptDialogDriver driver;
    driver.echo = false;
    driver.AddStep(
        [&]
        {
            dialog.GetDlgItem(14)->EnableWindow(FALSE);
            dialog.GetDlgItem(15)->ShowWindow(SW_HIDE);
            static_cast<CComboBox*>(dialog.GetDlgItem(13))->SetCurSel(1);
            View view = LookAtOpenDialogs();
            DrawView(canvas, view, dialog.m_hWnd->Child(12));
            if (seen)
                *seen = view;
            for (const PlacedControl& p : targets ? view.Targets() : std::vector<PlacedControl>())
                targets->push_back(p.control->id);
        });
    QxSetDialogDriver(&driver);
    dialog.DoModal();
    QxSetDialogDriver(nullptr);
    return canvas;
}

TEST(DialogView, ALaidOutDialogIsDrawnInABoxWithItsControlsInPlace)
{
    View view;
    std::vector<int> targets;
    Canvas canvas = DrawnWith(kLaidOut, &view, &targets);
    // A 32 by 7 layout in a frame, in the middle of the screen.
    ASSERT_EQ(view.dialogWidth, 36);
    ASSERT_EQ(view.dialogHeight, 9);
    int top = view.dialogTop + 1, left = view.dialogLeft + 2;
    std::vector<std::string> lines = Lines(canvas);
    auto at = [&](int row)
    { return lines[static_cast<size_t>(top + row)].substr(static_cast<size_t>(left)); };
    EXPECT_EQ(lines[static_cast<size_t>(view.dialogTop)].substr(static_cast<size_t>(view.dialogLeft)),
              "+- Laid Out -----------------------+");
    EXPECT_EQ(at(0), "+- Options ------------------+   |");
    EXPECT_EQ(at(1), "|  [ ] Fast                  |   |");
    EXPECT_EQ(at(2), "|  ( ) Left                  |   |");
    EXPECT_EQ(at(3), "| >[1F    ]   [two    v]     |   |");
    EXPECT_EQ(at(6), "   [Go...]                       |") << "the hidden label was drawn";
    // The focused edit is highlighted, the disabled button dim, nothing else either.
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(canvas.At(top + 3, left + 3 + c).attributes, kReverse);
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(canvas.At(top + 6, left + 3 + c).attributes, kDim);
    EXPECT_EQ(canvas.At(top + 1, left + 3).attributes, 0);
    int markers = 0;
    for (const std::string& line : lines)
        markers += static_cast<int>(std::count(line.begin(), line.end(), '>'));
    EXPECT_EQ(markers, 1);
    // What takes the focus, in tab order: not the disabled button, the hidden label or the group.
    EXPECT_EQ(targets, (std::vector<int>{10, 11, 12, 13}));
}

TEST(DialogView, WithoutALayoutControlsStandOneALine)
{
    View view;
    Canvas canvas = DrawnWith(kNotLaidOut, &view);
    int top = view.dialogTop + 1, left = view.dialogLeft + 2;
    std::vector<std::string> lines = Lines(canvas);
    auto at = [&](int row)
    { return lines[static_cast<size_t>(top + row)].substr(static_cast<size_t>(left)); };
    EXPECT_EQ(at(0), " Options            |");
    EXPECT_EQ(at(1), "   [ ] Fast         |");
    EXPECT_EQ(at(3), "  >[1F        ]     |");
    EXPECT_EQ(at(4), "   [two          v] |");
    EXPECT_EQ(at(6), "                    |") << "the hidden label was drawn";
}

TEST(DialogView, AMessageBoxBreaksLongLinesAtBlanks)
{
    Canvas canvas(kScreenWidth, kScreenHeight);
    std::u32string text(70, U'a');
    text += U" bbbbbbbbbb\nsecond\n\n";
    PlacedControl ok = DrawMessageBox(canvas, U"Note", text);
    std::vector<std::string> lines = Lines(canvas);
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    EXPECT_NE(all.find("| " + std::string(70, 'a') + " |\n"), std::string::npos) << all;
    EXPECT_NE(all.find("| bbbbbbbbbb "), std::string::npos) << all;
    EXPECT_NE(all.find("| second "), std::string::npos) << all;
    EXPECT_EQ(lines[static_cast<size_t>(ok.row)].substr(static_cast<size_t>(ok.column - 1), 5), ">[OK]");
    EXPECT_EQ(lines[static_cast<size_t>(ok.row - 1)].find_first_not_of(" |"), std::string::npos)
        << "the trailing blank lines were kept";
}
} // namespace
