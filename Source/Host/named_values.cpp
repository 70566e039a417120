/*
 * Keeps named, typed values in a map and converts them to and from a text form with one "TYPE NAME
 * = VALUE" line per entry. Reading goes from ReadFile through FromText, which hands each line to a
 * LineParser; writing goes from WriteFile through ToText. Strings are escaped on the way out and
 * unescaped on the way in, so the two sides must agree on the escapes. Parse errors carry the file
 * name, line and byte column, and a failed parse leaves the store empty.
 */
#include "host/named_values.h"

#include <platform/unicode.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace lahost
{

namespace
{

// A value stored under another type counts as absent; nothing is converted.
const NamedValue* Typed(const NamedValueStore::Map& values, std::u16string_view key, NamedValue::Type type)
{
    auto it = values.find(key);
    return it != values.end() && it->second.type == type ? &it->second : nullptr;
}

void AppendHex(std::string& out, uint64_t v)
{
    // "0x", up to 16 digits and the terminator need 19 bytes.
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
    out += buf;
}

// C escapes for the file; octal for other control characters because \x would swallow a
// following hex digit; \u for UTF-16 halves that UTF-8 cannot carry.
void AppendEscaped(std::string& out, const std::u16string& text)
{
    out += '"';
    for (size_t i = 0; i < text.size(); ++i)
    {
        char16_t c = text[i];
        switch (c)
        {
        case u'\\':
            out += "\\\\";
            continue;
        case u'"':
            out += "\\\"";
            continue;
        case u'\n':
            out += "\\n";
            continue;
        case u'\r':
            out += "\\r";
            continue;
        case u'\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        if (c < 0x20 || c == 0x7F)
        {
            char buf[8];
            // Always three digits, the most that ParseEscape takes. Unit 1 followed by the
            // character 2 becomes \0012, which reads back as those two and not as one longer
            // number.
            std::snprintf(buf, sizeof buf, "\\%03o", unsigned(c));
            out += buf;
        }
        else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                 text[i + 1] <= 0xDFFF)
        {
            // Both halves are converted in one call, since neither has a UTF-8 form alone. The
            // extra step of i passes the second half.
            out += Utf16ToUtf8(text.substr(i, 2));
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(c));
            out += buf;
        }
        else
            out += Utf16ToUtf8(std::u16string_view(&text[i], 1));
    }
    out += '"';
}

// The digit's value, or -1, so it also serves as the test for a hexadecimal digit.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The length of the well-formed UTF-8 sequence at s[i], or 0: overlong forms, surrogates and
// code points past U+10FFFF are ill-formed, and would not read back as the same bytes.
size_t Utf8SequenceAt(std::string_view s, size_t i)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80)
        return 1;
    size_t length;
    uint32_t min;
    uint32_t code;
    // The lead byte gives the length and the first payload bits. min is the smallest code point
    // that needs this length; anything below it is an overlong form.
    if ((c & 0xE0) == 0xC0)
        length = 2, min = 0x80, code = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        length = 3, min = 0x800, code = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        length = 4, min = 0x10000, code = c & 0x07;
    else
        return 0;
    // Keeps the loop below from reading past the end when the text stops inside a character.
    if (i + length > s.size())
        return 0;
    for (size_t k = 1; k < length; ++k)
    {
        unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (t & 0x3F);
    }
    // The bytes C0 80 decode to 0, below min 0x80, and ED A0 80 decode to the surrogate 0xD800;
    // both are refused.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// The offset of the first ill-formed UTF-8 byte in s, or npos.
size_t FindBadUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();)
    {
        size_t n = Utf8SequenceAt(s, i);
        if (n == 0)
            return i;
        i += n;
    }
    return std::string_view::npos;
}

// Parses one line that is neither blank nor a comment. It keeps a view of the line and references
// to the file name and the error text, so it must not outlive them.
class LineParser
{
public:
    LineParser(std::string_view line, const std::string& file, size_t lineNo, std::string& error)
        : m_line(line), m_file(file), m_lineNo(lineNo), m_error(error)
    {
    }

    bool Parse(std::u16string& key, NamedValue& value)
    {
        // Without a blank, substr takes the whole line as the type, so an unknown word is reported
        // as such before the missing name is.
        size_t space = m_line.find(' ');
        std::string_view type = m_line.substr(0, space);
        if (type == "bool")
            value.type = NamedValue::Type::Bool;
        else if (type == "u32")
            value.type = NamedValue::Type::U32;
        else if (type == "u64")
            value.type = NamedValue::Type::U64;
        else if (type == "string")
            value.type = NamedValue::Type::String;
        else
            return Fail(0, "\"" + std::string(type) + "\" is not a type (bool, u32, u64 or string)");
        if (space == std::string_view::npos)
            return Fail(m_line.size(), "a name and \" = \" must follow the type");
        size_t nameStart = space + 1;
        // The first " = " ends the name, which may therefore hold blanks and bare equals signs:
        // u32 a=b c = 0x1F names "a=b c" with the value 31.
        size_t eq = m_line.find(" = ", nameStart);
        if (eq == std::string_view::npos)
            return Fail(nameStart, "\" = \" missing after the name");
        if (eq == nameStart)
            return Fail(nameStart, "empty name");
        // Checked before the conversion, while the offset of the bad byte in the line can still be
        // reported.
        size_t bad = FindBadUtf8(m_line.substr(nameStart, eq - nameStart));
        if (bad != std::string_view::npos)
            return Fail(nameStart + bad, "invalid UTF-8 in the name");
        key = Utf8ToUtf16(m_line.substr(nameStart, eq - nameStart));
        size_t at = eq + 3;
        std::string_view rest = m_line.substr(at);
        switch (value.type)
        {
        case NamedValue::Type::Bool:
            if (rest != "0" && rest != "1")
                return Fail(at, "a bool is 0 or 1");
            value.number = rest == "1";
            return true;
        case NamedValue::Type::U32:
        case NamedValue::Type::U64:
        {
            unsigned limit = value.type == NamedValue::Type::U32 ? 8 : 16;
            if (rest.size() < 3 || rest[0] != '0' || (rest[1] != 'x' && rest[1] != 'X'))
                return Fail(at, "a number is written 0x and hexadecimal digits");
            std::string_view digits = rest.substr(2);
            // Leading zeros do not count towards the width, but one digit stays so that 0x0 is
            // still a number.
            while (digits.size() > 1 && digits.front() == '0')
                digits.remove_prefix(1);
            uint64_t v = 0;
            for (size_t i = 0; i < digits.size(); ++i)
            {
                int d = HexDigit(digits[i]);
                // digits is the tail of rest, so the difference in their sizes is what stands
                // before it: the 0x and the zeros removed.
                if (d < 0)
                    return Fail(at + (rest.size() - digits.size()) + i, "not a hexadecimal digit");
                v = (v << 4) | unsigned(d);
            }
            // For a u32, 0x0012345678 leaves 8 digits and passes, while 0x123456789 has 9 and
            // fails. More than 16 digits shift the top bits out of v, but this check rejects the
            // line before v is used.
            if (digits.size() > limit)
                return Fail(at, "the value is wider than " + std::to_string(limit * 4) + " bits");
            value.number = v;
            return true;
        }
        case NamedValue::Type::String:
            return ParseString(at, value.text);
        }
        return false;
    }

private:
    // Takes a byte offset from 0 and reports it as a column from 1. Returns false so that callers
    // can return its result.
    bool Fail(size_t offset, const std::string& what)
    {
        m_error = m_file + ":" + std::to_string(m_lineNo) + ":" + std::to_string(offset + 1) + ": " + what;
        return false;
    }

    // The escape at the backslash at i; i moves past it.
    bool ParseEscape(size_t& i, uint32_t& code)
    {
        const size_t escape = i;
        if (++i >= m_line.size())
            return Fail(escape, "a backslash ends the line");
        char e = m_line[i++];
        switch (e)
        {
        case 'a':
            code = 7;
            break;
        case 'b':
            code = 8;
            break;
        case 'f':
            code = 12;
            break;
        case 'n':
            code = 10;
            break;
        case 'r':
            code = 13;
            break;
        case 't':
            code = 9;
            break;
        case 'v':
            code = 11;
            break;
        case '\\':
        case '"':
        case '\'':
        case '?':
            code = static_cast<unsigned char>(e);
            break;
        case 'x':
        {
            int digits = 0;
            // Takes every hexadecimal digit that follows, as C does: \x41B is the single unit
            // 0x41B. A fifth digit is an error.
            while (i < m_line.size() && HexDigit(m_line[i]) >= 0)
            {
                code = (code << 4) | unsigned(HexDigit(m_line[i++]));
                if (++digits > 4)
                    return Fail(escape, "\\x escape wider than 16 bits");
            }
            if (digits == 0)
                return Fail(escape, "\\x without hexadecimal digits");
            break;
        }
        case 'u':
        case 'U':
        {
            int want = e == 'u' ? 4 : 8;
            for (int k = 0; k < want; ++k)
            {
                if (i >= m_line.size() || HexDigit(m_line[i]) < 0)
                    return Fail(escape, std::string("\\") + e + " needs " + std::to_string(want) +
                                            " hexadecimal digits");
                code = (code << 4) | unsigned(HexDigit(m_line[i++]));
            }
            if (code > 0x10FFFF)
                return Fail(escape, "not a Unicode code point");
            break;
        }
        default:
            if (e >= '0' && e <= '7')
            {
                // One to three octal digits, at most 0777, so the result always fits one UTF-16
                // unit.
                code = unsigned(e - '0');
                for (int k = 0; k < 2 && i < m_line.size() && m_line[i] >= '0' && m_line[i] <= '7'; ++k)
                    code = code * 8 + unsigned(m_line[i++] - '0');
                break;
            }
            return Fail(escape, std::string("unknown escape \\") + e);
        }
        return true;
    }

    bool ParseString(size_t at, std::u16string& out)
    {
        if (at >= m_line.size() || m_line[at] != '"')
            return Fail(at, "a string starts with a double quote");
        std::string utf8; // runs of plain bytes, converted together so multi-byte characters stay whole
        auto flush = [&]
        {
            out += Utf8ToUtf16(utf8);
            utf8.clear();
        };
        size_t i = at + 1;
        while (true)
        {
            if (i >= m_line.size())
                return Fail(i, "the string has no closing quote");
            char c = m_line[i];
            if (c == '"')
            {
                flush();
                // The closing quote must be the last character of the line; even a trailing blank
                // is refused.
                if (i + 1 != m_line.size())
                    return Fail(i + 1, "text after the closing quote");
                return true;
            }
            if (c != '\\')
            {
                // A whole character is taken at a time, so an ill-formed byte is reported at its
                // own column and the runs given to flush are well formed.
                size_t n = Utf8SequenceAt(m_line, i);
                if (n == 0)
                    return Fail(i, "invalid UTF-8 in the string");
                utf8.append(m_line.substr(i, n));
                i += n;
                continue;
            }
            uint32_t code = 0;
            if (!ParseEscape(i, code))
                return false;
            // The plain text before the escape has to go out first, or the units would end up in
            // the wrong order.
            flush();
            if (code > 0xFFFF)
            {
                // Code points above 0xFFFF become a surrogate pair: 0x1F600 leaves 0xF600, whose
                // upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
                code -= 0x10000;
                out += char16_t(0xD800 + (code >> 10));
                out += char16_t(0xDC00 + (code & 0x3FF));
            }
            else
                out += char16_t(code);
        }
    }

    std::string_view m_line;
    const std::string& m_file;
    size_t m_lineNo;
    std::string& m_error;
};

} // namespace

bool NamedKeyLess::operator()(std::u16string_view a, std::u16string_view b) const
{
    const char16_t* x = a.data();
    const char16_t* y = b.data();
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    size_t i = 0;
    // Keys share long beginnings ("DDRDataBankStartAddress0_"): those are passed four units at
    // a time, and only the units where they part compared in order.
    for (; i + 4 <= n; i += 4)
    {
        // Copied with memcpy because the keys need not be aligned for 8-byte reads. Only equality
        // is tested, as the order of the integers would depend on the machine's byte order. On a
        // difference i still points at the block's start, and the loop below finds the unit.
        uint64_t p, q;
        std::memcpy(&p, x + i, sizeof p);
        std::memcpy(&q, y + i, sizeof q);
        if (p != q)
            break;
    }
    for (; i < n; ++i)
    {
        if (x[i] != y[i])
            return x[i] < y[i];
    }
    // Equal up to the shorter length, so the shorter key comes first: "ab" before "abc". Equal
    // keys give false, as a map's ordering requires.
    return a.size() < b.size();
}

// Like the other setters, replaces what the key held, including its type: after SetU32 on the same
// key, GetBool no longer finds it.
void NamedValueStore::SetBool(const std::u16string& key, bool value)
{
    m_values[key] = NamedValue{NamedValue::Type::Bool, value ? 1u : 0u, {}};
}
void NamedValueStore::SetU32(const std::u16string& key, uint32_t value)
{
    m_values[key] = NamedValue{NamedValue::Type::U32, value, {}};
}
void NamedValueStore::SetU64(const std::u16string& key, uint64_t value)
{
    m_values[key] = NamedValue{NamedValue::Type::U64, value, {}};
}
void NamedValueStore::SetString(const std::u16string& key, const std::u16string& value)
{
    m_values[key] = NamedValue{NamedValue::Type::String, 0, value};
}

// Like the other getters, leaves value untouched and returns false when the key is absent or holds
// another type, so a caller can set a default beforehand.
bool NamedValueStore::GetBool(std::u16string_view key, bool& value) const
{
    const NamedValue* v = Typed(m_values, key, NamedValue::Type::Bool);
    if (v)
        value = v->number != 0;
    return v != nullptr;
}
bool NamedValueStore::GetU32(std::u16string_view key, uint32_t& value) const
{
    const NamedValue* v = Typed(m_values, key, NamedValue::Type::U32);
    if (v)
        value = static_cast<uint32_t>(v->number);
    return v != nullptr;
}
bool NamedValueStore::GetU64(std::u16string_view key, uint64_t& value) const
{
    const NamedValue* v = Typed(m_values, key, NamedValue::Type::U64);
    if (v)
        value = v->number;
    return v != nullptr;
}
bool NamedValueStore::GetString(std::u16string_view key, std::u16string& value) const
{
    const NamedValue* v = Typed(m_values, key, NamedValue::Type::String);
    if (v)
        value = v->text;
    return v != nullptr;
}

// Finds the entry whatever its type, or null. The pointer leads into the map, so it is good only
// while that entry exists.
const NamedValue* NamedValueStore::Find(std::u16string_view key) const
{
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

std::string NamedValueStore::ToText() const
{
    std::string out;
    for (const auto& [key, value] : m_values)
    {
        // Indexed by the enum's number, so the order here must be that of NamedValue::Type. Each
        // word ends with the blank at which the parser splits.
        static const char* const kTypes[] = {"bool ", "u32 ", "u64 ", "string "};
        out += kTypes[static_cast<int>(value.type)];
        out += Utf16ToUtf8(key);
        out += " = ";
        switch (value.type)
        {
        case NamedValue::Type::Bool:
            out += value.number ? '1' : '0';
            break;
        case NamedValue::Type::U32:
        case NamedValue::Type::U64:
            AppendHex(out, value.number);
            break;
        case NamedValue::Type::String:
            AppendEscaped(out, value.text);
            break;
        }
        out += '\n';
    }
    return out;
}

// Replaces the whole content of the store. After a failure the store is empty, not partly filled,
// and the previous values are gone as well.
bool NamedValueStore::FromText(std::string_view text, const std::string& displayName, std::string& error)
{
    m_values.clear();
    size_t pos = 0;
    size_t lineNo = 0;
    while (pos < text.size())
    {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Accepts files with CRLF line ends; a carriage return left in place would count as text
        // after the value.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Skipped lines have already been counted, so the numbers in messages match the file.
        if (line.empty() || line.front() == '#')
            continue;
        std::u16string key;
        NamedValue value;
        if (!LineParser(line, displayName, lineNo, error).Parse(key, value))
        {
            m_values.clear();
            return false;
        }
        if (!m_values.emplace(key, std::move(value)).second)
        {
            // The name starts right after the first blank, and columns count from 1: in "u32 a =
            // 0x1" the blank is at offset 3 and the name in column 5.
            error = displayName + ":" + std::to_string(lineNo) + ":" + std::to_string(line.find(' ') + 2) +
                    ": the name \"" + Utf16ToUtf8(key) + "\" is given twice";
            m_values.clear();
            return false;
        }
    }
    return true;
}

bool NamedValueStore::ReadFile(const std::string& path, std::string& error)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
    {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    // On Linux fopen can open a directory for reading and only the reads fail, so it is refused
    // beforehand with a clear message.
    if (S_ISDIR(st.st_mode))
    {
        error = path + ": is a directory, not a named-value file";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
    {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, got);
    std::fclose(f);
    return FromText(text, path, error);
}

// Checks the names before opening the file, because "wb" empties an existing file at once; a
// refused name thus leaves the old content in place.
bool NamedValueStore::WriteFile(const std::string& path, std::string& error) const
{
    // Such a name would not read back as itself.
    for (const auto& entry : m_values)
    {
        const std::u16string& key = entry.first;
        if (key.empty() || key.find(u" = ") != std::u16string::npos ||
            key.find_first_of(u"\r\n") != std::u16string::npos || key.front() == u'#')
        {
            error = path + ": the name \"" + Utf16ToUtf8(key) +
                    "\" cannot be saved (empty, or with \" = \", a line break or a leading #)";
            return false;
        }
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
    {
        error = path + ": cannot write: " + std::strerror(errno);
        return false;
    }
    std::string text = ToText();
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // too, since buffered data may reach the disk only then.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        error = path + ": cannot write: " + std::strerror(errno);
    return ok;
}

} // namespace lahost
