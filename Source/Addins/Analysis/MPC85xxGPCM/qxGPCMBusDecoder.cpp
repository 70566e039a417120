#include "qxGPCMBusDecoder.h"
#include "CLocalBusInverseAssembler.h"

#include <qxAnalysisDecodeText.h>
#include <qxAnalysisUtilities.h>

namespace
{
struct CachedLabels
{
    struct Value
    {
        bool valid = false;
        uint32_t value = 0;
    };
    Value addr, data, stat;
};

bool IsWrite(uint32_t stat)
{
    return GetBitField(stat, qxGPCMStat::WRITE_LANES_HIGH, qxGPCMStat::WRITE_LANES_LOW) != 0xF;
}

bool IsRead(uint32_t stat)
{
    return !TestBit(stat, qxGPCMStat::WRITE_NOT_READ);
}

} // namespace

class qxGPCMBusDecoderImpl
{
public:
    qxGPCMBusDecoderImpl(CLocalBusInverseAssembler* addIn, qxGPCMProperties* settings,
                         qxGPCMLabelSet* labelSet)
        : addIn(addIn), settings(settings), labelSet(labelSet)
    {
    }

    CLocalBusInverseAssembler* addIn;
    qxGPCMProperties* settings;
    qxGPCMLabelSet* labelSet;
    qxStateOffsetMap<CachedLabels> cache;

    CachedLabels::Value* Slot(const DWORD& label, const int32_t& stateOffset)
    {
        CachedLabels& entry = cache[stateOffset];
        if (label == labelSet->GetAddrLabel())
            return &entry.addr;
        if (label == labelSet->GetDataLabel())
            return &entry.data;
        if (label == labelSet->GetStatLabel())
            return &entry.stat;
        return nullptr;
    }
    // The searches go back to state -(BackState - 1); the bound in 64 bits so that no BackState wraps it.
    int64_t SearchLimit() const { return -static_cast<int64_t>(settings->GetBackState()); }
};

qxGPCMBusDecoder::qxGPCMBusDecoder(CLocalBusInverseAssembler* addIn, qxGPCMLabelSet* labelSet,
                                   qxGPCMProperties* settings)
    : m_impl(std::make_unique<qxGPCMBusDecoderImpl>(addIn, settings, labelSet))
{
}

qxGPCMBusDecoder::~qxGPCMBusDecoder() = default;

void qxGPCMBusDecoder::ClearCache()
{
    m_impl->cache.Clear();
}

bool qxGPCMBusDecoder::GetCachedValue(uint32_t& value, const DWORD& label, const int32_t& stateOffset)
{
    CachedLabels::Value* slot = m_impl->Slot(label, stateOffset);
    if (!slot || !slot->valid)
        return false;
    value = slot->value;
    return true;
}

void qxGPCMBusDecoder::SetCachedValue(const uint32_t& value, const DWORD& label, const int32_t& stateOffset)
{
    if (CachedLabels::Value* slot = m_impl->Slot(label, stateOffset))
        *slot = {true, value};
}

bool qxGPCMBusDecoder::ReadLabelValue(uint32_t& value, const DWORD& label, const int32_t& stateOffset)
{
    if (GetCachedValue(value, label, stateOffset))
        return true;
    uint32_t read = 0;
    if (!m_impl->addIn->GetLabelValue32(label, read, stateOffset, 0))
        return false;
    value = read;
    SetCachedValue(read, label, stateOffset);
    return true;
}

bool qxGPCMBusDecoder::ReadSample(qxGPCMBusSample& sample, const int32_t& stateOffset)
{
    qxGPCMLabelSet& labels = *m_impl->labelSet;
    if (!ReadLabelValue(sample[qxGPCMBusSample::ADDR], labels.GetAddrLabel(), stateOffset) ||
        !ReadLabelValue(sample[qxGPCMBusSample::DATA], labels.GetDataLabel(), stateOffset) ||
        !ReadLabelValue(sample[qxGPCMBusSample::STAT], labels.GetStatLabel(), stateOffset))
        return false;
    labels.ResetCache();
    return true;
}

bool qxGPCMBusDecoder::SearchAddressPhase(const uint32_t& lowAddressBits)
{
    const int64_t limit = m_impl->SearchLimit();
    qxGPCMBusSample earlier;
    for (int64_t o = -1; o > limit && o >= INT32_MIN; --o)
    {
        if (!ReadSample(earlier, static_cast<int32_t>(o)))
            return false;
        if (TestBit(earlier[qxGPCMBusSample::STAT], qxGPCMStat::ADDRESS_PHASE))
        {
            CurrentBusAddress = (earlier[qxGPCMBusSample::ADDR] & ~0x1Fu) | lowAddressBits;
            return true;
        }
    }
    return false;
}

bool qxGPCMBusDecoder::AssembleOpcode(const DWORD& widthCode, qxGPCMBusSample& sample)
{
    qxGPCMLabelSet& labels = *m_impl->labelSet;
    CLocalBusInverseAssembler& addIn = *m_impl->addIn;
    if (widthCode == GPCM_WIDTH_32)
    {
        labels.SetInstruction(0);
        return true;
    }
    const uint32_t a = CurrentBusAddress;
    bool completes =
        (widthCode == GPCM_WIDTH_8 && (a & 3) == 3) || (widthCode == GPCM_WIDTH_16 && (a & 2) != 0);
    if (!completes)
    {
        labels.SetInstructionExtension(0);
        addIn.AppendOutput(u"  instruction extension");
        return true;
    }
    const uint32_t current = sample[qxGPCMBusSample::DATA];
    uint32_t opcode = 0;
    int beats = 0;
    const int64_t limit = m_impl->SearchLimit();
    for (int64_t o64 = -1; o64 > limit && o64 >= INT32_MIN; --o64)
    {
        int32_t o = static_cast<int32_t>(o64);
        uint32_t marks = 0;
        uint32_t stat = 0;
        addIn.GetLabelValue32(labels.GetCycleTypeLabel(), marks, o, 0);
        // STAT reads in every captured state: a failed read is before the capture's start, and so
        // is everything further back. Going on would spin for up to BackState reads.
        if (!ReadLabelValue(stat, labels.GetStatLabel(), o))
            break;
        bool beat = ((marks & 1) && (marks & (1u << GPCM_CYCLE_INSTRUCTION_EXTENSION))) ||
                    TestBit(stat, qxGPCMStat::TRANSFER);
        if (!beat)
            continue;
        uint32_t data = 0;
        ReadLabelValue(data, labels.GetDataLabel(), o);
        bool complete = false;
        if (widthCode == GPCM_WIDTH_16)
        {
            opcode = (data & 0xFFFF0000u) | (current >> 16);
            complete = true;
        }
        else
        {
            if (beats == 0)
                opcode = (current >> 24) | ((data >> 24) << 8);
            else if (beats == 1)
                opcode |= (data >> 24) << 16;
            else
            {
                opcode |= (data >> 24) << 24;
                complete = true;
            }
        }
        ++beats;
        if (complete)
        {
            CurrentBusAddress &= ~3u;
            labels.SetInstruction(0);
            sample[qxGPCMBusSample::DATA] = opcode;
            return true;
        }
    }
    return false;
}

void qxGPCMBusDecoder::FormatValue(const DWORD& widthCode, const qxGPCMBusSample& sample)
{
    uint32_t data = sample[qxGPCMBusSample::DATA];
    if (widthCode == GPCM_WIDTH_8)
        m_impl->addIn->AppendOutputDigits(u"byte  0x", data & 0xFF, 2);
    else if (widthCode == GPCM_WIDTH_16)
        m_impl->addIn->AppendOutputDigits(u"half word  0x", data & 0xFFFF, 4);
    else
        m_impl->addIn->AppendOutputDigits(u"word  0x", data, 8);
}

uint32_t qxGPCMBusDecoder::GetChipSelect(const uint32_t& stat) const
{
    uint32_t enabled = 0;
    for (int8_t cs = 0; cs < GPCM_CHIP_SELECTS; ++cs)
        enabled |= m_impl->settings->GetBankEnabled(cs) ? 1u << cs : 0;
    uint32_t selected = enabled & ~(stat >> qxGPCMStat::CHIP_SELECT_LOW) & 0xFF;
    if (selected == 0 || (selected & (selected - 1)) != 0)
        return 0;
    return static_cast<uint32_t>(__builtin_ctz(selected));
}

void qxGPCMBusDecoder::ClassifyAccess(const uint32_t& stat)
{
    if (TestBit(stat, qxGPCMStat::DATA_A) && TestBit(stat, qxGPCMStat::DATA_B))
        m_impl->labelSet->SetData(0);
}

bool qxGPCMBusDecoder::Decode(qxGPCMBusSample& sample)
{
    qxGPCMLabelSet& labels = *m_impl->labelSet;
    CLocalBusInverseAssembler& addIn = *m_impl->addIn;
    if (!ReadSample(sample, 0))
        return false;
    const DWORD softwareAddress = labels.GetSoftwareAddressLabel();
    addIn.SetLabelValueValid(softwareAddress, false, 0, 0);
    addIn.SetLabelValueWidth(softwareAddress, 0, 0, 0);
    const uint32_t s = sample[qxGPCMBusSample::STAT];
    bool found = true;

    if (GetBitField(s, qxGPCMStat::CHIP_SELECT_HIGH, qxGPCMStat::CHIP_SELECT_LOW) == 0xFF ||
        (IsRead(s) && IsWrite(s)))
    {
        labels.SetIdle(0);
        addIn.AppendOutput(u"  idle");
        return true;
    }
    // Neither a transfer nor a termination: a wait continues one, anything else is idle.
    auto waitOrIdle = [&]
    {
        uint32_t previous = 0;
        addIn.GetLabelValue32(labels.GetCycleTypeLabel(), previous, -1, 0);
        if (previous & (1u << GPCM_CYCLE_WAIT))
        {
            labels.SetWait(0);
            addIn.AppendOutput(u"  wait");
        }
        else
        {
            labels.SetIdle(0);
            addIn.AppendOutput(u"  idle");
        }
    };
    const bool transfer = TestBit(s, qxGPCMStat::TRANSFER);
    const bool terminated = !TestBit(s, qxGPCMStat::NOT_EXTERNAL_TERMINATION);
    auto markDirection = [&]
    {
        if (IsRead(s))
            labels.SetRead(0);
        else if (IsWrite(s))
            labels.SetWrite(0);
    };
    if (!labels.MuxMode)
    {
        if (terminated)
        {
            labels.SetWait(0);
            addIn.AppendOutput(u"  external access termination");
        }
        else if (transfer)
        {
            CurrentBusAddress = sample[qxGPCMBusSample::ADDR];
            markDirection();
        }
        else
        {
            waitOrIdle();
        }
    }
    else
    {
        if (TestBit(s, qxGPCMStat::ADDRESS_PHASE))
        {
            labels.SetAddressOnly(0);
            addIn.AppendOutput(u"  address only");
        }
        else if (transfer)
        {
            found = SearchAddressPhase(sample[qxGPCMBusSample::ADDR] & 0x1F);
            if (found)
                markDirection();
        }
        else if (terminated)
        {
            labels.SetWait(0);
        }
        else
        {
            waitOrIdle();
        }
    }
    if (!transfer)
        return true;
    if (!found)
    {
        addIn.AppendOutput(kSearchLimitText);
        return true;
    }
    ClassifyAccess(s);
    const DWORD width = m_impl->settings->GetMemWidth(static_cast<int8_t>(GetChipSelect(s)));
    if (labels.IsWrite(0))
    {
        addIn.AppendOutput(u"  mem write ");
        FormatValue(width, sample);
    }
    else if (labels.IsRead(0) && labels.IsData(0))
    {
        addIn.AppendOutput(u"  mem read ");
        FormatValue(width, sample);
    }
    else if (labels.IsRead(0))
    {
        found = AssembleOpcode(width, sample);
    }
    if (found)
    {
        addIn.SetLabelValueValid(softwareAddress, true, 0, 0);
        addIn.SetLabelValueWidth(softwareAddress, 32, 0, 0);
        addIn.SetLabelValue32(softwareAddress, static_cast<int32_t>(CurrentBusAddress), 0, 0);
    }
    else
    {
        addIn.AppendOutput(kSearchLimitText);
    }
    return true;
}

bool qxGPCMBusDecoder::IsPatternCandidate(const qxGPCMBusSample& sample)
{
    uint32_t addr = sample[qxGPCMBusSample::ADDR];
    uint32_t stat = sample[qxGPCMBusSample::STAT];
    uint32_t kind = GetBitField(stat, 5, 4);
    return ((addr & 1) && kind == 2) || (!(stat & 4) && !(addr & 1) && kind == 1);
}

bool qxGPCMBusDecoder::ParseBitPattern(const CString& pattern, uint32_t& careMask, uint32_t& value)
{
    if (pattern.GetLength() > 32)
        return false;
    careMask = 0;
    value = 0;
    for (int i = 0; i < pattern.GetLength(); ++i)
    {
        WCHAR ch = pattern.GetAt(i);
        careMask <<= 1;
        value <<= 1;
        if (ch == u'0' || ch == u'1')
        {
            careMask |= 1;
            value |= ch == u'1' ? 1 : 0;
        }
        else if (ch != u'X' && ch != u'x')
        {
            return false;
        }
    }
    return true;
}

bool qxGPCMBusDecoder::FindStatePattern(const int32_t& start, const int32_t& stride, const uint32_t& count,
                                        const CString& pattern, int32_t& foundOffset, qxGPCMBusSample& found)
{
    uint32_t careMask = 0;
    uint32_t value = 0;
    if (!pattern.IsEmpty() && !ParseBitPattern(pattern, careMask, value))
        return false;
    foundOffset = 0;
    int64_t offset = start;
    for (uint32_t i = 0; i < count; ++i, offset += stride)
    {
        if (offset < INT32_MIN || offset > INT32_MAX)
            break;
        qxGPCMBusSample sample;
        if (!ReadSample(sample, static_cast<int32_t>(offset)))
            return false;
        if (!TestBit(sample[qxGPCMBusSample::STAT], 8) || IsPatternCandidate(sample))
            continue;
        if (!pattern.IsEmpty() && (sample[qxGPCMBusSample::DATA] & careMask) != value)
            continue;
        foundOffset = static_cast<int32_t>(offset);
        found = sample;
        return true;
    }
    return true;
}
