// The node scanner: one node of the text at a time, decided by what follows its '<'.
#include "qxXmlChars.h"
#include "qxXmlDocument.h"

namespace
{
// What kind of markup, as decided from the characters after '<'. The order indexes the tables
// of node types and of the words that name an unterminated node.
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

const int NODE_TYPES[] = {XML_NODE_ERROR, XML_NODE_ELEMENT, XML_NODE_END_TAG, XML_NODE_PI,   XML_NODE_COMMENT,
                          XML_NODE_CDATA, XML_NODE_DOCTYPE, XML_NODE_DOCTYPE, XML_NODE_ERROR};
const WCHAR* const UNTERMINATED_WORDS[] = {
    u"tag",     u"Element tag",   u"Element end tag", u"Processing instruction",
    u"Comment", u"CDATA Section", u"Doctype",         u"Doctype",
    u"tag"};

bool EndsScannedName(WCHAR c)
{
    return c == 0 || XML_TAG_NAME_ENDS.Has(c);
}

// Attribute values of a start tag: after an '=' a quote opens a value that only the same
// quote closes, so that a '>' inside it does not end the tag.
struct ValueQuotes
{
    bool expectValue = false;
    WCHAR quote = 0;

    bool Inside(WCHAR c)
    {
        if (!quote)
            return false;
        if (c == quote)
            quote = 0;
        return true;
    }
    // True when c is the '=' or the first character of a value.
    bool Opens(WCHAR c, WCHAR previous)
    {
        if (c == '=')
        {
            if (previous != '=')
                expectValue = true;
            return true;
        }
        if (expectValue && !XmlIsSpace(c) && c != '>')
        {
            expectValue = false;
            if (c == '"' || c == '\'')
                quote = c;
            return true;
        }
        return false;
    }
};
} // namespace

struct qxXmlTokenizer::NodeScan
{
    int start; // the node's '<'
    int p;     // the next character to scan
    int kind = UNKNOWN;
    const WCHAR* closing = u">"; // what ends the node, its last character a '>'
    int nameStart = -1;
    int nameEnd = -1;
};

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
    if (m_text[start] != '<')
        return ScanText(node);

    NodeScan scan{start, start};
    ReadOpener(node, scan);
    if (scan.kind == UNKNOWN)
        return Unterminated(node, scan);
    if (scan.nameStart >= 0)
        ReadNodeName(node, scan);
    switch (scan.kind)
    {
    case START_TAG:
        return ScanStartTag(node, scan);
    case ERROR:
        return ScanError(node, scan, true);
    case DOCTYPE:
        return ScanDoctype(node, scan);
    default:
        return ScanToClosing(node, scan);
    }
}

int qxXmlTokenizer::ScanText(qxXmlNodeInfo& node)
{
    int p = node.start;
    node.type = XML_NODE_WHITESPACE;
    for (; p < m_length && m_text[p] != '<'; ++p)
        if (!XmlIsSpace(m_text[p]))
            node.type = XML_NODE_TEXT;
    return EndNode(node, node.type, p);
}

void qxXmlTokenizer::SetError(qxXmlNodeInfo& node, const WCHAR* format)
{
    node.type = XML_NODE_ERROR;
    if (m_errorMessages)
        node.name.Format(format, node.start);
}

void qxXmlTokenizer::ReadOpener(qxXmlNodeInfo& node, NodeScan& scan)
{
    const int p = scan.start;
    const WCHAR c1 = At(p + 1);
    if (p + 1 >= m_length)
        return;
    if (XmlIsNameStart(c1))
    {
        scan.kind = START_TAG;
        scan.nameStart = scan.p = p + 1;
    }
    else if (c1 == '/')
    {
        scan.kind = END_TAG;
        scan.nameStart = scan.p = p + 2;
    }
    else if (c1 == '?')
    {
        scan.kind = PI;
        scan.closing = u"?>";
        scan.nameStart = scan.p = p + 2;
    }
    else if (c1 == '!')
        ReadBangOpener(node, scan);
    else
    {
        scan.kind = ERROR;
        SetError(node, u"Incorrect tag name character at offset %d");
        scan.p = p + 1;
    }
}

// After "<!": a comment, a CDATA section, a DOCTYPE or a markup declaration.
void qxXmlTokenizer::ReadBangOpener(qxXmlNodeInfo& node, NodeScan& scan)
{
    const int p = scan.start;
    const WCHAR c2 = At(p + 2);
    if (p + 2 >= m_length)
        return;
    if (c2 == '-' || c2 == '[')
    {
        const bool comment = c2 == '-';
        if (At(p + 3) == (comment ? '-' : 'C'))
        {
            scan.kind = comment ? COMMENT : CDATA;
            scan.closing = comment ? u"-->" : u"]]>";
            scan.p = p + 4;
        }
        else if (p + 3 < m_length)
        {
            scan.kind = ERROR;
            SetError(node, comment ? u"Incorrect comment tag at offset %d" : u"Incorrect tag at offset %d");
            scan.p = p + 3;
        }
    }
    else if (c2 == 'D')
    {
        scan.kind = DOCTYPE;
        scan.p = p + 3;
    }
    else if (c2 == 'E' || c2 == 'A' || c2 == 'N')
    {
        scan.kind = DECLARATION;
        scan.p = p + 3;
    }
    else
    {
        scan.kind = ERROR;
        SetError(node, u"Incorrect ! tag at offset %d");
        scan.p = p + 2;
    }
}

// An end tag's name stays in the token, for the parser to match; the others are copied.
void qxXmlTokenizer::ReadNodeName(qxXmlNodeInfo& node, NodeScan& scan)
{
    int q = scan.nameStart;
    while (q < m_length && !EndsScannedName(m_text[q]))
        ++q;
    scan.nameEnd = q;
    if (scan.kind == END_TAG)
    {
        m_tokenStart = scan.nameStart;
        m_tokenEnd = q - 1;
    }
    else
    {
        // Into the name's own buffer: the parser's stack entries are reused level by level, so a
        // parse allocates names for its depth, not for each element.
        node.name.Empty();
        node.name.Append(m_text + scan.nameStart, q - scan.nameStart);
    }
    scan.p = q;
}

int qxXmlTokenizer::ScanStartTag(qxXmlNodeInfo& node, NodeScan& scan)
{
    ValueQuotes quotes;
    for (int p = scan.p; p < m_length; ++p)
    {
        const WCHAR c = m_text[p];
        if (quotes.Inside(c) || quotes.Opens(c, m_text[p - 1]) || c != '>')
            continue;
        // "/>" after the name, after white space or after a quoted value: an empty-element tag.
        if (m_text[p - 1] == '/')
        {
            const int before = p - 2;
            if (before < scan.nameEnd || XmlIsSpace(m_text[before]) || m_text[before] == '\'' ||
                m_text[before] == '"')
                node.flags |= XML_NODE_EMPTY_ELEMENT;
        }
        return EndNode(node, XML_NODE_ELEMENT, p + 1);
    }
    return Unterminated(node, scan);
}

// Markup the scanner rejects runs to its '>' or stops before the next '<'. Its quotes count
// as a start tag's do, except where a DOCTYPE turned into the error.
int qxXmlTokenizer::ScanError(qxXmlNodeInfo& node, NodeScan& scan, bool quoteAware)
{
    ValueQuotes quotes;
    for (int p = scan.p; p < m_length; ++p)
    {
        const WCHAR c = m_text[p];
        if (quotes.Inside(c))
            continue;
        if (c == '<')
            return EndNode(node, XML_NODE_ERROR, p);
        if (quoteAware && quotes.Opens(c, m_text[p - 1]))
            continue;
        if (c == '>')
            return EndNode(node, XML_NODE_ERROR, p + 1);
    }
    return Unterminated(node, scan);
}

// End tags, processing instructions, comments, CDATA sections and declarations outside a
// DOCTYPE: quotes mean nothing, and the node ends at the first '>' that completes its closing.
int qxXmlTokenizer::ScanToClosing(qxXmlNodeInfo& node, NodeScan& scan)
{
    const int closingLength = XmlLength(scan.closing);
    const int rest = closingLength - 1;
    for (int p = scan.p; p < m_length; ++p)
    {
        if (m_text[p] != '>')
            continue;
        if (rest > 0)
        {
            // Only a node longer than its closing string can end with it.
            if (p + 1 - scan.start <= closingLength ||
                std::char_traits<WCHAR>::compare(m_text + p - rest, scan.closing, static_cast<size_t>(rest)))
                continue;
        }
        return EndNode(node, NODE_TYPES[scan.kind], p + 1);
    }
    return Unterminated(node, scan);
}

// A DOCTYPE ends at the first '>' outside the declarations and comments nested in it; other
// markup nested in it turns the whole node into an error.
int qxXmlTokenizer::ScanDoctype(qxXmlNodeInfo& node, NodeScan& scan)
{
    int nested = UNKNOWN;
    int nestedStart = 0;
    WCHAR nestedQuote = 0;
    for (int p = scan.p; p < m_length; ++p)
    {
        const WCHAR c = m_text[p];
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
        if (c == '>')
            return EndNode(node, XML_NODE_DOCTYPE, p + 1);
        if (c != '<')
            continue;
        const WCHAR n1 = At(p + 1), n2 = At(p + 2), n3 = At(p + 3);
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
            scan.kind = ERROR;
            SetError(node, n1 == '!' && n2 == '-' ? u"Incorrect comment tag at offset %d"
                                                  : u"Incorrect ! tag at offset %d");
            scan.p = p + 2;
            return ScanError(node, scan, false);
        }
    }
    return Unterminated(node, scan);
}

int qxXmlTokenizer::EndNode(qxXmlNodeInfo& node, int type, int end)
{
    node.type = type;
    node.length = end - node.start;
    m_position = end;
    return type;
}

// The end of the text inside a node: an error that says what was left open.
int qxXmlTokenizer::Unterminated(qxXmlNodeInfo& node, const NodeScan& scan)
{
    if (m_errorMessages)
        node.name.Format(u"%s at offset %d unterminated", UNTERMINATED_WORDS[scan.kind], node.start);
    return EndNode(node, XML_NODE_ERROR, m_length);
}
