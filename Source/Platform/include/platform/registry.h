// The registry, read only, over a registry-editor export (.reg) named by QX_REGISTRY.
#pragma once

#include "wintypes.h"

#include <cstddef>
#include <string>

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

typedef DWORD REGSAM;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_READ = 0x20019;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

extern "C"
{
    QX_PLATFORM_API LONG RegOpenKeyExW(HKEY key, const WCHAR* subKey, DWORD options, REGSAM desired,
                                       HKEY* result);
    QX_PLATFORM_API LONG RegQueryValueExW(HKEY key, const WCHAR* valueName, DWORD* reserved, DWORD* type,
                                          BYTE* data, DWORD* dataSize);
    QX_PLATFORM_API LONG RegCloseKey(HKEY key);
}

// Not of the original platform: the registry given as the bytes of a .reg export, read by the same
// parser as the file and standing in for QX_REGISTRY's file until called again with null bytes.
// False when the text does not parse: every key is then missing, and error (when given) says why
// as "LINE: what".
QX_PLATFORM_API bool QxRegistrySetText(const void* bytes, size_t size, std::string* error = nullptr);
