// The DDR address rules as pure functions, and the data texts through the fake host.
#include "DDRTestHost.h"

#include <qxDDRBusDecoder.h>

#include <platform/unicode.h>

namespace
{
using namespace qxDDRGeometry;

// The rows fit read = 3 + cas and write = 2, each plus 2 when registered. For cas 3 on a
// registered module that is 3 + 3 + 2 = 8 and 2 + 2 = 4; the write distance takes no latency
// argument.
TEST(DDRGeometry, Distances)
{
    struct Case
    {
        uint32_t cas;
        bool registered;
        uint32_t read, write;
    };
    for (Case c : {Case{0, false, 3, 2}, Case{3, false, 6, 2}, Case{0, true, 5, 4}, Case{3, true, 8, 4}})
    {
        EXPECT_EQ(ReadDistance(c.cas, c.registered), c.read);
        EXPECT_EQ(WriteDistance(c.registered), c.write);
    }
    // The argument is an index, not a length: 0, 1 and 2 give 2, 4 and 8 beats. An index past the
    // list, here 9, has to fall back to 8.
    EXPECT_EQ(BurstBeats(0), 2u);
    EXPECT_EQ(BurstBeats(1), 4u);
    EXPECT_EQ(BurstBeats(2), 8u);
    EXPECT_EQ(BurstBeats(9), 8u);
}

TEST(DDRGeometry, LinearAddress)
{
    struct Case
    {
        // The two indexes choose widths: rowIndex 0 to 2 means 12 to 14 row bits, columnIndex 0 to
        // 3 means 8 to 11 column bits.
        uint32_t row, bank, column, rowIndex, columnIndex, expected;
    };
    // From the low end, an address holds 3 byte bits, the column, 2 bank bits and the row. In the
    // first row the column gives 0x45 << 3 = 0x228, the bank 2 << 12 = 0x2000 and the row 0x123 <<
    // 14 = 0x48C000, which add up to 0x48E228.
    const Case cases[] = {
        {0x123, 2, 0x45, 1, 1, 0x0048E228},                    // 13 row bits, 9 column bits
        {0, 0, 0x1FF, 0, 0, 0xFF << 3},                        // 8 column bits cut the column
        {0, 0, 0x800, 0, 3, 0x400 << 3},                       // A11 carries column bit 10
        {0, 0, 0x400, 0, 3, 0},                                // A10 is auto-precharge
        {0, 0, 0xBFF, 0, 3, 0x7FF << 3},                       //
        {0xFFFFFFFF, 0, 0, 2, 2, 0x3FFFu << 15},               // row -1: every row bit
        {0xFFFFFFFF, 3, 0, 0, 0, (0xFFFu << 13) | (3u << 11)}, //
        {1, 0, 0, 7, 9, 1u << 16},                             // indexes beyond the lists: widest
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinearAddress(c.row, c.bank, c.column, c.rowIndex, c.columnIndex), c.expected)
            << std::hex << c.row << " " << c.bank << " " << c.column;
}

// The column positions a burst visits from its first beat.
std::vector<uint32_t> Positions(uint32_t beats, bool interleaved, uint32_t start)
{
    // The base has bits set far above the beat position, so a step that disturbed the upper
    // address would show.
    const uint32_t base = 0x12340000;
    uint32_t address = base | (start << 3);
    std::vector<uint32_t> order{start};
    for (uint32_t i = 1; i < beats; ++i)
    {
        // The last argument stays at the starting address while the first moves on, because an
        // interleaved order depends on where the burst began.
        address = NextBurstAddress(address, beats, interleaved, base | (start << 3));
        // 0x38 covers bits 3 to 5, the three position bits a burst of 8 needs.
        EXPECT_EQ(address & ~0x38u, base) << "only the beat position changes";
        // Beat counts here are powers of two, so beats - 1 works as a mask for the position.
        order.push_back((address >> 3) & (beats - 1));
    }
    return order;
}

// Sequential bursts count up and wrap at the burst length; interleaved ones visit start XOR i.
// From 5 in a burst of 8, i = 1, 2, 3 gives 4, 7, 6.
TEST(DDRGeometry, BurstOrder)
{
    using V = std::vector<uint32_t>;
    EXPECT_EQ(Positions(2, false, 1), (V{1, 0}));
    EXPECT_EQ(Positions(2, true, 0), (V{0, 1}));
    EXPECT_EQ(Positions(4, false, 1), (V{1, 2, 3, 0}));
    EXPECT_EQ(Positions(4, true, 1), (V{1, 0, 3, 2}));
    EXPECT_EQ(Positions(4, true, 2), (V{2, 3, 0, 1}));
    EXPECT_EQ(Positions(4, true, 3), (V{3, 2, 1, 0}));
    EXPECT_EQ(Positions(8, false, 5), (V{5, 6, 7, 0, 1, 2, 3, 4}));
    EXPECT_EQ(Positions(8, true, 5), (V{5, 4, 7, 6, 1, 0, 3, 2}));
    EXPECT_EQ(Positions(8, true, 0), (V{0, 1, 2, 3, 4, 5, 6, 7}));
    // What follows the last beat of an interleaved burst of 8 is the last beat again.
    EXPECT_EQ(NextBurstAddress(2u << 3, 8, true, 5u << 3), 2u << 3);
}

TEST(DDRStat, Fields)
{
    // Bit 8 is the command enable, the bank starts at bit 9 and the command at bit 11, where 5 is
    // DDR_READ.
    uint32_t stat = (1u << 8) | (2u << 9) | (5u << 11);
    EXPECT_TRUE(IsDDRCommandEnabled(stat));
    EXPECT_EQ(GetDDRBank(stat), 2u);
    EXPECT_EQ(GetDDRCommand(stat), uint32_t(DDR_READ));
    EXPECT_FALSE(IsDDRCommandEnabled(stat & ~0x100u));
}

class DDRDecoderParts : public ::testing::Test
{
protected:
    DDRDecoderParts()
    {
        // The labels are offered first so that the host already has them when the connection is
        // built.
        qxtest::OfferDDRLabels(host);
        connection = std::make_unique<qxtest::DDRConnection>(host);
    }
    CMemoryBusInverseAssembler& AddIn() { return connection->Object(); }
    qxDDRBusDecoder& Decoder() { return *AddIn().Context().busDecoder; }
    qxDDRProperties& Settings() { return *AddIn().Context().settings; }

    // Declared before the connection, so it is destroyed after it; the connection is built on this
    // host.
    qxtest::FakeHost host;
    std::unique_ptr<qxtest::DDRConnection> connection;
};

// STAT with the given chip-select lines asserted (active low).
uint32_t StatWithLines(uint32_t assertedMask)
{
    return (~assertedMask & 0xFu) << 14;
}

TEST_F(DDRDecoderParts, ChipSelects)
{
    Settings().SetBankEnabled(1, true);
    Settings().SetBankEnabled(2, true);
    struct Case
    {
        uint32_t asserted;
        bool selected;
        uint32_t chipSelect;
    };
    for (Case c : {Case{0x0, false, 0}, Case{0x1, false, 0}, Case{0x2, true, 1}, Case{0x4, true, 2},
                   Case{0x6, true, 0}, Case{0x3, true, 1}, Case{0x8, false, 0}})
    {
        EXPECT_EQ(Decoder().IsChipSelected(StatWithLines(c.asserted)), c.selected) << c.asserted;
        EXPECT_EQ(Decoder().GetChipSelect(StatWithLines(c.asserted)), c.chipSelect) << c.asserted;
    }
}

TEST_F(DDRDecoderParts, Classification)
{
    qxDDRLabelSet& labels = *AddIn().Context().labelSet;
    const DWORD cycleType = labels.GetCycleTypeLabel();
    struct Case
    {
        bool msrcid;
        uint32_t stat;
        uint32_t address;
        uint32_t marks;
    };
    // A STAT with bits 14 to 17 clear asserts all four lines. With bank 0 the enabled one, the
    // access belongs to chip select 0 and its regions.
    Settings().SetBankEnabled(0, true);
    // The source id starts at bit 19: 0x31 << 19 is 0x1880000.
    const Case cases[] = {
        {true, 0x1880000, 0, 0x2},                // MSRCID 0x31: data
        {true, 0, 0, (1u << 4) | (1u << 20)},     // anything else: instruction, both words
        {false, 0, 0x10, (1u << 4) | (1u << 20)}, // default region 0 covers everything
    };
    for (const Case& c : cases)
    {
        Settings().SetMSRCIDSignal(c.msrcid);
        // Both the host's mark and the label caches are cleared, so a case cannot pass on the
        // result of the one before it.
        host.values[{cycleType, 0, 0}] = 0;
        labels.ResetCaches();
        Decoder().ClassifyAccess(c.stat, c.address);
        EXPECT_EQ((host.values[{cycleType, 0, 0}]), c.marks);
    }
    Settings().SetMSRCIDSignal(false);
    Settings().SetRegionEnd(0, 0, 0xFFF);
    Settings().SetRegionStart(0, 1, 0x1000);
    Settings().SetRegionEnd(0, 1, 0x1FFF);
    Settings().SetRegionType(0, 1, 1);
    // A start above its end holds no address. This takes regions 2 to 7 out of play, so 0x2000
    // lies in no region and gets no mark, while 0xFFF shows that a region's end is inclusive.
    for (int r = 2; r < 8; ++r)
        Settings().SetRegionStart(0, r, 0xFFFFFFFF), Settings().SetRegionEnd(0, r, 0);
    struct Region
    {
        uint32_t address, marks;
    };
    for (Region k : {Region{0xFFF, (1u << 4) | (1u << 20)}, Region{0x1000, 0x2}, Region{0x2000, 0}})
    {
        host.values[{cycleType, 0, 0}] = 0;
        labels.ResetCaches();
        Decoder().ClassifyAccess(0, k.address);
        EXPECT_EQ((host.values[{cycleType, 0, 0}]), k.marks) << std::hex << k.address;
    }
}

// The bus text of a data beat and, for a write, the Software Address of its first byte written.
TEST_F(DDRDecoderParts, DataTexts)
{
    struct Case
    {
        uint32_t mask;
        const char16_t* text;
        uint32_t moved;
    };
    // A set mask bit means the byte is not written, and the top bit stands for the first byte.
    // 0xCF clears bits 5 and 4, so bytes 2 and 3 are written and the address moves by 2. Masks
    // that leave three bytes or scattered ones, such as 0x1F and 0x5A, give "ignored" and leave
    // the address alone.
    const Case cases[] = {
        {0x00, u"double-word 0xa1b2c3d4  0xe5f6a7b8", 0},
        {0x0F, u"word        0xa1b2c3d4", 0},
        {0xF0, u"word        0xe5f6a7b8", 4},
        {0x3F, u"half-word   0xa1b2", 0},
        {0xCF, u"half-word   0xc3d4", 2},
        {0xF3, u"half-word   0xe5f6", 4},
        {0xFC, u"half-word   0xa7b8", 6},
        {0x7F, u"byte        0xa1", 0},
        {0xBF, u"byte        0xb2", 1},
        {0xDF, u"byte        0xc3", 2},
        {0xEF, u"byte        0xd4", 3},
        {0xF7, u"byte        0xe5", 4},
        {0xFB, u"byte        0xf6", 5},
        {0xFD, u"byte        0xa7", 6},
        {0xFE, u"byte        0xb8", 7},
        {0xFF, u"ignored", 0},
        {0x5A, u"ignored", 0},
        {0x1F, u"ignored", 0},
    };
    qxDDRBusSample sample;
    // All eight bytes differ, so the text shows which lanes were picked.
    sample[qxDDRBusSample::W_DATA_MS] = 0xa1b2c3d4;
    sample[qxDDRBusSample::W_DATA_LS] = 0xe5f6a7b8;
    for (const Case& c : cases)
    {
        qxDDRBusCycle write;
        write.kind = qxDDRBusCycle::WRITE;
        write.address = 0x1000;
        write.lanes = qxFindWriteLanes(c.mask);
        // The line is emptied before each call so that the comparison sees this cycle's text
        // alone.
        AddIn().Context().outputLine.Empty();
        qxDDRBusDecoder::FormatBusCycle(write, sample, AddIn());
        EXPECT_EQ(AddIn().Context().outputLine, CString(u"  mem write ") + c.text) << std::hex << c.mask;
        EXPECT_EQ(write.SoftwareAddress(), 0x1000u + c.moved) << std::hex << c.mask;
    }
    // Reads take their data from other sample fields than writes, hence the new values. The 0x3
    // shows padding to eight digits, and no lanes are set for a read.
    sample[qxDDRBusSample::R_DATA_MS] = 0x11112222;
    sample[qxDDRBusSample::R_DATA_LS] = 0x3;
    qxDDRBusCycle read;
    read.kind = qxDDRBusCycle::READ_DATA;
    read.idle = true;
    AddIn().Context().outputLine.Empty();
    qxDDRBusDecoder::FormatBusCycle(read, sample, AddIn());
    EXPECT_EQ(AddIn().Context().outputLine,
              CString(u"  mem read  double-word 0x11112222  0x00000003  idle "));
}
} // namespace
