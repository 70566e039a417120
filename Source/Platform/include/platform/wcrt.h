// The wide C runtime over 16-bit WCHAR, with the Windows semantics the system relies on where they
// differ from this machine's C library (32-bit long, saturation, the scanf EOF rule).
#pragma once

#include "format.h"

#include <cstdio>
#include <string>

QX_PLATFORM_API size_t wcslen(const WCHAR* s);
QX_PLATFORM_API int wcscmp(const WCHAR* a, const WCHAR* b);
QX_PLATFORM_API int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
QX_PLATFORM_API int _wcsicmp(const WCHAR* a, const WCHAR* b);
QX_PLATFORM_API const WCHAR* wcschr(const WCHAR* s, WCHAR ch);
QX_PLATFORM_API const WCHAR* wcsrchr(const WCHAR* s, WCHAR ch);
QX_PLATFORM_API const WCHAR* wcsstr(const WCHAR* s, const WCHAR* sub);
inline WCHAR* wcschr(WCHAR* s, WCHAR ch) { return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(s), ch)); }
inline WCHAR* wcsstr(WCHAR* s, const WCHAR* sub)
{
    return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(s), sub));
}
QX_PLATFORM_API WCHAR towupper(WCHAR ch);
QX_PLATFORM_API WCHAR towlower(WCHAR ch);
QX_PLATFORM_API int iswspace(WCHAR ch);
QX_PLATFORM_API int iswxdigit(WCHAR ch);
QX_PLATFORM_API int iswdigit(WCHAR ch);

// 32-bit as on Windows: out-of-range values saturate (wcstoul: 0xFFFFFFFF; wcstol: LONG_MIN/MAX).
QX_PLATFORM_API uint32_t wcstoul(const WCHAR* s, WCHAR** end, int base);
QX_PLATFORM_API int32_t wcstol(const WCHAR* s, WCHAR** end, int base);
QX_PLATFORM_API int _wtoi(const WCHAR* s);
QX_PLATFORM_API int64_t _wtoi64(const WCHAR* s);

namespace qx::scan
{
enum class TargetKind : uint8_t
{
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float,
    Double,
    Char,
};
struct Target
{
    TargetKind kind;
    void* p;
};
inline Target MakeTarget(int16_t* p) { return {TargetKind::Int16, p}; }
inline Target MakeTarget(uint16_t* p) { return {TargetKind::UInt16, p}; }
inline Target MakeTarget(int32_t* p) { return {TargetKind::Int32, p}; }
inline Target MakeTarget(uint32_t* p) { return {TargetKind::UInt32, p}; }
inline Target MakeTarget(long* p) { return {TargetKind::Int64, p}; }
inline Target MakeTarget(unsigned long* p) { return {TargetKind::UInt64, p}; }
inline Target MakeTarget(long long* p) { return {TargetKind::Int64, p}; }
inline Target MakeTarget(unsigned long long* p) { return {TargetKind::UInt64, p}; }
inline Target MakeTarget(float* p) { return {TargetKind::Float, p}; }
inline Target MakeTarget(double* p) { return {TargetKind::Double, p}; }
inline Target MakeTarget(WCHAR* p) { return {TargetKind::Char, p}; }

// Number of fields assigned, or -1 (EOF) when the input ends before the first conversion.
// -2 when a conversion and its target disagree (a programming error).
QX_PLATFORM_API int Scan(const WCHAR* input, const WCHAR* format, const Target* targets, size_t count);
[[noreturn]] QX_PLATFORM_API void ScanFailure(const WCHAR* format);
} // namespace qx::scan

template <typename... Targets> int swscanf(const WCHAR* input, const WCHAR* format, Targets*... targets)
{
    const qx::scan::Target list[sizeof...(Targets) + 1] = {qx::scan::MakeTarget(targets)..., qx::scan::Target{}};
    int n = qx::scan::Scan(input, format, list, sizeof...(Targets));
    if (n == -2)
        qx::scan::ScanFailure(format);
    return n;
}

// The standard form: at most count characters with the terminator; -1 when the text did not fit
// (the buffer then holds a terminated prefix).
template <typename... Args> int swprintf(WCHAR* buffer, size_t count, const WCHAR* format, const Args&... args)
{
    const qx::fmt::Arg list[sizeof...(Args) + 1] = {qx::fmt::MakeArg(args)..., qx::fmt::Arg{}};
    std::u16string text;
    if (!qx::fmt::Format(text, format, list, sizeof...(Args)))
        qx::fmt::FormatFailure(format);
    if (!buffer || count == 0)
        return -1;
    if (text.size() >= count)
    {
        std::char_traits<WCHAR>::copy(buffer, text.data(), count - 1);
        buffer[count - 1] = 0;
        return -1;
    }
    std::char_traits<WCHAR>::copy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
    return static_cast<int>(text.size());
}

// File access by UTF-16 path.
struct _stat64i32
{
    uint32_t st_dev;
    uint16_t st_ino;
    uint16_t st_mode;
    int16_t st_nlink;
    int16_t st_uid;
    int16_t st_gid;
    uint32_t st_rdev;
    int32_t st_size;
};
constexpr uint16_t _S_IFMT = 0xF000;
constexpr uint16_t _S_IFDIR = 0x4000;
constexpr uint16_t _S_IFCHR = 0x2000;
constexpr uint16_t _S_IFREG = 0x8000;

QX_PLATFORM_API FILE* _wfopen(const WCHAR* path, const WCHAR* mode);
QX_PLATFORM_API int _waccess(const WCHAR* path, int mode);
QX_PLATFORM_API int _wstat64i32(const WCHAR* path, struct _stat64i32* buffer);
