// The setup document of either settings class as a whole: its "Properties" root, its sections in
// the order of the class's table, the queries that answer them and the reading of a document; and
// the "OpcodeSource" section, which the opcode source's accessors fill rather than a table.
// Settings is either settings class: both offer Table(), ParseProperties and the opcode source.
#pragma once

#include "qxAnalysisSettingsTable.h"

#include <qxAnalysisOpcodeSource.h>

namespace qxSettingsSections
{
template <typename Settings> bool WriteOpcodeSource(Settings& settings, qxXmlWriter& document)
{
    const qxAnalysisOpcodeSource& source = settings.GetOpcodeSource();
    document.AddElement(u"OpcodeSource");
    document.AddChildElement(u"ImageFile");
    document.SetChildAttributeBool(u"Enable", source.GetEnabled());
    document.SetChildAttribute(u"Filename", source.GetFileName());
    document.AddChildElement(u"ImageRelocation");
    document.SetChildAttributeBool(u"Enable", source.GetRelocationEnabled());
    document.SetChildAttributeInt(u"RelocatedBaseAddress", static_cast<int>(source.GetRelocationValue()));
    document.SetChildAttributeBool(u"NegativeOffset", source.GetNegativeOffset());
    return true;
}

// Inside "OpcodeSource". An image file that does not load fails the section and leaves the
// settings' opcode source as it was.
template <typename Settings> bool ParseOpcodeSource(Settings& settings, qxXmlDocumentHandle& document)
{
    using qxSettingsDetail::ReadChild;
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

// Every section in document order, each one always; true when all were.
template <typename Settings> bool WriteAll(Settings& settings, qxXmlWriter& document)
{
    const auto& table = Settings::Table();
    bool ok = true;
    for (const auto& section : table.sections)
        ok = qxWriteSettingsSection(settings, table, section, document) && ok;
    return ok;
}

// Reaches "Properties": the top-level element, or a child of it that is then entered. False when
// the document has none (nothing to apply).
inline bool EnterProperties(qxXmlDocumentHandle& document)
{
    if (document.FindChildElement(u"Properties"))
        document.EnterElement();
    return document.GetNodeName() == u"Properties";
}

// Each section is looked for after the one found before it, so sections come in the table's
// order; a section that fails makes the result false and the later ones are still read.
template <typename Settings> bool ReadAll(Settings& settings, qxXmlDocumentHandle& document)
{
    if (!EnterProperties(document))
        return true;
    const auto& table = Settings::Table();
    bool ok = true;
    for (const auto& section : table.sections)
    {
        if (document.FindChildElement(section.name) && document.EnterElement())
        {
            ok = qxReadSettingsSection(settings, table, section, document) && ok;
            document.LeaveElement();
        }
    }
    document.LeaveElement();
    return ok;
}

// The add-ins' Query: "GetAllSetup" and "GetProperties" answer every section, "Get" and a
// section's name that section, each under a "Properties" root.
template <typename Settings>
bool Query(CqxAnalysisAddInBase& addIn, Settings& settings, const CString& queryName, CString& answer)
{
    answer.Empty();
    const auto& table = Settings::Table();
    const bool all = queryName == u"GetAllSetup" || queryName == u"GetProperties";
    const qxSettingsSection<Settings>* one = nullptr;
    for (const auto& section : table.sections)
    {
        if (!all && queryName == CString(u"Get") + section.name)
            one = &section;
    }
    if (!all && !one)
    {
        CString message;
        message.Format(u"Unsupported query: \"%s\"", queryName.GetString());
        addIn.ReportMessage(1, message);
        return false;
    }
    qxXmlWriter document;
    document.AddElement(u"Properties");
    document.EnterElement();
    bool ok =
        all ? settings.WriteAllSetup(document) : qxWriteSettingsSection(settings, table, *one, document);
    document.LeaveElement();
    if (ok)
        answer = document.GetText();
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
} // namespace qxSettingsSections
