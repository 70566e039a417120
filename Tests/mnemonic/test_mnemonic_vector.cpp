// Opcode 4: SPE and embedded floating point. Every name is checked against the tools by the oracle
// test; these cases cover the operands, the field checks and the illegal opcodes.
#include "MnemonicCases.h"

using namespace ppc;
using namespace mnemonic_cases;

namespace
{

// Every row must give the same text in the default context and on the local bus. The immediates
// here are hexadecimal in both, unlike the CT operand of dcbt, which changes from d3 to 0x3. The
// fields that a layout leaves out are 0 in these rows, because several names reject other values
// there.
TEST(MnemonicVector, OperandLayouts)
{
    // Three kinds of operand are derived rather than copied. evsel takes its condition field from
    // the low three bits of the code, so 639 - 632 gives crf7. The compares take theirs from the
    // upper three bits of the first field, so 2 << 2 gives crf2. Offsets are the field times the
    // access size: 5 * 8 is 0x28 for evldd, 5 * 4 is 0x14 for evlwhe and 5 * 2 is 0xa for
    // evlhhesplat.
    const Case cases[] = {
        {"evsel field 0", Ev(632, 3, 4, 5), 0, Captured("evsel", " r3, r4, r5, crf0"), "Other"},
        {"evsel field 7", Ev(639, 3, 4, 5), 0, Captured("evsel", " r3, r4, r5, crf7"), "Other"},
        // evaddiw takes its register from bits 15..11 and its immediate from bits 20..16.
        {"evaddiw", Ev(514, 3, 7, 5), 0, Captured("evaddiw", " r3, r5, 0x7"), "Other"},
        {"evrlwi", Ev(554, 3, 7, 5), 0, Captured("evrlwi", " r3, r7, 0x5"), "Other"},
        {"evslwi", Ev(550, 3, 7, 31), 0, Captured("evslwi", " r3, r7, 0x1f"), "Other"},
        {"evsrwis", Ev(547, 3, 7, 5), 0, Captured("evsrwis", " r3, r7, 0x5"), "Other"},
        {"evsrwiu", Ev(546, 3, 7, 5), 0, Captured("evsrwiu", " r3, r7, 0x5"), "Other"},
        {"evsubifw", Ev(518, 3, 7, 5), 0, Captured("evsubifw", " r3, 0x7, r5"), "Other"},
        // Immediates print raw: a splat of -1 is 0x1f.
        {"evsplati", Ev(553, 3, 31, 0), 0, Captured("evsplati", " r3, 0x1f"), "Other"},
        {"evsplatfi", Ev(555, 3, 1, 0), 0, Captured("evsplatfi", " r3, 0x1"), "Other"},
        {"evabs", Ev(520, 3, 4, 0), 0, Captured("evabs", " r3, r4"), "Other"},
        {"evmra", Ev(1220, 3, 4, 0), 0, Captured("evmra", " r3, r4"), "Other"},
        {"efsneg", Ev(710, 3, 4, 0), 0, Captured("efsneg", " r3, r4"), "Other"},
        {"evfscfui", Ev(656, 3, 0, 5), 0, Captured("evfscfui", " r3, r5"), "Other"},
        {"efsctsiz", Ev(730, 3, 0, 5), 0, Captured("efsctsiz", " r3, r5"), "Other"},
        {"evcmpgts", Ev(561, 7 << 2, 4, 5), 0, Captured("evcmpgts", " crf7, r4, r5"), "Other"},
        {"evfststgt field 0", Ev(668, 0, 4, 5), 0, Captured("evfststgt", " crf0, r4, r5"), "Other"},
        {"efststeq", Ev(734, 2 << 2, 4, 5), 0, Captured("efststeq", " crf2, r4, r5"), "Other"},
        {"evdivws", Ev(1222, 3, 4, 5), 0, Captured("evdivws", " r3, r4, r5"), "Other"},
        {"evdivwu", Ev(1223, 3, 4, 5), 0, Captured("evdivwu", " r3, r4, r5"), "Other"},
        {"evmwhumi", Ev(1100, 3, 4, 5), 0, Captured("evmwhumi", " r3, r4, r5"), "Other"},
        {"evlddx", Ev(768, 3, 4, 5), 0, Captured("evlddx", " r3, r4, r5"), "Other"},
        {"efsadd", Ev(704, 3, 4, 5), 0, Captured("efsadd", " r3, r4, r5"), "Other"},
        // The offsets are scaled by the access size.
        {"evldd", Ev(769, 3, 4, 5), 0, Captured("evldd", " r3, 0x28(r4)"), "Other"},
        {"evstdh", Ev(805, 3, 4, 31), 0, Captured("evstdh", " r3, 0xf8(r4)"), "Other"},
        {"evlwhe", Ev(785, 3, 4, 5), 0, Captured("evlwhe", " r3, 0x14(r4)"), "Other"},
        {"evstwwo", Ev(829, 3, 4, 1), 0, Captured("evstwwo", " r3, 0x4(r4)"), "Other"},
        {"evlhhesplat", Ev(777, 3, 4, 5), 0, Captured("evlhhesplat", " r3, 0xa(r4)"), "Other"},
        {"evlhhossplat", Ev(783, 3, 4, 0), 0, Captured("evlhhossplat", " r3, 0x0(r4)"), "Other"},
        // 13 characters after 5 blanks reach the column: only the pattern's blank follows.
        {"the longest name", Ev(780, 3, 4, 5), 0, "     evlhhousplatx r3, r4, r5", "Other"},
    };
    for (const Case& c : cases)
    {
        // The first pass uses the default context, the one that Captured texts are also compared
        // with in the tests above.
        Check(c);
        // The second pass expects the identical text, so a change that makes the vector operands
        // depend on the variant fails here.
        Check(c, {.variant = qxMnemonicVariant::LocalBus});
    }
}

// A known code with a stray bit in an unused field must print the illegal text alone, with no name
// and no operands. The same holds for codes that have no name at all.
TEST(MnemonicVector, FieldChecksAndIllegalOpcodes)
{
    // The stray values are single bits in several rows, such as rB = 1, rB = 16 and rA = 16, so a
    // check that looked at only part of the five-bit field would let one of them through. For the
    // compares, 1 and 2 set the two bits below the condition field, which is why the valid rows
    // above shift the field number left by 2. 719 has rA = 0 and 1221 has rB = 0, so their
    // rejection comes from the code and not from a field check; 1221 lies between evmra at 1220
    // and evdivws at 1222.
    const Case cases[] = {
        {"evabs with rB", Ev(520, 3, 4, 5), 0, Captured("illegal opcode"), "Other"},
        {"evsubfsmiaaw with rB", Ev(1227, 3, 4, 1), 0, Captured("illegal opcode"), "Other"},
        {"evsplati with rB", Ev(553, 3, 4, 16), 0, Captured("illegal opcode"), "Other"},
        {"evfscfui with rA", Ev(656, 3, 1, 5), 0, Captured("illegal opcode"), "Other"},
        {"efscfsi with rA", Ev(721, 3, 16, 5), 0, Captured("illegal opcode"), "Other"},
        {"evfststgt with bit 21", Ev(668, 1, 4, 5), 0, Captured("illegal opcode"), "Other"},
        {"evcmpeq with bit 22", Ev(564, 2, 4, 5), 0, Captured("illegal opcode"), "Other"},
        // The two-operand, immediate and offset forms check nothing.
        {"evaddw with every field", Ev(512, 31, 31, 31), 0, Captured("evaddw", " r31, r31, r31"), "Other"},
        {"evaddiw with every field", Ev(514, 31, 31, 31), 0, Captured("evaddiw", " r31, r31, 0x1f"), "Other"},
        {"XO 609", Ev(609, 3, 4, 5), 0, Captured("illegal opcode"), "Other"},
        {"XO 565", Ev(565, 3, 4, 5), 0, Captured("illegal opcode"), "Other"},
        {"efscfd is not decoded", Ev(719, 3, 0, 5), 0, Captured("illegal opcode"), "Other"},
        {"XO 736", Ev(736, 3, 4, 5), 0, Captured("illegal opcode"), "Other"},
        {"XO 1092", Ev(1092, 3, 4, 5), 0, Captured("illegal opcode"), "Other"},
        {"XO 1124", Ev(1124, 3, 4, 5), 0, Captured("illegal opcode"), "Other"},
        {"XO 1221", Ev(1221, 3, 4, 0), 0, Captured("illegal opcode"), "Other"},
    };
    // These rows run in the default context only.
    for (const Case& c : cases)
        Check(c);
}

} // namespace
