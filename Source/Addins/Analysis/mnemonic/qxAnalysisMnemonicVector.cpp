// Opcode 4: SPE vector integer, loads and stores, multiply and multiply-accumulate, and the embedded
// single-precision floating point in vector (evfs) and scalar (efs) form.
#include "qxAnalysisMnemonicDecoder.h"

#include <qxAnalysisUtilities.h>

#include <array>

namespace
{

using P = qxOperandPattern;

// Turns an opcode 4 word into its SPE mnemonic and operands, or into the illegal text. Apart from
// evsel, the handlers differ only in the check they make on register fields the instruction leaves
// unused; they pass the result to PrintVectorForm, which uses bits 10..0 to find a row through
// kVectorIndex and prints that row's name and pattern. Both tables are constants built at compile
// time, so decoding changes nothing but the decoder's output. A handler does not test that the
// opcode belongs to its group, so the dispatcher has to choose the handler whose check fits the
// word.
struct VectorForm
{
    // Used directly as a subscript into kVectorIndex, so it must stay below 2048 and be unique
    // among the rows. It covers the full 11 bits 10..0, not the 10-bit field 10..1 that the
    // storage control decoder reads.
    uint16_t xo;
    // A view of a string literal, which lives as long as the program, so a row owns no text.
    std::u16string_view name;
    // Chooses the fields that reach the text. Where it leaves a register field out, as rD_rA does
    // with bits 15..11, the group's handler has to reject a nonzero value there, or two different
    // words would print alike.
    qxOperandPattern pattern;
};

// Every named extended opcode (bits 10..0). The dispatcher picks the handler, which applies its own
// field check and then prints the row.
constexpr VectorForm kVectorForms[] = {
    // Immediates. evaddiw takes its register from bits 15..11 and its immediate from bits 20..16,
    // the other way round from the shifts and rotates.
    {514, u"evaddiw", P::rD_rB_UIMM},
    {518, u"evsubifw", P::rD_UIMM_rB},
    {546, u"evsrwiu", P::rD_rA_UIMM},
    {547, u"evsrwis", P::rD_rA_UIMM},
    {550, u"evslwi", P::rD_rA_UIMM},
    {554, u"evrlwi", P::rD_rA_UIMM},
    {553, u"evsplati", P::rD_SIMM},
    {555, u"evsplatfi", P::rD_SIMM},
    // One operand.
    {520, u"evabs", P::rD_rA},
    {521, u"evneg", P::rD_rA},
    {522, u"evextsb", P::rD_rA},
    {523, u"evextsh", P::rD_rA},
    {524, u"evrndw", P::rD_rA},
    {525, u"evcntlzw", P::rD_rA},
    {526, u"evcntlsw", P::rD_rA},
    {644, u"evfsabs", P::rD_rA},
    {645, u"evfsnabs", P::rD_rA},
    {646, u"evfsneg", P::rD_rA},
    {708, u"efsabs", P::rD_rA},
    {709, u"efsnabs", P::rD_rA},
    {710, u"efsneg", P::rD_rA},
    {1216, u"evaddusiaaw", P::rD_rA},
    {1217, u"evaddssiaaw", P::rD_rA},
    {1218, u"evsubfusiaaw", P::rD_rA},
    {1219, u"evsubfssiaaw", P::rD_rA},
    {1220, u"evmra", P::rD_rA},
    {1224, u"evaddumiaaw", P::rD_rA},
    {1225, u"evaddsmiaaw", P::rD_rA},
    {1226, u"evsubfumiaaw", P::rD_rA},
    {1227, u"evsubfsmiaaw", P::rD_rA},
    // Conversions.
    {656, u"evfscfui", P::rD_rB},
    {657, u"evfscfsi", P::rD_rB},
    {658, u"evfscfuf", P::rD_rB},
    {659, u"evfscfsf", P::rD_rB},
    {660, u"evfsctui", P::rD_rB},
    {661, u"evfsctsi", P::rD_rB},
    {662, u"evfsctuf", P::rD_rB},
    {663, u"evfsctsf", P::rD_rB},
    {664, u"evfsctuiz", P::rD_rB},
    {666, u"evfsctsiz", P::rD_rB},
    {720, u"efscfui", P::rD_rB},
    {721, u"efscfsi", P::rD_rB},
    {722, u"efscfuf", P::rD_rB},
    {723, u"efscfsf", P::rD_rB},
    {724, u"efsctui", P::rD_rB},
    {725, u"efsctsi", P::rD_rB},
    {726, u"efsctuf", P::rD_rB},
    {727, u"efsctsf", P::rD_rB},
    {728, u"efsctuiz", P::rD_rB},
    {730, u"efsctsiz", P::rD_rB},
    // Compares and tests.
    {560, u"evcmpgtu", P::crfD_rA_rB},
    {561, u"evcmpgts", P::crfD_rA_rB},
    {562, u"evcmpltu", P::crfD_rA_rB},
    {563, u"evcmplts", P::crfD_rA_rB},
    {564, u"evcmpeq", P::crfD_rA_rB},
    {652, u"evfscmpgt", P::crfD_rA_rB},
    {653, u"evfscmplt", P::crfD_rA_rB},
    {654, u"evfscmpeq", P::crfD_rA_rB},
    {668, u"evfststgt", P::crfD_rA_rB},
    {669, u"evfststlt", P::crfD_rA_rB},
    {670, u"evfststeq", P::crfD_rA_rB},
    {716, u"efscmpgt", P::crfD_rA_rB},
    {717, u"efscmplt", P::crfD_rA_rB},
    {718, u"efscmpeq", P::crfD_rA_rB},
    {732, u"efststgt", P::crfD_rA_rB},
    {733, u"efststlt", P::crfD_rA_rB},
    {734, u"efststeq", P::crfD_rA_rB},
    // Loads and stores with an offset, scaled by the access size.
    {769, u"evldd", P::rD_UIMM8_rA},
    {771, u"evldw", P::rD_UIMM8_rA},
    {773, u"evldh", P::rD_UIMM8_rA},
    {777, u"evlhhesplat", P::rD_UIMM2_rA},
    {781, u"evlhhousplat", P::rD_UIMM2_rA},
    {783, u"evlhhossplat", P::rD_UIMM2_rA},
    {785, u"evlwhe", P::rD_UIMM4_rA},
    {789, u"evlwhou", P::rD_UIMM4_rA},
    {791, u"evlwhos", P::rD_UIMM4_rA},
    {793, u"evlwwsplat", P::rD_UIMM4_rA},
    {797, u"evlwhsplat", P::rD_UIMM4_rA},
    {801, u"evstdd", P::rD_UIMM8_rA},
    {803, u"evstdw", P::rD_UIMM8_rA},
    {805, u"evstdh", P::rD_UIMM8_rA},
    {817, u"evstwhe", P::rD_UIMM4_rA},
    {821, u"evstwho", P::rD_UIMM4_rA},
    {825, u"evstwwe", P::rD_UIMM4_rA},
    {829, u"evstwwo", P::rD_UIMM4_rA},
    // Two operands: vector integer.
    {512, u"evaddw", P::rD_rA_rB},
    {516, u"evsubfw", P::rD_rA_rB},
    {529, u"evand", P::rD_rA_rB},
    {530, u"evandc", P::rD_rA_rB},
    {534, u"evxor", P::rD_rA_rB},
    {535, u"evor", P::rD_rA_rB},
    {536, u"evnor", P::rD_rA_rB},
    {537, u"eveqv", P::rD_rA_rB},
    {539, u"evorc", P::rD_rA_rB},
    {542, u"evnand", P::rD_rA_rB},
    {544, u"evsrwu", P::rD_rA_rB},
    {545, u"evsrws", P::rD_rA_rB},
    {548, u"evslw", P::rD_rA_rB},
    {552, u"evrlw", P::rD_rA_rB},
    {556, u"evmergehi", P::rD_rA_rB},
    {557, u"evmergelo", P::rD_rA_rB},
    {558, u"evmergehilo", P::rD_rA_rB},
    {559, u"evmergelohi", P::rD_rA_rB},
    {1222, u"evdivws", P::rD_rA_rB},
    {1223, u"evdivwu", P::rD_rA_rB},
    // Two operands: embedded floating point.
    {640, u"evfsadd", P::rD_rA_rB},
    {641, u"evfssub", P::rD_rA_rB},
    {648, u"evfsmul", P::rD_rA_rB},
    {649, u"evfsdiv", P::rD_rA_rB},
    {704, u"efsadd", P::rD_rA_rB},
    {705, u"efssub", P::rD_rA_rB},
    {712, u"efsmul", P::rD_rA_rB},
    {713, u"efsdiv", P::rD_rA_rB},
    // Indexed loads and stores, one below their offset forms.
    {768, u"evlddx", P::rD_rA_rB},
    {770, u"evldwx", P::rD_rA_rB},
    {772, u"evldhx", P::rD_rA_rB},
    {776, u"evlhhesplatx", P::rD_rA_rB},
    {780, u"evlhhousplatx", P::rD_rA_rB},
    {782, u"evlhhossplatx", P::rD_rA_rB},
    {784, u"evlwhex", P::rD_rA_rB},
    {788, u"evlwhoux", P::rD_rA_rB},
    {790, u"evlwhosx", P::rD_rA_rB},
    {792, u"evlwwsplatx", P::rD_rA_rB},
    {796, u"evlwhsplatx", P::rD_rA_rB},
    {800, u"evstddx", P::rD_rA_rB},
    {802, u"evstdwx", P::rD_rA_rB},
    {804, u"evstdhx", P::rD_rA_rB},
    {816, u"evstwhex", P::rD_rA_rB},
    {820, u"evstwhox", P::rD_rA_rB},
    {824, u"evstwwex", P::rD_rA_rB},
    {828, u"evstwwox", P::rD_rA_rB},
    // Halfword multiplies, then to the accumulator.
    {1027, u"evmhessf", P::rD_rA_rB},
    {1031, u"evmhossf", P::rD_rA_rB},
    {1032, u"evmheumi", P::rD_rA_rB},
    {1033, u"evmhesmi", P::rD_rA_rB},
    {1035, u"evmhesmf", P::rD_rA_rB},
    {1036, u"evmhoumi", P::rD_rA_rB},
    {1037, u"evmhosmi", P::rD_rA_rB},
    {1039, u"evmhosmf", P::rD_rA_rB},
    {1059, u"evmhessfa", P::rD_rA_rB},
    {1063, u"evmhossfa", P::rD_rA_rB},
    {1064, u"evmheumia", P::rD_rA_rB},
    {1065, u"evmhesmia", P::rD_rA_rB},
    {1067, u"evmhesmfa", P::rD_rA_rB},
    {1068, u"evmhoumia", P::rD_rA_rB},
    {1069, u"evmhosmia", P::rD_rA_rB},
    {1071, u"evmhosmfa", P::rD_rA_rB},
    // Word multiplies, then to the accumulator.
    {1091, u"evmwlssf", P::rD_rA_rB},
    {1095, u"evmwhssf", P::rD_rA_rB},
    {1096, u"evmwlumi", P::rD_rA_rB},
    {1099, u"evmwlsmf", P::rD_rA_rB},
    {1100, u"evmwhumi", P::rD_rA_rB},
    {1101, u"evmwhsmi", P::rD_rA_rB},
    {1103, u"evmwhsmf", P::rD_rA_rB},
    {1107, u"evmwssf", P::rD_rA_rB},
    {1112, u"evmwumi", P::rD_rA_rB},
    {1113, u"evmwsmi", P::rD_rA_rB},
    {1115, u"evmwsmf", P::rD_rA_rB},
    {1123, u"evmwlssfa", P::rD_rA_rB},
    {1127, u"evmwhssfa", P::rD_rA_rB},
    {1128, u"evmwlumia", P::rD_rA_rB},
    {1131, u"evmwlsmfa", P::rD_rA_rB},
    {1132, u"evmwhumia", P::rD_rA_rB},
    {1133, u"evmwhsmia", P::rD_rA_rB},
    {1135, u"evmwhsmfa", P::rD_rA_rB},
    {1139, u"evmwssfa", P::rD_rA_rB},
    {1144, u"evmwumia", P::rD_rA_rB},
    {1145, u"evmwsmia", P::rD_rA_rB},
    {1147, u"evmwsmfa", P::rD_rA_rB},
    // Halfword multiply-accumulate into words, then the negative forms.
    {1280, u"evmheusiaaw", P::rD_rA_rB},
    {1281, u"evmhessiaaw", P::rD_rA_rB},
    {1283, u"evmhessfaaw", P::rD_rA_rB},
    {1284, u"evmhousiaaw", P::rD_rA_rB},
    {1285, u"evmhossiaaw", P::rD_rA_rB},
    {1287, u"evmhossfaaw", P::rD_rA_rB},
    {1288, u"evmheumiaaw", P::rD_rA_rB},
    {1289, u"evmhesmiaaw", P::rD_rA_rB},
    {1291, u"evmhesmfaaw", P::rD_rA_rB},
    {1292, u"evmhoumiaaw", P::rD_rA_rB},
    {1293, u"evmhosmiaaw", P::rD_rA_rB},
    {1295, u"evmhosmfaaw", P::rD_rA_rB},
    {1408, u"evmheusianw", P::rD_rA_rB},
    {1409, u"evmhessianw", P::rD_rA_rB},
    {1411, u"evmhessfanw", P::rD_rA_rB},
    {1412, u"evmhousianw", P::rD_rA_rB},
    {1413, u"evmhossianw", P::rD_rA_rB},
    {1415, u"evmhossfanw", P::rD_rA_rB},
    {1416, u"evmheumianw", P::rD_rA_rB},
    {1417, u"evmhesmianw", P::rD_rA_rB},
    {1419, u"evmhesmfanw", P::rD_rA_rB},
    {1420, u"evmhoumianw", P::rD_rA_rB},
    {1421, u"evmhosmianw", P::rD_rA_rB},
    {1423, u"evmhosmfanw", P::rD_rA_rB},
    // Guarded halfword multiply-accumulate, then negative.
    {1320, u"evmhegumiaa", P::rD_rA_rB},
    {1321, u"evmhegsmiaa", P::rD_rA_rB},
    {1323, u"evmhegsmfaa", P::rD_rA_rB},
    {1324, u"evmhogumiaa", P::rD_rA_rB},
    {1325, u"evmhogsmiaa", P::rD_rA_rB},
    {1327, u"evmhogsmfaa", P::rD_rA_rB},
    {1448, u"evmhegumian", P::rD_rA_rB},
    {1449, u"evmhegsmian", P::rD_rA_rB},
    {1451, u"evmhegsmfan", P::rD_rA_rB},
    {1452, u"evmhogumian", P::rD_rA_rB},
    {1453, u"evmhogsmian", P::rD_rA_rB},
    {1455, u"evmhogsmfan", P::rD_rA_rB},
    // Word multiply-accumulate, then negative.
    {1344, u"evmwlusiaaw", P::rD_rA_rB},
    {1345, u"evmwlssiaaw", P::rD_rA_rB},
    {1347, u"evmwlssfaaw", P::rD_rA_rB},
    {1352, u"evmwlumiaaw", P::rD_rA_rB},
    {1353, u"evmwlsmiaaw", P::rD_rA_rB},
    {1355, u"evmwlsmfaaw", P::rD_rA_rB},
    {1363, u"evmwssfaa", P::rD_rA_rB},
    {1368, u"evmwumiaa", P::rD_rA_rB},
    {1369, u"evmwsmiaa", P::rD_rA_rB},
    {1371, u"evmwsmfaa", P::rD_rA_rB},
    {1472, u"evmwlusianw", P::rD_rA_rB},
    {1473, u"evmwlssianw", P::rD_rA_rB},
    {1475, u"evmwlssfanw", P::rD_rA_rB},
    {1480, u"evmwlumianw", P::rD_rA_rB},
    {1481, u"evmwlsmianw", P::rD_rA_rB},
    {1483, u"evmwlsmfanw", P::rD_rA_rB},
    {1491, u"evmwssfan", P::rD_rA_rB},
    {1496, u"evmwumian", P::rD_rA_rB},
    {1497, u"evmwsmian", P::rD_rA_rB},
    {1499, u"evmwsmfan", P::rD_rA_rB},
};

// Marks an extended opcode without a name. Zero could not serve, because row 0 is a real form,
// evaddiw.
constexpr uint8_t kNoForm = 0xFF;
// Row numbers are kept in one byte and 0xFF is taken, so the table may hold at most 254 rows.
// Without this limit the cast in kVectorIndex would wrap: row 256 would be stored as 0 and its
// opcode would print as evaddiw. A larger table needs a wider element type and a new marker.
static_assert(std::size(kVectorForms) < kNoForm);

// One byte per extended opcode: the row of kVectorForms.
constexpr auto kVectorIndex = []
{
    // 2048 entries cover the 11 bits 10..0 completely, so the lookup in PrintVectorForm needs no
    // range test.
    std::array<uint8_t, 2048> index{};
    // Has to come before the loop. The entries start as 0, which would make an unnamed opcode such
    // as 1312 look like row 0.
    index.fill(kNoForm);
    // The order of the rows is free, since position matters only as the stored number: evneg, xo
    // 521, is the tenth row, so index[521] becomes 9. If two rows shared an xo, the later one
    // would win without a message. An xo of 2048 or more fails to compile, because the table is a
    // constant expression.
    for (size_t row = 0; row < std::size(kVectorForms); ++row)
        index[kVectorForms[row].xo] = static_cast<uint8_t>(row);
    return index;
}();

// The word's row, or nothing when its field check fails or the opcode has no name.
void PrintVectorForm(qxAnalysisMnemonicDecoder& decoder, const uint32_t& word, bool fieldsValid)
{
    // The primary opcode in bits 31..26 is not looked at here; a word from another opcode would be
    // read as if it were opcode 4.
    const uint8_t row = kVectorIndex[GetBitField(word, 10, 0)];
    // The marker must be ruled out before row is used as a subscript, since 255 lies past the end
    // of kVectorForms. Both failures give the same illegal text, and nothing has been appended
    // before this point, so no partial mnemonic is left behind.
    if (!fieldsValid || row == kNoForm)
        return decoder.AppendIllegal();
    decoder.AppendMnemonic(kVectorForms[row].name);
    // Comes after the name because the operands are appended to the same output. The whole word is
    // passed on, and the pattern decides which of its bits are read.
    decoder.FormatOperands(word, kVectorForms[row].pattern);
}

} // namespace

// Does not use the table: the condition field sits in bits 2..0, inside the extended opcode, so
// evsel covers the eight values 632 to 639. kVectorIndex has no row for them, and PrintVectorForm
// would report them as illegal. With condition field 5 the opcode reads 632 + 5 = 637.
void qxAnalysisMnemonicDecoder::DecodeVectorSelect(const uint32_t& word)
{
    AppendMnemonic(u"evsel");
    FormatOperands(word, P::rD_rA_rB_crfS);
}

// For evsplati and evsplatfi, which print only rD and SIMM. Bits 15..11 hold no operand, so a
// nonzero value there makes the word illegal instead of being dropped from the text.
void qxAnalysisMnemonicDecoder::DecodeVectorSplatImmediate(const uint32_t& word)
{
    PrintVectorForm(*this, word, GetBitField(word, 15, 11) == 0);
}

// For evaddiw and the immediate shifts and rotate. The three 5-bit fields are all operands, so
// there is nothing to reject. The swapped fields of evaddiw are dealt with by its own pattern,
// rD_rB_UIMM, not here.
void qxAnalysisMnemonicDecoder::DecodeVectorImmediate(const uint32_t& word)
{
    PrintVectorForm(*this, word, true);
}

// For evsubifw alone, whose immediate is printed between the two registers. That order comes from
// the pattern rD_UIMM_rB; the handler itself works like DecodeVectorImmediate.
void qxAnalysisMnemonicDecoder::DecodeVectorSubtractImmediate(const uint32_t& word)
{
    PrintVectorForm(*this, word, true);
}

// The second register field, bits 15..11, must be 0. For example 0x10640208 has opcode bits 520,
// rD 3 and rA 4 and prints as evabs, while 0x10640A08 differs only in bit 11 and is illegal.
void qxAnalysisMnemonicDecoder::DecodeVectorOneOperand(const uint32_t& word)
{
    PrintVectorForm(*this, word, GetBitField(word, 15, 11) == 0);
}

// The operand of a conversion is rB, so here it is the rA field, bits 20..16, that must be 0. In
// 0x106022D1 the opcode bits are 721, rD is 3, rB is 4 and bits 20..16 are 0, which gives efscfsi.
void qxAnalysisMnemonicDecoder::DecodeVectorConvert(const uint32_t& word)
{
    PrintVectorForm(*this, word, GetBitField(word, 20, 16) == 0);
}

// The 5-bit field in bits 25..21 must be a multiple of 4: a value of 4 names condition field 1,
// while 5, 6 and 7 are illegal.
void qxAnalysisMnemonicDecoder::DecodeVectorCompare(const uint32_t& word)
{
    // Bits 22..21 are the low bits of a register field that holds a condition field here.
    PrintVectorForm(*this, word, GetBitField(word, 22, 21) == 0);
}

// Any 5-bit offset is valid, 0 included, so no check is made. The scale is part of the pattern,
// UIMM8, UIMM4 or UIMM2, and a row with the wrong one would still decode but show a wrong offset.
void qxAnalysisMnemonicDecoder::DecodeVectorLoadStoreOffset(const uint32_t& word)
{
    PrintVectorForm(*this, word, true);
}

// rD, rA and rB are all in use, which leaves no field to check. The indexed loads and stores come
// here too, as their offset is a register: 768 is evlddx, while 769, evldd, belongs to
// DecodeVectorLoadStoreOffset.
void qxAnalysisMnemonicDecoder::DecodeVectorTwoOperand(const uint32_t& word)
{
    PrintVectorForm(*this, word, true);
}
