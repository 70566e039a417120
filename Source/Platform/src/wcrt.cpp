/*
 * Supplies wide-character C runtime calls for 16-bit WCHAR strings: comparison, search, case
 * mapping, number parsing, formatted scanning, and file calls that convert the path to UTF-8 for
 * the POSIX functions. wcstoul and wcstol share ParseInteger and then apply their own range
 * limits, while _wtoi64 and Scan accumulate digits themselves, the first clamping and the second
 * wrapping. Scan checks a target's kind against its conversion before writing through it.
 * Character tests use fixed code ranges, so the locale has no effect.
 */
#include "platform/wcrt.h"
#include "platform/unicode.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

size_t wcslen(const WCHAR* s) { return std::char_traits<WCHAR>::length(s); }

int wcscmp(const WCHAR* a, const WCHAR* b)
{
    // Testing *a is enough to stop in time: if b ends first, its terminator differs from *a and
    // the loop ends there.
    for (; *a && *a == *b; ++a, ++b)
    {
    }
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        // Both strings end here, so stop before reading past their terminators even if count is
        // larger.
        if (!a[i])
            return 0;
    }
    return 0;
}

int _wcsicmp(const WCHAR* a, const WCHAR* b)
{
    for (;; ++a, ++b)
    {
        // Order follows the lower-cased units, so '_' (0x5F) sorts before 'A', which is compared
        // as 'a' (0x61).
        WCHAR ca = towlower(*a);
        WCHAR cb = towlower(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (!ca)
            return 0;
    }
}

const WCHAR* wcschr(const WCHAR* s, WCHAR ch)
{
    for (;; ++s)
    {
        // The match is tested before the terminator, so searching for 0 returns the address of the
        // terminator.
        if (*s == ch)
            return s;
        if (!*s)
            return nullptr;
    }
}

const WCHAR* wcsrchr(const WCHAR* s, WCHAR ch)
{
    const WCHAR* found = nullptr;
    for (;; ++s)
    {
        if (*s == ch)
            found = s;
        if (!*s)
            return found;
    }
}

const WCHAR* wcsstr(const WCHAR* s, const WCHAR* sub)
{
    if (!*sub)
        return s;
    for (; *s; ++s)
    {
        size_t i = 0;
        // The end of s stops this too: its 0 cannot equal a nonzero sub[i], so nothing past it is
        // read.
        while (sub[i] && s[i] == sub[i])
            ++i;
        if (!sub[i])
            return s;
    }
    return nullptr;
}

// ASCII and Latin-1, which is all the system's texts use.
WCHAR towupper(WCHAR ch)
{
    // 0xF7 is the division sign, which has no upper case; 0xD7, the multiplication sign, is left
    // out of towlower for the same reason.
    if ((ch >= u'a' && ch <= u'z') || (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7))
        return static_cast<WCHAR>(ch - 0x20);
    // The capital of U+00FF lies outside Latin-1, so the fixed offset of 0x20 does not reach it.
    if (ch == 0xFF)
        return 0x178;
    return ch;
}

WCHAR towlower(WCHAR ch)
{
    if ((ch >= u'A' && ch <= u'Z') || (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7))
        return static_cast<WCHAR>(ch + 0x20);
    if (ch == 0x178)
        return 0xFF;
    return ch;
}

int iswspace(WCHAR ch) { return ch == u' ' || (ch >= u'\t' && ch <= u'\r'); }
int iswdigit(WCHAR ch) { return ch >= u'0' && ch <= u'9'; }
int iswxdigit(WCHAR ch) { return iswdigit(ch) || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F'); }

namespace
{
int DigitValue(WCHAR ch)
{
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0';
    if (ch >= u'a' && ch <= u'z')
        return ch - u'a' + 10;
    if (ch >= u'A' && ch <= u'Z')
        return ch - u'A' + 10;
    // Larger than the highest base, 36, so a digit loop testing "value < base" also ends at the
    // terminator.
    return 99;
}

struct Parsed
{
    bool negative = false;
    bool any = false;
    bool overflow = false; // beyond 32 bits unsigned
    uint64_t value = 0;
    const WCHAR* end = nullptr;
};

// The shared body of wcstoul and wcstol: sign, base prefix, digits, capped accumulation.
Parsed ParseInteger(const WCHAR* s, int base)
{
    Parsed r;
    // Until a digit is read, end stays at the start of the text, blanks and sign included, which
    // tells the caller that nothing was converted.
    r.end = s;
    if (!s || base < 0 || base == 1 || base > 36)
        return r;
    const WCHAR* p = s;
    while (iswspace(*p))
        ++p;
    if (*p == u'-' || *p == u'+')
        r.negative = *p++ == u'-';
    // The prefix counts only if a hex digit follows. "0x1F" gives 31, but "0xg" gives 0 with end
    // at the 'x'.
    if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16)
    {
        p += 2;
        base = 16;
    }
    else if (base == 0)
    {
        // The leading 0 is not skipped: it is read as an octal digit, so a lone "0" still counts
        // as a number.
        base = p[0] == u'0' ? 8 : 10;
    }
    for (; DigitValue(*p) < base; ++p)
    {
        r.any = true;
        r.value = r.value * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(*p));
        // Pinning the value just above 32 bits keeps the next multiplication within 64 bits, while
        // the loop goes on so that end passes the remaining digits.
        if (r.value > 0xFFFFFFFFull)
        {
            r.overflow = true;
            r.value = 0x100000000ull;
        }
    }
    if (r.any)
        r.end = p;
    return r;
}
} // namespace

uint32_t wcstoul(const WCHAR* s, WCHAR** end, int base)
{
    Parsed r = ParseInteger(s, base);
    if (end)
        *end = const_cast<WCHAR*>(r.end);
    if (r.overflow)
    {
        errno = ERANGE;
        return 0xFFFFFFFFu;
    }
    uint32_t v = static_cast<uint32_t>(r.value);
    // A minus sign negates modulo 2^32, so "-1" gives 0xFFFFFFFF without a range error.
    return r.negative ? static_cast<uint32_t>(0u - v) : v;
}

int32_t wcstol(const WCHAR* s, WCHAR** end, int base)
{
    Parsed r = ParseInteger(s, base);
    if (end)
        *end = const_cast<WCHAR*>(r.end);
    if (!r.negative && (r.overflow || r.value > 0x7FFFFFFFull))
    {
        errno = ERANGE;
        return INT32_MAX;
    }
    // The negative side reaches one further than the positive: "-2147483648" is accepted, while
    // "2147483648" is clamped to INT32_MAX.
    if (r.negative && (r.overflow || r.value > 0x80000000ull))
    {
        errno = ERANGE;
        return INT32_MIN;
    }
    // Negated in 64 bits because the magnitude 0x80000000 does not fit in int32_t.
    return r.negative ? static_cast<int32_t>(0 - static_cast<int64_t>(r.value)) : static_cast<int32_t>(r.value);
}

int _wtoi(const WCHAR* s) { return wcstol(s, nullptr, 10); }

int64_t _wtoi64(const WCHAR* s)
{
    if (!s)
        return 0;
    while (iswspace(*s))
        ++s;
    bool negative = false;
    if (*s == u'-' || *s == u'+')
        negative = *s++ == u'-';
    uint64_t v = 0;
    bool overflow = false;
    for (; iswdigit(*s); ++s)
    {
        // Up to this limit, v * 10 + 9 still fits in 64 bits. Once the flag is set, later digits
        // cannot clear it, and the result is clamped below.
        if (v > (UINT64_MAX - 9) / 10)
            overflow = true;
        else
            v = v * 10 + static_cast<uint64_t>(*s - u'0');
    }
    if (overflow || v > (negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull))
        return negative ? INT64_MIN : INT64_MAX;
    // Unsigned negation turns 0x8000000000000000 into the bit pattern of INT64_MIN without signed
    // overflow.
    return negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

namespace qx::scan
{
namespace
{
// Signed and unsigned kinds share a store because the low bits are the same: -1 arrives as all
// ones and becomes 0xFFFF in 16 bits.
void Store(const Target& t, uint64_t raw, bool is64)
{
    switch (t.kind)
    {
    case TargetKind::Int16:
    case TargetKind::UInt16:
        *static_cast<uint16_t*>(t.p) = static_cast<uint16_t>(raw);
        break;
    case TargetKind::Int32:
    case TargetKind::UInt32:
        *static_cast<uint32_t*>(t.p) = static_cast<uint32_t>(raw);
        break;
    default:
        *static_cast<uint64_t*>(t.p) = is64 ? raw : static_cast<uint32_t>(raw);
        break;
    }
}
} // namespace

// Returns the number of targets written, -1 if the input ends before the first conversion, or -2
// if the format does not fit the targets. Targets written before a -1 or -2 is found keep their
// values. With "%d:%d", the input "5:" gives 1 and an empty input gives -1.
int Scan(const WCHAR* input, const WCHAR* format, const Target* targets, size_t count)
{
    if (!input || !format)
        return -1;
    const WCHAR* in = input;
    size_t next = 0;
    int assigned = 0;
    // Kept apart from assigned because a suppressed conversion counts here: "%*d%d" on "7" returns
    // 0, not -1.
    bool converted = false;
    for (const WCHAR* f = format; *f;)
    {
        // A run of blanks in the format matches any run in the input, including none.
        if (iswspace(*f))
        {
            while (iswspace(*f))
                ++f;
            while (iswspace(*in))
                ++in;
            continue;
        }
        if (*f != u'%' || f[1] == u'%')
        {
            // For "%%", step to the second percent sign, which is then compared like an ordinary
            // character.
            if (*f == u'%')
                ++f;
            if (!*in)
                return converted ? assigned : -1;
            if (*in != *f)
                return assigned;
            ++in;
            ++f;
            continue;
        }
        ++f;
        bool suppress = false;
        if (*f == u'*')
        {
            suppress = true;
            ++f;
        }
        int width = 0;
        while (iswdigit(*f))
            width = width * 10 + (*f++ - u'0');
        enum
        {
            Default,
            Short,
            Long64
        } size = Default;
        if (f[0] == u'I' && f[1] == u'6' && f[2] == u'4')
        {
            size = Long64;
            f += 3;
        }
        else if (f[0] == u'l' && f[1] == u'l')
        {
            size = Long64;
            f += 2;
        }
        else if (*f == u'l')
        {
            // A single 'l' keeps the default size, since long is 32 bits on Windows.
            ++f;
        }
        else if (*f == u'h')
        {
            size = Short;
            ++f;
        }
        WCHAR conv = *f;
        if (!conv)
            return -2;
        ++f;
        const Target* t = nullptr;
        if (!suppress)
        {
            if (next >= count)
                return -2;
            t = &targets[next++];
        }
        // Unlike the number conversions, this one does not skip blanks first, so a space can be
        // the character read.
        if (conv == u'c')
        {
            if (t && t->kind != TargetKind::Char)
                return -2;
            if (!*in)
                return converted ? assigned : -1;
            if (t)
            {
                *static_cast<WCHAR*>(t->p) = *in;
                ++assigned;
            }
            ++in;
            converted = true;
            continue;
        }
        int base;
        switch (conv)
        {
        case u'd':
        case u'u':
            base = 10;
            break;
        case u'x':
        case u'X':
            base = 16;
            break;
        case u'o':
            base = 8;
            break;
        case u'i':
            base = 0;
            break;
        default:
            return -2;
        }
        if (t)
        {
            bool want64 = size == Long64;
            bool want16 = size == Short;
            bool is64 = t->kind == TargetKind::Int64 || t->kind == TargetKind::UInt64;
            bool is16 = t->kind == TargetKind::Int16 || t->kind == TargetKind::UInt16;
            bool is32 = t->kind == TargetKind::Int32 || t->kind == TargetKind::UInt32;
            // The size must match exactly, or Store would write too many or too few bytes.
            // Signedness is not compared, so "%d" accepts a UInt32 target.
            if ((want64 && !is64) || (want16 && !is16) || (!want64 && !want16 && !is32))
                return -2;
        }
        while (iswspace(*in))
            ++in;
        if (!*in)
            return converted ? assigned : -1;
        int left = width > 0 ? width : INT_MAX;
        bool negative = false;
        // The sign uses up width: "%2d" on "-123" reads -1 and leaves "23" for what follows.
        if ((*in == u'-' || *in == u'+') && left > 0)
        {
            negative = *in == u'-';
            ++in;
            --left;
        }
        if (base == 0)
        {
            // Unlike in ParseInteger, the prefix is taken before a digit is known to follow, so
            // "0x" alone ends the scan at the digit check below.
            if (in[0] == u'0' && left > 1 && (in[1] == u'x' || in[1] == u'X'))
            {
                base = 16;
                in += 2;
                left -= 2;
            }
            else
            {
                base = in[0] == u'0' ? 8 : 10;
            }
        }
        else if (base == 16 && in[0] == u'0' && left > 1 && (in[1] == u'x' || in[1] == u'X'))
        {
            in += 2;
            left -= 2;
        }
        // Digits accumulate with wrap-around in the target's width, as the Windows library does.
        uint64_t value = 0;
        bool any = false;
        while (left > 0 && DigitValue(*in) < base)
        {
            value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(*in));
            ++in;
            --left;
            any = true;
        }
        if (!any)
            return assigned;
        if (negative)
            value = 0 - value;
        converted = true;
        if (t)
        {
            Store(*t, value, size == Long64);
            ++assigned;
        }
    }
    return assigned;
}

void ScanFailure(const WCHAR* format)
{
    std::fprintf(stderr, "fatal: scan format \"%s\" does not match its targets\n",
                 format ? Utf16ToUtf8(format).c_str() : "(null)");
    // A mismatch between format and targets is treated as a programming error, so the process ends
    // here and the caller never resumes.
    std::abort();
}
} // namespace qx::scan

FILE* _wfopen(const WCHAR* path, const WCHAR* mode)
{
    if (!path || !mode)
        return nullptr;
    std::string narrowMode;
    for (const WCHAR* m = mode; *m; ++m)
    {
        // 't' (text) and 'b' (binary) are the same here; drop Windows-only flags.
        if (*m == u'r' || *m == u'w' || *m == u'a' || *m == u'+' || *m == u'b')
            narrowMode += static_cast<char>(*m);
    }
    return std::fopen(Utf16ToUtf8(path).c_str(), narrowMode.c_str());
}

int _waccess(const WCHAR* path, int mode)
{
    if (!path)
        return -1;
    // Mode bit 2 asks for write access and bit 4 for read, so 6 asks for both and 0 tests just
    // that the path exists.
    int m = F_OK;
    if (mode & 2)
        m |= W_OK;
    if (mode & 4)
        m |= R_OK;
    return access(Utf16ToUtf8(path).c_str(), m) == 0 ? 0 : -1;
}

int _wstat64i32(const WCHAR* path, struct _stat64i32* buffer)
{
    if (!path || !buffer)
        return -1;
    struct stat st;
    if (stat(Utf16ToUtf8(path).c_str(), &st) != 0)
        return -1;
    *buffer = {};
    buffer->st_dev = static_cast<uint32_t>(st.st_dev);
    buffer->st_ino = static_cast<uint16_t>(st.st_ino);
    // Permission bits carry over unchanged, while the file type is translated below; a type not
    // listed there, such as a pipe, leaves the type bits zero.
    uint16_t mode = static_cast<uint16_t>(st.st_mode & 0777);
    if (S_ISDIR(st.st_mode))
        mode |= _S_IFDIR;
    else if (S_ISREG(st.st_mode))
        mode |= _S_IFREG;
    else if (S_ISCHR(st.st_mode))
        mode |= _S_IFCHR;
    buffer->st_mode = mode;
    buffer->st_nlink = static_cast<int16_t>(st.st_nlink);
    // The field holds 32 bits, so a larger file reports INT32_MAX instead of a wrapped, possibly
    // negative size.
    buffer->st_size = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
    return 0;
}
