/*
 * Defines the add-in's label table and the label operations that are not inline. The rows of
 * kLabels stand in the order of the Row enum, because a row's enum value is also the index of its
 * handle. The constructor hands the table to the base class; the other methods then pick a handle
 * by row and reach the label's value through the add-in.
 */
#include "qxDDRLabelSet.h"
#include "CMemoryBusInverseAssembler.h"

namespace
{
using enum qxDDRLabelSet::Row;

// Texts as users' setups and documentation know them, odd blanks and names included.
constexpr qxLabelSpec kLabels[LABEL_COUNT] = {
    {u"ADDR",
     true,
     {14, 32},
     0,
     0,
     u"Could not attach to 'ADDR' label",
     u"Incorrect channel count in 'ADDR' label; expecting 14",
     u"AddrLabelHandle"},
    {u"R_DATA_LS",
     true,
     {32},
     0,
     0,
     u"Could not attach to 'R_DATA_LS' label",
     u"Incorrect channel count  in 'R_DATA_LS' label; expecting 32",
     u"Data0LabelHandle"},
    {u"R_DATA_MS",
     true,
     {32},
     0,
     0,
     u"Could not attach to 'R_DATA_MS' label",
     u"Incorrect channel count  in 'R_DATA_MS' label; expecting 32",
     u"Data1LabelHandle"},
    {u"W_DATA_LS",
     true,
     {32},
     0,
     0,
     u"Could not attach to 'W_DATA_LS' label",
     u"Incorrect channel count  in 'W_DATA_LS' label; expecting 32",
     u"WriteData0LabelHandle"},
    {u"W_DATA_MS",
     true,
     {32},
     0,
     0,
     u"Could not attach to 'W_DATA_MS' label",
     u"Incorrect channel count  in 'W_DATA_MS' label; expecting 32",
     u"WriteData1LabelHandle"},
    {u"STAT",
     true,
     {19, 25, 32},
     0,
     0,
     u"Could not attach to 'STAT' label",
     u"Incorrect channel count in 'STAT' label; expecting 19 or 25",
     u"StatLabelHandle"},
    kSoftwareAddressLabel,
    kMnemonicLabel,
    {u"DDR_TAG", false, {}, 2, 7, u"Could not create 'DDR Cycle Type' label", nullptr, u"TagLabelHandle"},
    {u"Cycle Type",
     false,
     {},
     2,
     7,
     u"Could not create 'Data Cycle Type' label",
     nullptr,
     u"DataTagLabelHandle"},
};
} // namespace

// Each entry pairs a label row with a sample word because the two enums differ in order: STAT is
// row 5 but word 3, W_DATA_LS row 3 but word 4.
const qxSampleLabel qxDDRLabelSet::kSampleLabels[qxDDRBusSample::COUNT] = {
    {ADDR, qxDDRBusSample::ADDR, true},
    {R_DATA_LS, qxDDRBusSample::R_DATA_LS, true},
    {R_DATA_MS, qxDDRBusSample::R_DATA_MS, true},
    {W_DATA_LS, qxDDRBusSample::W_DATA_LS, false},
    {W_DATA_MS, qxDDRBusSample::W_DATA_MS, false},
    {STAT, qxDDRBusSample::STAT, true},
};

qxDDRLabelSet::qxDDRLabelSet(CMemoryBusInverseAssembler* addIn)
    : qxAnalysisLabelSet(*addIn, kLabels, CYCLE_TYPE), m_addIn(*addIn)
{
}

std::span<const DWORD> qxDDRLabelSet::StateValueLabels() const
{
    // The span covers two neighbouring handles, so a new row between them has to stop the build.
    static_assert(CYCLE_TYPE == DDR_TAG + 1, "the two rows side by side");
    return {Handles() + DDR_TAG, 2};
}

void qxDDRLabelSet::Mark(int32_t stateOffset, int8_t bit)
{
    if (m_addIn.IsSecondWord())
        SetCycleTypeBit(0, static_cast<int8_t>(bit + CYCLE_SECOND_WORD));
    else
        SetCycleTypeBit(stateOffset, bit);
}

bool qxDDRLabelSet::ClearTag()
{
    // Zeroes the whole word of the current state, carried burst bits and open row included;
    // whatever must survive has to be written again afterwards.
    return m_addIn.SetLabelValue32(Handle(DDR_TAG), uint32_t(0), 0, 0);
}

bool qxDDRLabelSet::ClearCycleType()
{
    if (!m_addIn.SetLabelValue32(Handle(CYCLE_TYPE), uint32_t(0), 0, 0))
        return false;
    // The cache follows only once the write has succeeded, so a failure leaves the cached value as
    // it was.
    SetCachedCycleType(0, 0);
    return true;
}

bool qxDDRLabelSet::QuerySoftwareAddressLabel(CString& text, int32_t value)
{
    // The value is widened with its sign: 0x80000000 is passed as 0xFFFFFFFF80000000.
    return m_addIn.Method10(Handle(SOFTWARE_ADDRESS), 0, static_cast<ULONGLONG>(static_cast<int64_t>(value)),
                            ~0ull, ~0ull << 24, text);
}
