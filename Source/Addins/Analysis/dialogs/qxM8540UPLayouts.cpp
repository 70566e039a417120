// Where the memory-bus deliverable's dialog controls stand on a character screen: one place per
// template control, in the template's order.
#include "qxAnalysisLayouts.h"
#include "qxM8540UPTemplates.h"

namespace
{
using K = QxControlKind;

// A place gives row and column, then width and height where needed. The box at row 5 with height 7
// spans rows 5 to 11, around the headings in row 6 and the chip selects in rows 7 to 10. Each chip
// select takes five places in a row: label, check box, two lists and a button. A place left out
// shifts every later control by one.
const QxControlPlace kDDRBusOptions[] = {
    {K::GroupBox, 0, 0, 40, 4}, // Debug Signals
    {K::RadioButton, 1, 3},
    {K::RadioButton, 2, 3},
    {K::GroupBox, 5, 0, 72, 7}, // Chip Select Memory Bounds, a row per chip select
    {K::Static, 6, 12},
    {K::Static, 6, 22},
    {K::Static, 6, 36},
    {K::Static, 6, 52},
    // clang-format off
    {K::Static, 7, 3},  {K::CheckBox, 7, 14},  {K::ComboBox, 7, 22, 10},  {K::ComboBox, 7, 36, 10},  {K::PushButton, 7, 52},
    {K::Static, 8, 3},  {K::CheckBox, 8, 14},  {K::ComboBox, 8, 22, 10},  {K::ComboBox, 8, 36, 10},  {K::PushButton, 8, 52},
    {K::Static, 9, 3},  {K::CheckBox, 9, 14},  {K::ComboBox, 9, 22, 10},  {K::ComboBox, 9, 36, 10},  {K::PushButton, 9, 52},
    {K::Static, 10, 3}, {K::CheckBox, 10, 14}, {K::ComboBox, 10, 22, 10}, {K::ComboBox, 10, 36, 10}, {K::PushButton, 10, 52},
    // clang-format on
    {K::CheckBox, 13, 1}, // registered DIMM
    {K::Static, 15, 1},   // CAS latency
    {K::ComboBox, 15, 16, 10},
    {K::Static, 16, 1}, // burst length
    {K::ComboBox, 16, 16, 10},
    {K::Static, 17, 1}, // burst type
    {K::ComboBox, 17, 16, 16},
};

// Region r, counted from 0, stands in row r + 2 with four places: label, two edits and a list. The
// eight regions fill rows 2 to 9 inside the box, whose last row is 10, and the two buttons follow
// below it.
const QxControlPlace kRegionMap[] = {
    {K::GroupBox, 0, 0, 70, 11}, // Region Maps, a row per region
    {K::Static, 1, 13},
    {K::Static, 1, 32},
    {K::Static, 1, 50},
    // clang-format off
    {K::Static, 2, 2}, {K::Edit, 2, 13, 12}, {K::Edit, 2, 32, 12}, {K::ComboBox, 2, 50, 16},
    {K::Static, 3, 2}, {K::Edit, 3, 13, 12}, {K::Edit, 3, 32, 12}, {K::ComboBox, 3, 50, 16},
    {K::Static, 4, 2}, {K::Edit, 4, 13, 12}, {K::Edit, 4, 32, 12}, {K::ComboBox, 4, 50, 16},
    {K::Static, 5, 2}, {K::Edit, 5, 13, 12}, {K::Edit, 5, 32, 12}, {K::ComboBox, 5, 50, 16},
    {K::Static, 6, 2}, {K::Edit, 6, 13, 12}, {K::Edit, 6, 32, 12}, {K::ComboBox, 6, 50, 16},
    {K::Static, 7, 2}, {K::Edit, 7, 13, 12}, {K::Edit, 7, 32, 12}, {K::ComboBox, 7, 50, 16},
    {K::Static, 8, 2}, {K::Edit, 8, 13, 12}, {K::Edit, 8, 32, 12}, {K::ComboBox, 8, 50, 16},
    {K::Static, 9, 2}, {K::Edit, 9, 13, 12}, {K::Edit, 9, 32, 12}, {K::ComboBox, 9, 50, 16},
    // clang-format on
    {K::PushButton, 11, 52}, // OK
    {K::PushButton, 11, 58}, // Close
};

// Each bit takes two places, a label and the edit one row below and one column to the left. Edits
// are five columns apart: bit b stands at column 4 + 5 * (31 - b) in row 11, or 4 + 5 * (15 - b)
// in row 14 for the lower half. So bit 16 is at column 79 of row 11 and bit 3 at column 64 of row
// 14.
const QxControlPlace kAddressConversion[] = {
    {K::GroupBox, 0, 0, 20, 6}, // Chip Select
    {K::RadioButton, 1, 3},
    {K::RadioButton, 2, 3},
    {K::RadioButton, 3, 3},
    {K::RadioButton, 4, 3},
    {K::GroupBox, 0, 24, 40, 6}, // Bus Address
    {K::Static, 1, 27},
    {K::Edit, 1, 45, 8},
    {K::Static, 2, 27},
    {K::Edit, 2, 45, 8},
    {K::Static, 3, 27},
    {K::ComboBox, 3, 45, 8},
    {K::GroupBox, 7, 0, 86, 10}, // Linear Address, then its bits: 31 to 16, 15 to 0
    {K::Static, 8, 3},
    {K::Edit, 8, 21, 12},
    // clang-format off
    {K::Static, 10, 5},  {K::Edit, 11, 4, 3},  {K::Static, 10, 10}, {K::Edit, 11, 9, 3},
    {K::Static, 10, 15}, {K::Edit, 11, 14, 3}, {K::Static, 10, 20}, {K::Edit, 11, 19, 3},
    {K::Static, 10, 25}, {K::Edit, 11, 24, 3}, {K::Static, 10, 30}, {K::Edit, 11, 29, 3},
    {K::Static, 10, 35}, {K::Edit, 11, 34, 3}, {K::Static, 10, 40}, {K::Edit, 11, 39, 3},
    {K::Static, 10, 45}, {K::Edit, 11, 44, 3}, {K::Static, 10, 50}, {K::Edit, 11, 49, 3},
    {K::Static, 10, 55}, {K::Edit, 11, 54, 3}, {K::Static, 10, 60}, {K::Edit, 11, 59, 3},
    {K::Static, 10, 65}, {K::Edit, 11, 64, 3}, {K::Static, 10, 70}, {K::Edit, 11, 69, 3},
    {K::Static, 10, 75}, {K::Edit, 11, 74, 3}, {K::Static, 10, 80}, {K::Edit, 11, 79, 3},
    {K::Static, 13, 5},  {K::Edit, 14, 4, 3},  {K::Static, 13, 10}, {K::Edit, 14, 9, 3},
    {K::Static, 13, 15}, {K::Edit, 14, 14, 3}, {K::Static, 13, 20}, {K::Edit, 14, 19, 3},
    {K::Static, 13, 25}, {K::Edit, 14, 24, 3}, {K::Static, 13, 30}, {K::Edit, 14, 29, 3},
    {K::Static, 13, 35}, {K::Edit, 14, 34, 3}, {K::Static, 13, 40}, {K::Edit, 14, 39, 3},
    {K::Static, 13, 45}, {K::Edit, 14, 44, 3}, {K::Static, 13, 50}, {K::Edit, 14, 49, 3},
    {K::Static, 13, 55}, {K::Edit, 14, 54, 3}, {K::Static, 13, 60}, {K::Edit, 14, 59, 3},
    {K::Static, 13, 65}, {K::Edit, 14, 64, 3}, {K::Static, 13, 70}, {K::Edit, 14, 69, 3},
    {K::Static, 13, 75}, {K::Edit, 14, 74, 3}, {K::Static, 13, 80}, {K::Edit, 14, 79, 3},
    // clang-format on
};

// The sizes are columns, then rows. The lowest control stands in row 17, so 18 rows are needed.
constexpr QxDialogLayout kDDRBusOptionsLayout = QxMakeDialogLayout(96, 18, kDDRBusOptions);
// Row 11 with the buttons is the last of the 12.
constexpr QxDialogLayout kRegionMapLayout = QxMakeDialogLayout(70, 12, kRegionMap);
// The Linear Address box starts in row 7 and is 10 high, so it ends in row 16, the last of the 17.
constexpr QxDialogLayout kAddressConversionLayout = QxMakeDialogLayout(96, 17, kAddressConversion);

// Pairs templates with layouts by address. The last two entries tie the shared layouts to this
// deliverable's own templates, reached through the dialog pointer of the ids; a new dialog of this
// deliverable needs an entry here.
const QxDialogLayoutEntry kLayouts[] = {
    {&kM8540UPDDRBusOptionsTemplate, &kDDRBusOptionsLayout},
    {&kM8540UPRegionMapTemplate, &kRegionMapLayout},
    {&kM8540UPAddressConversionTemplate, &kAddressConversionLayout},
    {kM8540UPDecodingOptionsIds.dialog, &kAnalysisDecodingOptionsLayout},
    {kM8540UPOpcodeSourceIds.dialog, &kAnalysisOpcodeSourceLayout},
};
// The constructor does the work during static initialisation, and it must stand after kLayouts.
// Everything in this file has internal linkage, so no other file can refer to it: in a static
// library the linker would have no reason to pull it in.
const QxDialogLayoutRegistration kRegistration(kLayouts);
} // namespace
