// The screen layouts beside the templates: every dialog of the deliverable has one in step with
// its template, and every control is drawn where nothing else is, with the column left of it
// free for the focus marker.
#include "dialog_view.h"

#include <platform/afxdlg_layout.h>
#include <platform/unicode.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#ifdef QX_LAYOUTS_DDR
#include <qxM8540UPTemplates.h>
#else
#include <qxMPC85xxUPTemplates.h>
#endif

namespace
{
using lahost::tui::DrawnWidth;
using lahost::tui::ShownText;

// Checks dialogs from a table picked at build time by QX_LAYOUTS_DDR: each layout must match its
// template control by control and fit its area, and no two drawn controls may share a cell. Places
// and controls are paired by index, so equal counts come before any pairing. The first test
// reports a missing or short layout, and FullLayout lets the second pass over such a dialog in
// silence. The second test paints every control into a Cells map, and only then looks at the cell
// left of each focusable one.
struct Dialog
{
    const char* name;
    const QxDialogTemplate* dialog;
    bool page; // drawn in the sheet's page area, else in a box over the sheet
};

#ifdef QX_LAYOUTS_DDR
const Dialog kDialogs[] = {
    {"DDR Bus Options", &kM8540UPDDRBusOptionsTemplate, true},
    {"Decoding Options", kM8540UPDecodingOptionsIds.dialog, true},
    {"Opcode Source", kM8540UPOpcodeSourceIds.dialog, true},
    {"Address Conversion Tool", &kM8540UPAddressConversionTemplate, true},
    {"Region Map", &kM8540UPRegionMapTemplate, false},
};
#else
const Dialog kDialogs[] = {
    {"Memory Map", &kMPC85xxUPMemoryMapTemplate, true},
    {"Decoding Options", kMPC85xxUPDecodingOptionsIds.dialog, true},
    {"Opcode Source", kMPC85xxUPOpcodeSourceIds.dialog, true},
};
#endif

bool TakesFocusKind(QxControlKind k)
{
    return k == QxControlKind::Edit || k == QxControlKind::PushButton || k == QxControlKind::CheckBox ||
           k == QxControlKind::RadioButton || k == QxControlKind::ComboBox;
}

// Who draws each cell: a control's index, or a group frame's.
class Cells
{
public:
    // The other owner of a cell already taken, or -1.
    int Take(int row, int column, int owner)
    {
        // emplace leaves an existing entry alone, so the first owner keeps the cell: if control 2
        // holds it and control 4 asks, the answer is 2 and the map is unchanged.
        auto [it, added] = m_owners.emplace(std::pair{row, column}, owner);
        return added ? -1 : it->second;
    }
    // Knows only taken cells, so a position outside the layout counts as free too; the caller
    // checks the column itself.
    bool Free(int row, int column) const { return !m_owners.count({row, column}); }

private:
    std::map<std::pair<int, int>, int> m_owners;
};

std::string Describe(const QxDialogTemplate& t, size_t i)
{
    const QxControlTemplate& c = t.controls[i];
    return "control " + std::to_string(i) + " (id " + std::to_string(c.id) + ", \"" +
           Utf16ToUtf8(c.text ? c.text : u"") + "\")";
}

// A dialog's layout when it has a place for every control; the test above says when not.
const QxDialogLayout* FullLayout(const Dialog& d)
{
    const QxDialogLayout* layout = QxFindDialogLayout(d.dialog);
    return layout && layout->placeCount == d.dialog->controlCount ? layout : nullptr;
}

TEST(ScreenLayouts, EveryDialogHasOneInStepWithItsTemplate)
{
    for (const Dialog& d : kDialogs)
    {
        SCOPED_TRACE(d.name);
        const QxDialogLayout* layout = QxFindDialogLayout(d.dialog);
        // Both assertions must come before the loop, which reads places and controls with one
        // index. A failure ends the whole test, so the dialogs after it go unchecked.
        ASSERT_NE(layout, nullptr);
        ASSERT_EQ(layout->placeCount, d.dialog->controlCount);
        for (size_t i = 0; i < layout->placeCount; ++i)
            EXPECT_EQ(layout->places[i].kind, d.dialog->controls[i].kind) << Describe(*d.dialog, i);
        int widest = d.page ? lahost::tui::kPageWidth : lahost::tui::kScreenWidth - 4;
        int tallest = d.page ? lahost::tui::kPageHeight : lahost::tui::kScreenHeight - 2;
        EXPECT_LE(layout->width, widest);
        EXPECT_LE(layout->height, tallest);
    }
}

TEST(ScreenLayouts, ControlsNeitherOverlapNorCrossFramesAndLeaveRoomForTheMarker)
{
    for (const Dialog& d : kDialogs)
    {
        SCOPED_TRACE(d.name);
        const QxDialogLayout* layout = FullLayout(d);
        if (!layout)
            continue;
        Cells cells;
        std::set<size_t> reported; // one failure a control is enough
        auto take = [&](int row, int column, size_t owner)
        {
            bool inside = row >= 0 && row < layout->height && column >= 0 && column < layout->width;
            int other = cells.Take(row, column, static_cast<int>(owner));
            // A free cell inside returns before the insert, so only a bad cell marks its owner as
            // reported. Past this line, inside means that other is a real index, which the message
            // relies on.
            if ((inside && other == -1) || !reported.insert(owner).second)
                return;
            ADD_FAILURE() << Describe(*d.dialog, owner) << " at " << row << "," << column
                          << (inside ? " is drawn over " + Describe(*d.dialog, static_cast<size_t>(other))
                                     : std::string(" is outside the layout"));
        };
        for (size_t i = 0; i < layout->placeCount; ++i)
        {
            const QxControlPlace& p = layout->places[i];
            const QxControlTemplate& c = d.dialog->controls[i];
            int width = DrawnWidth(c.kind, ShownText(CString(c.text ? c.text : u"")), p.width);
            if (c.kind != QxControlKind::GroupBox)
            {
                for (int k = 0; k < width; ++k)
                    take(p.row, p.column + k, i);
                continue;
            }
            // With a height of 1 the top and bottom edges would be the same row, and the frame
            // would be reported as drawn over itself.
            ASSERT_GE(p.height, 2) << Describe(*d.dialog, i);
            for (int k = 0; k < width; ++k)
            {
                take(p.row, p.column + k, i);
                take(p.row + p.height - 1, p.column + k, i);
            }
            // Only the rows between the edges, so that no corner is taken twice: a frame at row 2
            // with height 4 has edges on 2 and 5 and sides on 3 and 4. Its inside stays free for
            // other controls.
            for (int r = p.row + 1; r < p.row + p.height - 1; ++r)
            {
                take(r, p.column, i);
                take(r, p.column + width - 1, i);
            }
        }
        // A second pass, since a control later in the list may hold the cell to the left of an
        // earlier one.
        for (size_t i = 0; i < layout->placeCount; ++i)
        {
            const QxControlPlace& p = layout->places[i];
            if (!TakesFocusKind(p.kind))
                continue;
            // Column 0 has to be ruled out first, as Free would call column -1 free.
            EXPECT_TRUE(p.column > 0 && cells.Free(p.row, p.column - 1))
                << Describe(*d.dialog, i) << " has no free column for the marker";
        }
    }
}
} // namespace
