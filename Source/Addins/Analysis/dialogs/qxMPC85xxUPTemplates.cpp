// The local-bus deliverable's dialog templates; the order is the tab order, and WS_GROUP starts
// each radio group and ends the one before.
#include "qxMPC85xxUPTemplates.h"

namespace
{
using K = QxControlKind;

const QxControlTemplate kMemoryMap[] = {
    {K::Static, IDC_STATIC, u"Chip Select"},
    {K::Static, IDC_STATIC, u"Enable"},
    {K::Static, IDC_STATIC, u"Memory Width"},
    {K::Static, IDC_STATIC, u"CS0"},
    {K::CheckBox, IDC_GPCM_CS_ENABLE + 0, u""},
    {K::ComboBox, IDC_GPCM_CS_WIDTH + 0, u"", 0, u"8|16|32"},
    {K::Static, IDC_STATIC, u"CS1"},
    {K::CheckBox, IDC_GPCM_CS_ENABLE + 1, u""},
    {K::ComboBox, IDC_GPCM_CS_WIDTH + 1, u"", 0, u"8|16|32"},
    {K::Static, IDC_STATIC, u"CS2"},
    {K::CheckBox, IDC_GPCM_CS_ENABLE + 2, u""},
    {K::ComboBox, IDC_GPCM_CS_WIDTH + 2, u"", 0, u"8|16|32"},
    {K::Static, IDC_STATIC, u"CS3"},
    {K::CheckBox, IDC_GPCM_CS_ENABLE + 3, u""},
    {K::ComboBox, IDC_GPCM_CS_WIDTH + 3, u"", 0, u"8|16|32"},
    {K::Static, IDC_STATIC, u"CS4"},
    {K::CheckBox, IDC_GPCM_CS_ENABLE + 4, u""},
    {K::ComboBox, IDC_GPCM_CS_WIDTH + 4, u"", 0, u"8|16|32"},
    {K::Static, IDC_STATIC, u"CS5"},
    {K::CheckBox, IDC_GPCM_CS_ENABLE + 5, u""},
    {K::ComboBox, IDC_GPCM_CS_WIDTH + 5, u"", 0, u"8|16|32"},
    {K::Static, IDC_STATIC, u"CS6"},
    {K::CheckBox, IDC_GPCM_CS_ENABLE + 6, u""},
    {K::ComboBox, IDC_GPCM_CS_WIDTH + 6, u"", 0, u"8|16|32"},
    {K::Static, IDC_STATIC, u"CS7"},
    {K::CheckBox, IDC_GPCM_CS_ENABLE + 7, u""},
    {K::ComboBox, IDC_GPCM_CS_WIDTH + 7, u"", 0, u"8|16|32"},
};

const QxControlTemplate kDecodingOptions[] = {
    {K::Static, 1046, u"Maximum number of states to search during disassembly"},
    {K::Edit, 1045, u""},
    {K::GroupBox, IDC_STATIC, u"Cache On Trace"},
    {K::RadioButton, 1000, u"Cache Off : External Bus Disassembly", WS_GROUP},
    {K::RadioButton, 1001, u"Cache On :Branch Exception Disassembly"},
    {K::Static, 1003, u"Tracking Address  :", WS_GROUP},
    {K::Edit, 1002, u""},
    {K::GroupBox, IDC_STATIC, u"Simplified Mnemonic Decoding"},
    {K::CheckBox, 1004, u"Enable Simplified Instruction Mnemonics"},
    {K::CheckBox, 1005, u"Branch"},
    {K::CheckBox, 1008, u"Condition"},
    {K::CheckBox, 1011, u"Subtract"},
    {K::CheckBox, 1006, u"Common"},
    {K::CheckBox, 1009, u"Rotate and Shift"},
    {K::CheckBox, 1012, u"Trap"},
    {K::CheckBox, 1007, u"Compare"},
    {K::CheckBox, 1010, u"Special Purpose"},
    {K::GroupBox, IDC_STATIC, u"Exception Decoding"},
    {K::CheckBox, 1013, u"Enable Exception Decoding"},
    {K::Static, 1016, u"Exception Prefix (IVPR)"},
    {K::Edit, 1014, u""},
    {K::Static, IDC_STATIC, u"Endian Mode"},
    {K::ComboBox, 1015, u"", CBS_SORT, u"Little Endian|Big Endian"},
};

const QxControlTemplate kOpcodeSource[] = {
    {K::GroupBox, IDC_STATIC, u"Retrieve Opcode From"},
    {K::CheckBox, 1017, u"Image File (No File Selected)"},
    {K::Static, 1021, u"File Name  :"},
    {K::Edit, 1018, u""},
    {K::PushButton, 1019, u"Browse"},
    {K::GroupBox, 1020, u"Image Relocation"},
    {K::CheckBox, 1022, u"Enable Image Relocation"},
    {K::Static, 1025, u"Relocated Base Address :"},
    {K::Edit, 1023, u""},
    {K::Static, 1026, u"Image File Base Address :"},
    {K::Edit, 1024, u"", ES_READONLY},
};

constexpr QxDialogTemplate kDecodingOptionsTemplate = QxMakeDialogTemplate(
    IDD_MPC85XXUP_DECODING_OPTIONS, u"Decoding Options", u"MS Shell Dlg", kDecodingOptions);
constexpr QxDialogTemplate kOpcodeSourceTemplate =
    QxMakeDialogTemplate(IDD_MPC85XXUP_OPCODE_SOURCE, u"Opcode Source", u"MS Shell Dlg", kOpcodeSource);
} // namespace

const QxDialogTemplate kMPC85xxUPMemoryMapTemplate =
    QxMakeDialogTemplate(IDD_MPC85XXUP_MEMORY_MAP, u"Memory Map", u"MS Shell Dlg", kMemoryMap);

const qxDecodingOptionsIds kMPC85xxUPDecodingOptionsIds = {
    &kDecodingOptionsTemplate,
    1045, // search limit
    1000,
    1001, // cache off, on
    1003,
    1002, // tracking label, address
    1004, // enable
    1005,
    1008,
    1011,
    1006,
    1009,
    1012,
    1007,
    1010, // groups
    1013,
    1016,
    1014, // exception decoding, prefix label, prefix
    1015, // endian
};

const qxOpcodeSourceIds kMPC85xxUPOpcodeSourceIds = {
    &kOpcodeSourceTemplate, 1017, 1021, 1018, 1019, 1020, 1022, 1025, 1023, 1026, 1024, true,
};
