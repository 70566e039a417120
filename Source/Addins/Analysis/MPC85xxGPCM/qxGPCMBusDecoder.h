// The GPCM bus decoder: one captured state of the local bus into its bus cycle, with narrow-port
// opcodes assembled from the beats of earlier states.
#pragma once

#include <qxStateOffsetMap.h>

#include <platform/cstring.h>

#include <memory>
#include <span>

class CLocalBusInverseAssembler;
class qxGPCMLabelSet;
class qxGPCMProperties;

// ADDR, DATA, STAT of one state; the mnemonic decoder decodes DATA.
struct qxGPCMBusSample
{
    enum Word
    {
        ADDR,
        DATA,
        STAT,
        COUNT
    };
    uint32_t words[COUNT] = {};

    uint32_t& operator[](Word w) { return words[w]; }
    const uint32_t& operator[](Word w) const { return words[w]; }
    std::span<const uint32_t> Span() const { return words; }
};

// STAT, as the decoder reads it.
namespace qxGPCMStat
{
constexpr int8_t WRITE_NOT_READ = 0;           // 0: a read
constexpr int8_t NOT_EXTERNAL_TERMINATION = 1; // 0: terminated externally
constexpr int8_t ADDRESS_PHASE = 2;
constexpr int8_t WRITE_LANES_HIGH = 6, WRITE_LANES_LOW = 3; // not all 1: a write
constexpr int8_t CHIP_SELECT_HIGH = 14, CHIP_SELECT_LOW = 7;
constexpr int8_t DATA_A = 15, DATA_B = 19; // both 1: a data access
constexpr int8_t TRANSFER = 20;
} // namespace qxGPCMStat

class qxGPCMBusDecoderImpl;

class qxGPCMBusDecoder
{
public:
    qxGPCMBusDecoder(CLocalBusInverseAssembler* addIn, qxGPCMLabelSet* labelSet, qxGPCMProperties* settings);
    ~qxGPCMBusDecoder();
    qxGPCMBusDecoder(const qxGPCMBusDecoder&) = delete;
    qxGPCMBusDecoder& operator=(const qxGPCMBusDecoder&) = delete;

    void ClearCache();
    // False when the state's own labels could not be read: nothing was decoded.
    bool Decode(qxGPCMBusSample& sample);
    bool ReadSample(qxGPCMBusSample& sample, const int32_t& stateOffset);
    bool SearchAddressPhase(const uint32_t& lowAddressBits);
    bool AssembleOpcode(const DWORD& widthCode, qxGPCMBusSample& sample);
    void FormatValue(const DWORD& widthCode, const qxGPCMBusSample& sample);
    uint32_t GetChipSelect(const uint32_t& stat) const;
    void ClassifyAccess(const uint32_t& stat);
    bool GetCachedValue(uint32_t& value, const DWORD& label, const int32_t& stateOffset);
    void SetCachedValue(const uint32_t& value, const DWORD& label, const int32_t& stateOffset);
    bool ReadLabelValue(uint32_t& value, const DWORD& label, const int32_t& stateOffset);

    // Finds, from start in steps of stride over count states, the first state whose STAT bit 8 is
    // set, that IsPatternCandidate rejects and (with a pattern) whose DATA matches it.
    bool FindStatePattern(const int32_t& start, const int32_t& stride, const uint32_t& count,
                          const CString& pattern, int32_t& foundOffset, qxGPCMBusSample& found);
    static bool IsPatternCandidate(const qxGPCMBusSample& sample);
    // '0', '1' and 'X' or 'x', most significant first, at most 32.
    static bool ParseBitPattern(const CString& pattern, uint32_t& careMask, uint32_t& value);

    // The address of the access under way, kept from state to state.
    uint32_t CurrentBusAddress = 0;

private:
    std::unique_ptr<qxGPCMBusDecoderImpl> m_impl;
};
