// Attributes of a start tag, or of a current processing instruction: read, set and removed.
#include "qxXmlChars.h"
#include "qxXmlDocument.h"

#include <cstring>

bool qxXmlDocument::PlaceCursor(int position, qxXmlTokenizer& cursor) const
{
    if (m_nodeType > XML_NODE_ELEMENT && position == m_current)
    {
        if (m_nodeType != XML_NODE_PI)
            return false;
        cursor.SetPosition(m_nodeOffset + 2);
        cursor.SetLimit(m_nodeOffset + m_nodeLength - 2);
        return true;
    }
    if (!IsElement(position))
        return false;
    cursor.SetPosition(Rec(position).start + 1);
    // Only the start tag: a quote in a strange tag must not lead the scan into the content.
    // The '/' of an empty-element tag belongs to no value, as the node scanner sees it.
    const int close = Rec(position).start + Rec(position).StartTagLength() - 1;
    cursor.SetLimit(ReadsAsEmptyElement(position) ? close - 1 : close);
    cursor.SkipTagName();
    return true;
}

// An element's start tag only; a current processing instruction goes the long way.
const qxXmlAttributeList* qxXmlDocument::ListedAttributes(int position) const
{
    if ((m_nodeType > XML_NODE_ELEMENT && position == m_current) || !IsElement(position))
        return nullptr;
    const qxXmlElementRecord& r = Rec(position);
    const size_t length = static_cast<size_t>(r.StartTagLength());
    if (r.start < 0 || static_cast<size_t>(r.start) + length > static_cast<size_t>(m_text.GetLength()))
        return nullptr;
    // Everything the scan reads lies in the start tag, so the same text gives the same list.
    const WCHAR* tag = m_text.GetString() + r.start;
    qxXmlAttributeList& list = m_attributes;
    if (list.position == position && list.start == r.start && list.tag.size() == length &&
        std::memcmp(list.tag.data(), tag, length * sizeof(WCHAR)) == 0)
        return &list;
    qxXmlTokenizer cursor(m_text, 0, m_documentFlags);
    PlaceCursor(position, cursor);
    cursor.ListAttributes(list.entries);
    list.position = position;
    list.start = r.start;
    list.tag.assign(tag, length);
    return &list;
}

bool qxXmlDocument::GetAttributeAt(int position, const WCHAR* name, CString& value) const
{
    value.Empty();
    if (!name)
        return false;
    if (const qxXmlAttributeList* list = ListedAttributes(position))
    {
        const WCHAR* text = m_text.GetString();
        for (const qxXmlAttributeEntry& entry : list->entries)
        {
            // A listed name of another first character does not match: passed over without the
            // call and its loop.
            if (entry.nameEnd >= entry.nameStart && text[entry.nameStart] != name[0])
                continue;
            if (!qxXmlTokenizer::MatchesName(text, entry.nameStart, entry.nameEnd, name))
                continue;
            if (!entry.valueMissing)
                value = XmlUnescapeText(text + entry.valueStart, entry.valueEnd - entry.valueStart + 1);
            return true;
        }
        return false;
    }
    qxXmlTokenizer cursor(m_text, 0, m_documentFlags);
    if (!name || !PlaceCursor(position, cursor) || !cursor.FindAttribute(name, 0))
        return false;
    if (!cursor.ValueMissing())
        value = XmlUnescapeText(m_text.GetString() + cursor.TokenStart(), cursor.TokenLength());
    return true;
}

bool qxXmlDocument::GetAttributeName(int index, CString& name) const
{
    name.Empty();
    qxXmlTokenizer cursor(m_text, 0, m_documentFlags);
    if (index < 0 || !PlaceCursor(m_current, cursor) || !cursor.FindAttribute(nullptr, index))
        return false;
    name = cursor.GetTokenText();
    return true;
}

bool qxXmlDocument::GetAttributeOffsets(const WCHAR* name, int& nameOffset, int& valueOffset,
                                        int& valueLength) const
{
    qxXmlTokenizer cursor(m_text, 0, m_documentFlags);
    if (!name || !PlaceCursor(m_current, cursor) || !cursor.FindAttribute(name, 0))
        return false;
    nameOffset = cursor.AttributeNameStart();
    valueOffset = cursor.TokenStart();
    valueLength = cursor.TokenLength();
    return true;
}

bool qxXmlDocument::SetAttributeAt(int position, const WCHAR* name, const WCHAR* value)
{
    if (!XmlIsWritableAttributeName(name))
        return false;
    const bool onNode = m_nodeType > XML_NODE_ELEMENT && position == m_current;
    const int nameLength = XmlLength(name);
    if (!onNode && position != 0 && position == m_written.position &&
        !HasWrittenAttribute(position, name, nameLength))
        return AddWrittenAttribute(position, name, nameLength, value ? value : u"");
    qxXmlTokenizer cursor(m_text, 0, m_documentFlags);
    if (!PlaceCursor(position, cursor))
        return false;
    const CString escaped = XmlEscapeText(value ? value : u"", XML_ESCAPE_QUOTES);
    CString insert;
    insert.Preallocate(nameLength + escaped.GetLength() + 4);
    int offset;
    int replaced = 0;
    if (cursor.FindAttribute(name, 0))
    {
        if (cursor.ValueMissing())
        {
            offset = cursor.AttributeNameEnd() + 1;
            insert += u"=";
        }
        else
        {
            offset = cursor.TokenStart();
            int end = cursor.TokenEnd() + 1;
            if (cursor.TokenQuoted())
            {
                WCHAR quote = m_text[offset - 1];
                --offset;
                if (end < cursor.Limit() && m_text[end] == quote)
                    ++end;
            }
            replaced = end - offset;
        }
    }
    else
    {
        offset = cursor.Position();
        insert += u" ";
        insert.Append(name, nameLength);
        insert += u"=";
    }
    insert += u"'";
    insert += escaped;
    insert += u"'";
    return onNode ? EditProcessingInstruction(offset, replaced, insert)
                  : EditStartTag(position, offset, replaced, insert);
}

bool qxXmlDocument::HasWrittenAttribute(int position, const WCHAR* name, int nameLength) const
{
    const WCHAR* tag = m_text.GetString() + Rec(position).start;
    const std::vector<int>& names = m_written.names;
    for (size_t i = 0; i + 1 < names.size(); i += 2)
        if (names[i + 1] == nameLength &&
            std::char_traits<WCHAR>::compare(tag + names[i], name, static_cast<size_t>(nameLength)) == 0)
            return true;
    return false;
}

// What the general path does to such a tag, without its scans: the attribute is found nowhere,
// goes in right before the close, and the tag reads as before with one attribute more.
bool qxXmlDocument::AddWrittenAttribute(int position, const WCHAR* name, int nameLength, const WCHAR* value)
{
    qxXmlElementRecord& r = Rec(position);
    const int delta = nameLength + XmlEscapedValueLength(value) + 4; // " name='value'"
    if (r.StartTagLength() + delta > XML_MAX_START_TAG)
        return false;
    const int offset = r.start + r.StartTagLength() - m_written.close;
    WCHAR* out = SpliceText(offset, 0, delta);
    if (!out)
        return false;
    *out++ = ' ';
    out = std::char_traits<WCHAR>::copy(out, name, static_cast<size_t>(nameLength)) + nameLength;
    *out++ = '=';
    *out++ = '\'';
    out = XmlWriteEscapedValue(out, value);
    *out = '\'';
    r.SetTagLengths(r.StartTagLength() + delta, r.EndTagLength());
    r.length += delta;
    if (m_written.last)
        GrowAncestors(position, delta);
    else
        AdjustOffsets(position, delta, false);
    // The edit made the document forget the tag; it is still the one written, one attribute on.
    m_written.position = position;
    m_written.names.push_back(offset + 1 - r.start);
    m_written.names.push_back(nameLength);
    return true;
}

bool qxXmlDocument::SetChildAttribute(const WCHAR* name, const WCHAR* value)
{
    if (m_child == 0)
        return false;
    return SetAttributeAt(m_child, name, value);
}

bool qxXmlDocument::SetAttributeIntAt(int position, const WCHAR* name, int value)
{
    CString text;
    text.Format(u"%d", value);
    return SetAttributeAt(position, name, text);
}

bool qxXmlDocument::RemoveAttributeAt(int position, const WCHAR* name)
{
    qxXmlTokenizer cursor(m_text, 0, m_documentFlags);
    if (!name || !IsElement(position) || (m_nodeType > XML_NODE_ELEMENT && position == m_current) ||
        !PlaceCursor(position, cursor) || !cursor.FindAttribute(name, 0))
        return false;
    int begin = cursor.AttributeNameStart();
    while (begin > 0 && XmlIsSpace(m_text[begin - 1]))
        --begin;
    int end = cursor.ValueMissing() ? cursor.AttributeNameEnd() + 1 : cursor.TokenEnd() + 1;
    if (!cursor.ValueMissing() && cursor.TokenQuoted() && end < cursor.Limit() &&
        m_text[end] == m_text[cursor.TokenStart() - 1])
        ++end;
    // «<a x y='1'/>» without y would read «<a x/>», a start tag that swallows what follows.
    return EditStartTag(position, begin, end - begin, CString());
}

// Whether the scanner would read the element's start tag as an empty-element tag.
bool qxXmlDocument::ReadsAsEmptyElement(int p) const
{
    const qxXmlElementRecord& r = Rec(p);
    const int close = r.start + r.StartTagLength() - 1;
    if (r.StartTagLength() < 3 || m_text[close - 1] != '/')
        return false;
    const int nameEnd = r.start + 1 + ScannedTagNameLength(p);
    const WCHAR before = m_text[close - 2];
    return close - 2 < nameEnd || XmlIsSpace(before) || before == '\'' || before == '"';
}

// The node that the scanner, started at offset, reads there. An edited tag must still read as
// the index says, ending where it did shifted by the edit, or the text after it would read
// differently: what the attribute reader takes for a value is not always what the scanner
// does («<b =='>'>»).
int qxXmlDocument::ScanNodeAt(int offset, qxXmlNodeInfo& node) const
{
    qxXmlTokenizer cursor(m_text, offset, m_documentFlags);
    cursor.SetErrorMessages(false);
    return cursor.ParseNode(node);
}

void qxXmlDocument::UndoTextEdit(int offset, int insertedLength, const CString& removed,
                                 uint32_t documentFlags)
{
    ReplaceText(offset, insertedLength, removed);
    m_documentFlags = documentFlags;
}

// Replaces a piece of an element's start tag. The tag must keep its name and its shape as the
// node scanner reads it: it ends where it did, shifted by the edit; an empty-element tag stays
// one, and a start tag with an end tag does not become one; any other change would give the
// text another structure than the index. A start tag without end tag may become an
// empty-element tag («<a x/>» to «<a x='1'/>»), which changes nothing else.
bool qxXmlDocument::EditStartTag(int position, int offset, int replaced, const CString& insert)
{
    qxXmlElementRecord& r = Rec(position);
    const int delta = insert.GetLength() - replaced;
    if (r.StartTagLength() + delta > XML_MAX_START_TAG)
        return false;
    const bool wasEmpty = r.length == r.StartTagLength() && !(r.flags & XML_REC_NO_END_TAG);
    const bool unended = r.length == r.StartTagLength() && (r.flags & XML_REC_NO_END_TAG);
    // Edits lie behind the name, so only its end can move.
    const int nameLength = ScannedTagNameLength(position);
    if (offset < r.start + 1 + nameLength)
        return false;
    const CString removed(m_text.GetString() + offset, replaced);
    const uint32_t documentFlags = m_documentFlags;
    ReplaceText(offset, replaced, insert);
    r.SetTagLengths(r.StartTagLength() + delta, r.EndTagLength());
    r.length += delta;
    qxXmlNodeInfo tag;
    const bool tagHolds = ScanNodeAt(r.start, tag) == XML_NODE_ELEMENT && tag.length == r.StartTagLength();
    const bool nowEmpty = (tag.flags & XML_NODE_EMPTY_ELEMENT) != 0;
    // Cutting «y=''» out of «<b y=''0'>» would also rename the element to «b0'».
    if (!tagHolds || (nowEmpty != wasEmpty && !(unended && nowEmpty)) || tag.name.GetLength() != nameLength)
    {
        UndoTextEdit(offset, insert.GetLength(), removed, documentFlags);
        r.SetTagLengths(r.StartTagLength() - delta, r.EndTagLength());
        r.length -= delta;
        return false;
    }
    if (unended && nowEmpty)
        r.flags &= ~XML_REC_NO_END_TAG;
    AdjustOffsets(position, delta, false);
    return true;
}

// The same for a current processing instruction: «<?>» has no room for an attribute, its '?'
// opens and closes it at once.
bool qxXmlDocument::EditProcessingInstruction(int offset, int replaced, const CString& insert)
{
    const int delta = insert.GetLength() - replaced;
    const CString removed(m_text.GetString() + offset, replaced);
    const uint32_t documentFlags = m_documentFlags;
    ReplaceText(offset, replaced, insert);
    qxXmlNodeInfo node;
    if (ScanNodeAt(m_nodeOffset, node) != XML_NODE_PI || node.length != m_nodeLength + delta)
    {
        UndoTextEdit(offset, insert.GetLength(), removed, documentFlags);
        return false;
    }
    AdjustForTagEdit(m_parent, m_current, delta);
    m_nodeLength += delta;
    return true;
}
