// li, lis and the isel names.
#include "qxAnalysisMnemonicOperands.h"

#include <qxAnalysisUtilities.h>

namespace qxMnemonic
{

// addi and addis with rA 0. The local-bus deliverable never prints these names.
void PrintLoadImmediate(Printer& out, const Entry& entry, uint32_t word)
{
    if (out.Variant() != qxMnemonicVariant::MemoryBus || !out.IsGroupOn(SIMPLIFIED_COMMON) ||
        GetBitField(word, 20, 16) != 0)
        return out.Plain(entry, word);
    static constexpr NameText kLi = u"li";
    static constexpr NameText kLis = u"lis";
    out.Name(TestBit(word, 26) ? kLis : kLi);
    out.OperandsOf<Pattern::rD_IMM>(word);
}

// isel names by condition bit, for the bits of field 0 that have one.
void PrintIntegerSelect(Printer& out, const Entry& entry, uint32_t word)
{
    static constexpr NameText kNames[3] = {u"isellt", u"iselgt", u"iseleq"};
    const uint32_t crb = GetBitField(word, 10, 6);
    if (crb >= std::size(kNames) || !out.IsGroupOn(SIMPLIFIED_COMMON))
        return out.Plain(entry, word);
    out.Name(kNames[crb]);
    out.OperandsOf<Pattern::rD_rA_rB>(word);
}

} // namespace qxMnemonic
