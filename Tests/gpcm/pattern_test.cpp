// The local-bus decoder's search for a state by its STAT and a bit pattern of its DATA.
#include "GPCMTestHost.h"

namespace
{
using qxtest::FakeHost;
using qxtest::GPCMConnection;

TEST(GPCMBitPattern, DigitsAndDontCaresMostSignificantFirst)
{
    struct Case
    {
        const char16_t* pattern;
        bool ok;
        uint32_t care, value;
    };
    const Case cases[] = {
        {u"", true, 0, 0},
        {u"10Xx", true, 0xC, 0x8},
        {u"1XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX0", true, 0x80000001, 0x80000000},
        {u"1XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX01", false, 0, 0}, // 33 digits
        {u"102", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        uint32_t care = 0, value = 0;
        EXPECT_EQ(qxGPCMBusDecoder::ParseBitPattern(CString(c.pattern), care, value), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(care, c.care);
            EXPECT_EQ(value, c.value);
        }
    }
}

class GPCMStatePattern : public ::testing::Test
{
protected:
    GPCMStatePattern()
    {
        qxtest::OfferGPCMLabels(host);
        connection = std::make_unique<GPCMConnection>(host);
        // Handles 1 to 3: ADDR, DATA, STAT. Every state of -1 to -6 has STAT bit 8 set; -2 is a
        // candidate the search passes over (ADDR bit 0, STAT bits 5..4 = 2).
        const uint32_t data[] = {0x10, 0x21, 0x30, 0x41, 0x50, 0x61};
        for (int32_t offset = -1; offset >= -6; --offset)
        {
            host.values[{1, offset, 0}] = offset == -2 ? 1 : 0;
            host.values[{2, offset, 0}] = data[-offset - 1];
            host.values[{3, offset, 0}] = 0x100 | (offset == -2 ? 0x20 : 0);
        }
        host.values[{3, -3, 0}] = 0; // bit 8 clear: not looked at
    }
    qxGPCMBusDecoder& Decoder() { return *connection->Object().Context().busDecoder; }

    FakeHost host;
    std::unique_ptr<GPCMConnection> connection;
};

TEST_F(GPCMStatePattern, FindsTheFirstStateThatMatches)
{
    struct Case
    {
        int32_t start, stride;
        uint32_t count;
        const char16_t* pattern;
        int32_t found;
    };
    const Case cases[] = {
        {-1, -1, 6, u"", -1},   {-2, -1, 6, u"", -4}, // -2 a candidate, -3 without bit 8
        {-1, -1, 6, u"1", -4},                        // DATA bit 0 set: -2 passed over, -4 the first
        {-6, 1, 6, u"1", -6},                         // forwards
        {-1, -2, 3, u"1", 0},                         // -1, -3, -5: none odd
        {-1, -1, 6, u"111", 0},                       // none
        {-1, -1, 0, u"", 0},                          // no states
    };
    for (const Case& c : cases)
    {
        int32_t at = 99;
        qxGPCMBusSample sample;
        EXPECT_TRUE(Decoder().FindStatePattern(c.start, c.stride, c.count, CString(c.pattern), at, sample));
        EXPECT_EQ(at, c.found) << c.start << " " << c.stride << " " << std::u16string(c.pattern).size();
        if (c.found != 0)
        {
            EXPECT_EQ(sample[qxGPCMBusSample::DATA], (host.values[{2, c.found, 0}]));
        }
    }
}

TEST_F(GPCMStatePattern, ABadPatternOrAFailedReadFails)
{
    int32_t at = 0;
    qxGPCMBusSample sample;
    EXPECT_FALSE(Decoder().FindStatePattern(-1, -1, 6, CString(u"1Z"), at, sample));
    EXPECT_EQ(host.Count("GetLabelValue32"), 0u) << "nothing read for a bad pattern";
    host.refuseCall["GetLabelValue32"] = 1;
    EXPECT_FALSE(Decoder().FindStatePattern(-1, -1, 6, CString(u""), at, sample));
}
} // namespace
