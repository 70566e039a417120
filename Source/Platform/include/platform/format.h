// The formatter behind CString::Format and swprintf: Windows printf conventions over UTF-16,
// with every argument's type checked against its conversion at run time.
#pragma once

#include "wintypes.h"

#include <string>
#include <type_traits>

class CString;

namespace qx::fmt
{
enum class ArgKind : uint8_t
{
    Int32,
    UInt32,
    Int64,
    UInt64,
    Double,
    WideString,
    NarrowString,
    Pointer,
};

struct Arg
{
    ArgKind kind;
    union
    {
        int64_t i;
        uint64_t u;
        double d;
        const WCHAR* ws;
        const char* ns;
        const void* p;
    };
};

inline Arg MakeArg(bool v) { return Arg{ArgKind::Int32, {.i = v ? 1 : 0}}; }
inline Arg MakeArg(char v) { return Arg{ArgKind::Int32, {.i = v}}; }
inline Arg MakeArg(signed char v) { return Arg{ArgKind::Int32, {.i = v}}; }
inline Arg MakeArg(unsigned char v) { return Arg{ArgKind::UInt32, {.u = v}}; }
inline Arg MakeArg(short v) { return Arg{ArgKind::Int32, {.i = v}}; }
inline Arg MakeArg(unsigned short v) { return Arg{ArgKind::UInt32, {.u = v}}; }
inline Arg MakeArg(char16_t v) { return Arg{ArgKind::UInt32, {.u = v}}; }
inline Arg MakeArg(int v) { return Arg{ArgKind::Int32, {.i = v}}; }
inline Arg MakeArg(unsigned int v) { return Arg{ArgKind::UInt32, {.u = v}}; }
inline Arg MakeArg(long v) { return Arg{ArgKind::Int64, {.i = v}}; }
inline Arg MakeArg(unsigned long v) { return Arg{ArgKind::UInt64, {.u = v}}; }
inline Arg MakeArg(long long v) { return Arg{ArgKind::Int64, {.i = v}}; }
inline Arg MakeArg(unsigned long long v) { return Arg{ArgKind::UInt64, {.u = v}}; }
inline Arg MakeArg(float v) { return Arg{ArgKind::Double, {.d = v}}; }
inline Arg MakeArg(double v) { return Arg{ArgKind::Double, {.d = v}}; }
inline Arg MakeArg(const WCHAR* v) { return Arg{ArgKind::WideString, {.ws = v}}; }
inline Arg MakeArg(const char* v) { return Arg{ArgKind::NarrowString, {.ns = v}}; }
inline Arg MakeArg(std::nullptr_t) { return Arg{ArgKind::Pointer, {.p = nullptr}}; }
Arg MakeArg(const CString& v);
template <typename T> inline Arg MakeArg(T* v)
    requires(!std::is_same_v<std::remove_cv_t<T>, WCHAR> && !std::is_same_v<std::remove_cv_t<T>, char>)
{
    return Arg{ArgKind::Pointer, {.p = v}};
}
template <typename E> inline Arg MakeArg(E v)
    requires std::is_enum_v<E>
{
    return MakeArg(static_cast<std::underlying_type_t<E>>(v));
}

// Appends the formatted text to out. False when a conversion and its argument disagree, an
// argument is missing or left over, or the format is malformed; out then holds what was done.
QX_PLATFORM_API bool Format(std::u16string& out, const WCHAR* format, const Arg* args, size_t count);

// A format that does not match its arguments is a programming error: report it loudly.
[[noreturn]] QX_PLATFORM_API void FormatFailure(const WCHAR* format);
} // namespace qx::fmt
