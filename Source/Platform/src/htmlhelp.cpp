/*
 * Records help requests in a mutex-guarded list and prints the requested file name to stderr; no
 * window is opened, so the returned handle is null. Callers read the list back as a copy.
 */
#include "platform/htmlhelp.h"
#include "platform/unicode.h"

#include <cstdio>
#include <mutex>

namespace
{
std::mutex g_mutex;
std::vector<QxHtmlHelpCall> g_calls;
} // namespace

HWND HtmlHelpW(HWND caller, const WCHAR* file, UINT command, DWORD_PTR data)
{
    std::u16string text = file ? file : u"";
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_calls.push_back({caller, text, command, data});
    }
    std::fprintf(stderr, "help: %s\n", Utf16ToUtf8(text).c_str());
    return nullptr;
}

std::vector<QxHtmlHelpCall> QxHtmlHelpCalls()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_calls;
}

void QxClearHtmlHelpCalls()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.clear();
}
