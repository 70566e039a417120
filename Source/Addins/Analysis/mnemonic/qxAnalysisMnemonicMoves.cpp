// The special-purpose registers' own names for mfspr and mtspr.
#include "qxAnalysisMnemonicOperands.h"

#include <qxAnalysisUtilities.h>

#include <array>

namespace qxMnemonic
{
namespace
{

// Prints mfspr and mtspr under a register's own name, such as mflr r3, when one exists and the
// simplified group is on. One table lists the names by register number, and a second, built from
// it at compile time, turns the number in the instruction word into a row. The read and write
// entry points differ only in the direction they pass on, which picks the name. When the group is
// off or that direction has no name, the row's general form is printed instead.
struct SprName
{
    // Must stay below 1024, the size of kSprIndex, or the compile-time build would index past the
    // array.
    uint16_t number;
    NameText read;  // "mf" form, empty when the register has no read name
    NameText write; // "mt" form, empty when it has no write name
};

// Row order carries no meaning, as kSprIndex is built by number, but if a number appeared twice
// the later row would win. Names may repeat: 259 and 275 both read as mfsprg3.
constexpr SprName kSprNames[] = {
    {1, u"mfxer", u"mtxer"},
    {8, u"mflr", u"mtlr"},
    {9, u"mfctr", u"mtctr"},
    {22, u"mfdec", u"mtdec"},
    {26, u"mfsrr0", u"mtsrr0"},
    {27, u"mfsrr1", u"mtsrr1"},
    {48, u"mfpid", u"mtpid"},
    {54, u"", u"mtdecar"},
    {58, u"mfcsrr0", u"mtcsrr0"},
    {59, u"mfcsrr1", u"mtcsrr1"},
    {61, u"mfdear", u"mtdear"},
    {62, u"mfesr", u"mtesr"},
    {63, u"mfivpr", u"mtivpr"},
    {256, u"mfusprg0", u"mtusprg0"},
    // The user-readable copies of sprg3 to sprg7 have read names only.
    {259, u"mfsprg3", u""},
    {260, u"mfsprg4", u""},
    {261, u"mfsprg5", u""},
    {262, u"mfsprg6", u""},
    {263, u"mfsprg7", u""},
    // The time base reads here and is written at 284 and 285.
    {268, u"mftbl", u""},
    {269, u"mftbu", u""},
    {272, u"mfsprg0", u"mtsprg0"},
    {273, u"mfsprg1", u"mtsprg1"},
    {274, u"mfsprg2", u"mtsprg2"},
    {275, u"mfsprg3", u"mtsprg3"},
    {276, u"mfsprg4", u"mtsprg4"},
    {277, u"mfsprg5", u"mtsprg5"},
    {278, u"mfsprg6", u"mtsprg6"},
    {279, u"mfsprg7", u"mtsprg7"},
    {284, u"", u"mttbl"},
    {285, u"", u"mttbu"},
    {286, u"mfpir", u""},
    {287, u"mfpvr", u""},
    {304, u"mfdbsr", u"mtdbsr"},
    {308, u"mfdbcr0", u"mtdbcr0"},
    {309, u"mfdbcr1", u"mtdbcr1"},
    {310, u"mfdbcr2", u"mtdbcr2"},
    {312, u"mfiac1", u"mtiac1"},
    {313, u"mfiac2", u"mtiac2"},
    {314, u"mfiac3", u"mtiac3"},
    {315, u"mfiac4", u"mtiac4"},
    {316, u"mfdac1", u"mtdac1"},
    {317, u"mfdac2", u"mtdac2"},
    {318, u"mfdvc1", u"mtdvc1"},
    {319, u"mfdvc2", u"mtdvc2"},
    {336, u"mftsr", u"mttsr"},
    {340, u"mftcr", u"mttcr"},
    {400, u"mfivor0", u"mtivor0"},
    {401, u"mfivor1", u"mtivor1"},
    {402, u"mfivor2", u"mtivor2"},
    {403, u"mfivor3", u"mtivor3"},
    {404, u"mfivor4", u"mtivor4"},
    {405, u"mfivor5", u"mtivor5"},
    {406, u"mfivor6", u"mtivor6"},
    {407, u"mfivor7", u"mtivor7"},
    {408, u"mfivor8", u"mtivor8"},
    {409, u"mfivor9", u"mtivor9"},
    {410, u"mfivor10", u"mtivor10"},
    {411, u"mfivor11", u"mtivor11"},
    {412, u"mfivor12", u"mtivor12"},
    {413, u"mfivor13", u"mtivor13"},
    {414, u"mfivor14", u"mtivor14"},
    {415, u"mfivor15", u"mtivor15"},
    {512, u"mfspefscr", u"mtspefscr"},
    {513, u"mfbbear", u"mtbbear"},
    {514, u"mfbbtar", u"mtbbtar"},
    {515, u"mfl1cfg0", u""},
    {516, u"mfl1cfg1", u""},
    {517, u"mfnpidr", u"mtnpidr"},
    {528, u"mfivor32", u"mtivor32"},
    {529, u"mfivor33", u"mtivor33"},
    {530, u"mfivor34", u"mtivor34"},
    {531, u"mfivor35", u"mtivor35"},
    {570, u"mfmcsrr0", u"mtmcsrr0"},
    {571, u"mfmcsrr1", u"mtmcsrr1"},
    {572, u"mfmcsr", u"mtmcsr"},
    {624, u"mfmas0", u"mtmas0"},
    {625, u"mfmas1", u"mtmas1"},
    {626, u"mfmas2", u"mtmas2"},
    {627, u"mfmas3", u"mtmas3"},
    {628, u"mfmas4", u"mtmas4"},
    {629, u"mfmas5", u"mtmas5"},
    {630, u"mfmas6", u"mtmas6"},
    {633, u"mfpid1", u"mtpid1"},
    {634, u"mfpid2", u"mtpid2"},
    {688, u"mftlb0cfg", u""},
    {689, u"mftlb1cfg", u""},
    {1008, u"mfhid0", u"mthid0"},
    {1009, u"mfhid1", u"mthid1"},
    {1010, u"mfl1csr0", u"mtl1csr0"},
    {1011, u"mfl1csr1", u"mtl1csr1"},
    {1012, u"mfmmucsr0", u"mtmmucsr0"},
    {1013, u"mfbucsr", u"mtbucsr"},
    {1015, u"mfmmucfg", u""},
};

constexpr size_t kNoName = 0xFF;

// One byte per register number: the row of kSprNames, so a lookup is one index.
constexpr auto kSprIndex = []
{
    std::array<uint8_t, 1024> index{};
    // Without the fill, unlisted numbers would hold 0 and come out as row 0, mfxer.
    index.fill(static_cast<uint8_t>(kNoName));
    for (size_t row = 0; row < std::size(kSprNames); ++row)
        index[kSprNames[row].number] = static_cast<uint8_t>(row);
    return index;
}();
// Rows are kept in a byte, so row 255 would look like kNoName and higher ones would wrap to a
// wrong row.
static_assert(std::size(kSprNames) < kNoName);

// Gives a pointer into the constant table, or null when the register has no row or an empty name
// in that direction: reading 54 gives null, writing it gives mtdecar.
const NameText* SprNameOf(uint32_t word, bool write)
{
    // The low five bits of the number are in bits 20..16 and the high five in 15..11: 16 and 8
    // give 8 * 32 + 16 = 272, sprg0. Two five-bit halves reach at most 1023, so the index stays
    // inside the table.
    const size_t row = kSprIndex[GetBitField(word, 15, 11) * 32 + GetBitField(word, 20, 16)];
    if (row == kNoName)
        return nullptr;
    const NameText& name = write ? kSprNames[row].write : kSprNames[row].read;
    return name.Empty() ? nullptr : &name;
}

// The register's name, or the row's form when it has none in that direction.
void PrintNamedSpr(Printer& out, const Entry& entry, uint32_t word, bool write)
{
    const NameText* name = out.IsGroupOn(SIMPLIFIED_SPECIAL_PURPOSE) ? SprNameOf(word, write) : nullptr;
    // Plain keeps the number as an operand, so a read of 54 into r3 prints mfspr with r3, d54.
    if (!name)
        return out.Plain(entry, word);
    out.Name(*name);
    // The name already stands for the special register, so only the general one is printed. The
    // layout is fixed, so its writer is called directly and not through the table that Operands
    // uses.
    out.OperandsOf<Pattern::rD>(word); // mtspr's source register is bits 25..21 too
}

} // namespace

void PrintNamedSprRead(Printer& out, const Entry& entry, uint32_t word)
{
    PrintNamedSpr(out, entry, word, false);
}

// Attached to the mtspr row, extended opcode 467, through Handle.
void PrintNamedSprWrite(Printer& out, const Entry& entry, uint32_t word)
{
    PrintNamedSpr(out, entry, word, true);
}

} // namespace qxMnemonic
