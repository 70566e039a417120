#include "platform/oleauto.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace
{
std::atomic<long> g_liveBstrs{0};

// Each block: its size class, the 32-bit byte length, the characters, a terminator. The BSTR points
// at the characters, so the length sits just before them as on Windows.
constexpr size_t kHeader = 2 * sizeof(uint32_t);
constexpr size_t kGranule = 32;
constexpr uint32_t kClasses = 16; // blocks up to 512 bytes: every label text a state writes
constexpr uint32_t kUncached = ~0u;
constexpr unsigned kPerClass = 6;

size_t BlockBytes(UINT chars)
{
    return kHeader + (static_cast<size_t>(chars) + 1) * sizeof(OLECHAR);
}

// Freed blocks kept for the next string of their size, as the system allocator does: the add-ins
// hand the host a new string for every text they write, and the host frees it at once. Per thread,
// so no lock; a block freed on another thread than the one that made it joins that thread's cache.
// Cached blocks are poisoned, so a sanitizer still sees a string used after it was freed; a string
// never freed is never cached, so a leak check still sees it.
struct BlockCache
{
    uint8_t* blocks[kClasses][kPerClass] = {};
    uint8_t counts[kClasses] = {};
    bool registered = false; // the thread's exit empties the cache
    bool closed = false;     // emptied: frees from later thread-exit code go straight back
};
// Trivially destructible, so that reaching it needs no guard (whose check would cost a call to
// __tls_get_addr on every string); the exit hook is a second object, touched once per thread.
thread_local BlockCache t_cache __attribute__((tls_model("initial-exec")));

struct BlockCacheExit
{
    ~BlockCacheExit()
    {
        BlockCache& cache = t_cache;
        for (uint32_t c = 0; c < kClasses; ++c)
            while (cache.counts[c] > 0)
            {
                uint8_t* block = cache.blocks[c][--cache.counts[c]];
                ASAN_UNPOISON_MEMORY_REGION(block, (c + 1) * kGranule);
                std::free(block);
            }
        cache.closed = true;
    }
};

[[gnu::noinline]] void RegisterCacheExit(BlockCache& cache)
{
    static thread_local BlockCacheExit exit;
    (void)exit;
    cache.registered = true;
}

uint8_t* AllocBlock(UINT chars)
{
    const size_t bytes = BlockBytes(chars);
    const uint32_t sizeClass = static_cast<uint32_t>((bytes - 1) / kGranule);
    if (sizeClass >= kClasses)
    {
        auto* block = static_cast<uint8_t*>(std::malloc(bytes));
        if (block)
            std::memcpy(block, &kUncached, sizeof kUncached);
        return block;
    }
    BlockCache& cache = t_cache;
    if (cache.counts[sizeClass] > 0)
    {
        uint8_t*& slot = cache.blocks[sizeClass][--cache.counts[sizeClass]];
        uint8_t* block = slot;
        slot = nullptr; // a leak check must not find the string through the cache
        ASAN_UNPOISON_MEMORY_REGION(block, (sizeClass + 1) * kGranule);
        return block;
    }
    auto* block = static_cast<uint8_t*>(std::malloc((sizeClass + 1) * kGranule));
    if (block)
        std::memcpy(block, &sizeClass, sizeof sizeClass);
    return block;
}

void FreeBlock(uint8_t* block)
{
    uint32_t sizeClass;
    std::memcpy(&sizeClass, block, sizeof sizeClass);
    BlockCache& cache = t_cache;
    if (sizeClass < kClasses && !cache.closed && cache.counts[sizeClass] < kPerClass)
    {
        if (!cache.registered) [[unlikely]]
            RegisterCacheExit(cache);
        cache.blocks[sizeClass][cache.counts[sizeClass]++] = block;
        // The class stays readable for the allocator; the rest is off limits until reused.
        ASAN_POISON_MEMORY_REGION(block + sizeof(uint32_t), (sizeClass + 1) * kGranule - sizeof(uint32_t));
        return;
    }
    std::free(block);
}
} // namespace

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui)
{
    if (ui > 0x3FFFFFF0u)
        return nullptr;
    uint8_t* block = AllocBlock(ui);
    if (!block)
        return nullptr;
    uint32_t bytes = ui * static_cast<uint32_t>(sizeof(OLECHAR));
    std::memcpy(block + sizeof(uint32_t), &bytes, sizeof bytes);
    auto* chars = reinterpret_cast<OLECHAR*>(block + kHeader);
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

UINT SysStringLen(BSTR bstr)
{
    return SysStringByteLen(bstr) / static_cast<UINT>(sizeof(OLECHAR));
}

void SysFreeString(BSTR bstrString)
{
    if (!bstrString)
        return;
    g_liveBstrs.fetch_sub(1);
    FreeBlock(reinterpret_cast<uint8_t*>(bstrString) - kHeader);
}

long QxLiveBstrCount()
{
    return g_liveBstrs.load();
}
