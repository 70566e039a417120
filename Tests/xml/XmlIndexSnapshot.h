// The element index in document order, with links as document-order numbers, so that an
// index patched by edits can be compared with the index of a fresh parse of the same text.
#pragma once

#include "qxXmlDocument.h"

#include <platform/unicode.h>

#include <cstdint>
#include <string>
#include <vector>

// The checks themselves are not what a fuzz run should explore or pay coverage tracing for.
#if defined(__clang__)
#define XML_CHECKER_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define XML_CHECKER_UNTRACED
#endif

struct XmlRecordView
{
    int start, length, startTag, endTag;
    uint32_t flags;
    int parent, firstChild, next, prev;
    bool operator==(const XmlRecordView&) const = default;
};

// What one snapshot needs besides its result; kept between snapshots so that a fuzz run
// allocates nothing once its buffers have grown.
struct XmlSnapshotBuffers
{
    std::vector<int> order; // record positions in document order
    std::vector<const qxXmlElementRecord*> found;
    std::vector<int> number; // document-order number by position, -1: not reached
    std::vector<XmlRecordView> records;
};

XML_CHECKER_UNTRACED inline void XmlTakeSnapshot(const qxXmlDocument& doc, XmlSnapshotBuffers& b)
{
    std::vector<int>& order = b.order;
    order.clear();
    b.found.clear();
    b.records.clear();
    const qxXmlElementRecord* root = doc.GetElementRecord(0);
    if (!root)
        return;
    order.push_back(0);
    b.found.push_back(root);
    // Document order; a cycle or a link to a dead record stops the walk and shows as a difference.
    for (int p = root->firstChild; p && order.size() < 10000000;)
    {
        const qxXmlElementRecord* r = doc.GetElementRecord(p);
        if (!r)
            break;
        order.push_back(p);
        b.found.push_back(r);
        if (r->firstChild)
        {
            p = r->firstChild;
            continue;
        }
        p = 0;
        for (const qxXmlElementRecord* s = r; s;)
        {
            if (s->nextSibling)
            {
                p = s->nextSibling;
                break;
            }
            s = s->parent ? doc.GetElementRecord(s->parent) : nullptr;
        }
    }
    // Every position in the order names a record in use, so it lies below the next record number.
    b.number.assign(static_cast<size_t>(doc.GetNextRecordNumber() > 0 ? doc.GetNextRecordNumber() : 1), -1);
    for (size_t i = 0; i < order.size(); ++i)
        b.number[static_cast<size_t>(order[i])] = static_cast<int>(i);
    auto n = [&](int p)
    {
        if (p >= 0 && static_cast<size_t>(p) < b.number.size() && b.number[static_cast<size_t>(p)] >= 0)
            return b.number[static_cast<size_t>(p)];
        return static_cast<int>(-1000 - static_cast<int64_t>(p));
    };
    for (size_t i = 0; i < order.size(); ++i)
    {
        const int p = order[i];
        const qxXmlElementRecord& r = *b.found[i];
        b.records.push_back({r.start, r.length, r.StartTagLength(), r.EndTagLength(), r.flags,
                             p ? n(r.parent) : 0, r.firstChild ? n(r.firstChild) : 0,
                             r.nextSibling ? n(r.nextSibling) : 0, r.prevSibling ? n(r.prevSibling) : 0});
    }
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
