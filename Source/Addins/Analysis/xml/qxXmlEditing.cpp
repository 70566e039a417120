// Navigation over the element index, attributes, escaping and the edits that patch the index.
#include "qxXmlDocument.h"

#include <climits>

namespace
{
bool IsSpace(WCHAR c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool IsLetter(WCHAR c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(WCHAR c)
{
    return c >= '0' && c <= '9';
}
bool In(WCHAR c, const WCHAR* set)
{
    for (; *set; ++set)
        if (c == *set)
            return true;
    return false;
}
int Length(const WCHAR* s)
{
    return s ? static_cast<int>(std::char_traits<WCHAR>::length(s)) : 0;
}

// Names we write must read back as the same name, or the index would no longer match the text.
bool IsWritableTagName(const WCHAR* name)
{
    if (!name || !name[0])
        return false;
    WCHAR c = name[0];
    if (!((c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 'a'))
        return false;
    for (const WCHAR* p = name; *p; ++p)
        if (In(*p, u" \t\n\r<>=\\/?![]'\"&"))
            return false;
    return true;
}
bool IsWritableAttributeName(const WCHAR* name)
{
    if (!name || !name[0])
        return false;
    for (const WCHAR* p = name; *p; ++p)
        if (In(*p, u" \t\n\r<>=/?[]'\"&"))
            return false;
    return true;
}

const WCHAR* const ENTITY_NAMES[] = {u"lt;", u"amp;", u"gt;", u"apos;", u"quot;"};
const WCHAR* const ENTITY_TEXTS[] = {u"&lt;", u"&amp;", u"&gt;", u"&apos;", u"&quot;"};
const WCHAR ENTITY_CHARS[] = {'<', '&', '>', '\'', '"'};
const WCHAR* const LINE_BREAK = u"\r\n";
} // namespace

int qxXmlDocument::NextInDocumentOrder(int p, bool enterChildren, int bound) const
{
    if (enterChildren && Rec(p).firstChild)
        return Rec(p).firstChild;
    while (p != 0 && p != bound)
    {
        if (Rec(p).nextSibling)
            return Rec(p).nextSibling;
        p = Rec(p).parent;
    }
    return 0;
}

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

int qxXmlDocument::FindElementUnder(int parent, int after, const WCHAR* name)
{
    return FindUnder(parent, after, name, false);
}

// `within` keeps a child search inside the element searched: its paths never reach the
// top-level element or anything outside the element.
int qxXmlDocument::FindUnder(int parent, int after, const WCHAR* name, bool within)
{
    if (m_index.capacity == 0 || (parent != 0 && !IsElement(parent)) || (after != 0 && !IsElement(after)))
        return 0;
    const int bound = within ? parent : 0;
    bool anywhere = false;
    const WCHAR* path = name;
    int candidate;
    if (name && name[0] == '/' && name[1] == '/')
    {
        anywhere = true;
        path = name + 2;
        candidate = NextInDocumentOrder(within && after == 0 ? parent : after, true, bound);
    }
    else if (name && name[0] == '/')
    {
        if (within)
            return 0;
        path = name + 1;
        candidate = Rec(0).firstChild;
    }
    else
        candidate = after ? Rec(after).nextSibling : Rec(parent).firstChild;
    if (!path || !*path)
        return candidate;

    while (candidate)
    {
        const WCHAR* stepEnd = path;
        while (*stepEnd && !In(*stepEnd, u" =/[]"))
            ++stepEnd;
        const bool star = stepEnd - path == 1 && *path == '*';
        bool match = star || MatchesTagName(candidate, path);
        int found = candidate;
        const WCHAR* q = stepEnd;
        if (*q == '[')
        {
            ++q;
            const WCHAR* close = q;
            WCHAR quote = 0;
            for (; *close && (quote || *close != ']'); ++close)
                if (quote ? *close == quote : (*close == '\'' || *close == '"'))
                    quote = quote ? 0 : *close;
            if (match && *q >= '1' && *q <= '9')
            {
                int64_t n = 0;
                for (const WCHAR* d = q; IsDigit(*d) && n <= INT_MAX; ++d)
                    n = n * 10 + (*d - '0');
                int count = 1;
                while (found && count < n)
                {
                    found = Rec(found).nextSibling;
                    if (found && (star || MatchesTagName(found, path)))
                        ++count;
                }
                if (!found)
                    return 0;
            }
            else if (match && *q == '@')
            {
                const WCHAR* attrName = q + 1;
                const WCHAR* v = attrName;
                while (v < close && *v != '=')
                    ++v;
                qxXmlTokenizer cursor(m_text, 0, m_documentFlags);
                PlaceCursor(candidate, cursor);
                match = attrName < v && cursor.FindAttribute(attrName, 0);
                if (match && v < close)
                {
                    const WCHAR* valueStart = v + 1;
                    const WCHAR* valueEnd = close;
                    if (valueStart < close && (*valueStart == '\'' || *valueStart == '"'))
                    {
                        WCHAR qc = *valueStart++;
                        valueEnd = valueStart;
                        while (valueEnd < close && *valueEnd != qc)
                            ++valueEnd;
                    }
                    CString wanted = XmlUnescapeText(valueStart, static_cast<int>(valueEnd - valueStart));
                    CString actual =
                        cursor.ValueMissing()
                            ? CString()
                            : XmlUnescapeText(m_text.GetString() + cursor.TokenStart(), cursor.TokenLength());
                    match = wanted == actual;
                }
            }
            else if (match)
            {
                match = false;
                for (int c = Rec(candidate).firstChild; c && !match; c = Rec(c).nextSibling)
                    match = MatchesTagName(c, q);
            }
            q = *close ? close + 1 : close;
        }
        if (match)
        {
            if (*q != '/')
                return within && !IsDescendant(found, parent) ? 0 : found;
            if (anywhere)
                return 0;
            path = q + 1;
            candidate = Rec(found).firstChild;
            if (!*path)
                return candidate;
            continue;
        }
        candidate = anywhere ? NextInDocumentOrder(candidate, true, bound) : Rec(candidate).nextSibling;
    }
    return 0;
}

bool qxXmlDocument::IsDescendant(int p, int ancestor) const
{
    for (p = Rec(p).parent; p != 0; p = Rec(p).parent)
        if (p == ancestor)
            return true;
    return ancestor == 0;
}

int qxXmlDocument::ElementBeforeNode() const
{
    int last = 0;
    for (int c = Rec(m_parent).firstChild; c && Rec(c).start < m_nodeOffset; c = Rec(c).nextSibling)
        last = c;
    return last;
}

bool qxXmlDocument::FindElement(const WCHAR* name)
{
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
    SetPositions(m_current, m_child, 0);
    return true;
}

bool qxXmlDocument::LeaveElement()
{
    if (m_parent == 0)
        return false;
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
    const WCHAR* text = m_text.GetString();
    int start = Rec(p).start + 1;
    int end = start;
    int limit = Rec(p).start + Rec(p).StartTagLength();
    while (end < limit && !In(text[end], u" \t\n\r/>"))
        ++end;
    return CString(text + start, end - start);
}

// Whether the scanner would read the element's start tag as an empty-element tag.
bool qxXmlDocument::ReadsAsEmptyElement(int p) const
{
    const qxXmlElementRecord& r = Rec(p);
    const int close = r.start + r.StartTagLength() - 1;
    if (r.StartTagLength() < 3 || m_text[close - 1] != '/')
        return false;
    const int nameEnd = r.start + 1 + ScannedTagName(p).GetLength();
    const WCHAR before = m_text[close - 2];
    return close - 2 < nameEnd || IsSpace(before) || before == '\'' || before == '"';
}

// Replaces a piece of an element's start tag. The tag must keep its name and its shape as the
// node scanner reads it: an empty-element tag stays one, and a start tag with an end tag does not become one;
// either change would give the text another structure than the index. A start tag without end
// tag may become an empty-element tag («<a x/>» to «<a x='1'/>»), which changes nothing else.
bool qxXmlDocument::EditStartTag(int position, int offset, int replaced, const CString& insert)
{
    qxXmlElementRecord& r = Rec(position);
    const int delta = insert.GetLength() - replaced;
    if (r.StartTagLength() + delta > XML_MAX_START_TAG)
        return false;
    const bool wasEmpty = r.length == r.StartTagLength() && !(r.flags & XML_REC_NO_END_TAG);
    const bool unended = r.length == r.StartTagLength() && (r.flags & XML_REC_NO_END_TAG);
    const CString removed(m_text.GetString() + offset, replaced);
    const CString name = ScannedTagName(position);
    const uint32_t documentFlags = m_documentFlags;
    ReplaceText(offset, replaced, insert);
    r.SetTagLengths(r.StartTagLength() + delta, r.EndTagLength());
    r.length += delta;
    const bool nowEmpty = ReadsAsEmptyElement(position);
    // Cutting «y=''» out of «<b y=''0'>» would also rename the element to «b0'».
    if ((nowEmpty != wasEmpty && !(unended && nowEmpty)) || ScannedTagName(position) != name)
    {
        ReplaceText(offset, insert.GetLength(), removed);
        r.SetTagLengths(r.StartTagLength() - delta, r.EndTagLength());
        r.length -= delta;
        m_documentFlags = documentFlags;
        return false;
    }
    if (unended && nowEmpty)
        r.flags &= ~XML_REC_NO_END_TAG;
    AdjustOffsets(position, delta, false);
    return true;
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
    qxXmlTokenizer cursor(m_text, m_nodeOffset + 2, m_documentFlags);
    cursor.SetLimit(m_nodeOffset + m_nodeLength);
    cursor.NextToken();
    if (m_nodeType == XML_NODE_DOCTYPE)
        cursor.NextToken();
    return cursor.GetTokenText();
}

bool qxXmlTokenizer::FindAttribute(const WCHAR* name, int index)
{
    m_flags &= ~0x8000u;
    m_valueMissing = false;
    bool valueNext = false;
    bool found = false;
    bool tagName = !m_nameSkipped;
    int attribute = 0;
    int lastEnd = m_position;
    for (;;)
    {
        while (m_position < m_length && IsSpace(m_text[m_position]))
            ++m_position;
        if (m_position >= m_length)
            break;
        WCHAR c = m_text[m_position];
        if (c == '"' || c == '\'')
        {
            int q = m_position + 1;
            while (q < m_length && m_text[q] != c)
                ++q;
            m_tokenStart = m_position + 1;
            m_tokenEnd = q - 1;
            m_position = q < m_length ? q + 1 : q;
            lastEnd = m_position;
            if (valueNext && found)
            {
                m_flags |= 0x8000;
                return true;
            }
            valueNext = false;
            continue;
        }
        if (valueNext)
        {
            int q = m_position;
            while (q < m_length && !IsSpace(m_text[q]) && m_text[q] != '>')
                ++q;
            if (q == m_position)
                break; // the '>' that ends the tag
            m_tokenStart = m_position;
            m_tokenEnd = q - 1;
            m_position = lastEnd = q;
            if (found)
                return true;
            valueNext = false;
            continue;
        }
        int q = m_position;
        while (q < m_length && !In(m_text[q], u"= \t\n\r>/?"))
            ++q;
        if (q == m_position)
        {
            if (c != '=')
                break;
            valueNext = true;
            ++m_position;
            continue;
        }
        m_tokenStart = m_position;
        m_tokenEnd = q - 1;
        m_position = q;
        if (tagName)
        {
            tagName = false;
            lastEnd = m_position;
            continue;
        }
        if (found)
            break; // the attribute found has no value
        if (name)
        {
            if (MatchName(name))
            {
                found = true;
                m_nameStart = m_tokenStart;
                m_nameEnd = m_tokenEnd;
            }
        }
        else if (attribute++ == index)
        {
            m_nameStart = m_tokenStart;
            m_nameEnd = m_tokenEnd;
            return true;
        }
        lastEnd = m_position;
    }
    m_position = lastEnd;
    if (!found)
        return false;
    // A name without '=' and value reads as an empty value; setting it adds the value.
    m_valueMissing = true;
    m_tokenStart = m_nameEnd + 1;
    m_tokenEnd = m_nameEnd;
    return true;
}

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

bool qxXmlDocument::GetAttributeAt(int position, const WCHAR* name, CString& value) const
{
    value.Empty();
    qxXmlTokenizer cursor(m_text, 0, m_documentFlags);
    if (!name || !PlaceCursor(position, cursor) || !cursor.FindAttribute(name, 0))
        return false;
    if (!cursor.ValueMissing())
        value = XmlUnescapeText(m_text.GetString() + cursor.TokenStart(), cursor.TokenLength());
    return true;
}

bool qxXmlDocument::SetAttributeAt(int position, const WCHAR* name, const WCHAR* value)
{
    qxXmlTokenizer cursor(m_text, 0, m_documentFlags);
    if (!IsWritableAttributeName(name) || !PlaceCursor(position, cursor))
        return false;
    const bool onNode = m_nodeType > XML_NODE_ELEMENT && position == m_current;
    CString newValue = u"'" + XmlEscapeText(value ? value : u"", XML_ESCAPE_QUOTES) + u"'";
    CString insert;
    int offset;
    int replaced = 0;
    if (cursor.FindAttribute(name, 0))
    {
        if (cursor.ValueMissing())
        {
            offset = cursor.AttributeNameEnd() + 1;
            insert = u"=" + newValue;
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
            insert = newValue;
        }
    }
    else
    {
        offset = cursor.Position();
        insert = u" " + CString(name) + u"=" + newValue;
    }
    int delta = insert.GetLength() - replaced;
    if (!onNode)
        return EditStartTag(position, offset, replaced, insert);
    else
    {
        ReplaceText(offset, replaced, insert);
        AdjustForTagEdit(m_parent, m_current, delta);
        m_nodeLength += delta;
    }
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

CString XmlEscapeText(const WCHAR* text, unsigned flags)
{
    CString out;
    if (!text)
        return out;
    const int length = Length(text);
    int capacity = length + length / 10 + 7;
    out.Preallocate(capacity);
    const int escaped = (flags & XML_ESCAPE_QUOTES) ? 5 : 3;
    for (int i = 0; i < length; ++i)
    {
        if (capacity - out.GetLength() < 6)
        {
            capacity *= 4;
            out.Preallocate(capacity);
        }
        WCHAR c = text[i];
        if (c == '&' && (flags & XML_ESCAPE_KEEP_REFERENCES))
        {
            WCHAR n = text[i + 1];
            if (IsLetter(n) || n == '#' || n == '_' || n == ':' || n >= 0x80)
            {
                int j = i + 2;
                while (IsLetter(text[j]) || IsDigit(text[j]) || In(text[j], u"-.:_") || text[j] >= 0x80)
                    ++j;
                if (text[j] == ';')
                {
                    out.Append(text + i, j + 1 - i);
                    i = j;
                    continue;
                }
            }
        }
        int e = 0;
        while (e < escaped && ENTITY_CHARS[e] != c)
            ++e;
        if (e < escaped)
            out += ENTITY_TEXTS[e];
        else
            out.AppendChar(c);
    }
    return out;
}

namespace
{
// A character reference's number: only digits of the base, not 0, a Unicode scalar value.
bool ReadReference(const WCHAR* digits, const WCHAR* end, int base, uint32_t& value)
{
    if (digits == end)
        return false;
    value = 0;
    for (const WCHAR* p = digits; p < end; ++p)
    {
        int d;
        if (IsDigit(*p))
            d = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        else
            return false;
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
        if (value > 0x10FFFF)
            return false;
    }
    return value != 0 && (value < 0xD800 || value > 0xDFFF);
}
} // namespace

CString XmlUnescapeText(const WCHAR* text, int length)
{
    CString out;
    if (!text)
        return out;
    if (length < 0)
        length = Length(text);
    out.Preallocate(length);
    const WCHAR* end = text + length;
    for (const WCHAR* p = text; p < end; ++p)
    {
        if (*p != '&')
        {
            out.AppendChar(*p);
            continue;
        }
        const WCHAR* after = p + 1;
        bool done = false;
        for (int e = 0; e < 5 && !done; ++e)
        {
            int n = Length(ENTITY_NAMES[e]);
            if (end - after >= n && std::char_traits<WCHAR>::compare(after, ENTITY_NAMES[e], n) == 0)
            {
                out.AppendChar(ENTITY_CHARS[e]);
                p = after + n - 1;
                done = true;
            }
        }
        if (!done && after < end && *after == '#')
        {
            int base = 10;
            const WCHAR* digits = after + 1;
            if (digits < end && *digits == 'x')
            {
                base = 16;
                ++digits;
            }
            const WCHAR* semi = digits;
            while (semi < end && semi - digits < 7 && *semi != ';')
                ++semi;
            uint32_t value;
            if (semi < end && *semi == ';' && ReadReference(digits, semi, base, value))
            {
                if (value > 0xFFFF)
                {
                    value -= 0x10000;
                    out.AppendChar(static_cast<WCHAR>(0xD800 + (value >> 10)));
                    out.AppendChar(static_cast<WCHAR>(0xDC00 + (value & 0x3FF)));
                }
                else
                    out.AppendChar(static_cast<WCHAR>(value));
                p = semi;
                done = true;
            }
        }
        if (!done)
            out.AppendChar('&');
    }
    return out;
}

CString XmlWrapCData(const WCHAR* text)
{
    CString out(u"<![CDATA[");
    const int length = Length(text);
    for (int i = 0; i < length; ++i)
    {
        if (text[i] == ']' && text[i + 1] == ']' && text[i + 2] == '>')
        {
            out += u"]]]]><![CDATA[>";
            i += 2;
        }
        else
            out.AppendChar(text[i]);
    }
    out += u"]]>";
    return out;
}

bool qxXmlDocument::AddElement(const WCHAR* name, const WCHAR* value, unsigned flags)
{
    if (!IsWritableTagName(name) || m_index.capacity == 0)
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
    // What the packed record words cannot hold is refused, not truncated.
    const int nameLength = Length(name);
    const int level = parent == 0 ? 0 : Rec(parent).Level() + 1;
    if (level > XML_MAX_LEVEL || nameLength + 3 > XML_MAX_END_TAG)
        return false;
    if (parent != 0)
    {
        const qxXmlElementRecord& p = Rec(parent);
        if (p.length == p.StartTagLength() && ScannedTagName(parent).GetLength() + 3 > XML_MAX_END_TAG)
            return false;
    }
    // A start tag without end tag would take the end tag of an enclosing namesake for its own.
    if (flags & XML_ADD_NO_END_TAG)
        for (int a = parent; a != 0; a = Rec(a).parent)
            if (ScannedTagName(a) == CString(name))
                return false;
    // Replacing the content of an element with children would orphan their records.
    if ((flags & XML_ADD_REPLACE_CONTENT) && (parent == 0 || Rec(parent).firstChild != 0))
        return false;

    qxXmlNodeInfo node(flags);
    node.type = afterNode ? m_nodeType : XML_NODE_ELEMENT;
    node.start = afterNode ? m_nodeOffset : 0;
    node.length = afterNode ? m_nodeLength : 0;
    int startTag, endTag = 0;
    if (!hasValue)
    {
        node.name = u"<" + CString(name);
        node.name += (flags & XML_ADD_NO_END_TAG)           ? u">"
                     : (flags & XML_ADD_SPACE_BEFORE_SLASH) ? u" />"
                                                            : u"/>";
        startTag = node.name.GetLength();
    }
    else
    {
        node.name = u"<" + CString(name) + u">";
        node.name += (flags & XML_ADD_CDATA) ? XmlWrapCData(value) : XmlEscapeText(value, flags);
        node.name += u"</" + CString(name) + u">";
        startTag = nameLength + 2;
        endTag = nameLength + 3;
    }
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
    return true;
}

int qxXmlDocument::InsertElementMarkup(int parent, int& after, qxXmlNodeInfo& node)
{
    const unsigned flags = node.flags;
    const bool root = parent == 0;
    qxXmlElementRecord& p = Rec(parent);
    const bool empty = !root && p.length == p.StartTagLength();
    const bool noContent = !root && p.length - p.EndTagLength() == p.StartTagLength();
    const bool afterNode = node.type > XML_NODE_ELEMENT;
    const int contentStart = root ? 0 : p.start + p.StartTagLength();
    const int contentEnd = root ? m_text.GetLength() : p.start + p.length - p.EndTagLength();
    const int a = after;

    int place;
    if (afterNode)
        place = (flags & XML_ADD_BEFORE) ? node.start : node.start + node.length;
    else if (a)
        place = (flags & XML_ADD_BEFORE) ? Rec(a).start : Rec(a).start + Rec(a).length;
    else
        place = (flags & (XML_ADD_REPLACE_CONTENT | XML_ADD_BEFORE)) ? contentStart : contentEnd;
    if (!empty && !(flags & (XML_ADD_NO_LINE_BREAKS | XML_ADD_REPLACE_CONTENT)))
    {
        const WCHAR* text = m_text.GetString();
        int q = place;
        while (q < contentEnd && IsSpace(text[q]))
            ++q;
        if (q >= m_text.GetLength() || text[q] == '<')
            place = q;
    }

    int linkAfter;
    if (afterNode)
    {
        linkAfter = 0;
        for (int c = p.firstChild; c && Rec(c).start < node.start; c = Rec(c).nextSibling)
            linkAfter = c;
    }
    else if (flags & XML_ADD_BEFORE)
        linkAfter = a && !(Rec(a).flags & XML_REC_FIRST_CHILD) ? Rec(a).prevSibling : 0;
    else if (!a)
        linkAfter = p.firstChild ? Rec(p.firstChild).prevSibling : 0;
    else
        linkAfter = a;

    CString markup = node.name;
    const bool breaks = !(flags & XML_ADD_NO_LINE_BREAKS);
    if (breaks)
        markup += LINE_BREAK;

    CString insert;
    int offset;
    int replaced = 0;
    if (empty)
    {
        CString name = ScannedTagName(parent);
        insert = u">";
        if (breaks)
            insert += LINE_BREAK;
        insert += markup + u"</" + name;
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
        p.SetTagLengths(p.StartTagLength(), name.GetLength() + 3);
        node.start = offset + 1 + (breaks ? 2 : 0);
    }
    else if (flags & XML_ADD_REPLACE_CONTENT)
    {
        offset = contentStart;
        replaced = contentEnd - contentStart;
        insert = markup;
        node.start = offset;
    }
    else if (noContent)
    {
        offset = contentStart;
        if (breaks)
            insert = LINE_BREAK;
        insert += markup;
        node.start = offset + (breaks ? 2 : 0);
    }
    else
    {
        offset = place;
        insert = markup;
        node.start = place;
    }
    ReplaceText(offset, replaced, insert);
    after = linkAfter;
    return replaced;
}

void qxXmlDocument::LinkElement(int parent, int after, int element)
{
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

void qxXmlDocument::ReplaceText(int offset, int length, const CString& text)
{
    const int oldLength = m_text.GetLength();
    if (offset < 0 || length < 0 || offset > oldLength || length > oldLength - offset)
        return;
    const int insert = text.GetLength();
    const int newLength = oldLength - length + insert;
    if (newLength > static_cast<int>(m_text.Str().capacity()))
        m_text.Preallocate(newLength * 3 / 2 + 128);
    WCHAR* buffer = m_text.GetBuffer(newLength > oldLength ? newLength : 0);
    const int tail = oldLength - offset - length;
    std::char_traits<WCHAR>::move(buffer + offset + insert, buffer + offset + length,
                                  static_cast<size_t>(tail));
    std::char_traits<WCHAR>::copy(buffer + offset, text.GetString(), static_cast<size_t>(insert));
    m_text.ReleaseBuffer(newLength);
    m_documentFlags |= XML_DOC_CHANGED;
}

void qxXmlDocument::AdjustOffsets(int position, int delta, bool skipChildren)
{
    if (!IsElement(position) || Rec(position).StartTagLength() == 0 || delta == 0)
        return;
    for (int q = NextInDocumentOrder(position, !skipChildren, 0); q; q = NextInDocumentOrder(q, true, 0))
        Rec(q).start += delta;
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
