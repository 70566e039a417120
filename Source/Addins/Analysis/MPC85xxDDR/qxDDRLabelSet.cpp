#include "qxDDRLabelSet.h"
#include "CMemoryBusInverseAssembler.h"

namespace
{
enum
{
    ADDR,
    R_DATA_LS,
    R_DATA_MS,
    W_DATA_LS,
    W_DATA_MS,
    STAT,
    SOFTWARE_ADDRESS,
    MNEMONIC,
    DDR_TAG,
    CYCLE_TYPE,
    LABEL_COUNT
};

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

class qxDDRLabelSetImpl
{
public:
    explicit qxDDRLabelSetImpl(CMemoryBusInverseAssembler* addIn) : addIn(addIn), cycleType(*addIn) {}

    CMemoryBusInverseAssembler* addIn;
    DWORD handles[LABEL_COUNT] = {};
    qxCycleTypeCache cycleType;
};

qxDDRLabelSet::qxDDRLabelSet(CMemoryBusInverseAssembler* addIn)
    : m_impl(std::make_unique<qxDDRLabelSetImpl>(addIn))
{
}

qxDDRLabelSet::~qxDDRLabelSet()
{
    qxReleaseLabelHandles(*m_impl->addIn, kLabels, m_impl->handles);
    m_impl->cycleType.Reset();
}

bool qxDDRLabelSet::Attach()
{
    bool ok = qxAttachLabels(*m_impl->addIn, kLabels, m_impl->handles);
    m_impl->cycleType.SetLabel(m_impl->handles[CYCLE_TYPE]);
    return ok;
}

bool qxDDRLabelSet::SaveHandles()
{
    qxSaveLabelHandles(*m_impl->addIn, kLabels, m_impl->handles);
    return true;
}

bool qxDDRLabelSet::RestoreHandles()
{
    bool ok = qxRestoreLabelHandles(*m_impl->addIn, kLabels, m_impl->handles);
    m_impl->cycleType.SetLabel(m_impl->handles[CYCLE_TYPE]);
    return ok;
}

DWORD qxDDRLabelSet::GetAddrLabel() const
{
    return m_impl->handles[ADDR];
}
DWORD qxDDRLabelSet::GetReadDataLSLabel() const
{
    return m_impl->handles[R_DATA_LS];
}
DWORD qxDDRLabelSet::GetReadDataMSLabel() const
{
    return m_impl->handles[R_DATA_MS];
}
DWORD qxDDRLabelSet::GetWriteDataLSLabel() const
{
    return m_impl->handles[W_DATA_LS];
}
DWORD qxDDRLabelSet::GetWriteDataMSLabel() const
{
    return m_impl->handles[W_DATA_MS];
}
DWORD qxDDRLabelSet::GetStatLabel() const
{
    return m_impl->handles[STAT];
}
DWORD qxDDRLabelSet::GetSoftwareAddressLabel() const
{
    return m_impl->handles[SOFTWARE_ADDRESS];
}
DWORD qxDDRLabelSet::GetMnemonicLabel() const
{
    return m_impl->handles[MNEMONIC];
}
DWORD qxDDRLabelSet::GetTagLabel() const
{
    return m_impl->handles[DDR_TAG];
}
DWORD qxDDRLabelSet::GetCycleTypeLabel() const
{
    return m_impl->handles[CYCLE_TYPE];
}

bool qxDDRLabelSet::TestTagBit(const int32_t& stateOffset, const int8_t& bit)
{
    uint32_t value = 0;
    if (!m_impl->addIn->GetLabelValue32(m_impl->handles[DDR_TAG], value, stateOffset, 0))
        return false;
    return ((value >> (bit & 31)) & 1) != 0;
}

bool qxDDRLabelSet::SetTagBit(const int32_t& stateOffset, const int8_t& bit)
{
    uint32_t value = 0;
    if (!m_impl->addIn->GetLabelValue32(m_impl->handles[DDR_TAG], value, stateOffset, 0))
        return false;
    value |= 1u << (bit & 31);
    return m_impl->addIn->SetLabelValue32(m_impl->handles[DDR_TAG], value, stateOffset, 0);
}

void qxDDRLabelSet::ResetCaches()
{
    m_impl->cycleType.Reset();
}

bool qxDDRLabelSet::TestCycleTypeBit(const int32_t& stateOffset, const int8_t& bit)
{
    return m_impl->cycleType.TestBit(stateOffset, bit);
}

bool qxDDRLabelSet::SetCycleTypeBit(const int32_t& stateOffset, const int8_t& bit)
{
    return m_impl->cycleType.SetBit(stateOffset, bit);
}

void qxDDRLabelSet::Mark(const int32_t& stateOffset, int8_t bit)
{
    if (m_impl->addIn->IsSecondWord())
        SetCycleTypeBit(0, static_cast<int8_t>(bit + CYCLE_SECOND_WORD));
    else
        SetCycleTypeBit(stateOffset, bit);
}

bool qxDDRLabelSet::GetCachedCycleType(uint32_t& value, const int32_t& stateOffset)
{
    return m_impl->cycleType.GetCached(value, stateOffset);
}

bool qxDDRLabelSet::SetCachedCycleType(const uint32_t& value, const int32_t& stateOffset)
{
    m_impl->cycleType.SetCached(value, stateOffset);
    return true;
}

bool qxDDRLabelSet::ClearTag()
{
    return m_impl->addIn->SetLabelValue32(m_impl->handles[DDR_TAG], uint32_t(0), 0, 0);
}

bool qxDDRLabelSet::ClearCycleType()
{
    if (!m_impl->addIn->SetLabelValue32(m_impl->handles[CYCLE_TYPE], uint32_t(0), 0, 0))
        return false;
    m_impl->cycleType.SetCached(0, 0);
    return true;
}

bool qxDDRLabelSet::QuerySoftwareAddressLabel(CString& text, const int32_t& value)
{
    return m_impl->addIn->Method10(m_impl->handles[SOFTWARE_ADDRESS], 0,
                                   static_cast<ULONGLONG>(static_cast<int64_t>(value)), ~0ull, ~0ull << 24,
                                   text);
}
