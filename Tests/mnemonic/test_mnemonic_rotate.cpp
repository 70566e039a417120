// Rotates and shifts, compares, traps and the condition-register instructions.
#include "MnemonicCases.h"

using namespace ppc;
using namespace mnemonic_cases;

namespace
{

// rlwinm r4, r3 (target r4, source r3) with the given amount and mask.
constexpr uint32_t Rlwinm(uint32_t sh, uint32_t mb, uint32_t me, uint32_t rc = 0)
{
    // M takes the source register before the target, the reverse of the printed order, so 3, 4
    // here reads as "r4, r3" in the expected text.
    return M(21, 3, 4, sh, mb, me, rc);
}
// Same registers and argument order as Rlwinm, under opcode 20. The mask here selects the bits of
// r4 that are replaced, so the short names are derived by other rules.
constexpr uint32_t Rlwimi(uint32_t sh, uint32_t mb, uint32_t me, uint32_t rc = 0)
{
    return M(20, 3, 4, sh, mb, me, rc);
}

// The short names print operands computed from SH, MB and ME, not the fields themselves. srwi by n
// needs SH = 32 - n and MB = n, so 24, 8, 31 gives 8. extlwi prints ME + 1 and SH: 3, 0, 29 gives
// 0x1e, 0x3. extrwi prints n = 32 - MB and SH - n: 12, 24, 31 gives 8 and 4, while SH = 4 would
// give 4 - 8, below zero, and stays rlwinm. clrlslwi prints MB + SH and SH: 4, 8, 27 gives 0xc,
// 0x4.
TEST(MnemonicRotate, RotateMaskSimplifiedNames)
{
    // Several words fit more than one name, so these rows also fix the precedence. 2, 0, 29 could
    // be extlwi with 30 and 2 but must print slwi, 24, 8, 31 could be extrwi with 24 and 0 but
    // must print srwi, and 0, 0, 31 could be a rotate by 0 but must print clrrwi. Reordering the
    // decoder's choices can break a row without touching any single rule.
    const Case cases[] = {
        {"srwi", Rlwinm(24, 8, 31), kRotateOn, Captured("srwi", " r4, r3, 0x8"), "Other"},
        {"slwi", Rlwinm(2, 0, 29), kRotateOn, Captured("slwi", " r4, r3, 0x2"), "Other"},
        {"extlwi", Rlwinm(3, 0, 29), kRotateOn, Captured("extlwi", " r4, r3, 0x1e, 0x3"), "Other"},
        {"below srwi is plain", Rlwinm(4, 24, 31), kRotateOn, Captured("rlwinm", " r4, r3, d4, d24, d31"),
         "Other"},
        {"extrwi", Rlwinm(12, 24, 31), kRotateOn, Captured("extrwi", " r4, r3, 0x8, 0x4"), "Other"},
        {"clrlslwi needs SH = 31 - ME", Rlwinm(5, 8, 27), kRotateOn,
         Captured("rlwinm", " r4, r3, d5, d8, d27"), "Other"},
        {"clrlslwi", Rlwinm(4, 8, 27), kRotateOn, Captured("clrlslwi", " r4, r3, 0xc, 0x4"), "Other"},
        {"clrlslwi needs MB not above ME", Rlwinm(4, 28, 27), kRotateOn,
         Captured("rlwinm", " r4, r3, d4, d28, d27"), "Other"},
        {"clrrwi of nothing", Rlwinm(0, 0, 31), kRotateOn, Captured("clrrwi", " r4, r3, 0x0"), "Other"},
        {"clrrwi", Rlwinm(0, 0, 27), kRotateOn, Captured("clrrwi", " r4, r3, 0x4"), "Other"},
        {"clrlwi", Rlwinm(0, 16, 31), kRotateOn, Captured("clrlwi", " r4, r3, 0x10"), "Other"},
        // Every amount is a left rotate: there is no rotrwi.
        {"rotlwi", Rlwinm(8, 0, 31), kRotateOn, Captured("rotlwi", " r4, r3, 0x8"), "Other"},
        {"rotlwi by 31", Rlwinm(31, 0, 31), kRotateOn, Captured("rotlwi", " r4, r3, 0x1f"), "Other"},
        {"record forms are plain", Rlwinm(24, 8, 31, 1), kRotateOn,
         Captured("rlwinm.", " r4, r3, d24, d8, d31"), "Other"},
        {"plain without the group", Rlwinm(24, 8, 31), kAll & ~SIMPLIFIED_ROTATE_SHIFT,
         Captured("rlwinm", " r4, r3, d24, d8, d31"), "Other"},
        {"the group needs Enable", Rlwinm(24, 8, 31), SIMPLIFIED_ROTATE_SHIFT,
         Captured("rlwinm", " r4, r3, d24, d8, d31"), "Other"},
    };
    for (const Case& c : cases)
        Check(c);
}

// For a field of n = ME - MB + 1 bits at b = MB, inslwi needs SH = 32 - b and insrwi needs SH = 32
// - (b + n). With the mask 16..23, n is 8 and b is 16, so SH = 16 reads as inslwi, SH = 8 as
// insrwi, and SH = 3 as neither. A wrapping mask stays plain even when SH equals 32 - MB, since n
// would not be a positive length.
TEST(MnemonicRotate, InsertAndRotateLeft)
{
    // In the opcode 23 rows the fourth argument of M is a register number, not an amount: 5 prints
    // as r5. rotlw needs the full mask 0..31, and one bit less, 0..30, keeps rlwnm.
    const Case cases[] = {
        {"inslwi", Rlwimi(16, 16, 23), kRotateOn, Captured("inslwi", " r4, r3, 0x8, 0x10"), "Other"},
        {"insrwi", Rlwimi(8, 16, 23), kRotateOn, Captured("insrwi", " r4, r3, 0x8, 0x10"), "Other"},
        {"neither", Rlwimi(3, 16, 23), kRotateOn, Captured("rlwimi", " r4, r3, d3, d16, d23"), "Other"},
        {"insrwi from bit 0", Rlwimi(0, 0, 31), kRotateOn, Captured("insrwi", " r4, r3, 0x20, 0x0"), "Other"},
        {"wrapping mask is plain", Rlwimi(16, 16, 3), kRotateOn, Captured("rlwimi", " r4, r3, d16, d16, d3"),
         "Other"},
        {"rlwimi.", Rlwimi(16, 16, 23, 1), kRotateOn, Captured("rlwimi.", " r4, r3, d16, d16, d23"), "Other"},
        {"rotlw", M(23, 3, 4, 5, 0, 31), kRotateOn, Captured("rotlw", " r4, r3, r5"), "Other"},
        {"rlwnm without the group", M(23, 3, 4, 5, 0, 31), 0, Captured("rlwnm", " r4, r3, r5, d0, d31"),
         "Other"},
        {"rlwnm with a mask", M(23, 3, 4, 5, 0, 30), kRotateOn, Captured("rlwnm", " r4, r3, r5, d0, d30"),
         "Other"},
        {"rlwnm.", M(23, 3, 4, 5, 0, 31, 1), kRotateOn, Captured("rlwnm.", " r4, r3, r5, d0, d31"), "Other"},
    };
    for (const Case& c : cases)
        Check(c);
}

// Doubleword amounts and mask bounds have six bits, with the sixth stored apart from the low five.
// Values above 31, such as 35 and 40, therefore fail if that bit is lost or misplaced. The rows
// with Rc set expect the name without a dot, unlike the word shifts.
TEST(MnemonicRotate, DoublewordRotatesAndShifts)
{
    // In the X rows the extended opcode sits at bits 10..1 of the word, so adding 32 to it sets
    // bit 6 and adding 256 sets bit 8. 56 is 24 + 32 and still reads as slw, but 280 is 24 + 256
    // and is illegal. Bit 6 does matter between sraw, 792, and srawi, 824. For sradi the lowest
    // bit of the extended opcode is the high bit of the amount: 827 with 3 gives 32 + 3 = 35.
    const Case cases[] = {
        {"rldicl", Md(3, 4, 2, 0, 0), kAll, Captured("rldicl", " r4, r3, d2, d0"), "Other"},
        {"rldicl high mask bit", Md(3, 4, 2, 40, 0), 0, Captured("rldicl", " r4, r3, d2, d40"), "Other"},
        {"rldicr high shift bit", Md(3, 4, 35, 1, 1), 0, Captured("rldicr", " r4, r3, d35, d1"), "Other"},
        {"rldic", Md(3, 4, 63, 63, 2), 0, Captured("rldic", " r4, r3, d63, d63"), "Other"},
        {"rldimi ignores Rc", Md(3, 4, 8, 8, 3) | 1, 0, Captured("rldimi", " r4, r3, d8, d8"), "Other"},
        {"rldcl", Md(3, 4, 5, 33, 4), 0, Captured("rldcl", " r4, r3, r5, d33"), "Other"},
        {"rldcr", Md(3, 4, 5, 33, 4, 1), 0, Captured("rldcr", " r4, r3, r5, d33"), "Other"},
        {"opcode 30 form 5", Md(3, 4, 5, 0, 5), 0, Captured("illegal opcode"), "Other"},
        {"opcode 30 form 7", Md(3, 4, 5, 0, 7) | 1, 0, Captured("illegal opcode"), "Other"},
        {"slw.", X(31, 3, 4, 5, 24, 1), 0, Captured("slw.", " r4, r3, r5"), "Other"},
        {"srw", X(31, 3, 4, 5, 536), 0, Captured("srw", " r4, r3, r5"), "Other"},
        {"sraw.", X(31, 3, 4, 5, 792, 1), 0, Captured("sraw.", " r4, r3, r5"), "Other"},
        {"srawi", X(31, 3, 4, 31, 824), 0, Captured("srawi", " r4, r3, d31"), "Other"},
        {"srawi.", X(31, 3, 4, 1, 824, 1), 0, Captured("srawi.", " r4, r3, d1"), "Other"},
        {"word shift slot, bits 10..8 = 2", X(31, 3, 4, 5, 280), 0, Captured("illegal opcode"), "Other"},
        {"word shift slot, bits 10..8 = 2 again", X(31, 3, 4, 5, 312), 0, Captured("illegal opcode"),
         "Other"},
        {"slw does not test bit 6", X(31, 3, 4, 5, 56), 0, Captured("slw", " r4, r3, r5"), "Other"},
        {"srw does not test bit 6", X(31, 3, 4, 5, 568), 0, Captured("srw", " r4, r3, r5"), "Other"},
        {"sld never a record", X(31, 3, 4, 5, 27, 1), 0, Captured("sld", " r4, r3, r5"), "Other"},
        {"srd", X(31, 3, 4, 5, 539), 0, Captured("srd", " r4, r3, r5"), "Other"},
        {"doubleword shift, bits 10..9 = 1", X(31, 3, 4, 5, 283), 0, Captured("illegal opcode"), "Other"},
        {"srad never a record", X(31, 3, 4, 5, 794, 1), 0, Captured("srad", " r4, r3, r5"), "Other"},
        {"sradi", X(31, 3, 4, 3, 826), 0, Captured("sradi", " r4, r3, d3"), "Other"},
        {"sradi with sh5", X(31, 3, 4, 3, 827), 0, Captured("sradi", " r4, r3, d35"), "Other"},
    };
    for (const Case& c : cases)
        Check(c);
}

// A short compare name needs L = 0; with L = 1 the base name stays and prints L as its own
// operand. Only cmpwi leaves out field 0, while cmplwi, cmpw and cmplw print crf0.
TEST(MnemonicRotate, Compares)
{
    // The condition field takes the top three bits of the five-bit target slot and L the lowest,
    // so field 7 with L = 0 encodes as 28. The immediate is expected as its raw 16 bits: 0xFFFF
    // prints as 0xffff, not as -1.
    auto cmpi = [](uint32_t primary, uint32_t crf, uint32_t l, uint32_t imm)
    { return D(primary, crf << 2 | l, 4, imm); };
    // Extended opcode 0 is the signed compare and 32 the logical one. Adding 256 or 768 to either
    // sets bits 10..9 to 1 or 3, which must be rejected; 512 and 544 are the mcrxr pair.
    auto cmp = [](uint32_t xo, uint32_t crf, uint32_t l) { return X(31, crf << 2 | l, 4, 5, xo); };
    const Case cases[] = {
        {"cmpwi without a field", cmpi(11, 0, 0, 0xFFFF), kCompareOn, Captured("cmpwi", " r4, 0xffff"),
         "Other"},
        {"cmpwi with a field", cmpi(11, 7, 0, 0x10), kCompareOn, Captured("cmpwi", " crf7, r4, 0x10"),
         "Other"},
        {"cmplwi prints field 0", cmpi(10, 0, 0, 0x10), kCompareOn, Captured("cmplwi", " crf0, r4, 0x10"),
         "Other"},
        {"cmpi with L", cmpi(11, 0, 1, 0x10), kCompareOn, Captured("cmpi", " crf0, 1, r4, 0x10"), "Other"},
        {"cmpli without the group", cmpi(10, 2, 0, 0x10), 0, Captured("cmpli", " crf2, 0, r4, 0x10"),
         "Other"},
        {"cmpw", cmp(0, 0, 0), kCompareOn, Captured("cmpw", " crf0, r4, r5"), "Other"},
        {"cmplw", cmp(32, 3, 0), kCompareOn, Captured("cmplw", " crf3, r4, r5"), "Other"},
        {"cmp with L", cmp(0, 1, 1), kCompareOn, Captured("cmp", " crf1, 1, r4, r5"), "Other"},
        {"cmpl without the group", cmp(32, 0, 0), kAll & ~SIMPLIFIED_COMPARE,
         Captured("cmpl", " crf0, 0, r4, r5"), "Other"},
        {"mcrxr", X(31, 7 << 2, 0, 0, 512), 0, Captured("mcrxr", " crf7"), "Other"},
        {"mcrxr64", X(31, 7 << 2, 0, 0, 544), 0, Captured("mcrxr64", " crf7"), "Other"},
        {"compare slot, bits 10..9 = 1", cmp(256, 0, 0), 0, Captured("illegal opcode"), "Other"},
        {"compare slot, bits 10..9 = 3", cmp(800, 0, 0), 0, Captured("illegal opcode"), "Other"},
    };
    for (const Case& c : cases)
        Check(c);
}

// Runs through every value of the five-bit TO field, so the values without a short name are
// checked as well as the ten that have one.
TEST(MnemonicRotate, TrapConditionNames)
{
    struct Name
    {
        // TO is a sum of conditions: 16 less, 8 greater, 4 equal, 2 logically less, 1 logically
        // greater. So 12 = 8 + 4 is "ge" and 24 = 16 + 8 is "ne".
        uint32_t to;
        const char* word;
        const char* immediate;
    } names[] = {{1, "twlgt", "twlgti"}, {2, "twllt", "twllti"}, {4, "tweq", "tweqi"},
                 {5, "twlge", "twlgei"}, {6, "twlle", "twllei"}, {8, "twgt", "twgti"},
                 {12, "twge", "twgei"},  {16, "twlt", "twlti"},  {20, "twle", "twlei"},
                 {24, "twne", "twnei"}};
    for (uint32_t to = 0; to < 32; ++to)
    {
        // Stays null for a TO value outside the table, such as 0, 3 or 31; the expected text then
        // falls back to the base name.
        const Name* name = nullptr;
        for (const Name& n : names)
            if (n.to == to)
                name = &n;
        // The base forms print TO in decimal as their first operand. The short names drop it,
        // because the name already carries the condition.
        const std::string d = " d" + std::to_string(to);
        const uint32_t tw = X(31, to, 4, 5, 4);
        // The top bit of the immediate is set on purpose: the expected text is 0xfff0, so a
        // sign-extended print would fail.
        const uint32_t twi = D(3, to, 4, 0xFFF0);
        Check({"tw named", tw, kTrapOn,
               name ? Captured(name->word, " r4, r5") : Captured("tw", d + ", r4, r5"), "Other"});
        Check({"twi named", twi, kTrapOn,
               name ? Captured(name->immediate, " r4, 0xfff0") : Captured("twi", d + ", r4, 0xfff0"),
               "Other"});
        // With the other groups still on, clearing the trap group alone must bring back the base
        // name.
        Check({"tw plain", tw, kAll & ~SIMPLIFIED_TRAP, Captured("tw", d + ", r4, r5"), "Other"});
        // The group bit by itself has no effect; the names also need the enable bit.
        Check({"twi plain", twi, SIMPLIFIED_TRAP, Captured("twi", d + ", r4, 0xfff0"), "Other"});
        // The doubleword traps have no names.
        Check({"td", X(31, to, 4, 5, 68), kTrapOn, Captured("td", d + ", r4, r5"), "Other"});
        Check({"tdi", D(2, to, 4, 0x10), kTrapOn, Captured("tdi", d + ", r4, 0x10"), "Other"});
    }
    // 324 is 68 + 256, which puts 1 in bits 10..9, and the td slot rejects it.
    Check({"td slot, bits 10..9 = 1", X(31, 4, 4, 5, 324), 0, Captured("illegal opcode"), "Other"});
    // 772 is 4 + 768, so both of bits 10..9 are set, yet the word still decodes as tw and, with TO
    // = 4, takes the name tweq.
    Check({"tw ignores bits 10..9", X(31, 4, 4, 5, 772), kTrapOn, Captured("tweq", " r4, r5"), "Other"});
}

// The short names depend on equal operands. crclr and crset need all three bits the same, since a
// bit xor itself is 0 and a bit compared with itself for equality is 1. crnot and crmove need only
// the two sources equal.
TEST(MnemonicRotate, ConditionRegister)
{
    // The first row has equal sources but another target, so it must stay crxor. The crand and
    // crorc rows have all operands equal with all groups on and still keep their base names. For
    // mcrf the field numbers sit in the top three bits of their five-bit slots, hence the shifts
    // by 2.
    const Case cases[] = {
        {"crxor", X(19, 3, 4, 4, 193), kConditionalOn, Captured("crxor", " crb3, crb4, crb4"), "Other"},
        {"crclr", X(19, 3, 3, 3, 193), kConditionalOn, Captured("crclr", " crb3"), "Other"},
        {"crxor without the group", X(19, 3, 3, 3, 193), 0, Captured("crxor", " crb3, crb3, crb3"), "Other"},
        {"crset", X(19, 6, 6, 6, 289), kConditionalOn, Captured("crset", " crb6"), "Other"},
        {"creqv", X(19, 6, 6, 7, 289), kConditionalOn, Captured("creqv", " crb6, crb6, crb7"), "Other"},
        {"crnot", X(19, 1, 2, 2, 33), kConditionalOn, Captured("crnot", " crb1, crb2"), "Other"},
        {"crnor", X(19, 1, 2, 3, 33), kConditionalOn, Captured("crnor", " crb1, crb2, crb3"), "Other"},
        {"crmove", X(19, 1, 2, 2, 449), kConditionalOn, Captured("crmove", " crb1, crb2"), "Other"},
        {"cror", X(19, 1, 2, 3, 449), kConditionalOn, Captured("cror", " crb1, crb2, crb3"), "Other"},
        {"crand has no short form", X(19, 2, 2, 2, 257), kAll, Captured("crand", " crb2, crb2, crb2"),
         "Other"},
        {"crandc", X(19, 1, 2, 3, 129), 0, Captured("crandc", " crb1, crb2, crb3"), "Other"},
        {"crnand", X(19, 31, 0, 15, 225), 0, Captured("crnand", " crb31, crb0, crb15"), "Other"},
        {"crorc", X(19, 1, 1, 1, 417), kAll, Captured("crorc", " crb1, crb1, crb1"), "Other"},
        {"mcrf", X(19, 7 << 2, 2 << 2, 0, 0), 0, Captured("mcrf", " crf7, crf2"), "Other"},
    };
    for (const Case& c : cases)
        Check(c);
}

} // namespace
