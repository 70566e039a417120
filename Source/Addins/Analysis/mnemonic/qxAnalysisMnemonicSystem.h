// Storage control: barriers, cache blocks and cache locking, the byte-reversed loads that share their
// slots, the TLB, external enable, the machine state register and isync.
#pragma once

#include "qxAnalysisMnemonicPrinter.h"

namespace qxMnemonic
{

inline constexpr Route kStorageControl{"DecodeStorageControl", InstructionClass::Other};
inline constexpr Route kCacheInvalidate{"DecodeCacheInvalidate", InstructionClass::Other};
inline constexpr Route kTlbWrite{"DecodeTlbWrite", InstructionClass::Other};
inline constexpr Route kTlbRead{"DecodeTlbRead", InstructionClass::Other};
inline constexpr Route kTlbSearchOrMoveToMsr{"DecodeTlbSearchOrMoveToMsr", InstructionClass::Other};
inline constexpr Route kTlbInvalidate{"DecodeTlbInvalidate", InstructionClass::Other};
inline constexpr Route kWriteExternalEnable{"DecodeWriteExternalEnable", InstructionClass::Other};
inline constexpr Route kInstructionSynchronize{"DecodeInstructionSynchronize", InstructionClass::Other};

constexpr Row Storage(unsigned xo, std::u16string_view name, Pattern pattern)
{
    return Xo(Bit(31), xo, name, pattern, kStorageControl);
}

inline constexpr Row kSystemRows[] = {
    // The three exact forms have no e variant.
    Storage(854, u"mbar", Pattern::MO),
    Storage(598, u"msync", Pattern::None),
    Storage(566, u"tlbsync", Pattern::None),
    // The cache forms and the byte-reversed loads of this group, each with its e form (bit 4).
    Storage(22, u"icbt", Pattern::CT_rA_rB),
    Storage(30, u"icbte", Pattern::CT_rA_rB),
    Storage(54, u"dcbst", Pattern::rA_rB),
    Storage(62, u"dcbste", Pattern::rA_rB),
    Storage(86, u"dcbf", Pattern::rA_rB),
    Storage(94, u"dcbfe", Pattern::rA_rB),
    Storage(134, u"dcbtstls", Pattern::CT_rA_rB),
    Storage(142, u"dcbtstlse", Pattern::CT_rA_rB),
    Storage(166, u"dcbtls", Pattern::CT_rA_rB),
    Storage(174, u"dcbtlse", Pattern::CT_rA_rB),
    Storage(230, u"icblc", Pattern::CT_rA_rB),
    Storage(238, u"icblce", Pattern::CT_rA_rB),
    Storage(246, u"dcbtst", Pattern::CT_rA_rB),
    Storage(254, u"dcbtste", Pattern::CT_rA_rB),
    Storage(278, u"dcbt", Pattern::CT_rA_rB),
    Storage(286, u"dcbte", Pattern::CT_rA_rB),
    Storage(390, u"dcblc", Pattern::CT_rA_rB),
    Storage(398, u"dcblce", Pattern::CT_rA_rB),
    Storage(486, u"icbtls", Pattern::CT_rA_rB),
    Storage(494, u"icbtlse", Pattern::CT_rA_rB),
    Storage(534, u"lwbrx", Pattern::rD_rA_rB),
    Storage(542, u"lwbrxe", Pattern::rD_rA_rB),
    Storage(758, u"dcba", Pattern::rA_rB),
    Storage(766, u"dcbae", Pattern::rA_rB),
    Storage(790, u"lhbrx", Pattern::rD_rA_rB),
    Storage(798, u"lhbrxe", Pattern::rD_rA_rB),
    Storage(1014, u"dcbz", Pattern::rA_rB),
    Storage(1022, u"dcbze", Pattern::rA_rB),

    Xo(Bit(31), 470, u"dcbi", Pattern::rA_rB, kCacheInvalidate),
    Xo(Bit(31), 478, u"dcbie", Pattern::rA_rB, kCacheInvalidate),
    Xo(Bit(31), 982, u"icbi", Pattern::rA_rB, kCacheInvalidate),
    Xo(Bit(31), 990, u"icbie", Pattern::rA_rB, kCacheInvalidate),
    Xo(Bit(31), 978, u"tlbwe", Pattern::None, kTlbWrite),
    Xo(Bit(31), 946, u"tlbre", Pattern::None, kTlbRead),
    // Bit 1 is not looked at: 146 and 147 both move to the MSR.
    Xo(Bit(31), 146, u"mtmsr", Pattern::rD, kTlbSearchOrMoveToMsr, Rc::NotLooked, 0x3FE),
    Xo(Bit(31), 914, u"tlbsx", Pattern::rA_rB, kTlbSearchOrMoveToMsr),
    Xo(Bit(31), 915, u"tlbsxe", Pattern::rA_rB, kTlbSearchOrMoveToMsr),
    Xo(Bit(31), 18, u"tlbivax", Pattern::rA_rB, kTlbInvalidate, Rc::NotLooked, kLowXo),
    Xo(Bit(31), 131, u"wrtee", Pattern::rD, kWriteExternalEnable, Rc::NotLooked, kLowXo),
    // The blank goes under the fill; E then starts right at the operand column.
    Xo(Bit(31), 163, u"wrteei ", Pattern::E, kWriteExternalEnable, Rc::NotLooked, kLowXo),
    Xo(Bit(19), 150, u"isync", Pattern::None, kInstructionSynchronize),
};

} // namespace qxMnemonic
