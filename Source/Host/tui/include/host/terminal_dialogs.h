// lahost's dialogs on the terminal: a dialog driver that draws the open sheet and dialogs on the
// terminal and turns a person's keys into the same actions a script names.
#pragma once

#include <platform/afxdlg.h>

#include <memory>
#include <string>

namespace lahost
{

class TerminalDialogs : public IQxDialogDriver
{
public:
    // None, with the reason, when there is no terminal to draw on. Nothing is drawn until a
    // dialog opens.
    static std::unique_ptr<TerminalDialogs> Open(std::string& error);
    ~TerminalDialogs() override;

    // Puts the terminal back as it was and writes out what standard error received while the
    // dialogs were up.
    void Close();

    bool NextAction(QxDialogAction& action) override;
    void OnMessageBox(const CString& caption, const CString& text) override;
    void OnShow(const std::string& listing) override;
    void OnNote(const std::string& text) override;
    std::optional<CString> AnswerFileDialog(const QxFileDialogRecord& dialog) override;

private:
    struct State;
    explicit TerminalDialogs(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace lahost
