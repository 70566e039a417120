// The captured label values of one bus state, one 32-bit word per label. Words names the words
// (an enum Word ending in COUNT), so that sample[Sample::ADDR] reads as the bus does.
#pragma once

#include <cstdint>
#include <span>

template <typename Words> struct qxBusSample : Words
{
    using Word = typename Words::Word;
    uint32_t words[Words::COUNT] = {};

    uint32_t& operator[](Word w) { return words[w]; }
    uint32_t operator[](Word w) const { return words[w]; }
    std::span<const uint32_t> Span() const { return words; }
};
