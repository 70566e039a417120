// The host's setup: construction from a capture and options, menu items, symbols, messages, and
// the labels and menu items saved beside the add-in's named values.
#include "host/host.h"

#include "host/progress.h"

#include <platform/unicode.h>

#include <cinttypes>
#include <cstdio>

namespace lahost
{

namespace
{

// Writes upper-case digits without a 0x prefix, as RestoreHostSetup reads them back. Sixteen
// digits and the closing zero fit in buf.
std::string Hex(uint64_t v)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%" PRIX64, v);
    return buf;
}

} // namespace

// Members are set in the order the class declares them, so m_options and m_capture must be
// declared before the members computed from them. The state count is taken from m_capture because
// the parameter has been moved from by then.
Host::Host(Capture capture, HostOptions options)
    : m_system(MakeSystem(*this)), m_system2(MakeSystem2(*this)), m_options(std::move(options)),
      m_capture(std::move(capture)), m_hasCapture(true), m_states(m_capture.StateCount()),
      m_extraLines(m_states, 0), m_progress(std::make_unique<ProgressBar>(m_options.progress)),
      m_addInProgress(std::make_unique<ProgressBar>(m_options.progress))
{
}

// Starts from an empty capture of 0 states. Clearing m_hasCapture lets AttachInput and
// RestoreHostSetup add a column for a name they do not find.
Host::Host(HostOptions options) : Host(Capture{}, std::move(options))
{
    m_hasCapture = false;
}

// Defined here, where host/progress.h is included, because unique_ptr needs the complete
// ProgressBar type to delete it.
Host::~Host() = default;

// Handles are positions counted from 1, and 0 means no such item. Of two equal items, the first is
// found.
DWORD Host::MenuHandle(std::u16string_view item) const
{
    for (size_t i = 0; i < m_menuItems.size(); ++i)
        if (m_menuItems[i] == item)
            return static_cast<DWORD>(i + 1);
    return 0;
}

std::vector<std::u16string> Host::SymbolNames(DWORD handle, uint64_t value) const
{
    // A symbol's value is its second word; the value holds it when it has all of its bits.
    std::vector<std::u16string> names;
    for (const auto& s : m_symbols)
    {
        uint64_t bits = s.words[1];
        // With bits 6, the value 7 matches and the value 4 does not. A symbol with no bits is left
        // out, since every value would match it.
        if (s.label == handle && !s.name.empty() && bits != 0 && (value & bits) == bits)
            names.push_back(s.name);
    }
    return names;
}

void Host::ShowMessage(DWORD kind, const std::u16string& text)
{
    if (!m_options.messageStream)
        return;
    const char* prefix = kind == 1 ? "error: " : kind == 2 ? "warning: " : "note: ";
    if (m_options.messageStream == stderr)
    {
        m_progress->Interrupt();
        m_addInProgress->Interrupt();
    }
    std::string line = std::string(prefix) + Utf16ToUtf8(text) + "\n";
    std::fputs(line.c_str(), m_options.messageStream);
    std::fflush(m_options.messageStream);
}

// Released labels are saved too, so the numbers have no gaps: RestoreHostSetup stops at the first
// missing one, and symbols refer to labels by these numbers.
void Host::SaveHostSetup(NamedValueStore& store) const
{
    // Indexed by LabelKind, so the order must follow the enum's values. The name comes after the
    // prefix and runs to the end, so it may hold spaces.
    static const char16_t* const kKinds[] = {u"input ", u"value ", u"text "};
    for (const auto& l : m_labels)
        store.SetString(u"lahost.label." + Utf8ToUtf16(std::to_string(l.handle)),
                        kKinds[static_cast<int>(l.kind)] + l.name);
    for (size_t i = 0; i < m_menuItems.size(); ++i)
        store.SetString(u"lahost.menu." + Utf8ToUtf16(std::to_string(i + 1)), m_menuItems[i]);
    for (size_t i = 0; i < m_symbols.size(); ++i)
    {
        const LabelSymbol& s = m_symbols[i];
        std::string head = std::to_string(s.label) + " " + Hex(s.word) + " " + Hex(s.words[0]) + " " +
                           Hex(s.words[1]) + " " + Hex(s.words[2]) + " " + Hex(s.words[3]) + " ";
        store.SetString(u"lahost.symbol." + Utf8ToUtf16(std::to_string(i + 1)), Utf8ToUtf16(head) + s.name);
    }
}

// Adds labels in their saved order, so that on a host without labels each gets its old handle and
// the symbols still point at the right ones. Entries are erased as they are read, and a failure
// does not put them back.
bool Host::RestoreHostSetup(NamedValueStore& store, std::string& error)
{
    auto take = [&](const std::string& key, std::u16string& value)
    {
        std::u16string k = Utf8ToUtf16(key);
        if (!store.GetString(k, value))
            return false;
        store.Erase(k);
        return true;
    };
    std::u16string v;
    for (unsigned n = 1; take("lahost.label." + std::to_string(n), v); ++n)
    {
        LabelKind kind;
        std::u16string name;
        if (v.rfind(u"input ", 0) == 0)
            kind = LabelKind::Input, name = v.substr(6);
        else if (v.rfind(u"value ", 0) == 0)
            kind = LabelKind::Value, name = v.substr(6);
        else if (v.rfind(u"text ", 0) == 0)
            kind = LabelKind::Text, name = v.substr(5);
        else
        {
            error = "lahost.label." + std::to_string(n) + ": \"" + Utf16ToUtf8(v) + "\" is not a saved label";
            return false;
        }
        if (kind == LabelKind::Input)
        {
            // The entry holds the name but no column number, so the column is looked up afresh in
            // the present capture.
            int column = m_capture.FindColumn(name);
            if (column < 0 && !m_hasCapture)
                column = m_capture.AddEmptyColumn(name, 32);
            if (column < 0)
            {
                error =
                    "the saved setup uses the label \"" + Utf16ToUtf8(name) + "\", which the capture lacks";
                return false;
            }
            AddLabel(name, kind, m_capture.Columns()[size_t(column)].Channels(), column);
        }
        else
            AddLabel(name, kind, 32, -1);
    }
    for (unsigned n = 1; take("lahost.menu." + std::to_string(n), v); ++n)
        m_menuItems.push_back(v);
    for (unsigned n = 1; take("lahost.symbol." + std::to_string(n), v); ++n)
    {
        std::string text = Utf16ToUtf8(v);
        unsigned long label = 0;
        unsigned long long word = 0, w[4] = {};
        int used = 0;
        // sscanf does not count %n, so a full match returns 6, and used is where the name starts.
        // For "3 10 1 6 0 0 READ" used is 13, which leaves READ. It stays 0 if the scan stops
        // before that point.
        if (std::sscanf(text.c_str(), "%lu %llX %llX %llX %llX %llX %n", &label, &word, &w[0], &w[1], &w[2],
                        &w[3], &used) < 6 ||
            used == 0)
        {
            error = "lahost.symbol." + std::to_string(n) + ": \"" + text + "\" is not a saved symbol";
            return false;
        }
        m_symbols.push_back(LabelSymbol{static_cast<DWORD>(label),
                                        Utf8ToUtf16(text.substr(size_t(used))),
                                        static_cast<DWORD>(word),
                                        {w[0], w[1], w[2], w[3]}});
    }
    return true;
}

} // namespace lahost
