/*
 * Converts a setting's 32-bit word to and from its two outside forms, the host named value and the
 * XML attribute text. The table walks call in here row by row with the row's form, and keep the
 * member access and the defaults to themselves. A false answer means there is no usable value, so
 * a restore turns to the older key or the default and an XML read leaves the member alone.
 */
#include "qxAnalysisSettingsTable.h"

namespace qxSettingsDetail
{
bool ReadNamed(CqxAnalysisAddInBase& addIn, qxNamedForm form, const CString& key, uint32_t& value)
{
    switch (form)
    {
    case qxNamedForm::Bool:
    {
        bool on = false;
        bool found = addIn.GetNamedBool(key, on);
        value = on ? 1 : 0;
        return found;
    }
    case qxNamedForm::A:
    {
        // The local's type picks the GetNamedValue32 overload: signed here, unsigned for form B.
        // The cast keeps the bits, so -1 becomes 0xFFFFFFFF.
        int32_t read = 0;
        bool found = addIn.GetNamedValue32(key, read);
        value = static_cast<uint32_t>(read);
        return found;
    }
    case qxNamedForm::B:
    {
        uint32_t read = 0;
        bool found = addIn.GetNamedValue32(key, read);
        value = read;
        return found;
    }
    case qxNamedForm::None:
        break;
    }
    return false;
}

void SaveNamed(CqxAnalysisAddInBase& addIn, qxNamedForm form, const CString& key, uint32_t value)
{
    switch (form)
    {
    case qxNamedForm::Bool:
        addIn.SetNamedBool(key, value != 0);
        break;
    case qxNamedForm::A:
        addIn.SetNamedValue32(key, static_cast<int32_t>(value));
        break;
    case qxNamedForm::B:
        addIn.SetNamedValue32(key, value);
        break;
    case qxNamedForm::None:
        break;
    }
}

void AttributeText(qxXmlForm form, const qxValueList* list, uint32_t value, CString& text)
{
    // The writer reuses one string for a whole section, and None and Groups assign nothing, so old
    // text would remain.
    text.Empty();
    switch (form)
    {
    // Both forms write alike; they differ only in ReadAttribute.
    case qxXmlForm::OnOff:
    case qxXmlForm::On:
        text = OnOff(value != 0);
        break;
    case qxXmlForm::Flag:
        text = value != 0 ? XML_TEXT_TRUE : XML_TEXT_FALSE;
        break;
    case qxXmlForm::Radix:
        FormatRadixValue32(value, RADIX_HEXADECIMAL, text);
        break;
    case qxXmlForm::Hex:
        qxAppendHex(text, value, 1, true);
        break;
    case qxXmlForm::List:
        text = list->NameOf(value);
        break;
    case qxXmlForm::None:
    case qxXmlForm::Groups:
        break;
    }
}

bool ReadAttribute(qxXmlDocumentHandle& document, const WCHAR* attribute, qxXmlForm form,
                   const qxValueList* list, uint32_t (*readText)(const CString&), uint32_t& value)
{
    CString text;
    const bool present = document.GetAttribute(attribute, text);
    // A row's own reader overrides the form and sees absent attributes too, so this path never
    // answers false.
    if (readText)
    {
        value = readText(text);
        return true;
    }
    if (!present)
        return false;
    switch (form)
    {
    case qxXmlForm::OnOff:
        // The match is exact: "on" is refused here, while the On form below reads it as 0.
        if (text != u"On" && text != u"Off")
            return false;
        value = text == u"On" ? 1 : 0;
        return true;
    case qxXmlForm::On:
        value = text == u"On" ? 1 : 0;
        return true;
    case qxXmlForm::Flag:
        value = text == XML_TEXT_TRUE ? 1 : 0;
        return true;
    case qxXmlForm::Radix:
        return ParseRadixValue(text, value);
    case qxXmlForm::Hex:
        // Scanning stops at the first character that is no hexadecimal digit, so "1Fz" gives 0x1F;
        // text without a leading number is refused.
        return swscanf(text.GetString(), u"%X", &value) == 1;
    case qxXmlForm::List:
    {
        int32_t number = 0;
        // A numbered list matches by number, so "12x" is looked up as 12; a number that the list
        // refuses counts as no answer.
        if (list->numbers)
            return ScanDecimal(text.GetString(), number) && list->ValueOfNumber(number, value);
        return list->ValueOfName(text, value);
    }
    case qxXmlForm::None:
    case qxXmlForm::Groups:
        break;
    }
    return false;
}
} // namespace qxSettingsDetail
