// Registry keys read from a registry-editor export: header line, [KEY] sections, @="..." and
// "name"="..." strings with \\ and \" escapes, dword:XXXXXXXX values; UTF-8 or UTF-16 with a
// byte-order mark; LF or CRLF. The file is parsed on every open: it is small and may change between
// tests. A text given in memory is parsed once, when it is given.

#include "platform/registry.h"
#include "platform/unicode.h"
#include "platform/wcrt.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{
struct Value
{
    DWORD type;
    std::vector<BYTE> data;
};

// Upper-cased name to value; "" is the default value. Looked up by views, so that a query
// builds no string.
using Values = std::map<std::u16string, Value, std::less<>>;

struct Key
{
    std::u16string path; // upper-cased full path, e.g. HKEY_CLASSES_ROOT\CLSID\{...}
    // Shared with the keys opened on it: an open key keeps its values even after the text that
    // gave them is replaced.
    std::shared_ptr<Values> values;
};

// Through a block on the stack: a string's per-unit append and fill cost more than the
// upper-casing.
void AppendUpper(std::u16string& out, std::u16string_view s)
{
    char16_t block[128];
    while (!s.empty())
    {
        const size_t n = std::min(s.size(), std::size(block));
        for (size_t i = 0; i < n; ++i)
            block[i] = towupper(s[i]);
        out.append(block, n);
        s.remove_prefix(n);
    }
}

std::u16string Upper(std::u16string_view s)
{
    std::u16string out;
    AppendUpper(out, s);
    return out;
}

const char16_t* RootName(HKEY root)
{
    if (root == HKEY_CLASSES_ROOT)
        return u"HKEY_CLASSES_ROOT";
    if (root == HKEY_CURRENT_USER)
        return u"HKEY_CURRENT_USER";
    if (root == HKEY_LOCAL_MACHINE)
        return u"HKEY_LOCAL_MACHINE";
    return nullptr;
}

bool IsRoot(HKEY key)
{
    return RootName(key) != nullptr;
}

std::optional<std::string> ReadFile(const std::string& file, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        error = "cannot open the file";
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::u16string DecodeText(std::string_view raw)
{
    if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF &&
        static_cast<unsigned char>(raw[1]) == 0xFE)
    {
        std::u16string text;
        const size_t units = (raw.size() - 2) / 2;
        text.reserve(units);
        const auto* p = reinterpret_cast<const unsigned char*>(raw.data()) + 2;
        char16_t block[256];
        for (size_t k = 0; k < units;)
        {
            const size_t n = std::min(units - k, std::size(block));
            for (size_t j = 0; j < n; ++j, ++k)
                block[j] = static_cast<char16_t>(p[2 * k] | (p[2 * k + 1] << 8));
            text.append(block, n);
        }
        return text;
    }
    if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0)
        raw.remove_prefix(3);
    return Utf8ToUtf16(raw);
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(std::u16string_view text, size_t& pos, std::u16string& out)
{
    ++pos;
    out.clear();
    while (pos < text.size())
    {
        // Characters up to the next quote or backslash go in at once.
        size_t plain = pos;
        while (plain < text.size() && text[plain] != u'"' && text[plain] != u'\\')
            ++plain;
        out.append(text.data() + pos, plain - pos);
        pos = plain;
        if (pos == text.size())
            break;
        char16_t c = text[pos++];
        if (c == u'"')
            return true;
        if (pos < text.size() && (text[pos] == u'\\' || text[pos] == u'"'))
            c = text[pos++];
        out += c;
    }
    return false;
}

// The keys of a whole export; on an error, errorLine is the line it is on (from 1).
bool Parse(std::string_view bytes, std::vector<Key>& keys, std::string& error, int& errorLine)
{
    const std::u16string decoded = DecodeText(bytes);
    const std::u16string_view text = decoded;
    errorLine = 0;
    std::vector<std::u16string_view> lines;
    for (size_t start = 0; start < text.size();)
    {
        const size_t end = std::min(text.find(u'\n', start), text.size());
        std::u16string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        // A last line without its line end counts only when it holds something.
        if (end < text.size() || !line.empty())
            lines.push_back(line);
        start = end + 1;
    }
    size_t first = 0;
    while (first < lines.size() && lines[first].empty())
        ++first;
    if (first == lines.size() ||
        (lines[first] != u"Windows Registry Editor Version 5.00" && lines[first] != u"REGEDIT4"))
    {
        error = "missing header \"Windows Registry Editor Version 5.00\"";
        errorLine = static_cast<int>(first + 1);
        return false;
    }
    Key* current = nullptr;
    std::u16string name, s; // kept from line to line
    for (size_t i = first + 1; i < lines.size(); ++i)
    {
        const std::u16string_view line = lines[i];
        errorLine = static_cast<int>(i + 1);
        if (line.empty() || line[0] == u';')
            continue;
        if (line[0] == u'[')
        {
            if (line.back() != u']' || line.size() < 3)
            {
                error = "unterminated key name";
                return false;
            }
            if (line[1] == u'-')
            {
                current = nullptr; // a deletion: nothing to read
                continue;
            }
            keys.push_back({Upper(line.substr(1, line.size() - 2)), std::make_shared<Values>()});
            current = &keys.back();
            continue;
        }
        if (!current)
        {
            error = "value outside a key";
            return false;
        }
        size_t pos = 0;
        name.clear();
        if (line[0] == u'@')
        {
            pos = 1;
        }
        else if (line[0] == u'"')
        {
            if (!ReadQuoted(line, pos, name))
            {
                error = "unterminated value name";
                return false;
            }
        }
        else
        {
            error = "expected @ or a quoted value name";
            return false;
        }
        if (pos >= line.size() || line[pos] != u'=')
        {
            error = "expected = after the value name";
            return false;
        }
        ++pos;
        Value value;
        if (pos < line.size() && line[pos] == u'"')
        {
            if (!ReadQuoted(line, pos, s) || pos != line.size())
            {
                error = "malformed string value";
                return false;
            }
            value.type = REG_SZ;
            s += u'\0';
            value.data.resize(s.size() * 2);
            for (size_t k = 0; k < s.size(); ++k)
            {
                value.data[2 * k] = static_cast<BYTE>(s[k] & 0xFF);
                value.data[2 * k + 1] = static_cast<BYTE>(s[k] >> 8);
            }
        }
        else if (line.compare(pos, 6, u"dword:") == 0)
        {
            // One to eight hex digits: no sign, blanks or 0x, which a number parser would take.
            DWORD v = 0;
            bool ok = line.size() > pos + 6 && line.size() <= pos + 14;
            for (size_t k = pos + 6; ok && k < line.size(); ++k)
            {
                ok = iswxdigit(line[k]) != 0;
                v = (v << 4) |
                    static_cast<DWORD>(line[k] <= u'9' ? line[k] - u'0' : (line[k] | 0x20) - u'a' + 10);
            }
            if (!ok)
            {
                error = "malformed dword value";
                return false;
            }
            value.type = REG_DWORD;
            value.data = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                          static_cast<BYTE>(v >> 24)};
        }
        else if (line.compare(pos, 1, u"-") == 0)
        {
            continue;
        }
        else
        {
            // Other kinds (hex:...) are not needed; skip them, continuation lines included.
            while (!lines[i].empty() && lines[i].back() == u'\\' && i + 1 < lines.size())
                ++i;
            continue;
        }
        (*current->values)[Upper(name)] = std::move(value);
    }
    return true;
}

struct OpenKey
{
    std::u16string path;
    // Every key of the path in the order the text gives them: a later one's value wins.
    std::vector<std::shared_ptr<const Values>> values;
};

// A registry given as text: parsed once, and read in place of the file while it is set.
struct TextRegistry
{
    bool set = false;
    std::vector<Key> keys; // empty when the text did not parse
};
TextRegistry g_text;

// Keys of QX_REGISTRY's file, read on every open; a file that does not read whole says why.
bool ReadRegistryFile(std::vector<Key>& keys)
{
    const char* file = std::getenv("QX_REGISTRY");
    if (!file || !*file)
        return false;
    std::string error;
    int line = 0;
    std::optional<std::string> bytes = ReadFile(file, error);
    if (bytes && Parse(*bytes, keys, error, line))
        return true;
    if (line > 0)
        std::fprintf(stderr, "registry: %s:%d: %s\n", file, line, error.c_str());
    else
        std::fprintf(stderr, "registry: %s: %s\n", file, error.c_str());
    return false;
}
} // namespace

bool QxRegistrySetText(const void* bytes, size_t size, std::string* error)
{
    g_text.keys.clear();
    g_text.set = bytes != nullptr;
    if (!bytes)
        return true;
    std::string why;
    int line = 0;
    if (Parse(std::string_view(static_cast<const char*>(bytes), size), g_text.keys, why, line))
        return true;
    g_text.keys.clear();
    if (error)
        *error = std::to_string(line) + ": " + why;
    return false;
}

LONG RegOpenKeyExW(HKEY key, const WCHAR* subKey, DWORD, REGSAM, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    std::u16string_view base;
    if (IsRoot(key))
        base = RootName(key);
    else if (key)
        base = reinterpret_cast<OpenKey*>(key)->path;
    else
        return ERROR_INVALID_HANDLE;
    std::u16string path;
    const std::u16string_view sub = subKey ? std::u16string_view(subKey) : std::u16string_view();
    path.reserve(base.size() + 1 + sub.size());
    AppendUpper(path, base);
    if (!sub.empty())
    {
        path += u'\\';
        AppendUpper(path, sub);
    }

    std::vector<Key> fileKeys;
    if (!g_text.set && !ReadRegistryFile(fileKeys))
        return ERROR_FILE_NOT_FOUND;
    const std::vector<Key>& keys = g_text.set ? g_text.keys : fileKeys;
    bool found = false;
    auto* open = new OpenKey{path, {}};
    for (const Key& k : keys)
    {
        if (k.path == path)
        {
            found = true;
            open->values.push_back(k.values);
        }
        else if (k.path.size() > path.size() && k.path.compare(0, path.size(), path) == 0 &&
                 k.path[path.size()] == u'\\')
        {
            found = true; // a parent of a listed key exists too
        }
    }
    if (!found)
    {
        delete open;
        return ERROR_FILE_NOT_FOUND;
    }
    *result = reinterpret_cast<HKEY>(open);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, const WCHAR* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize)
{
    if (!key || IsRoot(key))
        return ERROR_INVALID_HANDLE;
    const auto* open = reinterpret_cast<const OpenKey*>(key);
    // Names the callers ask for are short: upper-cased on the stack.
    const std::u16string_view asked = valueName ? std::u16string_view(valueName) : std::u16string_view();
    char16_t shortName[64];
    std::u16string longName;
    std::u16string_view name;
    if (asked.size() <= std::size(shortName))
    {
        for (size_t i = 0; i < asked.size(); ++i)
            shortName[i] = towupper(asked[i]);
        name = std::u16string_view(shortName, asked.size());
    }
    else
        name = longName = Upper(asked);
    const Value* found = nullptr;
    for (auto values = open->values.rbegin(); values != open->values.rend() && !found; ++values)
    {
        auto it = (*values)->find(name);
        if (it != (*values)->end())
            found = &it->second;
    }
    if (!found)
        return ERROR_FILE_NOT_FOUND;
    const Value& v = *found;
    if (type)
        *type = v.type;
    DWORD needed = static_cast<DWORD>(v.data.size());
    if (!data)
    {
        if (dataSize)
            *dataSize = needed;
        return ERROR_SUCCESS;
    }
    if (!dataSize)
        return ERROR_INVALID_PARAMETER;
    if (*dataSize < needed)
    {
        *dataSize = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, v.data.data(), needed);
    *dataSize = needed;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    if (!key || IsRoot(key))
        return ERROR_INVALID_HANDLE;
    delete reinterpret_cast<OpenKey*>(key);
    return ERROR_SUCCESS;
}
