// Integer arithmetic and logical instructions, with the subtract, li/lis, mr, not and isel names.
#pragma once

#include "qxAnalysisMnemonicPrinter.h"

namespace qxMnemonic
{

// Shared by primary opcodes 12 to 15. The string in each route matches a member function of the
// decoder by spelling alone, so the compiler will not notice if one side is renamed.
inline constexpr Route kAddImmediate{"DecodeAddImmediate", InstructionClass::Other};
// Its only row, subfic, has no simplified name: it subtracts rA from the immediate, so a negative
// immediate does not turn it into another instruction.
inline constexpr Route kSubtractFromImmediate{"DecodeSubtractFromImmediate", InstructionClass::Other};
inline constexpr Route kMultiplyImmediate{"DecodeMultiplyImmediate", InstructionClass::Other};
// Covers ori and its shifted twin oris; the two primaries, 24 and 25, differ in word bit 26. The
// rows carry no simplified name, so ori with all fields zero is still listed as ori.
inline constexpr Route kOrImmediate{"DecodeOrImmediate", InstructionClass::Other};
inline constexpr Route kXorImmediate{"DecodeXorImmediate", InstructionClass::Other};
// The "." is part of the names andi. and andis. because these instructions have no record bit: bit
// 0 of the word belongs to the immediate. Asking for Rc::Record on such a row would read immediate
// data as a flag.
inline constexpr Route kAndImmediate{"DecodeAndImmediate", InstructionClass::Other};
inline constexpr Route kAdd{"DecodeAdd", InstructionClass::Other};
// In this family only the plain forms take a record. adde at 138 accepts bit 0 as ".", while
// adde64 at 394, 256 higher, uses Rc::Clear and so does not match a word with bit 0 set.
inline constexpr Route kAddExtended{"DecodeAddExtended", InstructionClass::Other};
inline constexpr Route kAddToMinusOne{"DecodeAddToMinusOne", InstructionClass::Other};
inline constexpr Route kAddToZero{"DecodeAddToZero", InstructionClass::Other};
// The rows mask with kNoBit9, which drops the 256 place of the extended opcode. subf at 40
// therefore also takes 296, since 296 & 0x2FF is 40, and subfo at 552 also takes 808.
inline constexpr Route kSubtractFrom{"DecodeSubtractFrom", InstructionClass::Other};
inline constexpr Route kSubtractFromExtended{"DecodeSubtractFromExtended", InstructionClass::Other};
inline constexpr Route kSubtractFromZeroOrMinusOne{"DecodeSubtractFromZeroOrMinusOne",
                                                   InstructionClass::Other};
// Masked like the subtracts: neg at 104 also takes 360, and nego at 616 also takes 872.
inline constexpr Route kNegate{"DecodeNegate", InstructionClass::Other};
// mulhdu at 9 and mulhd at 73 differ by 64, word bit 7, which picks the signed form. Bit 0 is not
// looked at here, unlike in the word multiplies of the next route.
inline constexpr Route kMultiplyHighDoubleword{"DecodeMultiplyHighDoubleword", InstructionClass::Other};
inline constexpr Route kMultiplyWord{"DecodeMultiplyWord", InstructionClass::Other};
// Several extended opcodes repeat a name on purpose, as with mullw at 203 and 235: word bit 6
// picks signed or unsigned, which makes no difference to the low half of a product. For divides it
// does matter. 491 is 256 + 128 + 64 + 32 + 8 + 2 + 1: the 256 makes it a divide, the 32 signed,
// the 2 a word form, and 512 is absent, so it is divw without "o".
inline constexpr Route kDivide{"DecodeDivide", InstructionClass::Other};
inline constexpr Route kAndOrEquivalent{"DecodeAndOrEquivalent", InstructionClass::Other};
inline constexpr Route kAndComplementOrXor{"DecodeAndComplementOrXor", InstructionClass::Other};
// Shared by orc and or; only the or row has a simplified name, mr, because ORing a register with
// its own complement is not a move.
inline constexpr Route kOr{"DecodeOr", InstructionClass::Other};
inline constexpr Route kNor{"DecodeNor", InstructionClass::Other};
inline constexpr Route kNand{"DecodeNand", InstructionClass::Other};
// extsh and extsb take the record form, but extsw uses Rc::Clear, so an extsw word with bit 0 set
// does not match its row.
inline constexpr Route kExtendSign{"DecodeExtendSign", InstructionClass::Other};
// The mask 0x3FE on cntlzd and sradi drops the lowest bit of the extended opcode. A sradi by 33
// needs the sixth amount bit, which makes the field 827; 827 & 0x3FE is 826, so the row still
// matches.
inline constexpr Route kCountZerosOrShiftAlgebraic{"DecodeCountZerosOrShiftAlgebraic",
                                                   InstructionClass::Other};
// The row compares the low six bits of the word, bit 0 included, so bit 0 must be clear. With
// condition bit 2 the ten-bit field reads 2 * 32 + 15 = 79, and PrintIntegerSelect names it
// iseleq; from condition bit 3 up it falls back to the plain isel with its crb operand.
inline constexpr Route kIntegerSelect{"DecodeIntegerSelect", InstructionClass::Other};

// Bit 9 (OE's neighbour, bit 8 of the extended opcode) is not looked at.
inline constexpr unsigned kNoBit9 = 0x2FF;

// Adding a negative number is shown as subtracting its magnitude, so the name and the NegIMM
// pattern must stay together: 0x3864FFF8, addi with rD 3, rA 4 and -8, becomes subi with 8. Zero
// is not negative and keeps the add name. The immediate 0x8000 negates to 32768, which no longer
// fits a signed 16-bit value.
constexpr Simplified SubtractImmediate(std::u16string_view name)
{
    return {name, Pattern::rD_rA_NegIMM, SIMPLIFIED_SUBTRACT, Test::NegativeImmediate};
}
// subf computes rB minus rA, so the pattern swaps the sources: subf with rD 3, rA 4, rB 5 reads as
// sub 3, 5, 4. Changing the name without the pattern would reverse the subtraction.
// Test::RecordClear keeps words with bit 0 set under the subf names.
constexpr Simplified Subtract(std::u16string_view name)
{
    return {name, Pattern::rD_rB_rA, SIMPLIFIED_SUBTRACT, Test::RecordClear};
}
// With rS equal to rB, or yields rS itself and nor yields its complement, so mr and not can drop
// the second source without losing anything. There is no test on the record bit here, unlike in
// Subtract.
constexpr Simplified Common(std::u16string_view name)
{
    return {name, Pattern::rA_rS, SIMPLIFIED_COMMON, Test::RsIsRb};
}

// The Rc argument decides what bit 0 does: Record turns it into a ".", Clear refuses a word that
// has it set, and rows that give none ignore it. Names are therefore written without ".", except
// for addic., andi. and andis., where it is fixed. For addi and addis the handler picks li or lis
// by word bit 26, the lowest bit of the primary, and needs rA 0: 0x38600005 is li with rD 3 and 5.
// With another rA, another variant or the common group off it prints the plain name.
inline constexpr Row kIntegerRows[] = {
    // A negative immediate is a subtract even with rA 0, so the subtract names come before li.
    Primary(12, u"addic", Pattern::rD_rA_IMM, kAddImmediate).Simplify(SubtractImmediate(u"subic")),
    Primary(13, u"addic.", Pattern::rD_rA_IMM, kAddImmediate).Simplify(SubtractImmediate(u"subic.")),
    Primary(14, u"addi", Pattern::rD_rA_IMM, kAddImmediate)
        .Simplify(SubtractImmediate(u"subi"))
        .Handle(PrintLoadImmediate),
    Primary(15, u"addis", Pattern::rD_rA_IMM, kAddImmediate)
        .Simplify(SubtractImmediate(u"subis"))
        .Handle(PrintLoadImmediate),
    Primary(8, u"subfic", Pattern::rD_rA_IMM, kSubtractFromImmediate),
    Primary(7, u"mulli", Pattern::rD_rA_IMM, kMultiplyImmediate),
    Primary(24, u"ori", Pattern::rA_rS_IMM, kOrImmediate),
    Primary(25, u"oris", Pattern::rA_rS_IMM, kOrImmediate),
    Primary(26, u"xori", Pattern::rA_rS_IMM, kXorImmediate),
    Primary(27, u"xoris", Pattern::rA_rS_IMM, kXorImmediate),
    Primary(28, u"andi.", Pattern::rA_rS_IMM, kAndImmediate),
    Primary(29, u"andis.", Pattern::rA_rS_IMM, kAndImmediate),

    Xo(Bit(31), 10, u"addc", Pattern::rD_rA_rB, kAdd, Rc::Record),
    Xo(Bit(31), 266, u"add", Pattern::rD_rA_rB, kAdd, Rc::Record),
    Xo(Bit(31), 522, u"addco", Pattern::rD_rA_rB, kAdd, Rc::Record),
    Xo(Bit(31), 778, u"addo", Pattern::rD_rA_rB, kAdd, Rc::Record),
    // The Book-E "64" carry forms of the add family take no record form.
    Xo(Bit(31), 138, u"adde", Pattern::rD_rA_rB, kAddExtended, Rc::Record),
    Xo(Bit(31), 394, u"adde64", Pattern::rD_rA_rB, kAddExtended, Rc::Clear),
    Xo(Bit(31), 650, u"addeo", Pattern::rD_rA_rB, kAddExtended, Rc::Record),
    Xo(Bit(31), 906, u"adde64o", Pattern::rD_rA_rB, kAddExtended, Rc::Clear),
    Xo(Bit(31), 234, u"addme", Pattern::rD_rA, kAddToMinusOne, Rc::Record),
    Xo(Bit(31), 490, u"addme64", Pattern::rD_rA, kAddToMinusOne, Rc::Clear),
    Xo(Bit(31), 746, u"addmeo", Pattern::rD_rA, kAddToMinusOne, Rc::Record),
    Xo(Bit(31), 1002, u"addme64o", Pattern::rD_rA, kAddToMinusOne, Rc::Clear),
    Xo(Bit(31), 202, u"addze", Pattern::rD_rA, kAddToZero, Rc::Record),
    Xo(Bit(31), 458, u"addze64", Pattern::rD_rA, kAddToZero, Rc::Clear),
    Xo(Bit(31), 714, u"addzeo", Pattern::rD_rA, kAddToZero, Rc::Record),
    Xo(Bit(31), 970, u"addze64o", Pattern::rD_rA, kAddToZero, Rc::Clear),
    // The simplified names put the minuend first.
    Xo(Bit(31), 8, u"subfc", Pattern::rD_rA_rB, kSubtractFrom, Rc::Record, kNoBit9)
        .Simplify(Subtract(u"subc")),
    Xo(Bit(31), 40, u"subf", Pattern::rD_rA_rB, kSubtractFrom, Rc::Record, kNoBit9)
        .Simplify(Subtract(u"sub")),
    Xo(Bit(31), 520, u"subfco", Pattern::rD_rA_rB, kSubtractFrom, Rc::Record, kNoBit9),
    Xo(Bit(31), 552, u"subfo", Pattern::rD_rA_rB, kSubtractFrom, Rc::Record, kNoBit9),
    // The subtract family's "64" forms ignore Rc where the add forms reject it.
    Xo(Bit(31), 136, u"subfe", Pattern::rD_rA_rB, kSubtractFromExtended, Rc::Record),
    Xo(Bit(31), 392, u"subfe64", Pattern::rD_rA_rB, kSubtractFromExtended),
    Xo(Bit(31), 648, u"subfeo", Pattern::rD_rA_rB, kSubtractFromExtended, Rc::Record),
    Xo(Bit(31), 904, u"subfe64o", Pattern::rD_rA_rB, kSubtractFromExtended),
    Xo(Bit(31), 200, u"subfze", Pattern::rD_rA, kSubtractFromZeroOrMinusOne, Rc::Record),
    Xo(Bit(31), 456, u"subfze64", Pattern::rD_rA, kSubtractFromZeroOrMinusOne),
    Xo(Bit(31), 712, u"subfzeo", Pattern::rD_rA, kSubtractFromZeroOrMinusOne, Rc::Record),
    Xo(Bit(31), 968, u"subfze64o", Pattern::rD_rA, kSubtractFromZeroOrMinusOne),
    Xo(Bit(31), 232, u"subfme", Pattern::rD_rA, kSubtractFromZeroOrMinusOne, Rc::Record),
    Xo(Bit(31), 488, u"subfme64", Pattern::rD_rA, kSubtractFromZeroOrMinusOne),
    Xo(Bit(31), 744, u"subfmeo", Pattern::rD_rA, kSubtractFromZeroOrMinusOne, Rc::Record),
    Xo(Bit(31), 1000, u"subfme64o", Pattern::rD_rA, kSubtractFromZeroOrMinusOne),
    Xo(Bit(31), 104, u"neg", Pattern::rD_rA, kNegate, Rc::Record, kNoBit9),
    Xo(Bit(31), 616, u"nego", Pattern::rD_rA, kNegate, Rc::Record, kNoBit9),

    Xo(Bit(31), 9, u"mulhdu", Pattern::rD_rA_rB, kMultiplyHighDoubleword, Rc::NotLooked, kLowXo),
    Xo(Bit(31), 73, u"mulhd", Pattern::rD_rA_rB, kMultiplyHighDoubleword, Rc::NotLooked, kLowXo),
    Xo(Bit(31), 11, u"mulhwu", Pattern::rD_rA_rB, kMultiplyWord, Rc::Record, kLowXo),
    Xo(Bit(31), 75, u"mulhw", Pattern::rD_rA_rB, kMultiplyWord, Rc::Record, kLowXo),
    // The divide group: bit 9 clear makes the word a multiply, bit 10 is OE, and bits 2 and 6 of the
    // word choose word or doubleword and signed or unsigned, also in the slots that are no instruction.
    // The 64-bit forms never take a record; the word forms do only with bits 2..0 all set.
    Xo(Bit(31), 197, u"mulld", Pattern::rD_rA_rB, kDivide),
    Xo(Bit(31), 709, u"mulldo", Pattern::rD_rA_rB, kDivide),
    Xo(Bit(31), 201, u"mulld", Pattern::rD_rA_rB, kDivide),
    Xo(Bit(31), 713, u"mulldo", Pattern::rD_rA_rB, kDivide),
    Xo(Bit(31), 203, u"mullw", Pattern::rD_rA_rB, kDivide, Rc::Record),
    Xo(Bit(31), 715, u"mullwo", Pattern::rD_rA_rB, kDivide, Rc::Record),
    Xo(Bit(31), 229, u"mulld", Pattern::rD_rA_rB, kDivide),
    Xo(Bit(31), 741, u"mulldo", Pattern::rD_rA_rB, kDivide),
    Xo(Bit(31), 233, u"mulld", Pattern::rD_rA_rB, kDivide),
    Xo(Bit(31), 745, u"mulldo", Pattern::rD_rA_rB, kDivide),
    Xo(Bit(31), 235, u"mullw", Pattern::rD_rA_rB, kDivide, Rc::Record),
    Xo(Bit(31), 747, u"mullwo", Pattern::rD_rA_rB, kDivide, Rc::Record),
    Xo(Bit(31), 453, u"divdu", Pattern::rD_rA_rB, kDivide),
    Xo(Bit(31), 965, u"divduo", Pattern::rD_rA_rB, kDivide),
    Xo(Bit(31), 457, u"divdu", Pattern::rD_rA_rB, kDivide),
    Xo(Bit(31), 969, u"divduo", Pattern::rD_rA_rB, kDivide),
    Xo(Bit(31), 459, u"divwu", Pattern::rD_rA_rB, kDivide, Rc::Record),
    Xo(Bit(31), 971, u"divwuo", Pattern::rD_rA_rB, kDivide, Rc::Record),
    Xo(Bit(31), 485, u"divd", Pattern::rD_rA_rB, kDivide),
    Xo(Bit(31), 997, u"divdo", Pattern::rD_rA_rB, kDivide),
    Xo(Bit(31), 489, u"divd", Pattern::rD_rA_rB, kDivide),
    Xo(Bit(31), 1001, u"divdo", Pattern::rD_rA_rB, kDivide),
    Xo(Bit(31), 491, u"divw", Pattern::rD_rA_rB, kDivide, Rc::Record),
    Xo(Bit(31), 1003, u"divwo", Pattern::rD_rA_rB, kDivide, Rc::Record),

    Xo(Bit(31), 28, u"and", Pattern::rA_rS_rB, kAndOrEquivalent, Rc::Record),
    Xo(Bit(31), 284, u"eqv", Pattern::rA_rS_rB, kAndOrEquivalent, Rc::Record),
    Xo(Bit(31), 60, u"andc", Pattern::rA_rS_rB, kAndComplementOrXor, Rc::Record),
    Xo(Bit(31), 316, u"xor", Pattern::rA_rS_rB, kAndComplementOrXor, Rc::Record),
    Xo(Bit(31), 156, u"orc", Pattern::rA_rS_rB, kOr, Rc::Record, kLowXo),
    Xo(Bit(31), 188, u"or", Pattern::rA_rS_rB, kOr, Rc::Record, kLowXo).Simplify(Common(u"mr")),
    Xo(Bit(31), 124, u"nor", Pattern::rA_rS_rB, kNor, Rc::Record, kLowXo).Simplify(Common(u"not")),
    Xo(Bit(31), 220, u"nand", Pattern::rA_rS_rB, kNand, Rc::Record, kLowXo),
    Xo(Bit(31), 922, u"extsh", Pattern::rA_rS, kExtendSign, Rc::Record),
    Xo(Bit(31), 954, u"extsb", Pattern::rA_rS, kExtendSign, Rc::Record),
    Xo(Bit(31), 986, u"extsw", Pattern::rA_rS, kExtendSign, Rc::Clear),
    Xo(Bit(31), 26, u"cntlzw", Pattern::rA_rS, kCountZerosOrShiftAlgebraic, Rc::Record),
    // Bit 1 is not looked at: 59 counts like 58. For sradi it is the amount's sixth bit.
    Xo(Bit(31), 58, u"cntlzd", Pattern::rA_rS, kCountZerosOrShiftAlgebraic, Rc::Clear, 0x3FE),
    // The algebraic doubleword shifts print no record form.
    Xo(Bit(31), 794, u"srad", Pattern::rA_rS_rB, kCountZerosOrShiftAlgebraic),
    Xo(Bit(31), 826, u"sradi", Pattern::rA_rS_sh, kCountZerosOrShiftAlgebraic, Rc::NotLooked, 0x3FE),
    // isel whatever bits 10..6 hold: bits 5..0 = 30. The rest of its groups names no route.
    Field(31, 30, 0x3F, u"isel", Pattern::rD_rA_rB_crb, kIntegerSelect).Handle(PrintIntegerSelect).Alone(),
};

} // namespace qxMnemonic
