// PowerPC Book-E / e500 mnemonic decoder: one instruction word into one line of text on the
// client's output line, and the word's instruction class into the client's label set.
#pragma once

#include "qxAnalysisMnemonicClient.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// Bits of the SimplifiedMnemonicOptions word. A group acts only together with Enable.
enum qxSimplifiedMnemonicOption : uint32_t
{
    SIMPLIFIED_ENABLE = 0x1,
    SIMPLIFIED_ROTATE_SHIFT = 0x2,
    SIMPLIFIED_SUBTRACT = 0x4,
    SIMPLIFIED_COMPARE = 0x8,
    SIMPLIFIED_BRANCH = 0x10,
    SIMPLIFIED_CONDITIONAL = 0x20,
    SIMPLIFIED_TRAP = 0x40,
    SIMPLIFIED_SPECIAL_PURPOSE = 0x80,
    SIMPLIFIED_COMMON = 0x100,
};

enum class InstructionClass : uint8_t
{
    Branch,
    CallReturn,
    LoadStore,
    Other,
};

// Operand layouts, named by their operands in printed order. Each starts by setting the line to the
// operand column; every one but E and MO then starts with a blank.
enum class qxOperandPattern : uint8_t
{
    rD,
    rD_rA,
    rD_rB,
    rD_rA_rB,
    rA_rS,
    rA_rB,
    rA_rS_rB,
    rA_rS_SH,
    rD_rA_IMM,
    rD_rA_NB,
    rA_rS_IMM,
    rD_IMM,
    rA_IMM,
    rD_SIMM,
    rD_rA_UIMM,
    rD_rB_UIMM,
    rD_UIMM_rB,
    rD_D_rA,
    rD_DE_rA,
    frD_D_rA,
    frD_DE_rA,
    rD_UIMM8_rA,
    rD_UIMM4_rA,
    rD_UIMM2_rA,
    frD,
    frD_frB,
    frD_frA_frB,
    frD_frA_frC,
    frD_frA_frC_frB,
    frD_rA_rB,
    FM_frB,
    crfD,
    crfD_crfS,
    crfD_IMM,
    crfD_rA_rB,
    crfD_frA_frB,
    crfD_L_rA_rB,
    crfD_rA_IMM,
    crfD_L_rA_IMM,
    crbD,
    crbD_crbA,
    crbD_crbA_crbB,
    rD_rA_rB_crb,
    rD_rA_rB_crfS,
    rA_rS_SH_MB_ME,
    rA_rS_rB_MB_ME,
    rA_rS_sh_mb,
    rA_rS_rB_mb,
    TO_rA_rB,
    TO_rA_IMM,
    CT_rA_rB,
    MO,
    E,
    SPR_rS,
    rD_SPR,
    FXM_rS,
    BO_BI,
    BO_BI_T,
    Zero_T,
    T,
    Zero,
    // Composites: the subtract forms' operand order and magnitude, sradi's six-bit amount, and the
    // rotate and insert names' values n and b, which the handler computes.
    rD_rB_rA,
    rD_rA_NegIMM,
    rA_rS_sh,
    rA_rS_n,
    rA_rS_n_b,
    Count
};

struct qxAnalysisMnemonicDecoderImpl;

class qxAnalysisMnemonicDecoder
{
public:
    // The client is not owned and must outlive the decoder's calls; the destructor never touches it.
    qxAnalysisMnemonicDecoder(qxAnalysisMnemonicClient& client, qxMnemonicVariant variant);
    ~qxAnalysisMnemonicDecoder();
    qxAnalysisMnemonicDecoder(const qxAnalysisMnemonicDecoder&) = delete;
    qxAnalysisMnemonicDecoder& operator=(const qxAnalysisMnemonicDecoder&) = delete;

    // Decodes one word of the sample, appends its text to the client's output line, then marks its
    // class and the decoded mark on state 0. The sample is the add-in's bus sample: ADDR, R_DATA_LS,
    // R_DATA_MS, ... on the memory bus (word 2, or word 1 while the client reports the second word),
    // ADDR, DATA, STAT on the local bus (word 1).
    // base: the address of the word when the caller knows it better than the state's Software
    // Address, as on tracking-pass lines, where the word comes from the image at that address. With a
    // base, relative targets use it as given and the Software Address is never read.
    void DecodeInstruction(std::span<const uint32_t> sample, const uint32_t& options,
                           std::optional<uint32_t> base = std::nullopt);

    // The route a word takes, for callers that want to know it without decoding: the name of its
    // handler ("illegal" for the dispatcher's own illegal paths) and the class it is marked with.
    struct Route
    {
        std::string_view handler;
        InstructionClass instructionClass;
    };
    static Route RouteOf(const uint32_t& word);

    static constexpr int32_t OperandColumn = 18;

    // Shared text pieces, public so that every family's handlers use the same ones.
    void AppendIllegal();
    void AppendMnemonic(std::u16string_view name);
    // n and b: the computed values of rA_rS_n and rA_rS_n_b; every other pattern reads only the word.
    void FormatOperands(const uint32_t& word, qxOperandPattern pattern, uint32_t n = 0, uint32_t b = 0);
    bool IsGroupOn(uint32_t group) const;
    uint32_t BranchTarget(const uint32_t& displacement, bool absolute);
    qxAnalysisMnemonicClient& Client();
    qxMnemonicVariant Variant() const;

    // Register moves.
    void DecodeMfspr(const uint32_t& word);
    void DecodeMtspr(const uint32_t& word);
    void DecodeNamedMfspr(const uint32_t& word);
    void DecodeNamedMtspr(const uint32_t& word);
    void DecodeMtcrf(const uint32_t& word);
    void DecodeMfdcr(const uint32_t& word);
    void DecodeMtdcr(const uint32_t& word);
    void DecodeMfpmr(const uint32_t& word);
    void DecodeMtpmr(const uint32_t& word);

    // Branches and flow.
    void DecodeBranch(const uint32_t& word);
    void DecodeBranchConditional(const uint32_t& word);
    void DecodeBranchConditionalSimplified(const uint32_t& word);
    void DecodeBcSimplified(const uint32_t& word);
    void DecodeBclSimplified(const uint32_t& word);
    void DecodeBcaSimplified(const uint32_t& word);
    void DecodeBclaSimplified(const uint32_t& word);
    void DecodeBranchToRegister(const uint32_t& word);
    void DecodeBclrSimplified(const uint32_t& word);
    void DecodeBclrlSimplified(const uint32_t& word);
    void DecodeBcctrSimplified(const uint32_t& word);
    void DecodeBcctrlSimplified(const uint32_t& word);
    void DecodeSystemCall(const uint32_t& word);
    void DecodeInterruptReturn(const uint32_t& word);
    void DecodeBranchBufferLockSet(const uint32_t& word);
    void DecodeBranchBufferLockReset(const uint32_t& word);
    void DecodeBitReversedIncrement(const uint32_t& word);

    // Integer arithmetic and logical.
    void DecodeAddImmediate(const uint32_t& word);
    void DecodeSubtractFromImmediate(const uint32_t& word);
    void DecodeMultiplyImmediate(const uint32_t& word);
    void DecodeOrImmediate(const uint32_t& word);
    void DecodeXorImmediate(const uint32_t& word);
    void DecodeAndImmediate(const uint32_t& word);
    void DecodeAdd(const uint32_t& word);
    void DecodeAddExtended(const uint32_t& word);
    void DecodeAddToMinusOne(const uint32_t& word);
    void DecodeAddToZero(const uint32_t& word);
    void DecodeSubtractFrom(const uint32_t& word);
    void DecodeSubtractFromExtended(const uint32_t& word);
    void DecodeSubtractFromZeroOrMinusOne(const uint32_t& word);
    void DecodeNegate(const uint32_t& word);
    void DecodeMultiplyHighDoubleword(const uint32_t& word);
    void DecodeMultiplyWord(const uint32_t& word);
    void DecodeDivide(const uint32_t& word);
    void DecodeAndOrEquivalent(const uint32_t& word);
    void DecodeAndComplementOrXor(const uint32_t& word);
    void DecodeOr(const uint32_t& word);
    void DecodeNor(const uint32_t& word);
    void DecodeNand(const uint32_t& word);
    void DecodeExtendSign(const uint32_t& word);
    void DecodeCountZerosOrShiftAlgebraic(const uint32_t& word);
    void DecodeIntegerSelect(const uint32_t& word);

    // Rotate, shift, compare, trap and condition register.
    void DecodeRotateWord(const uint32_t& word);
    void DecodeRotateMaskSimplified(const uint32_t& word);
    void DecodeRotateMaskPlain(const uint32_t& word);
    void DecodeRotateLeftWord(const uint32_t& word);
    void DecodeInsertSimplified(const uint32_t& word);
    void DecodeRotateDoubleword(const uint32_t& word);
    void DecodeShiftWord(const uint32_t& word);
    void DecodeShiftDoubleword(const uint32_t& word);
    void DecodeCompare(const uint32_t& word);
    void DecodeCompareImmediate(const uint32_t& word);
    void DecodeTrapWord(const uint32_t& word);
    void DecodeTrapWordSimplified(const uint32_t& word);
    void DecodeTrapWordImmediate(const uint32_t& word);
    void DecodeTrapWordImmediateSimplified(const uint32_t& word);
    void DecodeTrapDoubleword(const uint32_t& word);
    void DecodeTrapDoublewordImmediate(const uint32_t& word);
    void DecodeConditionLogical(const uint32_t& word);
    void DecodeMoveConditionField(const uint32_t& word);

    // Loads and stores.
    void DecodeLoadWordOrHalfword(const uint32_t& word);
    void DecodeLoadByteOrHalfwordAlgebraic(const uint32_t& word);
    void DecodeStoreWord(const uint32_t& word);
    void DecodeStoreByte(const uint32_t& word);
    void DecodeStoreHalfword(const uint32_t& word);
    void DecodeLoadMultipleWord(const uint32_t& word);
    void DecodeStoreMultipleWord(const uint32_t& word);
    void DecodeLoadFloatSingle(const uint32_t& word);
    void DecodeLoadFloatDouble(const uint32_t& word);
    void DecodeStoreFloatSingle(const uint32_t& word);
    void DecodeStoreFloatDouble(const uint32_t& word);
    void DecodeExtendedLoadStore(const uint32_t& word);
    void DecodeExtendedFloatOrDoubleword(const uint32_t& word);
    void DecodeLoadWordReserve(const uint32_t& word);
    void DecodeLoadString(const uint32_t& word);
    void DecodeLoadIndexed(const uint32_t& word);
    void DecodeStoreStringIndexed(const uint32_t& word);
    void DecodeStoreConditionalOrByteReversed(const uint32_t& word);
    void DecodeStoreIndexed(const uint32_t& word);
    void DecodeStoreStringImmediate(const uint32_t& word);
    void DecodeStoreByteIndexed(const uint32_t& word);

    // Storage control, cache, TLB and system.
    void DecodeStorageControl(const uint32_t& word);
    void DecodeCacheInvalidate(const uint32_t& word);
    void DecodeTlbWrite(const uint32_t& word);
    void DecodeTlbRead(const uint32_t& word);
    void DecodeTlbSearchOrMoveToMsr(const uint32_t& word);
    void DecodeTlbInvalidate(const uint32_t& word);
    void DecodeWriteExternalEnable(const uint32_t& word);
    void DecodeInstructionSynchronize(const uint32_t& word);

    // Floating point.
    void DecodeFloatingPoint(const uint32_t& word);

    // SPE and embedded floating point.
    void DecodeVectorSelect(const uint32_t& word);
    void DecodeVectorSplatImmediate(const uint32_t& word);
    void DecodeVectorImmediate(const uint32_t& word);
    void DecodeVectorSubtractImmediate(const uint32_t& word);
    void DecodeVectorOneOperand(const uint32_t& word);
    void DecodeVectorConvert(const uint32_t& word);
    void DecodeVectorCompare(const uint32_t& word);
    void DecodeVectorLoadStoreOffset(const uint32_t& word);
    void DecodeVectorTwoOperand(const uint32_t& word);

    // The dispatcher's own illegal paths.
    void DecodeIllegal(const uint32_t& word);

private:
    void BcTable(const uint32_t& word, std::u16string_view suffix);
    void RegisterBranchTable(const uint32_t& word, bool countRegister, bool link);

    qxAnalysisMnemonicDecoderImpl* m_impl;
};
