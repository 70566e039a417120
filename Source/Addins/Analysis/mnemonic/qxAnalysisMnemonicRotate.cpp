// Rotates and shifts, compares, traps and the condition-register instructions.
#include "qxAnalysisMnemonicDecoder.h"

#include <qxAnalysisUtilities.h>

#include <array>

namespace
{

using P = qxOperandPattern;

constexpr std::u16string_view kRotateDoublewordNames[4] = {u"rldicl", u"rldicr", u"rldic", u"rldimi"};

struct TrapName
{
    uint8_t to;
    std::u16string_view word;      // tw
    std::u16string_view immediate; // twi
};

// The trap conditions that have a name; every other TO keeps tw or twi.
constexpr TrapName kTrapNames[] = {
    {1, u"twlgt", u"twlgti"}, {2, u"twllt", u"twllti"}, {4, u"tweq", u"tweqi"},  {5, u"twlge", u"twlgei"},
    {6, u"twlle", u"twllei"}, {8, u"twgt", u"twgti"},   {12, u"twge", u"twgei"}, {16, u"twlt", u"twlti"},
    {20, u"twle", u"twlei"},  {24, u"twne", u"twnei"},
};

constexpr uint8_t kNoTrapName = 0xFF;

constexpr auto kTrapIndex = []
{
    std::array<uint8_t, 32> index{};
    index.fill(kNoTrapName);
    for (size_t row = 0; row < std::size(kTrapNames); ++row)
        index[kTrapNames[row].to] = static_cast<uint8_t>(row);
    return index;
}();

const TrapName* TrapNameOf(const uint32_t& word)
{
    const uint8_t row = kTrapIndex[GetBitField(word, 25, 21)];
    return row == kNoTrapName ? nullptr : &kTrapNames[row];
}

// The condition-register logical instructions by bits 9..6; the dispatcher sends only these eight.
constexpr auto kConditionLogicalNames = []
{
    std::array<std::u16string_view, 16> names{};
    names[1] = u"crnor";
    names[4] = u"crandc";
    names[6] = u"crxor";
    names[7] = u"crnand";
    names[8] = u"crand";
    names[9] = u"creqv";
    names[13] = u"crorc";
    names[14] = u"cror";
    return names;
}();

struct RotateFields
{
    uint32_t sh, mb, me;
};

RotateFields FieldsOf(const uint32_t& word)
{
    return {GetBitField(word, 15, 11), GetBitField(word, 10, 6), GetBitField(word, 5, 1)};
}

bool Record(const uint32_t& word)
{
    return TestBit(word, 0);
}

} // namespace

void qxAnalysisMnemonicDecoder::DecodeRotateWord(const uint32_t& word)
{
    // Record forms are never simplified.
    const bool simplified = !Record(word) && IsGroupOn(SIMPLIFIED_ROTATE_SHIFT);
    if (!TestBit(word, 26))
    {
        if (simplified)
            return DecodeInsertSimplified(word);
        AppendMnemonic(Record(word) ? u"rlwimi." : u"rlwimi");
        return FormatOperands(word, P::rA_rS_SH_MB_ME);
    }
    if (TestBit(word, 27))
    {
        const RotateFields f = FieldsOf(word);
        if (simplified && f.mb == 0 && f.me == 31)
            return DecodeRotateLeftWord(word);
        AppendMnemonic(Record(word) ? u"rlwnm." : u"rlwnm");
        return FormatOperands(word, P::rA_rS_rB_MB_ME);
    }
    if (simplified)
        return DecodeRotateMaskSimplified(word);
    AppendMnemonic(Record(word) ? u"rlwinm." : u"rlwinm");
    FormatOperands(word, P::rA_rS_SH_MB_ME);
}

// An rlwinm word without Rc: the first name whose expansion it is.
void qxAnalysisMnemonicDecoder::DecodeRotateMaskSimplified(const uint32_t& word)
{
    const auto [sh, mb, me] = FieldsOf(word);
    auto one = [&](std::u16string_view name, uint32_t n)
    {
        AppendMnemonic(name);
        FormatOperands(word, P::rA_rS_n, n);
    };
    auto two = [&](std::u16string_view name, uint32_t n, uint32_t b)
    {
        AppendMnemonic(name);
        FormatOperands(word, P::rA_rS_n_b, n, b);
    };
    if (mb == 0)
    {
        if (sh == 0)
            return one(u"clrrwi", 31 - me);
        if (me == 31)
            return one(u"rotlwi", sh); // every amount: there is no rotrwi
        if (sh == 31 - me)
            return one(u"slwi", sh);
        return two(u"extlwi", me + 1, sh);
    }
    if (me == 31)
    {
        if (sh == 0)
            return one(u"clrlwi", mb);
        if (sh == 32 - mb)
            return one(u"srwi", mb);
        if (sh > 32 - mb)
            return two(u"extrwi", 32 - mb, sh - (32 - mb));
    }
    else if (sh == 31 - me && mb <= me)
        return two(u"clrlslwi", mb + 31 - me, 31 - me);
    DecodeRotateMaskPlain(word);
}

void qxAnalysisMnemonicDecoder::DecodeRotateMaskPlain(const uint32_t& word)
{
    AppendMnemonic(u"rlwinm");
    FormatOperands(word, P::rA_rS_SH_MB_ME);
}

void qxAnalysisMnemonicDecoder::DecodeRotateLeftWord(const uint32_t& word)
{
    AppendMnemonic(u"rotlw");
    FormatOperands(word, P::rA_rS_rB);
}

// An rlwimi word without Rc.
void qxAnalysisMnemonicDecoder::DecodeInsertSimplified(const uint32_t& word)
{
    const auto [sh, mb, me] = FieldsOf(word);
    if (me >= mb)
    {
        const uint32_t n = me + 1 - mb;
        if (mb != 0 && sh == 32 - mb)
        {
            AppendMnemonic(u"inslwi");
            return FormatOperands(word, P::rA_rS_n_b, n, mb);
        }
        if (sh == 31 - me)
        {
            AppendMnemonic(u"insrwi");
            return FormatOperands(word, P::rA_rS_n_b, n, mb);
        }
    }
    AppendMnemonic(u"rlwimi");
    FormatOperands(word, P::rA_rS_SH_MB_ME);
}

void qxAnalysisMnemonicDecoder::DecodeRotateDoubleword(const uint32_t& word)
{
    // 64-bit forms: Rc is not looked at.
    const uint32_t form = GetBitField(word, 4, 2);
    if (form < 4)
    {
        AppendMnemonic(kRotateDoublewordNames[form]);
        return FormatOperands(word, P::rA_rS_sh_mb);
    }
    if (form > 4)
        return AppendIllegal();
    AppendMnemonic(TestBit(word, 1) ? u"rldcr" : u"rldcl");
    FormatOperands(word, P::rA_rS_rB_mb);
}

void qxAnalysisMnemonicDecoder::DecodeShiftWord(const uint32_t& word)
{
    switch (GetBitField(word, 10, 8))
    {
    case 0:
        AppendMnemonic(u"slw");
        break;
    case 4:
        AppendMnemonic(u"srw");
        break;
    case 6:
        if (TestBit(word, 6))
        {
            AppendMnemonic(Record(word) ? u"srawi." : u"srawi");
            return FormatOperands(word, P::rA_rS_SH);
        }
        AppendMnemonic(u"sraw");
        break;
    default:
        return AppendIllegal();
    }
    if (Record(word))
        AppendMnemonic(u".");
    FormatOperands(word, P::rA_rS_rB);
}

void qxAnalysisMnemonicDecoder::DecodeShiftDoubleword(const uint32_t& word)
{
    switch (GetBitField(word, 10, 9))
    {
    case 0:
        AppendMnemonic(u"sld");
        break;
    case 2:
        AppendMnemonic(u"srd");
        break;
    default:
        return AppendIllegal();
    }
    FormatOperands(word, P::rA_rS_rB);
}

void qxAnalysisMnemonicDecoder::DecodeCompare(const uint32_t& word)
{
    const bool logical = TestBit(word, 6);
    switch (GetBitField(word, 10, 9))
    {
    case 0:
        if (!TestBit(word, 21) && IsGroupOn(SIMPLIFIED_COMPARE))
        {
            AppendMnemonic(logical ? u"cmplw" : u"cmpw");
            return FormatOperands(word, P::crfD_rA_rB);
        }
        AppendMnemonic(logical ? u"cmpl" : u"cmp");
        return FormatOperands(word, P::crfD_L_rA_rB);
    case 2:
        AppendMnemonic(logical ? u"mcrxr64" : u"mcrxr");
        return FormatOperands(word, P::crfD);
    default:
        return AppendIllegal();
    }
}

void qxAnalysisMnemonicDecoder::DecodeCompareImmediate(const uint32_t& word)
{
    const bool simplified = !TestBit(word, 21) && IsGroupOn(SIMPLIFIED_COMPARE);
    if (TestBit(word, 26))
    {
        if (!simplified)
        {
            AppendMnemonic(u"cmpi");
            return FormatOperands(word, P::crfD_L_rA_IMM);
        }
        AppendMnemonic(u"cmpwi");
        return FormatOperands(word, GetBitField(word, 25, 23) == 0 ? P::rA_IMM : P::crfD_rA_IMM);
    }
    if (!simplified)
    {
        AppendMnemonic(u"cmpli");
        return FormatOperands(word, P::crfD_L_rA_IMM);
    }
    // Unlike cmpwi, the field prints also when it is 0.
    AppendMnemonic(u"cmplwi");
    FormatOperands(word, P::crfD_rA_IMM);
}

void qxAnalysisMnemonicDecoder::DecodeTrapWord(const uint32_t& word)
{
    if (IsGroupOn(SIMPLIFIED_TRAP))
        return DecodeTrapWordSimplified(word);
    AppendMnemonic(u"tw");
    FormatOperands(word, P::TO_rA_rB);
}

void qxAnalysisMnemonicDecoder::DecodeTrapWordSimplified(const uint32_t& word)
{
    if (const TrapName* name = TrapNameOf(word))
    {
        AppendMnemonic(name->word);
        return FormatOperands(word, P::rA_rB);
    }
    AppendMnemonic(u"tw");
    FormatOperands(word, P::TO_rA_rB);
}

void qxAnalysisMnemonicDecoder::DecodeTrapWordImmediate(const uint32_t& word)
{
    if (IsGroupOn(SIMPLIFIED_TRAP))
        return DecodeTrapWordImmediateSimplified(word);
    AppendMnemonic(u"twi");
    FormatOperands(word, P::TO_rA_IMM);
}

void qxAnalysisMnemonicDecoder::DecodeTrapWordImmediateSimplified(const uint32_t& word)
{
    if (const TrapName* name = TrapNameOf(word))
    {
        AppendMnemonic(name->immediate);
        return FormatOperands(word, P::rA_IMM);
    }
    AppendMnemonic(u"twi");
    FormatOperands(word, P::TO_rA_IMM);
}

void qxAnalysisMnemonicDecoder::DecodeTrapDoubleword(const uint32_t& word)
{
    if (GetBitField(word, 10, 9) != 0)
        return AppendIllegal();
    AppendMnemonic(u"td");
    FormatOperands(word, P::TO_rA_rB);
}

void qxAnalysisMnemonicDecoder::DecodeTrapDoublewordImmediate(const uint32_t& word)
{
    AppendMnemonic(u"tdi");
    FormatOperands(word, P::TO_rA_IMM);
}

void qxAnalysisMnemonicDecoder::DecodeConditionLogical(const uint32_t& word)
{
    const uint32_t op = GetBitField(word, 9, 6);
    if (IsGroupOn(SIMPLIFIED_CONDITIONAL))
    {
        const uint32_t d = GetBitField(word, 25, 21);
        const uint32_t a = GetBitField(word, 20, 16);
        const uint32_t b = GetBitField(word, 15, 11);
        if (op == 1 && a == b) // crnor
        {
            AppendMnemonic(u"crnot");
            return FormatOperands(word, P::crbD_crbA);
        }
        if (op == 14 && a == b) // cror
        {
            AppendMnemonic(u"crmove");
            return FormatOperands(word, P::crbD_crbA);
        }
        if ((op == 6 || op == 9) && d == a && a == b) // crxor, creqv
        {
            AppendMnemonic(op == 6 ? u"crclr" : u"crset");
            return FormatOperands(word, P::crbD);
        }
    }
    const std::u16string_view name = kConditionLogicalNames[op];
    if (name.empty()) // no route leads here
        return AppendIllegal();
    AppendMnemonic(name);
    FormatOperands(word, P::crbD_crbA_crbB);
}

void qxAnalysisMnemonicDecoder::DecodeMoveConditionField(const uint32_t& word)
{
    AppendMnemonic(u"mcrf");
    FormatOperands(word, P::crfD_crfS);
}
