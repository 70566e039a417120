// Our mnemonic names against the frozen answers of GNU objdump and llvm-mc for the same words
// (Tools/oracle/mnemonic_oracle.py). Only the names are compared; operand texts are ours alone.
#include "FakeMnemonicClient.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace
{

struct OracleRow
{
    uint32_t word;
    std::string objdumpRaw;   // objdump -M e500,raw: no simplified names
    std::string objdumpMcRaw; // objdump -M e500mc,raw: classic floating point, device-control moves
    std::string objdump64Raw; // objdump -M e5500,raw: the 64-bit forms
    std::string objdump;      // objdump -M e500: with simplified names
    std::string llvm;         // llvm-mc -mcpu=e500 -mattr=+spe
};

std::vector<OracleRow> LoadOracle()
{
    std::vector<OracleRow> rows;
    std::ifstream in(QX_MNEMONIC_ORACLE_TABLE);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string word;
        OracleRow row;
        fields >> word >> row.objdumpRaw >> row.objdumpMcRaw >> row.objdump64Raw >> row.objdump >> row.llvm;
        row.word = static_cast<uint32_t>(std::stoul(word, nullptr, 16));
        rows.push_back(row);
    }
    return rows;
}

// Our name for a word: the mnemonic of a captured line, "-" for "illegal opcode".
std::string OurName(uint32_t word, uint32_t options)
{
    FakeMnemonicClient client;
    qxAnalysisMnemonicDecoder decoder(client, qxMnemonicVariant::MemoryBus);
    const std::array<uint32_t, 6> sample{0, 0, word, 0, 0, 0};
    decoder.DecodeInstruction(sample, options);
    const std::string line = client.Line();
    if (line == "illegal opcode")
        return "-";
    return line.substr(0, line.find(' '));
}

struct Allowed
{
    uint32_t mask;
    uint32_t match;
    const char* ours;   // nullptr: any
    const char* theirs; // the reference name, its record form too; nullptr: any
    const char* why;
    // A further condition on the word and both names, where mask and match cannot say it.
    bool (*when)(uint32_t word, const std::string& ours, const std::string& theirs) = nullptr;
};

bool RecordWanted(uint32_t, const std::string& ours, const std::string& theirs)
{
    return theirs == ours + ".";
}

bool FieldCheckFails(uint32_t word, const std::string&, const std::string&)
{
    const std::string_view route = qxAnalysisMnemonicDecoder::RouteOf(word).handler;
    if (route == "DecodeVectorOneOperand" || route == "DecodeVectorSplatImmediate")
        return (word >> 11 & 31) != 0;
    if (route == "DecodeVectorConvert")
        return (word >> 16 & 31) != 0;
    if (route == "DecodeVectorCompare")
        return (word >> 21 & 3) != 0;
    return false;
}

bool CarryForm64(uint32_t, const std::string& ours, const std::string&)
{
    return ours.find("64") != std::string::npos;
}

// Differences by design, each with its reason. The oracle's answer "-" means it knows no instruction.
constexpr uint32_t kX = 0xFC0007FE; // primary opcode and extended opcode
constexpr uint32_t kXRc = 0xFC0007FF;
constexpr uint32_t kOp4 = 0xFC0007FF;
constexpr uint32_t kPrimary = 0xFC000000;
constexpr uint32_t kOp31 = 0x7C000000;
constexpr const char* kNotE500 = "not an e500 instruction (64-bit server, later-ISA or other-core forms)";
constexpr const char* kExtendedPid = "the e500mc's external-PID forms take the slots of the Book-E e forms";
const Allowed kAllowed[] = {
    {kPrimary, 0x58000000, nullptr, "-",
     "Book-E 64-bit e forms of b (opcode 22): only this system decodes them"},
    {kPrimary, 0x24000000, nullptr, "-", "Book-E 64-bit e forms of bc (opcode 9)"},
    {kX, 0x4C000022, "bclre", "-", "Book-E e form of bclr"},
    {kX, 0x4C000422, "bcctre", "-", "Book-E e form of bcctr"},
    {kX, 0x7C000026, "mfcr", "-", "reserved fields and Rc are not tested"},
    {kX, 0x7C0000A6, "mfmsr", "-", "reserved fields and Rc are not tested"},
    {0xFC0001FE, 0x7C000120, "mtcrf", "-", "mtcrf tests neither bits 10..9 nor its reserved bits"},
    {kX, 0x4C000064, "rfi", "-", "reserved fields are not tested"},
    {kX, 0x4C000066, "rfci", "-", "reserved fields are not tested"},
    {kX, 0x4C00004C, "rfmci", "-", "reserved fields are not tested"},
    {kXRc, 0x7C000227, "mfapidi", "-", "Rc is not tested"},
    {kXRc, 0x7C0002A7, "mfspr", "-", "Rc is not tested"},
    {kXRc, 0x7C0003A7, "mtspr", "-", "Rc is not tested"},
    {kXRc, 0x7C000287, "mfdcr", "-", "Rc is not tested"},
    {kXRc, 0x7C000387, "mtdcr", "-", "Rc is not tested"},
    {kXRc, 0x7C00039D, "mtpmr", "-", "Rc is not tested"},
    {0xFC0007E0, 0x100002E0, "-", nullptr, "no double-precision embedded floating point"},
    {kOp4, 0x100002CF, "-", "efscfd", "no double-precision embedded floating point"},
    {kOp4, 0x10000282, "-", "evfsmadd", "not an e500 instruction"},
    {kOp4, 0x1000028A, "-", "evfsnmadd", "not an e500 instruction"},
    {kOp4, 0x1000028B, "-", "evfsnmsub", "not an e500 instruction"},
    {kOp4, 0x10000544, "-", "evmwhusiaa", "not an e500 instruction"},
    {kOp4, 0x10000547, "-", "evmwhssfaa", "not an e500 instruction"},
    {kOp4, 0x1000054C, "-", "evmwhumiaa", "not an e500 instruction"},
    {kOp4, 0x1000054D, "-", "evmwhsmiaa", "not an e500 instruction"},
    {kOp4, 0x10000564, "-", "evmwhgumiaa", "not an e500 instruction"},
    {kOp4, 0x10000565, "-", "evmwhgsmiaa", "not an e500 instruction"},
    {kOp4, 0x10000567, "-", "evmwhgssfaa", "not an e500 instruction"},
    {kOp4, 0x1000056F, "-", "evmwhgsmfaa", "not an e500 instruction"},
    {kOp4, 0x100005C4, "-", "evmwhusian", "not an e500 instruction"},
    {kOp4, 0x100005C7, "-", "evmwhssfan", "not an e500 instruction"},
    {kOp4, 0x100005CC, "-", "evmwhumian", "not an e500 instruction"},
    {kOp4, 0x100005CD, "-", "evmwhsmian", "not an e500 instruction"},
    {kOp4, 0x100005E4, "-", "evmwhgumian", "not an e500 instruction"},
    {kOp4, 0x100005E5, "-", "evmwhgsmian", "not an e500 instruction"},
    {kOp4, 0x100005E7, "-", "evmwhgssfan", "not an e500 instruction"},
    {kOp4, 0x100005EF, "-", "evmwhgsmfan", "not an e500 instruction"},
    // SPE and embedded floating point.
    {kPrimary, 0x10000000, "-", nullptr,
     "the one-operand, splat, conversion and compare forms print \"illegal opcode\" when their unused "
     "fields are not 0; the tools do not look",
     FieldCheckFails},
    // Integer and rotate families.
    {kPrimary, 0x78000000, nullptr, nullptr, "the 64-bit rotates print no record form", RecordWanted},
    {kPrimary, kOp31, "mulhdu", nullptr, "no 64-bit form prints a record", RecordWanted},
    {kPrimary, kOp31, "mulhd", nullptr, "no 64-bit form prints a record", RecordWanted},
    {kPrimary, kOp31, "mulld", nullptr, "no 64-bit form prints a record", RecordWanted},
    {kPrimary, kOp31, "mulldo", nullptr, "no 64-bit form prints a record", RecordWanted},
    {kPrimary, kOp31, "divd", nullptr, "no 64-bit form prints a record", RecordWanted},
    {kPrimary, kOp31, "divdu", nullptr, "no 64-bit form prints a record", RecordWanted},
    {kPrimary, kOp31, "divdo", nullptr, "no 64-bit form prints a record", RecordWanted},
    {kPrimary, kOp31, "divduo", nullptr, "no 64-bit form prints a record", RecordWanted},
    {kPrimary, kOp31, "sld", nullptr, "no 64-bit form prints a record", RecordWanted},
    {kPrimary, kOp31, "srd", nullptr, "no 64-bit form prints a record", RecordWanted},
    {kPrimary, kOp31, "srad", nullptr, "no 64-bit form prints a record", RecordWanted},
    {kPrimary, kOp31, "sradi", nullptr, "no 64-bit form prints a record", RecordWanted},
    {kPrimary, kOp31, "tlbsx", nullptr, "tlbsx does not look at Rc", RecordWanted},
    {kPrimary, kOp31, nullptr, "-", "Book-E 64 carry forms and mcrxr64: no tool decodes them", CarryForm64},
    {kX, 0x7C000074, "-", "cntlzd.", "a 64-bit form with Rc prints \"illegal opcode\""},
    {kX, 0x7C0007B4, "-", "extsw.", "a 64-bit form with Rc prints \"illegal opcode\""},
    // Loads and stores.
    {kPrimary, 0xE8000000, nullptr, nullptr,
     "opcode 58 holds the Book-E DE-form loads and stores, not the 64-bit DS forms"},
    {kPrimary, 0xF8000000, nullptr, nullptr,
     "opcode 62 holds the Book-E DE-form loads and stores, not the 64-bit DS forms"},
    {kPrimary, 0xE0000000, "-", "lq", kNotE500},
    {kX, 0x7C00032C, "Illegal", nullptr, "extended opcode 406 prints its own \"Illegal opcode \" text"},
    {kX, 0x7C00033C, "Illegal", "-", "extended opcode 414 prints its own \"Illegal opcode \" text"},
    {kX, 0x7C000428, "lwarx", "ldbrx", "lwarx does not test bits 10..9"},
    {kPrimary, kOp31, "lswi", "-", "string loads and stores: the tools' e500 modes leave them out"},
    {kPrimary, kOp31, "lswx", "-", "string loads and stores: the tools' e500 modes leave them out"},
    {kPrimary, kOp31, "stswi", "-", "string loads and stores: the tools' e500 modes leave them out"},
    {kPrimary, kOp31, "stswx", "-", "string loads and stores: the tools' e500 modes leave them out"},
    {kPrimary, kOp31, nullptr, "lwepx", kExtendedPid},
    {kPrimary, kOp31, nullptr, "lbepx", kExtendedPid},
    {kPrimary, kOp31, nullptr, "lhepx", kExtendedPid},
    {kPrimary, kOp31, nullptr, "lfdepx", kExtendedPid},
    {kPrimary, kOp31, nullptr, "stwepx", kExtendedPid},
    {kPrimary, kOp31, nullptr, "stbepx", kExtendedPid},
    {kPrimary, kOp31, nullptr, "sthepx", kExtendedPid},
    {kPrimary, kOp31, nullptr, "stfdepx", kExtendedPid},
    {kPrimary, kOp31, nullptr, "dcbtstep", kExtendedPid},
    {kPrimary, kOp31, nullptr, "dcbtep", kExtendedPid},
    {kPrimary, kOp31, nullptr, "dcbstep", kExtendedPid},
    {kPrimary, kOp31, nullptr, "dcbfep", kExtendedPid},
    {kPrimary, kOp31, nullptr, "dcbzep", kExtendedPid},
    {kPrimary, kOp31, nullptr, "icbiep", kExtendedPid},
    {kPrimary, kOp31, nullptr, "evlddepx", kExtendedPid},
    {kPrimary, kOp31, nullptr, "evstddepx", kExtendedPid},
    // Storage control and system.
    {kX, 0x7C000024, "tlbivax", nullptr, "the e500mc's tlbilx takes the tlbivax slot"},
    {kX, 0x7C000224, "tlbivax", "tlbiel", "tlbivax does not test bits 10..9"},
    {kX, 0x7C00007C, "dcbste", "wait", "the e500mc's wait takes the dcbste slot"},
    {kX, 0x7C000306, "wrtee", "mtdcrx", "wrtee does not test bits 10..9"},
    {kX, 0x7C000506, "wrtee", "stbdx", "wrtee does not test bits 10..9"},
    {kX, 0x7C000546, "wrteei", "sthdx", "wrteei does not test bits 10..9"},
    {kX, 0x7C000746, "wrteei", "stfddx", "wrteei does not test bits 10..9"},
    {kX, 0x7C0006A6, "tlbivaxe", "slbmfev", "the mfspr slot with bits 10..9 = 3 prints tlbivaxe"},
    {kX, 0x7C000726, "tlbsxe", "slbmfee", "Book-E e form of tlbsx"},
    // Floating point.
    {kPrimary, 0xEC000000, "frsqrte", "frsqrtes", "frsqrte has one name for both opcodes"},
    {kPrimary, 0xEC000000, "frsqrte.", "frsqrtes", "frsqrte has one name for both opcodes"},
    {kPrimary, 0xEC000000, "fcfid", "fcfids", "the extended opcodes read the same on opcodes 59 and 63"},
    {kPrimary, 0xFC000000, "-", "fre", "fres is single precision only"},
    {kPrimary, 0xFC000000, "fctid", nullptr, "no 64-bit form prints a record", RecordWanted},
    {kPrimary, 0xFC000000, "fctidz", nullptr, "no 64-bit form prints a record", RecordWanted},
    {kPrimary, 0xFC000000, "fcfid", nullptr, "no 64-bit form prints a record", RecordWanted},
    {kPrimary, 0xFC000000, "-", "fcpsgn", kNotE500},
    {kPrimary, 0xFC000000, "-", "ftdiv", kNotE500},
    {kPrimary, 0xFC000000, "-", "ftsqrt", kNotE500},
    {kPrimary, 0xFC000000, "-", "fctiwu", kNotE500},
    {kPrimary, 0xFC000000, "-", "fctiwuz", kNotE500},
    {kPrimary, 0xFC000000, "-", "fctidu", kNotE500},
    {kPrimary, 0xFC000000, "-", "fctiduz", kNotE500},
    {kPrimary, 0xFC000000, "-", "fcfidu", kNotE500},
    {kPrimary, 0xEC000000, "-", "fcfidus", kNotE500},
    {kPrimary, 0xFC000000, "-", "frin", kNotE500},
    {kPrimary, 0xFC000000, "-", "friz", kNotE500},
    {kPrimary, 0xFC000000, "-", "frip", kNotE500},
    {kPrimary, 0xFC000000, "-", "frim", kNotE500},
};

// Names of other cores and later versions of the architecture that opcodes 19 and 31 give the tools.
const std::set<std::string> kNotE500Names = {
    "rfid",   "rfdi",    "hrfid",   "nap",     "ldx",     "ldux",     "ldarx",    "stdx",   "stdux",
    "stdcx.", "popcntb", "popcntw", "popcntd", "mtmsrd",  "bpermd",   "tlbie",    "tlbia",  "lwax",
    "lwaux",  "slbmte",  "slbie",   "slbia",   "cmpb",    "stdbrx",   "lwzcix",   "lhzcix", "lbzcix",
    "ldcix",  "stwcix",  "sthcix",  "stbcix",  "stdcix",  "lfiwax",   "lfiwzx",   "tlbli",  "divde",
    "divde.", "divdeo",  "divdeo.", "divdeu",  "divdeu.", "divdeuo",  "divdeuo.", "divwe",  "divwe.",
    "divweo", "divweo.", "divweu",  "divweu.", "divweuo", "divweuo.", "slbfee.",
};

const Allowed* FindAllowed(uint32_t word, const std::string& ours, const std::string& theirs)
{
    for (const Allowed& a : kAllowed)
        if ((word & a.mask) == a.match && (!a.ours || ours == a.ours) &&
            (!a.theirs || theirs == a.theirs || theirs == std::string(a.theirs) + ".") &&
            (!a.when || a.when(word, ours, theirs)))
            return &a;
    return nullptr;
}

// A Book-E e form: our name with its "e" taken out is a name the tools know.
std::string PlainOfExtended(const std::string& ours)
{
    const bool record = !ours.empty() && ours.back() == '.';
    std::string base = record ? ours.substr(0, ours.size() - 1) : ours;
    if (base.size() < 2 || base.back() != 'e')
        return {};
    base.pop_back();
    return record ? base + "." : base;
}

TEST(MnemonicOracle, BaseNamesAgreeWithObjdumpAndLlvm)
{
    const std::vector<OracleRow> rows = LoadOracle();
    ASSERT_GT(rows.size(), 30000u) << "oracle table missing or short: " << QX_MNEMONIC_ORACLE_TABLE;
    // Every name the tools give, with its primary opcode: an instruction they know somewhere.
    std::set<std::pair<uint32_t, std::string>> known;
    for (const OracleRow& row : rows)
        for (const std::string* name : {&row.objdumpRaw, &row.objdumpMcRaw, &row.objdump64Raw})
            known.insert({row.word >> 26, *name});
    int compared = 0;
    int fieldsNotTested = 0;
    int notE500 = 0;
    int extendedForms = 0;
    int sharedWithOpcode63 = 0;
    std::vector<int> allowedUses(std::size(kAllowed));
    for (const OracleRow& row : rows)
    {
        ++compared;
        const std::string ours = OurName(row.word, 0);
        // objdump's first answer over its e500, e500mc and e5500 modes.
        const std::string& reference = row.objdumpRaw != "-"     ? row.objdumpRaw
                                       : row.objdumpMcRaw != "-" ? row.objdumpMcRaw
                                                                 : row.objdump64Raw;
        if (ours == reference || ours == row.llvm)
            continue;
        // By design the decoder tests no reserved field and, in many groups, not every bit of the
        // extended opcode: a word the tools reject still prints the name that they give the same
        // instruction with those fields clear.

        const Allowed* allowed = FindAllowed(row.word, ours, reference);
        if (allowed)
        {
            ++allowedUses[static_cast<size_t>(allowed - kAllowed)];
            continue;
        }
        const uint32_t primary = row.word >> 26;
        // By design the decoder tests no reserved field and, in many groups, not every bit of the
        // extended opcode: a word the tools reject still prints the name that they give the same
        // instruction with those fields clear.
        if (reference == "-" && known.count({primary, ours}))
        {
            ++fieldsNotTested;
            continue;
        }
        if (ours == "-" && (primary == 19 || primary == 31) && kNotE500Names.count(reference))
        {
            ++notE500;
            continue;
        }
        // The Book-E 64-bit e forms (extended addressing): no tool decodes them, but each has a
        // plain form that they know.
        if (reference == "-" && (primary == 31) && known.count({primary, PlainOfExtended(ours)}))
        {
            ++extendedForms;
            continue;
        }
        // Opcode 59 reads its extended opcodes as opcode 63 does, so it prints their names.
        if (reference == "-" && primary == 59 && known.count({63, ours}))
        {
            ++sharedWithOpcode63;
            continue;
        }
        ADD_FAILURE() << std::hex << "word 0x" << row.word << ": ours " << ours << ", objdump " << reference
                      << ", llvm-mc " << row.llvm;
    }
    EXPECT_GT(compared, 30000);
    EXPECT_GT(fieldsNotTested, 0);
    EXPECT_GT(notE500, 0);
    EXPECT_GT(extendedForms, 0);
    EXPECT_GT(sharedWithOpcode63, 0);
    for (size_t i = 0; i < std::size(kAllowed); ++i)
        EXPECT_GT(allowedUses[i], 0) << "allowed difference never seen: " << kAllowed[i].why << std::hex
                                     << " 0x" << kAllowed[i].match;
}

// The special-register names against objdump's own names for the e500 (and llvm-mc's).
TEST(MnemonicOracle, SpecialRegisterNames)
{
    int compared = 0;
    for (const OracleRow& row : LoadOracle())
    {
        const uint32_t form = row.word & kXRc;
        if (form != 0x7C0002A6 && form != 0x7C0003A6)
            continue;
        ++compared;
        const std::string ours = OurName(row.word, SIMPLIFIED_ENABLE | SIMPLIFIED_SPECIAL_PURPOSE);
        if (ours == row.objdump || ours == row.llvm)
            continue;
        const uint32_t spr = (row.word >> 16 & 31) | (row.word >> 11 & 31) << 5;
        // The oracle names the e500's own registers (MMU, cache, HID, the SPRG copies) only by
        // number, or, for SPRG and the time base, by a name with a number operand.
        const std::string direction = ours.substr(0, 2);
        if (ours != direction + "spr" &&
            (row.objdump == direction + "spr" || row.objdump == direction + "sprg" || row.objdump == "mftb"))
            continue;
        // Classic registers that the e500 does not have: no name here.
        const bool classic =
            spr == 4 || spr == 5 || spr == 18 || spr == 19 || spr == 25 || (spr >= 532 && spr <= 543);
        if (classic && ours == direction + "spr")
            continue;
        ADD_FAILURE() << std::hex << "word 0x" << row.word << std::dec << " spr " << spr << ": ours " << ours
                      << ", objdump " << row.objdump << ", llvm-mc " << row.llvm;
    }
    EXPECT_GE(compared, 2048);
}

} // namespace

namespace
{

// The simplified names of the integer, rotate, compare, trap and condition-register families against
// objdump's own choice (the branches and register moves have their tests above).
TEST(MnemonicOracle, SimplifiedNamesOfTheFamilies)
{
    struct Pair
    {
        const char* ours;
        const char* theirs;
        const char* why;
    };
    const Pair allowed[] = {
        {"extlwi", "rlwinm", "objdump keeps the base name"},
        {"extrwi", "rlwinm", "objdump keeps the base name"},
        {"clrlslwi", "rlwinm", "objdump keeps the base name"},
        {"inslwi", "rlwimi", "objdump keeps the base name"},
        {"insrwi", "rlwimi", "objdump keeps the base name"},
        {"clrrwi", "rotlwi", "a rotate by 0 under the full mask is clrrwi here: its row comes first"},
        {"sub", "subf", "objdump has no subtract names"},
        {"subc", "subfc", "objdump has no subtract names"},
        {"subi", "addi", "objdump has no subtract names"},
        {"subis", "addis", "objdump has no subtract names"},
        {"subic", "addic", "objdump has no subtract names"},
        {"subic.", "addic.", "objdump has no subtract names"},
        {"subi", "li", "the subtract names come before li"},
        {"subis", "lis", "the subtract names come before lis"},
    };
    std::vector<int> uses(std::size(allowed));
    const std::vector<OracleRow> rows = LoadOracle();
    // Our simplified vocabulary: every name that the options change a word to.
    std::set<std::string> simplified;
    std::vector<std::pair<const OracleRow*, std::string>> words;
    for (const OracleRow& row : rows)
    {
        const auto route = qxAnalysisMnemonicDecoder::RouteOf(row.word);
        if (route.instructionClass == InstructionClass::Branch || route.handler == "DecodeMfspr" ||
            route.handler == "DecodeMtspr")
            continue;
        const std::string plain = OurName(row.word, 0);
        const std::string ours = OurName(row.word, 0x1FF);
        if (ours != plain)
            simplified.insert(ours);
        words.push_back({&row, ours});
    }
    int agreed = 0;
    for (const auto& [row, ours] : words)
    {
        const std::string& theirs = row->objdump;
        // Words the tools reject for their reserved fields are the base comparison's business.
        if (ours == theirs || theirs == "-")
        {
            agreed += ours == theirs;
            continue;
        }
        const bool oursSimplified = simplified.count(ours) && ours != OurName(row->word, 0);
        // Either we chose a simplified name, or objdump chose one that we also know and we did not.
        if (!oursSimplified && !simplified.count(theirs))
            continue;
        bool ok = false;
        for (size_t i = 0; i < std::size(allowed); ++i)
            if (ours == allowed[i].ours && theirs == allowed[i].theirs)
            {
                ++uses[i];
                ok = true;
            }
        if (!ok)
            ADD_FAILURE() << std::hex << "word 0x" << row->word << ": ours " << ours << ", objdump "
                          << theirs;
    }
    EXPECT_GT(agreed, 1000);
    for (size_t i = 0; i < std::size(allowed); ++i)
        EXPECT_GT(uses[i], 0) << "allowed difference never seen: " << allowed[i].ours << " for "
                              << allowed[i].theirs;
}

} // namespace
