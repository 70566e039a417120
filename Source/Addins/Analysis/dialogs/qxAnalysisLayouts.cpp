// The shared pages' screen layouts, one place per template control in the template's order.
#include "qxAnalysisLayouts.h"

namespace
{
using K = QxControlKind;

const QxControlPlace
    kDecodingOptions[] =
        {
            {K::Static, 0, 1},                                       // maximum number of states
            {K::Edit, 0, 57, 12},        {K::GroupBox, 2, 0, 62, 5}, // Cache On Trace
            {K::RadioButton, 3, 3},      {K::RadioButton, 4, 3},
            {K::Static, 5, 7},                                       // tracking address
            {K::Edit, 5, 28, 12},        {K::GroupBox, 8, 0, 62, 8}, // Simplified Mnemonic Decoding
            {K::CheckBox, 9, 3},         {K::CheckBox, 10, 7},       // branch, condition, subtract
            {K::CheckBox, 11, 7},        {K::CheckBox, 12, 7},
            {K::CheckBox, 10, 30}, // common, rotate and shift, trap, compare, special purpose
            {K::CheckBox, 11, 30},       {K::CheckBox, 12, 30},
            {K::CheckBox, 13, 30},       {K::CheckBox, 14, 30},
            {K::GroupBox, 17, 0, 62, 4},                     // Exception Decoding
            {K::CheckBox, 18, 3},        {K::Static, 19, 7}, // prefix
            {K::Edit, 19, 33, 12},       {K::Static, 22, 1}, // endian mode
            {K::ComboBox, 22, 14, 18},
};

const QxControlPlace kOpcodeSource[] = {
    {K::GroupBox, 0, 0, 96, 11},                         // Retrieve Opcode From
    {K::CheckBox, 1, 3},                                 // image file, its caption naming the file type
    {K::Static, 3, 3},                                   // file name
    {K::Edit, 3, 16, 60},        {K::PushButton, 3, 79}, // browse
    {K::GroupBox, 5, 3, 50, 5},                          // Image Relocation
    {K::CheckBox, 6, 6},         {K::Static, 7, 6},      // relocated base
    {K::Edit, 7, 33, 12},        {K::Static, 8, 6},      // image file base
    {K::Edit, 8, 33, 12},
};
} // namespace

const QxDialogLayout kAnalysisDecodingOptionsLayout = QxMakeDialogLayout(96, 24, kDecodingOptions);
const QxDialogLayout kAnalysisOpcodeSourceLayout = QxMakeDialogLayout(96, 11, kOpcodeSource);
