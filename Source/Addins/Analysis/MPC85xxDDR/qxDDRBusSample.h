// The six 32-bit label values of one DDR state.
#pragma once

#include <cstdint>
#include <span>

struct qxDDRBusSample
{
    enum Word
    {
        ADDR,
        R_DATA_LS,
        R_DATA_MS,
        STAT,
        W_DATA_LS,
        W_DATA_MS,
        COUNT
    };
    uint32_t words[COUNT] = {};

    uint32_t& operator[](Word w) { return words[w]; }
    const uint32_t& operator[](Word w) const { return words[w]; }
    std::span<const uint32_t> Span() const { return words; }
};
