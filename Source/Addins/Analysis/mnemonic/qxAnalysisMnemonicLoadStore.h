// Integer and floating-point loads and stores: D forms, multiple, indexed with their e forms, string,
// reservation and byte-reversed stores, and the DE forms of opcodes 58 and 62.
#pragma once

#include "qxAnalysisMnemonicPrinter.h"

namespace qxMnemonic
{

// Holds the part of the mnemonic table that names integer and floating-point loads and stores and
// sets how their operands are laid out. Each row ties an encoding to a mnemonic, an operand
// pattern and a route, and the route carries a decoder name and an instruction class for its rows.
// D forms are told apart by the primary opcode alone, opcodes 58 and 62 by their low four bits,
// and the opcode 31 forms by the extended opcode in bits 10..1. The tables are built at compile
// time, and no row here adds a handler or a simplified form.
inline constexpr Route kLoadWordOrHalfword{"DecodeLoadWordOrHalfword", InstructionClass::LoadStore};
// Opcodes 34, 35, 42 and 43. As in the other paired D forms, the odd opcode is the update form: 42
// is lha and 43 is lhau.
inline constexpr Route kLoadByteOrHalfwordAlgebraic{"DecodeLoadByteOrHalfwordAlgebraic",
                                                    InstructionClass::LoadStore};
// The stored register sits in bits 25..21, where a load has its target, so stores use the rD
// layouts too: stw of r3 at 8(r1) prints its operands as r3, 0x8(r1).
inline constexpr Route kStoreWord{"DecodeStoreWord", InstructionClass::LoadStore};
inline constexpr Route kStoreByte{"DecodeStoreByte", InstructionClass::LoadStore};
// The D layouts print bits 15..0 as unsigned hexadecimal without sign extension, so a displacement
// of -8 reads 0xfff8, here and in the other D forms.
inline constexpr Route kStoreHalfword{"DecodeStoreHalfword", InstructionClass::LoadStore};
// Opcodes 46 and 47 break the pairing of the D forms: their low bit selects load or store, not
// update, so lmw and stmw each have a route with a single row.
inline constexpr Route kLoadMultipleWord{"DecodeLoadMultipleWord", InstructionClass::LoadStore};
inline constexpr Route kStoreMultipleWord{"DecodeStoreMultipleWord", InstructionClass::LoadStore};
// Float rows need the frD layouts, which print bits 25..21 with fr, while the base register keeps
// its plain r. The class is Other here, yet lfsx gets LoadStore through kLoadIndexed, so moving a
// row between routes can change its class.
inline constexpr Route kLoadFloatSingle{"DecodeLoadFloatSingle", InstructionClass::Other};
inline constexpr Route kLoadFloatDouble{"DecodeLoadFloatDouble", InstructionClass::Other};
inline constexpr Route kStoreFloatSingle{"DecodeStoreFloatSingle", InstructionClass::Other};
inline constexpr Route kStoreFloatDouble{"DecodeStoreFloatDouble", InstructionClass::Other};
// Loads and stores share this route: bit 3 clear is a load, bit 3 set a store, so 6 is lwze and 14
// is stwe. Values 12 and 13 have no row.
inline constexpr Route kExtendedLoadStore{"DecodeExtendedLoadStore", InstructionClass::LoadStore};
// Under opcode 62 bit 3 again marks a store, bit 2 a floating-point register and, with bit 2 set,
// bit 1 double precision: 14 is binary 1110, so stfde. Rows with bit 2 set therefore take the frD
// layout. Values 2, 3, 10 and 11 have no row.
inline constexpr Route kExtendedFloatOrDoubleword{"DecodeExtendedFloatOrDoubleword", InstructionClass::Other};
// Both rows compare under kLowXo, so extended opcode 276, which is 20 plus 256 for bit 9, matches
// the lwarx row as 20 does.
inline constexpr Route kLoadWordReserve{"DecodeLoadWordReserve", InstructionClass::LoadStore};
// lswi prints bits 15..11 as a decimal byte count after a d, while lswx prints the same bits as
// rB. The count is shown as encoded, so the 0 that stands for 32 bytes reads d0.
inline constexpr Route kLoadString{"DecodeLoadString", InstructionClass::Other};
// Integer and floating-point loads share this route and its class. The update form is 32 above its
// base value and the e form 8 above: lwzx is 23, lwzux 55, lwzxe 31 and lwzuxe 63.
inline constexpr Route kLoadIndexed{"DecodeLoadIndexed", InstructionClass::LoadStore};
inline constexpr Route kStoreStringIndexed{"DecodeStoreStringIndexed", InstructionClass::Other};
// Bits 10..9 pick the operation: from 150, adding 256 gives the illegal slot 406, 512 gives stwbrx
// and 768 gives sthbrx. The dot of stwcx. is part of the name, because Plain adds one only for
// word bits that the entry's record mask selects. The illegal rows have Pattern::None, for which
// Plain adds no operands.
inline constexpr Route kStoreConditionalOrByteReversed{"DecodeStoreConditionalOrByteReversed",
                                                       InstructionClass::LoadStore};
// Bits 10..9 select word, halfword, single float and doubleword at 151, 407, 663 and 919. The
// update form is 32 higher, so 407 is sthx and 439 is sthux.
inline constexpr Route kStoreIndexed{"DecodeStoreIndexed", InstructionClass::LoadStore};
// The byte count of stswi takes the place of rB in bits 15..11, as in lswi.
inline constexpr Route kStoreStringImmediate{"DecodeStoreStringImmediate", InstructionClass::Other};
// More than byte stores pass here: bits 10..9 also lead to ldarxe at 471, stfdx at 727 and stfiwx
// at 983, so the route covers a load too. stdcxe. asks for bit 0 set, unlike stwcx., which matches
// either way. The stfiwx mask 0x3DF drops bit 6, so 1015 & 0x3DF gives 983.
inline constexpr Route kStoreByteIndexed{"DecodeStoreByteIndexed", InstructionClass::LoadStore};

// Opcodes 58 and 62 by bits 3..0: the operation in bits 3..1, update in bit 0.
constexpr Row De(unsigned primary, unsigned value, std::u16string_view name, Pattern pattern,
                 const Route& route)
{
    // The mask covers just bits 3..0 because the displacement starts at bit 4; a wider one would
    // mix displacement bits into the comparison. With primary 58, low bits 0011 split into
    // operation 1 and update 1, which is lhzue.
    return Field(primary, value, 0xF, name, pattern, route);
}

// Bit 4, the e bit, is not looked at by the forms that exist only as e forms.
inline constexpr unsigned kNoBit4 = 0x3F7;

// Extended opcode values count from word bit 1, so bit 4 weighs 8 and bit 6 weighs 32. Rows under
// kNoBit4 accept two values: 799 & 0x3F7 is 791, so 791 and 799 both match ldxe. Values in rows
// with a narrowed mask have the ignored bits clear, and new rows should keep to that.
inline constexpr Row kLoadStoreRows[] = {
    Primary(32, u"lwz", Pattern::rD_D_rA, kLoadWordOrHalfword),
    Primary(33, u"lwzu", Pattern::rD_D_rA, kLoadWordOrHalfword),
    Primary(40, u"lhz", Pattern::rD_D_rA, kLoadWordOrHalfword),
    Primary(41, u"lhzu", Pattern::rD_D_rA, kLoadWordOrHalfword),
    Primary(34, u"lbz", Pattern::rD_D_rA, kLoadByteOrHalfwordAlgebraic),
    Primary(35, u"lbzu", Pattern::rD_D_rA, kLoadByteOrHalfwordAlgebraic),
    Primary(42, u"lha", Pattern::rD_D_rA, kLoadByteOrHalfwordAlgebraic),
    Primary(43, u"lhau", Pattern::rD_D_rA, kLoadByteOrHalfwordAlgebraic),
    Primary(36, u"stw", Pattern::rD_D_rA, kStoreWord),
    Primary(37, u"stwu", Pattern::rD_D_rA, kStoreWord),
    Primary(38, u"stb", Pattern::rD_D_rA, kStoreByte),
    Primary(39, u"stbu", Pattern::rD_D_rA, kStoreByte),
    Primary(44, u"sth", Pattern::rD_D_rA, kStoreHalfword),
    Primary(45, u"sthu", Pattern::rD_D_rA, kStoreHalfword),
    Primary(46, u"lmw", Pattern::rD_D_rA, kLoadMultipleWord),
    Primary(47, u"stmw", Pattern::rD_D_rA, kStoreMultipleWord),
    Primary(48, u"lfs", Pattern::frD_D_rA, kLoadFloatSingle),
    Primary(49, u"lfsu", Pattern::frD_D_rA, kLoadFloatSingle),
    Primary(50, u"lfd", Pattern::frD_D_rA, kLoadFloatDouble),
    Primary(51, u"lfdu", Pattern::frD_D_rA, kLoadFloatDouble),
    Primary(52, u"stfs", Pattern::frD_D_rA, kStoreFloatSingle),
    Primary(53, u"stfsu", Pattern::frD_D_rA, kStoreFloatSingle),
    Primary(54, u"stfd", Pattern::frD_D_rA, kStoreFloatDouble),
    Primary(55, u"stfdu", Pattern::frD_D_rA, kStoreFloatDouble),

    De(58, 0, u"lbze", Pattern::rD_DE_rA, kExtendedLoadStore),
    De(58, 1, u"lbzue", Pattern::rD_DE_rA, kExtendedLoadStore),
    De(58, 2, u"lhze", Pattern::rD_DE_rA, kExtendedLoadStore),
    De(58, 3, u"lhzue", Pattern::rD_DE_rA, kExtendedLoadStore),
    De(58, 4, u"lhae", Pattern::rD_DE_rA, kExtendedLoadStore),
    De(58, 5, u"lhaue", Pattern::rD_DE_rA, kExtendedLoadStore),
    De(58, 6, u"lwze", Pattern::rD_DE_rA, kExtendedLoadStore),
    De(58, 7, u"lwzue", Pattern::rD_DE_rA, kExtendedLoadStore),
    De(58, 8, u"stbe", Pattern::rD_DE_rA, kExtendedLoadStore),
    De(58, 9, u"stbue", Pattern::rD_DE_rA, kExtendedLoadStore),
    De(58, 10, u"sthe", Pattern::rD_DE_rA, kExtendedLoadStore),
    De(58, 11, u"sthue", Pattern::rD_DE_rA, kExtendedLoadStore),
    De(58, 14, u"stwe", Pattern::rD_DE_rA, kExtendedLoadStore),
    De(58, 15, u"stwue", Pattern::rD_DE_rA, kExtendedLoadStore),
    De(62, 0, u"lde", Pattern::rD_DE_rA, kExtendedFloatOrDoubleword),
    De(62, 1, u"ldue", Pattern::rD_DE_rA, kExtendedFloatOrDoubleword),
    De(62, 4, u"lfse", Pattern::frD_DE_rA, kExtendedFloatOrDoubleword),
    De(62, 5, u"lfsue", Pattern::frD_DE_rA, kExtendedFloatOrDoubleword),
    De(62, 6, u"lfde", Pattern::frD_DE_rA, kExtendedFloatOrDoubleword),
    De(62, 7, u"lfdue", Pattern::frD_DE_rA, kExtendedFloatOrDoubleword),
    De(62, 8, u"stde", Pattern::rD_DE_rA, kExtendedFloatOrDoubleword),
    De(62, 9, u"stdue", Pattern::rD_DE_rA, kExtendedFloatOrDoubleword),
    De(62, 12, u"stfse", Pattern::frD_DE_rA, kExtendedFloatOrDoubleword),
    De(62, 13, u"stfsue", Pattern::frD_DE_rA, kExtendedFloatOrDoubleword),
    De(62, 14, u"stfde", Pattern::frD_DE_rA, kExtendedFloatOrDoubleword),
    De(62, 15, u"stfdue", Pattern::frD_DE_rA, kExtendedFloatOrDoubleword),

    // Bits 10..9 are not looked at; bit 4 adds the e.
    Xo(Bit(31), 20, u"lwarx", Pattern::rD_rA_rB, kLoadWordReserve, Rc::NotLooked, kLowXo),
    Xo(Bit(31), 126, u"lwarxe", Pattern::rD_rA_rB, kLoadWordReserve, Rc::NotLooked, kLowXo),
    Xo(Bit(31), 533, u"lswx", Pattern::rD_rA_rB, kLoadString),
    Xo(Bit(31), 597, u"lswi", Pattern::rD_rA_NB, kLoadString),

    // Indexed loads: bits 10..9 and 7 the access, bit 6 update, bit 4 the e form.
    Xo(Bit(31), 23, u"lwzx", Pattern::rD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 31, u"lwzxe", Pattern::rD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 55, u"lwzux", Pattern::rD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 63, u"lwzuxe", Pattern::rD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 87, u"lbzx", Pattern::rD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 95, u"lbzxe", Pattern::rD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 119, u"lbzux", Pattern::rD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 127, u"lbzuxe", Pattern::rD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 279, u"lhzx", Pattern::rD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 287, u"lhzxe", Pattern::rD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 311, u"lhzux", Pattern::rD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 319, u"lhzuxe", Pattern::rD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 343, u"lhax", Pattern::rD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 351, u"lhaxe", Pattern::rD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 375, u"lhaux", Pattern::rD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 383, u"lhauxe", Pattern::rD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 535, u"lfsx", Pattern::frD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 543, u"lfsxe", Pattern::frD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 567, u"lfsux", Pattern::frD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 575, u"lfsuxe", Pattern::frD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 599, u"lfdx", Pattern::frD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 607, u"lfdxe", Pattern::frD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 631, u"lfdux", Pattern::frD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 639, u"lfduxe", Pattern::frD_rA_rB, kLoadIndexed),
    Xo(Bit(31), 791, u"ldxe", Pattern::rD_rA_rB, kLoadIndexed, Rc::NotLooked, kNoBit4),
    Xo(Bit(31), 823, u"lduxe", Pattern::rD_rA_rB, kLoadIndexed, Rc::NotLooked, kNoBit4),

    Xo(Bit(31), 661, u"stswx", Pattern::rD_rA_rB, kStoreStringIndexed),
    // Bit 0 is not looked at: the store conditional is always a record form.
    Xo(Bit(31), 150, u"stwcx.", Pattern::rD_rA_rB, kStoreConditionalOrByteReversed),
    Xo(Bit(31), 158, u"stwcxe.", Pattern::rD_rA_rB, kStoreConditionalOrByteReversed),
    // These two slots alone have their own text, capital and trailing blank included.
    Xo(Bit(31), 406, u"Illegal opcode ", Pattern::None, kStoreConditionalOrByteReversed),
    Xo(Bit(31), 414, u"Illegal opcode ", Pattern::None, kStoreConditionalOrByteReversed),
    Xo(Bit(31), 662, u"stwbrx", Pattern::rD_rA_rB, kStoreConditionalOrByteReversed),
    Xo(Bit(31), 670, u"stwbrxe", Pattern::rD_rA_rB, kStoreConditionalOrByteReversed),
    Xo(Bit(31), 918, u"sthbrx", Pattern::rD_rA_rB, kStoreConditionalOrByteReversed),
    Xo(Bit(31), 926, u"sthbrxe", Pattern::rD_rA_rB, kStoreConditionalOrByteReversed),

    Xo(Bit(31), 151, u"stwx", Pattern::rD_rA_rB, kStoreIndexed),
    Xo(Bit(31), 159, u"stwxe", Pattern::rD_rA_rB, kStoreIndexed),
    Xo(Bit(31), 183, u"stwux", Pattern::rD_rA_rB, kStoreIndexed),
    Xo(Bit(31), 191, u"stwuxe", Pattern::rD_rA_rB, kStoreIndexed),
    Xo(Bit(31), 407, u"sthx", Pattern::rD_rA_rB, kStoreIndexed),
    Xo(Bit(31), 415, u"sthxe", Pattern::rD_rA_rB, kStoreIndexed),
    Xo(Bit(31), 439, u"sthux", Pattern::rD_rA_rB, kStoreIndexed),
    Xo(Bit(31), 447, u"sthuxe", Pattern::rD_rA_rB, kStoreIndexed),
    Xo(Bit(31), 663, u"stfsx", Pattern::frD_rA_rB, kStoreIndexed),
    Xo(Bit(31), 671, u"stfsxe", Pattern::frD_rA_rB, kStoreIndexed),
    Xo(Bit(31), 695, u"stfsux", Pattern::frD_rA_rB, kStoreIndexed),
    Xo(Bit(31), 703, u"stfsuxe", Pattern::frD_rA_rB, kStoreIndexed),
    Xo(Bit(31), 919, u"stdxe", Pattern::rD_rA_rB, kStoreIndexed, Rc::NotLooked, kNoBit4),
    Xo(Bit(31), 951, u"stduxe", Pattern::rD_rA_rB, kStoreIndexed, Rc::NotLooked, kNoBit4),
    Xo(Bit(31), 725, u"stswi", Pattern::rD_rA_NB, kStoreStringImmediate),

    Xo(Bit(31), 215, u"stbx", Pattern::rD_rA_rB, kStoreByteIndexed),
    Xo(Bit(31), 223, u"stbxe", Pattern::rD_rA_rB, kStoreByteIndexed),
    Xo(Bit(31), 247, u"stbux", Pattern::rD_rA_rB, kStoreByteIndexed),
    Xo(Bit(31), 255, u"stbuxe", Pattern::rD_rA_rB, kStoreByteIndexed),
    Xo(Bit(31), 471, u"ldarxe", Pattern::rD_rA_rB, kStoreByteIndexed, Rc::NotLooked, kNoBit4),
    Xo(Bit(31), 503, u"stdcxe.", Pattern::rD_rA_rB, kStoreByteIndexed, Rc::Set, kNoBit4),
    Xo(Bit(31), 727, u"stfdx", Pattern::frD_rA_rB, kStoreByteIndexed),
    Xo(Bit(31), 735, u"stfdxe", Pattern::frD_rA_rB, kStoreByteIndexed),
    Xo(Bit(31), 759, u"stfdux", Pattern::frD_rA_rB, kStoreByteIndexed),
    Xo(Bit(31), 767, u"stfduxe", Pattern::frD_rA_rB, kStoreByteIndexed),
    // stfiwx does not look at bit 6.
    Xo(Bit(31), 983, u"stfiwx", Pattern::frD_rA_rB, kStoreByteIndexed, Rc::NotLooked, 0x3DF),
    Xo(Bit(31), 991, u"stfiwxe", Pattern::frD_rA_rB, kStoreByteIndexed, Rc::NotLooked, 0x3DF),
};

} // namespace qxMnemonic
