// Any registry file: opening and reading keys neither crashes nor leaks, and a value is never
// larger than it says.
#include "platform/registry.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
void Query(HKEY key, const WCHAR* name)
{
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return;
    BYTE small[2];
    DWORD smallSize = sizeof small;
    LONG rc = RegQueryValueExW(key, name, nullptr, &type, small, &smallSize);
    if ((rc == ERROR_MORE_DATA) != (size > sizeof small) || smallSize != size)
        std::abort();
    std::basic_string<BYTE> buffer(size, 0);
    DWORD got = size;
    if (RegQueryValueExW(key, name, nullptr, &type, buffer.data(), &got) != ERROR_SUCCESS || got != size)
        std::abort();
}

void Probe(HKEY root, const WCHAR* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    for (const WCHAR* name : {u"", u"HelpFile", u"a", u"ThreadingModel", u"Count"})
        Query(key, name);
    HKEY child = nullptr;
    if (RegOpenKeyExW(key, u"InprocServer32", 0, KEY_READ, &child) == ERROR_SUCCESS)
    {
        Query(child, nullptr);
        RegCloseKey(child);
    }
    RegCloseKey(key);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The text stands in for the registry file, so that no input touches the disk.
    std::string error;
    if (!QxRegistrySetText(data ? data : reinterpret_cast<const uint8_t*>(""), size, &error))
    {
        // A refusal says on which line, counted from 1.
        if (error.empty() || error[0] < '1' || error[0] > '9' || error.find(": ") == std::string::npos)
            std::abort();
    }
    Probe(HKEY_CLASSES_ROOT, u"CLSID");
    Probe(HKEY_CLASSES_ROOT, u"CLSID\\{8A3C1E20-5B7D-4F10-9C2E-6D4B1A0F7E31}");
    Probe(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Qx\\Analysis\\MemoryBus");
    Probe(HKEY_CURRENT_USER, u"a");
    Probe(HKEY_LOCAL_MACHINE, nullptr);
    // Nothing of this input is kept for the next: a run that ends holding more than it freed is
    // run again by libFuzzer, looking for a leak.
    QxRegistrySetText(nullptr, 0);
    return 0;
}
