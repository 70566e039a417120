// What lahost tells the user about a setup document: the add-ins take what they understand and
// say nothing of the rest, so the host reads the document itself, compares it with what the
// add-in holds afterwards, and warns. None of this changes the text the add-in receives.
#pragma once

#include "host/named_values.h"

#include <memory>
#include <string>
#include <vector>

namespace pugi
{
class xml_node;
}

namespace lahost
{

class SetupCheck
{
public:
    // displayName stands for the document in warnings ("setup.xml", or "GetAllSetup").
    SetupCheck(std::string displayName, std::string text);
    ~SetupCheck();
    SetupCheck(const SetupCheck&) = delete;
    SetupCheck& operator=(const SetupCheck&) = delete;

    // Not well-formed, or naming image files that do not exist: warnings with line and column.
    void CheckDocument();
    // --set XPATH=VALUE: sets the attributes the XPath selects, in the text itself, so that the
    // rest stays as written. False with a message naming the option.
    bool ApplySets(const std::vector<std::string>& sets, std::string& error);
    // The text to hand to the add-in: the file's own, unless --set edited it.
    const std::string& Text() const { return m_text; }
    // Every element and attribute of the document that the add-in's answer lacks or holds with
    // another value gets a warning.
    void CompareWith(const std::string& answer);

    const std::vector<std::string>& Warnings() const { return m_warnings; }

private:
    struct Parsed;
    void Parse();
    void CheckElements(const pugi::xml_node& element);
    void CompareChildren(const pugi::xml_node& mine, const pugi::xml_node& theirs,
                         const std::string& context);
    void Warn(size_t offset, bool withColumn, const std::string& what);

    std::string m_name;
    std::string m_text;
    std::unique_ptr<Parsed> m_parsed;
    std::vector<std::string> m_warnings;
};

// The image file that restored named values name, when it does not exist: a warning, or empty.
std::string CheckRestoredImageFile(const NamedValueStore& store, const std::string& displayName);

} // namespace lahost
