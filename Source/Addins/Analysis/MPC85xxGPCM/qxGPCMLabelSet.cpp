#include "qxGPCMLabelSet.h"
#include "CLocalBusInverseAssembler.h"

namespace
{
enum
{
    ADDR,
    DATA,
    STAT,
    SOFTWARE_ADDRESS,
    MNEMONIC,
    CYCLE_TYPE,
    LABEL_COUNT
};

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
    {u"Software Address",
     false,
     {},
     2,
     7,
     u"Could not create 'Software Address' label",
     nullptr,
     u"SoftAddrLabelHandle"},
    {u"Motorola Power QUICC III Inverse Assembly",
     false,
     {},
     5,
     6,
     u"Could not create 'Motorola Power QUICC III Inverse Assembly' label",
     nullptr,
     u"MnemLabelHandle"},
    {u"Cycle Type", false, {}, 2, 7, u"Could not create 'Cycle Type' label", nullptr, u"TagLabelHandle"},
};
constexpr DWORD kMultiplexedAddressChannels = 5;
constexpr DWORD kPlainAddressChannels = 32;
} // namespace

class qxGPCMLabelSetImpl
{
public:
    explicit qxGPCMLabelSetImpl(CLocalBusInverseAssembler* addIn) : addIn(addIn), cycleType(*addIn) {}

    CLocalBusInverseAssembler* addIn;
    DWORD handles[LABEL_COUNT] = {};
    qxCycleTypeCache cycleType;
};

qxGPCMLabelSet::qxGPCMLabelSet(CLocalBusInverseAssembler* addIn)
    : m_impl(std::make_unique<qxGPCMLabelSetImpl>(addIn))
{
}

qxGPCMLabelSet::~qxGPCMLabelSet()
{
    qxReleaseLabelHandles(*m_impl->addIn, kLabels, m_impl->handles);
    m_impl->cycleType.Reset();
}

bool qxGPCMLabelSet::Attach()
{
    DWORD channels[LABEL_COUNT] = {};
    bool ok = qxAttachLabels(*m_impl->addIn, kLabels, m_impl->handles, channels);
    if (channels[ADDR] == kMultiplexedAddressChannels || channels[ADDR] == kPlainAddressChannels)
        MuxMode = channels[ADDR] == kMultiplexedAddressChannels;
    m_impl->cycleType.SetLabel(m_impl->handles[CYCLE_TYPE]);
    return ok;
}

bool qxGPCMLabelSet::SaveHandles()
{
    qxSaveLabelHandles(*m_impl->addIn, kLabels, m_impl->handles);
    m_impl->addIn->SetNamedBool(u"MuxMode", MuxMode);
    return true;
}

bool qxGPCMLabelSet::RestoreHandles()
{
    bool ok = qxRestoreLabelHandles(*m_impl->addIn, kLabels, m_impl->handles);
    m_impl->cycleType.SetLabel(m_impl->handles[CYCLE_TYPE]);
    if (!ok)
        return false;
    return m_impl->addIn->GetNamedBool(u"MuxMode", MuxMode);
}

DWORD qxGPCMLabelSet::GetAddrLabel() const
{
    return m_impl->handles[ADDR];
}
DWORD qxGPCMLabelSet::GetDataLabel() const
{
    return m_impl->handles[DATA];
}
DWORD qxGPCMLabelSet::GetStatLabel() const
{
    return m_impl->handles[STAT];
}
DWORD qxGPCMLabelSet::GetSoftwareAddressLabel() const
{
    return m_impl->handles[SOFTWARE_ADDRESS];
}
DWORD qxGPCMLabelSet::GetMnemonicLabel() const
{
    return m_impl->handles[MNEMONIC];
}
DWORD qxGPCMLabelSet::GetCycleTypeLabel() const
{
    return m_impl->handles[CYCLE_TYPE];
}

void qxGPCMLabelSet::ResetCache()
{
    m_impl->cycleType.Reset();
}

bool qxGPCMLabelSet::TestCycleTypeBit(const int32_t& stateOffset, const int8_t& bit)
{
    return m_impl->cycleType.TestBit(stateOffset, bit);
}

bool qxGPCMLabelSet::SetCycleTypeBit(const int32_t& stateOffset, const int8_t& bit)
{
    return m_impl->cycleType.SetBit(stateOffset, bit);
}

bool qxGPCMLabelSet::GetCachedCycleType(uint32_t& value, const int32_t& stateOffset)
{
    return m_impl->cycleType.GetCached(value, stateOffset);
}

bool qxGPCMLabelSet::SetCachedCycleType(const uint32_t& value, const int32_t& stateOffset)
{
    m_impl->cycleType.SetCached(value, stateOffset);
    return true;
}
