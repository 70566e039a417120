// HTML Help: here it records each call and names the topic on standard error.
#pragma once

#include "wintypes.h"

#include <string>
#include <vector>

constexpr UINT HH_DISPLAY_TOPIC = 0x0000;

extern "C" QX_PLATFORM_API HWND HtmlHelpW(HWND caller, const WCHAR* file, UINT command, DWORD_PTR data);

// Not of the original platform: the calls so far, for tests.
struct QxHtmlHelpCall
{
    HWND caller;
    std::u16string file;
    UINT command;
    DWORD_PTR data;
};
QX_PLATFORM_API std::vector<QxHtmlHelpCall> QxHtmlHelpCalls();
QX_PLATFORM_API void QxClearHtmlHelpCalls();
