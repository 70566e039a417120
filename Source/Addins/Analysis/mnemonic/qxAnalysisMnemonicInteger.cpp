// Integer arithmetic and logical instructions, with the subtract, li/lis, mr, not and isel names.
#include "qxAnalysisMnemonicDecoder.h"

#include <qxAnalysisUtilities.h>

namespace
{

using P = qxOperandPattern;

// Opcodes 12 to 15 by bits 27..26.
constexpr std::u16string_view kAddImmediateNames[4] = {u"addic", u"addic.", u"addi", u"addis"};
constexpr std::u16string_view kSubtractImmediateNames[4] = {u"subic", u"subic.", u"subi", u"subis"};
constexpr std::u16string_view kLoadImmediateNames[2] = {u"li", u"lis"};

// Register forms by bits 10..9.
constexpr std::u16string_view kAddNames[4] = {u"addc", u"add", u"addco", u"addo"};
constexpr std::u16string_view kAndOrEquivalentNames[2] = {u"and", u"eqv"};
constexpr std::u16string_view kAndComplementOrXorNames[2] = {u"andc", u"xor"};
// The carry forms' suffix after the base name; the "64" ones take no record form.
constexpr std::u16string_view kCarrySuffixes[4] = {u"", u"64", u"o", u"64o"};

// isel names by condition bit, for the bits of field 0 that have one.
constexpr std::u16string_view kIselNames[3] = {u"isellt", u"iselgt", u"iseleq"};

bool Overflow(const uint32_t& word)
{
    return TestBit(word, 10);
}
bool Record(const uint32_t& word)
{
    return TestBit(word, 0);
}

} // namespace

void qxAnalysisMnemonicDecoder::DecodeAddImmediate(const uint32_t& word)
{
    const uint32_t member = GetBitField(word, 27, 26);
    // The subtract names come first: a negative immediate is a subtract even with rA 0.
    if (IsGroupOn(SIMPLIFIED_SUBTRACT) && TestBit(word, 15))
    {
        AppendMnemonic(kSubtractImmediateNames[member]);
        return FormatOperands(word, P::rD_rA_NegIMM);
    }
    if (member >= 2 && Variant() == qxMnemonicVariant::MemoryBus && IsGroupOn(SIMPLIFIED_COMMON) &&
        GetBitField(word, 20, 16) == 0)
    {
        AppendMnemonic(kLoadImmediateNames[member - 2]);
        return FormatOperands(word, P::rD_IMM);
    }
    AppendMnemonic(kAddImmediateNames[member]);
    FormatOperands(word, P::rD_rA_IMM);
}

void qxAnalysisMnemonicDecoder::DecodeSubtractFromImmediate(const uint32_t& word)
{
    AppendMnemonic(u"subfic");
    FormatOperands(word, P::rD_rA_IMM);
}

void qxAnalysisMnemonicDecoder::DecodeMultiplyImmediate(const uint32_t& word)
{
    AppendMnemonic(u"mulli");
    FormatOperands(word, P::rD_rA_IMM);
}

void qxAnalysisMnemonicDecoder::DecodeOrImmediate(const uint32_t& word)
{
    AppendMnemonic(TestBit(word, 26) ? u"oris" : u"ori");
    FormatOperands(word, P::rA_rS_IMM);
}

void qxAnalysisMnemonicDecoder::DecodeXorImmediate(const uint32_t& word)
{
    AppendMnemonic(TestBit(word, 26) ? u"xoris" : u"xori");
    FormatOperands(word, P::rA_rS_IMM);
}

void qxAnalysisMnemonicDecoder::DecodeAndImmediate(const uint32_t& word)
{
    AppendMnemonic(TestBit(word, 26) ? u"andis." : u"andi.");
    FormatOperands(word, P::rA_rS_IMM);
}

void qxAnalysisMnemonicDecoder::DecodeAdd(const uint32_t& word)
{
    AppendMnemonic(kAddNames[GetBitField(word, 10, 9)]);
    if (Record(word))
        AppendMnemonic(u".");
    FormatOperands(word, P::rD_rA_rB);
}

namespace
{

// adde, addme and addze with their "64" and "o" forms.
void AddCarryForm(qxAnalysisMnemonicDecoder& decoder, const uint32_t& word, std::u16string_view base,
                  qxOperandPattern pattern)
{
    const uint32_t form = GetBitField(word, 10, 9);
    const bool wide = form & 1;
    if (wide && Record(word))
        return decoder.AppendIllegal();
    decoder.AppendMnemonic(base);
    if (form != 0)
        decoder.AppendMnemonic(kCarrySuffixes[form]);
    if (Record(word))
        decoder.AppendMnemonic(u".");
    decoder.FormatOperands(word, pattern);
}

// subfe, subfme and subfze: the "64" forms ignore Rc where the add forms reject it.
void SubtractCarrySuffixes(qxAnalysisMnemonicDecoder& decoder, const uint32_t& word)
{
    if (TestBit(word, 9))
    {
        decoder.AppendMnemonic(Overflow(word) ? u"64o" : u"64");
        return;
    }
    if (Overflow(word))
        decoder.AppendMnemonic(u"o");
    if (Record(word))
        decoder.AppendMnemonic(u".");
}

void OverflowAndRecord(qxAnalysisMnemonicDecoder& decoder, const uint32_t& word)
{
    if (Overflow(word))
        decoder.AppendMnemonic(u"o");
    if (Record(word))
        decoder.AppendMnemonic(u".");
}

} // namespace

void qxAnalysisMnemonicDecoder::DecodeAddExtended(const uint32_t& word)
{
    AddCarryForm(*this, word, u"adde", P::rD_rA_rB);
}

void qxAnalysisMnemonicDecoder::DecodeAddToMinusOne(const uint32_t& word)
{
    AddCarryForm(*this, word, u"addme", P::rD_rA);
}

void qxAnalysisMnemonicDecoder::DecodeAddToZero(const uint32_t& word)
{
    AddCarryForm(*this, word, u"addze", P::rD_rA);
}

void qxAnalysisMnemonicDecoder::DecodeSubtractFrom(const uint32_t& word)
{
    const bool carrying = !TestBit(word, 6);
    if (IsGroupOn(SIMPLIFIED_SUBTRACT) && !Overflow(word) && !Record(word))
    {
        // The simplified names put the minuend first.
        AppendMnemonic(carrying ? u"subc" : u"sub");
        return FormatOperands(word, P::rD_rB_rA);
    }
    AppendMnemonic(carrying ? u"subfc" : u"subf");
    OverflowAndRecord(*this, word);
    FormatOperands(word, P::rD_rA_rB);
}

void qxAnalysisMnemonicDecoder::DecodeSubtractFromExtended(const uint32_t& word)
{
    AppendMnemonic(u"subfe");
    SubtractCarrySuffixes(*this, word);
    FormatOperands(word, P::rD_rA_rB);
}

void qxAnalysisMnemonicDecoder::DecodeSubtractFromZeroOrMinusOne(const uint32_t& word)
{
    AppendMnemonic(TestBit(word, 6) ? u"subfme" : u"subfze");
    SubtractCarrySuffixes(*this, word);
    FormatOperands(word, P::rD_rA);
}

void qxAnalysisMnemonicDecoder::DecodeNegate(const uint32_t& word)
{
    AppendMnemonic(u"neg");
    OverflowAndRecord(*this, word);
    FormatOperands(word, P::rD_rA);
}

void qxAnalysisMnemonicDecoder::DecodeMultiplyHighDoubleword(const uint32_t& word)
{
    AppendMnemonic(TestBit(word, 7) ? u"mulhd" : u"mulhdu");
    FormatOperands(word, P::rD_rA_rB);
}

void qxAnalysisMnemonicDecoder::DecodeMultiplyWord(const uint32_t& word)
{
    switch (GetBitField(word, 8, 7))
    {
    case 0:
    case 1:
        AppendMnemonic(TestBit(word, 7) ? u"mulhw" : u"mulhwu");
        if (Record(word))
            AppendMnemonic(u".");
        break;
    case 3:
        if (TestBit(word, 2))
        {
            AppendMnemonic(u"mullw");
            OverflowAndRecord(*this, word);
        }
        else
        {
            // A 64-bit form: never a record.
            AppendMnemonic(u"mulld");
            if (Overflow(word))
                AppendMnemonic(u"o");
        }
        break;
    default: // no route leads here
        return AppendIllegal();
    }
    FormatOperands(word, P::rD_rA_rB);
}

void qxAnalysisMnemonicDecoder::DecodeDivide(const uint32_t& word)
{
    if (!TestBit(word, 9))
        return DecodeMultiplyWord(word);
    AppendMnemonic(TestBit(word, 2) ? u"divw" : u"divd");
    if (!TestBit(word, 6))
        AppendMnemonic(u"u");
    if (Overflow(word))
        AppendMnemonic(u"o");
    // Only the word forms (bits 2..1 set) take a record; the doubleword ones never do.
    if (GetBitField(word, 2, 0) == 7)
        AppendMnemonic(u".");
    FormatOperands(word, P::rD_rA_rB);
}

void qxAnalysisMnemonicDecoder::DecodeAndOrEquivalent(const uint32_t& word)
{
    const uint32_t form = GetBitField(word, 10, 9);
    if (form >= 2)
        return AppendIllegal();
    AppendMnemonic(kAndOrEquivalentNames[form]);
    if (Record(word))
        AppendMnemonic(u".");
    FormatOperands(word, P::rA_rS_rB);
}

void qxAnalysisMnemonicDecoder::DecodeAndComplementOrXor(const uint32_t& word)
{
    const uint32_t form = GetBitField(word, 10, 9);
    if (form >= 2)
        return AppendIllegal();
    AppendMnemonic(kAndComplementOrXorNames[form]);
    if (Record(word))
        AppendMnemonic(u".");
    FormatOperands(word, P::rA_rS_rB);
}

void qxAnalysisMnemonicDecoder::DecodeOr(const uint32_t& word)
{
    const bool plainOr = TestBit(word, 6);
    if (plainOr && !Record(word) && IsGroupOn(SIMPLIFIED_COMMON) &&
        GetBitField(word, 25, 21) == GetBitField(word, 15, 11))
    {
        AppendMnemonic(u"mr");
        return FormatOperands(word, P::rA_rS);
    }
    AppendMnemonic(plainOr ? u"or" : u"orc");
    if (Record(word))
        AppendMnemonic(u".");
    FormatOperands(word, P::rA_rS_rB);
}

void qxAnalysisMnemonicDecoder::DecodeNor(const uint32_t& word)
{
    if (!Record(word) && IsGroupOn(SIMPLIFIED_COMMON) &&
        GetBitField(word, 25, 21) == GetBitField(word, 15, 11))
    {
        AppendMnemonic(u"not");
        return FormatOperands(word, P::rA_rS);
    }
    AppendMnemonic(Record(word) ? u"nor." : u"nor");
    FormatOperands(word, P::rA_rS_rB);
}

void qxAnalysisMnemonicDecoder::DecodeNand(const uint32_t& word)
{
    AppendMnemonic(Record(word) ? u"nand." : u"nand");
    FormatOperands(word, P::rA_rS_rB);
}

void qxAnalysisMnemonicDecoder::DecodeExtendSign(const uint32_t& word)
{
    if (GetBitField(word, 10, 9) != 3)
        return AppendIllegal();
    switch (GetBitField(word, 7, 6))
    {
    case 0:
        AppendMnemonic(Record(word) ? u"extsh." : u"extsh");
        break;
    case 1:
        AppendMnemonic(Record(word) ? u"extsb." : u"extsb");
        break;
    case 2:
        if (Record(word))
            return AppendIllegal();
        AppendMnemonic(u"extsw");
        break;
    default:
        return AppendIllegal();
    }
    FormatOperands(word, P::rA_rS);
}

void qxAnalysisMnemonicDecoder::DecodeCountZerosOrShiftAlgebraic(const uint32_t& word)
{
    switch (GetBitField(word, 10, 9))
    {
    case 0:
        // Bit 1 is not tested: bits 8..1 = 59 counts like 58.
        if (!TestBit(word, 6))
            AppendMnemonic(Record(word) ? u"cntlzw." : u"cntlzw");
        else if (Record(word))
            return AppendIllegal();
        else
            AppendMnemonic(u"cntlzd");
        return FormatOperands(word, P::rA_rS);
    case 3:
        // The algebraic doubleword shifts print no record form.
        if (TestBit(word, 6))
        {
            AppendMnemonic(u"sradi");
            return FormatOperands(word, P::rA_rS_sh);
        }
        AppendMnemonic(u"srad");
        return FormatOperands(word, P::rA_rS_rB);
    default:
        return AppendIllegal();
    }
}

void qxAnalysisMnemonicDecoder::DecodeIntegerSelect(const uint32_t& word)
{
    const uint32_t crb = GetBitField(word, 10, 6);
    if (crb < std::size(kIselNames) && IsGroupOn(SIMPLIFIED_COMMON))
    {
        AppendMnemonic(kIselNames[crb]);
        return FormatOperands(word, P::rD_rA_rB);
    }
    AppendMnemonic(u"isel");
    FormatOperands(word, P::rD_rA_rB_crb);
}
