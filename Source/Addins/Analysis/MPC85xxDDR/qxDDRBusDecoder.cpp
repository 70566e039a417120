#include "qxDDRBusDecoder.h"

#include "CMemoryBusInverseAssembler.h"

#include <qxAnalysisUtilities.h>
#include <qxBusDecoderToolkit.h>

#include <algorithm>

namespace
{
constexpr uint32_t Bit(int8_t bit)
{
    return 1u << bit;
}
constexpr uint32_t kRowKnown = Bit(DDR_TAG_ROW_KNOWN);
constexpr uint32_t kRowKeyMask = 0xFu << DDR_TAG_ROW_KEY;
constexpr uint32_t kRowMask = 0x3FFF; // 14 row bits
constexpr uint32_t kRowTag = kRowKnown | kRowKeyMask | (kRowMask << DDR_TAG_ROW);
// A state's own bits: everything below the row tag but RowKnown.
constexpr uint32_t kOwnBits = (Bit(DDR_TAG_ROW_KEY) - 1) & ~kRowKnown;
// Commands are searched this far back from a data beat.
constexpr int32_t kCommandSearch = 20;

uint32_t Counter(uint32_t tag)
{
    return (tag & DDR_TAG_COUNTER_MASK) >> DDR_TAG_COUNTER;
}
uint32_t WithCounter(uint32_t tag, uint32_t counter)
{
    return (tag & ~DDR_TAG_COUNTER_MASK) | ((counter << DDR_TAG_COUNTER) & DDR_TAG_COUNTER_MASK);
}
uint32_t RowTagKey(uint32_t chipSelect, uint32_t bank)
{
    return ((chipSelect * 4 + bank) << DDR_TAG_ROW_KEY) & kRowKeyMask;
}

// Which bytes a write beat writes, in big-endian order.
constexpr qxDDRWriteLanes kWriteLanes[] = {
    {0x00, u"double-word", 0, qxDDRWriteLanes::BOTH_WORDS, 31, 0},
    {0x0F, u"word       ", 0, qxDDRWriteLanes::MS_WORD, 31, 0},
    {0xF0, u"word       ", 4, qxDDRWriteLanes::LS_WORD, 31, 0},
    {0x3F, u"half-word  ", 0, qxDDRWriteLanes::MS_WORD, 31, 16},
    {0xCF, u"half-word  ", 2, qxDDRWriteLanes::MS_WORD, 15, 0},
    {0xF3, u"half-word  ", 4, qxDDRWriteLanes::LS_WORD, 31, 16},
    {0xFC, u"half-word  ", 6, qxDDRWriteLanes::LS_WORD, 15, 0},
    {0x7F, u"byte       ", 0, qxDDRWriteLanes::MS_WORD, 31, 24},
    {0xBF, u"byte       ", 1, qxDDRWriteLanes::MS_WORD, 23, 16},
    {0xDF, u"byte       ", 2, qxDDRWriteLanes::MS_WORD, 15, 8},
    {0xEF, u"byte       ", 3, qxDDRWriteLanes::MS_WORD, 7, 0},
    {0xF7, u"byte       ", 4, qxDDRWriteLanes::LS_WORD, 31, 24},
    {0xFB, u"byte       ", 5, qxDDRWriteLanes::LS_WORD, 23, 16},
    {0xFD, u"byte       ", 6, qxDDRWriteLanes::LS_WORD, 15, 8},
    {0xFE, u"byte       ", 7, qxDDRWriteLanes::LS_WORD, 7, 0},
};

void AppendDoubleWord(CMemoryBusInverseAssembler& output, uint32_t ms, uint32_t ls)
{
    output.AppendOutputDigits(u" 0x", ms, 8);
    output.AppendOutputDigits(u"  0x", ls, 8);
}

void AppendWrittenBytes(CMemoryBusInverseAssembler& output, const qxDDRWriteLanes& lanes,
                        const qxDDRBusSample& sample)
{
    output.AppendOutput(lanes.size);
    if (lanes.word == qxDDRWriteLanes::BOTH_WORDS)
    {
        AppendDoubleWord(output, sample[qxDDRBusSample::W_DATA_MS], sample[qxDDRBusSample::W_DATA_LS]);
        return;
    }
    uint32_t word = sample[lanes.word == qxDDRWriteLanes::LS_WORD ? qxDDRBusSample::W_DATA_LS
                                                                  : qxDDRBusSample::W_DATA_MS];
    output.AppendOutputDigits(u" 0x", GetBitField(word, lanes.high, lanes.low),
                              (lanes.high - lanes.low + 1) / 4);
}
} // namespace

bool IsDDRCommandEnabled(uint32_t stat)
{
    return TestBit(stat, qxDDRStat::COMMAND_ENABLE);
}
uint32_t GetDDRCommand(uint32_t stat)
{
    return GetBitField(stat, qxDDRStat::COMMAND_HIGH, qxDDRStat::COMMAND_LOW);
}
uint32_t GetDDRBank(uint32_t stat)
{
    return GetBitField(stat, qxDDRStat::BANK_HIGH, qxDDRStat::BANK_LOW);
}

namespace qxDDRGeometry
{
uint32_t ReadDistance(uint32_t casLatencyIndex, bool registeredDIMM)
{
    // A restored code beyond the list is the latency the setup documents show for it, "30".
    return std::min(casLatencyIndex, 3u) + 3 + (registeredDIMM ? 2 : 0);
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

const qxDDRWriteLanes* qxFindWriteLanes(uint32_t laneMasks)
{
    for (const qxDDRWriteLanes& lanes : kWriteLanes)
    {
        if (lanes.mask == laneMasks)
            return &lanes;
    }
    return nullptr;
}

void qxFormatBusCycle(const qxDDRBusCycle& cycle, const qxDDRBusSample& sample,
                      CMemoryBusInverseAssembler& output)
{
    if (cycle.kind == qxDDRBusCycle::WRITE)
    {
        output.AppendOutput(u"  mem write ");
        if (cycle.lanes)
            AppendWrittenBytes(output, *cycle.lanes, sample);
        else
            output.AppendOutput(u"ignored");
    }
    else if (cycle.kind == qxDDRBusCycle::READ_DATA)
    {
        // A read is shown whole, as a double word.
        output.AppendOutput(u"  mem read  double-word");
        AppendDoubleWord(output, sample[qxDDRBusSample::R_DATA_MS], sample[qxDDRBusSample::R_DATA_LS]);
    }
    if (cycle.idle)
        output.AppendOutput(u"  idle ");
}

// What one Decode knows of the state being decoded while its phases run.
struct qxDDRStateContext
{
    qxDDRStateContext(qxDDRBusSample& sample, const qxDDRProperties& settings)
        : sample(sample), readDistance(static_cast<int32_t>(qxDDRGeometry::ReadDistance(
                              settings.GetCASLatency(), settings.GetRegisteredDIMM()))),
          writeDistance(static_cast<int32_t>(qxDDRGeometry::WriteDistance(settings.GetRegisteredDIMM()))),
          burstBeats(static_cast<int32_t>(qxDDRGeometry::BurstBeats(settings.GetBurstLength())))
    {
    }

    qxDDRBusSample& sample;
    int32_t readDistance;
    int32_t writeDistance;
    int32_t burstBeats;
    // Only state 0's tag changes until the re-tagging pass, so the previous state's tag is read
    // once for all the command step's tests.
    uint32_t previousTag = 0;
    bool previousTagRead = false;
    bool activateInState = false; // the row this state's own ACTIVATE opened stays its row tag
    int32_t burstDistance = 0;    // from the command to the first beat of the burst under way
    int32_t firstBeat = 1;        // offset of the burst's first beat; positive: no data due here
    // Cycle Type marks of state 0 that nothing tests before the access is classified: they go to
    // the host with its mark, in one write.
    uint32_t pendingMarks = 0;
    bool idleWritten = false;   // the classification's write took the idle mark
    bool taggedWritten = false; // an earlier write of the tag took the Tagged mark
    qxDDRBusCycle cycle;

    bool Previous(int8_t bit) const { return previousTagRead && ((previousTag >> bit) & 1) != 0; }
    int32_t CommandOffset() const { return firstBeat - burstDistance; }
};

class qxDDRBusDecoderImpl : public qxBusDecoderBody<CMemoryBusInverseAssembler, qxDDRLabelSet,
                                                    qxDDRProperties, qxDDRBusSample, qxDDRBusCycle>
{
public:
    using qxBusDecoderBody::qxBusDecoderBody;

    void Decode(qxDDRBusSample& sample);
    bool IsChipSelected(uint32_t stat) const
    {
        return (EnabledChipSelects() & AssertedChipSelects(stat)) != 0;
    }
    uint32_t GetChipSelect(uint32_t stat) const
    {
        return qxSelectedChipSelect(EnabledChipSelects(), AssertedChipSelects(stat));
    }
    bool ClassifyAccess(uint32_t stat, uint32_t address)
    {
        if (const uint32_t marks = AccessMarks(stat, address, EnabledChipSelects()))
            labels.SetCycleTypeBits(0, marks);
        return true;
    }

    // The first beat of the burst under way, the start of the interleaved order; kept from state
    // to state, as a later beat may find no command state to work it out from.
    uint32_t burstStartAddress = 0;

private:
    uint32_t EnabledChipSelects() const { return qxEnabledChipSelects(settings, DDR_CHIP_SELECTS); }
    // The settings stay as they are while a state is decoded: its decode takes their chip
    // selects once, and its steps ask these.
    uint32_t enabled = 0;
    bool IsCommand(uint32_t stat) const
    {
        return (enabled & AssertedChipSelects(stat)) != 0 && IsDDRCommandEnabled(stat);
    }
    uint32_t ChipSelectOf(uint32_t stat) const
    {
        return qxSelectedChipSelect(enabled, AssertedChipSelects(stat));
    }
    // The data or instruction marks of an access (none when no region holds its address).
    uint32_t AccessMarks(uint32_t stat, uint32_t address, uint32_t enabledChipSelects) const;
    static uint32_t AssertedChipSelects(uint32_t stat)
    {
        return ~GetBitField(stat, qxDDRStat::CHIP_SELECT_HIGH, qxDDRStat::CHIP_SELECT_LOW) & 0xF;
    }

    // DDR_TAG of a state, read and written whole on line 0. A change is skipped when its read fails.
    bool ReadTag(int32_t stateOffset, uint32_t& value)
    {
        return addIn.GetLabelValue32(labels.GetTagLabel(), value, stateOffset, 0);
    }
    bool WriteTag(int32_t stateOffset, uint32_t value)
    {
        return addIn.SetLabelValue32(labels.GetTagLabel(), value, stateOffset, 0);
    }
    // True when the changed tag reached the host.
    template <typename F> bool ModifyTag(int32_t stateOffset, F change)
    {
        uint32_t value = 0;
        return ReadTag(stateOffset, value) && WriteTag(stateOffset, change(value));
    }
    uint32_t CurrentCounter()
    {
        uint32_t value = 0;
        return ReadTag(0, value) ? Counter(value) : 0;
    }
    void StepCounter(int delta)
    {
        ModifyTag(0, [&](uint32_t v) { return WithCounter(v, Counter(v) + static_cast<uint32_t>(delta)); });
    }
    void ClearTagBits(uint32_t bits)
    {
        ModifyTag(0, [&](uint32_t v) { return v & ~bits; });
    }
    void CopyPreviousTag(qxDDRStateContext& state);
    void TakeOverPending();
    void WriteRowTag(uint32_t row, uint32_t bank, uint32_t chipSelect);
    int32_t SearchActivate(const qxDDRStateContext& state, uint32_t bank, uint32_t chipSelect, int32_t base);

    // The phases of a decode, in order.
    void StepCommand(qxDDRStateContext& state);
    void QueueBehindBurst(qxDDRStateContext& state, bool write);
    void Retag(qxDDRStateContext& state);
    void RetagState(const qxDDRStateContext& state, int32_t offset, int32_t first, uint32_t& reads);
    void CheckBurstTerminate(const qxDDRStateContext& state);
    void FindFirstBeat(qxDDRStateContext& state);
    bool FirstBeatAddress(qxDDRStateContext& state, int32_t commandOffset, uint32_t& address);
    void BeatAddress(qxDDRStateContext& state);
    void MarkBeat(qxDDRStateContext& state);
    void Classify(qxDDRStateContext& state);
    void Describe(qxDDRStateContext& state);
    void Finish(qxDDRStateContext& state);

    int32_t BurstDistance(const qxDDRStateContext& state)
    {
        return labels.IsWriteBurst(0) ? state.writeDistance : state.readDistance;
    }
    uint32_t NextBurstAddress(const qxDDRStateContext& state, uint32_t address) const
    {
        return qxDDRGeometry::NextBurstAddress(address, static_cast<uint32_t>(state.burstBeats),
                                               settings.GetBurstType() != 0, burstStartAddress);
    }
    uint32_t LinearAddress(uint32_t row, uint32_t bank, uint32_t column, uint32_t chipSelect) const
    {
        int cs = static_cast<int>(chipSelect & 3);
        return qxDDRGeometry::LinearAddress(row, bank, column, settings.GetRowBits(cs),
                                            settings.GetColumnBits(cs));
    }
};

void qxDDRBusDecoderImpl::Decode(qxDDRBusSample& sample)
{
    qxDDRStateContext state(sample, settings);
    enabled = EnabledChipSelects();
    bool idleMarked = false;
    // A state whose labels cannot be read is left as it is, but for its idle mark.
    if (reader.ReadSample(sample, 0))
    {
        state.previousTagRead = ReadTag(-1, state.previousTag);
        StepCommand(state);
        if (!state.Previous(DDR_TAG_TAGGED))
            Retag(state);
        else if (!labels.IsBurst(0))
            idleMarked = labels.SetIdle(0);
        if (labels.IsBurst(0))
            CheckBurstTerminate(state);
        if (labels.IsBurst(0))
        {
            FindFirstBeat(state);
            if (state.firstBeat <= 0)
            {
                BeatAddress(state);
                MarkBeat(state);
            }
            Classify(state);
        }
        else if (!idleMarked)
        {
            // Not marked above, or the host refused it there.
            labels.SetIdle(0);
        }
        Describe(state);
        // Nothing reads the state's own Software Address while it is decoded: it is cleared or
        // written once, at the end.
        const DWORD softwareAddress = labels.GetSoftwareAddressLabel();
        if (state.cycle.addressKnown)
            qxWriteSoftwareAddress(addIn, softwareAddress, state.cycle.SoftwareAddress());
        else
            qxClearSoftwareAddress(addIn, softwareAddress);
        if (!state.taggedWritten)
            labels.SetTagged(0);
    }
    Finish(state);
    lastCycle = state.cycle;
    qxFormatBusCycle(state.cycle, sample, addIn);
}

// Command step: what the state's own command does to its tag.
void qxDDRBusDecoderImpl::StepCommand(qxDDRStateContext& state)
{
    const uint32_t stat = state.sample[qxDDRBusSample::STAT];
    const uint32_t command = IsCommand(stat) ? GetDDRCommand(stat) : 0;
    const bool afterBurst = state.Previous(DDR_TAG_BURST) || state.Previous(DDR_TAG_WRITE_BURST);
    switch (command)
    {
    case DDR_WRITE:
        labels.SetCommand(0);
        labels.SetBurst(0);
        if (afterBurst)
            QueueBehindBurst(state, true);
        else
            labels.SetWriteBurst(0);
        break;
    case DDR_READ:
        labels.SetCommand(0);
        if (afterBurst)
            QueueBehindBurst(state, false);
        else
            labels.SetBurst(0);
        break;
    case DDR_ACTIVATE:
        state.activateInState = true;
        CopyPreviousTag(state);
        WriteRowTag(state.sample[qxDDRBusSample::ADDR], GetDDRBank(stat), ChipSelectOf(stat));
        break;
    default:
        CopyPreviousTag(state);
        break;
    }
}

// A READ or WRITE while a burst is under way: counted, and queued behind a burst of the other kind.
void qxDDRBusDecoderImpl::QueueBehindBurst(qxDDRStateContext& state, bool write)
{
    const bool afterWrite = state.Previous(DDR_TAG_WRITE_BURST);
    CopyPreviousTag(state);
    StepCounter(1);
    if (write && afterWrite)
        labels.SetWriteBurst(0);
    else if (write)
        labels.SetPendingWrite(0);
    else if (afterWrite)
        labels.SetPendingRead(0);
}

// Re-tagging: the previous state was never decoded, so the tags of the states a burst can reach
// are rebuilt from their commands, oldest first, the current state included.
void qxDDRBusDecoderImpl::Retag(qxDDRStateContext& state)
{
    const int32_t first = -(state.readDistance + state.burstBeats);
    uint32_t reads = 0;
    for (int32_t offset = first; offset <= 0; ++offset)
        RetagState(state, offset, first, reads);
}

void qxDDRBusDecoderImpl::RetagState(const qxDDRStateContext& state, int32_t offset, int32_t first,
                                     uint32_t& reads)
{
    qxDDRBusSample earlier;
    if (labels.IsTagged(offset) || !reader.ReadSample(earlier, offset))
        return;
    const uint32_t stat = earlier[qxDDRBusSample::STAT];
    const uint32_t command = IsCommand(stat) ? GetDDRCommand(stat) : 0;
    if (command == DDR_WRITE)
    {
        // A write further back than its distance has delivered its data.
        if (offset >= -state.writeDistance)
        {
            labels.SetCommand(offset);
            labels.SetBurst(offset);
            labels.SetWriteBurst(offset);
        }
    }
    else if (command == DDR_READ)
    {
        // The first READ starts the burst; later ones are counted as queued behind it.
        if (reads == 0)
        {
            labels.SetCommand(offset);
            labels.SetBurst(offset);
        }
        else
        {
            ModifyTag(offset, [&](uint32_t v) { return WithCounter(v, reads); });
        }
        ++reads;
    }
    else if (offset > first)
    {
        uint32_t previous = 0;
        if (!ReadTag(offset - 1, previous))
            return;
        if (offset < 0)
            WriteTag(offset, previous & DDR_TAG_CARRIED);
        else // the row tag that this state's own ACTIVATE wrote stays
            ModifyTag(0, [&](uint32_t v) { return (previous & DDR_TAG_CARRIED) | (v & kRowTag); });
    }
}

// Data phase: a BURST TERMINATE issued at least a burst distance ago ends the burst under way.
void qxDDRBusDecoderImpl::CheckBurstTerminate(const qxDDRStateContext& state)
{
    const int32_t distance = BurstDistance(state);
    const auto statPlace = reader.PlaceOf(qxDDRBusSample::STAT);
    int32_t limit = -(state.burstBeats + distance);
    for (int32_t offset = 0; offset > limit; --offset)
    {
        // Captured STAT never changes, so the per-state cache answers as the host would.
        uint32_t stat = 0;
        if (!reader.ReadWordAt(stat, statPlace, offset) || !(enabled & AssertedChipSelects(stat)) ||
            !IsDDRCommandEnabled(stat))
            continue;
        const uint32_t command = GetDDRCommand(stat);
        if (command == DDR_BURST_TERMINATE && offset <= -distance)
        {
            ClearTagBits(DDR_TAG_CARRIED);
            return;
        }
        // A READ or WRITE since: the check goes back at most a distance beyond it.
        if (command == DDR_READ || command == DDR_WRITE)
            limit = offset - distance;
    }
}

// Which command this beat belongs to: the newest one whose data is due, passing over as many
// queued commands as the counter holds.
void qxDDRBusDecoderImpl::FindFirstBeat(qxDDRStateContext& state)
{
    state.burstDistance = BurstDistance(state);
    const int32_t distance = state.burstDistance;
    uint32_t queued = CurrentCounter();
    state.firstBeat = distance;
    for (int32_t offset = 0; offset > -kCommandSearch; --offset)
    {
        if (!labels.IsCommand(offset))
            continue;
        const int32_t due = offset + distance;
        if (queued != 0 && due > 0)
        {
            --queued;
            continue;
        }
        if (queued != 0 && due == 0)
        {
            // A queued command whose first beat is this state.
            StepCounter(-1);
            TakeOverPending();
        }
        state.firstBeat = due;
        return;
    }
}

// The first beat's address from its command state and the row of the last ACTIVATE before it.
// False when the command state cannot be read.
bool qxDDRBusDecoderImpl::FirstBeatAddress(qxDDRStateContext& state, int32_t commandOffset, uint32_t& address)
{
    // Only the command's column and STAT count here: the data words of that state are not read.
    uint32_t column = 0, stat = 0;
    if (!reader.ReadWord(column, qxDDRBusSample::ADDR, commandOffset) ||
        !reader.ReadWord(stat, qxDDRBusSample::STAT, commandOffset))
        return false;
    const uint32_t bank = GetDDRBank(stat);
    const uint32_t cs = ChipSelectOf(stat);
    const int32_t row = SearchActivate(state, bank, cs, -state.burstDistance);
    if (row < 0)
    {
        // The beat is given up: a queued command takes its place, or the burst ends.
        state.cycle.searchLimitReached = true;
        ModifyTag(0, [](uint32_t v)
                  { return Counter(v) != 0 ? WithCounter(v, Counter(v) - 1) : v & ~Bit(DDR_TAG_BURST); });
    }
    // Row -1 still gives an address: every row bit of the chip select set.
    address = LinearAddress(static_cast<uint32_t>(row), bank, column, cs);
    return true;
}

void qxDDRBusDecoderImpl::BeatAddress(qxDDRStateContext& state)
{
    uint32_t& address = state.cycle.address;
    const int32_t firstBeat = state.firstBeat;
    if (firstBeat == 0)
    {
        FirstBeatAddress(state, state.CommandOffset(), address);
    }
    else if (labels.IsTagged(-1))
    {
        int32_t start = 0;
        const DWORD softwareAddress = labels.GetSoftwareAddressLabel();
        if (!labels.IsTagged(firstBeat))
            FirstBeatAddress(state, state.CommandOffset(), burstStartAddress);
        else if (addIn.GetLabelValue32(softwareAddress, start, firstBeat, 0))
            burstStartAddress = static_cast<uint32_t>(start);
        int32_t previous = 0;
        addIn.GetLabelValue32(softwareAddress, previous, -1, 0);
        // From the previous beat's double word: a write's lane offset stays with its beat.
        address = NextBurstAddress(state, static_cast<uint32_t>(previous) & ~7u);
    }
    else if (FirstBeatAddress(state, state.CommandOffset(), burstStartAddress))
    {
        address = burstStartAddress;
        for (int32_t step = 0; step < -firstBeat; ++step)
            address = NextBurstAddress(state, address);
    }
}

// Beat marks: read or write, and the end of the burst at its last beat.
void qxDDRBusDecoderImpl::MarkBeat(qxDDRStateContext& state)
{
    state.cycle.addressKnown = !state.cycle.searchLimitReached;
    // A read marks both words of the beat.
    state.pendingMarks |= labels.IsWriteBurst(0)
                              ? qxCycleTypeValue(CYCLE_WRITE)
                              : qxCycleTypeValue(CYCLE_READ, CYCLE_READ + CYCLE_SECOND_WORD);
    if (state.firstBeat + state.burstBeats - 1 != 0)
        return;
    if (CurrentCounter() == 0)
        ClearTagBits(Bit(DDR_TAG_BURST) | Bit(DDR_TAG_WRITE_BURST));
    else
        StepCounter(-1);
    TakeOverPending();
}

// Classification, by the command state's STAT (the state itself when no command was found).
void qxDDRBusDecoderImpl::Classify(qxDDRStateContext& state)
{
    // STAT alone decides; the burst check has usually read it already.
    uint32_t stat = 0;
    uint32_t marks = state.pendingMarks;
    if (reader.ReadWord(stat, qxDDRBusSample::STAT, state.CommandOffset()))
        marks |= AccessMarks(stat, state.cycle.address, enabled);
    // A state whose data is not yet due is idle (Finish), which nothing tests before then.
    if (state.firstBeat > 0)
        marks |= qxCycleTypeValue(CYCLE_IDLE);
    state.pendingMarks = 0;
    if (marks != 0 && labels.SetCycleTypeBits(0, marks))
        state.idleWritten = (marks & qxCycleTypeValue(CYCLE_IDLE)) != 0;
}

// The text's kind, by the state's marks; an instruction read gets no bus text.
void qxDDRBusDecoderImpl::Describe(qxDDRStateContext& state)
{
    if (labels.IsWrite(0))
    {
        state.cycle.kind = qxDDRBusCycle::WRITE;
        state.cycle.lanes =
            qxFindWriteLanes(GetBitField(state.sample[qxDDRBusSample::STAT], qxDDRStat::LANE_MASK_HIGH, 0));
    }
    else if (labels.IsRead(0) && labels.IsData(0))
    {
        state.cycle.kind = qxDDRBusCycle::READ_DATA;
    }
}

// A burst's state whose data is not yet due, or whose command was not found, is idle.
void qxDDRBusDecoderImpl::Finish(qxDDRStateContext& state)
{
    if (labels.IsBurst(0) && state.firstBeat > 0 && !state.idleWritten)
        labels.SetIdle(0);
    state.cycle.idle = labels.IsIdle(0);
}

void qxDDRBusDecoderImpl::CopyPreviousTag(qxDDRStateContext& state)
{
    if (!state.previousTagRead || !(state.previousTag & Bit(DDR_TAG_BURST)))
        return;
    const uint32_t previous = state.previousTag;
    // After a decoded state nothing asks whether this one is tagged before its end, and no later
    // change of its tag clears the mark: it goes with this write rather than one of its own.
    const uint32_t tagged = state.Previous(DDR_TAG_TAGGED) ? Bit(DDR_TAG_TAGGED) : 0;
    if (ModifyTag(0,
                  [&](uint32_t v) { return (v & ~DDR_TAG_CARRIED) | (previous & DDR_TAG_CARRIED) | tagged; }))
        state.taggedWritten = tagged != 0;
}

// The queued burst takes over: PendingWrite becomes WriteBurst, PendingRead clears WriteBurst.
void qxDDRBusDecoderImpl::TakeOverPending()
{
    ModifyTag(0,
              [](uint32_t v)
              {
                  if (v & Bit(DDR_TAG_PENDING_WRITE))
                      return (v & ~Bit(DDR_TAG_PENDING_WRITE)) | Bit(DDR_TAG_WRITE_BURST);
                  if (v & Bit(DDR_TAG_PENDING_READ))
                      return v & ~(Bit(DDR_TAG_PENDING_READ) | Bit(DDR_TAG_WRITE_BURST));
                  return v;
              });
}

void qxDDRBusDecoderImpl::WriteRowTag(uint32_t row, uint32_t bank, uint32_t chipSelect)
{
    ModifyTag(0,
              [&](uint32_t v) {
                  return (v & kOwnBits) | kRowKnown | RowTagKey(chipSelect, bank) |
                         ((row & kRowMask) << DDR_TAG_ROW);
              });
}

// The row that the last ACTIVATE of this chip select and bank opened, from a tagged state's row
// tag or an untagged state's command; -1 when none lies within BackState. The row found becomes
// the current state's row tag, unless the state opened a row of its own.
int32_t qxDDRBusDecoderImpl::SearchActivate(const qxDDRStateContext& state, uint32_t bank,
                                            uint32_t chipSelect, int32_t base)
{
    const uint32_t key = RowTagKey(chipSelect, bank);
    int32_t row = -1;
    qxSearchBack(base, settings.GetBackState(),
                 [&](int32_t offset)
                 {
                     uint32_t tag = 0;
                     if (!ReadTag(offset, tag))
                         return qxSearchStep::End;
                     if (tag & Bit(DDR_TAG_TAGGED))
                     {
                         if (!(tag & kRowKnown) || (tag & kRowKeyMask) != key)
                             return qxSearchStep::Next;
                         if (!state.activateInState)
                             ModifyTag(0, [&](uint32_t v) { return (v & kOwnBits) | (tag & ~kOwnBits); });
                         row = static_cast<int32_t>(tag >> DDR_TAG_ROW);
                         return qxSearchStep::Found;
                     }
                     qxDDRBusSample earlier;
                     if (!reader.ReadSample(earlier, offset))
                         return qxSearchStep::Next;
                     const uint32_t stat = earlier[qxDDRBusSample::STAT];
                     if (!IsCommand(stat) || GetDDRCommand(stat) != DDR_ACTIVATE ||
                         RowTagKey(ChipSelectOf(stat), GetDDRBank(stat)) != key)
                         return qxSearchStep::Next;
                     row = static_cast<int32_t>(earlier[qxDDRBusSample::ADDR] & kRowMask);
                     if (!state.activateInState)
                         WriteRowTag(static_cast<uint32_t>(row), bank, chipSelect);
                     return qxSearchStep::Found;
                 });
    return row;
}

uint32_t qxDDRBusDecoderImpl::AccessMarks(uint32_t stat, uint32_t address, uint32_t enabledChipSelects) const
{
    constexpr uint32_t kData = qxCycleTypeValue(CYCLE_DATA);
    // An instruction fetch marks both words of the 64-bit beat.
    constexpr uint32_t kInstruction =
        qxCycleTypeValue(CYCLE_INSTRUCTION, CYCLE_INSTRUCTION + CYCLE_SECOND_WORD);
    if (settings.GetMSRCIDSignal())
        return (stat & qxDDRStat::MSRCID_MASK) == qxDDRStat::MSRCID_DATA ? kData : kInstruction;
    // The first region of the chip select that holds the address decides; none: no mark.
    const int cs = static_cast<int>(qxSelectedChipSelect(enabledChipSelects, AssertedChipSelects(stat)));
    for (int region = 0; region < DDR_REGIONS; ++region)
    {
        if (settings.GetRegionStart(cs, region) <= address && address <= settings.GetRegionEnd(cs, region))
            return settings.GetRegionType(cs, region) == 1 ? kData : kInstruction;
    }
    return 0;
}

template class qxBusDecoder<qxDDRBusDecoderImpl, qxDDRBusCycle, void, qxDDRBusSample,
                            CMemoryBusInverseAssembler, qxDDRLabelSet, qxDDRProperties>;

bool qxDDRBusDecoder::IsChipSelected(uint32_t stat) const
{
    return m_body->IsChipSelected(stat);
}

uint32_t qxDDRBusDecoder::GetChipSelect(uint32_t stat) const
{
    return m_body->GetChipSelect(stat);
}

bool qxDDRBusDecoder::ClassifyAccess(uint32_t stat, uint32_t address)
{
    return m_body->ClassifyAccess(stat, address);
}
