// Storage control, cache and cache locking, TLB, external enable, MSR and isync.
#include "MnemonicCases.h"

using namespace ppc;
using namespace mnemonic_cases;

namespace
{

// Each row is decoded twice: once with its own code and kAll, once with the code plus 8 and flags
// 0. Adding 8 sets word bit 4, because the code sits at bits 10..1, so dcbf at 86 becomes dcbfe at
// 94. Only the name may change between the two; the operand text must stay the same.
TEST(MnemonicSystem, StorageControlTable)
{
    struct Row
    {
        // The 8 bit must be clear in a new row's code, since the loop adds 8 to reach the e form.
        // A code that already had it would carry into higher bits and test another instruction.
        uint32_t xo;
        const char* name;
        // Holds the text from the operand column on, including its leading blank. The cache block
        // forms without a first operand drop the 3, the touch and lock forms print it as d3, and
        // lwbrx and lhbrx print it as r3.
        const char* operands;
    } rows[] = {
        {22, "icbt", " d3, r4, r5"},      {54, "dcbst", " r4, r5"},       {86, "dcbf", " r4, r5"},
        {134, "dcbtstls", " d3, r4, r5"}, {166, "dcbtls", " d3, r4, r5"}, {230, "icblc", " d3, r4, r5"},
        {246, "dcbtst", " d3, r4, r5"},   {278, "dcbt", " d3, r4, r5"},   {390, "dcblc", " d3, r4, r5"},
        {486, "icbtls", " d3, r4, r5"},   {534, "lwbrx", " r3, r4, r5"},  {758, "dcba", " r4, r5"},
        {790, "lhbrx", " r3, r4, r5"},    {1014, "dcbz", " r4, r5"},
    };
    for (const Row& row : rows)
    {
        Check({"storage control", X(31, 3, 4, 5, row.xo), kAll, Captured(row.name, row.operands), "Other"});
        // Bit 4 gives every name its e form.
        Check({"storage control e form", X(31, 3, 4, 5, row.xo + 8), 0,
               Captured(std::string(row.name) + "e", row.operands), "Other"});
    }
    // The touch and lock forms print CT in hexadecimal on the local bus.
    const Context local{.variant = qxMnemonicVariant::LocalBus};
    // The same word prints d3 in the table above, so only the context changes the result here.
    Check({"dcbt", X(31, 3, 4, 5, 278), 0, Captured("dcbt", " 0x3, r4, r5"), "Other"}, local);
    // 494 is icbtls at 486 plus 8, which shows that the hexadecimal form also holds for an e name.
    Check({"icbtlse", X(31, 2, 4, 5, 494), 0, Captured("icbtlse", " 0x2, r4, r5"), "Other"}, local);
    // dcbf has no CT operand, so its text must be the same in both variants.
    Check({"dcbf", X(31, 3, 4, 5, 86), 0, Captured("dcbf", " r4, r5"), "Other"}, local);
}

// Covers codes that do not follow the plus 8 pattern of the table. For mbar, msync and tlbsync the
// code plus 8 is illegal, as with 854 and 862. Where a row fills register fields that its text
// does not show, as msync and isync do, the fields must neither print nor make the word illegal.
TEST(MnemonicSystem, ExactFormsAndIllegalSlots)
{
    // Word bits 10..9 are the top two bits of the ten-bit code, so codes that are 256 apart share
    // a slot. 214, 470, 726 and 982 all have 214 in their low eight bits; their top bits 0, 1, 2
    // and 3 give illegal, dcbi, illegal and icbi. The wrtee and tlbivax rows show slots where
    // those bits change nothing.
    const Case cases[] = {
        // MO stands after two blanks, E right at the column.
        {"mbar", X(31, 1, 0, 0, 854), 0, Captured("mbar", "  d1"), "Other"},
        {"mbar e variant", X(31, 1, 0, 0, 862), 0, Captured("illegal opcode"), "Other"},
        {"msync", X(31, 3, 4, 5, 598), 0, Captured("msync"), "Other"},
        {"msync e variant", X(31, 0, 0, 0, 606), 0, Captured("illegal opcode"), "Other"},
        {"tlbsync", X(31, 0, 0, 0, 566), 0, Captured("tlbsync"), "Other"},
        {"tlbsync e variant", X(31, 0, 0, 0, 574), 0, Captured("illegal opcode"), "Other"},
        {"slot 318", X(31, 3, 4, 5, 318), 0, Captured("illegal opcode"), "Other"},
        {"slot 342", X(31, 3, 4, 5, 342), 0, Captured("illegal opcode"), "Other"},
        {"slot 1006", X(31, 3, 4, 5, 1006), 0, Captured("illegal opcode"), "Other"},
        {"icbi", X(31, 0, 4, 5, 982), 0, Captured("icbi", " r4, r5"), "Other"},
        {"icbie", X(31, 0, 4, 5, 990), 0, Captured("icbie", " r4, r5"), "Other"},
        {"dcbi", X(31, 0, 4, 5, 470), 0, Captured("dcbi", " r4, r5"), "Other"},
        {"dcbie", X(31, 0, 4, 5, 478), 0, Captured("dcbie", " r4, r5"), "Other"},
        {"cache invalidate slot, bits 10..9 = 0", X(31, 0, 4, 5, 214), 0, Captured("illegal opcode"),
         "Other"},
        {"cache invalidate slot, bits 10..9 = 2", X(31, 0, 4, 5, 726), 0, Captured("illegal opcode"),
         "Other"},
        {"tlbwe", X(31, 0, 0, 0, 978), 0, Captured("tlbwe"), "Other"},
        {"tlbwe slot, bits 10..9 = 1", X(31, 0, 0, 0, 466), 0, Captured("illegal opcode"), "Other"},
        {"tlbre", X(31, 0, 0, 0, 946), 0, Captured("tlbre"), "Other"},
        {"tlbre slot, bits 10..9 = 0", X(31, 0, 0, 0, 178), 0, Captured("illegal opcode"), "Other"},
        {"tlbsx", X(31, 0, 4, 5, 914), 0, Captured("tlbsx", " r4, r5"), "Other"},
        {"tlbsxe", X(31, 0, 4, 5, 915), 0, Captured("tlbsxe", " r4, r5"), "Other"},
        {"mtmsr", X(31, 3, 0, 0, 146), 0, Captured("mtmsr", " r3"), "Other"},
        {"mtmsr with bit 1", X(31, 3, 0, 0, 147), 0, Captured("mtmsr", " r3"), "Other"},
        {"tlbsx slot, bits 10..9 = 1", X(31, 3, 0, 0, 403), 0, Captured("illegal opcode"), "Other"},
        // tlbivax does not look at bits 10..9; the mfspr slots with bits 10..9 = 3 end here.
        {"tlbivax", X(31, 0, 4, 5, 786), 0, Captured("tlbivax", " r4, r5"), "Other"},
        {"tlbivax at 18", X(31, 0, 4, 5, 18), 0, Captured("tlbivax", " r4, r5"), "Other"},
        {"tlbivax at 274", X(31, 0, 4, 5, 274), 0, Captured("tlbivax", " r4, r5"), "Other"},
        {"tlbivaxe", X(31, 0, 4, 5, 787), 0, Captured("tlbivaxe", " r4, r5"), "Other"},
        {"tlbivaxe through mfspr 851", X(31, 0, 4, 5, 851), kAll, Captured("tlbivaxe", " r4, r5"), "Other"},
        {"wrtee", X(31, 3, 0, 0, 131), 0, Captured("wrtee", " r3"), "Other"},
        {"wrtee ignores bits 10..9", X(31, 3, 0, 0, 899), 0, Captured("wrtee", " r3"), "Other"},
        {"wrteei 1", X(31, 0, 0, 0, 163) | 0x8000, 0, Captured("wrteei", "0x1"), "Other"},
        {"wrteei 0 at 419", X(31, 0, 0, 0, 419), 0, Captured("wrteei", "0x0"), "Other"},
        {"isync", X(19, 31, 31, 31, 150, 1), 0, Captured("isync"), "Other"},
        {"opcode 31 XO 466", X(31, 0, 0, 0, 466), 0, Captured("illegal opcode"), "Other"},
    };
    for (const Case& c : cases)
        Check(c);
}

// The operand column is counted from the start of the line, not from the mnemonic. With base 0 the
// name stands at position 0, and 6 characters plus 12 blanks still put the operand at 18.
TEST(MnemonicSystem, WrteeiOnAnEmptyLine)
{
    // A tracking line starts empty: the fill still absorbs the blank after "wrteei".
    Check({"wrteei", X(31, 0, 0, 0, 163) | 0x8000, 0, "wrteei" + std::string(12, ' ') + "0x1", "Other"},
          {.base = 0});
    // Four characters and 14 blanks reach the same position 18. The two blanks of the MO pattern
    // come after that, so they are not absorbed by the fill.
    Check({"mbar", X(31, 0, 0, 0, 854), 0, "mbar" + std::string(14, ' ') + "  d0", "Other"}, {.base = 0});
}

} // namespace
