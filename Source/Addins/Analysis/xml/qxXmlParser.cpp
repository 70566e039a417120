// The document object, its element index, the node scanner and the parse.
#include "qxXmlDocument.h"

#include <climits>
#include <cstring>

namespace
{
constexpr int SEGMENT_RECORDS = 65536;

bool IsSpace(WCHAR c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool IsNameStart(WCHAR c)
{
    return (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 'a';
}
bool EndsScannedName(WCHAR c)
{
    return c == 0 || IsSpace(c) || c == '/' || c == '>';
}
bool IsTokenDelimiter(WCHAR c)
{
    return IsSpace(c) || c == '<' || c == '>' || c == '=' || c == '\\' || c == '/' || c == '?' || c == '!';
}
} // namespace

void qxXmlElementIndex::Free()
{
    int used = capacity == 0 ? 0 : ((capacity - 1) >> 16) + 1;
    for (int i = 0; i < used; ++i)
        delete[] segments[i];
    delete[] segments;
    segments = nullptr;
    capacity = 0;
    tableSize = 0;
}

void qxXmlNodeInfoStack::Push()
{
    ++m_top;
    if (m_top >= m_capacity)
    {
        int capacity = m_capacity * 2 + 6;
        qxXmlNodeInfo* entries = new qxXmlNodeInfo[capacity];
        for (int i = 0; i < m_capacity; ++i)
            entries[i] = static_cast<qxXmlNodeInfo&&>(m_entries[i]);
        delete[] m_entries;
        m_entries = entries;
        m_capacity = capacity;
    }
}

bool XmlSkipWhitespace(const WCHAR* text, int& offset)
{
    while (IsSpace(text[offset]))
        ++offset;
    return text[offset] != 0;
}

bool qxXmlTokenizer::NextToken()
{
    while (IsSpace(At(m_position)))
        ++m_position;
    m_tokenStart = m_position;
    if (m_position >= m_length)
    {
        m_tokenEnd = m_tokenStart - 1;
        return false;
    }
    if (IsTokenDelimiter(At(m_position)))
        ++m_position;
    else
        while (m_position < m_length && !IsTokenDelimiter(m_text[m_position]))
            ++m_position;
    m_tokenEnd = m_position - 1;
    return true;
}

CString qxXmlTokenizer::GetTokenText() const
{
    if (m_tokenEnd < m_tokenStart)
        return CString();
    return CString(m_text + m_tokenStart, m_tokenEnd - m_tokenStart + 1);
}

bool qxXmlTokenizer::MatchName(const WCHAR* name) const
{
    if (!name)
        return false;
    int count = m_tokenEnd - m_tokenStart + 1;
    for (int i = 0; i < count; ++i)
        if (name[i] == 0 || name[i] != m_text[m_tokenStart + i])
            return false;
    WCHAR next = name[count < 0 ? 0 : count];
    return next == 0 || next == ' ' || next == '=' || next == '/' || next == '[' || next == ']';
}

void qxXmlTokenizer::SetError(qxXmlNodeInfo& node, const WCHAR* format)
{
    node.type = XML_NODE_ERROR;
    node.name.Format(format, node.start);
}

int qxXmlTokenizer::ParseNode(qxXmlNodeInfo& node)
{
    const int start = m_position;
    node.start = start;
    node.flags = 0;
    node.name.Empty();
    if (start >= m_length)
    {
        node.type = XML_NODE_END_OF_TEXT;
        node.length = 0;
        return node.type;
    }

    int p = start;
    if (m_text[p] != '<')
    {
        node.type = XML_NODE_WHITESPACE;
        for (; p < m_length && m_text[p] != '<'; ++p)
            if (!IsSpace(m_text[p]))
                node.type = XML_NODE_TEXT;
        node.length = p - start;
        m_position = p;
        return node.type;
    }

    // What kind of markup: decided from the characters after '<'.
    enum Kind
    {
        UNKNOWN,
        START_TAG,
        END_TAG,
        PI,
        COMMENT,
        CDATA,
        DOCTYPE,
        DECLARATION,
        ERROR
    };
    Kind kind = UNKNOWN;
    const WCHAR* closing = u">";
    int nameStart = -1;
    WCHAR c1 = At(p + 1);
    if (p + 1 >= m_length)
        kind = UNKNOWN;
    else if (IsNameStart(c1))
    {
        kind = START_TAG;
        nameStart = p + 1;
        p += 1;
    }
    else if (c1 == '/')
    {
        kind = END_TAG;
        nameStart = p + 2;
        p += 2;
    }
    else if (c1 == '?')
    {
        kind = PI;
        closing = u"?>";
        nameStart = p + 2;
        p += 2;
    }
    else if (c1 == '!')
    {
        WCHAR c2 = At(p + 2);
        if (p + 2 >= m_length)
            kind = UNKNOWN;
        else if (c2 == '-')
        {
            if (At(p + 3) == '-')
            {
                kind = COMMENT;
                closing = u"-->";
                p += 4;
            }
            else if (p + 3 >= m_length)
                kind = UNKNOWN;
            else
            {
                kind = ERROR;
                SetError(node, u"Incorrect comment tag at offset %d");
                p += 3;
            }
        }
        else if (c2 == '[')
        {
            if (At(p + 3) == 'C')
            {
                kind = CDATA;
                closing = u"]]>";
                p += 4;
            }
            else if (p + 3 >= m_length)
                kind = UNKNOWN;
            else
            {
                kind = ERROR;
                SetError(node, u"Incorrect tag at offset %d");
                p += 3;
            }
        }
        else if (c2 == 'D')
        {
            kind = DOCTYPE;
            p += 3;
        }
        else if (c2 == 'E' || c2 == 'A' || c2 == 'N')
        {
            kind = DECLARATION;
            p += 3;
        }
        else
        {
            kind = ERROR;
            SetError(node, u"Incorrect ! tag at offset %d");
            p += 2;
        }
    }
    else
    {
        kind = ERROR;
        SetError(node, u"Incorrect tag name character at offset %d");
        p += 1;
    }

    if (kind == UNKNOWN)
    {
        node.type = XML_NODE_ERROR;
        node.name.Format(u"%s at offset %d unterminated", u"tag", start);
        node.length = m_length - start;
        m_position = m_length;
        return node.type;
    }

    // The name of a start tag, end tag or processing instruction.
    int nameEnd = -1;
    if (nameStart >= 0)
    {
        int q = nameStart;
        while (q < m_length && !EndsScannedName(m_text[q]))
            ++q;
        nameEnd = q;
        if (kind == END_TAG)
        {
            m_tokenStart = nameStart;
            m_tokenEnd = q - 1;
        }
        else
            node.name = CString(m_text + nameStart, q - nameStart);
        p = q;
    }

    const bool quoteAware = kind == START_TAG || kind == ERROR;
    const int closingLength = static_cast<int>(std::char_traits<WCHAR>::length(closing));
    bool expectValue = false;
    WCHAR quote = 0;
    // Inside a DOCTYPE: 0 between declarations, else the kind of the nested markup.
    Kind nested = UNKNOWN;
    int nestedStart = 0;
    WCHAR nestedQuote = 0;

    for (; p < m_length; ++p)
    {
        WCHAR c = m_text[p];
        if (kind == DOCTYPE)
        {
            if (nested == DECLARATION)
            {
                if (nestedQuote)
                {
                    if (c == nestedQuote)
                        nestedQuote = 0;
                }
                else if (c == '"' || c == '\'')
                    nestedQuote = c;
                else if (c == '>')
                    nested = UNKNOWN;
                continue;
            }
            if (nested == COMMENT)
            {
                if (c == '>' && p - nestedStart >= 6 && m_text[p - 1] == '-' && m_text[p - 2] == '-')
                    nested = UNKNOWN;
                continue;
            }
            if (c == '<')
            {
                WCHAR n1 = At(p + 1), n2 = At(p + 2), n3 = At(p + 3);
                if (n1 == '!' && n2 == '-' && n3 == '-')
                {
                    nested = COMMENT;
                    nestedStart = p;
                    p += 3;
                }
                else if (n1 == '!' && (n2 == 'E' || n2 == 'A' || n2 == 'N'))
                {
                    nested = DECLARATION;
                    p += 2;
                }
                else if (p + 2 >= m_length)
                    break;
                else
                {
                    // Becomes an error node that ends at the next '>' or before the next '<'.
                    kind = ERROR;
                    SetError(node, n1 == '!' && n2 == '-' ? u"Incorrect comment tag at offset %d"
                                                          : u"Incorrect ! tag at offset %d");
                    p += 1;
                }
                continue;
            }
            if (c == '>')
            {
                node.type = XML_NODE_DOCTYPE;
                node.length = p + 1 - start;
                m_position = p + 1;
                return node.type;
            }
            continue;
        }

        if (quote)
        {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (kind == ERROR && c == '<')
        {
            node.length = p - start;
            m_position = p;
            return node.type;
        }
        if (quoteAware)
        {
            if (c == '=')
            {
                if (m_text[p - 1] != '=')
                    expectValue = true;
                continue;
            }
            if (expectValue && !IsSpace(c) && c != '>')
            {
                expectValue = false;
                if (c == '"' || c == '\'')
                    quote = c;
                continue;
            }
        }
        if (c != '>')
            continue;
        if (closingLength > 1)
        {
            int rest = closingLength - 1;
            if (p + 1 - start <= closingLength)
                continue;
            bool matched = true;
            for (int i = 0; i < rest; ++i)
                if (m_text[p - rest + i] != closing[i])
                    matched = false;
            if (!matched)
                continue;
        }
        if (kind == START_TAG && m_text[p - 1] == '/')
        {
            int before = p - 2;
            if (before < nameEnd || IsSpace(m_text[before]) || m_text[before] == '\'' ||
                m_text[before] == '"')
                node.flags |= XML_NODE_EMPTY_ELEMENT;
        }
        static const int types[] = {XML_NODE_ERROR,   XML_NODE_ELEMENT, XML_NODE_END_TAG,
                                    XML_NODE_PI,      XML_NODE_COMMENT, XML_NODE_CDATA,
                                    XML_NODE_DOCTYPE, XML_NODE_DOCTYPE, XML_NODE_ERROR};
        node.type = types[kind];
        node.length = p + 1 - start;
        m_position = p + 1;
        return node.type;
    }

    // The end of the text inside the node.
    static const WCHAR* const words[] = {
        u"tag",     u"Element tag",   u"Element end tag", u"Processing instruction",
        u"Comment", u"CDATA Section", u"Doctype",         u"Doctype",
        u"tag"};
    node.type = XML_NODE_ERROR;
    node.name.Format(u"%s at offset %d unterminated", words[kind], start);
    node.length = m_length - start;
    m_position = m_length;
    return node.type;
}

qxXmlDocument::qxXmlDocument()
{
    SetText(nullptr);
    m_documentFlags = 0;
}

qxXmlDocument::qxXmlDocument(const WCHAR* text)
{
    SetText(text);
}

qxXmlDocument::qxXmlDocument(const qxXmlDocument& other)
{
    CopyFrom(other);
}

qxXmlDocument& qxXmlDocument::operator=(const qxXmlDocument& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void qxXmlDocument::SetText(const WCHAR* text)
{
    m_text = text ? text : u"";
    m_resultText.Empty();
    Parse();
}

bool qxXmlDocument::IsWellFormed() const
{
    if (m_index.capacity == 0)
        return false;
    const qxXmlElementRecord& root = Rec(0);
    return !(root.flags & XML_REC_NOT_WELL_FORMED) && root.firstChild != 0 &&
           Rec(root.firstChild).nextSibling == 0;
}

const qxXmlElementRecord* qxXmlDocument::GetElementRecord(int position) const
{
    return IsElement(position) || (position == 0 && m_index.capacity > 0) ? &Rec(position) : nullptr;
}

bool qxXmlDocument::IsElement(int p) const
{
    return p > 0 && p < m_nextRecord && p < m_index.capacity && !(Rec(p).flags & XML_REC_FREE);
}

bool qxXmlDocument::ReserveElements(int count)
{
    if (count == 0)
    {
        int64_t grown = static_cast<int64_t>(m_nextRecord) + m_nextRecord / 2;
        count = grown > INT_MAX ? INT_MAX : static_cast<int>(grown);
    }
    if (count <= m_index.capacity)
        return true;
    int last = m_index.capacity == 0 ? 0 : (m_index.capacity - 1) >> 16;
    int target = (count - 1) >> 16;
    if (target > last + 1)
    {
        // Never more than one new segment at a time.
        target = last + 1;
        count = (last + 2) * SEGMENT_RECORDS;
    }
    if (m_index.tableSize <= target)
    {
        int size = target * 2 + 4;
        auto** table = new qxXmlElementRecord*[size]();
        for (int i = 0; i < m_index.tableSize; ++i)
            table[i] = m_index.segments[i];
        delete[] m_index.segments;
        m_index.segments = table;
        m_index.tableSize = size;
    }
    auto resize = [this](int segment, int records, int keep)
    {
        auto* block = new qxXmlElementRecord[records];
        if (keep > 0)
            std::memcpy(block, m_index.segments[segment],
                        sizeof(qxXmlElementRecord) * static_cast<size_t>(keep));
        delete[] m_index.segments[segment];
        m_index.segments[segment] = block;
    };
    int lastLength = m_index.capacity - last * SEGMENT_RECORDS;
    if (target > last && lastLength < SEGMENT_RECORDS)
        resize(last, SEGMENT_RECORDS, lastLength);
    resize(target, count - target * SEGMENT_RECORDS, target == last ? lastLength : 0);
    m_index.capacity = count;
    return true;
}

// Records come back zeroed: a caller that forgets a word must not see an old free mark or
// links of a removed element.
int qxXmlDocument::AllocateElement()
{
    if (m_freeHead != 0)
    {
        int p = m_freeHead;
        m_freeHead = Rec(p).nextSibling;
        std::memset(&Rec(p), 0, sizeof(qxXmlElementRecord));
        return p;
    }
    if (m_nextRecord >= m_index.capacity)
    {
        ReserveElements(0);
        if (m_nextRecord >= m_index.capacity)
            ReserveElements(m_nextRecord == INT_MAX ? INT_MAX : m_nextRecord + 1);
        if (m_nextRecord >= m_index.capacity)
            return 0; // the record numbers are used up
    }
    std::memset(&Rec(m_nextRecord), 0, sizeof(qxXmlElementRecord));
    return m_nextRecord++;
}

void qxXmlDocument::SetResult(const CString& message)
{
    if (m_resultText.IsEmpty())
        m_resultText = message;
}

// An element closed by nothing: its children become its following siblings.
void qxXmlDocument::CloseUnended(int parent, int element)
{
    Rec(parent).flags |= XML_REC_NOT_WELL_FORMED;
    qxXmlElementRecord& e = Rec(element);
    e.SetTagLengths(e.StartTagLength(), 0);
    e.length = e.StartTagLength();
    e.flags |= XML_REC_NO_END_TAG;
    int first = e.firstChild;
    if (first == 0)
        return;
    int last = Rec(first).prevSibling;
    int up = e.parent;
    int level = e.Level();
    e.firstChild = 0;
    e.nextSibling = first;
    Rec(first).prevSibling = element;
    Rec(first).flags &= ~XML_REC_FIRST_CHILD;
    for (int c = first; c != 0; c = Rec(c).nextSibling)
    {
        Rec(c).parent = up;
        // The whole lifted subtree moves one level up.
        for (int d = c; d != 0; d = NextInDocumentOrder(d, true, c))
            Rec(d).SetLevel(Rec(d).Level() - 1);
        Rec(c).SetLevel(level);
    }
    Rec(Rec(up).firstChild).prevSibling = last;
}

int qxXmlDocument::ParseElements(int parent, qxXmlTokenizer& cursor)
{
    m_resultText.Empty();
    int innermost = parent;
    int open = 0;
    int first = 0;
    const int levelBase = parent == 0 ? 0 : Rec(parent).Level() + 1;
    qxXmlNodeInfoStack stack;
    stack.Push();
    CString message;

    for (;;)
    {
        qxXmlNodeInfo& node = stack.Top();
        int type = cursor.ParseNode(node);
        if (type == XML_NODE_END_OF_TEXT)
            break;
        if (type == XML_NODE_ERROR)
        {
            Rec(parent).flags |= XML_REC_NOT_WELL_FORMED;
            SetResult(node.name);
            continue;
        }
        if (type == XML_NODE_ELEMENT)
        {
            // Tags and nesting the packed record words cannot hold are refused, not truncated.
            int level = levelBase + open;
            if (node.length > XML_MAX_START_TAG || level > XML_MAX_LEVEL)
            {
                Rec(parent).flags |= XML_REC_NOT_WELL_FORMED;
                message.Format(node.length > XML_MAX_START_TAG ? u"Element tag at offset %d too long"
                                                               : u"Element at offset %d nested too deeply",
                               node.start);
                SetResult(message);
                continue;
            }
            int e = AllocateElement();
            if (e == 0)
            {
                Rec(parent).flags |= XML_REC_NOT_WELL_FORMED;
                message.Format(u"Too many elements at offset %d", node.start);
                SetResult(message);
                break;
            }
            qxXmlElementRecord& r = Rec(e);
            r.start = node.start;
            r.length = node.length;
            r.SetTagLengths(node.length, 0);
            r.flags = static_cast<uint32_t>(level);
            r.parent = innermost;
            r.firstChild = 0;
            r.nextSibling = 0;
            qxXmlElementRecord& up = Rec(innermost);
            if (up.firstChild == 0)
            {
                up.firstChild = e;
                r.flags |= XML_REC_FIRST_CHILD;
                r.prevSibling = e;
            }
            else
            {
                int last = Rec(up.firstChild).prevSibling;
                Rec(last).nextSibling = e;
                r.prevSibling = last;
                Rec(up.firstChild).prevSibling = e;
            }
            if (first == 0)
                first = e;
            if (!(node.flags & XML_NODE_EMPTY_ELEMENT))
            {
                innermost = e;
                ++open;
                stack.Push();
            }
            continue;
        }
        if (type != XML_NODE_END_TAG)
            continue;

        // An end tag: the innermost open element of that name.
        int match = innermost;
        int k = open - 1;
        for (; k >= 0; --k, match = Rec(match).parent)
            if (cursor.MatchName(stack.At(k).name))
                break;
        if (k < 0 || node.length > XML_MAX_END_TAG)
        {
            Rec(parent).flags |= XML_REC_NOT_WELL_FORMED;
            if (k < 0)
                message.Format(u"No start tag for end tag '%s' at offset %d", cursor.GetTokenText(),
                               node.start);
            else
                message.Format(u"Element end tag at offset %d too long", node.start);
            SetResult(message);
            continue;
        }
        qxXmlElementRecord& m = Rec(match);
        m.length = node.start + node.length - m.start;
        m.SetTagLengths(m.StartTagLength(), node.length);
        for (int i = open - 1; i > k; --i)
        {
            int up = Rec(innermost).parent;
            message.Format(u"End tag '%s' at offset %d does not match start tag '%s' at offset %d",
                           cursor.GetTokenText(), node.start + 1, stack.At(i).name, stack.At(i).start);
            SetResult(message);
            CloseUnended(parent, innermost);
            innermost = up;
            stack.Pop();
        }
        innermost = m.parent;
        open = k;
        stack.Pop();
    }

    while (open > 0)
    {
        --open;
        int up = Rec(innermost).parent;
        message.Format(u"Element '%s' at offset %d not ended", stack.At(open).name, stack.At(open).start);
        SetResult(message);
        CloseUnended(parent, innermost);
        innermost = up;
    }
    return first;
}

bool qxXmlDocument::Parse()
{
    CString previous = m_resultText;
    SetPositions(0, 0, 0);
    delete m_saved;
    m_saved = nullptr;
    m_nextRecord = 1;
    ReserveElements(m_text.GetLength() / 64 + 8);
    m_freeHead = 0;
    std::memset(&Rec(0), 0, sizeof(qxXmlElementRecord));
    if (m_text.IsEmpty())
        m_resultText = u"Empty document";
    else
    {
        qxXmlTokenizer cursor(m_text, 0, m_documentFlags);
        int first = ParseElements(0, cursor);
        Rec(0).length = m_text.GetLength();
        if (first == 0)
            m_resultText = u"No root element";
        else
        {
            Rec(0).firstChild = first;
            if (Rec(first).nextSibling != 0)
                m_resultText = u"Root element has sibling";
        }
    }
    SetPositions(0, 0, 0);
    if (!previous.IsEmpty())
        m_resultText = m_resultText.IsEmpty() ? previous : previous + u", " + m_resultText;
    return IsWellFormed();
}
