// The local-bus deliverable's dialog templates; the order is the tab order, and WS_GROUP starts
// each radio group and ends the one before.
#include "qxMPC85xxUPTemplates.h"

#include "qxAnalysisPageTemplates.h"

namespace
{
using K = QxControlKind;

// The page reaches these controls as base id plus chip select, so each row's offset must match its
// number. The list order is the stored width code, 0 for 8 up to 2 for 32, so reordering the
// entries would change what saved settings mean. The layout in qxMPC85xxUPLayouts.cpp pairs places
// with controls by position: 3 headings and 8 rows of 3 make 27 in both, and a control added here
// needs a place there.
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

// Designated initializers must keep the order in which the struct declares its members, so the
// numbers do not rise steadily. Each id may occur only once in the dialog.
constexpr qxDecodingOptionsIds kDecodingOptionsIds = {
    .dialog = nullptr, // the template, once it is built from these
    .searchLimitLabel = 1046,
    .searchLimit = 1045,
    .cacheOff = 1000,
    .cacheOn = 1001,
    .trackingLabel = 1003,
    .tracking = 1002,
    .enable = 1004,
    .branch = 1005,
    .condition = 1008,
    .subtract = 1011,
    .common = 1006,
    .rotateShift = 1009,
    .trap = 1012,
    .compare = 1007,
    .specialPurpose = 1010,
    .exceptionDecoding = 1013,
    .prefixLabel = 1016,
    .prefix = 1014,
    .endian = 1015,
};
// The steps depend on each other: the ids give the controls, the controls give the template, and
// qxWithTemplate then joins the template to the ids.
constexpr auto kDecodingOptions = qxDecodingOptionsControls(
    kDecodingOptionsIds, {u"Cache On :Branch Exception Disassembly", u"Exception Prefix (IVPR)"});
constexpr QxDialogTemplate kDecodingOptionsTemplate =
    qxMakePageTemplate(IDD_MPC85XXUP_DECODING_OPTIONS, u"Decoding Options", kDecodingOptions);

// Takes 1017 to 1026, just after the decoding page's run of 1000 to 1016, so the two pages share
// no id.
constexpr qxOpcodeSourceIds kOpcodeSourceIds = {
    .dialog = nullptr,
    .imageFile = 1017,
    .fileNameLabel = 1021,
    .fileName = 1018,
    .browse = 1019,
    .relocationGroup = 1020,
    .relocation = 1022,
    .relocatedBaseLabel = 1025,
    .relocatedBase = 1023,
    .imageBaseLabel = 1026,
    .imageBase = 1024,
    .keepTypedOnImageClick = true,
};
constexpr auto kOpcodeSource = qxOpcodeSourceControls(kOpcodeSourceIds, {u"File Name  :"});
constexpr QxDialogTemplate kOpcodeSourceTemplate =
    qxMakePageTemplate(IDD_MPC85XXUP_OPCODE_SOURCE, u"Opcode Source", kOpcodeSource);
} // namespace

// Stands outside the unnamed namespace because the layout table takes its address as the key and
// the page's constructor uses it too.
const QxDialogTemplate kMPC85xxUPMemoryMapTemplate =
    QxMakeDialogTemplate(IDD_MPC85XXUP_MEMORY_MAP, u"Memory Map", u"MS Shell Dlg", kMemoryMap);

// The layout table reads the dialog pointer from here during its own initialization in another
// file, so the value has to be in place by then, which a constant expression ensures.
const qxDecodingOptionsIds kMPC85xxUPDecodingOptionsIds =
    qxWithTemplate(kDecodingOptionsIds, &kDecodingOptionsTemplate);
const qxOpcodeSourceIds kMPC85xxUPOpcodeSourceIds = qxWithTemplate(kOpcodeSourceIds, &kOpcodeSourceTemplate);
