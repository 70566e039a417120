/*
 * Checks a setup document, compares it with the XML an add-in gives back, and edits attribute
 * values in it. m_text is the source and m_parsed is the tree built from it by Parse; element
 * offsets from the tree are used as positions in the text, both to place warnings and to make
 * edits, so the two must change together. CheckDocument looks at the document alone, CompareWith
 * walks it beside the answer, and both report through Warn. ApplySets rewrites the text itself,
 * which keeps the layout and comments around each edited value.
 */
#include "host/setup_check.h"

#include <platform/unicode.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <strings.h>
#include <sys/stat.h>

namespace lahost
{

namespace
{

// The elements and attributes that name an image file the add-in loads.
struct ImageFileAttribute
{
    const char* element;
    const char* attribute;
};
const ImageFileAttribute kImageFiles[] = {{"ImageFile", "Filename"}};
const char16_t* const kImageFileKey = u"KepImageFileName";

std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

// Why pugixml stopped, in the words of someone reading the document.
std::string Problem(const pugi::xml_parse_result& result)
{
    switch (result.status)
    {
    case pugi::status_unrecognized_tag:
        return "a tag is malformed";
    case pugi::status_bad_pi:
        return "a processing instruction or declaration is malformed";
    case pugi::status_bad_comment:
        return "a comment is malformed or not closed";
    case pugi::status_bad_cdata:
        return "a CDATA section is malformed";
    case pugi::status_bad_doctype:
        return "a document type declaration is malformed";
    case pugi::status_bad_pcdata:
        return "text between the elements is malformed";
    case pugi::status_bad_start_element:
        return "a start tag is malformed (is a quote, a space or a > missing?)";
    case pugi::status_bad_attribute:
        return "an attribute is malformed (is its value quoted?)";
    case pugi::status_bad_end_element:
        return "an end tag is malformed";
    case pugi::status_end_element_mismatch:
        return "an end tag does not match the open element, or the document ends before it";
    case pugi::status_no_document_element:
        return "the document has no element";
    // What remains is not about the document's syntax, such as running out of memory, and keeps
    // pugixml's own wording.
    default:
        return result.description();
    }
}

bool IsRadixDigit(char c, int base)
{
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : 99;
    return d < base;
}

// A number as the setup documents write it, whatever its radix: b0101, o17, d-3, u42, h1F, 0x1F
// or plain decimal. The sign apart, so that -1 and hFFFFFFFF stay different values.
struct Number
{
    bool negative = false;
    unsigned __int128 magnitude = 0;
    // Compares sign and magnitude, which is why ParseNumber must drop the sign of a zero.
    bool operator==(const Number&) const = default;
};

// Gives nothing for text that is not wholly a number. The forms h1F, 0x1F, u31 and 31 all give
// magnitude 31. A minus sign is accepted only in plain decimal and after d.
std::optional<Number> ParseNumber(std::string_view text)
{
    int base = 10;
    bool signedForm = true;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        base = 16, signedForm = false, text.remove_prefix(2);
    else if (!text.empty() && std::strchr("bodhu", text[0]) && text[0] != 0)
    {
        // The test for a null character above is needed because strchr also finds the terminator
        // of its own string.
        base = text[0] == 'b' ? 2 : text[0] == 'o' ? 8 : text[0] == 'h' ? 16 : 10;
        signedForm = text[0] == 'd';
        text.remove_prefix(1);
    }
    Number n;
    if (signedForm && !text.empty() && text[0] == '-')
        n.negative = true, text.remove_prefix(1);
    // A lone prefix or sign, such as "d" or "-", is no number.
    if (text.empty())
        return std::nullopt;
    // The limit is 2^124 - 1. A magnitude up to it, times 16 plus 15, comes to at most 2^128 - 1,
    // so the next step cannot overflow in any of the radixes.
    const unsigned __int128 limit = ~static_cast<unsigned __int128>(0) / 16;
    for (char c : text)
    {
        if (!IsRadixDigit(c, base) || n.magnitude > limit)
            return std::nullopt; // no setting is that wide: compared as text
        // Setting bit 0x20 turns an upper-case letter into lower case, so 'F' and 'f' both give
        // 15.
        int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        n.magnitude = n.magnitude * unsigned(base) + unsigned(d);
    }
    // Makes -0 equal to 0.
    if (n.magnitude == 0)
        n.negative = false;
    return n;
}

// Knows only T, On, F and Off, in any letter case. Words such as "True" give nothing and are then
// compared as text.
std::optional<bool> ParseTruth(std::string_view text)
{
    auto is = [&](const char* word)
    { return text.size() == std::strlen(word) && strncasecmp(text.data(), word, text.size()) == 0; };
    if (is("T") || is("On"))
        return true;
    if (is("F") || is("Off"))
        return false;
    return std::nullopt;
}

// Both sides must read as the same sort of value: h10 equals 16, and On equals t, but 1 does not
// equal On. Text that is neither a number nor a truth value must match exactly, letter case
// included.
bool SameValue(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    if (auto x = ParseNumber(a), y = ParseNumber(b); x && y)
        return *x == *y;
    if (auto x = ParseTruth(a), y = ParseTruth(b); x && y)
        return *x == *y;
    return false;
}

std::string Describe(const std::string& context, const std::string& self)
{
    return context.empty() ? self : context + " " + self;
}

} // namespace

// The tree and the parse result are replaced together, so the result always speaks of the tree
// beside it.
struct SetupCheck::Parsed
{
    pugi::xml_document document;
    pugi::xml_parse_result result;
};

SetupCheck::SetupCheck(std::string displayName, std::string text)
    : m_name(std::move(displayName)), m_text(std::move(text))
{
    Parse();
}

// Defined here because destroying what m_parsed owns needs the complete Parsed type.
SetupCheck::~SetupCheck() = default;

// Replaces the whole tree, so nodes taken from the earlier one must not be used afterwards. The
// encoding is fixed to keep pugixml from guessing another and converting the text, which would
// shift its offsets away from those of m_text.
void SetupCheck::Parse()
{
    m_parsed = std::make_unique<Parsed>();
    m_parsed->result = m_parsed->document.load_buffer(m_text.data(), m_text.size(), pugi::parse_default,
                                                      pugi::encoding_utf8);
}

namespace
{

// pugixml places an element at its name; people look for its '<'.
size_t TagOffset(const pugi::xml_node& element)
{
    // An element whose name is at offset 1 has its '<' at 0. pugixml gives a negative offset when
    // it has none, and that becomes 0 as well.
    ptrdiff_t at = element.offset_debug();
    return at > 0 ? size_t(at - 1) : 0;
}

} // namespace

void SetupCheck::Warn(size_t offset, bool withColumn, const std::string& what)
{
    offset = std::min(offset, m_text.size());
    size_t line =
        1 + static_cast<size_t>(std::count(m_text.begin(), m_text.begin() + ptrdiff_t(offset), '\n'));
    size_t lineStart = m_text.rfind('\n', offset == 0 ? std::string::npos : offset - 1);
    size_t column = offset - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
    m_warnings.push_back(m_name + ":" + std::to_string(line) +
                         (withColumn ? ":" + std::to_string(column) : "") + ": warning: " + what);
}

void SetupCheck::CheckDocument()
{
    const pugi::xml_parse_result& result = m_parsed->result;
    // After a failed parse the tree is at best partial, so nothing further is checked.
    if (!result)
    {
        Warn(size_t(result.offset), true, "the setup is not well-formed XML: " + Problem(result));
        return;
    }
    // What pugixml lets pass but XML does not: a second root, an attribute given twice.
    size_t roots = 0;
    for (pugi::xml_node node : m_parsed->document.children())
    {
        // The type is tested first so that comments and declarations are not counted. Comparing
        // with exactly 2 gives one warning however many roots follow.
        if (node.type() == pugi::node_element && ++roots == 2)
            Warn(TagOffset(node), true, "the setup is not well-formed XML: a second root element");
    }
    // Checks the first root only; the elements under a second one are not visited.
    CheckElements(m_parsed->document.document_element());
}

void SetupCheck::CheckElements(const pugi::xml_node& element)
{
    std::vector<std::string> names;
    for (pugi::xml_attribute a : element.attributes())
    {
        // Each repeat is reported, so an attribute given three times brings two warnings.
        if (std::find(names.begin(), names.end(), a.name()) != names.end())
            Warn(TagOffset(element), true,
                 "the setup is not well-formed XML: " + std::string(element.name()) + " has two attributes " +
                     a.name());
        names.push_back(a.name());
    }
    for (const ImageFileAttribute& image : kImageFiles)
    {
        // An absent attribute reads as an empty string in pugixml, so an element without a file
        // name brings no warning.
        std::string path = element.attribute(image.attribute).value();
        struct stat st;
        if (std::strcmp(element.name(), image.element) == 0 && !path.empty() && stat(path.c_str(), &st) != 0)
            Warn(TagOffset(element), false, "the image file " + path + " does not exist");
    }
    for (pugi::xml_node child : element.children(/* elements only */))
    {
        if (child.type() == pugi::node_element)
            CheckElements(child);
    }
}

namespace
{

// The attribute that tells same-named siblings of the answer apart: the first one, when every
// sibling has it with a value of its own (ChipSelect Number, InstDataRegion Region).
std::string KeyOf(const std::vector<pugi::xml_node>& siblings)
{
    // A lone element needs no key. Two siblings with Number 0 and 1 give "Number"; if both had 0,
    // the result would be empty and the caller would pair them by position.
    if (siblings.size() < 2 || !siblings[0].first_attribute())
        return "";
    std::string key = siblings[0].first_attribute().name();
    std::vector<std::string> values;
    for (const pugi::xml_node& s : siblings)
    {
        // Values are compared as text here, so "1" and "h1" count as different.
        pugi::xml_attribute a = s.attribute(key.c_str());
        if (!a || std::find(values.begin(), values.end(), a.value()) != values.end())
            return "";
        values.push_back(a.value());
    }
    return key;
}

// Keeps document order, which pairing by position relies on.
std::vector<pugi::xml_node> Children(const pugi::xml_node& parent, const char* name)
{
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c : parent.children(name))
        out.push_back(c);
    return out;
}

} // namespace

// Pairs each child element of mine with one of theirs: by key attribute if there is one, else with
// the sole candidate, else by position. It then compares attributes and descends into the pair.
// Only what mine contains is reported; elements or attributes found just in theirs pass silently.
void SetupCheck::CompareChildren(const pugi::xml_node& mine, const pugi::xml_node& theirs,
                                 const std::string& context)
{
    std::map<std::string, size_t> positions; // of each name among mine
    for (pugi::xml_node child : mine.children())
    {
        if (child.type() != pugi::node_element)
            continue;
        // The zero-based place among same-named siblings, counted for keyed children too, so that
        // a later one without the key still has its right position.
        size_t position = positions[child.name()]++;
        std::vector<pugi::xml_node> candidates = Children(theirs, child.name());
        std::string key = KeyOf(candidates);
        // Stays null when the candidates have no key or this child does not carry it; the child is
        // then matched by the other rules.
        pugi::xml_attribute keyed = key.empty() ? pugi::xml_attribute() : child.attribute(key.c_str());
        std::string self = child.name();
        pugi::xml_node match;
        if (keyed)
        {
            self += " " + key + "=" + Quote(keyed.value());
            for (const pugi::xml_node& c : candidates)
            {
                // There is no break, so if several keys are equal in value, the last one is taken.
                if (SameValue(c.attribute(key.c_str()).value(), keyed.value()))
                    match = c;
            }
        }
        else if (candidates.size() == 1)
            match = candidates[0]; // the add-in has one: every one of ours meant it
        else
        {
            // Shown counting from one: the second of several is "[2]". A name without candidates
            // gets no number.
            if (candidates.size() > 1)
                self += "[" + std::to_string(position + 1) + "]";
            if (position < candidates.size())
                match = candidates[position];
        }
        std::string described = Describe(context, self);
        if (!match)
        {
            // The descendants are not visited, so an element that was not taken brings one warning
            // and not one for each thing inside it.
            Warn(TagOffset(child), false, described + " was not taken; the add-in has no such element");
            continue;
        }
        for (pugi::xml_attribute a : child.attributes())
        {
            // The key was already matched by value when the pair was chosen.
            if (keyed && std::strcmp(a.name(), key.c_str()) == 0)
                continue;
            std::string what = described + " " + a.name() + "=" + Quote(a.value()) + " was not taken; ";
            pugi::xml_attribute held = match.attribute(a.name());
            if (!held)
                Warn(TagOffset(child), false, what + "the add-in has no such attribute");
            else if (!SameValue(a.value(), held.value()))
                Warn(TagOffset(child), false, what + "the add-in holds " + Quote(held.value()));
        }
        // Sections (unkeyed, alone) need not be named: the example's "ChipSelect Number='0'".
        CompareChildren(child, match, keyed || candidates.size() > 1 ? described : context);
    }
}

void SetupCheck::CompareWith(const std::string& answer)
{
    if (!m_parsed->result)
        return; // the well-formedness warning said it
    pugi::xml_document held;
    if (!held.load_buffer(answer.data(), answer.size(), pugi::parse_default, pugi::encoding_utf8))
        return; // the add-in's own answer is not ours to judge
    pugi::xml_node mine = m_parsed->document.document_element(), theirs = held.document_element();
    // With different roots nothing below could be paired sensibly, so a single warning stands for
    // the whole document.
    if (std::strcmp(mine.name(), theirs.name()) != 0)
    {
        Warn(TagOffset(mine), false,
             std::string(mine.name()) + " was not taken; the add-in's setup is " + theirs.name());
        return;
    }
    // The root's own attributes are no setting of the add-ins'.
    CompareChildren(mine, theirs, "");
}

namespace
{

// "//ChipSelect[@Number='0']/@ColumnBits=10": the first = outside brackets and quotes.
bool SplitSet(const std::string& set, std::string& xpath, std::string& value)
{
    // In the example above, the = after @Number is at depth 1 and is passed over; the split falls
    // before 10. An = that ends !=, <= or >= does not split either. The value may contain further
    // = signs or be empty, but the XPath may not be.
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < set.size(); ++i)
    {
        char c = set[i];
        // Inside quotes only the same quote character ends the string, so brackets and = signs
        // there have no effect.
        if (quote)
            quote = c == quote ? 0 : quote;
        else if (c == '\'' || c == '"')
            quote = c;
        else if (c == '[' || c == '(')
            ++depth;
        else if (c == ']' || c == ')')
            --depth;
        else if (c == '=' && depth <= 0 && i > 0 && set[i - 1] != '!' && set[i - 1] != '<' &&
                 set[i - 1] != '>')
        {
            xpath = set.substr(0, i);
            value = set.substr(i + 1);
            return !xpath.empty();
        }
    }
    return false;
}

// Escapes only the quote that encloses the value, as the other kind may stand in it unchanged.
// Every ampersand is escaped, so a value that already holds an entity is kept as literal
// characters.
std::string Escaped(const std::string& value, char quote)
{
    std::string out;
    for (char c : value)
    {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == quote)
            out += quote == '\'' ? "&apos;" : "&quot;";
        else
            out += c;
    }
    return out;
}

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The value of attribute name in the start tag at offset: [begin, end) and its quote.
bool FindAttributeValue(const std::string& text, size_t offset, const std::string& name, size_t& begin,
                        size_t& end, char& quote)
{
    // The text is scanned because pugixml gives offsets for nodes but not for attributes. In <A
    // B='10'> with offset 0, the search for B finds its quote at 5 and gives begin 6 and end 8.
    // The range is written only on success.
    size_t i = offset + 1;
    while (i < text.size() && !IsXmlSpace(text[i]) && text[i] != '>' && text[i] != '/')
        ++i; // the element's name
    while (i < text.size())
    {
        while (i < text.size() && IsXmlSpace(text[i]))
            ++i;
        if (i >= text.size() || text[i] == '>' || text[i] == '/')
            return false;
        size_t nameStart = i;
        while (i < text.size() && text[i] != '=' && !IsXmlSpace(text[i]))
            ++i;
        std::string attribute = text.substr(nameStart, i - nameStart);
        while (i < text.size() && (IsXmlSpace(text[i]) || text[i] == '='))
            ++i;
        if (i >= text.size() || (text[i] != '\'' && text[i] != '"'))
            return false;
        quote = text[i];
        size_t close = text.find(quote, i + 1);
        if (close == std::string::npos)
            return false;
        if (attribute == name)
        {
            begin = i + 1;
            end = close;
            return true;
        }
        // Jumps over the whole value, so that a '>' or something like an attribute inside it is
        // not taken for part of the tag.
        i = close + 1;
    }
    return false;
}

} // namespace

// Applies the sets in order, each to the result of the one before. It stops at the first that
// fails: that one changes nothing, but the earlier ones stay applied.
bool SetupCheck::ApplySets(const std::vector<std::string>& sets, std::string& error)
{
    struct Edit
    {
        size_t begin, end;
        std::string value;
    };
    for (const std::string& set : sets)
    {
        auto fail = [&](const std::string& what)
        {
            error = "--set \"" + set + "\": " + what;
            return false;
        };
        std::string xpath, value;
        if (!SplitSet(set, xpath, value))
            return fail("write XPATH=VALUE");
        // Tested for each set, because every applied set ends with a new parse.
        if (!m_parsed->result)
            return fail(m_name + " is not well-formed XML, so nothing in it can be selected");
        pugi::xpath_node_set selected;
        try
        {
            // The exception also covers a valid expression that yields no node set, such as a
            // count.
            pugi::xpath_query query(xpath.c_str());
            selected = m_parsed->document.select_nodes(query);
        }
        catch (const pugi::xpath_exception& e)
        {
            return fail(std::string("the XPath does not parse: ") + e.what());
        }
        std::vector<Edit> edits;
        for (const pugi::xpath_node& node : selected)
        {
            // Elements and text the XPath selects are passed over; only attributes have a value to
            // replace here.
            if (!node.attribute())
                continue;
            size_t begin, end;
            char quote;
            // For a selected attribute, parent() is the element that carries it, whose start tag
            // is then searched.
            if (!FindAttributeValue(m_text, TagOffset(node.parent()), node.attribute().name(), begin, end,
                                    quote))
                return fail("the attribute " + std::string(node.attribute().name()) + " is not where " +
                            m_name + " has it");
            // Edits are only gathered here, so a failure on a later node leaves the text untouched
            // by this set.
            edits.push_back(Edit{begin, end, Escaped(value, quote)});
        }
        if (edits.empty())
            return fail("the XPath selects no attribute of " + m_name);
        // From the end back, so that the offsets before each edit stay true.
        std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin > b.begin; });
        for (const Edit& e : edits)
            m_text.replace(e.begin, e.end - e.begin, e.value);
        // The replaced values may differ in length, so the tree and its offsets must be rebuilt
        // before the next set selects anything.
        Parse();
    }
    return true;
}

// An empty result means there is nothing to warn of: the store has no such key, the path is empty,
// or the file is there. The path comes from the store and not from a document, so the warning
// names no line.
std::string CheckRestoredImageFile(const NamedValueStore& store, const std::string& displayName)
{
    std::u16string path;
    struct stat st;
    if (!store.GetString(kImageFileKey, path) || path.empty() || stat(Utf16ToUtf8(path).c_str(), &st) == 0)
        return "";
    return displayName + ": warning: the image file " + Utf16ToUtf8(path) + " (" +
           Utf16ToUtf8(kImageFileKey) + ") does not exist";
}

} // namespace lahost
