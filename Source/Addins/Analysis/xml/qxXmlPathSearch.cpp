// Finding an element by name or by a small path language: steps, "//" and predicates.
#include "qxXmlChars.h"
#include "qxXmlDocument.h"

#include <climits>

namespace
{
// A step's name ends at the end of the path or at one of " =/[]".
const WCHAR* StepNameEnd(const WCHAR* path)
{
    while (*path && !XmlIsOneOf(*path, u" =/[]"))
        ++path;
    return path;
}

// The ']' that closes a predicate, or the end of the path; a quoted value may hold a ']'.
const WCHAR* PredicateEnd(const WCHAR* inside)
{
    const WCHAR* close = inside;
    WCHAR quote = 0;
    for (; *close && (quote || *close != ']'); ++close)
        if (quote ? *close == quote : (*close == '\'' || *close == '"'))
            quote = quote ? 0 : *close;
    return close;
}
} // namespace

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
    const bool anywhere = name && name[0] == '/' && name[1] == '/';
    const WCHAR* path = name;
    int candidate;
    if (anywhere)
    {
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
        const WCHAR* q = StepNameEnd(path);
        const bool star = q - path == 1 && *path == '*';
        bool match = star || MatchesTagName(candidate, path);
        int found = candidate;
        if (*q == '[')
        {
            const WCHAR* inside = q + 1;
            const WCHAR* close = PredicateEnd(inside);
            if (match && *inside >= '1' && *inside <= '9')
            {
                found = NthMatching(candidate, path, star, inside);
                if (!found)
                    return 0;
            }
            else if (match && *inside == '@')
                match = HasAttributeValue(candidate, inside + 1, close);
            else if (match)
                match = HasChildNamed(candidate, inside);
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

// «[n]»: the n-th element, counting the candidate as the first, among it and its following
// siblings that match the step; 0 when there are fewer.
int qxXmlDocument::NthMatching(int candidate, const WCHAR* step, bool star, const WCHAR* digits) const
{
    int64_t n = 0;
    for (const WCHAR* d = digits; XmlIsDigit(*d) && n <= INT_MAX; ++d)
        n = n * 10 + (*d - '0');
    int found = candidate;
    int count = 1;
    while (found && count < n)
    {
        found = Rec(found).nextSibling;
        if (found && (star || MatchesTagName(found, step)))
            ++count;
    }
    return found;
}

// «[@name]»: the candidate has the attribute; «[@name=value]», bare or quoted: with that
// value, both unescaped.
bool qxXmlDocument::HasAttributeValue(int candidate, const WCHAR* attrName, const WCHAR* close) const
{
    const WCHAR* v = attrName;
    while (v < close && *v != '=')
        ++v;
    qxXmlTokenizer cursor(m_text, 0, m_documentFlags);
    PlaceCursor(candidate, cursor);
    if (!(attrName < v && cursor.FindAttribute(attrName, 0)))
        return false;
    if (v >= close)
        return true;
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
    CString actual = cursor.ValueMissing()
                         ? CString()
                         : XmlUnescapeText(m_text.GetString() + cursor.TokenStart(), cursor.TokenLength());
    return wanted == actual;
}

// «[child]»: the candidate has a child element of that name.
bool qxXmlDocument::HasChildNamed(int candidate, const WCHAR* name) const
{
    for (int c = Rec(candidate).firstChild; c; c = Rec(c).nextSibling)
        if (MatchesTagName(c, name))
            return true;
    return false;
}
