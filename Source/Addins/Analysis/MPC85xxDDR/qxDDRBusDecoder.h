// The DDR bus decoder: one captured state of the DDR SDRAM bus into its bus cycle. Commands on
// the control lines, the burst bookkeeping kept in each state's DDR_TAG, the command a data beat
// belongs to, the beat's linear address, its Cycle Type marks and its text.
#pragma once

#include "qxDDRBusSample.h"

#include <qxStateOffsetMap.h>

#include <platform/wintypes.h>

#include <memory>

class CMemoryBusInverseAssembler;
class qxDDRLabelSet;
class qxDDRProperties;

// STAT, as the decoder reads it.
namespace qxDDRStat
{
constexpr int8_t LANE_MASK_HIGH = 7;
constexpr int8_t COMMAND_ENABLE = 8;
constexpr int8_t BANK_HIGH = 10, BANK_LOW = 9;
constexpr int8_t COMMAND_HIGH = 13, COMMAND_LOW = 11;
constexpr int8_t CHIP_SELECT_LOW = 14;
constexpr uint32_t MSRCID_MASK = 0x1F80000;
constexpr uint32_t MSRCID_DATA = 0x1880000; // MSRCID 0x31
} // namespace qxDDRStat

// DDR SDRAM commands (RAS#, CAS#, WE#).
enum qxDDRCommand : uint32_t
{
    DDR_ACTIVATE = 3,
    DDR_WRITE = 4,
    DDR_READ = 5,
    DDR_BURST_TERMINATE = 6,
};

bool IsDDRCommandEnabled(const uint32_t& stat);
uint32_t GetDDRCommand(const uint32_t& stat);
uint32_t GetDDRBank(const uint32_t& stat);

struct qxDDRCachedLabels
{
    struct Value
    {
        bool valid = false;
        uint32_t value = 0;
    };
    Value addr, readDataLS, readDataMS, stat;
};

// The pure parts of the decoder: the settings' distances and the address rules.
namespace qxDDRGeometry
{
// States from a READ command to its first beat: 3 to 6 by CAS latency, 2 more for registered DIMMs.
uint32_t ReadDistance(uint32_t casLatencyIndex, bool registeredDIMM);
// States from a WRITE command to its first beat.
uint32_t WriteDistance(bool registeredDIMM);
uint32_t BurstBeats(uint32_t burstLengthIndex);
// Row, bank and column as seen on the bus to the linear address within the chip select's memory:
// 3 zero bits, the column bits, 2 bank bits, the row bits.
uint32_t LinearAddress(uint32_t row, uint32_t bank, uint32_t column, uint32_t rowBitsIndex,
                       uint32_t columnBitsIndex);
// The next beat's address in a burst of burstBeats beats in the given order.
uint32_t NextBurstAddress(uint32_t address, uint32_t burstBeats, bool interleaved,
                          uint32_t burstStartAddress);
} // namespace qxDDRGeometry

class qxDDRBusDecoderImpl;

class qxDDRBusDecoder
{
public:
    qxDDRBusDecoder(CMemoryBusInverseAssembler* addIn, qxDDRLabelSet* labelSet, qxDDRProperties* settings);
    ~qxDDRBusDecoder();
    qxDDRBusDecoder(const qxDDRBusDecoder&) = delete;
    qxDDRBusDecoder& operator=(const qxDDRBusDecoder&) = delete;

    void Decode(qxDDRBusSample& sample);
    void ClearCache();
    bool ReadSample(qxDDRBusSample& sample, const int32_t& stateOffset);
    bool ReadLabelValue(uint32_t& value, const DWORD& label, const int32_t& stateOffset);
    int32_t SearchActivate(const uint32_t& bank, const uint32_t& chipSelect, const int32_t& baseOffset);
    void CopyPreviousTag();
    bool WriteRowTag(const uint32_t& row, const uint32_t& bank, const uint32_t& chipSelect);

    bool IsChipSelected(const uint32_t& stat) const;
    uint32_t GetChipSelect(const uint32_t& stat) const;
    uint32_t GetLinearAddress(const uint32_t& row, const uint32_t& bank, const uint32_t& column,
                              const uint32_t& chipSelect) const;
    uint32_t NextBurstAddress(const uint32_t& address) const;
    bool ClassifyAccess(const uint32_t& stat, const uint32_t& address);
    void FormatReadData(const qxDDRBusSample& sample);
    void FormatWriteData(const qxDDRBusSample& sample);

    qxDDRBusSample Sample;
    uint32_t BurstStartAddress = 0;
    bool SearchLimitReached = false;
    bool ActivateInState = false;

private:
    // Carries the burst bits of the previous state's tag into the current one.
    void CopyTag(uint32_t previous);

    std::unique_ptr<qxDDRBusDecoderImpl> m_impl;
};
