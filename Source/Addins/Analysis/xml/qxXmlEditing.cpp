// Adding and removing elements: the text spliced in place and the index patched to match.
#include "qxXmlChars.h"
#include "qxXmlDocument.h"

namespace
{
const WCHAR* const LINE_BREAK = u"\r\n";

// A new element's markup: an empty-element tag, a start tag alone, or a start tag, the value
// and an end tag.
CString ElementMarkup(const WCHAR* name, const WCHAR* value, unsigned flags, int& startTag, int& endTag)
{
    const int nameLength = XmlLength(name);
    CString markup;
    if (!value)
    {
        const WCHAR* close = (flags & XML_ADD_NO_END_TAG)           ? u">"
                             : (flags & XML_ADD_SPACE_BEFORE_SLASH) ? u" />"
                                                                    : u"/>";
        markup.Preallocate(nameLength + 4);
        markup.AppendChar('<');
        markup.Append(name, nameLength);
        markup += close;
        startTag = markup.GetLength();
        endTag = 0;
        return markup;
    }
    const CString content = (flags & XML_ADD_CDATA) ? XmlWrapCData(value) : XmlEscapeText(value, flags);
    markup.Preallocate(2 * nameLength + 5 + content.GetLength());
    markup.AppendChar('<');
    markup.Append(name, nameLength);
    markup.AppendChar('>');
    markup += content;
    markup += u"</";
    markup.Append(name, nameLength);
    markup.AppendChar('>');
    startTag = nameLength + 2;
    endTag = nameLength + 3;
    return markup;
}
} // namespace

bool qxXmlDocument::AddElement(const WCHAR* name, const WCHAR* value, unsigned flags)
{
    if (!XmlIsWritableTagName(name) || m_index.capacity == 0)
        return false;
    const bool asChild = (flags & XML_ADD_AS_CHILD) != 0;
    int parent, after;
    bool afterNode = false;
    if (asChild)
    {
        if (!IsElement(m_current) || m_nodeType != XML_NODE_ELEMENT)
            return false;
        parent = m_current;
        after = m_child;
    }
    else
    {
        parent = m_parent;
        afterNode = m_nodeType > XML_NODE_ELEMENT;
        after = afterNode ? 0 : m_current;
    }
    if ((parent != 0 && !IsElement(parent)) ||
        (after != 0 && (!IsElement(after) || Rec(after).parent != parent)))
        return false;
    const bool hasValue = value && value[0];
    if ((flags & XML_ADD_NO_END_TAG) && hasValue)
        return false;
    if (!CanAddElement(parent, name, flags))
        return false;

    qxXmlNodeInfo node(flags);
    node.type = afterNode ? m_nodeType : XML_NODE_ELEMENT;
    node.start = afterNode ? m_nodeOffset : 0;
    node.length = afterNode ? m_nodeLength : 0;
    int startTag, endTag;
    node.name = ElementMarkup(name, hasValue ? value : nullptr, flags, startTag, endTag);
    const int markupLength = node.name.GetLength();

    int e = AllocateElement();
    if (e == 0)
        return false;
    const int before = m_text.GetLength();
    int linkAfter = after;
    InsertElementMarkup(parent, linkAfter, node);
    const int delta = m_text.GetLength() - before;

    qxXmlElementRecord& r = Rec(e);
    r.start = node.start;
    r.length = markupLength;
    r.SetTagLengths(startTag, endTag);
    r.flags = (flags & XML_ADD_NO_END_TAG) ? uint32_t{XML_REC_NO_END_TAG} : 0u;
    r.firstChild = 0;
    r.nextSibling = 0;
    r.prevSibling = 0;
    LinkElement(parent, linkAfter, e);
    AdjustOffsets(e, delta, false);
    if (asChild)
        SetPositions(m_parent, m_current, e);
    else
        SetPositions(parent, e, 0);
    // Its start tag is the one ElementMarkup wrote, closed by "/>", " />" or ">".
    m_written.position = e;
    m_written.close = hasValue || (flags & XML_ADD_NO_END_TAG) ? 1
                      : (flags & XML_ADD_SPACE_BEFORE_SLASH)   ? 3
                                                               : 2;
    m_written.names.clear();
    m_written.last = NextInDocumentOrder(e, false, 0) == 0;
    return true;
}

// What the packed record words cannot hold is refused, not truncated; so is an element whose
// text would read back as another structure.
bool qxXmlDocument::CanAddElement(int parent, const WCHAR* name, unsigned flags) const
{
    const int level = parent == 0 ? 0 : Rec(parent).Level() + 1;
    if (level > XML_MAX_LEVEL || XmlLength(name) + 3 > XML_MAX_END_TAG)
        return false;
    if (parent != 0 && !EndTagFits(parent))
        return false;
    // A start tag without end tag would take an enclosing element's end tag for its own when
    // that end tag names it; «<b=>» is closed by «</b>», so it is the end tag that counts.
    if (flags & XML_ADD_NO_END_TAG)
        for (int a = parent; a != 0; a = Rec(a).parent)
            if (EndTagName(a) == CString(name))
                return false;
    // Replacing the content of an element with children would orphan their records.
    return !(flags & XML_ADD_REPLACE_CONTENT) || (parent != 0 && Rec(parent).firstChild == 0);
}

bool qxXmlDocument::AddElementInt(const WCHAR* name, int value, unsigned flags)
{
    CString text;
    text.Format(u"%d", value);
    return AddElement(name, text, flags);
}

bool qxXmlDocument::AddElementUInt64(const WCHAR* name, uint64_t value, unsigned flags)
{
    CString text;
    text.Format(u"%I64u", value);
    return AddElement(name, text, flags);
}

bool qxXmlDocument::AddElementInt64(const WCHAR* name, int64_t value, unsigned flags)
{
    CString text;
    text.Format(u"%I64d", value);
    return AddElement(name, text, flags);
}

int qxXmlDocument::InsertElementMarkup(int parent, int& after, qxXmlNodeInfo& node)
{
    const unsigned flags = node.flags;
    const bool root = parent == 0;
    qxXmlElementRecord& p = Rec(parent);
    const bool empty = !root && p.length == p.StartTagLength();
    const bool noContent = !root && p.length - p.EndTagLength() == p.StartTagLength();
    const int contentStart = root ? 0 : p.start + p.StartTagLength();
    const int contentEnd = root ? m_text.GetLength() : p.start + p.length - p.EndTagLength();
    const int a = after;

    const int place = MarkupPlace(parent, a, node, contentStart, contentEnd);
    const int linkAfter = LinkPlace(parent, a, node);

    // What goes in: an opening piece, the markup, its line break, and for an empty parent the
    // start of the parent's end tag, whose '>' is the one that closed the parent's tag.
    const bool breaks = !(flags & XML_ADD_NO_LINE_BREAKS);
    const WCHAR* opening = u"";
    int nameStart = 0, nameLength = 0;
    int offset;
    int replaced = 0;
    if (empty)
    {
        opening = breaks ? u">\r\n" : u">";
        nameStart = p.start + 1;
        nameLength = ScannedTagNameLength(parent);
        const int close = p.start + p.StartTagLength() - 1;
        if (!(p.flags & XML_REC_NO_END_TAG))
        {
            offset = close - 1;
            replaced = 1;
            p.SetTagLengths(p.StartTagLength() - 1, 0);
        }
        else
        {
            offset = close;
            p.flags &= ~XML_REC_NO_END_TAG;
        }
        p.SetTagLengths(p.StartTagLength(), nameLength + 3);
        node.start = offset + 1 + (breaks ? 2 : 0);
    }
    else if (flags & XML_ADD_REPLACE_CONTENT)
    {
        offset = contentStart;
        replaced = contentEnd - contentStart;
        node.start = offset;
    }
    else if (noContent)
    {
        offset = contentStart;
        opening = breaks ? LINE_BREAK : u"";
        node.start = offset + (breaks ? 2 : 0);
    }
    else
    {
        offset = place;
        node.start = place;
    }
    const int openingLength = XmlLength(opening);
    const int markupLength = node.name.GetLength();
    const int breakLength = breaks ? 2 : 0;
    const int endLength = empty ? nameLength + 2 : 0;
    // The parent's name normally lies before the splice, where the text does not move; only an
    // index out of step with its text could have it run into the piece replaced.
    const CString spliced = empty && nameStart + nameLength > offset
                                ? CString(m_text.GetString() + nameStart, nameLength)
                                : CString();
    WCHAR* out = SpliceText(offset, replaced, openingLength + markupLength + breakLength + endLength);
    after = linkAfter;
    if (!out)
        return replaced;
    out = std::char_traits<WCHAR>::copy(out, opening, static_cast<size_t>(openingLength)) + openingLength;
    out = std::char_traits<WCHAR>::copy(out, node.name.GetString(), static_cast<size_t>(markupLength)) +
          markupLength;
    out = std::char_traits<WCHAR>::copy(out, LINE_BREAK, static_cast<size_t>(breakLength)) + breakLength;
    if (empty)
    {
        *out++ = '<';
        *out++ = '/';
        std::char_traits<WCHAR>::copy(
            out, spliced.IsEmpty() ? m_text.GetString() + nameStart : spliced.GetString(),
            static_cast<size_t>(nameLength));
    }
    return replaced;
}

// Right after (or with XML_ADD_BEFORE before) the sibling or node given, else at the end (or
// start) of the parent's content; then past white space up to the next tag, so that the new
// element goes right before it.
int qxXmlDocument::MarkupPlace(int parent, int after, const qxXmlNodeInfo& node, int contentStart,
                               int contentEnd) const
{
    const unsigned flags = node.flags;
    const qxXmlElementRecord& p = Rec(parent);
    const bool empty = parent != 0 && p.length == p.StartTagLength();
    int place;
    if (node.type > XML_NODE_ELEMENT)
        place = (flags & XML_ADD_BEFORE) ? node.start : node.start + node.length;
    else if (after)
        place = (flags & XML_ADD_BEFORE) ? Rec(after).start : Rec(after).start + Rec(after).length;
    else
        place = (flags & (XML_ADD_REPLACE_CONTENT | XML_ADD_BEFORE)) ? contentStart : contentEnd;
    if (!empty && !(flags & (XML_ADD_NO_LINE_BREAKS | XML_ADD_REPLACE_CONTENT)))
    {
        const WCHAR* text = m_text.GetString();
        int q = place;
        while (q < contentEnd && XmlIsSpace(text[q]))
            ++q;
        if (q >= m_text.GetLength() || text[q] == '<')
            place = q;
    }
    return place;
}

// The sibling a new element is linked after (0: it becomes the first child).
int qxXmlDocument::LinkPlace(int parent, int after, const qxXmlNodeInfo& node) const
{
    const qxXmlElementRecord& p = Rec(parent);
    if (node.type > XML_NODE_ELEMENT)
    {
        int last = 0;
        for (int c = p.firstChild; c && Rec(c).start < node.start; c = Rec(c).nextSibling)
            last = c;
        return last;
    }
    if (node.flags & XML_ADD_BEFORE)
        return after && !(Rec(after).flags & XML_REC_FIRST_CHILD) ? Rec(after).prevSibling : 0;
    if (!after)
        return p.firstChild ? Rec(p.firstChild).prevSibling : 0;
    return after;
}

void qxXmlDocument::LinkElement(int parent, int after, int element)
{
    m_written.position = 0;
    qxXmlElementRecord& r = Rec(element);
    qxXmlElementRecord& p = Rec(parent);
    r.parent = parent;
    if (after)
    {
        r.flags &= ~XML_REC_FIRST_CHILD;
        r.prevSibling = after;
        r.nextSibling = Rec(after).nextSibling;
        if (r.nextSibling)
            Rec(r.nextSibling).prevSibling = element;
        else
            Rec(p.firstChild).prevSibling = element;
        Rec(after).nextSibling = element;
    }
    else
    {
        int former = p.firstChild;
        r.flags |= XML_REC_FIRST_CHILD;
        r.nextSibling = former;
        if (former)
        {
            Rec(former).flags &= ~XML_REC_FIRST_CHILD;
            r.prevSibling = Rec(former).prevSibling;
            Rec(former).prevSibling = element;
        }
        else
            r.prevSibling = element;
        p.firstChild = element;
    }
    if (parent != 0)
        r.SetLevel(p.Level() + 1);
}

bool qxXmlDocument::RemoveElement(int position)
{
    if (!IsElement(position))
        return false;
    qxXmlElementRecord& r = Rec(position);
    const int start = r.start;
    const int length = GetElementMarkup(position).GetLength();
    const int parent = r.parent;
    // Shift first, while the element is still linked and the walk can start from it.
    for (int q = NextInDocumentOrder(position, false, 0); q; q = NextInDocumentOrder(q, true, 0))
        Rec(q).start -= length;
    GrowAncestors(position, -length);
    qxXmlElementRecord& p = Rec(parent);
    const int last = Rec(p.firstChild).prevSibling;
    if (p.firstChild == position)
    {
        p.firstChild = r.nextSibling;
        if (r.nextSibling)
        {
            Rec(r.nextSibling).flags |= XML_REC_FIRST_CHILD;
            Rec(r.nextSibling).prevSibling = last;
        }
    }
    else
    {
        Rec(r.prevSibling).nextSibling = r.nextSibling;
        if (r.nextSibling)
            Rec(r.nextSibling).prevSibling = r.prevSibling;
        else
            Rec(p.firstChild).prevSibling = r.prevSibling;
    }
    // Positions that lie inside the removed subtree go back to the parent.
    auto inside = [&](int q) { return q != 0 && (q == position || IsDescendant(q, position)); };
    const bool lost = inside(m_parent) || inside(m_current) || inside(m_child);
    FreeSubtree(position);
    ReplaceText(start, length, CString());
    if (lost)
        SetPositions(parent == 0 ? 0 : Rec(parent).parent, parent, 0);
    return true;
}

void qxXmlDocument::FreeSubtree(int p)
{
    // Children first: a record's links are still needed to reach its children.
    for (int c = Rec(p).firstChild; c;)
    {
        int next = Rec(c).nextSibling;
        FreeSubtree(c);
        c = next;
    }
    if (m_saved)
    {
        for (qxXmlSavedPosition*& head : m_saved->buckets)
        {
            for (qxXmlSavedPosition** s = &head; *s;)
            {
                if ((*s)->parent == p || (*s)->current == p || (*s)->child == p)
                {
                    qxXmlSavedPosition* gone = *s;
                    *s = gone->next;
                    delete gone;
                }
                else
                    s = &(*s)->next;
            }
        }
    }
    Rec(p).flags = XML_REC_FREE;
    Rec(p).firstChild = 0;
    Rec(p).nextSibling = m_freeHead;
    m_freeHead = p;
}

void qxXmlDocument::ReplaceText(int offset, int length, const CString& text)
{
    if (WCHAR* out = SpliceText(offset, length, text.GetLength()))
        std::char_traits<WCHAR>::copy(out, text.GetString(), static_cast<size_t>(text.GetLength()));
}

// Replaces length characters at offset by room for inserted ones and returns where they go, for
// the caller to fill; null, and nothing changed, for a range outside the text.
WCHAR* qxXmlDocument::SpliceText(int offset, int length, int inserted)
{
    const int oldLength = m_text.GetLength();
    if (offset < 0 || length < 0 || offset > oldLength || length > oldLength - offset)
        return nullptr;
    m_written.position = 0;
    const int newLength = oldLength - length + inserted;
    if (newLength > static_cast<int>(m_text.Str().capacity()))
        m_text.Preallocate(newLength * 3 / 2 + 128);
    // The text grows by appends, which copy in blocks, not by a resize, which fills the new room
    // one character at a time.
    static constexpr WCHAR ROOM[64] = {};
    for (int grow = newLength - oldLength; grow > 0; grow -= 64)
        m_text.Append(ROOM, grow < 64 ? grow : 64);
    WCHAR* buffer = m_text.GetBuffer();
    const int tail = oldLength - offset - length;
    std::char_traits<WCHAR>::move(buffer + offset + inserted, buffer + offset + length,
                                  static_cast<size_t>(tail));
    if (newLength < oldLength)
        m_text.ReleaseBuffer(newLength);
    m_documentFlags |= XML_DOC_CHANGED;
    return m_text.GetBuffer() + offset;
}

void qxXmlDocument::AdjustOffsets(int position, int delta, bool skipChildren)
{
    if (!IsElement(position) || Rec(position).StartTagLength() == 0 || delta == 0)
        return;
    m_written.position = 0;
    for (int q = NextInDocumentOrder(position, !skipChildren, 0); q; q = NextInDocumentOrder(q, true, 0))
        Rec(q).start += delta;
    GrowAncestors(position, delta);
}

void qxXmlDocument::GrowAncestors(int position, int delta)
{
    for (int a = Rec(position).parent;; a = Rec(a).parent)
    {
        Rec(a).length += delta;
        if (a == 0)
            break;
    }
}

// Elements behind offset move; elements around it grow.
void qxXmlDocument::ShiftFromOffset(int offset, int delta)
{
    m_written.position = 0;
    Rec(0).length += delta;
    int p = Rec(0).firstChild;
    while (p)
    {
        qxXmlElementRecord& r = Rec(p);
        // An element right at offset follows the piece edited (an emptied text node ends there).
        if (r.start >= offset)
        {
            r.start += delta;
            p = NextInDocumentOrder(p, true, 0);
        }
        else if (offset < r.start + r.length)
        {
            r.length += delta;
            p = NextInDocumentOrder(p, true, 0);
        }
        else
            p = NextInDocumentOrder(p, false, 0);
    }
}

void qxXmlDocument::AdjustForTagEdit(int parent, int child, int delta)
{
    // The node lies under parent after child; its offset says which elements follow it.
    (void)parent;
    (void)child;
    ShiftFromOffset(m_nodeOffset, delta);
}
