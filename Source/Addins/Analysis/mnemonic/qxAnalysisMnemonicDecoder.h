// PowerPC Book-E / e500 mnemonic decoder: one instruction word into one line of text on the
// client's output line, and the word's instruction class into the client's label set.
#pragma once

#include "qxAnalysisMnemonicClient.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

// Bits of the SimplifiedMnemonicOptions word. A group acts only together with Enable.
enum qxSimplifiedMnemonicOption : uint32_t
{
    SIMPLIFIED_ENABLE = 0x1,
    SIMPLIFIED_ROTATE_SHIFT = 0x2,
    SIMPLIFIED_SUBTRACT = 0x4,
    SIMPLIFIED_COMPARE = 0x8,
    SIMPLIFIED_BRANCH = 0x10,
    SIMPLIFIED_CONDITIONAL = 0x20,
    SIMPLIFIED_TRAP = 0x40,
    SIMPLIFIED_SPECIAL_PURPOSE = 0x80,
    SIMPLIFIED_COMMON = 0x100,
};

struct qxAnalysisMnemonicDecoderImpl;

class qxAnalysisMnemonicDecoder
{
public:
    // The client is not owned and must outlive the decoder's calls; the destructor never touches it.
    qxAnalysisMnemonicDecoder(qxAnalysisMnemonicClient& client, qxMnemonicVariant variant);
    ~qxAnalysisMnemonicDecoder();
    qxAnalysisMnemonicDecoder(const qxAnalysisMnemonicDecoder&) = delete;
    qxAnalysisMnemonicDecoder& operator=(const qxAnalysisMnemonicDecoder&) = delete;

    // Decodes one word of the sample, appends its text to the client's output line, then marks its
    // class and the decoded mark on state 0. The sample is the add-in's bus sample: ADDR, R_DATA_LS,
    // R_DATA_MS, ... on the memory bus (word 2, or word 1 while the client reports the second word),
    // ADDR, DATA, STAT on the local bus (word 1).
    // base: the address of the word when the caller knows it better than the state's Software
    // Address, as on tracking-pass lines, where the word comes from the image at that address. With a
    // base, relative targets use it as given and the Software Address is never read.
    void DecodeInstruction(std::span<const uint32_t> sample, uint32_t options);
    void DecodeInstruction(std::span<const uint32_t> sample, uint32_t options, std::optional<uint32_t> base);

    // The route a word takes, for callers that want to know it without decoding: the name of its
    // handler ("illegal" for the dispatcher's own illegal paths) and the class it is marked with.
    struct Route
    {
        std::string_view handler;
        InstructionClass instructionClass;
    };
    static Route RouteOf(uint32_t word);

private:
    // The base apart from its flag: an optional passed by value is built in memory a byte at a time
    // and read back whole, which stalls the call on every word.
    void Decode(std::span<const uint32_t> sample, uint32_t options, bool hasBase, uint32_t base);

    std::unique_ptr<qxAnalysisMnemonicDecoderImpl> m_impl;
};
