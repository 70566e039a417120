// Moves between general registers and the condition, machine-state, special-purpose, device-control
// and performance-monitor registers.
#pragma once

#include "qxAnalysisMnemonicPrinter.h"

namespace qxMnemonic
{

inline constexpr Route kMfspr{"DecodeMfspr", InstructionClass::Other};
inline constexpr Route kMtspr{"DecodeMtspr", InstructionClass::Other};
inline constexpr Route kMtcrf{"DecodeMtcrf", InstructionClass::Other};
inline constexpr Route kMfdcr{"DecodeMfdcr", InstructionClass::Other};
inline constexpr Route kMtdcr{"DecodeMtdcr", InstructionClass::Other};
inline constexpr Route kMfpmr{"DecodeMfpmr", InstructionClass::Other};
inline constexpr Route kMtpmr{"DecodeMtpmr", InstructionClass::Other};

inline constexpr Row kMoveRows[] = {
    Xo(Bit(31), 19, u"mfcr", Pattern::rD, kMfspr),
    Xo(Bit(31), 83, u"mfmsr", Pattern::rD, kMfspr),
    Xo(Bit(31), 275, u"mfapidi", Pattern::rD_rA, kMfspr),
    Xo(Bit(31), 339, u"mfspr", Pattern::rD_SPR, kMfspr).Handle(PrintNamedSprRead),
    // The slots of this group with bits 10..9 = 3 are tlbivax forms, and bit 1 is set in all of them.
    Xo(Bit(31), 787, u"tlbivaxe", Pattern::rA_rB, kMfspr),
    Xo(Bit(31), 851, u"tlbivaxe", Pattern::rA_rB, kMfspr),
    Xo(Bit(31), 467, u"mtspr", Pattern::SPR_rS, kMtspr).Handle(PrintNamedSprWrite),
    // Bits 10..9 are not looked at.
    Xo(Bit(31), 144, u"mtcrf", Pattern::FXM_rS, kMtcrf, Rc::NotLooked, kLowXo)
        .Simplify({u"mtcr", Pattern::rD, SIMPLIFIED_COMMON, Test::AllFields}),
    Xo(Bit(31), 323, u"mfdcr", Pattern::rD_SPR, kMfdcr),
    Xo(Bit(31), 451, u"mtdcr", Pattern::SPR_rS, kMtdcr),
    // The only move that looks at Rc.
    Xo(Bit(31), 334, u"mfpmr", Pattern::rD_SPR, kMfpmr, Rc::Clear),
    Xo(Bit(31), 462, u"mtpmr", Pattern::SPR_rS, kMtpmr),
};

} // namespace qxMnemonic
