#include "qxDDRBusDecoder.h"
#include "CMemoryBusInverseAssembler.h"

#include <qxAnalysisUtilities.h>

namespace
{
constexpr uint32_t kCounterShift = 9;
constexpr uint32_t kCounterMask = 0x7u << kCounterShift;
constexpr uint32_t kRowKnown = 1u << DDR_TAG_ROW_KNOWN;
// A state's own bits: everything below the row tag but RowKnown.
constexpr uint32_t kOwnBits = 0xFEF;
constexpr uint32_t kRowTagKeyShift = 12;
constexpr uint32_t kRowShift = 16;
constexpr uint32_t kRowMask = 0x3FFF;
constexpr uint32_t kRowTag = kRowKnown | 0x3FFFF000u;
// Commands are searched this far back from a data beat.
constexpr int32_t kCommandSearch = 20;

uint32_t Counter(uint32_t tag)
{
    return (tag & kCounterMask) >> kCounterShift;
}
uint32_t WithCounter(uint32_t tag, uint32_t counter)
{
    return (tag & ~kCounterMask) | ((counter & 7) << kCounterShift);
}
uint32_t RowTagKey(uint32_t chipSelect, uint32_t bank)
{
    return ((chipSelect * 4 + bank) & 0xF) << kRowTagKeyShift;
}
} // namespace

bool IsDDRCommandEnabled(const uint32_t& stat)
{
    return TestBit(stat, qxDDRStat::COMMAND_ENABLE);
}
uint32_t GetDDRCommand(const uint32_t& stat)
{
    return GetBitField(stat, qxDDRStat::COMMAND_HIGH, qxDDRStat::COMMAND_LOW);
}
uint32_t GetDDRBank(const uint32_t& stat)
{
    return GetBitField(stat, qxDDRStat::BANK_HIGH, qxDDRStat::BANK_LOW);
}

namespace qxDDRGeometry
{
uint32_t ReadDistance(uint32_t casLatencyIndex, bool registeredDIMM)
{
    return casLatencyIndex + 3 + (registeredDIMM ? 2 : 0);
}

uint32_t WriteDistance(bool registeredDIMM)
{
    return registeredDIMM ? 4 : 2;
}

uint32_t BurstBeats(uint32_t burstLengthIndex)
{
    return burstLengthIndex == 0 ? 2 : (burstLengthIndex == 1 ? 4 : 8);
}

uint32_t LinearAddress(uint32_t row, uint32_t bank, uint32_t column, uint32_t rowBitsIndex,
                       uint32_t columnBitsIndex)
{
    // Indexes beyond the lists (a restored setup is not checked) take the widest geometry.
    uint32_t rowBits = 12 + (rowBitsIndex < 2 ? rowBitsIndex : 2);
    uint32_t columnBits = 8 + (columnBitsIndex < 3 ? columnBitsIndex : 3);
    column &= columnBits == 11 ? 0xFFFu : (1u << columnBits) - 1;
    row &= (1u << rowBits) - 1;
    // Eleven column bits: A10 is the auto-precharge pin, and A11 carries column bit 10.
    if (columnBits == 11)
        column = (column & 0x3FF) | ((column & 0x800) ? 0x400 : 0);
    return (row << (columnBits + 5)) | (bank << (columnBits + 3)) | (column << 3);
}

uint32_t NextBurstAddress(uint32_t address, uint32_t burstBeats, bool interleaved, uint32_t burstStartAddress)
{
    if (burstBeats <= 2)
        return address ^ 0x8;
    uint32_t positionMask = (burstBeats - 1) << 3;
    uint32_t p = (address & positionMask) >> 3;
    uint32_t next;
    if (!interleaved)
    {
        next = (p + 1) % burstBeats;
    }
    else if (burstBeats == 4)
    {
        next = (burstStartAddress & 0x8) ? (p + 3) % 4 : (p + 1) % 4;
    }
    else
    {
        uint32_t start = (burstStartAddress >> 3) & 7;
        uint32_t index = p ^ start;
        if (index == 7)
            return address;
        next = start ^ (index + 1);
    }
    return (address & ~positionMask) | (next << 3);
}
} // namespace qxDDRGeometry

class qxDDRBusDecoderImpl
{
public:
    qxDDRBusDecoderImpl(CMemoryBusInverseAssembler* addIn, qxDDRLabelSet* labelSet, qxDDRProperties* settings)
        : addIn(addIn), settings(settings), labelSet(labelSet)
    {
    }

    CMemoryBusInverseAssembler* addIn;
    qxDDRProperties* settings;
    qxDDRLabelSet* labelSet;
    qxStateOffsetMap<qxDDRCachedLabels> cache;
    uint32_t burstLength = 2;

    // DDR_TAG of a state, read and written whole (form (b), line 0).
    bool ReadTag(int32_t stateOffset, uint32_t& value)
    {
        return addIn->GetLabelValue32(labelSet->GetTagLabel(), value, stateOffset, 0);
    }
    bool WriteTag(int32_t stateOffset, uint32_t value)
    {
        return addIn->SetLabelValue32(labelSet->GetTagLabel(), value, stateOffset, 0);
    }
    // A read-modify-write of the tag; skipped when the read fails.
    template <typename F> bool ModifyTag(int32_t stateOffset, F change)
    {
        uint32_t value = 0;
        if (!ReadTag(stateOffset, value))
            return false;
        return WriteTag(stateOffset, change(value));
    }
    uint32_t CurrentCounter()
    {
        uint32_t value = 0;
        return ReadTag(0, value) ? Counter(value) : 0;
    }
    void StepCounter(int32_t stateOffset, int delta)
    {
        ModifyTag(stateOffset,
                  [&](uint32_t v) { return WithCounter(v, Counter(v) + static_cast<uint32_t>(delta)); });
    }
    void ClearTagBits(int32_t stateOffset, uint32_t bits)
    {
        ModifyTag(stateOffset, [&](uint32_t v) { return v & ~bits; });
    }
    // The queued burst takes over: PendingWrite becomes WriteBurst, PendingRead clears WriteBurst.
    void TakeOverPending()
    {
        ModifyTag(0,
                  [](uint32_t v)
                  {
                      if (v & (1u << DDR_TAG_PENDING_WRITE))
                          return (v & ~(1u << DDR_TAG_PENDING_WRITE)) | (1u << DDR_TAG_WRITE_BURST);
                      if (v & (1u << DDR_TAG_PENDING_READ))
                          return v & ~((1u << DDR_TAG_PENDING_READ) | (1u << DDR_TAG_WRITE_BURST));
                      return v;
                  });
    }

    uint32_t ReadDistance() const
    {
        return qxDDRGeometry::ReadDistance(settings->GetCASLatency(), settings->GetRegisteredDIMM());
    }
    uint32_t WriteDistance() const { return qxDDRGeometry::WriteDistance(settings->GetRegisteredDIMM()); }
    uint32_t TakeBurstLength()
    {
        burstLength = qxDDRGeometry::BurstBeats(settings->GetBurstLength());
        return burstLength;
    }
};

qxDDRBusDecoder::qxDDRBusDecoder(CMemoryBusInverseAssembler* addIn, qxDDRLabelSet* labelSet,
                                 qxDDRProperties* settings)
    : m_impl(std::make_unique<qxDDRBusDecoderImpl>(addIn, labelSet, settings))
{
}

qxDDRBusDecoder::~qxDDRBusDecoder() = default;

void qxDDRBusDecoder::ClearCache()
{
    m_impl->cache.Clear();
}

bool qxDDRBusDecoder::ReadLabelValue(uint32_t& value, const DWORD& label, const int32_t& stateOffset)
{
    qxDDRLabelSet& labels = *m_impl->labelSet;
    qxDDRCachedLabels::Value qxDDRCachedLabels::*slot = nullptr;
    if (label == labels.GetAddrLabel())
        slot = &qxDDRCachedLabels::addr;
    else if (label == labels.GetReadDataLSLabel())
        slot = &qxDDRCachedLabels::readDataLS;
    else if (label == labels.GetReadDataMSLabel())
        slot = &qxDDRCachedLabels::readDataMS;
    else if (label == labels.GetStatLabel())
        slot = &qxDDRCachedLabels::stat;
    if (slot)
    {
        if (const qxDDRCachedLabels* entry = m_impl->cache.Find(stateOffset); entry && (entry->*slot).valid)
        {
            value = (entry->*slot).value;
            return true;
        }
    }
    uint32_t read = 0;
    if (!m_impl->addIn->GetLabelValue32(label, read, stateOffset, 0))
        return false;
    value = read;
    if (slot)
        m_impl->cache[stateOffset].*slot = {true, read};
    return true;
}

bool qxDDRBusDecoder::ReadSample(qxDDRBusSample& sample, const int32_t& stateOffset)
{
    qxDDRLabelSet& labels = *m_impl->labelSet;
    if (!ReadLabelValue(sample[qxDDRBusSample::ADDR], labels.GetAddrLabel(), stateOffset) ||
        !ReadLabelValue(sample[qxDDRBusSample::R_DATA_LS], labels.GetReadDataLSLabel(), stateOffset) ||
        !ReadLabelValue(sample[qxDDRBusSample::R_DATA_MS], labels.GetReadDataMSLabel(), stateOffset) ||
        !ReadLabelValue(sample[qxDDRBusSample::W_DATA_LS], labels.GetWriteDataLSLabel(), stateOffset) ||
        !ReadLabelValue(sample[qxDDRBusSample::W_DATA_MS], labels.GetWriteDataMSLabel(), stateOffset) ||
        !ReadLabelValue(sample[qxDDRBusSample::STAT], labels.GetStatLabel(), stateOffset))
        return false;
    labels.ResetCaches();
    return true;
}

void qxDDRBusDecoder::CopyPreviousTag()
{
    uint32_t previous = 0;
    if (m_impl->ReadTag(-1, previous))
        CopyTag(previous);
}

void qxDDRBusDecoder::CopyTag(uint32_t previous)
{
    if (!(previous & (1u << DDR_TAG_BURST)))
        return;
    m_impl->ModifyTag(0, [&](uint32_t v) { return (v & ~DDR_TAG_CARRIED) | (previous & DDR_TAG_CARRIED); });
}

bool qxDDRBusDecoder::WriteRowTag(const uint32_t& row, const uint32_t& bank, const uint32_t& chipSelect)
{
    m_impl->ModifyTag(0,
                      [&](uint32_t v) {
                          return (v & kOwnBits) | kRowKnown | RowTagKey(chipSelect, bank) |
                                 ((row & kRowMask) << kRowShift);
                      });
    return true;
}

int32_t qxDDRBusDecoder::SearchActivate(const uint32_t& bank, const uint32_t& chipSelect,
                                        const int32_t& baseOffset)
{
    const int64_t backState = m_impl->settings->GetBackState();
    if (backState <= 1)
        return -1;
    const uint32_t key = RowTagKey(chipSelect, bank);
    // The bound in 64 bits: a BackState above 2^31 must not wrap into a positive limit.
    for (int64_t k = -1; k > -backState; --k)
    {
        int64_t t64 = static_cast<int64_t>(baseOffset) + k;
        if (t64 < INT32_MIN)
            break;
        int32_t t = static_cast<int32_t>(t64);
        uint32_t tag = 0;
        // A created label reads in every captured state: a failed read is before the capture's
        // start, and so is everything further back. Going on would spin for up to BackState reads.
        if (!m_impl->ReadTag(t, tag))
            break;
        if (tag & (1u << DDR_TAG_TAGGED))
        {
            if ((tag & kRowKnown) && (tag & (0xFu << kRowTagKeyShift)) == key)
            {
                if (!ActivateInState)
                    m_impl->ModifyTag(0, [&](uint32_t v) { return (v & kOwnBits) | (tag & ~kOwnBits); });
                return static_cast<int32_t>(tag >> kRowShift);
            }
            continue;
        }
        if (!ReadSample(Sample, t))
            continue;
        uint32_t stat = Sample[qxDDRBusSample::STAT];
        if (IsChipSelected(stat) && IsDDRCommandEnabled(stat) && GetDDRCommand(stat) == DDR_ACTIVATE &&
            RowTagKey(GetChipSelect(stat), GetDDRBank(stat)) == key)
        {
            uint32_t row = Sample[qxDDRBusSample::ADDR] & kRowMask;
            if (!ActivateInState)
                WriteRowTag(row, bank, chipSelect);
            return static_cast<int32_t>(row);
        }
    }
    return -1;
}

bool qxDDRBusDecoder::IsChipSelected(const uint32_t& stat) const
{
    for (int cs = 0; cs < DDR_CHIP_SELECTS; ++cs)
    {
        if (m_impl->settings->GetBankEnabled(cs) &&
            !TestBit(stat, static_cast<int8_t>(qxDDRStat::CHIP_SELECT_LOW + cs)))
            return true;
    }
    return false;
}

uint32_t qxDDRBusDecoder::GetChipSelect(const uint32_t& stat) const
{
    uint32_t enabled = 0;
    for (int cs = 0; cs < DDR_CHIP_SELECTS; ++cs)
        enabled |= m_impl->settings->GetBankEnabled(cs) ? 1u << cs : 0;
    uint32_t asserted = ~GetBitField(stat, qxDDRStat::CHIP_SELECT_LOW + 3, qxDDRStat::CHIP_SELECT_LOW) & 0xF;
    uint32_t selected = enabled & asserted;
    // Exactly one line: that chip select; none or several: chip select 0's settings apply.
    if (selected == 0 || (selected & (selected - 1)) != 0)
        return 0;
    uint32_t cs = 0;
    while (!(selected & 1))
    {
        selected >>= 1;
        ++cs;
    }
    return cs;
}

uint32_t qxDDRBusDecoder::GetLinearAddress(const uint32_t& row, const uint32_t& bank, const uint32_t& column,
                                           const uint32_t& chipSelect) const
{
    int cs = static_cast<int>(chipSelect & 3);
    return qxDDRGeometry::LinearAddress(row, bank, column, m_impl->settings->GetRowBits(cs),
                                        m_impl->settings->GetColumnBits(cs));
}

uint32_t qxDDRBusDecoder::NextBurstAddress(const uint32_t& address) const
{
    return qxDDRGeometry::NextBurstAddress(address, m_impl->burstLength,
                                           m_impl->settings->GetBurstType() != 0, BurstStartAddress);
}

bool qxDDRBusDecoder::ClassifyAccess(const uint32_t& stat, const uint32_t& address)
{
    qxDDRLabelSet& labels = *m_impl->labelSet;
    const qxDDRProperties& settings = *m_impl->settings;
    auto instruction = [&]
    {
        labels.SetInstruction(0);
        labels.SetInstructionHigh(0);
    };
    if (settings.GetMSRCIDSignal())
    {
        if ((stat & qxDDRStat::MSRCID_MASK) == qxDDRStat::MSRCID_DATA)
            labels.SetData(0);
        else
            instruction();
        return true;
    }
    int cs = static_cast<int>(GetChipSelect(stat));
    for (int r = 0; r < DDR_REGIONS; ++r)
    {
        if (settings.GetRegionStart(cs, r) <= address && address <= settings.GetRegionEnd(cs, r))
        {
            if (settings.GetRegionType(cs, r) == 1)
                labels.SetData(0);
            else
                instruction();
            return true;
        }
    }
    return true;
}

void qxDDRBusDecoder::FormatReadData(const qxDDRBusSample& sample)
{
    m_impl->addIn->AppendOutputDigits(u" 0x", sample[qxDDRBusSample::R_DATA_MS], 8);
    m_impl->addIn->AppendOutputDigits(u"  0x", sample[qxDDRBusSample::R_DATA_LS], 8);
}

namespace
{
struct WriteLanes
{
    uint8_t mask;
    const char16_t* size;
    uint8_t offset;
    bool lowWord; // W_DATA_LS, else W_DATA_MS
    int8_t high, low;
};
// Which bytes a write beat writes (a set mask bit is a lane not written), in big-endian order.
constexpr WriteLanes kWriteLanes[] = {
    {0x0F, u"word       ", 0, false, 31, 0},  {0xF0, u"word       ", 4, true, 31, 0},
    {0x3F, u"half-word  ", 0, false, 31, 16}, {0xCF, u"half-word  ", 2, false, 15, 0},
    {0xF3, u"half-word  ", 4, true, 31, 16},  {0xFC, u"half-word  ", 6, true, 15, 0},
    {0x7F, u"byte       ", 0, false, 31, 24}, {0xBF, u"byte       ", 1, false, 23, 16},
    {0xDF, u"byte       ", 2, false, 15, 8},  {0xEF, u"byte       ", 3, false, 7, 0},
    {0xF7, u"byte       ", 4, true, 31, 24},  {0xFB, u"byte       ", 5, true, 23, 16},
    {0xFD, u"byte       ", 6, true, 15, 8},   {0xFE, u"byte       ", 7, true, 7, 0},
};
} // namespace

void qxDDRBusDecoder::FormatWriteData(const qxDDRBusSample& sample)
{
    CMemoryBusInverseAssembler& addIn = *m_impl->addIn;
    uint32_t mask = sample[qxDDRBusSample::STAT] & 0xFF;
    if (mask == 0)
    {
        addIn.AppendOutput(u"double-word");
        addIn.AppendOutputDigits(u" 0x", sample[qxDDRBusSample::W_DATA_MS], 8);
        addIn.AppendOutputDigits(u"  0x", sample[qxDDRBusSample::W_DATA_LS], 8);
        return;
    }
    for (const WriteLanes& lanes : kWriteLanes)
    {
        if (lanes.mask != mask)
            continue;
        if (lanes.offset != 0)
        {
            DWORD label = m_impl->labelSet->GetSoftwareAddressLabel();
            int32_t address = 0;
            if (addIn.GetLabelValue32(label, address, 0, 0))
                addIn.SetLabelValue32(
                    label, static_cast<int32_t>(static_cast<uint32_t>(address) + lanes.offset), 0, 0);
        }
        addIn.AppendOutput(lanes.size);
        uint32_t word = sample[lanes.lowWord ? qxDDRBusSample::W_DATA_LS : qxDDRBusSample::W_DATA_MS];
        addIn.AppendOutputDigits(u" 0x", GetBitField(word, lanes.high, lanes.low),
                                 (lanes.high - lanes.low + 1) / 4);
        return;
    }
    addIn.AppendOutput(u"ignored");
}

void qxDDRBusDecoder::Decode(qxDDRBusSample& sample)
{
    qxDDRBusDecoderImpl& d = *m_impl;
    qxDDRLabelSet& labels = *d.labelSet;
    CMemoryBusInverseAssembler& addIn = *d.addIn;
    const DWORD softwareAddress = labels.GetSoftwareAddressLabel();
    SearchLimitReached = false;
    ActivateInState = false;
    int32_t r = 1; // offset of the burst's first beat; positive: no data due in this state

    auto finish = [&]
    {
        if (labels.IsBurst(0) && r > 0)
            labels.SetIdle(0);
        if (labels.IsIdle(0))
            addIn.AppendOutput(u"  idle ");
    };

    if (!ReadSample(sample, 0))
    {
        finish();
        return;
    }
    addIn.SetLabelValueValid(softwareAddress, false, 0, 0);
    addIn.SetLabelValueWidth(softwareAddress, 0, 0, 0);

    const int32_t D = static_cast<int32_t>(d.ReadDistance());
    const int32_t W = static_cast<int32_t>(d.WriteDistance());
    auto isCommand = [&](uint32_t stat) { return IsChipSelected(stat) && IsDDRCommandEnabled(stat); };

    // Command step. Only state 0's tag changes until the re-tagging pass, so the previous
    // state's tag is read once for all its tests here.
    uint32_t previousTag = 0;
    const bool previousRead = d.ReadTag(-1, previousTag);
    auto previous = [&](int8_t bit) { return previousRead && ((previousTag >> bit) & 1) != 0; };
    auto copyPrevious = [&]
    {
        if (previousRead)
            CopyTag(previousTag);
    };
    const uint32_t stat = sample[qxDDRBusSample::STAT];
    if (isCommand(stat))
    {
        switch (GetDDRCommand(stat))
        {
        case DDR_WRITE:
        {
            labels.SetCommand(0);
            labels.SetBurst(0);
            bool previousWrite = previous(DDR_TAG_WRITE_BURST);
            if (!previous(DDR_TAG_BURST) && !previousWrite)
            {
                labels.SetWriteBurst(0);
            }
            else
            {
                copyPrevious();
                d.StepCounter(0, 1);
                if (previousWrite)
                    labels.SetWriteBurst(0);
                else
                    labels.SetPendingWrite(0);
            }
            break;
        }
        case DDR_READ:
        {
            labels.SetCommand(0);
            bool previousWrite = previous(DDR_TAG_WRITE_BURST);
            if (!previous(DDR_TAG_BURST) && !previousWrite)
            {
                labels.SetBurst(0);
            }
            else
            {
                copyPrevious();
                d.StepCounter(0, 1);
                if (previousWrite)
                    labels.SetPendingRead(0);
            }
            break;
        }
        case DDR_ACTIVATE:
            ActivateInState = true;
            copyPrevious();
            WriteRowTag(sample[qxDDRBusSample::ADDR], GetDDRBank(stat), GetChipSelect(stat));
            break;
        default:
            copyPrevious();
            break;
        }
    }
    else
    {
        copyPrevious();
    }

    if (previous(DDR_TAG_TAGGED))
    {
        if (!labels.IsBurst(0))
            labels.SetIdle(0);
    }
    else
    {
        // The previous state was never decoded: rebuild the tags of the states a burst can reach.
        const int32_t s = -(D + static_cast<int32_t>(d.TakeBurstLength()));
        uint32_t n = 0;
        for (int32_t k = s; k <= 0; ++k)
        {
            if (labels.IsTagged(k) || !ReadSample(Sample, k))
                continue;
            uint32_t kStat = Sample[qxDDRBusSample::STAT];
            uint32_t command = GetDDRCommand(kStat);
            if (isCommand(kStat) && command == DDR_WRITE)
            {
                if (k >= -W)
                {
                    labels.SetCommand(k);
                    labels.SetBurst(k);
                    labels.SetWriteBurst(k);
                }
            }
            else if (isCommand(kStat) && command == DDR_READ)
            {
                if (n == 0)
                {
                    labels.SetCommand(k);
                    labels.SetBurst(k);
                }
                else
                {
                    d.ModifyTag(k, [&](uint32_t v) { return WithCounter(v, n); });
                }
                ++n;
            }
            else if (k > s)
            {
                uint32_t previous = 0;
                if (!d.ReadTag(k - 1, previous))
                    continue;
                if (k < 0)
                    d.WriteTag(k, previous & DDR_TAG_CARRIED);
                else // the row tag that this state's own ACTIVATE wrote stays
                    d.ModifyTag(0, [&](uint32_t v) { return (previous & DDR_TAG_CARRIED) | (v & kRowTag); });
            }
        }
    }

    uint32_t address = 0;
    if (labels.IsBurst(0))
    {
        // Data phase.
        int32_t dist = labels.IsWriteBurst(0) ? W : D;
        const int32_t BL = static_cast<int32_t>(d.TakeBurstLength());
        int32_t limit = -(BL + dist);
        for (int32_t j = 0; j > limit; --j)
        {
            // Captured STAT never changes, so the per-state cache answers as the host would.
            uint32_t jStat = 0;
            if (!ReadLabelValue(jStat, labels.GetStatLabel(), j) || !isCommand(jStat))
                continue;
            uint32_t command = GetDDRCommand(jStat);
            if (command == DDR_BURST_TERMINATE)
            {
                if (j <= -dist)
                {
                    d.ClearTagBits(0, DDR_TAG_CARRIED);
                    break;
                }
            }
            else if (command == DDR_READ || command == DDR_WRITE)
            {
                limit = j - dist;
            }
        }
    }

    if (labels.IsBurst(0))
    {
        int32_t dist = labels.IsWriteBurst(0) ? W : D;
        const int32_t BL = static_cast<int32_t>(d.burstLength);

        // Which command this beat belongs to.
        uint32_t count = d.CurrentCounter();
        r = dist;
        for (int32_t k = 0; k > -kCommandSearch; --k)
        {
            if (!labels.IsCommand(k))
                continue;
            if (count == 0 || k + dist < 0)
            {
                r = k + dist;
                break;
            }
            if (k + dist > 0)
            {
                --count;
                continue;
            }
            // A queued command whose first beat is this state.
            d.StepCounter(0, -1);
            d.TakeOverPending();
            r = 0;
            break;
        }

        if (r <= 0)
        {
            // The first beat's address from its command state and the row of its last ACTIVATE.
            auto firstBeatAddress = [&](int32_t commandOffset, uint32_t& result)
            {
                if (!ReadSample(Sample, commandOffset))
                    return false;
                uint32_t column = Sample[qxDDRBusSample::ADDR];
                uint32_t commandStat = Sample[qxDDRBusSample::STAT];
                uint32_t bank = GetDDRBank(commandStat);
                uint32_t cs = GetChipSelect(commandStat);
                int32_t row = SearchActivate(bank, cs, -dist);
                if (row < 0)
                {
                    SearchLimitReached = true;
                    d.ModifyTag(0,
                                [](uint32_t v) {
                                    return Counter(v) != 0 ? WithCounter(v, Counter(v) - 1)
                                                           : v & ~(1u << DDR_TAG_BURST);
                                });
                }
                result = GetLinearAddress(static_cast<uint32_t>(row), bank, column, cs);
                return true;
            };

            if (r == 0)
            {
                firstBeatAddress(-dist, address);
            }
            else if (labels.IsTagged(-1))
            {
                int32_t start = 0;
                if (!labels.IsTagged(r))
                    firstBeatAddress(r - dist, BurstStartAddress);
                else if (addIn.GetLabelValue32(softwareAddress, start, r, 0))
                    BurstStartAddress = static_cast<uint32_t>(start);
                int32_t previous = 0;
                addIn.GetLabelValue32(softwareAddress, previous, -1, 0);
                // From the previous beat's double word: a write's lane offset stays with its beat.
                address = NextBurstAddress(static_cast<uint32_t>(previous) & ~7u);
            }
            else if (firstBeatAddress(r - dist, BurstStartAddress))
            {
                address = BurstStartAddress;
                for (int32_t step = 0; step < -r; ++step)
                    address = NextBurstAddress(address);
            }

            // Beat marks.
            if (!SearchLimitReached)
            {
                addIn.SetLabelValueValid(softwareAddress, true, 0, 0);
                addIn.SetLabelValueWidth(softwareAddress, 32, 0, 0);
                addIn.SetLabelValue32(softwareAddress, static_cast<int32_t>(address), 0, 0);
            }
            if (labels.IsWriteBurst(0))
            {
                labels.SetWrite(0);
            }
            else
            {
                labels.SetRead(0);
                labels.SetReadHigh(0);
            }
            if (r + BL - 1 == 0)
            {
                if (d.CurrentCounter() == 0)
                    d.ClearTagBits(0, (1u << DDR_TAG_BURST) | (1u << DDR_TAG_WRITE_BURST));
                else
                    d.StepCounter(0, -1);
                d.TakeOverPending();
            }
        }

        // Classification, by the command state's STAT.
        if (ReadSample(Sample, r - dist))
            ClassifyAccess(Sample[qxDDRBusSample::STAT], address);
    }
    else
    {
        labels.SetIdle(0);
    }

    if (labels.IsWrite(0))
    {
        addIn.AppendOutput(u"  mem write ");
        FormatWriteData(sample);
    }
    else if (labels.IsRead(0) && labels.IsData(0))
    {
        addIn.AppendOutput(u"  mem read  double-word");
        FormatReadData(sample);
    }
    labels.SetTagged(0);
    finish();
}
