// Decoding allocates nothing once the output line has its storage: the decoder runs for every
// captured state, and a string built per word would show on every capture.
#include "FakeMnemonicClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
#define QX_COUNT_ALLOCATIONS 0 // the sanitizer owns operator new
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef QX_COUNT_ALLOCATIONS
#define QX_COUNT_ALLOCATIONS 1
#endif

#if QX_COUNT_ALLOCATIONS
namespace
{
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

namespace
{

TEST(MnemonicDecoder, DecodingAllocatesNothing)
{
#if !QX_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#else
    FakeMnemonicClient client;
    client.line.Preallocate(128);
    client.marks.reserve(8);
    qxAnalysisMnemonicDecoder decoder(client, qxMnemonicVariant::MemoryBus);
    std::mt19937 rng(6);
    std::array<uint32_t, 6> sample{};
    const long before = g_allocations;
    for (int i = 0; i < 20000; ++i)
    {
        client.line.Empty();
        client.marks.clear();
        sample[2] = rng();
        decoder.DecodeInstruction(sample, i & 1 ? 0x1FFu : 0u);
    }
    EXPECT_EQ(g_allocations - before, 0);
#endif
}

} // namespace
