#include "platform/oleauto.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
std::atomic<long> g_liveBstrs{0};
}

// Layout as on Windows: a 32-bit byte length, the characters, a terminator; the BSTR points at
// the characters.
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui)
{
    if (ui > 0x3FFFFFF0u)
        return nullptr;
    auto* block = static_cast<uint8_t*>(std::malloc(sizeof(uint32_t) + (static_cast<size_t>(ui) + 1) * sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    uint32_t bytes = ui * static_cast<uint32_t>(sizeof(OLECHAR));
    std::memcpy(block, &bytes, sizeof bytes);
    auto* chars = reinterpret_cast<OLECHAR*>(block + sizeof(uint32_t));
    if (strIn)
        std::memcpy(chars, strIn, static_cast<size_t>(ui) * sizeof(OLECHAR));
    else
        std::memset(chars, 0, static_cast<size_t>(ui) * sizeof(OLECHAR));
    chars[ui] = 0;
    g_liveBstrs.fetch_add(1);
    return chars;
}

BSTR SysAllocString(const OLECHAR* psz)
{
    if (!psz)
        return nullptr;
    return SysAllocStringLen(psz, static_cast<UINT>(std::char_traits<OLECHAR>::length(psz)));
}

UINT SysStringByteLen(BSTR bstr)
{
    if (!bstr)
        return 0;
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<uint8_t*>(bstr) - sizeof(uint32_t), sizeof bytes);
    return bytes;
}

UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / static_cast<UINT>(sizeof(OLECHAR)); }

void SysFreeString(BSTR bstrString)
{
    if (!bstrString)
        return;
    g_liveBstrs.fetch_sub(1);
    std::free(reinterpret_cast<uint8_t*>(bstrString) - sizeof(uint32_t));
}

long QxLiveBstrCount() { return g_liveBstrs.load(); }
