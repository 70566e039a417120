/*
 * Turns script text into dialog actions and hands them out one at a time. NextAction takes the
 * queued steps first, in the order they were added, and reads the stream only once they run out. A
 * code step is run on the spot, while a text line goes to QxParseDialogAction. A line that does
 * not parse is reported through OnNote and passed over, so a bad line never ends the script.
 */
#include "host/dialog_script.h"

#include <platform/unicode.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace
{
// Writes value only on success. A sign is no digit here, so negative numbers are refused.
bool ParseInt(std::string_view text, int base, int& value)
{
    if (text.empty() || text.size() > 9)
        return false;
    // Nine hexadecimal digits need 36 bits: a number past what an int holds is no number.
    int64_t v = 0;
    for (char c : text)
    {
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : 99;
        // The 99 given to a character that is no digit exceeds both bases in use; a letter such as
        // 'a' is 10 and so fails in base 10 too.
        if (d >= base)
            return false;
        v = v * base + d;
    }
    // In base 16, 7fffffff is the largest number accepted; 80000000 is refused.
    if (v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

// A reason from its pieces, in one allocation: a script of bad lines makes one for each.
void Say(std::string& error, std::initializer_list<std::string_view> pieces)
{
    size_t length = 0;
    for (std::string_view piece : pieces)
        length += piece.size();
    error.clear();
    error.reserve(length);
    for (std::string_view piece : pieces)
        error.append(piece);
}

// Cuts at a single space, so two spaces in a row give an empty word, which no number parses from.
// One trailing space leaves rest empty, just as if it were not there.
std::string_view NextWord(std::string_view& rest)
{
    size_t space = rest.find(' ');
    std::string_view word = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    return word;
}
// The action a verb names: a word is compared only with the verbs of its length, as most
// words of a bad script are no verb at all.
bool VerbKind(std::string_view verb, QxDialogAction::Kind& kind)
{
    struct Verb
    {
        std::string_view name;
        QxDialogAction::Kind kind;
    };
    // The order matters: verbs are grouped by length, and a new one must go into its group and
    // move the later entries of kFirstOfLength up by one.
    static constexpr Verb kVerbs[] = {
        {"ok", QxDialogAction::Ok},         {"key", QxDialogAction::Key},
        {"help", QxDialogAction::Help},     {"show", QxDialogAction::Show},
        {"page", QxDialogAction::Page},     {"type", QxDialogAction::Type},
        {"file", QxDialogAction::File},     {"click", QxDialogAction::Click},
        {"paste", QxDialogAction::Paste},   {"cancel", QxDialogAction::Cancel},
        {"select", QxDialogAction::Select},
    };
    // Where the verbs of each length from 2 to 6 begin in the table, and its end.
    static constexpr size_t kFirstOfLength[] = {0, 1, 2, 7, 9, 11};
    if (verb.size() < 2 || verb.size() > 6)
        return false;
    // For "click", length 5, the bounds are entries 3 and 4 of kFirstOfLength, so only verbs 7 and
    // 8 are compared. Equal lengths are what let memcmp work on text without a terminator.
    for (size_t i = kFirstOfLength[verb.size() - 2]; i < kFirstOfLength[verb.size() - 1]; ++i)
    {
        if (std::memcmp(kVerbs[i].name.data(), verb.data(), verb.size()) == 0)
        {
            kind = kVerbs[i].kind;
            return true;
        }
    }
    return false;
}
} // namespace

// Resets action first and fills it as it goes, so after a failure it may hold a kind and some of
// the numbers. The error is written only on failure. As an example, "key 12 1b" gives kind Key, id
// 12 and number 27.
bool QxParseDialogAction(std::string_view line, QxDialogAction& action, std::string& error)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    std::string_view rest = line;
    std::string_view verb = NextWord(rest);
    action = QxDialogAction();
    auto number = [&](int base, int& out, const char* what)
    {
        std::string_view word = NextWord(rest);
        if (!ParseInt(word, base, out))
        {
            Say(error, {verb, ": \"", word, "\" is not ", what});
            return false;
        }
        return true;
    };
    auto noMore = [&]
    {
        if (rest.empty())
            return true;
        Say(error, {verb, ": unexpected \"", rest, "\""});
        return false;
    };
    QxDialogAction::Kind kind;
    if (!VerbKind(verb, kind))
    {
        Say(error, {"\"", verb, "\" is no action"});
        return false;
    }
    switch (kind)
    {
    case QxDialogAction::Help:
    case QxDialogAction::Show:
    case QxDialogAction::Ok:
    case QxDialogAction::Cancel:
        action.kind = kind;
        return noMore();
    case QxDialogAction::Page:
        action.kind = kind;
        return number(10, action.id, "a page number") && noMore();
    case QxDialogAction::Click:
        action.kind = kind;
        return number(10, action.id, "a control id") && noMore();
    case QxDialogAction::Type:
    case QxDialogAction::Paste:
        action.kind = kind;
        if (!number(10, action.id, "a control id"))
            return false;
        // The text is all that follows the space after the id, with its inner and trailing spaces
        // kept; it may be empty.
        action.text = Utf8ToUtf16(rest);
        return true;
    case QxDialogAction::Key:
        action.kind = kind;
        return number(10, action.id, "a control id") && number(16, action.number, "a key code") && noMore();
    case QxDialogAction::Select:
        action.kind = kind;
        return number(10, action.id, "a control id") && number(10, action.number, "an item number") &&
               noMore();
    // No verb maps to FileCancel; it comes from the line "file cancel". A path spelled exactly
    // "cancel" therefore cannot be given. The rest is taken whole, so paths may contain spaces.
    case QxDialogAction::File:
    case QxDialogAction::FileCancel:
        if (rest.empty())
        {
            error = "file: no path";
            return false;
        }
        action.kind = rest == "cancel" ? QxDialogAction::FileCancel : QxDialogAction::File;
        action.text = Utf8ToUtf16(rest);
        return true;
    }
    return false;
}

QxScriptDialogDriver::QxScriptDialogDriver(std::FILE* stream) : m_stream(stream) {}

QxScriptDialogDriver::QxScriptDialogDriver(std::string_view script)
{
    AddLines(script);
}

void QxScriptDialogDriver::AddLines(std::string_view script)
{
    // One copy of the whole script; the steps name their lines in it.
    size_t start = m_script.size();
    // Steps keep offsets and not views, because a later append may move the storage of m_script.
    m_script.append(script);
    while (start < m_script.size())
    {
        size_t end = m_script.find('\n', start);
        if (end == std::string::npos)
            end = m_script.size();
        // A blank line is no step: the reader would pass over it.
        if (end > start)
            m_steps.push_back({start, end - start, 0});
        start = end + 1;
    }
}

void QxScriptDialogDriver::AddStep(std::function<void()> step)
{
    m_code.push_back(std::move(step));
    // The index is taken after the push and so starts at one, leaving zero to mark a text line.
    m_steps.push_back({0, 0, m_code.size()});
}

// Returns true with a parsed action, or false once the steps and the stream, if there is one, have
// nothing more to give.
bool QxScriptDialogDriver::NextAction(QxDialogAction& action)
{
    while (true)
    {
        std::string_view line;
        if (m_next < m_steps.size())
        {
            // Copied, and m_next advanced, before any code runs: that code may add steps, which
            // can move the vector's storage.
            const Step step = m_steps[m_next++];
            if (step.code)
            {
                // Taken out first: the code may add steps of its own.
                const std::function<void()> code = std::move(m_code[step.code - 1]);
                if (code)
                    code();
                continue;
            }
            line = std::string_view(m_script).substr(step.start, step.length);
        }
        else if (m_stream)
        {
            // A line longer than the buffer is joined from several reads. A last line without a
            // newline still counts, because got is set by any read that succeeds.
            char buf[4096];
            bool got = false;
            m_streamLine.clear();
            while (std::fgets(buf, sizeof buf, m_stream))
            {
                got = true;
                m_streamLine += buf;
                if (!m_streamLine.empty() && m_streamLine.back() == '\n')
                    break;
            }
            if (!got)
                return false;
            line = m_streamLine;
        }
        else
            return false;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        // Indentation is dropped before the test for '#', so an indented comment is skipped as
        // well.
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        if (QxParseDialogAction(line.substr(first), action, m_error))
            return true;
        OnNote(m_error);
    }
}

void QxScriptDialogDriver::OnMessageBox(const CString& caption, const CString& text)
{
    std::string line = Utf16ToUtf8(caption.Str()) + ": " + Utf16ToUtf8(text.Str());
    // Recorded whether or not echo is set, so a caller can inspect the messages without any
    // printing.
    messages.push_back(line);
    if (echo)
        std::fprintf(stderr, "message: %s\n", line.c_str());
}

void QxScriptDialogDriver::OnShow(const std::string& listing)
{
    shows.push_back(listing);
    if (echo)
    {
        // Written by length and without an added newline: the listing is printed exactly as it was
        // recorded.
        std::fwrite(listing.data(), 1, listing.size(), stdout);
        std::fflush(stdout);
    }
}

void QxScriptDialogDriver::OnNote(const std::string& text)
{
    notes.push_back(text);
    if (echo)
        std::fprintf(stderr, "lahost: %s\n", text.c_str());
}
