// One fuzz run: parse a text, then navigate and edit as a script says, checking the index
// after every step. Shared by the libFuzzer target and the tests that keep what it found.
#pragma once

#include "XmlFreshParse.h"
#include "XmlIndexSnapshot.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Every record must still frame an element of the text.
XML_CHECKER_UNTRACED inline std::string XmlCheckFrames(const CString& text,
                                                       const std::vector<XmlRecordView>& records)
{
    for (const XmlRecordView& r : records)
    {
        if (r.startTag == 0)
            continue;
        if (r.start < 0 || r.length < r.startTag || r.start + r.length > text.GetLength() ||
            text[r.start] != u'<' || text[r.start + r.length - 1] != u'>' ||
            text[r.start + r.startTag - 1] != u'>')
            return "record does not frame an element in: " + Utf16ToUtf8(text.View()) + "\n" +
                   XmlDescribe(records);
    }
    return {};
}

// Checks a document's index after a step: the frames always, and when asked, agreement with a
// fresh parse. One checker serves every run: its buffers and the snapshot of the last text it
// parsed are reused, and a text it has parsed already is not parsed again.
class XmlIndexChecker
{
public:
    XML_CHECKER_UNTRACED std::string Check(const qxXmlDocument& doc, bool compare)
    {
        XmlTakeSnapshot(doc, m_patched);
        std::string problem = XmlCheckFrames(doc.GetText(), m_patched.records);
        if (!problem.empty() || !compare)
            return problem;
        const CString& text = doc.GetText();
        if (!m_parsedValid || text.GetLength() != m_parsedText.GetLength() ||
            std::memcmp(text.GetString(), m_parsedText.GetString(),
                        sizeof(WCHAR) * static_cast<size_t>(text.GetLength())))
        {
            m_parsedText = text;
            XmlFreshSnapshot(text.GetString(), m_parsed);
            m_parsedValid = true;
        }
        return XmlSnapshotDifference(text, m_patched.records, m_parsed.records);
    }

private:
    CString m_parsedText;
    XmlSnapshotBuffers m_patched;
    XmlSnapshotBuffers m_parsed;
    bool m_parsedValid = false;
};

// Input: the document as UTF-8, then a NUL, then one byte per step; steps past maxSteps are
// not run.
inline std::string XmlRunScript(const uint8_t* data, size_t size, size_t maxSteps = SIZE_MAX)
{
    static XmlIndexChecker checker;
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t textSize = split ? static_cast<size_t>(split - data) : size;
    const uint8_t* script = split ? split + 1 : data + size;
    const size_t steps = split ? std::min(size - textSize - 1, maxSteps) : 0;

    CString text = XmlUtf8ToUtf16(reinterpret_cast<const char*>(data), static_cast<int>(textSize));
    qxXmlDocument doc(text);
    // Edits of a broken text may land inside what the scanner rejected; only the record
    // frames are checked then, not agreement with a fresh parse.
    const bool compare = doc.IsWellFormed();
    std::string problem = checker.Check(doc, false);
    if (!problem.empty())
        return "after parse: " + problem;

    static const char16_t* const names[] = {nullptr, u"a",    u"b",         u"*",    u"//a",
                                            u"/a/b", u"b[2]", u"a[@x='1']", u"a[b]", u"//*"};
    static const char16_t* const values[] = {nullptr, u"", u"v", u"a<'\"&>]]>b", u"&amp;&#65;"};
    static const unsigned flagSets[] = {0,
                                        XML_ADD_AS_CHILD,
                                        XML_ADD_CDATA,
                                        XML_ADD_NO_LINE_BREAKS,
                                        XML_ADD_SPACE_BEFORE_SLASH | XML_ADD_AS_CHILD,
                                        XML_ADD_NO_END_TAG,
                                        XML_ADD_REPLACE_CONTENT | XML_ADD_AS_CHILD,
                                        XML_ADD_BEFORE,
                                        XML_ADD_BEFORE | XML_ADD_AS_CHILD,
                                        XML_ESCAPE_KEEP_REFERENCES};
    CString value;
    for (size_t i = 0; i < steps; ++i)
    {
        const uint8_t op = script[i];
        const char16_t* name = names[(op >> 4) % 10];
        bool edit = true;
        switch (op & 15)
        {
        case 0:
            doc.FindElement(name);
            edit = false;
            break;
        case 1:
            doc.FindChildElement(name);
            edit = false;
            break;
        case 2:
            doc.EnterElement();
            edit = false;
            break;
        case 3:
            doc.LeaveElement();
            edit = false;
            break;
        case 4:
            doc.FindNode();
            (void)doc.GetNodeName();
            doc.GetData(value);
            edit = false;
            break;
        case 5:
            doc.AddElement((op >> 7) ? u"b" : u"a", values[(op >> 4) % 5], flagSets[(op >> 4) % 10]);
            break;
        case 6:
            doc.AddChildElement(u"a", values[(op >> 4) % 5], flagSets[(op >> 5) % 10]);
            break;
        case 7:
            doc.SetAttribute((op >> 7) ? u"y" : u"x", values[(op >> 4) % 5]);
            break;
        case 8:
            doc.SetChildAttribute(u"x", values[(op >> 4) % 5]);
            break;
        case 9:
            doc.RemoveAttributeAt(doc.GetCurrentPosition(), (op >> 7) ? u"y" : u"x");
            break;
        case 10:
            doc.RemoveElement((op >> 7) ? doc.GetChildPosition() : doc.GetCurrentPosition());
            break;
        case 11:
            if (doc.GetCurrentNodeType() > XML_NODE_ELEMENT)
                doc.SetData(values[(op >> 4) % 5], (op >> 7) != 0);
            else
                doc.SetElementText(doc.GetCurrentPosition(), values[(op >> 4) % 5], (op >> 7) != 0);
            break;
        case 12:
            doc.SetContentMarkup(doc.GetCurrentPosition(), (op >> 7) ? u"<m x='1'><n/></m>t" : u"<p/>");
            break;
        case 13:
            doc.GetAttribute(u"x", value);
            doc.FindPreviousElement(name);
            (void)doc.GetElementPath(doc.GetCurrentPosition());
            edit = false;
            break;
        case 14:
            (op >> 7) ? doc.SearchBreadthFirst(name) : doc.SearchDepthFirst(name);
            edit = false;
            break;
        default:
            doc.SetPositions(0, 0, 0);
            edit = false;
            break;
        }
        if (!edit)
            continue;
        problem = checker.Check(doc, compare);
        if (!problem.empty())
            return "after step " + std::to_string(i) + " (op " + std::to_string(op) + "): " + problem;
    }
    return {};
}
