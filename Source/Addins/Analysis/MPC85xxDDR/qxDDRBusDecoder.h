// The DDR bus decoder: one captured state of the DDR SDRAM bus into its bus cycle. Commands on
// the control lines, the burst bookkeeping kept in each state's DDR_TAG, the command a data beat
// belongs to, the beat's linear address, its Cycle Type marks and its text.
#pragma once

#include "qxDDRBusSample.h"

#include <qxBusDecoderToolkit.h>

#include <platform/wintypes.h>

class CMemoryBusInverseAssembler;
class qxDDRLabelSet;
class qxDDRProperties;
class qxDDRBusDecoderImpl;

// STAT, as the decoder reads it.
namespace qxDDRStat
{
constexpr int8_t LANE_MASK_HIGH = 7; // bits 0-7: a write's byte lanes not written
constexpr int8_t COMMAND_ENABLE = 8;
constexpr int8_t BANK_HIGH = 10, BANK_LOW = 9;
constexpr int8_t COMMAND_HIGH = 13, COMMAND_LOW = 11;
constexpr int8_t CHIP_SELECT_LOW = 14, CHIP_SELECT_HIGH = 17; // CS0# to CS3#, active low
constexpr int8_t MSRCID_LOW = 19;
constexpr uint32_t MSRCID_MASK = 0x3Fu << MSRCID_LOW;
constexpr uint32_t MSRCID_DATA = 0x31u << MSRCID_LOW;
} // namespace qxDDRStat

// DDR SDRAM commands (RAS#, CAS#, WE#).
enum qxDDRCommand : uint32_t
{
    DDR_ACTIVATE = 3,
    DDR_WRITE = 4,
    DDR_READ = 5,
    DDR_BURST_TERMINATE = 6,
};

bool IsDDRCommandEnabled(uint32_t stat);
uint32_t GetDDRCommand(uint32_t stat);
uint32_t GetDDRBank(uint32_t stat);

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

// The bytes that one write beat writes, picked by its lane masks (STAT bits 0-7, a set bit a lane
// not written; bit 7 - j is the byte at address + j), in big-endian order.
struct qxDDRWriteLanes
{
    enum Word : uint8_t
    {
        MS_WORD,
        LS_WORD,
        BOTH_WORDS
    };
    uint8_t mask;
    const char16_t* size; // padded to the width of "double-word"
    uint8_t offset;       // of the first byte written, from the beat's address
    Word word;
    int8_t high, low; // the bits of the word written
};
// Null for a mask that no access writes with.
const qxDDRWriteLanes* qxFindWriteLanes(uint32_t laneMasks);

// What Decode made of a state: the record that its text and its Software Address are made from.
struct qxDDRBusCycle
{
    enum Kind : uint8_t
    {
        NO_DATA, // an instruction read, a beat not yet due, or no burst: no data text
        READ_DATA,
        WRITE,
    };
    Kind kind = NO_DATA;
    bool idle = false;
    bool searchLimitReached = false;        // the row of a data beat was not found
    bool addressKnown = false;              // a data beat whose row was found
    uint32_t address = 0;                   // linear address of the beat's double word
    const qxDDRWriteLanes* lanes = nullptr; // a write's bytes; null: a mask no access writes with

    // A write's Software Address is that of its first byte written.
    uint32_t SoftwareAddress() const { return address + (kind == WRITE && lanes ? lanes->offset : 0); }
};

class qxDDRBusDecoder : public qxBusDecoder<qxDDRBusDecoderImpl, qxDDRBusCycle, void, qxDDRBusSample,
                                            CMemoryBusInverseAssembler, qxDDRLabelSet, qxDDRProperties>
{
public:
    using qxBusDecoder::qxBusDecoder;

    bool SearchLimitReached() const { return LastCycle().searchLimitReached; }
    // A chip select that the settings enable is asserted.
    bool IsChipSelected(uint32_t stat) const;
    uint32_t GetChipSelect(uint32_t stat) const;
    // Marks the current state a data or an instruction access; always true.
    bool ClassifyAccess(uint32_t stat, uint32_t address);
};

// Instantiated in the decoder's source, where its body is complete.
extern template class qxBusDecoder<qxDDRBusDecoderImpl, qxDDRBusCycle, void, qxDDRBusSample,
                                   CMemoryBusInverseAssembler, qxDDRLabelSet, qxDDRProperties>;
