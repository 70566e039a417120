// Decoding one word as a driver would and checking its line and marks, shared by the decoder's tests.
#pragma once

#include "FakeMnemonicClient.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace mnemonic_cases
{

inline constexpr uint32_t kRotateOn = SIMPLIFIED_ENABLE | SIMPLIFIED_ROTATE_SHIFT;
inline constexpr uint32_t kSubtractOn = SIMPLIFIED_ENABLE | SIMPLIFIED_SUBTRACT;
inline constexpr uint32_t kCompareOn = SIMPLIFIED_ENABLE | SIMPLIFIED_COMPARE;
inline constexpr uint32_t kConditionalOn = SIMPLIFIED_ENABLE | SIMPLIFIED_CONDITIONAL;
inline constexpr uint32_t kTrapOn = SIMPLIFIED_ENABLE | SIMPLIFIED_TRAP;
inline constexpr uint32_t kBranchOn = SIMPLIFIED_ENABLE | SIMPLIFIED_BRANCH;
inline constexpr uint32_t kSprOn = SIMPLIFIED_ENABLE | SIMPLIFIED_SPECIAL_PURPOSE;
inline constexpr uint32_t kCommonOn = SIMPLIFIED_ENABLE | SIMPLIFIED_COMMON;
inline constexpr uint32_t kAll = 0x1FF;
inline constexpr const char* kBlanks5 = "     ";

// A captured word's line: five blanks, the mnemonic, the fill to column 18 and the operands;
// without operands the mnemonic ends the line.
inline std::string Captured(const std::string& mnemonic, const std::string& operands = "")
{
    std::string line = kBlanks5 + mnemonic;
    if (operands.empty())
        return line;
    line.resize(18, ' ');
    return line + operands;
}

struct Context
{
    qxMnemonicVariant variant = qxMnemonicVariant::MemoryBus;
    uint32_t softwareAddress = 0x1000;
    bool secondWord = false;
    bool readSucceeds = true;
    std::optional<uint32_t> base = std::nullopt;
};

struct Result
{
    std::string line;
    std::vector<std::string> marks;
    int reads;
};

// Decodes one word as the driver would: the line prepared with five blanks (empty when a base is
// given, as on tracking lines), the word in the slot the variant and flag select, a decoy elsewhere.
inline Result Decode(uint32_t word, uint32_t options, const Context& setup = {})
{
    FakeMnemonicClient client;
    client.softwareAddress = setup.softwareAddress;
    client.secondWord = setup.secondWord;
    client.readSucceeds = setup.readSucceeds;
    qxAnalysisMnemonicDecoder decoder(client, setup.variant);
    constexpr uint32_t kDecoy = 0x00000000; // "illegal opcode" if the wrong word is taken
    std::array<uint32_t, 6> sample{0x12345678, kDecoy, kDecoy, kDecoy, kDecoy, kDecoy};
    const bool lsWord = setup.variant == qxMnemonicVariant::LocalBus || setup.secondWord;
    sample[lsWord ? 1 : 2] = word;
    if (!setup.base)
        client.SetOutputLength(0, 5);
    decoder.DecodeInstruction(
        std::span<const uint32_t>(sample.data(), setup.variant == qxMnemonicVariant::LocalBus ? 3 : 6),
        options, setup.base);
    return {client.Line(), client.marks, client.reads};
}

struct Case
{
    const char* what;
    uint32_t word;
    uint32_t options;
    std::string line;
    const char* mark;
    int reads = 0;
};

inline void Check(const Case& c, const Context& setup = {})
{
    const Result r = Decode(c.word, c.options, setup);
    EXPECT_EQ(r.line, c.line) << c.what << std::hex << " word 0x" << c.word << " options 0x" << c.options;
    EXPECT_EQ(r.marks, (std::vector<std::string>{c.mark, "Decoded"})) << c.what;
    EXPECT_EQ(r.reads, c.reads) << c.what;
}

} // namespace mnemonic_cases
