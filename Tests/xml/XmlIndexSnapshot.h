// The element index in document order, with links as document-order numbers, so that an
// index patched by edits can be compared with the index of a fresh parse of the same text.
#pragma once

#include "XmlRecordWalk.h"
#include "qxXmlDocument.h"

#include <platform/unicode.h>

#include <cstdint>
#include <string>
#include <vector>

XML_CHECKER_UNTRACED inline void XmlTakeSnapshot(const qxXmlDocument& doc, XmlSnapshotBuffers& b)
{
    XmlWalkRecords(doc.GetRecordBlocks(), doc.GetRecordCapacity(), doc.GetNextRecordNumber(), XML_REC_FREE,
                   b);
}

inline std::vector<XmlRecordView> XmlIndexSnapshot(const qxXmlDocument& doc)
{
    XmlSnapshotBuffers b;
    XmlTakeSnapshot(doc, b);
    return std::move(b.records);
}

inline std::string XmlDescribe(const std::vector<XmlRecordView>& records)
{
    std::string s;
    char line[160];
    for (size_t i = 0; i < records.size(); ++i)
    {
        const XmlRecordView& r = records[i];
        snprintf(line, sizeof line,
                 "  #%zu start %d len %d tags %d/%d flags %#x parent %d first %d next %d prev %d\n", i,
                 r.start, r.length, r.startTag, r.endTag, r.flags, r.parent, r.firstChild, r.next, r.prev);
        s += line;
    }
    return s;
}

// Empty when the two snapshots agree record by record; else both listings. The root's
// not-well-formed mark is a parse's verdict, which edits leave alone, so it is not compared.
XML_CHECKER_UNTRACED inline std::string XmlSnapshotDifference(const CString& text,
                                                              std::vector<XmlRecordView>& patched,
                                                              std::vector<XmlRecordView>& parsed)
{
    for (auto* records : {&patched, &parsed})
        if (!records->empty())
            (*records)[0].flags &= ~XML_REC_NOT_WELL_FORMED;
    if (patched == parsed)
        return {};
    return "text: " + Utf16ToUtf8(text.View()) + "\npatched:\n" + XmlDescribe(patched) + "fresh parse:\n" +
           XmlDescribe(parsed);
}

// Empty when the patched index agrees with a fresh parse record by record; else both listings.
inline std::string XmlIndexDifference(const qxXmlDocument& doc)
{
    qxXmlDocument fresh(doc.GetText().GetString());
    auto patched = XmlIndexSnapshot(doc);
    auto parsed = XmlIndexSnapshot(fresh);
    return XmlSnapshotDifference(doc.GetText(), patched, parsed);
}
