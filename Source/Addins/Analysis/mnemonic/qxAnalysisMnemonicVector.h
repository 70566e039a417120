// Opcode 4: SPE vector integer, loads and stores, multiply and multiply-accumulate, and the embedded
// single-precision floating point in vector (evfs) and scalar (efs) form.
#pragma once

#include "qxAnalysisMnemonicPrinter.h"

namespace qxMnemonic
{

// Describes the opcode 4 instructions as constant rows, tying an extended opcode to its name,
// operand pattern, handler and field check. The routes come first, then small helpers that fix the
// parts a group has in common, and kVectorRows is built from both. A route names its handler by a
// string that matches a method of qxAnalysisMnemonicDecoder. The handlers print from a table of
// their own, so a change to an opcode, name, pattern or check here has to be made there as well,
// or the two descriptions drift apart.
inline constexpr Route kVectorSelect{"DecodeVectorSelect", InstructionClass::Other};
// Shared by evaddiw and the immediate shifts and rotate. Their rows give no field check, because
// rD, the other register and the immediate fill the three 5-bit fields.
inline constexpr Route kVectorImmediate{"DecodeVectorImmediate", InstructionClass::Other};
// Has a single row, evsubifw, and that row needs no field check either. The string must follow if
// the handler is renamed; the compiler does not connect the two.
inline constexpr Route kVectorSubtractImmediate{"DecodeVectorSubtractImmediate", InstructionClass::Other};
// Used by evsplati and evsplatfi. They have no helper, so Check::RbZero is written out in both
// rows, and a further splat row would have to repeat it to match the test in
// DecodeVectorSplatImmediate.
inline constexpr Route kVectorSplatImmediate{"DecodeVectorSplatImmediate", InstructionClass::Other};
// Reached through OneOperand, which adds the check, so a new row should use that helper and not
// call Vector directly.
inline constexpr Route kVectorOneOperand{"DecodeVectorOneOperand", InstructionClass::Other};
// Kept apart from kVectorOneOperand because the conversions read rB and leave rA unused, so the
// field that must be 0 is the other one.
inline constexpr Route kVectorConvert{"DecodeVectorConvert", InstructionClass::Other};
// For instructions whose result goes to a condition field, which takes only the upper three bits
// of the 5-bit rD field.
inline constexpr Route kVectorCompare{"DecodeVectorCompare", InstructionClass::Other};
// Covers only the forms with an immediate offset; the indexed ones use kVectorTwoOperand. Loads
// and stores are classed as Other like the arithmetic, so the class does not tell them apart.
inline constexpr Route kVectorLoadStoreOffset{"DecodeVectorLoadStoreOffset", InstructionClass::Other};
// The widest group: integer, floating point, indexed memory access and the multiplies share it,
// because they print the same three registers and have no unused field.
inline constexpr Route kVectorTwoOperand{"DecodeVectorTwoOperand", InstructionClass::Other};

// The groups with their field checks: a word whose unused register field is not 0 is no instruction.
constexpr Row OneOperand(unsigned xo, std::u16string_view name)
{
    // RbZero has to agree with DecodeVectorOneOperand, which rejects a word when bits 15..11 are
    // not 0. With opcode 520, a value of 0 there gives evabs and a value of 1 is illegal.
    return Vector(xo, name, Pattern::rD_rA, kVectorOneOperand, Check::RbZero);
}
// The source is rB, so the pattern is rD_rB and the field left over is rA.
constexpr Row Convert(unsigned xo, std::u16string_view name)
{
    // RaZero corresponds to the test of bits 20..16 in DecodeVectorConvert. Using RbZero here
    // would refuse conversions from any register but 0 and let a stray rA value through.
    return Vector(xo, name, Pattern::rD_rB, kVectorConvert, Check::RaZero);
}
// Serves the integer compares, the floating-point compares and the floating-point tests alike;
// they differ only in opcode and name.
constexpr Row Compare(unsigned xo, std::u16string_view name)
{
    // CrfLowZero corresponds to the test of bits 22..21 in DecodeVectorCompare. The condition
    // field lies just above them in bits 25..23, so field 2 is stored as 2 * 4 = 8 in the 5-bit
    // field, and 9 is no instruction.
    return Vector(xo, name, Pattern::crfD_rA_rB, kVectorCompare, Check::CrfLowZero);
}
// Loads and stores with an offset, scaled by the access size.
constexpr Row Offset(unsigned xo, std::u16string_view name, Pattern pattern)
{
    // The pattern is a parameter, unlike in the other helpers, because the scale varies within the
    // group: UIMM8 for evldd, UIMM4 for evlwhe and UIMM2 for evlhhesplat. No check is passed, as
    // the offset may take any value.
    return Vector(xo, name, pattern, kVectorLoadStoreOffset);
}
// Suits a form only if rD, rA and rB are all operands. A form that leaves one of them unused needs
// a helper with a check, or words with stray bits in that field would be accepted.
constexpr Row Two(unsigned xo, std::u16string_view name)
{
    // No check argument is given, in line with DecodeVectorTwoOperand, which passes true for the
    // field test and leaves only the name lookup to fail.
    return Vector(xo, name, Pattern::rD_rA_rB, kVectorTwoOperand);
}

// Every named extended opcode (bits 10..0). 1312 and 1440 name no instruction and stay illegal.
inline constexpr Row kVectorRows[] = {
    // evsel: bits 10..3 = 79, bits 2..0 the condition field.
    Field(4, 79 << 3, 0x7F8, u"evsel", Pattern::rD_rA_rB_crfS, kVectorSelect),
    // Immediates. evaddiw takes its register from bits 15..11 and its immediate from bits 20..16,
    // the other way round from the shifts and rotates.
    Vector(514, u"evaddiw", Pattern::rD_rB_UIMM, kVectorImmediate),
    Vector(518, u"evsubifw", Pattern::rD_UIMM_rB, kVectorSubtractImmediate),
    Vector(546, u"evsrwiu", Pattern::rD_rA_UIMM, kVectorImmediate),
    Vector(547, u"evsrwis", Pattern::rD_rA_UIMM, kVectorImmediate),
    Vector(550, u"evslwi", Pattern::rD_rA_UIMM, kVectorImmediate),
    Vector(554, u"evrlwi", Pattern::rD_rA_UIMM, kVectorImmediate),
    Vector(553, u"evsplati", Pattern::rD_SIMM, kVectorSplatImmediate, Check::RbZero),
    Vector(555, u"evsplatfi", Pattern::rD_SIMM, kVectorSplatImmediate, Check::RbZero),
    // One operand.
    OneOperand(520, u"evabs"),
    OneOperand(521, u"evneg"),
    OneOperand(522, u"evextsb"),
    OneOperand(523, u"evextsh"),
    OneOperand(524, u"evrndw"),
    OneOperand(525, u"evcntlzw"),
    OneOperand(526, u"evcntlsw"),
    OneOperand(644, u"evfsabs"),
    OneOperand(645, u"evfsnabs"),
    OneOperand(646, u"evfsneg"),
    OneOperand(708, u"efsabs"),
    OneOperand(709, u"efsnabs"),
    OneOperand(710, u"efsneg"),
    OneOperand(1216, u"evaddusiaaw"),
    OneOperand(1217, u"evaddssiaaw"),
    OneOperand(1218, u"evsubfusiaaw"),
    OneOperand(1219, u"evsubfssiaaw"),
    OneOperand(1220, u"evmra"),
    OneOperand(1224, u"evaddumiaaw"),
    OneOperand(1225, u"evaddsmiaaw"),
    OneOperand(1226, u"evsubfumiaaw"),
    OneOperand(1227, u"evsubfsmiaaw"),
    // Conversions.
    Convert(656, u"evfscfui"),
    Convert(657, u"evfscfsi"),
    Convert(658, u"evfscfuf"),
    Convert(659, u"evfscfsf"),
    Convert(660, u"evfsctui"),
    Convert(661, u"evfsctsi"),
    Convert(662, u"evfsctuf"),
    Convert(663, u"evfsctsf"),
    Convert(664, u"evfsctuiz"),
    Convert(666, u"evfsctsiz"),
    Convert(720, u"efscfui"),
    Convert(721, u"efscfsi"),
    Convert(722, u"efscfuf"),
    Convert(723, u"efscfsf"),
    Convert(724, u"efsctui"),
    Convert(725, u"efsctsi"),
    Convert(726, u"efsctuf"),
    Convert(727, u"efsctsf"),
    Convert(728, u"efsctuiz"),
    Convert(730, u"efsctsiz"),
    // Compares and tests.
    Compare(560, u"evcmpgtu"),
    Compare(561, u"evcmpgts"),
    Compare(562, u"evcmpltu"),
    Compare(563, u"evcmplts"),
    Compare(564, u"evcmpeq"),
    Compare(652, u"evfscmpgt"),
    Compare(653, u"evfscmplt"),
    Compare(654, u"evfscmpeq"),
    Compare(668, u"evfststgt"),
    Compare(669, u"evfststlt"),
    Compare(670, u"evfststeq"),
    Compare(716, u"efscmpgt"),
    Compare(717, u"efscmplt"),
    Compare(718, u"efscmpeq"),
    Compare(732, u"efststgt"),
    Compare(733, u"efststlt"),
    Compare(734, u"efststeq"),
    // Loads and stores with an offset.
    Offset(769, u"evldd", Pattern::rD_UIMM8_rA),
    Offset(771, u"evldw", Pattern::rD_UIMM8_rA),
    Offset(773, u"evldh", Pattern::rD_UIMM8_rA),
    Offset(777, u"evlhhesplat", Pattern::rD_UIMM2_rA),
    Offset(781, u"evlhhousplat", Pattern::rD_UIMM2_rA),
    Offset(783, u"evlhhossplat", Pattern::rD_UIMM2_rA),
    Offset(785, u"evlwhe", Pattern::rD_UIMM4_rA),
    Offset(789, u"evlwhou", Pattern::rD_UIMM4_rA),
    Offset(791, u"evlwhos", Pattern::rD_UIMM4_rA),
    Offset(793, u"evlwwsplat", Pattern::rD_UIMM4_rA),
    Offset(797, u"evlwhsplat", Pattern::rD_UIMM4_rA),
    Offset(801, u"evstdd", Pattern::rD_UIMM8_rA),
    Offset(803, u"evstdw", Pattern::rD_UIMM8_rA),
    Offset(805, u"evstdh", Pattern::rD_UIMM8_rA),
    Offset(817, u"evstwhe", Pattern::rD_UIMM4_rA),
    Offset(821, u"evstwho", Pattern::rD_UIMM4_rA),
    Offset(825, u"evstwwe", Pattern::rD_UIMM4_rA),
    Offset(829, u"evstwwo", Pattern::rD_UIMM4_rA),
    // Two operands: vector integer.
    Two(512, u"evaddw"),
    Two(516, u"evsubfw"),
    Two(529, u"evand"),
    Two(530, u"evandc"),
    Two(534, u"evxor"),
    Two(535, u"evor"),
    Two(536, u"evnor"),
    Two(537, u"eveqv"),
    Two(539, u"evorc"),
    Two(542, u"evnand"),
    Two(544, u"evsrwu"),
    Two(545, u"evsrws"),
    Two(548, u"evslw"),
    Two(552, u"evrlw"),
    Two(556, u"evmergehi"),
    Two(557, u"evmergelo"),
    Two(558, u"evmergehilo"),
    Two(559, u"evmergelohi"),
    Two(1222, u"evdivws"),
    Two(1223, u"evdivwu"),
    // Two operands: embedded floating point.
    Two(640, u"evfsadd"),
    Two(641, u"evfssub"),
    Two(648, u"evfsmul"),
    Two(649, u"evfsdiv"),
    Two(704, u"efsadd"),
    Two(705, u"efssub"),
    Two(712, u"efsmul"),
    Two(713, u"efsdiv"),
    // Indexed loads and stores, one below their offset forms.
    Two(768, u"evlddx"),
    Two(770, u"evldwx"),
    Two(772, u"evldhx"),
    Two(776, u"evlhhesplatx"),
    Two(780, u"evlhhousplatx"),
    Two(782, u"evlhhossplatx"),
    Two(784, u"evlwhex"),
    Two(788, u"evlwhoux"),
    Two(790, u"evlwhosx"),
    Two(792, u"evlwwsplatx"),
    Two(796, u"evlwhsplatx"),
    Two(800, u"evstddx"),
    Two(802, u"evstdwx"),
    Two(804, u"evstdhx"),
    Two(816, u"evstwhex"),
    Two(820, u"evstwhox"),
    Two(824, u"evstwwex"),
    Two(828, u"evstwwox"),
    // Halfword multiplies, then to the accumulator.
    Two(1027, u"evmhessf"),
    Two(1031, u"evmhossf"),
    Two(1032, u"evmheumi"),
    Two(1033, u"evmhesmi"),
    Two(1035, u"evmhesmf"),
    Two(1036, u"evmhoumi"),
    Two(1037, u"evmhosmi"),
    Two(1039, u"evmhosmf"),
    Two(1059, u"evmhessfa"),
    Two(1063, u"evmhossfa"),
    Two(1064, u"evmheumia"),
    Two(1065, u"evmhesmia"),
    Two(1067, u"evmhesmfa"),
    Two(1068, u"evmhoumia"),
    Two(1069, u"evmhosmia"),
    Two(1071, u"evmhosmfa"),
    // Word multiplies, then to the accumulator.
    Two(1091, u"evmwlssf"),
    Two(1095, u"evmwhssf"),
    Two(1096, u"evmwlumi"),
    Two(1099, u"evmwlsmf"),
    Two(1100, u"evmwhumi"),
    Two(1101, u"evmwhsmi"),
    Two(1103, u"evmwhsmf"),
    Two(1107, u"evmwssf"),
    Two(1112, u"evmwumi"),
    Two(1113, u"evmwsmi"),
    Two(1115, u"evmwsmf"),
    Two(1123, u"evmwlssfa"),
    Two(1127, u"evmwhssfa"),
    Two(1128, u"evmwlumia"),
    Two(1131, u"evmwlsmfa"),
    Two(1132, u"evmwhumia"),
    Two(1133, u"evmwhsmia"),
    Two(1135, u"evmwhsmfa"),
    Two(1139, u"evmwssfa"),
    Two(1144, u"evmwumia"),
    Two(1145, u"evmwsmia"),
    Two(1147, u"evmwsmfa"),
    // Halfword multiply-accumulate into words, then the negative forms.
    Two(1280, u"evmheusiaaw"),
    Two(1281, u"evmhessiaaw"),
    Two(1283, u"evmhessfaaw"),
    Two(1284, u"evmhousiaaw"),
    Two(1285, u"evmhossiaaw"),
    Two(1287, u"evmhossfaaw"),
    Two(1288, u"evmheumiaaw"),
    Two(1289, u"evmhesmiaaw"),
    Two(1291, u"evmhesmfaaw"),
    Two(1292, u"evmhoumiaaw"),
    Two(1293, u"evmhosmiaaw"),
    Two(1295, u"evmhosmfaaw"),
    Two(1408, u"evmheusianw"),
    Two(1409, u"evmhessianw"),
    Two(1411, u"evmhessfanw"),
    Two(1412, u"evmhousianw"),
    Two(1413, u"evmhossianw"),
    Two(1415, u"evmhossfanw"),
    Two(1416, u"evmheumianw"),
    Two(1417, u"evmhesmianw"),
    Two(1419, u"evmhesmfanw"),
    Two(1420, u"evmhoumianw"),
    Two(1421, u"evmhosmianw"),
    Two(1423, u"evmhosmfanw"),
    // Guarded halfword multiply-accumulate, then negative.
    Two(1320, u"evmhegumiaa"),
    Two(1321, u"evmhegsmiaa"),
    Two(1323, u"evmhegsmfaa"),
    Two(1324, u"evmhogumiaa"),
    Two(1325, u"evmhogsmiaa"),
    Two(1327, u"evmhogsmfaa"),
    Two(1448, u"evmhegumian"),
    Two(1449, u"evmhegsmian"),
    Two(1451, u"evmhegsmfan"),
    Two(1452, u"evmhogumian"),
    Two(1453, u"evmhogsmian"),
    Two(1455, u"evmhogsmfan"),
    // Word multiply-accumulate, then negative.
    Two(1344, u"evmwlusiaaw"),
    Two(1345, u"evmwlssiaaw"),
    Two(1347, u"evmwlssfaaw"),
    Two(1352, u"evmwlumiaaw"),
    Two(1353, u"evmwlsmiaaw"),
    Two(1355, u"evmwlsmfaaw"),
    Two(1363, u"evmwssfaa"),
    Two(1368, u"evmwumiaa"),
    Two(1369, u"evmwsmiaa"),
    Two(1371, u"evmwsmfaa"),
    Two(1472, u"evmwlusianw"),
    Two(1473, u"evmwlssianw"),
    Two(1475, u"evmwlssfanw"),
    Two(1480, u"evmwlumianw"),
    Two(1481, u"evmwlsmianw"),
    Two(1483, u"evmwlsmfanw"),
    Two(1491, u"evmwssfan"),
    Two(1496, u"evmwumian"),
    Two(1497, u"evmwsmian"),
    Two(1499, u"evmwsmfan"),

};

} // namespace qxMnemonic
