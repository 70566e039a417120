// Where the local-bus deliverable's dialog controls stand on a character screen: one place per
// template control, in the template's order.
#include "qxAnalysisLayouts.h"
#include "qxMPC85xxUPTemplates.h"

namespace
{
using K = QxControlKind;

const QxControlPlace kMemoryMap[] = {
    {K::Static, 0, 1}, // chip select, enable, memory width; then a row per chip select
    {K::Static, 0, 15},
    {K::Static, 0, 25},
    // clang-format off
    {K::Static, 2, 1}, {K::CheckBox, 2, 16}, {K::ComboBox, 2, 25, 10},
    {K::Static, 3, 1}, {K::CheckBox, 3, 16}, {K::ComboBox, 3, 25, 10},
    {K::Static, 4, 1}, {K::CheckBox, 4, 16}, {K::ComboBox, 4, 25, 10},
    {K::Static, 5, 1}, {K::CheckBox, 5, 16}, {K::ComboBox, 5, 25, 10},
    {K::Static, 6, 1}, {K::CheckBox, 6, 16}, {K::ComboBox, 6, 25, 10},
    {K::Static, 7, 1}, {K::CheckBox, 7, 16}, {K::ComboBox, 7, 25, 10},
    {K::Static, 8, 1}, {K::CheckBox, 8, 16}, {K::ComboBox, 8, 25, 10},
    {K::Static, 9, 1}, {K::CheckBox, 9, 16}, {K::ComboBox, 9, 25, 10},
    // clang-format on
};

constexpr QxDialogLayout kMemoryMapLayout = QxMakeDialogLayout(96, 10, kMemoryMap);

const QxDialogLayoutEntry kLayouts[] = {
    {&kMPC85xxUPMemoryMapTemplate, &kMemoryMapLayout},
    {kMPC85xxUPDecodingOptionsIds.dialog, &kAnalysisDecodingOptionsLayout},
    {kMPC85xxUPOpcodeSourceIds.dialog, &kAnalysisOpcodeSourceLayout},
};
const QxDialogLayoutRegistration kRegistration(kLayouts);
} // namespace
