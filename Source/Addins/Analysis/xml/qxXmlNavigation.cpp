// Navigation over the element index: the three positions, stepping over elements and other
// nodes, paths of elements, saved positions and whole-document searches.
#include "qxXmlChars.h"
#include "qxXmlDocument.h"

#include <string>

namespace
{
// Moves through a parsed document by the numbers of its element records, which are linked by
// parent, first child and siblings; 0 stands for the document itself and also for no element. The
// state is a parent, a current and a child position, plus the type and extent of a current node.
// SetPositions replaces all of it at once, and only FindNode sets a node that is not an element.
// Names are read from m_text at the records' offsets, so text and index must agree. Positions
// saved by name lie in hashed chains, and this function picks the chain.
unsigned Bucket(const WCHAR* name)
{
    unsigned h = 0;
    for (; name && *name; ++name)
        h = h * 31 + *name;
    return h % qxXmlSavedPositions::BUCKETS;
}
// Where a tag's name ends as the scanner reads it.
int ScannedNameEnd(const WCHAR* text, int start, int limit)
{
    int end = start;
    while (end < limit && !XML_TAG_NAME_ENDS.Has(text[end]))
        ++end;
    return end;
}
} // namespace

// Takes the first child, else the next sibling, else the next sibling of the nearest ancestor that
// has one. The climb stops at bound, which keeps the walk inside that element: in <a><b/></a><c/>,
// b is followed by 0 when bound is a, and by c when bound is 0.
int qxXmlDocument::NextInDocumentOrder(int p, bool enterChildren, int bound) const
{
    if (enterChildren && Rec(p).firstChild)
        return Rec(p).firstChild;
    while (p != 0 && p != bound)
    {
        const qxXmlElementRecord& r = Rec(p);
        if (r.nextSibling)
            return r.nextSibling;
        p = r.parent;
    }
    return 0;
}

// Also leaves any text, comment or other node: its extent is cleared, and the type becomes
// element, or 0 without a current one.
void qxXmlDocument::SetPositions(int parent, int current, int child)
{
    // A position that names no record would be followed later without a check; it becomes 0.
    m_parent = IsElement(parent) ? parent : 0;
    m_current = IsElement(current) ? current : 0;
    m_child = IsElement(child) ? child : 0;
    m_nodeType = current ? XML_NODE_ELEMENT : 0;
    m_nodeOffset = 0;
    m_nodeLength = 0;
}

bool qxXmlDocument::MatchesTagName(int p, const WCHAR* name) const
{
    qxXmlTokenizer cursor(m_text, Rec(p).start + 1, m_documentFlags);
    cursor.NextToken();
    return cursor.MatchName(name);
}

// The climb starts at the parent, so an element is not its own descendant; ancestor 0 holds for
// every p.
bool qxXmlDocument::IsDescendant(int p, int ancestor) const
{
    for (p = Rec(p).parent; p != 0; p = Rec(p).parent)
        if (p == ancestor)
            return true;
    return ancestor == 0;
}

// On a node m_current is 0, so FindElement needs this to know where to go on: in
// <r><a/>text<b/></r>, from the text, it gives a, and the search continues with b.
int qxXmlDocument::ElementBeforeNode() const
{
    int last = 0;
    for (int c = Rec(m_parent).firstChild; c && Rec(c).start < m_nodeOffset; c = Rec(c).nextSibling)
        last = c;
    return last;
}

bool qxXmlDocument::FindElement(const WCHAR* name)
{
    // Record 0 is the document, so a next record of 1 means that there are no elements.
    if (m_index.capacity == 0 || m_nextRecord <= 1)
        return false;
    int after = m_nodeType > XML_NODE_ELEMENT ? ElementBeforeNode() : m_current;
    int found = FindUnder(m_parent, after, name, false);
    if (!found)
        return false;
    SetPositions(Rec(found).parent, found, 0);
    return true;
}

bool qxXmlDocument::FindChildElement(const WCHAR* name)
{
    // Without a current element the next one of any name becomes current, and it stays so even if
    // no child of it matches.
    if (m_current == 0 && !FindElement(nullptr))
        return false;
    if (m_nodeType != XML_NODE_ELEMENT)
        return false;
    int found = FindUnder(m_current, m_child, name, true);
    if (!found)
        return false;
    int current = Rec(found).parent;
    SetPositions(Rec(current).parent, current, found);
    return true;
}

bool qxXmlDocument::EnterElement()
{
    if (m_current == 0 || m_nodeType != XML_NODE_ELEMENT)
        return false;
    // The child becomes the current element, so the next FindElement goes on after it, or starts
    // at the first child if there was none.
    SetPositions(m_current, m_child, 0);
    return true;
}

bool qxXmlDocument::LeaveElement()
{
    if (m_parent == 0)
        return false;
    // The element left becomes the child position, so that EnterElement leads back to it.
    int former = m_nodeType == XML_NODE_ELEMENT ? m_current : 0;
    SetPositions(Rec(m_parent).parent, m_parent, former);
    return true;
}

CString qxXmlDocument::GetTagNameAt(int position) const
{
    if (!IsElement(position))
        return CString();
    qxXmlTokenizer cursor(m_text, Rec(position).start + 1, m_documentFlags);
    cursor.NextToken();
    return cursor.GetTokenText();
}

// The name as the scanner reads it, which is what an end tag must repeat.
CString qxXmlDocument::ScannedTagName(int p) const
{
    return CString(m_text.GetString() + Rec(p).start + 1, ScannedTagNameLength(p));
}

// The name that the element's end tag gives, or that one written for it would.
CString qxXmlDocument::EndTagName(int p) const
{
    const qxXmlElementRecord& r = Rec(p);
    if (r.EndTagLength() == 0)
        return ScannedTagName(p);
    // The end tag closes the element, and 2 passes its "</": start 10, length 20 and an end tag of
    // 4 give 28.
    const int start = r.start + r.length - r.EndTagLength() + 2;
    return CString(m_text.GetString() + start,
                   ScannedNameEnd(m_text.GetString(), start, r.start + r.length) - start);
}

int qxXmlDocument::ScannedTagNameLength(int p) const
{
    const qxXmlElementRecord& r = Rec(p);
    return ScannedNameEnd(m_text.GetString(), r.start + 1, r.start + r.StartTagLength()) - (r.start + 1);
}

CString qxXmlDocument::GetNodeName() const
{
    switch (m_nodeType)
    {
    case 0:
        return CString();
    case XML_NODE_ELEMENT:
        return GetTagNameAt(m_current);
    case XML_NODE_TEXT:
    case XML_NODE_WHITESPACE:
        return CString(u"#text");
    case XML_NODE_CDATA:
        return CString(u"#cdata-section");
    case XML_NODE_COMMENT:
        return CString(u"#comment");
    default:
        break;
    }
    // 2 passes "<?" or "<!". In a DOCTYPE the first token is the keyword itself, so the name is
    // the second.
    qxXmlTokenizer cursor(m_text, m_nodeOffset + 2, m_documentFlags);
    cursor.SetLimit(m_nodeOffset + m_nodeLength);
    cursor.NextToken();
    if (m_nodeType == XML_NODE_DOCTYPE)
        cursor.NextToken();
    return cursor.GetTokenText();
}

bool qxXmlDocument::FindNode()
{
    if (m_index.capacity == 0)
        return false;
    const qxXmlElementRecord& p = Rec(m_parent);
    int from;
    // Scanning resumes behind the current node, behind the whole current element, or where the
    // parent's content begins.
    if (m_nodeType > XML_NODE_ELEMENT)
        from = m_nodeOffset + m_nodeLength;
    else if (m_current)
        from = Rec(m_current).start + Rec(m_current).length;
    else
        from = m_parent == 0 ? 0 : p.start + p.StartTagLength();
    // Only the gap before the next child is scanned, so that a node never overlaps an element,
    // whatever a broken text looks like to a scan that starts in the middle of it.
    int next = p.firstChild;
    while (next && Rec(next).start < from)
        next = Rec(next).nextSibling;
    const int end = next            ? Rec(next).start
                    : m_parent == 0 ? m_text.GetLength()
                                    : p.start + p.length - p.EndTagLength();
    qxXmlTokenizer cursor(m_text, from, m_documentFlags);
    cursor.SetLimit(end);
    cursor.SetErrorMessages(false);
    qxXmlNodeInfo node;
    for (;;)
    {
        int type = cursor.ParseNode(node);
        if (type == XML_NODE_END_OF_TEXT)
        {
            // The gap holds no further node, so the next child element is the result; without one
            // the positions stay as they were.
            if (!next)
                return false;
            SetPositions(m_parent, next, 0);
            return true;
        }
        if (type == XML_NODE_ERROR || type == XML_NODE_END_TAG || type == XML_NODE_ELEMENT)
            continue; // markup that got no record
        // m_parent is kept, since the node lies directly in its content.
        m_current = 0;
        m_child = 0;
        m_nodeType = type;
        m_nodeOffset = node.start;
        m_nodeLength = node.length;
        return true;
    }
}

bool qxXmlDocument::FindPreviousElement(const WCHAR* name)
{
    if (!IsElement(m_current))
        return false;
    // The first child is known by its flag, not by a prevSibling of 0, so the flag must be tested
    // before each step back.
    for (int q = m_current; !(Rec(q).flags & XML_REC_FIRST_CHILD);)
    {
        q = Rec(q).prevSibling;
        if (!name || MatchesTagName(q, name))
        {
            SetPositions(Rec(q).parent, q, 0);
            return true;
        }
    }
    return false;
}

CString qxXmlDocument::GetElementPath(int position) const
{
    CString path;
    for (int p = position; IsElement(p); p = Rec(p).parent)
    {
        CString name = GetTagNameAt(p);
        int index = 1;
        // Only earlier siblings of the same name count, and index 1 is not written: in
        // <a><b/><c/><b/></a> the paths are /a/b, /a/c and /a/b[2].
        for (int q = p; !(Rec(q).flags & XML_REC_FIRST_CHILD);)
        {
            q = Rec(q).prevSibling;
            if (GetTagNameAt(q) == name)
                ++index;
        }
        CString step = u"/" + name;
        if (index >= 2)
            step.AppendFormat(u"[%d]", index);
        path = step + path;
    }
    return path;
}

void qxXmlDocument::SavePositions(const WCHAR* name)
{
    if (!name)
        return;
    if (!m_saved)
        m_saved = new qxXmlSavedPositions;
    // A reference to the bucket itself, so that assigning head below puts a new entry at the front
    // of the chain.
    qxXmlSavedPosition*& head = m_saved->buckets[Bucket(name)];
    qxXmlSavedPosition* s = head;
    while (s && s->name != CString(name))
        s = s->next;
    if (!s)
    {
        s = new qxXmlSavedPosition{CString(name), 0, 0, 0, 0, head};
        head = s;
    }
    s->parent = m_parent;
    s->current = m_current;
    s->child = m_child;
}

// Only the three positions were saved, not a text or comment node. SetPositions checks them again,
// as the index may have changed since.
bool qxXmlDocument::RestorePositions(const WCHAR* name)
{
    if (!name || !m_saved)
        return false;
    for (qxXmlSavedPosition* s = m_saved->buckets[Bucket(name)]; s; s = s->next)
        if (s->name == CString(name))
        {
            SetPositions(s->parent, s->current, s->child);
            return true;
        }
    return false;
}

bool qxXmlDocument::SearchDepthFirst(const WCHAR* name)
{
    static const WCHAR* const KEY = u"SearchElemDepthFirst";
    // The entry outlives a hit, so restoring this key returns to where the search began, until the
    // next such search overwrites it.
    SavePositions(KEY);
    if (m_index.capacity > 0)
        for (int q = Rec(0).firstChild; q; q = NextInDocumentOrder(q, true, 0))
            if (!name || MatchesTagName(q, name))
            {
                SetPositions(Rec(q).parent, q, 0);
                return true;
            }
    RestorePositions(KEY);
    return false;
}

bool qxXmlDocument::SearchBreadthFirst(const WCHAR* name)
{
    static const WCHAR* const KEY = u"SearchElemBreadtheFirst";
    SavePositions(KEY);
    // Level by level: the first of each sibling row stands for its row.
    std::basic_string<int> rows;
    if (m_index.capacity > 0 && Rec(0).firstChild)
        rows.push_back(Rec(0).firstChild);
    // rows grows while it is read, so it is walked by index; a push_back may move its storage. For
    // <a><b><d/></b><c/></a> the order is a, b, c, d, where depth first gives a, b, d, c.
    for (size_t i = 0; i < rows.size(); ++i)
        for (int q = rows[i]; q; q = Rec(q).nextSibling)
        {
            if (!name || MatchesTagName(q, name))
            {
                SetPositions(Rec(q).parent, q, 0);
                return true;
            }
            if (Rec(q).firstChild)
                rows.push_back(Rec(q).firstChild);
        }
    RestorePositions(KEY);
    return false;
}
