// Rotates and shifts, compares, traps and the condition-register instructions.
#pragma once

#include "qxAnalysisMnemonicPrinter.h"

namespace qxMnemonic
{

// Lists as constant rows which opcode values each of these instructions claims and how its line is
// printed. A row ties the claim to a name, an operand pattern and a route; Simplify adds a shorter
// name under one test, and Handle hands the whole line to a function where one test and one
// pattern are not enough. Rows keep the address of their route, so the routes are namespace
// constants that outlive them.
inline constexpr Route kRotateWord{"DecodeRotateWord", InstructionClass::Other};
inline constexpr Route kRotateDoubleword{"DecodeRotateDoubleword", InstructionClass::Other};
inline constexpr Route kShiftWord{"DecodeShiftWord", InstructionClass::Other};
inline constexpr Route kShiftDoubleword{"DecodeShiftDoubleword", InstructionClass::Other};
// Also the route of mcrxr and mcrxr64, which have no simplified name.
inline constexpr Route kCompare{"DecodeCompare", InstructionClass::Other};
// Shared by two primary opcodes, 10 and 11.
inline constexpr Route kCompareImmediate{"DecodeCompareImmediate", InstructionClass::Other};
inline constexpr Route kTrapWord{"DecodeTrapWord", InstructionClass::Other};
inline constexpr Route kTrapWordImmediate{"DecodeTrapWordImmediate", InstructionClass::Other};
// The td and tdi rows have neither a simplified form nor a handler, so they print TO as an operand
// whatever the options are.
inline constexpr Route kTrapDoubleword{"DecodeTrapDoubleword", InstructionClass::Other};
inline constexpr Route kTrapDoublewordImmediate{"DecodeTrapDoublewordImmediate", InstructionClass::Other};
inline constexpr Route kConditionLogical{"DecodeConditionLogical", InstructionClass::Other};
inline constexpr Route kMoveConditionField{"DecodeMoveConditionField", InstructionClass::Other};

// Opcode 30 by bits 4..1: the form in bits 4..2, and bit 1, which only the register forms look at.
inline constexpr unsigned kRotateForm = 0xE;

// The short forms drop the L operand, so they apply only while L is clear; otherwise the row's own
// name and pattern show it. cmpi needs a handler instead, because it chooses between two patterns
// and a Simplified holds one.
constexpr Simplified CompareWord(std::u16string_view name, Pattern pattern)
{
    return {name, pattern, SIMPLIFIED_COMPARE, Test::LClear};
}
// The test must cover each operand the short form leaves out. crnot and crmove print crbD and
// crbA, so crbA = crbB is enough. crclr and crset print crbD alone, so all three must match: crxor
// 6,6,6 becomes crclr 6, but crxor 6,2,2 stays as it is.
constexpr Simplified Condition(std::u16string_view name, Pattern pattern, Test test)
{
    return {name, pattern, SIMPLIFIED_CONDITIONAL, test};
}

// No two rows may claim one value, so a mask must be widened or narrowed with its neighbours in
// mind. Under kRotateForm, value 2 claims 2 and 3, while rldcl and rldcr need the full 0xF to
// split 8 from 9. The shift mask 0x3DF drops one bit of the extended opcode, so slw claims 24 and
// 56; kLowXo drops the top two, so tw claims 4, 260, 516 and 772.
inline constexpr Row kRotateRows[] = {
    // Record forms are never simplified.
    Primary(20, u"rlwimi", Pattern::rA_rS_SH_MB_ME, kRotateWord, Rc::Record).Handle(PrintInsert),
    Primary(21, u"rlwinm", Pattern::rA_rS_SH_MB_ME, kRotateWord, Rc::Record).Handle(PrintRotateMask),
    Primary(23, u"rlwnm", Pattern::rA_rS_rB_MB_ME, kRotateWord, Rc::Record)
        .Simplify({u"rotlw", Pattern::rA_rS_rB, SIMPLIFIED_ROTATE_SHIFT, Test::WholeMask}),
    // 64-bit forms: Rc is not looked at.
    Field(30, 0, kRotateForm, u"rldicl", Pattern::rA_rS_sh_mb, kRotateDoubleword),
    Field(30, 2, kRotateForm, u"rldicr", Pattern::rA_rS_sh_mb, kRotateDoubleword),
    Field(30, 4, kRotateForm, u"rldic", Pattern::rA_rS_sh_mb, kRotateDoubleword),
    Field(30, 6, kRotateForm, u"rldimi", Pattern::rA_rS_sh_mb, kRotateDoubleword),
    Field(30, 8, 0xF, u"rldcl", Pattern::rA_rS_rB_mb, kRotateDoubleword),
    Field(30, 9, 0xF, u"rldcr", Pattern::rA_rS_rB_mb, kRotateDoubleword),

    // Bit 6 is not looked at by slw and srw.
    Xo(Bit(31), 24, u"slw", Pattern::rA_rS_rB, kShiftWord, Rc::Record, 0x3DF),
    Xo(Bit(31), 536, u"srw", Pattern::rA_rS_rB, kShiftWord, Rc::Record, 0x3DF),
    Xo(Bit(31), 792, u"sraw", Pattern::rA_rS_rB, kShiftWord, Rc::Record),
    Xo(Bit(31), 824, u"srawi", Pattern::rA_rS_SH, kShiftWord, Rc::Record),
    Xo(Bit(31), 27, u"sld", Pattern::rA_rS_rB, kShiftDoubleword),
    Xo(Bit(31), 539, u"srd", Pattern::rA_rS_rB, kShiftDoubleword),

    Xo(Bit(31), 0, u"cmp", Pattern::crfD_L_rA_rB, kCompare)
        .Simplify(CompareWord(u"cmpw", Pattern::crfD_rA_rB)),
    Xo(Bit(31), 32, u"cmpl", Pattern::crfD_L_rA_rB, kCompare)
        .Simplify(CompareWord(u"cmplw", Pattern::crfD_rA_rB)),
    Xo(Bit(31), 512, u"mcrxr", Pattern::crfD, kCompare),
    Xo(Bit(31), 544, u"mcrxr64", Pattern::crfD, kCompare),
    // Unlike cmpwi, cmplwi prints its field also when it is 0.
    Primary(10, u"cmpli", Pattern::crfD_L_rA_IMM, kCompareImmediate)
        .Simplify(CompareWord(u"cmplwi", Pattern::crfD_rA_IMM)),
    Primary(11, u"cmpi", Pattern::crfD_L_rA_IMM, kCompareImmediate).Handle(PrintCompareWordImmediate),

    // tw looks at no bit of 10..9.
    Xo(Bit(31), 4, u"tw", Pattern::TO_rA_rB, kTrapWord, Rc::NotLooked, kLowXo).Handle(PrintTrap),
    Primary(3, u"twi", Pattern::TO_rA_IMM, kTrapWordImmediate).Handle(PrintTrap),
    Xo(Bit(31), 68, u"td", Pattern::TO_rA_rB, kTrapDoubleword),
    Primary(2, u"tdi", Pattern::TO_rA_IMM, kTrapDoublewordImmediate),

    Xo(Bit(19), 33, u"crnor", Pattern::crbD_crbA_crbB, kConditionLogical)
        .Simplify(Condition(u"crnot", Pattern::crbD_crbA, Test::AIsB)),
    Xo(Bit(19), 129, u"crandc", Pattern::crbD_crbA_crbB, kConditionLogical),
    Xo(Bit(19), 193, u"crxor", Pattern::crbD_crbA_crbB, kConditionLogical)
        .Simplify(Condition(u"crclr", Pattern::crbD, Test::AllSame)),
    Xo(Bit(19), 225, u"crnand", Pattern::crbD_crbA_crbB, kConditionLogical),
    Xo(Bit(19), 257, u"crand", Pattern::crbD_crbA_crbB, kConditionLogical),
    Xo(Bit(19), 289, u"creqv", Pattern::crbD_crbA_crbB, kConditionLogical)
        .Simplify(Condition(u"crset", Pattern::crbD, Test::AllSame)),
    Xo(Bit(19), 417, u"crorc", Pattern::crbD_crbA_crbB, kConditionLogical),
    Xo(Bit(19), 449, u"cror", Pattern::crbD_crbA_crbB, kConditionLogical)
        .Simplify(Condition(u"crmove", Pattern::crbD_crbA, Test::AIsB)),
    Xo(Bit(19), 0, u"mcrf", Pattern::crfD_crfS, kMoveConditionField),
};

} // namespace qxMnemonic
