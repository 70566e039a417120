// The content of elements and of other nodes: read as text or markup, and replaced.
#include "qxXmlChars.h"
#include "qxXmlDocument.h"

// Joins the unescaped text and the CDATA contents in document order, passing over comments and
// processing instructions. An element with child elements is refused, while an empty one succeeds
// with empty text.
bool qxXmlDocument::GetElementText(int position, CString& text) const
{
    text.Empty();
    if (!IsElement(position) || Rec(position).firstChild != 0)
        return false;
    const qxXmlElementRecord& r = Rec(position);
    qxXmlTokenizer cursor(m_text, r.start + r.StartTagLength(), m_documentFlags);
    // The limit keeps the scan off the end tag, so the loop ends where the content does.
    cursor.SetLimit(r.start + r.length - r.EndTagLength());
    cursor.SetErrorMessages(false);
    qxXmlNodeInfo node;
    for (;;)
    {
        int type = cursor.ParseNode(node);
        if (type == XML_NODE_END_OF_TEXT)
            return true;
        const WCHAR* chars = m_text.GetString() + node.start;
        // «<![CDATA[» is 9 characters and «]]>» is 3: a node of 14 holds 2 characters, taken as
        // they stand, without unescaping.
        if (type == XML_NODE_TEXT || type == XML_NODE_WHITESPACE)
            text += XmlUnescapeText(chars, node.length);
        else if (type == XML_NODE_CDATA && node.length >= 12)
            text.Append(chars + 9, node.length - 12);
    }
}

bool qxXmlDocument::GetData(CString& text) const
{
    text.Empty();
    if (m_nodeType == XML_NODE_ELEMENT)
        return GetElementText(m_current, text);
    const WCHAR* chars = m_text.GetString() + m_nodeOffset;
    switch (m_nodeType)
    {
    case XML_NODE_TEXT:
    case XML_NODE_WHITESPACE:
        text = XmlUnescapeText(chars, m_nodeLength);
        return true;
    // The delimiters are cut off by length: 4 + 3 for a comment, 2 + 2 for a processing
    // instruction, 9 + 3 for CDATA. A node too short to hold both gives empty text but still
    // succeeds.
    case XML_NODE_COMMENT:
        if (m_nodeLength >= 7)
            text.Append(chars + 4, m_nodeLength - 7);
        return true;
    case XML_NODE_PI:
        if (m_nodeLength >= 4)
            text.Append(chars + 2, m_nodeLength - 4);
        return true;
    case XML_NODE_CDATA:
        if (m_nodeLength >= 12)
            text.Append(chars + 9, m_nodeLength - 12);
        return true;
    default:
        return false;
    }
}

bool qxXmlDocument::FindElementText(const WCHAR* name, CString& text)
{
    text.Empty();
    return FindElement(name) && GetElementText(m_current, text);
}

CString qxXmlDocument::GetContentMarkup(int position) const
{
    if (!IsElement(position))
        return CString();
    const qxXmlElementRecord& r = Rec(position);
    int start = r.start + r.StartTagLength();
    return CString(m_text.GetString() + start, r.start + r.length - r.EndTagLength() - start);
}

CString qxXmlDocument::GetElementMarkup(int position) const
{
    if (!IsElement(position))
        return CString();
    const qxXmlElementRecord& r = Rec(position);
    int end = r.start + r.length;
    int q = end;
    // White space behind the element goes along when a tag or the end of the text follows. «<a/>
    // <b/>» gives «<a/> », but in «<a/> x» the blank belongs to the text and stays out.
    while (q < m_text.GetLength() && XmlIsSpace(m_text[q]))
        ++q;
    if (q >= m_text.GetLength() || m_text[q] == '<')
        end = q;
    return CString(m_text.GetString() + r.start, end - r.start);
}

bool qxXmlDocument::SetElementText(int position, const WCHAR* text, bool asCData)
{
    // The refusals come before the edit, so a false return leaves the text and the index as they
    // were.
    if (!IsElement(position) || Rec(position).firstChild != 0 || !EndTagFits(position))
        return false;
    ReplaceElementContent(position,
                          asCData ? XmlWrapCData(text ? text : u"") : XmlEscapeText(text ? text : u"", 0));
    return true;
}

// An element written «<p/>» or «<p>» without end tag gains one when it gets content.
bool qxXmlDocument::EndTagFits(int position) const
{
    const qxXmlElementRecord& r = Rec(position);
    return r.length != r.StartTagLength() || ScannedTagNameLength(position) + 3 <= XML_MAX_END_TAG;
}

// Callers check EndTagFits first and leave no child records behind, since the whole content is
// overwritten.
void qxXmlDocument::ReplaceElementContent(int position, const CString& content)
{
    qxXmlElementRecord& r = Rec(position);
    int offset, replaced;
    CString insert;
    // Nothing follows the start tag, so it is opened up and an end tag added. For «<p/>» at 0 and
    // content x, offset 2 and replaced 2 put «>x</p>» over «/>»: the start tag shrinks from 4 to
    // 3, the end tag gets 4, and delta 4 makes the element 8 long. A «<p>» without end tag has no
    // slash, so just its «>» is replaced.
    if (r.length == r.StartTagLength())
    {
        const CString name = ScannedTagName(position);
        int close = r.start + r.StartTagLength() - 1;
        bool slash = !(r.flags & XML_REC_NO_END_TAG);
        offset = slash ? close - 1 : close;
        replaced = slash ? 2 : 1;
        insert = u">" + content + u"</" + name + u">";
        r.SetTagLengths(r.StartTagLength() - (slash ? 1 : 0), name.GetLength() + 3);
        r.flags &= ~XML_REC_NO_END_TAG;
    }
    else
    {
        offset = r.start + r.StartTagLength();
        replaced = r.length - r.EndTagLength() - r.StartTagLength();
        insert = content;
    }
    int delta = insert.GetLength() - replaced;
    ReplaceText(offset, replaced, insert);
    r.length += delta;
    AdjustOffsets(position, delta, true);
}

bool qxXmlDocument::SetData(const WCHAR* text, bool asCData)
{
    if (m_nodeType == XML_NODE_ELEMENT)
        return SetElementText(m_current, text, asCData);
    // Comments and processing instructions would need their own rules for what they may hold.
    if (m_nodeType != XML_NODE_TEXT && m_nodeType != XML_NODE_WHITESPACE && m_nodeType != XML_NODE_CDATA)
        return false;
    CString node = asCData ? XmlWrapCData(text ? text : u"") : XmlEscapeText(text ? text : u"", 0);
    // Measured against the old length, so m_nodeLength may change only after this.
    const int delta = node.GetLength() - m_nodeLength;
    ReplaceText(m_nodeOffset, m_nodeLength, node);
    ShiftFromOffset(m_nodeOffset, delta);
    m_nodeLength = node.GetLength();
    // The type follows what was written, because GetData strips CDATA delimiters by it.
    if (asCData)
        m_nodeType = XML_NODE_CDATA;
    else if (m_nodeType == XML_NODE_CDATA)
        m_nodeType = XML_NODE_TEXT;
    return true;
}

bool qxXmlDocument::SetElementInt(int position, int value)
{
    CString text;
    text.Format(u"%d", value);
    return SetElementText(position, text, false);
}

bool qxXmlDocument::SetContentMarkup(int position, const WCHAR* markup)
{
    if (!IsElement(position))
        return false;
    qxXmlElementRecord& r = Rec(position);
    // The piece must parse cleanly on its own, or the index would disagree with the text.
    CString piece = markup ? markup : u"";
    {
        qxXmlDocument check;
        check.m_text = piece;
        check.Parse();
        if (check.Rec(0).flags & XML_REC_NOT_WELL_FORMED)
            return false;
        // The level the element's direct children have; the deepest level inside the piece is
        // added to it to see how far down the result would reach.
        const int level = r.Level() + 1;
        int deepest = 0;
        for (int q = check.Rec(0).firstChild; q; q = check.NextInDocumentOrder(q, true, 0))
            deepest = check.Rec(q).Level() > deepest ? check.Rec(q).Level() : deepest;
        if (check.Rec(0).firstChild && level + deepest > XML_MAX_LEVEL)
            return false;
    }
    if (!EndTagFits(position))
        return false;
    auto below = [&](int q) { return q != 0 && q != position && IsDescendant(q, position); };
    // Asked while the old records still exist, since the loop below frees them.
    const bool lost = below(m_parent) || below(m_current) || below(m_child);
    for (int c = r.firstChild; c;)
    {
        int next = Rec(c).nextSibling;
        FreeSubtree(c);
        c = next;
    }
    r.firstChild = 0;
    // A position inside the old content would refer to a freed record, so the element itself
    // becomes current, with no child.
    if (lost)
        SetPositions(r.parent, position, 0);
    ReplaceElementContent(position, piece);
    // Worked out after the replacement, which can shorten the start tag, as from «<p/>» to «<p>».
    const int contentStart = r.start + r.StartTagLength();
    qxXmlTokenizer cursor(m_text, contentStart, m_documentFlags);
    cursor.SetLimit(contentStart + piece.GetLength());
    // Put back after the parse, so that indexing the piece does not change the document's result
    // text.
    CString result = m_resultText;
    ParseElements(position, cursor);
    m_resultText = result;
    return true;
}
