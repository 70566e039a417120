/*
 * Implements comparing, trimming, replacing and formatting for CString, working directly on its
 * UTF-16 member m_str. Case is handled one 16-bit unit at a time through towupper and towlower, so
 * changing case keeps the length. Formatting goes through qx::fmt::Format, after a check whether
 * the input lies inside the string about to be rewritten.
 */
#include "platform/cstring.h"
#include "platform/wcrt.h"

#include <functional>

int CString::CompareNoCase(const WCHAR* psz) const
{
    const WCHAR* a = m_str.c_str();
    const WCHAR* b = psz ? psz : u"";
    // A terminator sorts below other characters, so a prefix compares lower: "ab" against "ABC"
    // gives -1 at the third step.
    for (;; ++a, ++b)
    {
        WCHAR ca = towupper(*a);
        WCHAR cb = towupper(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (!ca)
            return 0;
    }
}

CString& CString::MakeUpper()
{
    for (auto& ch : m_str)
        ch = towupper(ch);
    return *this;
}

CString& CString::MakeLower()
{
    for (auto& ch : m_str)
        ch = towlower(ch);
    return *this;
}

namespace
{
bool IsBlank(WCHAR ch) { return ch == u' ' || (ch >= u'\t' && ch <= u'\r'); }
} // namespace

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_str.size() && IsBlank(m_str[i]))
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = m_str.size();
    while (n > 0 && IsBlank(m_str[n - 1]))
        --n;
    m_str.resize(n);
    return *this;
}

CString& CString::Trim()
{
    // The right end goes first, so the erase at the front has fewer characters to move.
    TrimRight();
    return TrimLeft();
}

int CString::Replace(const WCHAR* oldText, const WCHAR* newText)
{
    // An empty search text would match at every position, so it counts as no match.
    if (!oldText || !*oldText)
        return 0;
    std::u16string from(oldText);
    std::u16string to(newText ? newText : u"");
    int count = 0;
    // Continues after the inserted text, so a replacement that contains the search text is not
    // replaced again: "a" to "aa" turns "aba" into "aabaa" and returns 2.
    for (size_t pos = 0; (pos = m_str.find(from, pos)) != std::u16string::npos; pos += to.size())
    {
        m_str.replace(pos, from.size(), to);
        ++count;
    }
    return count;
}

int CString::Replace(WCHAR oldCh, WCHAR newCh)
{
    int count = 0;
    for (auto& ch : m_str)
    {
        if (ch == oldCh)
        {
            ch = newCh;
            ++count;
        }
    }
    return count;
}

int CString::Insert(int index, const WCHAR* psz)
{
    size_t at = Clamp(index);
    if (psz)
        m_str.insert(at, psz);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    if (index < 0)
        index = 0;
    if (count > 0 && index < GetLength())
        m_str.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

void CString::FormatArgs(const WCHAR* format, const qx::fmt::Arg* args, size_t count, bool append)
{
    // The format or a text argument may be this string's own storage, which formatting in place
    // would clear or reallocate under it; such a call formats into a copy first.
    const WCHAR* begin = m_str.data();
    // Spans the whole capacity and the terminator, not just the current length.
    const WCHAR* end = begin + m_str.capacity() + 1;
    auto inside = [&](const WCHAR* p) { return p && std::less_equal<>{}(begin, p) && std::less<>{}(p, end); };
    bool aliased = inside(format);
    for (size_t i = 0; i < count && !aliased; ++i)
        aliased = args[i].kind == qx::fmt::ArgKind::WideString && inside(args[i].ws);
    if (aliased)
    {
        std::u16string text;
        if (append)
            text = m_str;
        if (!qx::fmt::Format(text, format, args, count))
            qx::fmt::FormatFailure(format);
        m_str = std::move(text);
        return;
    }
    if (!append)
        m_str.clear();
    if (!qx::fmt::Format(m_str, format, args, count))
        qx::fmt::FormatFailure(format);
}
