// UTF-8 and UTF-16 conversions between the system's strings and this machine's files and terminals.
#pragma once

#include "wintypes.h"

#include <string>
#include <string_view>

// Ill-formed input becomes U+FFFD; nothing is dropped silently.
QX_PLATFORM_API std::u16string Utf8ToUtf16(std::string_view text);
QX_PLATFORM_API std::string Utf16ToUtf8(std::u16string_view text);
