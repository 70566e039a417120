// Every primary opcode with every value of bits 10..0 and a few register fields: one class mark
// and the decoded mark per word, and a line that is a mnemonic that fits before the operand column,
// then the operands, or one of the two illegal texts alone.
#include "MnemonicCases.h"

using namespace ppc;
using namespace mnemonic_cases;

namespace
{

const char* ClassName(InstructionClass c)
{
    switch (c)
    {
    case InstructionClass::Branch:
        return "Branch";
    case InstructionClass::CallReturn:
        return "CallReturn";
    case InstructionClass::LoadStore:
        return "LoadStore";
    default:
        return "Other";
    }
}

TEST(MnemonicSweep, EveryWordPrintsOneWellFormedLine)
{
    constexpr size_t kLongestMnemonic = 13;
    // The widest operands: five register or number fields of two digits, or a branch target.
    constexpr size_t kLongestOperands = sizeof(" r31, r31, r31, d31, d31") - 1;
    // Register fields all 0, all 1, and mixed (bits 25..11).
    const uint32_t fields[] = {0x0000000, 0x3FFF800, 0x1A5A800, 0x0421000};
    int words = 0;
    for (uint32_t primary = 0; primary < 64; ++primary)
        for (uint32_t low = 0; low < 2048; ++low)
            for (uint32_t field : fields)
            {
                const uint32_t word = primary << 26 | field | low;
                const Result r = Decode(word, (low & 1) ? kAll : 0);
                ++words;
                const std::string where = [&]
                {
                    char text[16];
                    snprintf(text, sizeof text, "0x%08x", word);
                    return std::string(text);
                }();
                ASSERT_EQ(r.marks.size(), 2u) << where;
                EXPECT_EQ(r.marks[0], ClassName(qxAnalysisMnemonicDecoder::RouteOf(word).instructionClass))
                    << where;
                EXPECT_EQ(r.marks[1], "Decoded") << where;

                ASSERT_EQ(r.line.substr(0, 5), "     ") << where;
                const std::string text = r.line.substr(5);
                const bool ownIllegal =
                    primary == 31 && (((word >> 1) & 0x3FF) == 406 || ((word >> 1) & 0x3FF) == 414);
                if (ownIllegal)
                {
                    EXPECT_EQ(text, "Illegal opcode ") << where;
                    continue;
                }
                if (text == "illegal opcode")
                    continue;
                const size_t end = text.find(' ');
                const std::string mnemonic = text.substr(0, end);
                ASSERT_FALSE(mnemonic.empty()) << where << " prints " << r.line;
                EXPECT_LE(mnemonic.size(), kLongestMnemonic) << where << " prints " << r.line;
                EXPECT_EQ(mnemonic.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789."),
                          std::string::npos)
                    << where << " prints " << r.line;
                if (end == std::string::npos)
                    continue; // no operands
                // Blanks up to the column, then operands within the widest pattern.
                ASSERT_GE(r.line.size(), 19u) << where << " prints " << r.line;
                EXPECT_EQ(r.line.substr(5 + mnemonic.size(), 13 - mnemonic.size()),
                          std::string(13 - mnemonic.size(), ' '))
                    << where << " prints " << r.line;
                EXPECT_LE(r.line.size(), 18 + kLongestOperands) << where << " prints " << r.line;
                EXPECT_EQ(r.line.find("illegal"), std::string::npos) << where << " prints " << r.line;
            }
    EXPECT_EQ(words, 64 * 2048 * 4);
}

} // namespace
