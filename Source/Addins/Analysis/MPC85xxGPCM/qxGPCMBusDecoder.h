// The GPCM bus decoder: one captured state of the local bus into its bus cycle, with narrow-port
// opcodes assembled from the beats of earlier states.
#pragma once

#include <qxBusDecoderToolkit.h>
#include <qxBusSample.h>

#include <platform/cstring.h>

class CLocalBusInverseAssembler;
class qxGPCMLabelSet;
class qxGPCMProperties;
class qxGPCMBusDecoderImpl;

// ADDR, DATA, STAT of one state; the mnemonic decoder decodes DATA.
struct qxGPCMBusWords
{
    enum Word
    {
        ADDR,
        DATA,
        STAT,
        COUNT
    };
};
using qxGPCMBusSample = qxBusSample<qxGPCMBusWords>;

// STAT, as the decoder reads it.
namespace qxGPCMStat
{
constexpr int8_t WRITE_NOT_READ = 0;           // 0: a read
constexpr int8_t NOT_EXTERNAL_TERMINATION = 1; // 0: terminated externally
constexpr int8_t ADDRESS_PHASE = 2;
constexpr int8_t WRITE_LANES_HIGH = 6, WRITE_LANES_LOW = 3;   // not all 1: a write
constexpr int8_t PATTERN_KIND_HIGH = 5, PATTERN_KIND_LOW = 4; // what FindStatePattern passes over
constexpr int8_t CHIP_SELECT_HIGH = 14, CHIP_SELECT_LOW = 7;  // CS0# to CS7#, active low
constexpr int8_t PATTERN_STATE = 8;                           // the states FindStatePattern looks at
constexpr int8_t DATA_A = 15, DATA_B = 19;                    // both 1: a data access
constexpr int8_t TRANSFER = 20;
} // namespace qxGPCMStat

// What Decode made of a local-bus state: the record that its text and its Software Address are
// made from.
struct qxGPCMBusCycle
{
    // What the state is besides a transfer of its own.
    enum Phase : uint8_t
    {
        NO_PHASE,
        IDLE,
        WAIT,
        EXTERNAL_TERMINATION,
        TERMINATION_WAIT, // multiplexed: an externally terminated access waits, without a text
        ADDRESS_ONLY,
    };
    // What the transfer moved, by the state's marks.
    enum Access : uint8_t
    {
        NO_ACCESS, // no transfer, a completed opcode, or one that moved nothing
        WRITE,
        DATA_READ,
        INSTRUCTION_EXTENSION, // a narrow beat that completes no opcode
    };
    Phase phase = NO_PHASE;
    Access access = NO_ACCESS;
    bool searchLimitReached = false; // the address phase or an opcode's earlier beats not found
    bool addressKnown = false;       // a transfer whose address was found
    uint32_t address = 0;
    DWORD width = 0; // of the addressed device: 0 8 bits, 1 16 bits, else 32
};

// Decode answers false when the state's own labels could not be read: nothing was decoded.
class qxGPCMBusDecoder : public qxBusDecoder<qxGPCMBusDecoderImpl, qxGPCMBusCycle, bool, qxGPCMBusSample,
                                             CLocalBusInverseAssembler, qxGPCMLabelSet, qxGPCMProperties>
{
public:
    using qxBusDecoder::qxBusDecoder;

    // The address of the access under way is kept from state to state; a new setup starts over.
    void ResetBusAddress();

    // Finds, from start in steps of stride over count states, the first state whose STAT has
    // PATTERN_STATE set, that IsPatternCandidate rejects and (with a pattern) whose DATA matches it.
    bool FindStatePattern(int32_t start, int32_t stride, uint32_t count, const CString& pattern,
                          int32_t& foundOffset, qxGPCMBusSample& found);
    static bool IsPatternCandidate(const qxGPCMBusSample& sample);
    // '0', '1' and 'X' or 'x', most significant first, at most 32.
    static bool ParseBitPattern(const CString& pattern, uint32_t& careMask, uint32_t& value);
};

// Instantiated in the decoder's source, where its body is complete.
extern template class qxBusDecoder<qxGPCMBusDecoderImpl, qxGPCMBusCycle, bool, qxGPCMBusSample,
                                   CLocalBusInverseAssembler, qxGPCMLabelSet, qxGPCMProperties>;
