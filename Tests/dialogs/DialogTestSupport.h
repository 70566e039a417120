// Running a property sheet from its menu item with a script, and looking at the open dialog.
#pragma once

#include "TempDir.h"

#include <host/dialog_script.h>
#include <platform/afxdlg.h>
#include <platform/htmlhelp.h>
#include <platform/unicode.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace qxtest
{
struct Control
{
    QxControlKind kind;
    bool enabled;
    int check;
    int selection;
    std::string text;
};

// The controls of the dialog that actions act on now.
inline std::map<int, Control> Snapshot()
{
    std::map<int, Control> out;
    CWnd* dialog = QxInnermostDialog();
    if (!dialog || !dialog->m_hWnd)
    {
        ADD_FAILURE() << "no dialog is open";
        return out;
    }
    for (const auto& c : dialog->m_hWnd->children)
        out[c->id] = {c->kind, c->enabled, c->check, c->curSel, Utf16ToUtf8(c->text.Str())};
    return out;
}

inline HWND OpenControl(int id)
{
    CWnd* dialog = QxInnermostDialog();
    return dialog && dialog->m_hWnd ? dialog->m_hWnd->Child(id) : nullptr;
}

// A driver that prints nothing; each test installs its own and reads what it recorded.
class ScriptRun
{
public:
    ScriptRun()
    {
        driver.echo = false;
        QxSetDialogDriver(&driver);
        QxClearDialogRecords();
        QxClearHtmlHelpCalls();
    }
    ~ScriptRun() { QxSetDialogDriver(nullptr); }
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    ScriptRun& Lines(std::string_view lines)
    {
        driver.AddLines(lines);
        return *this;
    }
    ScriptRun& Then(std::function<void()> step)
    {
        driver.AddStep(std::move(step));
        return *this;
    }

    QxScriptDialogDriver driver;
};

inline std::vector<std::string> MessageTexts()
{
    std::vector<std::string> out;
    for (const auto& m : QxMessageBoxes())
        out.push_back(Utf16ToUtf8(m.caption.Str()) + ": " + Utf16ToUtf8(m.text.Str()));
    return out;
}

// A registry file naming a help file for a class id, for the length of a test.
class HelpRegistry
{
public:
    HelpRegistry(const std::string& classId, const std::string& helpFile, bool createHelpFile)
    {
        m_dir = MakeTempDir("qx-dialogs-help");
        helpPath = (m_dir / helpFile).string();
        if (createHelpFile)
            std::ofstream(helpPath) << "help";
        std::string reg = (m_dir / "registry.reg").string();
        std::ofstream(reg) << "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\CLSID\\" << classId
                           << "\\HelpFileName]\n@=\"" << helpPath << "\"\n";
        ::setenv("QX_REGISTRY", reg.c_str(), 1);
    }
    ~HelpRegistry()
    {
        ::unsetenv("QX_REGISTRY");
        std::filesystem::remove_all(m_dir);
    }
    std::string helpPath;

private:
    std::filesystem::path m_dir;
};
} // namespace qxtest
