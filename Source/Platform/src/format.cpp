// Windows printf conventions over UTF-16, with each argument checked against its conversion.

#include "platform/format.h"
#include "platform/unicode.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qx::fmt
{
namespace
{
// One parsed conversion, filled by Format and only read by the emitters. Width is never negative,
// because a negative width argument becomes the left flag.
struct Spec
{
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    int width = 0;
    // -1 means no precision was given, which differs from 0: %.0d prints no digits for a zero.
    int precision = -1;
    enum class Size
    {
        Default,
        Short,
        Long64,
        Narrow,
        Wide
    } size = Size::Default;
};

// Hands out the arguments in order, for stars as well as values. It points into the caller's
// array, which must outlive it. Next returns null once the list is used up.
class Cursor
{
public:
    Cursor(const Arg* args, size_t count) : m_args(args), m_count(count) {}
    const Arg* Next() { return m_index < m_count ? &m_args[m_index++] : nullptr; }
    bool AllUsed() const { return m_index == m_count; }

private:
    const Arg* m_args;
    size_t m_count;
    size_t m_index = 0;
};

// Size is checked but not signedness, so %d also takes a UInt32. Null gives false, which lets
// callers catch missing and wrong arguments in one test.
bool Is32(const Arg* a) { return a && (a->kind == ArgKind::Int32 || a->kind == ArgKind::UInt32); }
bool Is64(const Arg* a) { return a && (a->kind == ArgKind::Int64 || a->kind == ArgKind::UInt64); }

void Pad(std::u16string& out, int count, char16_t ch)
{
    if (count > 0)
        out.append(static_cast<size_t>(count), ch);
}

// Emits prefix (sign or 0x) and digits within the field, as the C library lays them out.
void EmitNumber(std::u16string& out, const Spec& spec, const char16_t* prefix, size_t prefixLen,
                const char16_t* digits, size_t digitLen)
{
    size_t zeros = 0;
    if (spec.precision >= 0 && static_cast<size_t>(spec.precision) > digitLen)
        zeros = static_cast<size_t>(spec.precision) - digitLen;
    size_t body = prefixLen + zeros + digitLen;
    int fill = spec.width > static_cast<int>(body) ? spec.width - static_cast<int>(body) : 0;
    // A precision or the left flag turns off zero padding. Spaces go before the prefix but padding
    // zeros go after it, so the sign stays in front: %+08d with 42 has body 3 and fill 5 and gives
    // +0000042.
    if (!spec.left && !(spec.zero && spec.precision < 0))
        Pad(out, fill, u' ');
    out.append(prefix, prefixLen);
    if (!spec.left && spec.zero && spec.precision < 0)
        Pad(out, fill, u'0');
    Pad(out, static_cast<int>(zeros), u'0');
    out.append(digits, digitLen);
    if (spec.left)
        Pad(out, fill, u' ');
}

// Splits the value into sign and magnitude, builds digits and prefix, and leaves the layout to
// EmitNumber. The caller must already have matched the argument's kind to is64.
void FormatInteger(std::u16string& out, const Spec& spec, char conv, const Arg& a, bool is64)
{
    bool isSigned = conv == 'd' || conv == 'i';
    uint64_t magnitude;
    bool negative = false;
    if (isSigned)
    {
        int64_t v;
        if (is64)
            v = a.i;
        else if (a.kind == ArgKind::UInt32)
            v = static_cast<int32_t>(static_cast<uint32_t>(a.u));
        else
            v = static_cast<int32_t>(a.i);
        if (spec.size == Spec::Size::Short)
            v = static_cast<int16_t>(v);
        negative = v < 0;
        // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive
        // value does not fit the signed type.
        magnitude = negative ? (~static_cast<uint64_t>(v) + 1) : static_cast<uint64_t>(v);
    }
    else
    {
        magnitude = is64 ? a.u : static_cast<uint32_t>(a.u);
        if (spec.size == Spec::Size::Short)
            magnitude = static_cast<uint16_t>(magnitude);
    }

    char16_t digits[72];
    size_t n = 0;
    unsigned base = (conv == 'x' || conv == 'X') ? 16 : (conv == 'o' ? 8 : 10);
    const char* set = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    char16_t rev[72];
    // Digits come out lowest first and are reversed below. Zero never enters the loop; it gets its
    // single 0 afterwards, unless the precision is 0.
    for (uint64_t m = magnitude; m != 0; m /= base)
        rev[n++] = static_cast<char16_t>(set[m % base]);
    if (n == 0 && spec.precision != 0)
        rev[n++] = u'0';
    for (size_t i = 0; i < n; ++i)
        digits[i] = rev[n - 1 - i];

    char16_t prefix[2];
    size_t prefixLen = 0;
    if (isSigned)
    {
        if (negative)
            prefix[prefixLen++] = u'-';
        else if (spec.plus)
            prefix[prefixLen++] = u'+';
        else if (spec.space)
            prefix[prefixLen++] = u' ';
    }
    else if (spec.alt && base == 16 && magnitude != 0)
    {
        prefix[prefixLen++] = u'0';
        prefix[prefixLen++] = static_cast<char16_t>(conv);
    }
    else if (spec.alt && base == 8)
    {
        // The alternate octal form always starts with a 0, even for a zero with precision 0.
        bool precisionZeros = spec.precision >= 0 && static_cast<size_t>(spec.precision) > n;
        // With %#o, 8 has the digits 10 and gains a prefix, giving 010. With %#.5o the precision
        // already supplies leading zeros, 00010, so none is added.
        if (!precisionZeros && (n == 0 || digits[0] != u'0'))
            prefix[prefixLen++] = u'0';
    }
    EmitNumber(out, spec, prefix, prefixLen, digits, n);
}

// Pads text to the width, counted in UTF-16 units. It never shortens the text, so callers apply
// the precision to len first.
void EmitText(std::u16string& out, const Spec& spec, const char16_t* text, size_t len)
{
    int fill = spec.width > static_cast<int>(len) ? spec.width - static_cast<int>(len) : 0;
    // The Windows library pads strings and characters with zeros too when asked.
    char16_t padChar = (spec.zero && !spec.left) ? u'0' : u' ';
    if (!spec.left)
        Pad(out, fill, padChar);
    out.append(text, len);
    if (spec.left)
        Pad(out, fill, u' ');
}

// Rebuilds the conversion as a narrow format string for snprintf, passing width and precision
// through stars. With all five flags it takes 11 bytes, terminator included.
bool FormatDouble(std::u16string& out, const Spec& spec, char conv, double value)
{
    char narrow[16];
    size_t k = 0;
    narrow[k++] = '%';
    if (spec.left)
        narrow[k++] = '-';
    if (spec.plus)
        narrow[k++] = '+';
    if (spec.space)
        narrow[k++] = ' ';
    if (spec.alt)
        narrow[k++] = '#';
    if (spec.zero)
        narrow[k++] = '0';
    narrow[k++] = '*';
    narrow[k++] = '.';
    narrow[k++] = '*';
    narrow[k++] = conv;
    narrow[k] = 0;
    char buffer[512];
    // The caps keep the result inside buffer: the largest double under %f has 309 digits before
    // the point, so sign, point and 100 decimals bring it to 411 characters.
    int precision = spec.precision < 0 ? 6 : (spec.precision > 100 ? 100 : spec.precision);
    int width = spec.width > 300 ? 300 : spec.width;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::snprintf(buffer, sizeof buffer, narrow, width, precision, value);
#pragma GCC diagnostic pop
    if (n < 0)
        return false;
    for (int i = 0; i < n && buffer[i]; ++i)
        out += static_cast<char16_t>(static_cast<unsigned char>(buffer[i]));
    return true;
}

// Reads a width or precision and moves p past it. A star takes the next argument, which must be 32
// bits wide; a negative one yields its absolute value and sets negativeStar for the caller to
// interpret. With no digits the value is 0, so %.d means precision 0.
bool ReadCount(const WCHAR*& p, Cursor& args, int& value, bool allowStar, bool& negativeStar)
{
    negativeStar = false;
    if (*p == u'*')
    {
        if (!allowStar)
            return false;
        ++p;
        const Arg* a = args.Next();
        if (!Is32(a))
            return false;
        int v = a->kind == ArgKind::Int32 ? static_cast<int>(a->i) : static_cast<int>(static_cast<uint32_t>(a->u));
        if (v < 0)
        {
            negativeStar = true;
            // Negating INT32_MIN would overflow an int, so that one value becomes INT32_MAX before
            // the cap applies.
            v = v == INT32_MIN ? INT32_MAX : -v;
        }
        // A width or precision from an argument is capped like a written one.
        if (v > 100000)
            v = 100000;
        value = v;
        return true;
    }
    int v = 0;
    while (*p >= u'0' && *p <= u'9')
    {
        // Once v reaches 100000 further digits are skipped but not added, so v stays below 1000000
        // and cannot overflow.
        if (v < 100000)
            v = v * 10 + (*p - u'0');
        ++p;
    }
    value = v;
    return true;
}
} // namespace

// Appends to out in a single pass: literal runs are copied, and each conversion is read as flags,
// width, precision, size and letter, then sent to an emitter. Stars take their arguments before
// the value does, width first. It returns false on a null format, a malformed conversion, or an
// argument that is missing, left over or of the wrong kind. Text appended before the failure stays
// in out.
bool Format(std::u16string& out, const WCHAR* format, const Arg* args, size_t count)
{
    if (!format)
        return false;
    Cursor cursor(args, count);
    for (const WCHAR* p = format; *p;)
    {
        if (*p != u'%')
        {
            const WCHAR* run = p;
            while (*p && *p != u'%')
                ++p;
            out.append(run, static_cast<size_t>(p - run));
            continue;
        }
        ++p;
        if (*p == u'%')
        {
            out += u'%';
            ++p;
            continue;
        }
        Spec spec;
        for (;; ++p)
        {
            if (*p == u'-')
                spec.left = true;
            else if (*p == u'+')
                spec.plus = true;
            else if (*p == u' ')
                spec.space = true;
            else if (*p == u'#')
                spec.alt = true;
            else if (*p == u'0')
                spec.zero = true;
            else
                break;
        }
        bool negativeStar = false;
        if (!ReadCount(p, cursor, spec.width, true, negativeStar))
            return false;
        if (negativeStar)
            spec.left = true;
        if (*p == u'.')
        {
            ++p;
            if (!ReadCount(p, cursor, spec.precision, true, negativeStar))
                return false;
            // A negative precision argument counts as none given.
            if (negativeStar)
                spec.precision = -1;
        }
        // The longer sizes are tried before the single l, or %lld would leave an l as the
        // conversion letter. Each character is read only if the one before matched, so the tests
        // cannot run past the terminator.
        if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4')
        {
            spec.size = Spec::Size::Long64;
            p += 3;
        }
        else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2')
        {
            p += 3;
        }
        else if (p[0] == u'l' && p[1] == u'l')
        {
            spec.size = Spec::Size::Long64;
            p += 2;
        }
        else if (*p == u'l' || *p == u'w')
        {
            // 'l' is 32 bits on Windows; with s and c it asks for the wide form.
            spec.size = Spec::Size::Wide;
            ++p;
        }
        else if (*p == u'h')
        {
            spec.size = Spec::Size::Short;
            ++p;
        }
        // Units outside ASCII become a question mark, which no case accepts, so narrowing cannot
        // turn them into a valid letter.
        char conv = *p < 0x80 ? static_cast<char>(*p) : '?';
        if (!*p)
            return false;
        ++p;
        const Arg* a = nullptr;
        switch (conv)
        {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            a = cursor.Next();
            if (spec.size == Spec::Size::Long64 ? !Is64(a) : !Is32(a))
                return false;
            FormatInteger(out, spec, conv, *a, spec.size == Spec::Size::Long64);
            break;
        case 'c':
        case 'C':
        {
            a = cursor.Next();
            if (!Is32(a))
                return false;
            char16_t ch = static_cast<char16_t>(a->u);
            // %C without l or w, and any character with h, is narrow: only the low byte is kept.
            if ((conv == 'C' && spec.size != Spec::Size::Wide) || spec.size == Spec::Size::Short)
                ch = static_cast<unsigned char>(a->u);
            EmitText(out, spec, &ch, 1);
            break;
        }
        case 's':
        case 'S':
        {
            a = cursor.Next();
            if (!a)
                return false;
            bool narrow = (conv == 'S' && spec.size != Spec::Size::Wide) || spec.size == Spec::Size::Short;
            // A kind mismatch fails, except that a null Pointer is accepted for either string form
            // and prints as the null text.
            if (narrow ? a->kind != ArgKind::NarrowString : a->kind != ArgKind::WideString)
            {
                if (!(a->kind == ArgKind::Pointer && a->p == nullptr))
                    return false;
            }
            if (a->kind == ArgKind::WideString && a->ws)
            {
                size_t len = std::char_traits<char16_t>::length(a->ws);
                if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < len)
                    len = static_cast<size_t>(spec.precision);
                EmitText(out, spec, a->ws, len);
            }
            else if (a->kind == ArgKind::NarrowString && a->ns)
            {
                std::u16string wide = Utf8ToUtf16(a->ns);
                size_t len = wide.size();
                if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < len)
                    len = static_cast<size_t>(spec.precision);
                EmitText(out, spec, wide.data(), len);
            }
            else
            {
                // A null string prints as "(null)", cut to the precision like any other text.
                size_t len = 6;
                if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < len)
                    len = static_cast<size_t>(spec.precision);
                EmitText(out, spec, u"(null)", len);
            }
            break;
        }
        case 'p':
        {
            a = cursor.Next();
            if (!a || a->kind != ArgKind::Pointer)
                return false;
            Spec ps = spec;
            // Fixes the digits at two per byte, so with 8-byte pointers 0x1234 prints as
            // 0000000000001234. A set precision also disables the zero flag.
            ps.precision = static_cast<int>(sizeof(void*) * 2);
            Arg v{ArgKind::UInt64, {.u = reinterpret_cast<uintptr_t>(a->p)}};
            FormatInteger(out, ps, 'X', v, true);
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            a = cursor.Next();
            if (!a || a->kind != ArgKind::Double)
                return false;
            if (!FormatDouble(out, spec, conv, a->d))
                return false;
            break;
        default:
            return false;
        }
    }
    return cursor.AllUsed();
}

// Prints the format to stderr and aborts, so it does not return. A null format is replaced by text
// because %s needs a real string.
void FormatFailure(const WCHAR* format)
{
    std::fprintf(stderr, "fatal: format \"%s\" does not match its arguments\n",
                 format ? Utf16ToUtf8(format).c_str() : "(null)");
    std::abort();
}
} // namespace qx::fmt
