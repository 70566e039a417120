// Classic floating point of opcodes 59 and 63.
#include "MnemonicCases.h"

using namespace ppc;
using namespace mnemonic_cases;

namespace
{

// Each row gives four checks, one per primary opcode and Rc value. The register fields all differ
// (1, 2, 3 and 4), so a swapped or wrongly chosen operand changes the text: fadd has to end in
// fr3, fmul in fr4.
TEST(MnemonicFloat, ArithmeticGroup)
{
    struct Row
    {
        uint32_t xo;
        const char* double_; // opcode 63; nullptr: illegal
        // Must not be null: unlike double_, it is joined with the dot without a test.
        const char* single;  // opcode 59
        const char* operands;
    } rows[] = {
        {18, "fdiv", "fdivs", " fr1, fr2, fr3"},          {20, "fsub", "fsubs", " fr1, fr2, fr3"},
        {21, "fadd", "fadds", " fr1, fr2, fr3"},          {22, "fsqrt", "fsqrts", " fr1, fr3"},
        {23, "fsel", "fsel", " fr1, fr2, fr4, fr3"},      {24, nullptr, "fres", " fr1, fr3"},
        {25, "fmul", "fmuls", " fr1, fr2, fr4"},          {26, "frsqrte", "frsqrte", " fr1, fr3"},
        {28, "fmsub", "fmsubs", " fr1, fr2, fr4, fr3"},   {29, "fmadd", "fmadds", " fr1, fr2, fr4, fr3"},
        {30, "fnmsub", "fnmsubs", " fr1, fr2, fr4, fr3"}, {31, "fnmadd", "fnmadds", " fr1, fr2, fr4, fr3"},
    };
    for (const Row& row : rows)
        for (uint32_t rc = 0; rc < 2; ++rc)
        {
            // A std::string rather than a literal, so that adding it to the const char* name
            // concatenates.
            const std::string dot = rc ? "." : "";
            // frC is 4 here: the forms that do not use it neither print nor test it.
            Check({"opcode 63", A(63, 1, 2, 3, 4, row.xo, rc), 0,
                   row.double_ ? Captured(row.double_ + dot, row.operands) : Captured("illegal opcode"),
                   "Other"});
            Check({"opcode 59", A(59, 1, 2, 3, 4, row.xo, rc), kAll, Captured(row.single + dot, row.operands),
                   "Other"});
        }
    // Bits 10..6 take no part in the choice.
    for (uint32_t c = 0; c < 32; ++c)
        Check({"fadd whatever frC", A(63, 1, 2, 3, c, 21), 0, Captured("fadd", " fr1, fr2, fr3"), "Other"});
}

// Both primary opcodes must give the same text for every XO in the table. FM takes the low four
// bits of the D field and the high four of the A field: 28 is 11100 and 2 is 00010, which gives
// 1100 0001, or 0xc1.
TEST(MnemonicFloat, ExtendedOpcodes)
{
    struct Row
    {
        uint32_t xo;
        const char* name;
        // Whether Rc adds a dot. Where false, a word with Rc set must still print the plain name
        // and not turn illegal.
        bool record;
        const char* operands;
    } rows[] = {
        {0, "fcmpu", false, " crf7, fr2, fr3"},  {12, "frsp", true, " fr28, fr3"},
        {14, "fctiw", true, " fr28, fr3"},       {15, "fctiwz", true, " fr28, fr3"},
        {32, "fcmpo", false, " crf7, fr2, fr3"}, {38, "mtfsb1", true, " crb28"},
        {40, "fneg", true, " fr28, fr3"},        {64, "mcrfs", false, " crf7, crf0"},
        {70, "mtfsb0", true, " crb28"},          {72, "fmr", true, " fr28, fr3"},
        {134, "mtfsfi", true, " crf7, 0x1"},     {136, "fnabs", true, " fr28, fr3"},
        {264, "fabs", true, " fr28, fr3"},       {583, "mffs", true, " fr28"},
        {711, "mtfsf", true, " 0xc1, fr3"},      {814, "fctid", false, " fr28, fr3"},
        {815, "fctidz", false, " fr28, fr3"},    {846, "fcfid", false, " fr28, fr3"},
    };
    // frD 28 and frA 2 are crfD 7, crfS 0 and FM 0xc1; frB 3 is the immediate 0x1 of mtfsfi.
    for (const Row& row : rows)
        for (uint32_t primary : {59u, 63u})
            for (uint32_t rc = 0; rc < 2; ++rc)
                Check({"X form", X(primary, 28, 2, 3, row.xo, rc), 0,
                       Captured(std::string(row.name) + (row.record && rc ? "." : ""), row.operands),
                       "Other"});
    // Condition fields sit in the upper three bits of a five-bit register field, hence the shifts
    // by 2; the mtfsfi immediate sits one bit up, so 15 << 1 prints as 0xf. XO 974 is 846 (fcfid)
    // plus 128, so a decoder that skipped that bit would wrongly print a name.
    const Case cases[] = {
        {"mtfsf with every field", Op(63) | 0xFFu << 17 | X(0, 0, 0, 31, 711), 0,
         Captured("mtfsf", " 0xff, fr31"), "Other"},
        {"mtfsfi", X(63, 7 << 2, 0, 15 << 1, 134), 0, Captured("mtfsfi", " crf7, 0xf"), "Other"},
        {"mcrfs", X(63, 1 << 2, 6 << 2, 0, 64), 0, Captured("mcrfs", " crf1, crf6"), "Other"},
        {"opcode 63 XO 1", X(63, 1, 2, 3, 1), 0, Captured("illegal opcode"), "Other"},
        {"opcode 59 XO 8", X(59, 1, 2, 3, 8), 0, Captured("illegal opcode"), "Other"},
        {"opcode 63 XO 974", X(63, 1, 0, 3, 974), 0, Captured("illegal opcode"), "Other"},
    };
    for (const Case& c : cases)
        Check(c);
}

} // namespace
