// Branches, system call, interrupt returns, branch-buffer locks and brinc.
#pragma once

#include "qxAnalysisMnemonicPrinter.h"

namespace qxMnemonic
{

// RouteList::Add recognises a route by its name alone, so a name used twice with different classes
// ends in TableFault. RouteOf returns the name; MarkDecoded receives the class.
inline constexpr Route kBranch{"DecodeBranch", InstructionClass::Branch};
// Primaries 9 and 16 each form a single group, so their rows, unless marked alone, must all stay
// on one route.
inline constexpr Route kBranchConditional{"DecodeBranchConditional", InstructionClass::Branch};
// Opcode 19 has no illegal groups, so this route can share it with kInterruptReturn, and a value
// no row claims there is marked Other, not Branch.
inline constexpr Route kBranchToRegister{"DecodeBranchToRegister", InstructionClass::Branch};
// Opcode 31 groups by bits 8..1, the low eight bits of the extended opcode: 518 falls in group 6
// and 550 in group 38, so the two lock instructions can have separate routes.
inline constexpr Route kBranchBufferLockSet{"DecodeBranchBufferLockSet", InstructionClass::Branch};
inline constexpr Route kBranchBufferLockReset{"DecodeBranchBufferLockReset", InstructionClass::Branch};
inline constexpr Route kSystemCall{"DecodeSystemCall", InstructionClass::CallReturn};
inline constexpr Route kInterruptReturn{"DecodeInterruptReturn", InstructionClass::CallReturn};
// brinc only computes an index and transfers no control, hence Other despite its place among the
// branches.
inline constexpr Route kBitReversedIncrement{"DecodeBitReversedIncrement", InstructionClass::Other};

// The b and bc forms' extended field is bits 1..0, AA and LK.
inline constexpr unsigned kAaLk = 3;

// Row order does not decide a match, since ClaimSlots faults when two rows claim one slot. Bits
// outside a row's mask are free: sc, with value 2 and mask 2, takes slots 2 and 3 of primary 17.
// The opcode 19 values carry LK in bit 0, so 16 << 1 is 32 and 528 << 1 is 1056; only the latter
// has bit 10 set, which is how PrintRegisterBranch tells bcctr from bclr.
inline constexpr Row kBranchRows[] = {
    Field(18, 0, kAaLk, u"b", Pattern::T, kBranch),
    Field(18, 1, kAaLk, u"bl", Pattern::T, kBranch),
    Field(18, 2, kAaLk, u"ba", Pattern::T, kBranch),
    Field(18, 3, kAaLk, u"bla", Pattern::T, kBranch),
    Field(22, 0, kAaLk, u"be", Pattern::T, kBranch),
    Field(22, 1, kAaLk, u"bel", Pattern::T, kBranch),
    Field(22, 2, kAaLk, u"bea", Pattern::T, kBranch),
    Field(22, 3, kAaLk, u"bela", Pattern::T, kBranch),
    Field(16, 0, kAaLk, u"bc", Pattern::BO_BI_T, kBranchConditional).Handle(PrintBranchConditional),
    Field(16, 1, kAaLk, u"bcl", Pattern::BO_BI_T, kBranchConditional).Handle(PrintBranchConditional),
    Field(16, 2, kAaLk, u"bca", Pattern::BO_BI_T, kBranchConditional).Handle(PrintBranchConditional),
    Field(16, 3, kAaLk, u"bcla", Pattern::BO_BI_T, kBranchConditional).Handle(PrintBranchConditional),
    // The Book-E e forms are never simplified.
    Field(9, 0, kAaLk, u"bce", Pattern::BO_BI_T, kBranchConditional),
    Field(9, 1, kAaLk, u"bcel", Pattern::BO_BI_T, kBranchConditional),
    Field(9, 2, kAaLk, u"bcea", Pattern::BO_BI_T, kBranchConditional),
    Field(9, 3, kAaLk, u"bcela", Pattern::BO_BI_T, kBranchConditional),
    // Opcode 19 by bits 10..0: bit 1 here selects the e form, bit 0 is LK.
    Field(19, 16 << 1, 0x7FF, u"bclr", Pattern::BO_BI, kBranchToRegister).Handle(PrintRegisterBranch),
    Field(19, 16 << 1 | 1, 0x7FF, u"bclrl", Pattern::BO_BI, kBranchToRegister).Handle(PrintRegisterBranch),
    Field(19, 17 << 1, 0x7FF, u"bclre", Pattern::BO_BI, kBranchToRegister),
    Field(19, 17 << 1 | 1, 0x7FF, u"bclrel", Pattern::BO_BI, kBranchToRegister),
    Field(19, 528 << 1, 0x7FF, u"bcctr", Pattern::BO_BI, kBranchToRegister).Handle(PrintRegisterBranch),
    Field(19, 528 << 1 | 1, 0x7FF, u"bcctrl", Pattern::BO_BI, kBranchToRegister).Handle(PrintRegisterBranch),
    Field(19, 529 << 1, 0x7FF, u"bcctre", Pattern::BO_BI, kBranchToRegister),
    Field(19, 529 << 1 | 1, 0x7FF, u"bcctrel", Pattern::BO_BI, kBranchToRegister),
    // Without bit 1 the word is no system call.
    Field(17, 2, 2, u"sc", Pattern::None, kSystemCall),
    Xo(Bit(19), 38, u"rfmci", Pattern::None, kInterruptReturn),
    Xo(Bit(19), 50, u"rfi", Pattern::None, kInterruptReturn),
    Xo(Bit(19), 51, u"rfci", Pattern::None, kInterruptReturn),
    Xo(Bit(31), 518, u"bblels", Pattern::None, kBranchBufferLockSet, Rc::Clear),
    Xo(Bit(31), 550, u"bbelr", Pattern::None, kBranchBufferLockReset, Rc::Clear),
    Vector(527, u"brinc", Pattern::rD_rA_rB, kBitReversedIncrement),
};

} // namespace qxMnemonic
