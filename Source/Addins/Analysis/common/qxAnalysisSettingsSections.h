// The XML sections that both add-ins' settings share, element for element and attribute for
// attribute: "DecodingOptions" and "OpcodeSource". Settings is either settings class: both offer
// the accessors below under the same names.
#pragma once

#include "qxAnalysisAddInBase.h"
#include "qxAnalysisUtilities.h"

#include <qxAnalysisOpcodeSource.h>
#include <qxXmlDocumentHandle.h>

namespace qxSettingsSections
{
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

// "On" or "Off" exactly; anything else is no answer.
inline bool ReadOnOff(qxXmlDocumentHandle& document, const WCHAR* name, bool& on)
{
    CString text;
    if (!document.GetAttribute(name, text))
        return false;
    if (text == u"On")
        on = true;
    else if (text == u"Off")
        on = false;
    else
        return false;
    return true;
}

// A decimal number as "%d" reads it, sign and all.
inline bool ReadDecimal(qxXmlDocumentHandle& document, const WCHAR* name, int32_t& value)
{
    CString text;
    return document.GetAttribute(name, text) && swscanf(text.GetString(), u"%d", &value) == 1;
}

template <typename Settings> bool WriteDecodingOptions(Settings& settings, qxXmlDocumentHandle& document)
{
    document.AddElement(u"DecodingOptions", nullptr);
    document.AddChildElement(u"ExternalBus", nullptr);
    document.SetChildAttribute(u"Cache", OnOff(settings.GetCacheMode()));
    document.SetChildAttributeHex32(u"TrackingAddress", settings.GetTrackingAddress());
    document.SetChildAttributeHex32(u"BackState", settings.GetBackState());
    document.SetChildAttributeBool(u"DataBusConnected", settings.GetDataBusConnected());
    DWORD word = 0;
    settings.GetSimplifiedMnemonics(word);
    document.AddChildElement(u"SimplifiedMnemonics", nullptr);
    for (const MnemonicGroup& group : kMnemonicGroups)
        document.SetChildAttributeBool(group.name, (word & group.bit) != 0);
    document.AddChildElement(u"ExceptionDecoding", nullptr);
    document.SetChildAttribute(u"Prefix_Enb", OnOff(settings.GetExceptionDecoding()));
    document.SetChildAttributeHex32(u"Prefix", settings.GetExceptionPrefix());
    document.AddChildElement(u"EndianMode", nullptr);
    document.SetChildAttribute(u"Endian", settings.GetEndianMode() == 0 ? u"BigEndian" : u"LittleEndian");
    return true;
}

template <typename Settings> bool WriteOpcodeSource(Settings& settings, qxXmlDocumentHandle& document)
{
    const qxAnalysisOpcodeSource& source = settings.GetOpcodeSource();
    document.AddElement(u"OpcodeSource", nullptr);
    document.AddChildElement(u"ImageFile", nullptr);
    document.SetChildAttributeBool(u"Enable", source.GetEnabled());
    document.SetChildAttribute(u"Filename", source.GetFileName());
    document.AddChildElement(u"ImageRelocation", nullptr);
    document.SetChildAttributeBool(u"Enable", source.GetRelocationEnabled());
    document.SetChildAttributeInt(u"RelocatedBaseAddress", static_cast<int>(source.GetRelocationValue()));
    document.SetChildAttributeBool(u"NegativeOffset", source.GetNegativeOffset());
    return true;
}

// Inside "DecodingOptions"; every element is optional and the result is always true.
template <typename Settings> bool ParseDecodingOptions(Settings& settings, qxXmlDocumentHandle& document)
{
    ReadChild(document, u"ExternalBus",
              [&]
              {
                  bool cache = false;
                  if (!ReadOnOff(document, u"Cache", cache))
                      return;
                  CString text;
                  uint32_t address = 0;
                  if (document.GetAttribute(u"TrackingAddress", text) && ParseRadixValue(text, address))
                      settings.SetCacheMode(cache, address);
                  uint32_t backState = 0;
                  if (document.GetAttribute(u"BackState", text) && ParseRadixValue(text, backState))
                      settings.SetBackState(backState);
              });
    ReadChild(document, u"SimplifiedMnemonics",
              [&]
              {
                  DWORD word = 1;
                  for (const MnemonicGroup& group : kMnemonicGroups)
                  {
                      bool on = false;
                      if (document.GetAttributeBool(group.name, &on))
                          word = on ? (word | group.bit) : (word & ~group.bit);
                  }
                  // Enable alone and every group off reads as "no groups given": the word stays.
                  if (word != 1)
                      settings.SetSimplifiedMnemonics(word);
              });
    ReadChild(document, u"ExceptionDecoding",
              [&]
              {
                  bool on = false;
                  CString text;
                  uint32_t prefix = 0;
                  if (ReadOnOff(document, u"Prefix_Enb", on) && document.GetAttribute(u"Prefix", text) &&
                      ParseRadixValue(text, prefix))
                      settings.SetExceptionDecoding(on, prefix);
              });
    ReadChild(document, u"EndianMode",
              [&]
              {
                  CString text;
                  if (document.GetAttribute(u"Endian", text))
                      settings.SetEndianMode(text == u"BigEndian" ? 0 : 1);
              });
    return true;
}

// Inside "OpcodeSource". An image file that does not load fails the section and leaves the
// settings' opcode source as it was.
template <typename Settings> bool ParseOpcodeSource(Settings& settings, qxXmlDocumentHandle& document)
{
    qxAnalysisOpcodeSource copy(settings.GetOpcodeSource());
    bool loaded = true;
    ReadChild(document, u"ImageFile",
              [&]
              {
                  bool enabled = false;
                  if (document.GetAttributeBool(u"Enable", &enabled))
                      copy.SetEnabled(enabled);
                  CString path;
                  if (document.GetAttribute(u"Filename", path) && !path.IsEmpty())
                      loaded = copy.Load(path);
              });
    if (!loaded)
        return false;
    settings.GetOpcodeSource() = copy;
    ReadChild(document, u"ImageRelocation",
              [&]
              {
                  bool enabled = false;
                  int value = 0;
                  bool negative = false;
                  if (document.GetAttributeBool(u"Enable", &enabled) &&
                      document.GetAttributeInt(u"RelocatedBaseAddress", &value) &&
                      document.GetAttributeBool(u"NegativeOffset", &negative))
                      settings.GetOpcodeSource().SetRelocation(enabled, static_cast<DWORD>(value), negative);
              });
    return true;
}

// The add-ins' Query: one writer per query name, each under a "Properties" root.
template <typename Settings> struct Writer
{
    const WCHAR* query;
    bool (Settings::*write)(qxXmlDocumentHandle&);
};

template <typename Settings, size_t N>
bool Query(CqxAnalysisAddInBase& addIn, Settings& settings, const Writer<Settings> (&writers)[N],
           const CString& queryName, CString& answer)
{
    answer.Empty();
    for (const Writer<Settings>& writer : writers)
    {
        if (queryName != writer.query)
            continue;
        qxXmlDocumentHandle document;
        document.AddElement(u"Properties", nullptr);
        document.EnterElement();
        bool ok = (settings.*writer.write)(document);
        document.LeaveElement();
        if (ok)
            answer = document.GetDocument()->GetText();
        return ok;
    }
    CString message;
    message.Format(u"Unsupported query: \"%s\"", queryName.GetString());
    addIn.ReportMessage(1, message);
    return false;
}

// The reading of a "Properties" document: each section is looked for after the one found before
// it, so sections come in the table's order; a reader that fails makes the result false and the
// later sections are still read.
template <typename Settings> struct Reader
{
    const WCHAR* name;
    bool (Settings::*read)(qxXmlDocumentHandle&);
};

inline bool EnterProperties(qxXmlDocumentHandle& document);

template <typename Settings, size_t N>
bool ParseSections(Settings& settings, qxXmlDocumentHandle& document, const Reader<Settings> (&readers)[N])
{
    if (!EnterProperties(document))
        return true;
    bool ok = true;
    for (const Reader<Settings>& reader : readers)
    {
        if (document.FindChildElement(reader.name) && document.EnterElement())
        {
            ok = (settings.*reader.read)(document) && ok;
            document.LeaveElement();
        }
    }
    document.LeaveElement();
    return ok;
}

// The add-ins' SetProperties.
template <typename Settings>
bool SetProperties(CqxAnalysisAddInBase& addIn, Settings& settings, const CString& xml)
{
    qxXmlDocumentHandle document(xml);
    if (!document.IsWellFormed())
    {
        addIn.ReportMessage(1, u"XML string is not well formed.");
        return false;
    }
    if (!settings.ParseProperties(document))
    {
        addIn.ReportMessage(1, u"Failed to parse Properties");
        return false;
    }
    return true;
}

// Reaches "Properties": the top-level element, or a child of it that is then entered. False when
// the document has none (nothing to apply).
inline bool EnterProperties(qxXmlDocumentHandle& document)
{
    if (document.FindChildElement(u"Properties"))
        document.EnterElement();
    return document.GetNodeName() == u"Properties";
}
} // namespace qxSettingsSections
