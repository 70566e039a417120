// Handlers of the integer, rotate and compare, load and store, storage-control, floating-point and
// SPE families. Until each family is written its words print the illegal text and keep the class
// of their route, so the dispatch tables and the class marks are already final.
#include "qxAnalysisMnemonicDecoder.h"

// Integer arithmetic and logical.
void qxAnalysisMnemonicDecoder::DecodeAddImmediate(const uint32_t&)
{
    // The instruction word is left unnamed because nothing in these bodies reads it, so a word
    // that reaches one of them gives the same text whatever its registers, immediate or record bit
    // hold. AppendIllegal is the whole output: no FormatOperands call follows, since an illegal
    // word has no operand pattern to print.
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeSubtractFromImmediate(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeMultiplyImmediate(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeOrImmediate(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeXorImmediate(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeAndImmediate(const uint32_t&)
{
    AppendIllegal();
}
// Four extended opcodes name this handler in their route: 10, 266, 522 and 778. They are 10 plus
// 256, 512 or both, so word bit 9 separates add from addc and word bit 10 adds the overflow "o".
// None of that shows in the output here.
void qxAnalysisMnemonicDecoder::DecodeAdd(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeAddExtended(const uint32_t&)
{
    AppendIllegal();
}
// The rows that route here use the pattern rD_rA, with no rB, because the second addend is the
// constant minus one plus the carry.
void qxAnalysisMnemonicDecoder::DecodeAddToMinusOne(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeAddToZero(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeSubtractFrom(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeSubtractFromExtended(const uint32_t&)
{
    AppendIllegal();
}
// Two runs of extended opcodes share this handler, 200, 456, 712, 968 and 232, 488, 744, 1000.
// They lie 32 apart, which is word bit 6: clear means subtract from zero, set means subtract from
// minus one.
void qxAnalysisMnemonicDecoder::DecodeSubtractFromZeroOrMinusOne(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeNegate(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeMultiplyHighDoubleword(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeMultiplyWord(const uint32_t&)
{
    AppendIllegal();
}
// The low multiplies come here too, not just the divides: mullw at 203 and divwu at 459 differ
// only by 256, which is word bit 9. A body for this handler has to cover both halves.
void qxAnalysisMnemonicDecoder::DecodeDivide(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeAndOrEquivalent(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeAndComplementOrXor(const uint32_t&)
{
    AppendIllegal();
}
// The rows give this handler orc at 156 and or at 188, which differ by 32, so word bit 6 tells
// them apart.
void qxAnalysisMnemonicDecoder::DecodeOr(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeNor(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeNand(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeExtendSign(const uint32_t&)
{
    AppendIllegal();
}
// Word bits 10..9 split this group: both clear gives the zero counts at 26 and 58, both set gives
// srad and sradi at 794 and 826, each 768 higher.
void qxAnalysisMnemonicDecoder::DecodeCountZerosOrShiftAlgebraic(const uint32_t&)
{
    AppendIllegal();
}
// isel keeps its condition bit number in word bits 10..6, inside what other opcode-31 words use as
// extended opcode, so the ten-bit field alone cannot name it.
void qxAnalysisMnemonicDecoder::DecodeIntegerSelect(const uint32_t&)
{
    AppendIllegal();
}

// Rotate, shift, compare, trap and condition register.
void qxAnalysisMnemonicDecoder::DecodeRotateWord(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeRotateDoubleword(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeShiftWord(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeShiftDoubleword(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeCompare(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeCompareImmediate(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeTrapWord(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeTrapWordImmediate(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeTrapDoubleword(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeTrapDoublewordImmediate(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeConditionLogical(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeMoveConditionField(const uint32_t&)
{
    AppendIllegal();
}

// Loads and stores.
void qxAnalysisMnemonicDecoder::DecodeLoadWordOrHalfword(const uint32_t&)
{
    // Opcodes 32, 33, 40 and 41 differ in bit 26, the update form, and bit 29, halfword against
    // word. This body tests neither, so the four come out alike.
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeLoadByteOrHalfwordAlgebraic(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeStoreWord(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeStoreByte(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeStoreHalfword(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeLoadMultipleWord(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeStoreMultipleWord(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeLoadFloatSingle(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeLoadFloatDouble(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeStoreFloatSingle(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeStoreFloatDouble(const uint32_t&)
{
    AppendIllegal();
}
// Opcode 58 chooses its form by word bits 3..1; here the eight values are not told apart.
void qxAnalysisMnemonicDecoder::DecodeExtendedLoadStore(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeExtendedFloatOrDoubleword(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeLoadWordReserve(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeLoadString(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeLoadIndexed(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeStoreStringIndexed(const uint32_t&)
{
    AppendIllegal();
}
// Word bits 10..9 separate the store conditional from the byte-reversed stores; this body gives
// their four values one common text.
void qxAnalysisMnemonicDecoder::DecodeStoreConditionalOrByteReversed(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeStoreIndexed(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeStoreStringImmediate(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeStoreByteIndexed(const uint32_t&)
{
    AppendIllegal();
}

// Storage control, cache, TLB and system.
void qxAnalysisMnemonicDecoder::DecodeStorageControl(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeCacheInvalidate(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeTlbWrite(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeTlbRead(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeTlbSearchOrMoveToMsr(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeTlbInvalidate(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeWriteExternalEnable(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeInstructionSynchronize(const uint32_t&)
{
    AppendIllegal();
}

// Floating point.
void qxAnalysisMnemonicDecoder::DecodeFloatingPoint(const uint32_t&)
{
    // Opcodes 59 and 63 share this one handler, so arithmetic forms, the other forms and words
    // that match neither cannot be told apart in its output.
    AppendIllegal();
}

// SPE and embedded floating point.
void qxAnalysisMnemonicDecoder::DecodeVectorSelect(const uint32_t&)
{
    // The nine SPE handlers from here down share no state and do not call each other, so one can
    // get a real body without touching the rest.
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeVectorSplatImmediate(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeVectorImmediate(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeVectorSubtractImmediate(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeVectorOneOperand(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeVectorConvert(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeVectorCompare(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeVectorLoadStoreOffset(const uint32_t&)
{
    AppendIllegal();
}
void qxAnalysisMnemonicDecoder::DecodeVectorTwoOperand(const uint32_t&)
{
    // The written decoders settle on illegal before their first AppendMnemonic, so a word gets
    // either the illegal text or a name with operands. A body put here has to keep that order, or
    // a partial name would stand in front of the illegal text.
    AppendIllegal();
}
