// The templates of the two pages both deliverables carry, built from each deliverable's control
// ids and the few texts in which the two differ. The order is the tab order, and the one the
// shared screen layouts follow.
#pragma once

#include "qxDecodingOptionsPage.h"
#include "qxOpcodeSourcePage.h"

#include <array>

// cacheOn is the caption of the second radio button and prefixLabel the text in front of the
// prefix edit.
struct qxDecodingOptionsTexts
{
    const WCHAR* cacheOn;
    const WCHAR* prefixLabel;
};

// fileNameLabel is the text in front of the file name edit.
struct qxOpcodeSourceTexts
{
    const WCHAR* fileNameLabel;
};

// A control added or moved here must be added or moved at the same position in kDecodingOptions,
// which has 23 places too, and the array size must follow.
constexpr std::array<QxControlTemplate, 23> qxDecodingOptionsControls(const qxDecodingOptionsIds& ids,
                                                                      const qxDecodingOptionsTexts& texts)
{
    using K = QxControlKind;
    // WS_GROUP on the first radio button and again on the label after the second closes the radio
    // group, so the arrow keys move between those two alone. With CBS_SORT the endian list stands
    // in alphabetical order, not in the order written here, and the page exchanges the list index
    // with the settings.
    return {{
        {K::Static, ids.searchLimitLabel, u"Maximum number of states to search during disassembly"},
        {K::Edit, ids.searchLimit, u""},
        {K::GroupBox, IDC_STATIC, u"Cache On Trace"},
        {K::RadioButton, ids.cacheOff, u"Cache Off : External Bus Disassembly", WS_GROUP},
        {K::RadioButton, ids.cacheOn, texts.cacheOn},
        {K::Static, ids.trackingLabel, u"Tracking Address  :", WS_GROUP},
        {K::Edit, ids.tracking, u""},
        {K::GroupBox, IDC_STATIC, u"Simplified Mnemonic Decoding"},
        {K::CheckBox, ids.enable, u"Enable Simplified Instruction Mnemonics"},
        {K::CheckBox, ids.branch, u"Branch"},
        {K::CheckBox, ids.condition, u"Condition"},
        {K::CheckBox, ids.subtract, u"Subtract"},
        {K::CheckBox, ids.common, u"Common"},
        {K::CheckBox, ids.rotateShift, u"Rotate and Shift"},
        {K::CheckBox, ids.trap, u"Trap"},
        {K::CheckBox, ids.compare, u"Compare"},
        {K::CheckBox, ids.specialPurpose, u"Special Purpose"},
        {K::GroupBox, IDC_STATIC, u"Exception Decoding"},
        {K::CheckBox, ids.exceptionDecoding, u"Enable Exception Decoding"},
        {K::Static, ids.prefixLabel, texts.prefixLabel},
        {K::Edit, ids.prefix, u""},
        {K::Static, IDC_STATIC, u"Endian Mode"},
        {K::ComboBox, ids.endian, u"", CBS_SORT, u"Little Endian|Big Endian"},
    }};
}

// The 11 controls pair by position with the 11 places of kOpcodeSource. The image base is
// read-only: it is shown but can't be typed.
constexpr std::array<QxControlTemplate, 11> qxOpcodeSourceControls(const qxOpcodeSourceIds& ids,
                                                                   const qxOpcodeSourceTexts& texts)
{
    using K = QxControlKind;
    return {{
        {K::GroupBox, IDC_STATIC, u"Retrieve Opcode From"},
        {K::CheckBox, ids.imageFile, u"Image File (No File Selected)"},
        {K::Static, ids.fileNameLabel, texts.fileNameLabel},
        {K::Edit, ids.fileName, u""},
        {K::PushButton, ids.browse, u"Browse"},
        {K::GroupBox, ids.relocationGroup, u"Image Relocation"},
        {K::CheckBox, ids.relocation, u"Enable Image Relocation"},
        {K::Static, ids.relocatedBaseLabel, u"Relocated Base Address :"},
        {K::Edit, ids.relocatedBase, u""},
        {K::Static, ids.imageBaseLabel, u"Image File Base Address :"},
        {K::Edit, ids.imageBase, u"", ES_READONLY},
    }};
}

template <size_t N>
constexpr QxDialogTemplate qxMakePageTemplate(UINT id, const WCHAR* caption,
                                              const std::array<QxControlTemplate, N>& controls)
{
    // Hands on the array's address and not its contents, so the array needs static storage; N is
    // deduced from it and can't drift from the real count.
    return {id, caption, u"MS Shell Dlg", controls.data(), N};
}

// The ids with the template they name.
template <typename Ids> constexpr Ids qxWithTemplate(Ids ids, const QxDialogTemplate* dialog)
{
    // The ids go into the controls and the controls into the template, so the template's address
    // is filled in last, on a copy that leaves the caller's ids as they were.
    ids.dialog = dialog;
    return ids;
}
