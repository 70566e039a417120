// Classic floating point of opcodes 59 and 63: arithmetic, multiply-add, compares, conversions, moves
// and the FPSCR instructions.
#pragma once

#include "qxAnalysisMnemonicPrinter.h"

namespace qxMnemonic
{

// One route serves the whole table, for both primary opcodes. The string repeats the name of the
// decoder's member function, and the compiler does not compare the two, so a rename has to be made
// in both places.
inline constexpr Route kFloatingPoint{"DecodeFloatingPoint", InstructionClass::Other};

// The arithmetic forms by bits 5..1 alone: bits 10..6 are frC or reserved.
constexpr Row Arithmetic(unsigned primary, unsigned xo, std::u16string_view name, Pattern pattern)
{
    // The mask 0x1F keeps the low five bits of the ten-bit extended opcode. For fmadds with frC 3
    // the full field is 3 * 32 + 29 = 125, and 125 & 0x1F is 29, so the row matches for each value
    // of frC.
    return Xo(Bit(primary), xo, name, pattern, kFloatingPoint, Rc::Record, 0x1F);
}

// The other forms are the same for both opcodes. The compares, mcrfs and the 64-bit conversions take
// no record form.
constexpr Row Both(unsigned xo, std::u16string_view name, Pattern pattern, Rc rc = Rc::Record)
{
    // Both primary opcodes go into one mask, so a single row with a single name covers them and no
    // "s" is added for 59. Rc::NotLooked leaves bit 0 out of the choice and prints no ".".
    return Xo(Bit(59) | Bit(63), xo, name, pattern, kFloatingPoint, rc);
}

// The low five bits of the extended opcodes given to Both are 15 or less, while the Arithmetic
// rows start at 18, so no word fits a row of each kind. A new row must keep that gap. As an
// example, 0xFC01102A has primary 63 and low bits 21, which is fadd; 0xFC01102B also sets bit 0
// and is the record form.
inline constexpr Row kFloatRows[] = {
    Arithmetic(59, 18, u"fdivs", Pattern::frD_frA_frB),
    Arithmetic(59, 20, u"fsubs", Pattern::frD_frA_frB),
    Arithmetic(59, 21, u"fadds", Pattern::frD_frA_frB),
    Arithmetic(59, 22, u"fsqrts", Pattern::frD_frB),
    Arithmetic(59, 23, u"fsel", Pattern::frD_frA_frC_frB),
    Arithmetic(59, 24, u"fres", Pattern::frD_frB), // single precision only
    Arithmetic(59, 25, u"fmuls", Pattern::frD_frA_frC),
    Arithmetic(59, 26, u"frsqrte", Pattern::frD_frB),
    Arithmetic(59, 28, u"fmsubs", Pattern::frD_frA_frC_frB),
    Arithmetic(59, 29, u"fmadds", Pattern::frD_frA_frC_frB),
    Arithmetic(59, 30, u"fnmsubs", Pattern::frD_frA_frC_frB),
    Arithmetic(59, 31, u"fnmadds", Pattern::frD_frA_frC_frB),
    Arithmetic(63, 18, u"fdiv", Pattern::frD_frA_frB),
    Arithmetic(63, 20, u"fsub", Pattern::frD_frA_frB),
    Arithmetic(63, 21, u"fadd", Pattern::frD_frA_frB),
    Arithmetic(63, 22, u"fsqrt", Pattern::frD_frB),
    Arithmetic(63, 23, u"fsel", Pattern::frD_frA_frC_frB),
    Arithmetic(63, 25, u"fmul", Pattern::frD_frA_frC),
    Arithmetic(63, 26, u"frsqrte", Pattern::frD_frB),
    Arithmetic(63, 28, u"fmsub", Pattern::frD_frA_frC_frB),
    Arithmetic(63, 29, u"fmadd", Pattern::frD_frA_frC_frB),
    Arithmetic(63, 30, u"fnmsub", Pattern::frD_frA_frC_frB),
    Arithmetic(63, 31, u"fnmadd", Pattern::frD_frA_frC_frB),

    Both(0, u"fcmpu", Pattern::crfD_frA_frB, Rc::NotLooked),
    Both(12, u"frsp", Pattern::frD_frB),
    Both(14, u"fctiw", Pattern::frD_frB),
    Both(15, u"fctiwz", Pattern::frD_frB),
    Both(32, u"fcmpo", Pattern::crfD_frA_frB, Rc::NotLooked),
    Both(38, u"mtfsb1", Pattern::crbD),
    Both(40, u"fneg", Pattern::frD_frB),
    Both(64, u"mcrfs", Pattern::crfD_crfS, Rc::NotLooked),
    Both(70, u"mtfsb0", Pattern::crbD),
    Both(72, u"fmr", Pattern::frD_frB),
    Both(134, u"mtfsfi", Pattern::crfD_IMM),
    Both(136, u"fnabs", Pattern::frD_frB),
    Both(264, u"fabs", Pattern::frD_frB),
    Both(583, u"mffs", Pattern::frD),
    Both(711, u"mtfsf", Pattern::FM_frB),
    Both(814, u"fctid", Pattern::frD_frB, Rc::NotLooked),
    Both(815, u"fctidz", Pattern::frD_frB, Rc::NotLooked),
    Both(846, u"fcfid", Pattern::frD_frB, Rc::NotLooked),
};

} // namespace qxMnemonic
