// The script reader: dialog actions from text, one a line, for lahost's menu command and for
// tests that drive the dialogs.
#pragma once

#include <platform/afxdlg.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Parses one script line; false with a reason for a line that is no action.
bool QxParseDialogAction(std::string_view line, QxDialogAction& action, std::string& error);

// Actions from script lines (one a line; blank lines and lines beginning with '#' skipped),
// or, between them, code that a test runs with the dialogs open.
class QxScriptDialogDriver : public IQxDialogDriver
{
public:
    // Reads lines from the stream as they are needed (a person may be typing them).
    explicit QxScriptDialogDriver(std::FILE* stream);
    explicit QxScriptDialogDriver(std::string_view script = {});
    void AddLines(std::string_view script);
    void AddStep(std::function<void()> step);
    bool NextAction(QxDialogAction& action) override;
    void OnMessageBox(const CString& caption, const CString& text) override;
    void OnShow(const std::string& listing) override;
    void OnNote(const std::string& text) override;

    // Printing: messages and notes to standard error, show to standard output.
    bool echo = true;
    std::vector<std::string> messages; // "CAPTION: TEXT"
    std::vector<std::string> shows;
    std::vector<std::string> notes;

private:
    // A line of the script (its place in m_script), or code (its place in m_code plus one).
    // The code stands apart: a fuzzed script has thousands of lines and no code.
    struct Step
    {
        size_t start = 0, length = 0;
        size_t code = 0;
    };
    std::string m_script;
    std::vector<Step> m_steps;
    std::vector<std::function<void()>> m_code;
    // The reason a line is no action, its storage kept from line to line.
    std::string m_error;
    size_t m_next = 0;
    std::FILE* m_stream = nullptr;
    std::string m_streamLine;
};
