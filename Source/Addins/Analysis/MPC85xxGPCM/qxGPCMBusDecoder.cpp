/*
 * Turns one captured local-bus state into a cycle record, marks its cycle type and appends its
 * text. Decode reads the sample and lets StepPlain or StepMultiplexed settle phase, address and
 * direction; Transfer then reads those marks back to classify what was moved. The address in
 * busAddress and the cycle types of earlier states carry over into later ones, so a wait is
 * recognised only when the state before it has already been marked. The pattern search at the end
 * works on raw samples and uses none of this carried state.
 */
#include "qxGPCMBusDecoder.h"
#include "CLocalBusInverseAssembler.h"

#include <qxAnalysisDecodeText.h>
#include <qxAnalysisUtilities.h>
#include <qxBusDecoderToolkit.h>

namespace
{
// The four write lanes are active low, so a single lane at 0 is enough: a field of 0xE is a write,
// 0xF is not.
bool IsWrite(uint32_t stat)
{
    return GetBitField(stat, qxGPCMStat::WRITE_LANES_HIGH, qxGPCMStat::WRITE_LANES_LOW) != 0xF;
}

bool IsRead(uint32_t stat)
{
    return !TestBit(stat, qxGPCMStat::WRITE_NOT_READ);
}

// The eight selects are active low, so all ones means that none is asserted.
bool NoChipSelect(uint32_t stat)
{
    return GetBitField(stat, qxGPCMStat::CHIP_SELECT_HIGH, qxGPCMStat::CHIP_SELECT_LOW) == 0xFF;
}

// A multiplexed address phase gives the upper address bits; the data phase drives the low five.
constexpr uint32_t kMultiplexedAddressMask = 0x1F;

// An opcode from a narrow device, its bytes or half words as they arrive on the top byte lanes,
// the current (last) beat lowest. A state holds a beat when it was marked an instruction
// extension or carries a transfer.
class OpcodeAssembly
{
public:
    OpcodeAssembly(DWORD width, uint32_t current) : m_width(width), m_current(current) {}

    // Adds an earlier beat, newest first; true when the opcode is complete.
    bool Add(uint32_t data)
    {
        if (m_width == GPCM_WIDTH_16)
        {
            // The earlier half word stays on top and the current one moves down: 0x7C080000 before
            // 0x02A60000 gives 0x7C0802A6.
            m_opcode = (data & 0xFFFF0000u) | (m_current >> 16);
            return true;
        }
        const uint32_t byte = data >> 24;
        // Beats come newest first, so each earlier byte lands one place higher. With 7C, 08, 02,
        // A6 on the bus, A6 is current; adding 02 gives 0x02A6, then 08 goes in at shift 16 and 7C
        // at shift 24, for 0x7C0802A6.
        if (m_beats == 0)
            m_opcode = (m_current >> 24) | (byte << 8);
        else
            m_opcode |= byte << (8 * (m_beats + 1));
        return ++m_beats == 3;
    }
    uint32_t Opcode() const { return m_opcode; }

private:
    DWORD m_width;
    uint32_t m_current;
    uint32_t m_opcode = 0;
    int m_beats = 0;
};

void AppendValue(CLocalBusInverseAssembler& output, DWORD width, uint32_t data)
{
    if (width == GPCM_WIDTH_8)
        output.AppendOutputDigits(u"byte  0x", data & 0xFF, 2);
    else if (width == GPCM_WIDTH_16)
        output.AppendOutputDigits(u"half word  0x", data & 0xFFFF, 4);
    else
        output.AppendOutputDigits(u"word  0x", data, 8);
}

// NO_PHASE and TERMINATION_WAIT fall to the default and add no text.
const char16_t* PhaseText(qxGPCMBusCycle::Phase phase)
{
    switch (phase)
    {
    case qxGPCMBusCycle::IDLE:
        return u"  idle";
    case qxGPCMBusCycle::WAIT:
        return u"  wait";
    case qxGPCMBusCycle::EXTERNAL_TERMINATION:
        return u"  external access termination";
    case qxGPCMBusCycle::ADDRESS_ONLY:
        return u"  address only";
    default:
        return u"";
    }
}
} // namespace

// A completed opcode arrives as NO_ACCESS and gets no access text here. The search-limit text
// comes last, after whatever the phase and access gave.
void qxFormatBusCycle(const qxGPCMBusCycle& cycle, const qxGPCMBusSample& sample,
                      CLocalBusInverseAssembler& output)
{
    output.AppendOutput(PhaseText(cycle.phase));
    const uint32_t data = sample[qxGPCMBusSample::DATA];
    switch (cycle.access)
    {
    case qxGPCMBusCycle::WRITE:
        output.AppendOutput(u"  mem write ");
        AppendValue(output, cycle.width, data);
        break;
    case qxGPCMBusCycle::DATA_READ:
        output.AppendOutput(u"  mem read ");
        AppendValue(output, cycle.width, data);
        break;
    case qxGPCMBusCycle::INSTRUCTION_EXTENSION:
        output.AppendOutput(u"  instruction extension");
        break;
    case qxGPCMBusCycle::NO_ACCESS:
        break;
    }
    if (cycle.searchLimitReached)
        output.AppendOutput(kSearchLimitText);
}

class qxGPCMBusDecoderImpl : public qxBusDecoderBody<CLocalBusInverseAssembler, qxGPCMLabelSet,
                                                     qxGPCMProperties, qxGPCMBusSample, qxGPCMBusCycle>
{
public:
    using qxBusDecoderBody::qxBusDecoderBody;

    bool Decode(qxGPCMBusSample& sample);
    uint32_t GetChipSelect(uint32_t stat) const
    {
        // Shifting and inverting makes an asserted select a 1 in the low eight bits: a field of
        // 0xFB becomes 0x04.
        const uint32_t asserted = ~(stat >> qxGPCMStat::CHIP_SELECT_LOW) & 0xFF;
        return qxSelectedChipSelect(qxEnabledChipSelects(settings, GPCM_CHIP_SELECTS), asserted);
    }

    // The address of the access under way, kept from state to state: an access that takes no
    // address of its own goes on at the one an earlier state left.
    uint32_t busAddress = 0;

private:
    void StepPlain(qxGPCMBusCycle& cycle, const qxGPCMBusSample& sample);
    void StepMultiplexed(qxGPCMBusCycle& cycle, const qxGPCMBusSample& sample);
    void WaitOrIdle(qxGPCMBusCycle& cycle);
    void MarkDirection(uint32_t stat);
    void Transfer(qxGPCMBusCycle& cycle, qxGPCMBusSample& sample);
    bool SearchAddressPhase(uint32_t lowAddressBits);
    bool AssembleOpcode(qxGPCMBusCycle& cycle, qxGPCMBusSample& sample);
};

bool qxGPCMBusDecoderImpl::Decode(qxGPCMBusSample& sample)
{
    // Leaves before any mark, text or lastCycle is touched, so an unreadable state changes nothing
    // here.
    if (!reader.ReadSample(sample, 0))
        return false;
    qxGPCMBusCycle cycle;
    const uint32_t stat = sample[qxGPCMBusSample::STAT];
    // A read with a write lane asserted contradicts itself and counts as idle. Past this test at
    // most one of IsRead and IsWrite holds, which MarkDirection relies on.
    if (NoChipSelect(stat) || (IsRead(stat) && IsWrite(stat)))
    {
        labels.SetIdle(0);
        cycle.phase = qxGPCMBusCycle::IDLE;
    }
    else
    {
        if (labels.MuxMode)
            StepMultiplexed(cycle, sample);
        else
            StepPlain(cycle, sample);
        // Must follow the step, which sets the address and the direction marks that Transfer uses.
        // The bit is tested again on its own, so a state that a step took as a termination or an
        // address phase still comes here if it also carries a transfer; it then uses the address
        // left earlier.
        if (TestBit(stat, qxGPCMStat::TRANSFER))
            Transfer(cycle, sample);
    }
    // Nothing reads the state's own Software Address while it is decoded: a transfer whose
    // address is known has written it, any other state clears it here, once.
    if (!cycle.addressKnown)
        qxClearSoftwareAddress(addIn, labels.GetSoftwareAddressLabel());
    lastCycle = cycle;
    qxFormatBusCycle(cycle, sample, addIn);
    return true;
}

// The address on the bus with the data: a transfer takes it, as the access under way.
void qxGPCMBusDecoderImpl::StepPlain(qxGPCMBusCycle& cycle, const qxGPCMBusSample& sample)
{
    const uint32_t stat = sample[qxGPCMBusSample::STAT];
    // Termination is tested before the transfer here; StepMultiplexed tests it after, with the
    // address phase ahead of both.
    if (!TestBit(stat, qxGPCMStat::NOT_EXTERNAL_TERMINATION))
    {
        labels.SetWait(0);
        cycle.phase = qxGPCMBusCycle::EXTERNAL_TERMINATION;
    }
    else if (TestBit(stat, qxGPCMStat::TRANSFER))
    {
        busAddress = sample[qxGPCMBusSample::ADDR];
        MarkDirection(stat);
    }
    else
    {
        WaitOrIdle(cycle);
    }
}

// The address multiplexed: a transfer takes the upper bits from the last address phase.
void qxGPCMBusDecoderImpl::StepMultiplexed(qxGPCMBusCycle& cycle, const qxGPCMBusSample& sample)
{
    const uint32_t stat = sample[qxGPCMBusSample::STAT];
    if (TestBit(stat, qxGPCMStat::ADDRESS_PHASE))
    {
        labels.SetAddressOnly(0);
        cycle.phase = qxGPCMBusCycle::ADDRESS_ONLY;
    }
    else if (TestBit(stat, qxGPCMStat::TRANSFER))
    {
        cycle.searchLimitReached =
            !SearchAddressPhase(sample[qxGPCMBusSample::ADDR] & kMultiplexedAddressMask);
        // Without an address phase the state gets no direction mark, and Transfer returns at once.
        if (!cycle.searchLimitReached)
            MarkDirection(stat);
    }
    else if (!TestBit(stat, qxGPCMStat::NOT_EXTERNAL_TERMINATION))
    {
        labels.SetWait(0);
        cycle.phase = qxGPCMBusCycle::TERMINATION_WAIT;
    }
    else
    {
        WaitOrIdle(cycle);
    }
}

// Neither a transfer nor a termination: a wait continues one, anything else is idle.
void qxGPCMBusDecoderImpl::WaitOrIdle(qxGPCMBusCycle& cycle)
{
    uint32_t previous = 0;
    // Offset -1 is the state before. As each wait is marked in turn, a run of them continues from
    // the first termination until a state of another kind breaks it.
    addIn.GetLabelValue32(labels.GetCycleTypeLabel(), previous, -1, 0);
    if (previous & qxCycleTypeValue(CYCLE_WAIT))
    {
        labels.SetWait(0);
        cycle.phase = qxGPCMBusCycle::WAIT;
    }
    else
    {
        labels.SetIdle(0);
        cycle.phase = qxGPCMBusCycle::IDLE;
    }
}

// With WRITE_NOT_READ at 1 and all lanes at 1 neither mark is set; Transfer then finds no access
// but still records the address.
void qxGPCMBusDecoderImpl::MarkDirection(uint32_t stat)
{
    if (IsRead(stat))
        labels.SetRead(0);
    else if (IsWrite(stat))
        labels.SetWrite(0);
}

// A transfer: classified, its value or opcode taken, and its address the Software Address.
void qxGPCMBusDecoderImpl::Transfer(qxGPCMBusCycle& cycle, qxGPCMBusSample& sample)
{
    if (cycle.searchLimitReached)
        return;
    const uint32_t stat = sample[qxGPCMBusSample::STAT];
    // Has to come before the tests below: the data mark is what separates a data read from an
    // instruction fetch.
    if (TestBit(stat, qxGPCMStat::DATA_A) && TestBit(stat, qxGPCMStat::DATA_B))
        labels.SetData(0);
    cycle.width = settings.GetMemWidth(static_cast<int8_t>(GetChipSelect(stat)));
    if (labels.IsWrite(0))
        cycle.access = qxGPCMBusCycle::WRITE;
    else if (labels.IsRead(0) && labels.IsData(0))
        cycle.access = qxGPCMBusCycle::DATA_READ;
    else if (labels.IsRead(0))
        cycle.searchLimitReached = !AssembleOpcode(cycle, sample);
    // An incomplete opcode leaves addressKnown false, so Decode clears the Software Address
    // instead of showing one.
    if (cycle.searchLimitReached)
        return;
    cycle.addressKnown = true;
    // Taken after AssembleOpcode, which may have moved busAddress back to the start of the opcode.
    cycle.address = busAddress;
    qxWriteSoftwareAddress(addIn, labels.GetSoftwareAddressLabel(), cycle.address);
}

bool qxGPCMBusDecoderImpl::SearchAddressPhase(uint32_t lowAddressBits)
{
    // Walks back to the nearest address phase and combines both parts: 0xFF001000 there and 0x0C
    // here give 0xFF00100C. busAddress changes only when a phase is found.
    return qxSearchBack(0, settings.GetBackState(),
                        [&](int32_t offset)
                        {
                            qxGPCMBusSample earlier;
                            if (!reader.ReadSample(earlier, offset))
                                return qxSearchStep::End;
                            if (!TestBit(earlier[qxGPCMBusSample::STAT], qxGPCMStat::ADDRESS_PHASE))
                                return qxSearchStep::Next;
                            busAddress =
                                (earlier[qxGPCMBusSample::ADDR] & ~kMultiplexedAddressMask) | lowAddressBits;
                            return qxSearchStep::Found;
                        });
}

// A read that fetched instructions: a 32-bit device's word is the opcode; a narrow device's last
// beat of an opcode completes it from the earlier beats. False when those are not found.
bool qxGPCMBusDecoderImpl::AssembleOpcode(qxGPCMBusCycle& cycle, qxGPCMBusSample& sample)
{
    const DWORD width = cycle.width;
    if (width == GPCM_WIDTH_32)
    {
        labels.SetInstruction(0);
        return true;
    }
    // Opcodes are four bytes on a four-byte boundary. For one at 0x1000, an 8-bit device completes
    // it at 0x1003 and a 16-bit device at 0x1002; beats before that are extensions, which count as
    // success.
    const bool completes =
        (width == GPCM_WIDTH_8 && (busAddress & 3) == 3) || (width == GPCM_WIDTH_16 && (busAddress & 2) != 0);
    if (!completes)
    {
        labels.SetInstructionExtension(0);
        cycle.access = qxGPCMBusCycle::INSTRUCTION_EXTENSION;
        return true;
    }
    constexpr uint32_t kExtensionBeat = qxCycleTypeValue(CYCLE_DECODED, CYCLE_INSTRUCTION_EXTENSION);
    OpcodeAssembly opcode(width, sample[qxGPCMBusSample::DATA]);
    const DWORD cycleType = labels.GetCycleTypeLabel();
    const bool complete = qxSearchBack(0, settings.GetBackState(),
                                       [&](int32_t offset)
                                       {
                                           uint32_t marks = 0;
                                           uint32_t stat = 0;
                                           addIn.GetLabelValue32(cycleType, marks, offset, 0);
                                           if (!reader.ReadWord(stat, qxGPCMBusSample::STAT, offset))
                                               return qxSearchStep::End;
                                           // Idle and wait states between the beats are passed
                                           // over, so the beats need not be adjacent.
                                           if ((marks & kExtensionBeat) != kExtensionBeat &&
                                               !TestBit(stat, qxGPCMStat::TRANSFER))
                                               return qxSearchStep::Next;
                                           uint32_t data = 0;
                                           reader.ReadWord(data, qxGPCMBusSample::DATA, offset);
                                           return opcode.Add(data) ? qxSearchStep::Found : qxSearchStep::Next;
                                       });
    if (!complete)
        return false;
    // The opcode belongs to its first byte, so a last beat at 0x1003 is reported at 0x1000.
    busAddress &= ~3u;
    labels.SetInstruction(0);
    // Replaces the narrow beat in the caller's sample, since the mnemonic decoder takes its opcode
    // from DATA.
    sample[qxGPCMBusSample::DATA] = opcode.Opcode();
    return true;
}

template class qxBusDecoder<qxGPCMBusDecoderImpl, qxGPCMBusCycle, bool, qxGPCMBusSample,
                            CLocalBusInverseAssembler, qxGPCMLabelSet, qxGPCMProperties>;

void qxGPCMBusDecoder::ResetBusAddress()
{
    // Only the carried address goes back to 0; cycle types already written to states stay.
    m_body->busAddress = 0;
}

// True for an odd address with kind 2, or for an even address with kind 1 outside an address
// phase. ADDR 0x1000 with STAT 0x10 qualifies; with STAT 0x14, where ADDRESS_PHASE is set, it does
// not.
bool qxGPCMBusDecoder::IsPatternCandidate(const qxGPCMBusSample& sample)
{
    uint32_t addr = sample[qxGPCMBusSample::ADDR];
    uint32_t stat = sample[qxGPCMBusSample::STAT];
    uint32_t kind = GetBitField(stat, qxGPCMStat::PATTERN_KIND_HIGH, qxGPCMStat::PATTERN_KIND_LOW);
    return ((addr & 1) && kind == 2) ||
           (!TestBit(stat, qxGPCMStat::ADDRESS_PHASE) && !(addr & 1) && kind == 1);
}

// "1X0" gives careMask 5 and value 4. A shorter pattern aligns with the low bits, leaving the
// upper ones uncompared. After a false answer the outputs may be partly filled and must not be
// used.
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

// False means a malformed pattern or an unreadable state. True means only that the search ran:
// without a match foundOffset is 0 and found is untouched.
bool qxGPCMBusDecoder::FindStatePattern(int32_t start, int32_t stride, uint32_t count, const CString& pattern,
                                        int32_t& foundOffset, qxGPCMBusSample& found)
{
    uint32_t careMask = 0;
    uint32_t value = 0;
    if (!pattern.IsEmpty() && !ParseBitPattern(pattern, careMask, value))
        return false;
    foundOffset = 0;
    // Held in 64 bits so that stepping past the 32-bit range is noticed and ends the loop instead
    // of overflowing.
    int64_t offset = start;
    for (uint32_t i = 0; i < count; ++i, offset += stride)
    {
        if (offset < INT32_MIN || offset > INT32_MAX)
            break;
        qxGPCMBusSample sample;
        if (!m_body->reader.ReadSample(sample, static_cast<int32_t>(offset)))
            return false;
        if (!TestBit(sample[qxGPCMBusSample::STAT], qxGPCMStat::PATTERN_STATE) || IsPatternCandidate(sample))
            continue;
        // value has ones only where careMask does, so a plain comparison suffices: for "1X0", data
        // 6 masks to 4 and matches, 7 masks to 5 and does not.
        if (!pattern.IsEmpty() && (sample[qxGPCMBusSample::DATA] & careMask) != value)
            continue;
        foundOffset = static_cast<int32_t>(offset);
        found = sample;
        return true;
    }
    return true;
}
