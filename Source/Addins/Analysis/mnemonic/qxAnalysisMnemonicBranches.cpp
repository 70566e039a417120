// The simplified names of the conditional branches, by BO and BI.
#include "qxAnalysisMnemonicOperands.h"

#include <qxAnalysisUtilities.h>

#include <array>

namespace qxMnemonic
{
namespace
{

struct BcRow
{
    uint8_t bo;
    uint8_t bi;
    std::u16string_view stem; // the printed name is the stem and the form's suffix
    Pattern pattern;
};

// Only the bits of field 0 get condition names; the decrementing forms only with BI 0.
constexpr BcRow kBcRows[] = {
    {0, 0, u"bdnzf", Pattern::Zero_T}, {2, 0, u"bdzf", Pattern::Zero_T},  {4, 0, u"bf", Pattern::Zero_T},
    {4, 1, u"ble", Pattern::T},        {4, 2, u"bne", Pattern::T},        {4, 3, u"bns", Pattern::T},
    {8, 0, u"bdnzt", Pattern::Zero_T}, {10, 0, u"bdzt", Pattern::Zero_T}, {12, 0, u"bt", Pattern::Zero_T},
    {12, 1, u"bgt", Pattern::T},       {12, 2, u"beq", Pattern::T},       {12, 3, u"bso", Pattern::T},
    {16, 0, u"bdnz", Pattern::T},      {18, 0, u"bdz", Pattern::T},
};

struct RegisterBranchRow
{
    uint8_t bo;
    uint8_t bi;
    NameText plain; // without link
    Pattern plainOperands;
    NameText link;
    Pattern linkOperands;
};

// The link forms print " 0" after every condition name; the plain ones only after bt/bf and the
// decrementing forms with a condition.
constexpr RegisterBranchRow kBclrRows[] = {
    {0, 0, u"bdnzflr", Pattern::Zero, u"bdnzflrl", Pattern::Zero},
    {2, 0, u"bdzflr", Pattern::Zero, u"bdzflrl", Pattern::Zero},
    {4, 0, u"bflr", Pattern::Zero, u"bflrl", Pattern::Zero},
    {4, 1, u"blelr", Pattern::None, u"blelrl", Pattern::Zero},
    {4, 2, u"bnelr", Pattern::None, u"bnelrl", Pattern::Zero},
    {4, 3, u"bnslr", Pattern::None, u"bnslrl", Pattern::Zero},
    {8, 0, u"bdnztlr", Pattern::Zero, u"bdnztlrl", Pattern::Zero},
    {10, 0, u"bdztlr", Pattern::Zero, u"bdztlrl", Pattern::Zero},
    {12, 0, u"btlr", Pattern::Zero, u"btlrl", Pattern::Zero},
    {12, 1, u"bgtlr", Pattern::None, u"bgtlrl", Pattern::Zero},
    {12, 2, u"beqlr", Pattern::None, u"beqlrl", Pattern::Zero},
    {12, 3, u"bsolr", Pattern::None, u"bsolrl", Pattern::Zero},
    {16, 0, u"bdnzlr", Pattern::None, u"bdnzlrl", Pattern::None},
    {18, 0, u"bdzlr", Pattern::None, u"bdzlrl", Pattern::None},
    {20, 0, u"blr", Pattern::None, u"blrl", Pattern::None},
};

// The count register cannot be decremented by its own branch: no decrementing names here.
constexpr RegisterBranchRow kBcctrRows[] = {
    {4, 0, u"bfctr", Pattern::Zero, u"bfctrl", Pattern::Zero},
    {4, 1, u"blectr", Pattern::None, u"blectrl", Pattern::Zero},
    {4, 2, u"bnectr", Pattern::None, u"bnectrl", Pattern::Zero},
    {4, 3, u"bnsctr", Pattern::None, u"bnsctrl", Pattern::Zero},
    {12, 0, u"btctr", Pattern::Zero, u"btctrl", Pattern::Zero},
    {12, 1, u"bgtctr", Pattern::None, u"bgtctrl", Pattern::Zero},
    {12, 2, u"beqctr", Pattern::None, u"beqctrl", Pattern::Zero},
    {12, 3, u"bsoctr", Pattern::None, u"bsoctrl", Pattern::Zero},
    {20, 0, u"bctr", Pattern::None, u"bctrl", Pattern::None},
};

// The names exist only for BI 0 to 3: one byte per BO and BI there, the row of the name.
constexpr uint8_t kNoName = 0xFF;

template <typename T, size_t N> constexpr std::array<uint8_t, 32 * 4> IndexOf(const T (&rows)[N])
{
    std::array<uint8_t, 32 * 4> index{};
    index.fill(kNoName);
    for (size_t row = 0; row < N; ++row)
        index[rows[row].bo * 4u + rows[row].bi] = static_cast<uint8_t>(row);
    return index;
}

// Each condition's name in the four forms, by AA and LK: bc, bcl, bca and bcla.
constexpr auto kBcNames = []
{
    constexpr std::u16string_view kSuffixes[4] = {u"", u"l", u"a", u"la"};
    std::array<std::array<NameText, 4>, std::size(kBcRows)> names{};
    for (size_t row = 0; row < std::size(kBcRows); ++row)
        for (size_t form = 0; form < 4; ++form)
            names[row][form] = NameText::From(kBcRows[row].stem).Joined(kSuffixes[form]);
    return names;
}();

constexpr auto kBcIndex = IndexOf(kBcRows);
constexpr auto kBclrIndex = IndexOf(kBclrRows);
constexpr auto kBcctrIndex = IndexOf(kBcctrRows);

template <typename T, size_t N>
const T* FindCondition(const T (&rows)[N], const std::array<uint8_t, 32 * 4>& index, uint32_t word)
{
    const uint32_t bi = GetBitField(word, 20, 16);
    if (bi >= 4)
        return nullptr;
    const uint8_t row = index[GetBitField(word, 25, 21) * 4 + bi];
    return row == kNoName ? nullptr : &rows[row];
}

} // namespace

// bc, bcl, bca and bcla: a condition's name with the form's suffix, or the row's own text.
void PrintBranchConditional(Printer& out, const Entry& entry, uint32_t word)
{
    const BcRow* name = out.IsGroupOn(SIMPLIFIED_BRANCH) ? FindCondition(kBcRows, kBcIndex, word) : nullptr;
    if (!name)
        return out.Plain(entry, word);
    out.Name(kBcNames[static_cast<size_t>(name - kBcRows)][word & 3]);
    out.Operands(word, name->pattern);
}

// bclr, bclrl, bcctr and bcctrl: the condition's name, or the row's own text.
void PrintRegisterBranch(Printer& out, const Entry& entry, uint32_t word)
{
    const RegisterBranchRow* name = nullptr;
    if (out.IsGroupOn(SIMPLIFIED_BRANCH))
        name = TestBit(word, 10) ? FindCondition(kBcctrRows, kBcctrIndex, word)
                                 : FindCondition(kBclrRows, kBclrIndex, word);
    if (!name)
        return out.Plain(entry, word);
    const bool link = TestBit(word, 0);
    out.Name(link ? name->link : name->plain);
    const Pattern operands = link ? name->linkOperands : name->plainOperands;
    if (operands != Pattern::None)
        out.Operands(word, operands);
}

} // namespace qxMnemonic
