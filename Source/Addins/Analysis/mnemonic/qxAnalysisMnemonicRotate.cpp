// The simplified rotate, insert, compare-immediate and trap names.
#include "qxAnalysisMnemonicOperands.h"

#include <qxAnalysisUtilities.h>

#include <array>

namespace qxMnemonic
{
namespace
{

// Picks shorter names for rlwinm, rlwimi, cmpi, tw and twi words and prints their whole line. Each
// handler checks its option group and the fields of the word; when no name fits, Plain prints the
// row's own name and operands instead. A name is written before its operands, because OperandsOf
// moves to the operand column and the name has to be complete by then.
struct TrapName
{
    uint8_t to;
    NameText word;      // tw
    NameText immediate; // twi
};

// The trap conditions that have a name; every other TO keeps tw or twi.
constexpr TrapName kTrapNames[] = {
    {1, u"twlgt", u"twlgti"}, {2, u"twllt", u"twllti"}, {4, u"tweq", u"tweqi"},  {5, u"twlge", u"twlgei"},
    {6, u"twlle", u"twllei"}, {8, u"twgt", u"twgti"},   {12, u"twge", u"twgei"}, {16, u"twlt", u"twlti"},
    {20, u"twle", u"twlei"},  {24, u"twne", u"twnei"},
};

constexpr uint8_t kNoTrapName = 0xFF;

// Turns the five-bit TO into a row of kTrapNames, so that a word costs one lookup. TO 4 gives row
// 2, tweq; TO 31 has no row and stays kNoTrapName.
constexpr auto kTrapIndex = []
{
    std::array<uint8_t, 32> index{};
    index.fill(kNoTrapName);
    for (size_t row = 0; row < std::size(kTrapNames); ++row)
        index[kTrapNames[row].to] = static_cast<uint8_t>(row);
    return index;
}();

struct RotateFields
{
    uint32_t sh, mb, me;
};

// Each field is five bits, 0 to 31, so 31 - me cannot wrap below zero.
RotateFields FieldsOf(uint32_t word)
{
    return {GetBitField(word, 15, 11), GetBitField(word, 10, 6), GetBitField(word, 5, 1)};
}

bool RotateSimplified(const Printer& out, uint32_t word)
{
    return !TestBit(word, 0) && out.IsGroupOn(SIMPLIFIED_ROTATE_SHIFT);
}

void One(Printer& out, uint32_t word, const NameText& name, uint32_t n)
{
    out.Name(name);
    out.OperandsOf<Pattern::rA_rS_n>(word, n);
}

void Two(Printer& out, uint32_t word, const NameText& name, uint32_t n, uint32_t b)
{
    out.Name(name);
    out.OperandsOf<Pattern::rA_rS_n_b>(word, n, b);
}

} // namespace

// rlwinm: the first name whose expansion the word is.
void PrintRotateMask(Printer& out, const Entry& entry, uint32_t word)
{
    if (!RotateSimplified(out, word))
        return out.Plain(entry, word);
    const auto [sh, mb, me] = FieldsOf(word);
    // extlwi accepts whatever reaches it, so the narrower names must be tried first: sh 8, me 23
    // is slwi 8, while sh 4, me 7 is extlwi 8, 4.
    if (mb == 0)
    {
        if (sh == 0)
            return One(out, word, u"clrrwi", 31 - me);
        if (me == 31)
            return One(out, word, u"rotlwi", sh); // every amount: there is no rotrwi
        if (sh == 31 - me)
            return One(out, word, u"slwi", sh);
        return Two(out, word, u"extlwi", me + 1, sh);
    }
    // mb is at least 1 from here on. When me is not 31, only clrlslwi is left: sh 2, mb 22, me 29
    // gives clrlslwi 24, 2.
    if (me == 31)
    {
        if (sh == 0)
            return One(out, word, u"clrlwi", mb);
        if (sh == 32 - mb)
            return One(out, word, u"srwi", mb);
        // Here sh is n + b: sh 24, mb 24 gives n 8 and b 16. A smaller nonzero sh goes to Plain.
        if (sh > 32 - mb)
            return Two(out, word, u"extrwi", 32 - mb, sh - (32 - mb));
    }
    else if (sh == 31 - me && mb <= me)
        return Two(out, word, u"clrlslwi", mb + 31 - me, 31 - me);
    out.Plain(entry, word);
}

// rlwimi: inslwi or insrwi where the word is one's expansion.
void PrintInsert(Printer& out, const Entry& entry, uint32_t word)
{
    if (!RotateSimplified(out, word))
        return out.Plain(entry, word);
    const auto [sh, mb, me] = FieldsOf(word);
    // A mask that wraps round, me below mb, keeps rlwimi; otherwise n is 1 to 32.
    if (me >= mb)
    {
        // With mb 8 and me 15, n is 8: sh 24 makes inslwi 8, 8 and sh 16 makes insrwi 8, 8.
        const uint32_t n = me + 1 - mb;
        if (mb != 0 && sh == 32 - mb)
            return Two(out, word, u"inslwi", n, mb);
        if (sh == 31 - me)
            return Two(out, word, u"insrwi", n, mb);
    }
    out.Plain(entry, word);
}

// cmpi: cmpwi leaves out a condition field of 0.
void PrintCompareWordImmediate(Printer& out, const Entry& entry, uint32_t word)
{
    // Bit 21 is the L operand, which cmpwi does not print, so a word with it set keeps the form
    // that shows it.
    if (TestBit(word, 21) || !out.IsGroupOn(SIMPLIFIED_COMPARE))
        return out.Plain(entry, word);
    static constexpr NameText kCmpwi = u"cmpwi";
    out.Name(kCmpwi);
    if (GetBitField(word, 25, 23) == 0)
        return out.OperandsOf<Pattern::rA_IMM>(word);
    out.OperandsOf<Pattern::crfD_rA_IMM>(word);
}

// tw and twi: the condition's name, without the TO operand.
void PrintTrap(Printer& out, const Entry& entry, uint32_t word)
{
    const uint8_t index = kTrapIndex[GetBitField(word, 25, 21)];
    if (index == kNoTrapName || !out.IsGroupOn(SIMPLIFIED_TRAP))
        return out.Plain(entry, word);
    // Primary opcode 3 is twi; tw comes here from opcode 31.
    const bool immediate = (word >> 26) == 3;
    out.Name(immediate ? kTrapNames[index].immediate : kTrapNames[index].word);
    if (immediate)
        return out.OperandsOf<Pattern::rA_IMM>(word);
    out.OperandsOf<Pattern::rA_rB>(word);
}

} // namespace qxMnemonic
