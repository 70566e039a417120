// The base classes' per-state label values: read from the host once per state offset while a
// state is decoded, every write still sent, and never an answer the host would not give.
#include "ConnectedAddIn.h"

#include <gtest/gtest.h>

namespace
{
using qxtest::g_log;

constexpr DWORD kTag = 7;
constexpr DWORD kOther = 8;
const DWORD kKept[] = {kTag};

// A connected add-in whose host holds a few values of the kept label and of another one.
class StateValues : public qxtest::ConnectedAddIn
{
protected:
    void SetUp() override
    {
        ConnectedAddIn::SetUp();
        if (HasFatalFailure())
            return;
        host->values[{kTag, 0, 0}] = 0x5;
        host->values[{kTag, -1, 0}] = 0x6;
        host->values[{kTag, 0, 1}] = 0x7;
        host->values[{kOther, 0, 0}] = 0x8;
    }
    // Reads through form (b), the one that is kept; the host's read calls so far.
    uint32_t Read(DWORD label, LONG offset, DWORD line = 0)
    {
        uint32_t value = 0;
        EXPECT_TRUE(addIn->GetLabelValue32(label, value, offset, line));
        return value;
    }
    size_t HostReads() const { return host->Count("GetLabelValue32"); }
};

TEST_P(StateValues, KeptCellsAreReadOncePerStateAndOthersEveryTime)
{
    struct Case
    {
        const char* what;
        DWORD label;
        LONG offset;
        DWORD line;
        size_t hostReads; // of three reads
    };
    const Case cases[] = {
        {"kept label, state 0", kTag, 0, 0, 1},
        {"kept label, an earlier state", kTag, -1, 0, 1},
        {"kept label, the last offset kept", kTag, -31, 0, 1},
        {"beyond the offsets kept", kTag, -32, 0, 3},
        {"a later state", kTag, 1, 0, 3},
        {"a further line", kTag, 0, 1, 3},
        {"another label", kOther, 0, 0, 3},
    };
    for (const Case& c : cases)
    {
        addIn->BeginStateValues(kKept);
        host->calls.clear();
        const uint32_t first = Read(c.label, c.offset, c.line);
        EXPECT_EQ(Read(c.label, c.offset, c.line), first) << c.what;
        EXPECT_EQ(Read(c.label, c.offset, c.line), first) << c.what;
        EXPECT_EQ(HostReads(), c.hostReads) << c.what;
        addIn->EndStateValues();
    }
    EXPECT_EQ(Read(kTag, 0), 0x5u);
}

TEST_P(StateValues, NothingIsKeptOutsideAStateOrIntoTheNext)
{
    Read(kTag, 0);
    Read(kTag, 0);
    EXPECT_EQ(HostReads(), 2u) << "no state being decoded";

    addIn->BeginStateValues(kKept);
    EXPECT_EQ(Read(kTag, 0), 0x5u);
    addIn->EndStateValues();
    // The host moves on: offset 0 is another state now.
    host->values[{kTag, 0, 0}] = 0x55;
    addIn->BeginStateValues(kKept);
    host->calls.clear();
    EXPECT_EQ(Read(kTag, 0), 0x55u);
    EXPECT_EQ(HostReads(), 1u);
    addIn->EndStateValues();
}

// Every write reaches the host; what is kept afterwards is what the host holds.
TEST_P(StateValues, WritesGoThroughAndKeepWhatTheHostTook)
{
    addIn->BeginStateValues(kKept);
    EXPECT_EQ(Read(kTag, 0), 0x5u);

    EXPECT_TRUE(addIn->SetLabelValue32(kTag, uint32_t(0x10), 0, 0));
    EXPECT_EQ(Read(kTag, 0), 0x10u);
    EXPECT_TRUE(addIn->SetLabelValue32(kTag, int32_t(-2), 0, 0)) << "form (a), either interface";
    EXPECT_EQ(Read(kTag, 0), 0xFFFFFFFEu);
    EXPECT_EQ(HostReads(), 1u) << "both writes kept";

    EXPECT_TRUE(addIn->SetLabelValue16(kTag, uint16_t(0x3), 0, 0));
    EXPECT_EQ(Read(kTag, 0), 0x3u);
    EXPECT_EQ(HostReads(), 2u) << "another width: read again";
    EXPECT_TRUE(addIn->SetLabelValue64(kTag, int64_t(0x4), 0, 0));
    EXPECT_EQ(Read(kTag, 0), 0x4u);
    EXPECT_EQ(HostReads(), 3u);

    // A write the host refuses leaves whatever the host holds (this one keeps it anyway).
    host->refuseCall["SetLabelValue32"] = host->Count("SetLabelValue32") + 1;
    EXPECT_FALSE(addIn->SetLabelValue32(kTag, uint32_t(0x20), 0, 0));
    host->refuseCall.clear();
    EXPECT_EQ(Read(kTag, 0), 0x20u);
    EXPECT_EQ(HostReads(), 4u) << "a refused write: read again";

    EXPECT_EQ(host->Count("SetLabelValue32"), 3u);
    EXPECT_EQ(host->Count("SetLabelValue16") + host->Count("SetLabelValue64"), 2u);
    addIn->EndStateValues();
}

// A value is kept only from a read the host answered.
TEST_P(StateValues, OnlyTheHostsAnswersAreKept)
{
    addIn->BeginStateValues(kKept);
    host->Fail(1, 17); // IqxAnalysisSystem's GetLabelValue32
    EXPECT_TRUE(addIn->SetLabelValue32(kTag, uint32_t(0x10), 0, 0));
    uint32_t value = 0;
    EXPECT_FALSE(addIn->GetLabelValue32(kTag, value, 0, 0)) << "a write alone keeps nothing";
    EXPECT_FALSE(addIn->GetLabelValue32(kTag, value, 0, 0)) << "nor does a failed read";
    host->hresults.clear();
    EXPECT_EQ(Read(kTag, 0), 0x10u);
    EXPECT_EQ(HostReads(), 3u);

    EXPECT_TRUE(addIn->ReleaseLabel(kTag));
    EXPECT_EQ(Read(kTag, 0), 0x10u);
    EXPECT_EQ(HostReads(), 4u) << "a label given back is read again";
    addIn->EndStateValues();
}

INSTANTIATE_TEST_SUITE_P(Host, StateValues, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WithSystem2" : "SystemOnly"; });
} // namespace
