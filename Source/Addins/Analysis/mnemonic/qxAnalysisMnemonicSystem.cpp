// Storage control: barriers, cache blocks and cache locking, the byte-reversed loads that share their
// slots, the TLB, external enable, the machine state register and isync.
#include "qxAnalysisMnemonicDecoder.h"

#include <qxAnalysisUtilities.h>

#include <array>

namespace
{

using P = qxOperandPattern;

struct StorageForm
{
    std::u16string_view base; // empty: "illegal opcode"
    qxOperandPattern pattern;
};

// By bits 10..5; bit 4 adds the e form of every name.
constexpr auto kStorageForms = []
{
    std::array<StorageForm, 64> t{};
    t[1] = {u"icbt", P::CT_rA_rB};
    t[3] = {u"dcbst", P::rA_rB};
    t[5] = {u"dcbf", P::rA_rB};
    t[8] = {u"dcbtstls", P::CT_rA_rB};
    t[10] = {u"dcbtls", P::CT_rA_rB};
    t[14] = {u"icblc", P::CT_rA_rB};
    t[15] = {u"dcbtst", P::CT_rA_rB};
    t[17] = {u"dcbt", P::CT_rA_rB};
    t[24] = {u"dcblc", P::CT_rA_rB};
    t[30] = {u"icbtls", P::CT_rA_rB};
    t[33] = {u"lwbrx", P::rD_rA_rB};
    t[47] = {u"dcba", P::rA_rB};
    t[49] = {u"lhbrx", P::rD_rA_rB};
    t[63] = {u"dcbz", P::rA_rB};
    return t;
}();

uint32_t ExtendedOpcode(const uint32_t& word)
{
    return GetBitField(word, 10, 1);
}

} // namespace

void qxAnalysisMnemonicDecoder::DecodeStorageControl(const uint32_t& word)
{
    // The three exact forms come first; their e variants are not instructions.
    switch (ExtendedOpcode(word))
    {
    case 854:
        AppendMnemonic(u"mbar");
        return FormatOperands(word, P::MO);
    case 598:
        return AppendMnemonic(u"msync");
    case 566:
        return AppendMnemonic(u"tlbsync");
    default:
        break;
    }
    const StorageForm& form = kStorageForms[GetBitField(word, 10, 5)];
    if (form.base.empty())
        return AppendIllegal();
    AppendMnemonic(form.base);
    if (TestBit(word, 4))
        AppendMnemonic(u"e");
    FormatOperands(word, form.pattern);
}

void qxAnalysisMnemonicDecoder::DecodeCacheInvalidate(const uint32_t& word)
{
    switch (GetBitField(word, 10, 9))
    {
    case 3:
        AppendMnemonic(u"icbi");
        break;
    case 1:
        AppendMnemonic(u"dcbi");
        break;
    default:
        return AppendIllegal();
    }
    if (TestBit(word, 4))
        AppendMnemonic(u"e");
    FormatOperands(word, P::rA_rB);
}

void qxAnalysisMnemonicDecoder::DecodeTlbWrite(const uint32_t& word)
{
    if (GetBitField(word, 10, 9) != 3)
        return AppendIllegal();
    AppendMnemonic(u"tlbwe");
}

void qxAnalysisMnemonicDecoder::DecodeTlbRead(const uint32_t& word)
{
    if (GetBitField(word, 10, 9) != 3)
        return AppendIllegal();
    AppendMnemonic(u"tlbre");
}

void qxAnalysisMnemonicDecoder::DecodeTlbSearchOrMoveToMsr(const uint32_t& word)
{
    switch (GetBitField(word, 10, 9))
    {
    case 3:
        AppendMnemonic(TestBit(word, 1) ? u"tlbsxe" : u"tlbsx");
        return FormatOperands(word, P::rA_rB);
    case 0:
        // Bit 1 is not looked at: 146 and 147 both move to the MSR.
        AppendMnemonic(u"mtmsr");
        return FormatOperands(word, P::rD);
    default:
        return AppendIllegal();
    }
}

void qxAnalysisMnemonicDecoder::DecodeTlbInvalidate(const uint32_t& word)
{
    // Bits 10..9 are not looked at; the mfspr slots with bits 10..9 = 3 arrive here with bit 1 set.
    AppendMnemonic(TestBit(word, 1) ? u"tlbivaxe" : u"tlbivax");
    FormatOperands(word, P::rA_rB);
}

void qxAnalysisMnemonicDecoder::DecodeWriteExternalEnable(const uint32_t& word)
{
    AppendMnemonic(u"wrtee");
    if (!TestBit(word, 6))
        return FormatOperands(word, P::rD);
    // The blank goes under the fill; E then starts right at the operand column.
    AppendMnemonic(u"i ");
    FormatOperands(word, P::E);
}

void qxAnalysisMnemonicDecoder::DecodeInstructionSynchronize(const uint32_t&)
{
    AppendMnemonic(u"isync");
}
