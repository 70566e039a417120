// Loads and stores: D forms, DE forms, indexed forms with their e variants, strings, reservations.
#include "MnemonicCases.h"

using namespace ppc;
using namespace mnemonic_cases;

namespace
{

// Each row is decoded twice: with all options and a negative field, then with no options and
// zeros. The first shows that the simplified names leave displacements alone, the second that rA 0
// is still printed as r0 and a zero displacement as 0x0, so neither may be dropped.
TEST(MnemonicLoadStore, DForms)
{
    struct Row
    {
        uint32_t primary;
        const char* name;
        const char* reg; // " r" or " fr"
        // Integer rows expect LoadStore but floating rows expect Other, although both access
        // memory. The mark follows the opcode group here, not the kind of access.
        const char* mark;
    } rows[] = {
        {32, "lwz", " r", "LoadStore"},  {33, "lwzu", " r", "LoadStore"}, {34, "lbz", " r", "LoadStore"},
        {35, "lbzu", " r", "LoadStore"}, {36, "stw", " r", "LoadStore"},  {37, "stwu", " r", "LoadStore"},
        {38, "stb", " r", "LoadStore"},  {39, "stbu", " r", "LoadStore"}, {40, "lhz", " r", "LoadStore"},
        {41, "lhzu", " r", "LoadStore"}, {42, "lha", " r", "LoadStore"},  {43, "lhau", " r", "LoadStore"},
        {44, "sth", " r", "LoadStore"},  {45, "sthu", " r", "LoadStore"}, {46, "lmw", " r", "LoadStore"},
        {47, "stmw", " r", "LoadStore"}, {48, "lfs", " fr", "Other"},     {49, "lfsu", " fr", "Other"},
        {50, "lfd", " fr", "Other"},     {51, "lfdu", " fr", "Other"},    {52, "stfs", " fr", "Other"},
        {53, "stfsu", " fr", "Other"},   {54, "stfd", " fr", "Other"},    {55, "stfdu", " fr", "Other"},
    };
    for (const Row& row : rows)
    {
        // The displacement prints as the raw field: -8 is 0xfff8.
        Check({"D form", D(row.primary, 3, 4, 0xFFF8), kAll,
               Captured(row.name, std::string(row.reg) + "3, 0xfff8(r4)"), row.mark});
        Check({"D form, zero displacement", D(row.primary, 31, 0, 0), 0,
               Captured(row.name, std::string(row.reg) + "31, 0x0(r0)"), row.mark});
    }
}

// Walks all sixteen values of the low four bits, so each gap in the tables is checked as an
// illegal word as well as each name. In both tables the lowest bit picks the update form: under
// opcode 58, low 6 is lwze and low 7 is lwzue.
TEST(MnemonicLoadStore, DeFormsOfOpcodes58And62)
{
    // Indexed directly by the low four bits, so the order is the encoding and a null entry must
    // hold its place. Here 12 and 13 are illegal.
    const char* integer[16] = {"lbze", "lbzue", "lhze", "lhzue", "lhae",  "lhaue", "lwze", "lwzue",
                               "stbe", "stbue", "sthe", "sthue", nullptr, nullptr, "stwe", "stwue"};
    // Same indexing for opcode 62, with gaps at 2, 3, 10 and 11.
    const char* other[16] = {"lde",  "ldue",  nullptr, nullptr, "lfse",  "lfsue",  "lfde",  "lfdue",
                             "stde", "stdue", nullptr, nullptr, "stfse", "stfsue", "stfde", "stfdue"};
    for (uint32_t low = 0; low < 16; ++low)
    {
        // The 12-bit field prints raw: not sign-extended, not scaled.
        Check({"opcode 58", De(58, 3, 4, 0xFF8, low), 0,
               integer[low] ? Captured(integer[low], " r3, 0xff8(r4)") : Captured("illegal opcode"),
               "LoadStore"});
        // True exactly for 4 to 7 and 12 to 15: low 5 gives 5 >> 1 = 2, so lfsue names fr3, while
        // low 9 gives 4, so stdue names r3. No gap of the table falls in these ranges.
        const bool floating = (low >> 1) == 2 || (low >> 1) == 3 || (low >> 1) == 6 || (low >> 1) == 7;
        // The mark is Other for the whole opcode, integer and illegal words included, whereas
        // opcode 58 keeps LoadStore even for its illegal words.
        Check({"opcode 62", De(62, 3, 4, 0x10, low), 0,
               other[low] ? Captured(other[low], std::string(floating ? " fr" : " r") + "3, 0x10(r4)")
                          : Captured("illegal opcode"),
               "Other"});
    }
}

// Adding 8 to the extended opcode (bit 4 of the word) selects the e form and adding 32 (bit 6) the
// update form: lwzx 23, lwzxe 31, lwzux 55, lwzuxe 63. Bits 10..7 choose the operation. Unlike the
// D forms, floating loads and stores are marked LoadStore here, and so are the illegal slots.
TEST(MnemonicLoadStore, IndexedForms)
{
    // Several rows fix bits that must not be tested. 791 and 799 differ only by 8 and both give
    // ldxe, and 1015 is 983 + 32 yet still stfiwx, with no update name. Rc counts for stdcxe.
    // alone: 503 is illegal without it.
    const Case cases[] = {
        {"lwzx", X(31, 3, 4, 5, 23), 0, Captured("lwzx", " r3, r4, r5"), "LoadStore"},
        {"lwzxe", X(31, 3, 4, 5, 31), 0, Captured("lwzxe", " r3, r4, r5"), "LoadStore"},
        {"lwzux", X(31, 3, 4, 5, 55), 0, Captured("lwzux", " r3, r4, r5"), "LoadStore"},
        {"lwzuxe", X(31, 3, 4, 5, 63), 0, Captured("lwzuxe", " r3, r4, r5"), "LoadStore"},
        {"lbzx", X(31, 3, 4, 5, 87), 0, Captured("lbzx", " r3, r4, r5"), "LoadStore"},
        {"lbzuxe", X(31, 3, 4, 5, 127), 0, Captured("lbzuxe", " r3, r4, r5"), "LoadStore"},
        {"lhzx", X(31, 3, 4, 5, 279), 0, Captured("lhzx", " r3, r4, r5"), "LoadStore"},
        {"lhauxe", X(31, 3, 4, 5, 383), 0, Captured("lhauxe", " r3, r4, r5"), "LoadStore"},
        {"lfsx", X(31, 3, 4, 5, 535), 0, Captured("lfsx", " fr3, r4, r5"), "LoadStore"},
        {"lfsuxe", X(31, 3, 4, 5, 575), 0, Captured("lfsuxe", " fr3, r4, r5"), "LoadStore"},
        {"lfdx", X(31, 3, 4, 5, 599), 0, Captured("lfdx", " fr3, r4, r5"), "LoadStore"},
        {"lfduxe", X(31, 3, 4, 5, 639), 0, Captured("lfduxe", " fr3, r4, r5"), "LoadStore"},
        // The doubleword loads and stores exist only as e forms, whatever bit 4 holds.
        {"ldxe without bit 4", X(31, 3, 4, 5, 791), 0, Captured("ldxe", " r3, r4, r5"), "LoadStore"},
        {"ldxe", X(31, 3, 4, 5, 799), 0, Captured("ldxe", " r3, r4, r5"), "LoadStore"},
        {"lduxe without bit 4", X(31, 3, 4, 5, 823), 0, Captured("lduxe", " r3, r4, r5"), "LoadStore"},
        {"indexed load slot 855", X(31, 3, 4, 5, 855), 0, Captured("illegal opcode"), "LoadStore"},
        {"indexed load slot 895", X(31, 3, 4, 5, 895), 0, Captured("illegal opcode"), "LoadStore"},
        {"stwx", X(31, 3, 4, 5, 151), 0, Captured("stwx", " r3, r4, r5"), "LoadStore"},
        {"stwuxe", X(31, 3, 4, 5, 191), 0, Captured("stwuxe", " r3, r4, r5"), "LoadStore"},
        {"sthux", X(31, 3, 4, 5, 439), 0, Captured("sthux", " r3, r4, r5"), "LoadStore"},
        {"stfsxe", X(31, 3, 4, 5, 671), 0, Captured("stfsxe", " fr3, r4, r5"), "LoadStore"},
        {"stdxe without bit 4", X(31, 3, 4, 5, 919), 0, Captured("stdxe", " r3, r4, r5"), "LoadStore"},
        {"stduxe", X(31, 3, 4, 5, 959), 0, Captured("stduxe", " r3, r4, r5"), "LoadStore"},
        {"stbx", X(31, 3, 4, 5, 215), 0, Captured("stbx", " r3, r4, r5"), "LoadStore"},
        {"stbuxe", X(31, 3, 4, 5, 255), 0, Captured("stbuxe", " r3, r4, r5"), "LoadStore"},
        {"stfdx", X(31, 3, 4, 5, 727), 0, Captured("stfdx", " fr3, r4, r5"), "LoadStore"},
        {"stfduxe", X(31, 3, 4, 5, 767), 0, Captured("stfduxe", " fr3, r4, r5"), "LoadStore"},
        {"stfiwx", X(31, 3, 4, 5, 983), 0, Captured("stfiwx", " fr3, r4, r5"), "LoadStore"},
        {"stfiwxe", X(31, 3, 4, 5, 991), 0, Captured("stfiwxe", " fr3, r4, r5"), "LoadStore"},
        {"stfiwx does not test bit 6", X(31, 3, 4, 5, 1015), 0, Captured("stfiwx", " fr3, r4, r5"),
         "LoadStore"},
        {"stfiwxe does not test bit 6", X(31, 3, 4, 5, 1023), 0, Captured("stfiwxe", " fr3, r4, r5"),
         "LoadStore"},
        {"ldarxe", X(31, 3, 4, 5, 471), 0, Captured("ldarxe", " r3, r4, r5"), "LoadStore"},
        {"ldarxe at 479", X(31, 3, 4, 5, 479), 0, Captured("ldarxe", " r3, r4, r5"), "LoadStore"},
        {"stdcxe.", X(31, 3, 4, 5, 503, 1), 0, Captured("stdcxe.", " r3, r4, r5"), "LoadStore"},
        {"stdcxe. without Rc", X(31, 3, 4, 5, 503), 0, Captured("illegal opcode"), "LoadStore"},
    };
    for (const Case& c : cases)
        Check(c);
}

// Groups the extended opcodes that share low bits but follow rules of their own. Around 150 each
// step of 256 is another case: 150 is stwcx., 406 the special illegal text, 662 stwbrx and 918
// sthbrx, each with a partner 8 higher. The string forms are legal only with bits 10..9 equal to
// 2, as in 533 = 21 + 512, so 21 + 256 = 277 is illegal.
TEST(MnemonicLoadStore, ReservationByteReversedAndStrings)
{
    // stwcx. has the dot as part of its name and prints it with Rc clear too, in contrast to
    // stdcxe., which is illegal without Rc. In lswi and stswi the third field is a number, not a
    // register, so 5 prints as d5 where lswx prints r5. The string rows expect Other even when the
    // slot is illegal.
    const Case cases[] = {
        {"stwcx.", X(31, 3, 4, 5, 150, 1), 0, Captured("stwcx.", " r3, r4, r5"), "LoadStore"},
        {"stwcx. without Rc", X(31, 3, 4, 5, 150), 0, Captured("stwcx.", " r3, r4, r5"), "LoadStore"},
        {"stwcxe.", X(31, 3, 4, 5, 158), 0, Captured("stwcxe.", " r3, r4, r5"), "LoadStore"},
        // The one text of its own: capital I, a trailing blank, no fill.
        {"extended opcode 406", X(31, 3, 4, 5, 406), kAll, "     Illegal opcode ", "LoadStore"},
        {"extended opcode 414", X(31, 3, 4, 5, 414, 1), 0, "     Illegal opcode ", "LoadStore"},
        {"stwbrx", X(31, 3, 4, 5, 662), 0, Captured("stwbrx", " r3, r4, r5"), "LoadStore"},
        {"stwbrxe", X(31, 3, 4, 5, 670), 0, Captured("stwbrxe", " r3, r4, r5"), "LoadStore"},
        {"sthbrx", X(31, 3, 4, 5, 918), 0, Captured("sthbrx", " r3, r4, r5"), "LoadStore"},
        {"sthbrxe", X(31, 3, 4, 5, 926), 0, Captured("sthbrxe", " r3, r4, r5"), "LoadStore"},
        // lwarx does not look at bits 10..9.
        {"lwarx", X(31, 3, 4, 5, 20), 0, Captured("lwarx", " r3, r4, r5"), "LoadStore"},
        {"lwarx at 276", X(31, 3, 4, 5, 276), 0, Captured("lwarx", " r3, r4, r5"), "LoadStore"},
        {"lwarx at 788", X(31, 3, 4, 5, 788), 0, Captured("lwarx", " r3, r4, r5"), "LoadStore"},
        {"lwarxe", X(31, 3, 4, 5, 126), 0, Captured("lwarxe", " r3, r4, r5"), "LoadStore"},
        {"lwarxe at 894", X(31, 3, 4, 5, 894), 0, Captured("lwarxe", " r3, r4, r5"), "LoadStore"},
        {"lswi", X(31, 3, 4, 5, 597), 0, Captured("lswi", " r3, r4, d5"), "Other"},
        {"lswx", X(31, 3, 4, 5, 533), 0, Captured("lswx", " r3, r4, r5"), "Other"},
        {"stswi", X(31, 3, 4, 5, 725), 0, Captured("stswi", " r3, r4, d5"), "Other"},
        {"stswx", X(31, 3, 4, 5, 661), 0, Captured("stswx", " r3, r4, r5"), "Other"},
        {"string slot, bits 10..9 = 1", X(31, 3, 4, 5, 277), 0, Captured("illegal opcode"), "Other"},
        {"string slot, bits 10..9 = 0", X(31, 3, 4, 5, 85), 0, Captured("illegal opcode"), "Other"},
        {"stswx slot, bits 10..9 = 3", X(31, 3, 4, 5, 917), 0, Captured("illegal opcode"), "Other"},
        {"stswi slot, bits 10..9 = 0", X(31, 3, 4, 5, 213), 0, Captured("illegal opcode"), "Other"},
    };
    for (const Case& c : cases)
        Check(c);
}

// Samples one D form, one e form with update and the special illegal text, since the variant may
// change li and lis but must leave loads and stores as they are.
TEST(MnemonicLoadStore, SameTextOnTheLocalBus)
{
    const Context local{.variant = qxMnemonicVariant::LocalBus};
    Check({"lwz", D(32, 3, 4, 0xFFF8), 0, Captured("lwz", " r3, 0xfff8(r4)"), "LoadStore"}, local);
    Check({"stwuxe", X(31, 3, 4, 5, 191), 0, Captured("stwuxe", " r3, r4, r5"), "LoadStore"}, local);
    // Written as a literal and not through Captured, because the exact blanks and the capital
    // letter are what is compared.
    Check({"Illegal opcode", X(31, 3, 4, 5, 406), 0, "     Illegal opcode ", "LoadStore"}, local);
}

} // namespace
