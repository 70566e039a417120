// The parse: the element index built from the scanned nodes, and the document's verdict.
#include "qxXmlChars.h"
#include "qxXmlDocument.h"

#include <cstring>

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

// What building the index keeps while it scans: the open elements, innermost last, and on
// the stack the start-tag node of each, with the node being scanned on top.
struct qxXmlDocument::ElementParse
{
    ElementParse(int under, int level) : parent(under), innermost(under), levelBase(level) {}

    int parent;
    int innermost;
    int levelBase;
    int open = 0;
    int first = 0;
    qxXmlNodeInfoStack stack;
};

int qxXmlDocument::ParseElements(int parent, qxXmlTokenizer& cursor)
{
    m_written.position = 0;
    m_resultText.Empty();
    ElementParse parse(parent, parent == 0 ? 0 : Rec(parent).Level() + 1);
    parse.stack.Push();
    for (;;)
    {
        qxXmlNodeInfo& node = parse.stack.Top();
        cursor.SetErrorMessages(m_resultText.IsEmpty());
        const int type = cursor.ParseNode(node);
        if (type == XML_NODE_END_OF_TEXT)
            break;
        if (type == XML_NODE_ERROR)
        {
            Rec(parent).flags |= XML_REC_NOT_WELL_FORMED;
            SetResult(node.name);
        }
        else if (type == XML_NODE_ELEMENT)
        {
            if (!OpenParsedElement(parse, node))
                break;
        }
        else if (type == XML_NODE_END_TAG)
            CloseByEndTag(parse, node, cursor);
    }
    CloseOpenElements(parse);
    return parse.first;
}

// A start tag: a record linked as the last child of the innermost open element, open itself
// until its end tag unless it is an empty-element tag. False when no record is left.
bool qxXmlDocument::OpenParsedElement(ElementParse& parse, const qxXmlNodeInfo& node)
{
    // Tags and nesting the packed record words cannot hold are refused, not truncated.
    const int level = parse.levelBase + parse.open;
    if (node.length > XML_MAX_START_TAG || level > XML_MAX_LEVEL)
    {
        Rec(parse.parent).flags |= XML_REC_NOT_WELL_FORMED;
        Report(node.length > XML_MAX_START_TAG ? u"Element tag at offset %d too long"
                                               : u"Element at offset %d nested too deeply",
               node.start);
        return true;
    }
    const int e = AllocateElement();
    if (e == 0)
    {
        Rec(parse.parent).flags |= XML_REC_NOT_WELL_FORMED;
        Report(u"Too many elements at offset %d", node.start);
        return false;
    }
    qxXmlElementRecord& r = Rec(e);
    r.start = node.start;
    r.length = node.length;
    r.SetTagLengths(node.length, 0);
    r.flags = static_cast<uint32_t>(level);
    r.parent = parse.innermost;
    r.firstChild = 0;
    r.nextSibling = 0;
    qxXmlElementRecord& up = Rec(parse.innermost);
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
    if (parse.first == 0)
        parse.first = e;
    if (!(node.flags & XML_NODE_EMPTY_ELEMENT))
    {
        parse.innermost = e;
        ++parse.open;
        parse.stack.Push();
    }
    return true;
}

// An end tag closes the innermost open element of its name; the elements opened inside that
// one and still open are closed first, without end tags.
void qxXmlDocument::CloseByEndTag(ElementParse& parse, const qxXmlNodeInfo& node,
                                  const qxXmlTokenizer& cursor)
{
    int match = parse.innermost;
    int k = parse.open - 1;
    for (; k >= 0; --k, match = Rec(match).parent)
        if (cursor.MatchName(parse.stack.At(k).name))
            break;
    if (k < 0 || node.length > XML_MAX_END_TAG)
    {
        Rec(parse.parent).flags |= XML_REC_NOT_WELL_FORMED;
        if (k < 0)
            Report(u"No start tag for end tag '%s' at offset %d", cursor.GetTokenText(), node.start);
        else
            Report(u"Element end tag at offset %d too long", node.start);
        return;
    }
    qxXmlElementRecord& m = Rec(match);
    m.length = node.start + node.length - m.start;
    m.SetTagLengths(m.StartTagLength(), node.length);
    for (int i = parse.open - 1; i > k; --i)
    {
        int up = Rec(parse.innermost).parent;
        Report(u"End tag '%s' at offset %d does not match start tag '%s' at offset %d", cursor.GetTokenText(),
               node.start + 1, parse.stack.At(i).name, parse.stack.At(i).start);
        CloseUnended(parse.parent, parse.innermost);
        parse.innermost = up;
        parse.stack.Pop();
    }
    parse.innermost = m.parent;
    parse.open = k;
    parse.stack.Pop();
}

// The end of the text: what is still open is closed without end tags, innermost first.
void qxXmlDocument::CloseOpenElements(ElementParse& parse)
{
    while (parse.open > 0)
    {
        --parse.open;
        int up = Rec(parse.innermost).parent;
        const qxXmlNodeInfo& start = parse.stack.At(parse.open);
        Report(u"Element '%s' at offset %d not ended", start.name, start.start);
        CloseUnended(parse.parent, parse.innermost);
        parse.innermost = up;
    }
}

bool qxXmlDocument::Parse()
{
    m_written.position = 0;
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
