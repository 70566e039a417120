// Classic floating point of opcodes 59 and 63: arithmetic, multiply-add, compares, conversions, moves
// and the FPSCR instructions.
#include "qxAnalysisMnemonicDecoder.h"

#include <qxAnalysisUtilities.h>

#include <array>

namespace
{

using P = qxOperandPattern;

enum class Single : uint8_t
{
    Suffix,     // "s" for opcode 59
    Same,       // one name for both opcodes
    SingleOnly, // opcode 59 only; opcode 63 is illegal
};

struct ArithmeticForm
{
    std::u16string_view base; // empty: not an arithmetic form
    Single single;
    qxOperandPattern pattern;
};

// By bits 5..1, tested before the extended opcode.
constexpr auto kArithmeticForms = []
{
    std::array<ArithmeticForm, 32> t{};
    t[18] = {u"fdiv", Single::Suffix, P::frD_frA_frB};
    t[20] = {u"fsub", Single::Suffix, P::frD_frA_frB};
    t[21] = {u"fadd", Single::Suffix, P::frD_frA_frB};
    t[22] = {u"fsqrt", Single::Suffix, P::frD_frB};
    t[23] = {u"fsel", Single::Same, P::frD_frA_frC_frB};
    t[24] = {u"fres", Single::SingleOnly, P::frD_frB};
    t[25] = {u"fmul", Single::Suffix, P::frD_frA_frC};
    t[26] = {u"frsqrte", Single::Same, P::frD_frB};
    t[28] = {u"fmsub", Single::Suffix, P::frD_frA_frC_frB};
    t[29] = {u"fmadd", Single::Suffix, P::frD_frA_frC_frB};
    t[30] = {u"fnmsub", Single::Suffix, P::frD_frA_frC_frB};
    t[31] = {u"fnmadd", Single::Suffix, P::frD_frA_frC_frB};
    return t;
}();

struct OtherForm
{
    uint16_t xo;
    std::u16string_view name;
    bool record; // takes "." from bit 0
    qxOperandPattern pattern;
};

// The same for both opcodes. The compares, mcrfs and the 64-bit conversions take no record form.
constexpr OtherForm kOtherForms[] = {
    {0, u"fcmpu", false, P::crfD_frA_frB},  {12, u"frsp", true, P::frD_frB},
    {14, u"fctiw", true, P::frD_frB},       {15, u"fctiwz", true, P::frD_frB},
    {32, u"fcmpo", false, P::crfD_frA_frB}, {38, u"mtfsb1", true, P::crbD},
    {40, u"fneg", true, P::frD_frB},        {64, u"mcrfs", false, P::crfD_crfS},
    {70, u"mtfsb0", true, P::crbD},         {72, u"fmr", true, P::frD_frB},
    {134, u"mtfsfi", true, P::crfD_IMM},    {136, u"fnabs", true, P::frD_frB},
    {264, u"fabs", true, P::frD_frB},       {583, u"mffs", true, P::frD},
    {711, u"mtfsf", true, P::FM_frB},       {814, u"fctid", false, P::frD_frB},
    {815, u"fctidz", false, P::frD_frB},    {846, u"fcfid", false, P::frD_frB},
};

constexpr uint8_t kNoForm = 0xFF;

// One byte per extended opcode: the row of kOtherForms.
constexpr auto kOtherIndex = []
{
    std::array<uint8_t, 1024> index{};
    index.fill(kNoForm);
    for (size_t row = 0; row < std::size(kOtherForms); ++row)
        index[kOtherForms[row].xo] = static_cast<uint8_t>(row);
    return index;
}();

} // namespace

void qxAnalysisMnemonicDecoder::DecodeFloatingPoint(const uint32_t& word)
{
    const bool record = TestBit(word, 0);
    // Bits 10..6 take no part in choosing an arithmetic form: they are frC or reserved.
    const ArithmeticForm& arithmetic = kArithmeticForms[GetBitField(word, 5, 1)];
    if (!arithmetic.base.empty())
    {
        const bool singlePrecision = !TestBit(word, 28);
        if (arithmetic.single == Single::SingleOnly && !singlePrecision)
            return AppendIllegal();
        AppendMnemonic(arithmetic.base);
        if (arithmetic.single == Single::Suffix && singlePrecision)
            AppendMnemonic(u"s");
        if (record)
            AppendMnemonic(u".");
        return FormatOperands(word, arithmetic.pattern);
    }
    const uint8_t row = kOtherIndex[GetBitField(word, 10, 1)];
    if (row == kNoForm)
        return AppendIllegal();
    const OtherForm& form = kOtherForms[row];
    AppendMnemonic(form.name);
    if (form.record && record)
        AppendMnemonic(u".");
    FormatOperands(word, form.pattern);
}
