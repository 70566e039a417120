// The cursor over markup: tokens, names and the attributes of a start tag.
#include "qxXmlChars.h"
#include "qxXmlDocument.h"

namespace
{
// Each of these, white space aside, is a token of its own in NextToken. Quotes are not among them,
// so NextToken does not treat a quoted value as a unit; only the attribute scans do.
constexpr XmlCharSet TOKEN_DELIMITERS{u" \t\n\r<>=\\/?!"};
constexpr XmlCharSet ATTRIBUTE_NAME_ENDS{u"= \t\n\r>/?"};

bool IsTokenDelimiter(WCHAR c)
{
    return TOKEN_DELIMITERS.Has(c);
}
} // namespace

// Growing moves the entries to a new array (capacities from 0: 6, 18, 42), so a reference taken
// from Top or At before a Push must not be used after it. ParseElements therefore fetches Top
// again in each round.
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
    while (XmlIsSpace(text[offset]))
        ++offset;
    return text[offset] != 0;
}

// Reads '<a b' as the tokens '<', 'a' and 'b'. The token's bounds are inclusive at both ends.
bool qxXmlTokenizer::NextToken()
{
    while (XmlIsSpace(At(m_position)))
        ++m_position;
    m_tokenStart = m_position;
    if (m_position >= m_length)
    {
        // An end before the start marks the empty token, for which GetTokenText returns an empty
        // string.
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
    return MatchesName(m_text, m_tokenStart, m_tokenEnd, name);
}

// The name need not end where the compared part ends: a path step can be passed in place, without
// a copy. The text 'item' matches 'item', 'item[2]' and 'item/x', but not 'items', because the
// character after the compared part must end a step.
bool qxXmlTokenizer::MatchesName(const WCHAR* text, int start, int end, const WCHAR* name)
{
    if (!name)
        return false;
    int count = end - start + 1;
    // The test for 0 comes first so that the comparison stops at the end of a name shorter than
    // the token.
    for (int i = 0; i < count; ++i)
        if (name[i] == 0 || name[i] != text[start + i])
            return false;
    WCHAR next = name[count < 0 ? 0 : count];
    return next == 0 || next == ' ' || next == '=' || next == '/' || next == '[' || next == ']';
}

// Once the tag name is passed, m_nameSkipped tells FindAttribute and ListAttributes that the next
// name they meet is already an attribute.
void qxXmlTokenizer::SkipTagName()
{
    while (m_position < m_length && !XML_TAG_NAME_ENDS.Has(m_text[m_position]))
        ++m_position;
    m_nameSkipped = true;
}

// Returns the index of the closing quote, or m_length when there is none; callers compare with
// m_length before stepping over the quote.
int qxXmlTokenizer::QuotedValueEnd(int open) const
{
    const WCHAR quote = m_text[open];
    int q = open + 1;
    while (q < m_length && m_text[q] != quote)
        ++q;
    return q;
}

// A '/' does not end a bare value: in 'a=b/>' the value is 'b/'.
int qxXmlTokenizer::BareValueEnd(int from) const
{
    int q = from;
    while (q < m_length && !XmlIsSpace(m_text[q]) && m_text[q] != '>')
        ++q;
    return q;
}

// Returns `from` itself when a name cannot start there, which is how the callers recognise '=' and
// the end of the tag.
int qxXmlTokenizer::AttributeNameEnd(int from) const
{
    int q = from;
    while (q < m_length && !ATTRIBUTE_NAME_ENDS.Has(m_text[q]))
        ++q;
    return q;
}

// With a name, finds the first attribute so called and leaves the token on its value, with
// m_nameStart and m_nameEnd on its name. Without one, it stops at the index-th name, counted from
// 0 at the cursor, and leaves the token on that name, its value unread.
bool qxXmlTokenizer::FindAttribute(const WCHAR* name, int index)
{
    // Cleared on entry, so after the call the bit is set only if the value found was quoted.
    m_flags &= ~0x8000u;
    m_valueMissing = false;
    bool valueNext = false;
    bool found = false;
    bool tagName = !m_nameSkipped;
    int attribute = 0;
    // The end of the last name or value passed. A scan that stops without a value returns the
    // cursor here, behind neither the white space nor the '=' that followed.
    int lastEnd = m_position;
    for (;;)
    {
        while (m_position < m_length && XmlIsSpace(m_text[m_position]))
            ++m_position;
        if (m_position >= m_length)
            break;
        WCHAR c = m_text[m_position];
        if (c == '"' || c == '\'')
        {
            const int q = QuotedValueEnd(m_position);
            m_tokenStart = m_position + 1;
            m_tokenEnd = q - 1;
            m_position = q < m_length ? q + 1 : q;
            lastEnd = m_position;
            // A quoted text counts as the value only after a '='; otherwise it is passed over and
            // the search goes on.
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
            const int q = BareValueEnd(m_position);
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
        const int q = AttributeNameEnd(m_position);
        if (q == m_position)
        {
            // Anything but '=' that cannot start a name, such as '>' or '/', ends the tag for this
            // scan.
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
        // For 'b' in '<a b c="1">', the scan has already read 'c' here. Going back to lastEnd puts
        // the cursor right behind 'b', so 'c' can still be read by a later call.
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
    // An empty token directly behind the name, which is the place where a value would be inserted.
    m_tokenStart = m_nameEnd + 1;
    m_tokenEnd = m_nameEnd;
    return true;
}

// FindAttribute's scan with no name found: the scan reads the tag the same way whatever name it
// looks for, and a name, once found, takes the first value that follows it after a '=' (a quoted
// value without one is passed over), or none when another name or the tag's end comes first.
void qxXmlTokenizer::ListAttributes(std::vector<qxXmlAttributeEntry>& entries)
{
    // The entries come in the order of the tag, and a repeated name gets an entry each time, where
    // FindAttribute would stop at the first. The cursor moves along, but the current token stays
    // as it was.
    entries.clear();
    bool valueNext = false;
    bool tagName = !m_nameSkipped;
    size_t open = SIZE_MAX; // the entry still waiting for its value
    // Gives a value to the waiting entry and stops waiting, so a second value after the same name
    // is dropped, as is a value before the first attribute name.
    auto take = [&](int start, int end)
    {
        if (open == SIZE_MAX)
            return;
        entries[open].valueStart = start;
        entries[open].valueEnd = end;
        entries[open].valueMissing = false;
        open = SIZE_MAX;
    };
    for (;;)
    {
        while (m_position < m_length && XmlIsSpace(m_text[m_position]))
            ++m_position;
        if (m_position >= m_length)
            break;
        WCHAR c = m_text[m_position];
        if (c == '"' || c == '\'')
        {
            const int q = QuotedValueEnd(m_position);
            if (valueNext)
                take(m_position + 1, q - 1);
            m_position = q < m_length ? q + 1 : q;
            valueNext = false;
            continue;
        }
        if (valueNext)
        {
            const int q = BareValueEnd(m_position);
            if (q == m_position)
                break;
            take(m_position, q - 1);
            m_position = q;
            valueNext = false;
            continue;
        }
        const int q = AttributeNameEnd(m_position);
        if (q == m_position)
        {
            if (c != '=')
                break;
            valueNext = true;
            ++m_position;
            continue;
        }
        const int start = m_position;
        m_position = q;
        if (tagName)
        {
            tagName = false;
            continue;
        }
        // An open name without a value keeps none: this name ends its search.
        open = entries.size();
        // Until take fills it in, the value is the empty range right behind the name, the same
        // result FindAttribute gives for a missing value.
        entries.push_back({start, q - 1, q, q - 1, true});
    }
}
