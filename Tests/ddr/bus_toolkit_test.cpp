// What both bus decoders share: the bounded backward search, the chip select a state addresses,
// the Cycle Type bits their symbols are made of, and the cached sample reads over a label set.
#include "DDRTestHost.h"

#include <qxBusCycleType.h>
#include <qxBusDecoderToolkit.h>

#include <climits>
#include <vector>

namespace
{
using qxtest::DDRConnection;
using qxtest::FakeHost;

TEST(BusSearchBack, VisitsBackStateMinusOneStatesAndNoneBelowTheLowestOffset)
{
    struct Case
    {
        int32_t base;
        DWORD backState;
        size_t endAfter; // the visit answers End at this many visits (0: never)
        std::vector<int32_t> visited;
    };
    const Case cases[] = {
        {0, 0, 0, {}},
        {0, 1, 0, {}},
        {0, 2, 0, {-1}},
        {0, 5, 0, {-1, -2, -3, -4}},
        {-3, 3, 0, {-4, -5}},
        {INT32_MIN + 2, 0xFFFFFFFF, 0, {INT32_MIN + 1, INT32_MIN}},
        // A bound above 2^31 kept in 32 bits would wrap to a positive limit and visit nothing.
        {0, 0x80000001u, 3, {-1, -2, -3}},
        {0, 100, 2, {-1, -2}},
    };
    for (const Case& c : cases)
    {
        std::vector<int32_t> visited;
        bool found =
            qxSearchBack(c.base, c.backState,
                         [&](int32_t offset)
                         {
                             visited.push_back(offset);
                             return visited.size() == c.endAfter ? qxSearchStep::End : qxSearchStep::Next;
                         });
        EXPECT_FALSE(found);
        EXPECT_EQ(visited, c.visited) << c.base << " " << c.backState;
    }
    int32_t at = 0;
    EXPECT_TRUE(qxSearchBack(0, 10,
                             [&](int32_t offset)
                             {
                                 at = offset;
                                 return offset == -3 ? qxSearchStep::Found : qxSearchStep::Next;
                             }));
    EXPECT_EQ(at, -3) << "the search ends at what it found";
}

TEST(BusChipSelect, TheOneEnabledAssertedLineElseChipSelectZero)
{
    struct Case
    {
        uint32_t enabled, asserted, selected;
    };
    for (Case c : {Case{0x0F, 0x00, 0}, Case{0x0F, 0x04, 2}, Case{0x0F, 0x06, 0}, Case{0x02, 0x06, 1},
                   Case{0x80, 0xFF, 7}, Case{0x01, 0x02, 0}})
        EXPECT_EQ(qxSelectedChipSelect(c.enabled, c.asserted), c.selected) << c.enabled << " " << c.asserted;
}

// The symbol values both add-ins show are these bits: a bit moved in the shared list would
// change what every symbol matches.
TEST(BusCycleType, SymbolValuesFromNamedBits)
{
    const std::pair<uint32_t, uint32_t> symbols[] = {
        {qxCycleTypeValue(CYCLE_IDLE), 0x40},
        {qxCycleTypeValue(CYCLE_DECODED, CYCLE_INSTRUCTION, CYCLE_LOAD_STORE), 0x91},
        {qxCycleTypeValue(CYCLE_DECODED, CYCLE_INSTRUCTION, CYCLE_CALL_RETURN), 0x111},
        {qxCycleTypeValue(CYCLE_DECODED, CYCLE_INSTRUCTION, CYCLE_BRANCH), 0x411},
        {qxCycleTypeValue(CYCLE_DECODED, CYCLE_INSTRUCTION, CYCLE_OTHER), 0x811},
        {qxCycleTypeValue(CYCLE_WRITE, CYCLE_INSTRUCTION), 0x18},
        {qxCycleTypeValue(CYCLE_DATA, CYCLE_READ), 0x6},
        {qxCycleTypeValue(CYCLE_DATA, CYCLE_WRITE), 0xA},
        {qxCycleTypeValue(CYCLE_ADDRESS_ONLY), 0x200},
        {qxCycleTypeValue(CYCLE_INSTRUCTION_EXTENSION), 0x20},
        {qxCycleTypeValue(CYCLE_WAIT), 0x8000},
        {qxCycleTypeValue(CYCLE_READ + CYCLE_SECOND_WORD), 0x40000},
    };
    for (const auto& [composed, shown] : symbols)
        EXPECT_EQ(composed, shown) << std::hex << shown;
}

class BusSampleReads : public ::testing::Test
{
protected:
    BusSampleReads()
    {
        qxtest::OfferDDRLabels(host);
        connection = std::make_unique<DDRConnection>(host);
        reader = std::make_unique<qxBusSampleReader<qxDDRBusSample::COUNT>>(connection->Object(), Labels(),
                                                                            qxDDRLabelSet::kSampleLabels);
        // Handles 1 to 6: ADDR, R_DATA_LS, R_DATA_MS, W_DATA_LS, W_DATA_MS, STAT.
        for (DWORD label = 1; label <= 6; ++label)
            host.values[{label, -2, 0}] = 0x100 * label;
        host.calls.clear();
    }
    qxDDRLabelSet& Labels() { return *connection->Object().Context().labelSet; }
    size_t ReadsOf(DWORD label) const
    {
        size_t n = 0;
        for (const auto& call : host.CallsNamed("GetLabelValue32"))
            n += call.numbers[0] == label;
        return n;
    }

    FakeHost host;
    std::unique_ptr<DDRConnection> connection;
    std::unique_ptr<qxBusSampleReader<qxDDRBusSample::COUNT>> reader;
};

TEST_F(BusSampleReads, CapturedWordsAreReadOncePerStateUntilCleared)
{
    qxDDRBusSample sample;
    ASSERT_TRUE(reader->ReadSample(sample, -2));
    ASSERT_TRUE(reader->ReadSample(sample, -2));
    EXPECT_EQ(sample[qxDDRBusSample::ADDR], 0x100u);
    EXPECT_EQ(sample[qxDDRBusSample::W_DATA_LS], 0x400u);
    EXPECT_EQ(sample[qxDDRBusSample::STAT], 0x600u);
    uint32_t stat = 0;
    ASSERT_TRUE(reader->ReadLabelValue(stat, Labels().GetStatLabel(), -2));
    EXPECT_EQ(stat, 0x600u);
    const size_t once[] = {1, 1, 1, 2, 2, 1}; // the write data, which only the text shows, is not kept
    for (DWORD label = 1; label <= 6; ++label)
        EXPECT_EQ(ReadsOf(label), once[label - 1]) << label;
    reader->Clear();
    ASSERT_TRUE(reader->ReadSample(sample, -2));
    EXPECT_EQ(ReadsOf(1), 2u) << "cleared: read again";
}

// A sample that cannot be read whole is no new look at the state: the Cycle Type cache stays,
// and the word that failed is not kept.
TEST_F(BusSampleReads, AFailedReadEndsTheSampleAndKeepsTheCycleTypeCache)
{
    ASSERT_TRUE(Labels().SetRead(-2));
    host.calls.clear();
    host.refuseCall["GetLabelValue32"] = 2; // R_DATA_LS
    qxDDRBusSample sample;
    EXPECT_FALSE(reader->ReadSample(sample, -2));
    EXPECT_EQ(host.Count("GetLabelValue32"), 2u) << "nothing read after the failure";
    EXPECT_TRUE(Labels().IsRead(-2));
    EXPECT_EQ(host.Count("GetLabelValue32"), 2u) << "Cycle Type from the cache";

    host.refuseCall.clear();
    host.calls.clear();
    ASSERT_TRUE(reader->ReadSample(sample, -2));
    EXPECT_EQ(ReadsOf(1), 0u) << "ADDR was kept";
    EXPECT_EQ(ReadsOf(2), 1u) << "the failed word was not";
    EXPECT_TRUE(Labels().IsRead(-2));
    EXPECT_EQ(ReadsOf(Labels().GetCycleTypeLabel()), 1u)
        << "a whole sample starts the Cycle Type cache afresh";
}
} // namespace
