/*
 * Gives the shared label base the local bus's six labels and works out from the ADDR label's width
 * whether the address is multiplexed. The constructor hands over the table, Attach learns the
 * width, and SaveHandles and RestoreHandles carry the resulting MuxMode along with the handles.
 * Table rows must stay in the order of the Row enum, which indexes both the handles and the
 * channel counts.
 */
#include "qxGPCMLabelSet.h"
#include "CLocalBusInverseAssembler.h"

namespace
{
using enum qxGPCMLabelSet::Row;

// Texts as users' setups know them, the odd names and blanks included.
constexpr qxLabelSpec kLabels[LABEL_COUNT] = {
    {u"ADDR",
     true,
     {32, 5},
     0,
     0,
     u"Could not attach to 'ADDR' label",
     u"Incorrect channel count in 'Address' label; expecting 32",
     u"AddrLabelHandle"},
    {u"DATA",
     true,
     {32},
     0,
     0,
     u"Could not attach to 'Data' label",
     u"Incorrect channel count  in 'Data' label; expecting 32 or 5",
     u"DataLabelHandle"},
    {u"STAT",
     true,
     {21, 32},
     0,
     0,
     u"Could not attach to 'Status' label",
     u"Incorrect channel count in 'Status' label; expecting 21",
     u"StatLabelHandle"},
    kSoftwareAddressLabel,
    kMnemonicLabel,
    {u"Cycle Type", false, {}, 2, 7, u"Could not create 'Cycle Type' label", nullptr, u"TagLabelHandle"},
};
constexpr DWORD kMultiplexedAddressChannels = 5;
constexpr DWORD kPlainAddressChannels = 32;
} // namespace

const qxSampleLabel qxGPCMLabelSet::kSampleLabels[qxGPCMBusSample::COUNT] = {
    {ADDR, qxGPCMBusSample::ADDR, true},
    {DATA, qxGPCMBusSample::DATA, true},
    {STAT, qxGPCMBusSample::STAT, true},
};

qxGPCMLabelSet::qxGPCMLabelSet(CLocalBusInverseAssembler* addIn)
    : qxAnalysisLabelSet(*addIn, kLabels, CYCLE_TYPE)
{
}

bool qxGPCMLabelSet::Attach()
{
    // Starts at zero so that a label whose count is not filled in matches neither width below.
    DWORD channels[LABEL_COUNT] = {};
    bool ok = qxAnalysisLabelSet::Attach(channels);
    // 5 channels set MuxMode and 32 clear it; with any other count the earlier value stays.
    if (channels[ADDR] == kMultiplexedAddressChannels || channels[ADDR] == kPlainAddressChannels)
        MuxMode = channels[ADDR] == kMultiplexedAddressChannels;
    return ok;
}

bool qxGPCMLabelSet::SaveHandles()
{
    qxAnalysisLabelSet::SaveHandles();
    AddIn().SetNamedBool(u"MuxMode", MuxMode);
    return true;
}

bool qxGPCMLabelSet::RestoreHandles()
{
    // When the handles cannot be restored, MuxMode is left as it was.
    if (!qxAnalysisLabelSet::RestoreHandles())
        return false;
    return AddIn().GetNamedBool(u"MuxMode", MuxMode);
}
