// A settings class as a table: one row per setting says its host named value (key, how it is saved
// and restored, the value a restore takes without one), its XML attribute (element, attribute,
// form), the member that holds it and how often it stands (once, or per chip select, per region or
// per address bit of a chip select). The rows drive the named values' save and restore and the XML
// sections' writer and reader, so a setting is listed once.
//
// The rows stand in the order of the XML document, grouped in its sections. The named values have
// an order of their own, given by each row's place: a repeated group shares one place and goes, one
// chip select after the other, in row order (save) or with each chip select's regions and bits
// after its own values (restore).
#pragma once

#include "qxAnalysisAddInBase.h"
#include "qxAnalysisUtilities.h"
#include "qxAnalysisValueList.h"

#include <qxXmlDocumentHandle.h>
#include <qxXmlWriter.h>

#include <cstddef>
#include <span>
#include <type_traits>

// How a setting travels as a host named value.
enum class qxNamedForm : uint8_t
{
    None, // not a named value
    Bool, // SetNamedBool and GetNamedBool
    A,    // 32 bits, form (a): through IqxAnalysisSystem2 when the host offers it
    B,    // 32 bits, form (b): always through IqxAnalysisSystem
};

enum class qxRepeat : uint8_t
{
    Once,
    ChipSelect,
    Region,     // of each chip select
    AddressBit, // of each chip select
};

// How a setting's value is written as an attribute and read back.
enum class qxXmlForm : uint8_t
{
    None,   // not in the XML
    OnOff,  // "On" or "Off"; another text is no answer
    On,     // "On" or "Off"; "On" reads as on, any other text as off
    Flag,   // "T" or "F"
    Radix,  // 'h' and eight lower-case hexadecimal digits; any radix letter is read
    Hex,    // upper-case hexadecimal digits, no leading zeros
    List,   // the names of a value list
    Groups, // the simplified-mnemonic word: one "T"/"F" attribute per group, named by the group
};

enum class qxXmlRead : uint8_t
{
    Apply, // applied when it reads
    Never, // written, never read
    // Read first: when it does not read, the rest of its element is passed over; it is applied
    // only together with the next attribute, when that reads too.
    WithNext,
};

// The member that holds a setting: get and set by chip select and region or bit.
template <typename S> struct qxFieldAccess
{
    uint32_t (*get)(const S&, int, int) = nullptr;
    void (*set)(S&, int, int, uint32_t) = nullptr;
};

template <auto Member, typename S> constexpr auto& qxFieldRef(S& settings, int i, int j)
{
    auto& field = settings.*Member;
    using Field = std::remove_cvref_t<decltype(field)>;
    if constexpr (std::rank_v<Field> == 2)
        return field[i][j];
    else if constexpr (std::rank_v<Field> == 1)
        return field[i];
    else
        return field;
}

// A member as a table's field: a scalar, a per-chip-select array or an array of a chip select's
// regions or bits; a bool reads as 0 or 1.
template <typename S, auto Member> constexpr qxFieldAccess<S> qxField()
{
    return {[](const S& settings, int i, int j) -> uint32_t
            { return static_cast<uint32_t>(qxFieldRef<Member>(settings, i, j)); },
            [](S& settings, int i, int j, uint32_t value)
            {
                auto& field = qxFieldRef<Member>(settings, i, j);
                field = static_cast<std::remove_reference_t<decltype(field)>>(value);
            }};
}

// A setting's host named value. A repeated key takes the chip select's number ("%s%d"), and the
// region's ("%s%d_%d") or the bit's ("%s%d%d"). olderKey, when given, is read as it stands in place
// of a key the host does not have, for setups of an older layout.
struct qxNamedValue
{
    const WCHAR* key = nullptr;
    qxNamedForm save = qxNamedForm::None;
    qxNamedForm restore = qxNamedForm::None;
    int place = 0;
    uint32_t restoreDefault = 0;
    const WCHAR* olderKey = nullptr;
};

// A setting's XML attribute; without an element it is the section element's own. A repeated
// element is a child of the section (or of its chip select's element) with the chip select's
// "Number" or the region's "Region" first or, as a sibling, one element after the section per
// chip select. readText, when given, reads the text by its own rule in place of the form's; an
// absent attribute then reads as "".
struct qxXmlAttribute
{
    const WCHAR* element = nullptr;
    const WCHAR* attribute = nullptr;
    qxXmlForm form = qxXmlForm::None;
    const qxValueList* list = nullptr;
    qxXmlRead read = qxXmlRead::Apply;
    bool sibling = false;
    uint32_t (*readText)(const CString& text) = nullptr;
};

template <typename S> struct qxSetting
{
    qxNamedValue named;
    qxXmlAttribute xml;
    qxRepeat repeat = qxRepeat::Once;
    qxFieldAccess<S> field;
};

// A section of the setup document; one the table does not hold brings its own writer and reader.
template <typename S> struct qxSettingsSection
{
    const WCHAR* name;
    std::span<const qxSetting<S>> rows;
    bool (*write)(S&, qxXmlWriter&) = nullptr;
    bool (*read)(S&, qxXmlDocumentHandle&) = nullptr;
};

template <typename S> struct qxSettingsTable
{
    std::span<const qxSettingsSection<S>> sections;
    int chipSelects = 0;
    int regions = 0;
    int addressBits = 0;
    // A chip select element with a bad number ends its section where it stands, inside the element;
    // otherwise it fails alone and the later ones are still read.
    bool badNumberEndsSection = false;
};

namespace qxSettingsDetail
{
constexpr bool SameText(const WCHAR* a, const WCHAR* b)
{
    if (!a || !b)
        return a == b;
    for (; *a && *a == *b; ++a, ++b)
    {
    }
    return *a == *b;
}

inline const WCHAR* OnOff(bool on)
{
    return on ? u"On" : u"Off";
}

// The simplified-mnemonic groups in the order they are written.
struct MnemonicGroup
{
    const WCHAR* name;
    DWORD bit;
};
inline constexpr MnemonicGroup kMnemonicGroups[] = {
    {u"Enable", 0x1},   {u"Branch", 0x10},  {u"Conditional", 0x20},
    {u"Subtract", 0x4}, {u"Common", 0x100}, {u"RotateShift", 0x2},
    {u"Trap", 0x40},    {u"Compare", 0x8},  {u"SpecialPurpose", 0x80},
};

// Reads a child element's attributes: finds it after the current child, enters it, runs read,
// leaves it. False when there is no such child.
template <typename F> bool ReadChild(qxXmlDocumentHandle& document, const WCHAR* name, F read)
{
    if (!document.FindChildElement(name) || !document.EnterElement())
        return false;
    read();
    document.LeaveElement();
    return true;
}

// What swscanf(text, u"%d", &value) == 1 reads: blanks, a sign, decimal digits wrapping in 32 bits,
// and nothing after them looked at. By hand: a chip select's or region's number and a listed number
// are read for every setup, and the general scanner cost more than the rest of the element.
inline bool ScanDecimal(const WCHAR* text, int32_t& value)
{
    const WCHAR* p = text;
    while (*p == u' ' || static_cast<unsigned>(*p - u'\t') <= static_cast<unsigned>(u'\r' - u'\t'))
        ++p;
    const bool negative = *p == u'-';
    if (*p == u'-' || *p == u'+')
        ++p;
    if (static_cast<unsigned>(*p - u'0') > 9u)
        return false;
    uint32_t number = 0;
    for (; static_cast<unsigned>(*p - u'0') <= 9u; ++p)
        number = number * 10u + static_cast<uint32_t>(*p - u'0');
    value = static_cast<int32_t>(negative ? 0u - number : number);
    return true;
}

// A decimal number as "%d" reads it, sign and all.
inline bool ReadDecimal(qxXmlDocumentHandle& document, const WCHAR* name, int32_t& value)
{
    CString text;
    return document.GetAttribute(name, text) && ScanDecimal(text.GetString(), value);
}

inline int Count(qxRepeat repeat, int chipSelects, int regions, int addressBits)
{
    switch (repeat)
    {
    case qxRepeat::Once:
        return 1;
    case qxRepeat::ChipSelect:
        return chipSelects;
    case qxRepeat::Region:
        return regions;
    case qxRepeat::AddressBit:
        return addressBits;
    }
    return 0;
}

// n as "%d" writes it.
inline void AppendDecimal(CString& text, int n)
{
    WCHAR buffer[12];
    const WCHAR* digits = XmlDecimalText(n, buffer);
    text.Append(digits, static_cast<int>(buffer + 11 - digits));
}

// The key written over what key held, in its buffer: a walk of every key reuses one.
template <typename S> void WriteKey(CString& key, const qxSetting<S>& row, int cs, int sub)
{
    key = row.named.key;
    if (row.repeat == qxRepeat::Once)
        return;
    AppendDecimal(key, cs);
    if (row.repeat == qxRepeat::Region)
        key += u'_';
    if (row.repeat == qxRepeat::Region || row.repeat == qxRepeat::AddressBit)
        AppendDecimal(key, sub);
}

template <typename S> CString Key(const qxSetting<S>& row, int cs, int sub)
{
    CString key;
    if (row.repeat != qxRepeat::Once)
        key.Preallocate(64); // one allocation: every key with its numbers is shorter
    WriteKey(key, row, cs, sub);
    return key;
}

bool ReadNamed(CqxAnalysisAddInBase& addIn, qxNamedForm form, const CString& key, uint32_t& value);
void SaveNamed(CqxAnalysisAddInBase& addIn, qxNamedForm form, const CString& key, uint32_t value);
// Into text, whose storage is kept: a writer reuses one for every attribute.
void AttributeText(qxXmlForm form, const qxValueList* list, uint32_t value, CString& text);
// False when the attribute is absent or its text is no answer.
bool ReadAttribute(qxXmlDocumentHandle& document, const WCHAR* attribute, qxXmlForm form,
                   const qxValueList* list, uint32_t (*readText)(const CString&), uint32_t& value);

// The rows of one place, in the order of the named values (see above).
template <typename S, typename Visit>
void VisitPlace(const qxSettingsTable<S>& table, std::span<const qxSetting<S>> rows, bool nestedLast,
                Visit visit)
{
    if (rows.front().repeat == qxRepeat::Once)
    {
        for (const qxSetting<S>& row : rows)
            visit(row, 0, 0);
        return;
    }
    auto nested = [&](size_t from, int cs)
    {
        size_t to = from;
        while (to < rows.size() && rows[to].repeat == rows[from].repeat)
            ++to;
        const int count = Count(rows[from].repeat, table.chipSelects, table.regions, table.addressBits);
        for (int sub = 0; sub < count; ++sub)
        {
            for (size_t i = from; i < to; ++i)
                visit(rows[i], cs, sub);
        }
        return to;
    };
    for (int cs = 0; cs < table.chipSelects; ++cs)
    {
        for (size_t i = 0; i < rows.size();)
        {
            if (rows[i].repeat == qxRepeat::ChipSelect)
                visit(rows[i++], cs, 0);
            else if (nestedLast)
                ++i;
            else
                i = nested(i, cs);
        }
        for (size_t i = 0; nestedLast && i < rows.size();)
            i = rows[i].repeat == qxRepeat::ChipSelect ? i + 1 : nested(i, cs);
    }
}

// Every place in turn, 1, 2, ...: the rows that share it stand together in one section.
template <typename S, typename Visit>
void VisitPlaces(const qxSettingsTable<S>& table, bool nestedLast, Visit visit)
{
    for (int place = 1;; ++place)
    {
        bool found = false;
        for (const qxSettingsSection<S>& section : table.sections)
        {
            const auto& rows = section.rows;
            size_t from = 0;
            while (from < rows.size() && rows[from].named.place != place)
                ++from;
            size_t to = from;
            while (to < rows.size() && rows[to].named.place == place)
                ++to;
            if (from < to)
            {
                VisitPlace(table, rows.subspan(from, to - from), nestedLast, visit);
                found = true;
            }
        }
        if (!found)
            return;
    }
}

// The attributes of one element, from a run of rows: WithNext pairs, the rest alone.
template <typename S>
void ReadAttributes(qxXmlDocumentHandle& document, S& settings, std::span<const qxSetting<S>> rows, int cs,
                    int sub)
{
    auto read = [&](const qxSetting<S>& row, uint32_t& value) {
        return ReadAttribute(document, row.xml.attribute, row.xml.form, row.xml.list, row.xml.readText,
                             value);
    };
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const qxSetting<S>& row = rows[i];
        uint32_t value = 0;
        if (row.xml.form == qxXmlForm::None || row.xml.read == qxXmlRead::Never)
            continue;
        if (row.xml.read == qxXmlRead::WithNext)
        {
            if (!read(row, value))
                return;
            uint32_t next = 0;
            if (i + 1 < rows.size() && read(rows[i + 1], next))
            {
                row.field.set(settings, cs, sub, value);
                rows[i + 1].field.set(settings, cs, sub, next);
            }
            ++i;
            continue;
        }
        if (row.xml.form == qxXmlForm::Groups)
        {
            // Enable alone and every group off reads as "no groups given": the word stays.
            DWORD word = 1;
            for (const MnemonicGroup& group : kMnemonicGroups)
            {
                bool on = false;
                if (document.GetAttributeBool(group.name, &on))
                    word = on ? (word | group.bit) : (word & ~group.bit);
            }
            if (word != 1)
                row.field.set(settings, cs, sub, word);
            continue;
        }
        if (read(row, value))
            row.field.set(settings, cs, sub, value);
    }
}

// text holds each value's text in turn, in storage that the whole section reuses.
template <typename S>
void WriteAttributes(qxXmlWriter& document, const S& settings, std::span<const qxSetting<S>> rows, bool child,
                     int cs, int sub, CString& text)
{
    for (const qxSetting<S>& row : rows)
    {
        if (row.xml.form == qxXmlForm::None)
            continue;
        const uint32_t value = row.field.get(settings, cs, sub);
        if (row.xml.form == qxXmlForm::Groups)
        {
            for (const MnemonicGroup& group : kMnemonicGroups)
                document.SetChildAttributeBool(group.name, (value & group.bit) != 0);
            continue;
        }
        AttributeText(row.xml.form, row.xml.list, value, text);
        if (child)
            document.SetChildAttribute(row.xml.attribute, text);
        else
            document.SetAttribute(row.xml.attribute, text);
    }
}

// The rows from `from` on that belong to one element: one that stands once (its element's run), or
// a repeated group (its run of repeated rows).
template <typename S> size_t ElementEnd(std::span<const qxSetting<S>> rows, size_t from)
{
    size_t to = from + 1;
    if (rows[from].repeat == qxRepeat::Once)
    {
        while (to < rows.size() && rows[to].repeat == qxRepeat::Once && rows[from].xml.element &&
               SameText(rows[to].xml.element, rows[from].xml.element))
            ++to;
    }
    else
    {
        while (to < rows.size() && rows[to].repeat != qxRepeat::Once)
            ++to;
    }
    return to;
}

enum class Element
{
    Group, // a repeated group
    Own,   // the section element's own attributes
    Child, // a child element that stands once
};

// The section's rows element by element, in order, while visit answers true.
template <typename S, typename Visit> void ForEachElement(std::span<const qxSetting<S>> rows, Visit visit)
{
    for (size_t from = 0, to = 0; from < rows.size(); from = to)
    {
        to = ElementEnd(rows, from);
        const qxSetting<S>& first = rows[from];
        const Element element = first.repeat != qxRepeat::Once ? Element::Group
                                : !first.xml.element           ? Element::Own
                                                               : Element::Child;
        if (element == Element::Child && first.xml.form == qxXmlForm::None)
            continue;
        if (!visit(element, rows.subspan(from, to - from)))
            return;
    }
}

// A repeated group's rows: the chip select's own and, after them, those of its regions.
template <typename S> struct Group
{
    std::span<const qxSetting<S>> own;
    std::span<const qxSetting<S>> regions;
    const WCHAR* element = nullptr;
    const WCHAR* regionElement = nullptr;
    bool sibling = false;
};

template <typename S> Group<S> XmlGroup(std::span<const qxSetting<S>> rows)
{
    Group<S> group;
    size_t split = 0;
    while (split < rows.size() && rows[split].repeat != qxRepeat::Region)
        ++split;
    group.own = rows.first(split);
    group.regions = rows.subspan(split);
    for (const qxSetting<S>& row : group.own)
    {
        if (row.xml.form != qxXmlForm::None && row.repeat == qxRepeat::ChipSelect)
        {
            group.element = row.xml.element;
            group.sibling = row.xml.sibling;
        }
    }
    if (!group.regions.empty())
        group.regionElement = group.regions.front().xml.element;
    return group;
}

inline CString Number(int n)
{
    CString text;
    AppendDecimal(text, n);
    return text;
}

template <typename S>
void WriteGroup(qxXmlWriter& document, const qxSettingsTable<S>& table, const S& settings,
                const Group<S>& group, CString& text)
{
    if (!group.element)
        return;
    for (int cs = 0; cs < table.chipSelects; ++cs)
    {
        if (group.sibling)
        {
            document.AddElement(group.element);
            WriteAttributes(document, settings, group.own, false, cs, 0, text);
            continue;
        }
        document.AddChildElement(group.element);
        document.SetChildAttribute(u"Number", Number(cs));
        WriteAttributes(document, settings, group.own, true, cs, 0, text);
        if (!group.regionElement)
            continue;
        document.EnterElement();
        for (int r = 0; r < table.regions; ++r)
        {
            document.AddChildElement(group.regionElement);
            document.SetChildAttribute(u"Region", Number(r));
            WriteAttributes(document, settings, group.regions, true, cs, r, text);
        }
        document.LeaveElement();
    }
}

// An index attribute that names one of count elements.
inline bool ReadIndex(qxXmlDocumentHandle& document, const WCHAR* name, int count, int32_t& index)
{
    // A negative number is refused like one above the range: it is never an index.
    return ReadDecimal(document, name, index) && index >= 0 && index < count;
}

// False when an element failed. When a bad chip select ends the section, `ended` says so: the
// reading stands inside that element.
template <typename S>
bool ReadGroup(qxXmlDocumentHandle& document, const qxSettingsTable<S>& table, S& settings,
               const Group<S>& group, bool& ended)
{
    if (!group.element)
        return true;
    if (group.sibling)
    {
        for (int cs = 0; cs < table.chipSelects; ++cs)
        {
            if (!document.FindElement(group.element))
                break;
            ReadAttributes(document, settings, group.own, cs, 0);
        }
        return true;
    }
    bool ok = true;
    while (document.FindChildElement(group.element) && document.EnterElement())
    {
        int32_t cs = 0;
        if (!ReadIndex(document, u"Number", table.chipSelects, cs))
        {
            ok = false;
            if (table.badNumberEndsSection)
            {
                ended = true;
                return false;
            }
            document.LeaveElement();
            continue;
        }
        ReadAttributes(document, settings, group.own, cs, 0);
        while (group.regionElement && document.FindChildElement(group.regionElement) &&
               document.EnterElement())
        {
            int32_t r = 0;
            if (ReadIndex(document, u"Region", table.regions, r))
                ReadAttributes(document, settings, group.regions, cs, r);
            else
                ok = false;
            document.LeaveElement();
        }
        document.LeaveElement();
    }
    return ok;
}
} // namespace qxSettingsDetail

// What the walks above take for granted, for a static_assert beside each table: a row with a key
// has a place and both forms, and the rows of one place stand together, in one section, either
// once each or as one repeated group.
template <typename S> constexpr bool qxSettingsTableIsSound(const qxSettingsTable<S>& table)
{
    int places = 0;
    for (const qxSettingsSection<S>& section : table.sections)
    {
        for (const qxSetting<S>& row : section.rows)
        {
            const bool named = row.named.key != nullptr;
            if (named != (row.named.place > 0) || named != (row.named.save != qxNamedForm::None) ||
                named != (row.named.restore != qxNamedForm::None))
                return false;
            places = row.named.place > places ? row.named.place : places;
        }
    }
    for (int place = 1; place <= places; ++place)
    {
        int runs = 0;
        for (const qxSettingsSection<S>& section : table.sections)
        {
            const auto& rows = section.rows;
            for (size_t i = 0; i < rows.size(); ++i)
            {
                if (rows[i].named.place != place)
                    continue;
                if (i == 0 || rows[i - 1].named.place != place)
                    ++runs;
                else if ((rows[i].repeat == qxRepeat::Once) != (rows[i - 1].repeat == qxRepeat::Once) ||
                         rows[i].repeat == qxRepeat::Once)
                    return false;
            }
        }
        if (runs != 1)
            return false;
    }
    return true;
}

// The named values of every row, in their places.
template <typename S>
void qxSaveSettings(CqxAnalysisAddInBase& addIn, const S& settings, const qxSettingsTable<S>& table)
{
    qxSettingsDetail::VisitPlaces(table, false,
                                  [&](const qxSetting<S>& row, int cs, int sub)
                                  {
                                      qxSettingsDetail::SaveNamed(addIn, row.named.save,
                                                                  qxSettingsDetail::Key(row, cs, sub),
                                                                  row.field.get(settings, cs, sub));
                                  });
}

// Each value the host has, else the row's default; the values are taken as they are.
template <typename S>
void qxRestoreSettings(CqxAnalysisAddInBase& addIn, S& settings, const qxSettingsTable<S>& table)
{
    CString key;
    key.Preallocate(64);
    qxSettingsDetail::VisitPlaces(
        table, true,
        [&](const qxSetting<S>& row, int cs, int sub)
        {
            uint32_t value = 0;
            qxSettingsDetail::WriteKey(key, row, cs, sub);
            if (!qxSettingsDetail::ReadNamed(addIn, row.named.restore, key, value) &&
                !(row.named.olderKey &&
                  qxSettingsDetail::ReadNamed(addIn, row.named.restore, row.named.olderKey, value)))
                value = row.named.restoreDefault;
            row.field.set(settings, cs, sub, value);
        });
}

// Appends the section after the document's current element.
template <typename S>
bool qxWriteSettingsSection(S& settings, const qxSettingsTable<S>& table, const qxSettingsSection<S>& section,
                            qxXmlWriter& document)
{
    using namespace qxSettingsDetail;
    if (section.write)
        return section.write(settings, document);
    document.AddElement(section.name);
    CString text;
    ForEachElement(section.rows,
                   [&](Element element, std::span<const qxSetting<S>> rows)
                   {
                       if (element == Element::Group)
                           WriteGroup(document, table, settings, XmlGroup(rows), text);
                       else if (element == Element::Child)
                           document.AddChildElement(rows.front().xml.element);
                       if (element != Element::Group)
                           WriteAttributes(document, settings, rows, element == Element::Child, 0, 0, text);
                       return true;
                   });
    return true;
}

// Reads the section the document stands in; every element is optional.
template <typename S>
bool qxReadSettingsSection(S& settings, const qxSettingsTable<S>& table, const qxSettingsSection<S>& section,
                           qxXmlDocumentHandle& document)
{
    using namespace qxSettingsDetail;
    if (section.read)
        return section.read(settings, document);
    bool ok = true;
    ForEachElement(section.rows,
                   [&](Element element, std::span<const qxSetting<S>> rows)
                   {
                       bool ended = false;
                       if (element == Element::Group)
                           ok = ReadGroup(document, table, settings, XmlGroup(rows), ended) && ok;
                       else if (element == Element::Own)
                           ReadAttributes(document, settings, rows, 0, 0);
                       else
                           ReadChild(document, rows.front().xml.element,
                                     [&] { ReadAttributes(document, settings, rows, 0, 0); });
                       return !ended;
                   });
    return ok;
}
