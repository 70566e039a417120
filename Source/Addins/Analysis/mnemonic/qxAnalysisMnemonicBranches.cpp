// Branches, system call, interrupt returns, branch-buffer locks and brinc.
#include "qxAnalysisMnemonicDecoder.h"

#include <qxAnalysisUtilities.h>

namespace
{

// Operands of a simplified branch; None prints the mnemonic alone, without the column fill.
enum class BranchOperands : uint8_t
{
    None,
    Zero,       // " 0"
    ZeroTarget, // " 0, " target
    Target,     // " " target
};

struct BcRow
{
    uint8_t bo;
    uint8_t bi;
    std::u16string_view stem; // the printed name is the stem and the form's suffix
    BranchOperands operands;
};

// Only the bits of field 0 get condition names; the decrementing forms only with BI 0.
constexpr BcRow kBcRows[] = {
    {0, 0, u"bdnzf", BranchOperands::ZeroTarget}, {2, 0, u"bdzf", BranchOperands::ZeroTarget},
    {4, 0, u"bf", BranchOperands::ZeroTarget},    {4, 1, u"ble", BranchOperands::Target},
    {4, 2, u"bne", BranchOperands::Target},       {4, 3, u"bns", BranchOperands::Target},
    {8, 0, u"bdnzt", BranchOperands::ZeroTarget}, {10, 0, u"bdzt", BranchOperands::ZeroTarget},
    {12, 0, u"bt", BranchOperands::ZeroTarget},   {12, 1, u"bgt", BranchOperands::Target},
    {12, 2, u"beq", BranchOperands::Target},      {12, 3, u"bso", BranchOperands::Target},
    {16, 0, u"bdnz", BranchOperands::Target},     {18, 0, u"bdz", BranchOperands::Target},
};

struct RegisterBranchRow
{
    uint8_t bo;
    uint8_t bi;
    std::u16string_view plain; // without link
    BranchOperands plainOperands;
    std::u16string_view link;
    BranchOperands linkOperands;
};

// The link forms print " 0" after every condition name; the plain ones only after bt/bf and the
// decrementing forms with a condition.
constexpr RegisterBranchRow kBclrRows[] = {
    {0, 0, u"bdnzflr", BranchOperands::Zero, u"bdnzflrl", BranchOperands::Zero},
    {2, 0, u"bdzflr", BranchOperands::Zero, u"bdzflrl", BranchOperands::Zero},
    {4, 0, u"bflr", BranchOperands::Zero, u"bflrl", BranchOperands::Zero},
    {4, 1, u"blelr", BranchOperands::None, u"blelrl", BranchOperands::Zero},
    {4, 2, u"bnelr", BranchOperands::None, u"bnelrl", BranchOperands::Zero},
    {4, 3, u"bnslr", BranchOperands::None, u"bnslrl", BranchOperands::Zero},
    {8, 0, u"bdnztlr", BranchOperands::Zero, u"bdnztlrl", BranchOperands::Zero},
    {10, 0, u"bdztlr", BranchOperands::Zero, u"bdztlrl", BranchOperands::Zero},
    {12, 0, u"btlr", BranchOperands::Zero, u"btlrl", BranchOperands::Zero},
    {12, 1, u"bgtlr", BranchOperands::None, u"bgtlrl", BranchOperands::Zero},
    {12, 2, u"beqlr", BranchOperands::None, u"beqlrl", BranchOperands::Zero},
    {12, 3, u"bsolr", BranchOperands::None, u"bsolrl", BranchOperands::Zero},
    {16, 0, u"bdnzlr", BranchOperands::None, u"bdnzlrl", BranchOperands::None},
    {18, 0, u"bdzlr", BranchOperands::None, u"bdzlrl", BranchOperands::None},
    {20, 0, u"blr", BranchOperands::None, u"blrl", BranchOperands::None},
};

// The count register cannot be decremented by its own branch: no decrementing names here.
constexpr RegisterBranchRow kBcctrRows[] = {
    {4, 0, u"bfctr", BranchOperands::Zero, u"bfctrl", BranchOperands::Zero},
    {4, 1, u"blectr", BranchOperands::None, u"blectrl", BranchOperands::Zero},
    {4, 2, u"bnectr", BranchOperands::None, u"bnectrl", BranchOperands::Zero},
    {4, 3, u"bnsctr", BranchOperands::None, u"bnsctrl", BranchOperands::Zero},
    {12, 0, u"btctr", BranchOperands::Zero, u"btctrl", BranchOperands::Zero},
    {12, 1, u"bgtctr", BranchOperands::None, u"bgtctrl", BranchOperands::Zero},
    {12, 2, u"beqctr", BranchOperands::None, u"beqctrl", BranchOperands::Zero},
    {12, 3, u"bsoctr", BranchOperands::None, u"bsoctrl", BranchOperands::Zero},
    {20, 0, u"bctr", BranchOperands::None, u"bctrl", BranchOperands::None},
};

constexpr std::u16string_view kBranchNames[4] = {u"b", u"bl", u"ba", u"bla"};
constexpr std::u16string_view kExtendedBranchNames[4] = {u"be", u"bel", u"bea", u"bela"};
constexpr std::u16string_view kBcNames[4] = {u"bc", u"bcl", u"bca", u"bcla"};
constexpr std::u16string_view kExtendedBcNames[4] = {u"bce", u"bcel", u"bcea", u"bcela"};
constexpr std::u16string_view kBcSuffixes[4] = {u"", u"l", u"a", u"la"};
constexpr std::u16string_view kBclrNames[4] = {u"bclr", u"bclrl", u"bclre", u"bclrel"};
constexpr std::u16string_view kBcctrNames[4] = {u"bcctr", u"bcctrl", u"bcctre", u"bcctrel"};

qxOperandPattern PatternOf(BranchOperands operands)
{
    switch (operands)
    {
    case BranchOperands::Zero:
        return qxOperandPattern::Zero;
    case BranchOperands::ZeroTarget:
        return qxOperandPattern::Zero_T;
    default:
        return qxOperandPattern::T;
    }
}

uint32_t AaLk(const uint32_t& word)
{
    return GetBitField(word, 1, 0);
}

} // namespace

void qxAnalysisMnemonicDecoder::DecodeBranch(const uint32_t& word)
{
    AppendMnemonic(TestBit(word, 28) ? kExtendedBranchNames[AaLk(word)] : kBranchNames[AaLk(word)]);
    FormatOperands(word, qxOperandPattern::T);
}

void qxAnalysisMnemonicDecoder::DecodeBranchConditional(const uint32_t& word)
{
    if (TestBit(word, 26)) // the Book-E e forms are never simplified
        AppendMnemonic(kExtendedBcNames[AaLk(word)]);
    else if (IsGroupOn(SIMPLIFIED_BRANCH))
        return DecodeBranchConditionalSimplified(word);
    else
        AppendMnemonic(kBcNames[AaLk(word)]);
    FormatOperands(word, qxOperandPattern::BO_BI_T);
}

void qxAnalysisMnemonicDecoder::DecodeBranchConditionalSimplified(const uint32_t& word)
{
    switch (AaLk(word))
    {
    case 0:
        return DecodeBcSimplified(word);
    case 1:
        return DecodeBclSimplified(word);
    case 2:
        return DecodeBcaSimplified(word);
    default:
        return DecodeBclaSimplified(word);
    }
}

void qxAnalysisMnemonicDecoder::DecodeBcSimplified(const uint32_t& word)
{
    BcTable(word, kBcSuffixes[0]);
}
void qxAnalysisMnemonicDecoder::DecodeBclSimplified(const uint32_t& word)
{
    BcTable(word, kBcSuffixes[1]);
}
void qxAnalysisMnemonicDecoder::DecodeBcaSimplified(const uint32_t& word)
{
    BcTable(word, kBcSuffixes[2]);
}
void qxAnalysisMnemonicDecoder::DecodeBclaSimplified(const uint32_t& word)
{
    BcTable(word, kBcSuffixes[3]);
}

void qxAnalysisMnemonicDecoder::BcTable(const uint32_t& word, std::u16string_view suffix)
{
    const uint32_t bo = GetBitField(word, 25, 21);
    const uint32_t bi = GetBitField(word, 20, 16);
    for (const BcRow& row : kBcRows)
    {
        if (row.bo == bo && row.bi == bi)
        {
            AppendMnemonic(row.stem);
            if (!suffix.empty())
                AppendMnemonic(suffix);
            FormatOperands(word, PatternOf(row.operands));
            return;
        }
    }
    AppendMnemonic(u"bc");
    if (!suffix.empty())
        AppendMnemonic(suffix);
    FormatOperands(word, qxOperandPattern::BO_BI_T);
}

void qxAnalysisMnemonicDecoder::DecodeBranchToRegister(const uint32_t& word)
{
    const bool countRegister = TestBit(word, 10);
    const uint32_t form = AaLk(word); // bit 1 here selects the e form, not an absolute target
    if (form < 2 && IsGroupOn(SIMPLIFIED_BRANCH))
    {
        if (countRegister)
            return form == 0 ? DecodeBcctrSimplified(word) : DecodeBcctrlSimplified(word);
        return form == 0 ? DecodeBclrSimplified(word) : DecodeBclrlSimplified(word);
    }
    AppendMnemonic(countRegister ? kBcctrNames[form] : kBclrNames[form]);
    FormatOperands(word, qxOperandPattern::BO_BI);
}

void qxAnalysisMnemonicDecoder::DecodeBclrSimplified(const uint32_t& word)
{
    RegisterBranchTable(word, false, false);
}
void qxAnalysisMnemonicDecoder::DecodeBclrlSimplified(const uint32_t& word)
{
    RegisterBranchTable(word, false, true);
}
void qxAnalysisMnemonicDecoder::DecodeBcctrSimplified(const uint32_t& word)
{
    RegisterBranchTable(word, true, false);
}
void qxAnalysisMnemonicDecoder::DecodeBcctrlSimplified(const uint32_t& word)
{
    RegisterBranchTable(word, true, true);
}

void qxAnalysisMnemonicDecoder::RegisterBranchTable(const uint32_t& word, bool countRegister, bool link)
{
    const uint32_t bo = GetBitField(word, 25, 21);
    const uint32_t bi = GetBitField(word, 20, 16);
    const std::span<const RegisterBranchRow> rows = countRegister
                                                        ? std::span<const RegisterBranchRow>(kBcctrRows)
                                                        : std::span<const RegisterBranchRow>(kBclrRows);
    for (const RegisterBranchRow& row : rows)
    {
        if (row.bo == bo && row.bi == bi)
        {
            AppendMnemonic(link ? row.link : row.plain);
            const BranchOperands operands = link ? row.linkOperands : row.plainOperands;
            if (operands != BranchOperands::None)
                FormatOperands(word, PatternOf(operands));
            return;
        }
    }
    AppendMnemonic(countRegister ? kBcctrNames[link ? 1 : 0] : kBclrNames[link ? 1 : 0]);
    FormatOperands(word, qxOperandPattern::BO_BI);
}

void qxAnalysisMnemonicDecoder::DecodeSystemCall(const uint32_t& word)
{
    if (!TestBit(word, 1))
        return AppendIllegal();
    AppendMnemonic(u"sc");
}

void qxAnalysisMnemonicDecoder::DecodeInterruptReturn(const uint32_t& word)
{
    if (TestBit(word, 1))
        AppendMnemonic(u"rfci");
    else if (TestBit(word, 5))
        AppendMnemonic(u"rfi");
    else
        AppendMnemonic(u"rfmci");
}

void qxAnalysisMnemonicDecoder::DecodeBranchBufferLockSet(const uint32_t& word)
{
    if (GetBitField(word, 10, 9) != 2 || TestBit(word, 0))
        return AppendIllegal();
    AppendMnemonic(u"bblels");
}

void qxAnalysisMnemonicDecoder::DecodeBranchBufferLockReset(const uint32_t& word)
{
    if (GetBitField(word, 10, 9) != 2 || TestBit(word, 0))
        return AppendIllegal();
    AppendMnemonic(u"bbelr");
}

void qxAnalysisMnemonicDecoder::DecodeBitReversedIncrement(const uint32_t& word)
{
    AppendMnemonic(u"brinc");
    FormatOperands(word, qxOperandPattern::rD_rA_rB);
}
