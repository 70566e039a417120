// The host's named values: what an add-in saves with its setup, by exact key, one typed value
// each. Both value forms of the add-in reach the same store.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace lahost
{

struct NamedValue
{
    enum class Type
    {
        Bool,
        U32,
        U64,
        String
    };
    Type type = Type::U32;
    uint64_t number = 0; // bool, u32 and u64
    std::u16string text;

    bool operator==(const NamedValue&) const = default;
};

// Keys in the order of std::u16string's own comparison, compared out of line: inline, the code
// unit loop is instantiated (and, in a fuzz build, traced) wherever a map of keys is, and the
// lookups of a restore run it hundreds of times. Takes views, so a lookup needs no string.
struct NamedKeyLess
{
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const;
};

class NamedValueStore
{
public:
    using Map = std::map<std::u16string, NamedValue, NamedKeyLess>;

    void SetBool(const std::u16string& key, bool value);
    void SetU32(const std::u16string& key, uint32_t value);
    void SetU64(const std::u16string& key, uint64_t value);
    void SetString(const std::u16string& key, const std::u16string& value);

    // False when the key is absent or holds a value of another type.
    bool GetBool(std::u16string_view key, bool& value) const;
    bool GetU32(std::u16string_view key, uint32_t& value) const;
    bool GetU64(std::u16string_view key, uint64_t& value) const;
    bool GetString(std::u16string_view key, std::u16string& value) const;

    const NamedValue* Find(std::u16string_view key) const;
    bool Erase(const std::u16string& key) { return m_values.erase(key) != 0; }
    void Clear() { m_values.clear(); }
    size_t Size() const { return m_values.size(); }
    const Map& All() const { return m_values; }

    bool operator==(const NamedValueStore&) const = default;

    // The file form: one value a line, `bool NAME = 0|1`, `u32 NAME = 0x...`, `u64 NAME = 0x...`,
    // `string NAME = "..."` with C escapes. Blank lines and lines starting with # are skipped.
    std::string ToText() const;
    // Replaces the store's contents; on error leaves it empty and says file, line and column.
    bool FromText(std::string_view text, const std::string& displayName, std::string& error);
    bool ReadFile(const std::string& path, std::string& error);
    bool WriteFile(const std::string& path, std::string& error) const;

private:
    Map m_values; // ordered, so saved files are stable
};

} // namespace lahost
