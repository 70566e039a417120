// Document operations beside the ones the settings use: text content, removal, node stepping,
// paths, saved positions, whole-document searches, files, encodings and copying.
#include "qxXmlDocument.h"

#include <cstdio>
#include <cstring>

namespace
{
bool IsSpace(WCHAR c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

unsigned Bucket(const WCHAR* name)
{
    unsigned h = 0;
    for (; name && *name; ++name)
        h = h * 31 + *name;
    return h % qxXmlSavedPositions::BUCKETS;
}
} // namespace

qxXmlSavedPositions::~qxXmlSavedPositions()
{
    for (qxXmlSavedPosition* head : buckets)
        while (head)
        {
            qxXmlSavedPosition* next = head->next;
            delete head;
            head = next;
        }
}

qxXmlDocument::~qxXmlDocument()
{
    m_index.Free();
    delete m_saved;
}

void qxXmlDocument::CopyFrom(const qxXmlDocument& other)
{
    m_index.Free();
    delete m_saved;
    m_saved = nullptr;
    m_text = other.m_text;
    m_resultText = other.m_resultText;
    m_parent = other.m_parent;
    m_current = other.m_current;
    m_child = other.m_child;
    m_nextRecord = other.m_nextRecord;
    m_freeHead = other.m_freeHead;
    m_nodeType = other.m_nodeType;
    m_nodeOffset = other.m_nodeOffset;
    m_nodeLength = other.m_nodeLength;
    m_documentFlags = other.m_documentFlags;
    if (other.m_index.capacity > 0)
    {
        ReserveElements(other.m_index.capacity);
        for (int s = 0; s * 65536 < m_index.capacity; ++s)
        {
            int records = m_index.capacity - s * 65536;
            std::memcpy(m_index.segments[s], other.m_index.segments[s],
                        sizeof(qxXmlElementRecord) * static_cast<size_t>(records < 65536 ? records : 65536));
        }
    }
    if (other.m_saved)
    {
        m_saved = new qxXmlSavedPositions;
        for (int b = 0; b < qxXmlSavedPositions::BUCKETS; ++b)
        {
            qxXmlSavedPosition** tail = &m_saved->buckets[b];
            for (const qxXmlSavedPosition* s = other.m_saved->buckets[b]; s; s = s->next)
            {
                *tail = new qxXmlSavedPosition{s->name, s->parent, s->current, s->child, s->flags, nullptr};
                tail = &(*tail)->next;
            }
        }
    }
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

bool qxXmlDocument::GetElementText(int position, CString& text) const
{
    text.Empty();
    if (!IsElement(position) || Rec(position).firstChild != 0)
        return false;
    const qxXmlElementRecord& r = Rec(position);
    qxXmlTokenizer cursor(m_text, r.start + r.StartTagLength(), m_documentFlags);
    cursor.SetLimit(r.start + r.length - r.EndTagLength());
    qxXmlNodeInfo node;
    for (;;)
    {
        int type = cursor.ParseNode(node);
        if (type == XML_NODE_END_OF_TEXT)
            return true;
        const WCHAR* chars = m_text.GetString() + node.start;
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
    while (q < m_text.GetLength() && IsSpace(m_text[q]))
        ++q;
    if (q >= m_text.GetLength() || m_text[q] == '<')
        end = q;
    return CString(m_text.GetString() + r.start, end - r.start);
}

bool qxXmlDocument::SetElementText(int position, const WCHAR* text, bool asCData)
{
    if (!IsElement(position) || Rec(position).firstChild != 0)
        return false;
    qxXmlElementRecord& r = Rec(position);
    CString content = asCData ? XmlWrapCData(text ? text : u"") : XmlEscapeText(text ? text : u"", 0);
    int offset, replaced;
    CString insert;
    if (r.length == r.StartTagLength())
    {
        // <p/> or <p> without end tag gains an end tag.
        CString name = ScannedTagName(position);
        if (name.GetLength() + 3 > XML_MAX_END_TAG)
            return false;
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
    return true;
}

bool qxXmlDocument::SetData(const WCHAR* text, bool asCData)
{
    if (m_nodeType == XML_NODE_ELEMENT)
        return SetElementText(m_current, text, asCData);
    // Comments and processing instructions would need their own rules for what they may hold.
    if (m_nodeType != XML_NODE_TEXT && m_nodeType != XML_NODE_WHITESPACE && m_nodeType != XML_NODE_CDATA)
        return false;
    CString node = asCData ? XmlWrapCData(text ? text : u"") : XmlEscapeText(text ? text : u"", 0);
    const int delta = node.GetLength() - m_nodeLength;
    ReplaceText(m_nodeOffset, m_nodeLength, node);
    ShiftFromOffset(m_nodeOffset, delta);
    m_nodeLength = node.GetLength();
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

bool qxXmlDocument::RemoveAttributeAt(int position, const WCHAR* name)
{
    qxXmlTokenizer cursor(m_text, 0, m_documentFlags);
    if (!name || !IsElement(position) || (m_nodeType > XML_NODE_ELEMENT && position == m_current) ||
        !PlaceCursor(position, cursor) || !cursor.FindAttribute(name, 0))
        return false;
    int begin = cursor.AttributeNameStart();
    while (begin > 0 && IsSpace(m_text[begin - 1]))
        --begin;
    int end = cursor.ValueMissing() ? cursor.AttributeNameEnd() + 1 : cursor.TokenEnd() + 1;
    if (!cursor.ValueMissing() && cursor.TokenQuoted() && end < cursor.Limit() &&
        m_text[end] == m_text[cursor.TokenStart() - 1])
        ++end;
    // «<a x y='1'/>» without y would read «<a x/>», a start tag that swallows what follows.
    return EditStartTag(position, begin, end - begin, CString());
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
    for (int a = parent;; a = Rec(a).parent)
    {
        Rec(a).length -= length;
        if (a == 0)
            break;
    }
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
        const int level = r.Level() + 1;
        int deepest = 0;
        for (int q = check.Rec(0).firstChild; q; q = check.NextInDocumentOrder(q, true, 0))
            deepest = check.Rec(q).Level() > deepest ? check.Rec(q).Level() : deepest;
        if (check.Rec(0).firstChild && level + deepest > XML_MAX_LEVEL)
            return false;
    }
    CString name = ScannedTagName(position);
    if (r.length == r.StartTagLength() && name.GetLength() + 3 > XML_MAX_END_TAG)
        return false;
    auto below = [&](int q) { return q != 0 && q != position && IsDescendant(q, position); };
    const bool lost = below(m_parent) || below(m_current) || below(m_child);
    for (int c = r.firstChild; c;)
    {
        int next = Rec(c).nextSibling;
        FreeSubtree(c);
        c = next;
    }
    r.firstChild = 0;
    if (lost)
        SetPositions(r.parent, position, 0);
    int offset, replaced, contentStart;
    CString insert;
    if (r.length == r.StartTagLength())
    {
        int close = r.start + r.StartTagLength() - 1;
        bool slash = !(r.flags & XML_REC_NO_END_TAG);
        offset = slash ? close - 1 : close;
        replaced = slash ? 2 : 1;
        insert = u">" + piece + u"</" + name + u">";
        r.SetTagLengths(r.StartTagLength() - (slash ? 1 : 0), name.GetLength() + 3);
        r.flags &= ~XML_REC_NO_END_TAG;
    }
    else
    {
        offset = r.start + r.StartTagLength();
        replaced = r.length - r.EndTagLength() - r.StartTagLength();
        insert = piece;
    }
    contentStart = r.start + r.StartTagLength();
    int delta = insert.GetLength() - replaced;
    ReplaceText(offset, replaced, insert);
    r.length += delta;
    AdjustOffsets(position, delta, true);
    qxXmlTokenizer cursor(m_text, contentStart, m_documentFlags);
    cursor.SetLimit(contentStart + piece.GetLength());
    CString result = m_resultText;
    ParseElements(position, cursor);
    m_resultText = result;
    return true;
}

bool qxXmlDocument::FindNode()
{
    if (m_index.capacity == 0)
        return false;
    const qxXmlElementRecord& p = Rec(m_parent);
    int from;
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
    qxXmlNodeInfo node;
    for (;;)
    {
        int type = cursor.ParseNode(node);
        if (type == XML_NODE_END_OF_TEXT)
        {
            if (!next)
                return false;
            SetPositions(m_parent, next, 0);
            return true;
        }
        if (type == XML_NODE_ERROR || type == XML_NODE_END_TAG || type == XML_NODE_ELEMENT)
            continue; // markup that got no record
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

CString XmlUtf8ToUtf16(const char* bytes, int count)
{
    CString out;
    out.Preallocate(count);
    const auto* b = reinterpret_cast<const uint8_t*>(bytes);
    for (int i = 0; i < count;)
    {
        uint32_t c = b[i];
        int extra = c < 0x80             ? 0
                    : (c & 0xE0) == 0xC0 ? 1
                    : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3
                                         : -1;
        uint32_t value = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        bool ok = extra >= 0 && i + extra < count;
        for (int k = 1; ok && k <= extra; ++k)
        {
            ok = (b[i + k] & 0xC0) == 0x80;
            value = (value << 6) | (b[i + k] & 0x3F);
        }
        static const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || value < smallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        {
            out.AppendChar(63);
            ++i;
            continue;
        }
        if (value > 0xFFFF)
        {
            value -= 0x10000;
            out.AppendChar(static_cast<WCHAR>(0xD800 + (value >> 10)));
            out.AppendChar(static_cast<WCHAR>(0xDC00 + (value & 0x3FF)));
        }
        else
            out.AppendChar(static_cast<WCHAR>(value));
        i += extra + 1;
    }
    return out;
}

std::string XmlUtf16ToUtf8(const CString& text)
{
    std::string out;
    const int n = text.GetLength();
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 63;
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace
{
const char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
int Base64Value(WCHAR c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}
} // namespace

CString XmlBase64Encode(const uint8_t* bytes, int count)
{
    CString out;
    out.Preallocate((count + 2) / 3 * 4);
    for (int i = 0; i < count; i += 3)
    {
        uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < count)
            v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < count)
            v |= bytes[i + 2];
        out.AppendChar(static_cast<WCHAR>(BASE64[v >> 18]));
        out.AppendChar(static_cast<WCHAR>(BASE64[(v >> 12) & 63]));
        out.AppendChar(i + 1 < count ? static_cast<WCHAR>(BASE64[(v >> 6) & 63]) : u'=');
        out.AppendChar(i + 2 < count ? static_cast<WCHAR>(BASE64[v & 63]) : u'=');
    }
    return out;
}

bool XmlBase64Decode(const WCHAR* text, std::string& bytes)
{
    bytes.clear();
    if (!text)
        return false;
    uint32_t bits = 0;
    int held = 0;
    bool padding = false;
    for (const WCHAR* p = text; *p; ++p)
    {
        if (IsSpace(*p))
            continue;
        if (*p == '=')
        {
            padding = true;
            continue;
        }
        int v = Base64Value(*p);
        if (v < 0 || padding)
            return false;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        held += 6;
        if (held >= 8)
        {
            held -= 8;
            bytes += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    return held < 6;
}

bool qxXmlDocument::ReadFile(const WCHAR* path)
{
    FILE* f = path ? _wfopen(path, u"rb") : nullptr;
    if (!f)
        return false;
    std::string bytes;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    fclose(f);
    CString report;
    CString text;
    const int count = static_cast<int>(bytes.size());
    if (count >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE)
    {
        const int units = (count - 2) / 2;
        WCHAR* chars = text.GetBuffer(units);
        for (int i = 0; i < units; ++i)
            chars[i] = static_cast<WCHAR>(static_cast<uint8_t>(bytes[2 + 2 * i]) |
                                          (static_cast<uint8_t>(bytes[3 + 2 * i]) << 8));
        text.ReleaseBuffer(units);
        report.Format(u"%s%d wide chars", u"UTF-16LE BOM + ", units);
    }
    else
    {
        bool mark = count >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
        int skip = mark ? 3 : 0;
        text = XmlUtf8ToUtf16(bytes.data() + skip, count - skip);
        report.Format(u"%s%d bytes to %d wide chars", mark ? u"UTF-8 BOM + " : u"", count - skip,
                      text.GetLength());
    }
    // A NUL would end the text early for the C-string readers of the scanner.
    int nul = text.Find(WCHAR(0));
    if (nul >= 0)
        text.Truncate(nul);
    m_text = text;
    m_resultText = report;
    Parse();
    return true;
}

bool qxXmlDocument::WriteFile(const WCHAR* path, bool utf16, bool byteOrderMark)
{
    FILE* f = path ? _wfopen(path, u"wb") : nullptr;
    if (!f)
        return false;
    std::string bytes;
    if (utf16)
    {
        bytes = "\xFF\xFE";
        for (int i = 0; i < m_text.GetLength(); ++i)
        {
            bytes += static_cast<char>(m_text[i] & 0xFF);
            bytes += static_cast<char>(m_text[i] >> 8);
        }
        m_resultText.Format(u"%d wide chars to %s%d bytes", m_text.GetLength(), u"UTF-16LE BOM + ",
                            static_cast<int>(bytes.size()) - 2);
    }
    else
    {
        if (byteOrderMark)
            bytes = "\xEF\xBB\xBF";
        bytes += XmlUtf16ToUtf8(m_text);
        m_resultText.Format(u"%d wide chars to %s%d bytes", m_text.GetLength(),
                            byteOrderMark ? u"UTF-8 BOM + " : u"",
                            static_cast<int>(bytes.size()) - (byteOrderMark ? 3 : 0));
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = fclose(f) == 0 && ok;
    return ok;
}
