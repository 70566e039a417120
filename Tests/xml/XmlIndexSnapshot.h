// The element index in document order, with links as document-order numbers, so that an
// index patched by edits can be compared with the index of a fresh parse of the same text.
#pragma once

#include "qxXmlDocument.h"

#include <platform/unicode.h>

#include <string>
#include <unordered_map>
#include <vector>

struct XmlRecordView
{
    int start, length, startTag, endTag;
    uint32_t flags;
    int parent, firstChild, next, prev;
    bool operator==(const XmlRecordView&) const = default;
};

inline std::vector<XmlRecordView> XmlIndexSnapshot(const qxXmlDocument& doc)
{
    std::vector<int> order;
    const qxXmlElementRecord* root = doc.GetElementRecord(0);
    if (!root)
        return {};
    order.push_back(0);
    // Document order; a cycle or a link to a dead record stops the walk and shows as a difference.
    for (int p = root->firstChild; p && order.size() < 10000000;)
    {
        const qxXmlElementRecord* r = doc.GetElementRecord(p);
        if (!r)
            break;
        order.push_back(p);
        if (r->firstChild)
        {
            p = r->firstChild;
            continue;
        }
        int q = p;
        p = 0;
        while (q)
        {
            const qxXmlElementRecord* s = doc.GetElementRecord(q);
            if (!s)
                break;
            if (s->nextSibling)
            {
                p = s->nextSibling;
                break;
            }
            q = s->parent;
        }
    }
    std::unordered_map<int, int> number;
    for (size_t i = 0; i < order.size(); ++i)
        number[order[i]] = static_cast<int>(i);
    auto n = [&](int p)
    {
        auto it = number.find(p);
        return it == number.end() ? -1000 - p : it->second;
    };
    std::vector<XmlRecordView> out;
    for (int p : order)
    {
        const qxXmlElementRecord& r = *doc.GetElementRecord(p);
        out.push_back({r.start, r.length, r.StartTagLength(), r.EndTagLength(), r.flags, p ? n(r.parent) : 0,
                       r.firstChild ? n(r.firstChild) : 0, r.nextSibling ? n(r.nextSibling) : 0,
                       r.prevSibling ? n(r.prevSibling) : 0});
    }
    return out;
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

// Empty when the patched index agrees with a fresh parse record by record; else both listings.
inline std::string XmlIndexDifference(const qxXmlDocument& doc)
{
    qxXmlDocument fresh(doc.GetText().GetString());
    auto patched = XmlIndexSnapshot(doc);
    auto parsed = XmlIndexSnapshot(fresh);
    // The root's not-well-formed mark is a parse's verdict, which edits leave alone.
    for (auto* records : {&patched, &parsed})
        if (!records->empty())
            (*records)[0].flags &= ~XML_REC_NOT_WELL_FORMED;
    if (patched == parsed)
        return {};
    return "text: " + Utf16ToUtf8(doc.GetText().View()) + "\npatched:\n" + XmlDescribe(patched) +
           "fresh parse:\n" + XmlDescribe(parsed);
}
