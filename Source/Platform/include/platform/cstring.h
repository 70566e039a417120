// CString: the class library's UTF-16 string, with the operations the add-ins use.
#pragma once

#include "format.h"
#include "oleauto.h"

#include <iterator>
#include <string>
#include <string_view>

// Wraps one std::u16string in the signed int indexes and null-tolerant pointer arguments of the
// Windows string class. Left, Right and Mid bring their arguments into range first, so odd values
// shorten the result rather than throw, while GetAt and SetAt check nothing. Format and
// AppendFormat pack their arguments into an array for FormatArgs. GetBuffer and AppendForWriting
// hand out the storage itself; the caller writes, then sets the length with ReleaseBuffer or
// Truncate, and later changes to the string can invalidate the pointer.
class QX_PLATFORM_API CString
{
public:
    CString() = default;
    CString(const WCHAR* psz) : m_str(psz ? psz : u"") {}
    // Takes exactly length characters, zeros included, so the source needs no terminator; a null
    // pointer or a length of 0 or less gives an empty string.
    CString(const WCHAR* pch, int length) : m_str(pch ? std::u16string(pch, length > 0 ? length : 0) : u"") {}
    CString(WCHAR ch, int repeat = 1) : m_str(repeat > 0 ? repeat : 0, ch) {}
    CString(std::u16string_view text) : m_str(text) {}
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const WCHAR* psz)
    {
        m_str.assign(psz ? psz : u"");
        return *this;
    }
    CString& operator=(WCHAR ch)
    {
        m_str.assign(1, ch);
        return *this;
    }

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    // Keeps the storage: the per-state output line is emptied and refilled without allocating.
    void Empty() { m_str.clear(); }
    // The pointer is into this string's storage, so it lasts only until the string is changed or
    // destroyed.
    const WCHAR* GetString() const { return m_str.c_str(); }
    operator const WCHAR*() const { return m_str.c_str(); }
    std::u16string_view View() const { return m_str; }
    const std::u16string& Str() const { return m_str; }
    void Preallocate(int length)
    {
        if (length > 0)
            m_str.reserve(static_cast<size_t>(length));
    }

    // The index must lie between 0 and the length; at the length itself it reads the terminator,
    // and a negative one turns into a huge size_t.
    WCHAR GetAt(int index) const { return m_str[static_cast<size_t>(index)]; }
    WCHAR operator[](int index) const { return GetAt(index); }
    void SetAt(int index, WCHAR ch) { m_str[static_cast<size_t>(index)] = ch; }

    CString& operator+=(const CString& s)
    {
        m_str += s.m_str;
        return *this;
    }
    CString& operator+=(const WCHAR* psz)
    {
        // Appending a null pointer to a std::u16string is undefined, so null counts as empty here.
        if (psz)
            m_str += psz;
        return *this;
    }
    CString& operator+=(WCHAR ch)
    {
        m_str += ch;
        return *this;
    }
    void Append(const WCHAR* pch, int length)
    {
        if (pch && length > 0)
            m_str.append(pch, static_cast<size_t>(length));
    }
    void AppendChar(WCHAR ch) { m_str += ch; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
    friend CString operator+(const CString& a, const WCHAR* b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const WCHAR* a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, WCHAR b)
    {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(WCHAR a, const CString& b)
    {
        CString r(a);
        r += b;
        return r;
    }

    // Null compares as the empty text, so an empty string also equals a null pointer in operator==
    // below.
    int Compare(const WCHAR* psz) const { return Sign(m_str.compare(psz ? psz : u"")); }
    int CompareNoCase(const WCHAR* psz) const;
    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, const WCHAR* b) { return a.Compare(b) == 0; }
    friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }

    CString Left(int count) const { return CString(m_str.substr(0, Clamp(count))); }
    CString Right(int count) const
    {
        // With n never above the size, the subtraction cannot wrap: Right(2) of "abcde" starts at
        // 3, and Right(9) starts at 0.
        size_t n = Clamp(count);
        return CString(m_str.substr(m_str.size() - n));
    }
    CString Mid(int first) const { return Mid(first, GetLength()); }
    CString Mid(int first, int count) const
    {
        // substr throws for a start beyond the end, hence the clamp; it cuts an overlong count
        // itself. Mid(3, 10) of "abcde" is "de", and Mid(-2, 2) is "ab", as a negative start does
        // not shorten the count.
        size_t f = Clamp(first);
        return CString(m_str.substr(f, count > 0 ? static_cast<size_t>(count) : 0));
    }
    // Windows: a start beyond the end finds nothing, a negative start searches from 0.
    int Find(WCHAR ch, int start = 0) const
    {
        if (start < 0)
            start = 0;
        if (start >= GetLength())
            return -1;
        size_t pos = m_str.find(ch, static_cast<size_t>(start));
        return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
    }
    int Find(const WCHAR* sub, int start = 0) const
    {
        if (!sub)
            return -1;
        if (start < 0)
            start = 0;
        // Unlike the character search, a start equal to the length is let through, because an
        // empty sub is found there: position 3 in "abc".
        if (start > GetLength())
            return -1;
        size_t pos = m_str.find(sub, static_cast<size_t>(start));
        return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
    }
    int ReverseFind(WCHAR ch) const
    {
        size_t pos = m_str.rfind(ch);
        return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
    }

    CString& MakeUpper();
    CString& MakeLower();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    int Replace(const WCHAR* oldText, const WCHAR* newText);
    int Replace(WCHAR oldCh, WCHAR newCh);
    int Insert(int index, const WCHAR* psz);
    int Delete(int index, int count = 1);
    // Only ever shortens: a negative length or one not below the current length changes nothing.
    void Truncate(int length)
    {
        if (length >= 0 && static_cast<size_t>(length) < m_str.size())
            m_str.resize(static_cast<size_t>(length));
    }

    // A buffer of at least minLength characters plus a terminator; ReleaseBuffer fixes the length.
    WCHAR* GetBuffer(int minLength = 0)
    {
        if (minLength > GetLength())
        {
            // The string's own fill of UTF-16 goes a character at a time: zeros copied in blocks.
            static constexpr WCHAR zeros[256] = {};
            // Reserving the full size first keeps the appends below from reallocating.
            m_str.reserve(static_cast<size_t>(minLength));
            // Growing from 10 to 600 characters appends 256, 256 and then 78 zeros. The length is
            // now minLength, until ReleaseBuffer cuts it.
            for (size_t left = static_cast<size_t>(minLength) - m_str.size(); left > 0;)
            {
                const size_t count = left < std::size(zeros) ? left : std::size(zeros);
                m_str.append(zeros, count);
                left -= count;
            }
        }
        return m_str.data();
    }
    // Appends the characters and gives the whole buffer, to write over them in place and cut the
    // rest with Truncate: a short text built where it ends up, with one capacity check.
    WCHAR* AppendForWriting(const WCHAR* pch, int length)
    {
        if (pch && length > 0)
            m_str.append(pch, static_cast<size_t>(length));
        return m_str.data();
    }
    void ReleaseBuffer(int newLength = -1)
    {
        // Without a length, the text ends at the first zero: "abc" written into a zero-filled
        // GetBuffer(10) gives 3. An explicit length is needed to keep zeros inside the text.
        if (newLength < 0)
            newLength = static_cast<int>(std::char_traits<WCHAR>::length(m_str.c_str()));
        m_str.resize(static_cast<size_t>(newLength));
    }

    // Passes the length, so zeros inside the text are copied too; the caller owns the result and
    // frees it with SysFreeString.
    BSTR AllocSysString() const { return SysAllocStringLen(m_str.data(), static_cast<UINT>(m_str.size())); }

    template <typename... Args> void Format(const WCHAR* format, const Args&... args)
    {
        // The extra empty Arg keeps the array from having size zero when there are no arguments;
        // the count passed on leaves it out. String arguments are held as pointers, valid for this
        // call.
        const qx::fmt::Arg list[sizeof...(Args) + 1] = {qx::fmt::MakeArg(args)..., qx::fmt::Arg{}};
        FormatArgs(format, list, sizeof...(Args), false);
    }
    template <typename... Args> void AppendFormat(const WCHAR* format, const Args&... args)
    {
        const qx::fmt::Arg list[sizeof...(Args) + 1] = {qx::fmt::MakeArg(args)..., qx::fmt::Arg{}};
        FormatArgs(format, list, sizeof...(Args), true);
    }

private:
    void FormatArgs(const WCHAR* format, const qx::fmt::Arg* args, size_t count, bool append);
    static int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
    size_t Clamp(int n) const
    {
        // Must come before the cast, which would turn -1 into a huge value and yield the whole
        // size instead of 0.
        if (n < 0)
            return 0;
        return static_cast<size_t>(n) > m_str.size() ? m_str.size() : static_cast<size_t>(n);
    }

    std::u16string m_str;
};

// Defined here because format.h only declares CString. The Arg borrows the text pointer and
// carries no length, so the string must outlive it unchanged.
inline qx::fmt::Arg qx::fmt::MakeArg(const CString& v) { return MakeArg(v.GetString()); }
