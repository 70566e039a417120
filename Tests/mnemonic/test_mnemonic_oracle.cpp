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
        fields >> word >> row.objdumpRaw >> row.objdumpMcRaw >> row.objdump >> row.llvm;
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

// Routes whose families are not decoded yet: they print "illegal opcode" for now and are left out.
const std::set<std::string_view> kPendingRoutes = {
    "DecodeAddImmediate",
    "DecodeSubtractFromImmediate",
    "DecodeMultiplyImmediate",
    "DecodeOrImmediate",
    "DecodeXorImmediate",
    "DecodeAndImmediate",
    "DecodeAdd",
    "DecodeAddExtended",
    "DecodeAddToMinusOne",
    "DecodeAddToZero",
    "DecodeSubtractFrom",
    "DecodeSubtractFromExtended",
    "DecodeSubtractFromZeroOrMinusOne",
    "DecodeNegate",
    "DecodeMultiplyHighDoubleword",
    "DecodeMultiplyWord",
    "DecodeDivide",
    "DecodeAndOrEquivalent",
    "DecodeAndComplementOrXor",
    "DecodeOr",
    "DecodeNor",
    "DecodeNand",
    "DecodeExtendSign",
    "DecodeCountZerosOrShiftAlgebraic",
    "DecodeIntegerSelect",
    "DecodeRotateWord",
    "DecodeRotateDoubleword",
    "DecodeShiftWord",
    "DecodeShiftDoubleword",
    "DecodeCompare",
    "DecodeCompareImmediate",
    "DecodeTrapWord",
    "DecodeTrapWordImmediate",
    "DecodeTrapDoubleword",
    "DecodeTrapDoublewordImmediate",
    "DecodeConditionLogical",
    "DecodeMoveConditionField",
    "DecodeLoadWordOrHalfword",
    "DecodeLoadByteOrHalfwordAlgebraic",
    "DecodeStoreWord",
    "DecodeStoreByte",
    "DecodeStoreHalfword",
    "DecodeLoadMultipleWord",
    "DecodeStoreMultipleWord",
    "DecodeLoadFloatSingle",
    "DecodeLoadFloatDouble",
    "DecodeStoreFloatSingle",
    "DecodeStoreFloatDouble",
    "DecodeExtendedLoadStore",
    "DecodeExtendedFloatOrDoubleword",
    "DecodeLoadWordReserve",
    "DecodeLoadString",
    "DecodeLoadIndexed",
    "DecodeStoreStringIndexed",
    "DecodeStoreConditionalOrByteReversed",
    "DecodeStoreIndexed",
    "DecodeStoreStringImmediate",
    "DecodeStoreByteIndexed",
    "DecodeStorageControl",
    "DecodeCacheInvalidate",
    "DecodeTlbWrite",
    "DecodeTlbRead",
    "DecodeTlbSearchOrMoveToMsr",
    "DecodeTlbInvalidate",
    "DecodeWriteExternalEnable",
    "DecodeInstructionSynchronize",
    "DecodeFloatingPoint",
    "DecodeVectorSelect",
    "DecodeVectorSplatImmediate",
    "DecodeVectorImmediate",
    "DecodeVectorSubtractImmediate",
    "DecodeVectorOneOperand",
    "DecodeVectorConvert",
    "DecodeVectorCompare",
    "DecodeVectorLoadStoreOffset",
    "DecodeVectorTwoOperand",
};

struct Allowed
{
    uint32_t mask;
    uint32_t match;
    const char* ours;   // nullptr: any
    const char* theirs; // the reference name; nullptr: any
    const char* why;
};

// Differences by design, each with its reason. The oracle's answer "-" means it knows no instruction.
constexpr uint32_t kX = 0xFC0007FE; // primary opcode and extended opcode
constexpr uint32_t kXRc = 0xFC0007FF;
constexpr uint32_t kOp4 = 0xFC0007FF;
const Allowed kAllowed[] = {
    {0xFC000000, 0x58000000, nullptr, "-",
     "Book-E 64-bit e forms of b (opcode 22): only this system decodes them"},
    {0xFC000000, 0x24000000, nullptr, "-", "Book-E 64-bit e forms of bc (opcode 9)"},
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
};

const Allowed* FindAllowed(uint32_t word, const std::string& ours, const std::string& theirs)
{
    for (const Allowed& a : kAllowed)
        if ((word & a.mask) == a.match && (!a.ours || ours == a.ours) && (!a.theirs || theirs == a.theirs))
            return &a;
    return nullptr;
}

TEST(MnemonicOracle, BaseNamesAgreeWithObjdumpAndLlvm)
{
    const std::vector<OracleRow> rows = LoadOracle();
    ASSERT_GT(rows.size(), 10000u) << "oracle table missing or short: " << QX_MNEMONIC_ORACLE_TABLE;
    int compared = 0;
    std::vector<int> allowedUses(std::size(kAllowed));
    for (const OracleRow& row : rows)
    {
        if (kPendingRoutes.count(qxAnalysisMnemonicDecoder::RouteOf(row.word).handler))
            continue;
        ++compared;
        const std::string ours = OurName(row.word, 0);
        const std::string& reference = row.objdumpRaw != "-" ? row.objdumpRaw : row.objdumpMcRaw;
        if (ours == reference || ours == row.llvm)
            continue;
        const Allowed* allowed = FindAllowed(row.word, ours, reference);
        if (allowed)
        {
            ++allowedUses[static_cast<size_t>(allowed - kAllowed)];
            continue;
        }
        ADD_FAILURE() << std::hex << "word 0x" << row.word << ": ours " << ours << ", objdump " << reference
                      << ", llvm-mc " << row.llvm;
    }
    EXPECT_GT(compared, 3000);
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
    EXPECT_EQ(compared, 2048);
}

} // namespace
