// Integer arithmetic and logical instructions: names, suffixes, simplified forms and illegal words.
#include "MnemonicCases.h"

using namespace ppc;
using namespace mnemonic_cases;

namespace
{

// Covers which spelling wins for an immediate word under a given set of options. A field with its
// top bit set becomes a subtract name with the negated value, 0x10000 - 0xFFF0 = 0x10, when the
// subtract group is on. Otherwise opcodes 14 and 15 with rA 0 become li and lis when the common
// group is on. With neither, the plain name is printed with the field as it stands in the word.
TEST(MnemonicInteger, ImmediateForms)
{
    // With both groups on, the sign of the field decides when rA is 0: 0xFFF0 must give subi with
    // r0 printed, while 0x7FFF, the largest positive field, must give li.
    const uint32_t both = kSubtractOn | kCommonOn;
    // 0x8000 is the edge of the negation: 0x10000 - 0x8000 is 0x8000 again, so subis prints the
    // same digits as the raw field. The subfic row has a negative field under kAll and must stay
    // raw, since only opcodes 12 to 15 have subtract names here. The row with SIMPLIFIED_SUBTRACT
    // alone shows that the group bit does nothing by itself.
    const Case cases[] = {
        {"li under Common", D(14, 3, 0, 0x10), kCommonOn, Captured("li", " r3, 0x10"), "Other"},
        {"addi without Common", D(14, 3, 0, 0x10), kAll & ~SIMPLIFIED_COMMON,
         Captured("addi", " r3, r0, 0x10"), "Other"},
        {"li needs rA 0", D(14, 3, 4, 0x10), kCommonOn, Captured("addi", " r3, r4, 0x10"), "Other"},
        {"lis", D(15, 3, 0, 0x1234), kCommonOn, Captured("lis", " r3, 0x1234"), "Other"},
        {"addic has no li form", D(12, 3, 0, 0x10), kCommonOn, Captured("addic", " r3, r0, 0x10"), "Other"},
        {"subi", D(14, 1, 1, 0xFFF0), kSubtractOn, Captured("subi", " r1, r1, 0x10"), "Other"},
        {"addi negative, raw field", D(14, 1, 1, 0xFFF0), 0, Captured("addi", " r1, r1, 0xfff0"), "Other"},
        {"Subtract before li", D(14, 3, 0, 0xFFF0), both, Captured("subi", " r3, r0, 0x10"), "Other"},
        {"li for a positive field under both", D(14, 3, 0, 0x7FFF), both, Captured("li", " r3, 0x7fff"),
         "Other"},
        {"subis of the most negative field", D(15, 3, 4, 0x8000), kSubtractOn,
         Captured("subis", " r3, r4, 0x8000"), "Other"},
        {"subic", D(12, 3, 4, 0xFFFF), kSubtractOn, Captured("subic", " r3, r4, 0x1"), "Other"},
        {"subic.", D(13, 3, 4, 0xFFFF), kSubtractOn, Captured("subic.", " r3, r4, 0x1"), "Other"},
        {"addic. positive", D(13, 3, 4, 0x7FFF), kSubtractOn, Captured("addic.", " r3, r4, 0x7fff"), "Other"},
        {"subtract names need Enable", D(14, 3, 4, 0xFFF0), SIMPLIFIED_SUBTRACT,
         Captured("addi", " r3, r4, 0xfff0"), "Other"},
        {"subfic", D(8, 3, 4, 0xFFFF), kAll, Captured("subfic", " r3, r4, 0xffff"), "Other"},
        {"mulli", D(7, 3, 4, 0x0), kAll, Captured("mulli", " r3, r4, 0x0"), "Other"},
        // The logical immediates name the target (bits 20..16) first.
        {"ori", D(24, 3, 4, 0x10), 0, Captured("ori", " r4, r3, 0x10"), "Other"},
        {"oris", D(25, 3, 4, 0x10), 0, Captured("oris", " r4, r3, 0x10"), "Other"},
        {"xori", D(26, 3, 4, 0x10), 0, Captured("xori", " r4, r3, 0x10"), "Other"},
        {"xoris", D(27, 3, 4, 0x10), 0, Captured("xoris", " r4, r3, 0x10"), "Other"},
        {"andi.", D(28, 3, 4, 0x10), 0, Captured("andi.", " r4, r3, 0x10"), "Other"},
        {"andis.", D(29, 3, 4, 0xFFFF), 0, Captured("andis.", " r4, r3, 0xffff"), "Other"},
    };
    for (const Case& c : cases)
        Check(c);
}

// The options are the same kAll as elsewhere, so the only thing that can suppress li and lis here
// is the variant in the context. A change to the li rule has to keep this difference between the
// variants.
TEST(MnemonicInteger, LocalBusHasNoLoadImmediate)
{
    const Context local{.variant = qxMnemonicVariant::LocalBus};
    Check({"addi", D(14, 3, 0, 0x10), kAll, Captured("addi", " r3, r0, 0x10"), "Other"}, local);
    Check({"addis", D(15, 3, 0, 0x10), kAll, Captured("addis", " r3, r0, 0x10"), "Other"}, local);
    // The subtract names do not depend on the variant: the same rA 0 that may not become li still
    // becomes subi once the field is negative.
    Check({"subi the same", D(14, 3, 0, 0xFFF0), kAll, Captured("subi", " r3, r0, 0x10"), "Other"}, local);
}

// The extended opcodes are built by adding to a base. OE adds 512, so add at 266 becomes addo at
// 778; the 64 forms add 256, so adde at 138 becomes adde64 at 394 and, with both, adde64o at 906.
// The rows pick combinations of these with Rc to fix which are named, which ignore a bit and which
// are illegal.
TEST(MnemonicInteger, AddAndSubtractForms)
{
    // The simplified subtracts swap the sources because subf computes rB - rA: fields 4 and 5
    // print as r4, r5 under subf but r5, r4 under sub. For plain subf and subfc the 256 bit is
    // ignored instead of selecting a 64 form, so 296 (40 + 256) is still subf, and 264 (8 + 256)
    // is read like 8 and prints subc. The forms with one source pass 0 for rB, which is not
    // printed.
    const Case cases[] = {
        {"addc", X(31, 3, 4, 5, 10), 0, Captured("addc", " r3, r4, r5"), "Other"},
        {"add.", X(31, 3, 4, 5, 266, 1), 0, Captured("add.", " r3, r4, r5"), "Other"},
        {"addco.", X(31, 3, 4, 5, 522, 1), 0, Captured("addco.", " r3, r4, r5"), "Other"},
        {"addo", X(31, 3, 4, 5, 778), 0, Captured("addo", " r3, r4, r5"), "Other"},
        {"adde.", X(31, 3, 4, 5, 138, 1), 0, Captured("adde.", " r3, r4, r5"), "Other"},
        {"adde64", X(31, 3, 4, 5, 394), 0, Captured("adde64", " r3, r4, r5"), "Other"},
        {"adde64 with Rc", X(31, 3, 4, 5, 394, 1), 0, Captured("illegal opcode"), "Other"},
        {"addeo.", X(31, 3, 4, 5, 650, 1), 0, Captured("addeo.", " r3, r4, r5"), "Other"},
        {"adde64o", X(31, 3, 4, 5, 906), 0, Captured("adde64o", " r3, r4, r5"), "Other"},
        {"adde64o with Rc", X(31, 3, 4, 5, 906, 1), 0, Captured("illegal opcode"), "Other"},
        {"addme", X(31, 3, 4, 0, 234), 0, Captured("addme", " r3, r4"), "Other"},
        {"addme64 with Rc", X(31, 3, 4, 0, 490, 1), 0, Captured("illegal opcode"), "Other"},
        {"addme64o", X(31, 3, 4, 0, 1002), 0, Captured("addme64o", " r3, r4"), "Other"},
        {"addze.", X(31, 3, 4, 0, 202, 1), 0, Captured("addze.", " r3, r4"), "Other"},
        {"addze64", X(31, 3, 4, 0, 458), 0, Captured("addze64", " r3, r4"), "Other"},
        {"addzeo", X(31, 3, 4, 0, 714), 0, Captured("addzeo", " r3, r4"), "Other"},
        // The simplified subtracts put the minuend first, and only without OE and Rc.
        {"sub", X(31, 3, 4, 5, 40), kSubtractOn, Captured("sub", " r3, r5, r4"), "Other"},
        {"subf without the group", X(31, 3, 4, 5, 40), 0, Captured("subf", " r3, r4, r5"), "Other"},
        {"subf. stays", X(31, 3, 4, 5, 40, 1), kSubtractOn, Captured("subf.", " r3, r4, r5"), "Other"},
        {"subfo stays", X(31, 3, 4, 5, 552), kSubtractOn, Captured("subfo", " r3, r4, r5"), "Other"},
        {"subc", X(31, 3, 4, 5, 8), kSubtractOn, Captured("subc", " r3, r5, r4"), "Other"},
        {"subfco.", X(31, 3, 4, 5, 520, 1), kSubtractOn, Captured("subfco.", " r3, r4, r5"), "Other"},
        {"subf ignores bit 9", X(31, 3, 4, 5, 296), 0, Captured("subf", " r3, r4, r5"), "Other"},
        {"sub ignores bit 9", X(31, 3, 4, 5, 264), kSubtractOn, Captured("subc", " r3, r5, r4"), "Other"},
        {"subfe.", X(31, 3, 4, 5, 136, 1), 0, Captured("subfe.", " r3, r4, r5"), "Other"},
        {"subfeo", X(31, 3, 4, 5, 648), 0, Captured("subfeo", " r3, r4, r5"), "Other"},
        // The subtract 64 forms ignore Rc where the add 64 forms reject it.
        {"subfe64 ignores Rc", X(31, 3, 4, 5, 392, 1), 0, Captured("subfe64", " r3, r4, r5"), "Other"},
        {"subfe64o", X(31, 3, 4, 5, 904, 1), 0, Captured("subfe64o", " r3, r4, r5"), "Other"},
        {"subfze", X(31, 3, 4, 0, 200), 0, Captured("subfze", " r3, r4"), "Other"},
        {"subfme.", X(31, 3, 4, 0, 232, 1), 0, Captured("subfme.", " r3, r4"), "Other"},
        {"subfme64 ignores Rc", X(31, 3, 4, 0, 488, 1), 0, Captured("subfme64", " r3, r4"), "Other"},
        {"subfze64o", X(31, 3, 4, 0, 968), 0, Captured("subfze64o", " r3, r4"), "Other"},
        {"subfmeo.", X(31, 3, 4, 0, 744, 1), 0, Captured("subfmeo.", " r3, r4"), "Other"},
        {"neg", X(31, 3, 4, 0, 104), 0, Captured("neg", " r3, r4"), "Other"},
        {"nego.", X(31, 3, 4, 0, 616, 1), 0, Captured("nego.", " r3, r4"), "Other"},
    };
    for (const Case& c : cases)
        Check(c);
}

// Word forms print the dot for Rc, while the doubleword forms tested with Rc set print the plain
// name and stay legal. This differs from the add 64 forms, where Rc makes the word illegal, so the
// two rules must not be merged.
TEST(MnemonicInteger, MultiplyAndDivide)
{
    // OE adds 512 here too: mullw 235 becomes mullwo 747 and divw 491 becomes divwo 1003. The
    // high-word multiply has no overflow name, so 587 (75 + 512) must still read as mulhw, without
    // an o.
    const Case cases[] = {
        {"mulhdu takes no record", X(31, 3, 4, 5, 9, 1), 0, Captured("mulhdu", " r3, r4, r5"), "Other"},
        {"mulhd", X(31, 3, 4, 5, 73), 0, Captured("mulhd", " r3, r4, r5"), "Other"},
        {"mulhwu.", X(31, 3, 4, 5, 11, 1), 0, Captured("mulhwu.", " r3, r4, r5"), "Other"},
        {"mulhw", X(31, 3, 4, 5, 75), 0, Captured("mulhw", " r3, r4, r5"), "Other"},
        {"mulhw ignores OE", X(31, 3, 4, 5, 587), 0, Captured("mulhw", " r3, r4, r5"), "Other"},
        {"mullw. through the divide slot", X(31, 3, 4, 5, 235, 1), 0, Captured("mullw.", " r3, r4, r5"),
         "Other"},
        {"mullwo.", X(31, 3, 4, 5, 747, 1), 0, Captured("mullwo.", " r3, r4, r5"), "Other"},
        {"mulld never a record", X(31, 3, 4, 5, 233, 1), 0, Captured("mulld", " r3, r4, r5"), "Other"},
        {"mulldo", X(31, 3, 4, 5, 745, 1), 0, Captured("mulldo", " r3, r4, r5"), "Other"},
        {"divw.", X(31, 3, 4, 5, 491, 1), 0, Captured("divw.", " r3, r4, r5"), "Other"},
        {"divwu.", X(31, 3, 4, 5, 459, 1), 0, Captured("divwu.", " r3, r4, r5"), "Other"},
        {"divwo", X(31, 3, 4, 5, 1003), 0, Captured("divwo", " r3, r4, r5"), "Other"},
        {"divd never a record", X(31, 3, 4, 5, 489, 1), 0, Captured("divd", " r3, r4, r5"), "Other"},
        {"divduo", X(31, 3, 4, 5, 969, 1), 0, Captured("divduo", " r3, r4, r5"), "Other"},
    };
    for (const Case& c : cases)
        Check(c);
}

// These X forms write to the register in the second field, so fields 3, 4, 5 print as r4, r3, r5,
// the reverse of the order in the arithmetic forms. The extended opcode is treated as a slot in
// its low bits plus a selector in bits 10..9 of the word, where each step adds 256: slot 28 is
// and, 28 + 256 = 284 is eqv, and 540 is illegal.
TEST(MnemonicInteger, LogicalForms)
{
    // mr and not need three things at once: equal sources, Rc clear and the common group on. Each
    // near miss has its own row, because dropping one test would print a wrong or lossy name: or.
    // as mr would hide the record bit. The or slot does not test its selector, so 188 (444 - 256)
    // gives mr as well, while the and, xor, extend and count slots do reject some selector values.
    const Case cases[] = {
        {"and.", X(31, 3, 4, 5, 28, 1), 0, Captured("and.", " r4, r3, r5"), "Other"},
        {"eqv", X(31, 3, 4, 5, 284), 0, Captured("eqv", " r4, r3, r5"), "Other"},
        {"and slot, bits 10..9 = 2", X(31, 3, 4, 5, 540), 0, Captured("illegal opcode"), "Other"},
        {"andc", X(31, 3, 4, 5, 60), 0, Captured("andc", " r4, r3, r5"), "Other"},
        {"xor.", X(31, 3, 4, 5, 316, 1), 0, Captured("xor.", " r4, r3, r5"), "Other"},
        {"xor slot, bits 10..9 = 2", X(31, 3, 4, 5, 572), 0, Captured("illegal opcode"), "Other"},
        {"xor slot, bits 10..9 = 3", X(31, 3, 4, 5, 828), 0, Captured("illegal opcode"), "Other"},
        {"mr", X(31, 3, 4, 3, 444), kCommonOn, Captured("mr", " r4, r3"), "Other"},
        {"or without Common", X(31, 3, 4, 3, 444), 0, Captured("or", " r4, r3, r3"), "Other"},
        {"or. is never mr", X(31, 3, 4, 3, 444, 1), kCommonOn, Captured("or.", " r4, r3, r3"), "Other"},
        {"or with different sources", X(31, 3, 4, 5, 444), kCommonOn, Captured("or", " r4, r3, r5"), "Other"},
        {"orc is never mr", X(31, 3, 4, 3, 412), kCommonOn, Captured("orc", " r4, r3, r3"), "Other"},
        {"or ignores bits 10..9", X(31, 3, 4, 3, 188), kCommonOn, Captured("mr", " r4, r3"), "Other"},
        {"not", X(31, 3, 4, 3, 124), kCommonOn, Captured("not", " r4, r3"), "Other"},
        {"nor.", X(31, 3, 4, 3, 124, 1), kCommonOn, Captured("nor.", " r4, r3, r3"), "Other"},
        {"nand.", X(31, 3, 4, 5, 476, 1), 0, Captured("nand.", " r4, r3, r5"), "Other"},
        {"extsh.", X(31, 3, 4, 0, 922, 1), 0, Captured("extsh.", " r4, r3"), "Other"},
        {"extsb", X(31, 3, 4, 0, 954), 0, Captured("extsb", " r4, r3"), "Other"},
        {"extsw", X(31, 3, 4, 0, 986), 0, Captured("extsw", " r4, r3"), "Other"},
        {"extsw with Rc", X(31, 3, 4, 0, 986, 1), 0, Captured("illegal opcode"), "Other"},
        {"extsh slot, bits 10..9 = 2", X(31, 3, 4, 0, 666), 0, Captured("illegal opcode"), "Other"},
        {"cntlzw.", X(31, 3, 4, 0, 26, 1), 0, Captured("cntlzw.", " r4, r3"), "Other"},
        {"cntlzd", X(31, 3, 4, 0, 58), 0, Captured("cntlzd", " r4, r3"), "Other"},
        {"cntlzd with Rc", X(31, 3, 4, 0, 58, 1), 0, Captured("illegal opcode"), "Other"},
        {"bit 1 is not tested", X(31, 3, 4, 0, 59), 0, Captured("cntlzd", " r4, r3"), "Other"},
        {"count slot, bits 10..9 = 1", X(31, 3, 4, 0, 282), 0, Captured("illegal opcode"), "Other"},
        {"count slot, bits 10..9 = 2", X(31, 3, 4, 0, 570), 0, Captured("illegal opcode"), "Other"},
    };
    for (const Case& c : cases)
        Check(c);
}

// Only condition bits 0, 1 and 2 have short names, and those names drop the fourth operand. From
// bit 3 on, or without the common group, the bit must be printed, or the text would no longer tell
// which one is selected.
TEST(MnemonicInteger, IntegerSelect)
{
    // The condition bit fills bits 10..6 of the word. Extended opcode 15 leaves those bits zero,
    // so the OR cannot disturb it; bit 2 gives the same word as an extended opcode of 15 + 2 * 32
    // = 79.
    auto isel = [](uint32_t crb) { return X(31, 3, 4, 5, 15) | crb << 6; };
    // The last row uses 31, with all five bits set, to show that the whole field is read and that
    // no value of it spills into the opcode test.
    const Case cases[] = {
        {"isellt", isel(0), kCommonOn, Captured("isellt", " r3, r4, r5"), "Other"},
        {"iselgt", isel(1), kCommonOn, Captured("iselgt", " r3, r4, r5"), "Other"},
        {"iseleq", isel(2), kCommonOn, Captured("iseleq", " r3, r4, r5"), "Other"},
        {"field 0 summary bit has no name", isel(3), kCommonOn, Captured("isel", " r3, r4, r5, cr3"),
         "Other"},
        {"isel without Common", isel(2), kAll & ~SIMPLIFIED_COMMON, Captured("isel", " r3, r4, r5, cr2"),
         "Other"},
        {"isel with the last bit", isel(31), kCommonOn, Captured("isel", " r3, r4, r5, cr31"), "Other"},
    };
    for (const Case& c : cases)
        Check(c);
}

} // namespace
