// Decoder object, entry, dispatch tables and operand formatting.
#include "qxAnalysisMnemonicDecoder.h"

#include <qxAnalysisUtilities.h>

#include <array>
#include <bit>
#include <cassert>
#include <cstring>

struct qxAnalysisMnemonicDecoderImpl
{
    qxAnalysisMnemonicClient* client;
    qxMnemonicVariant variant;
    uint32_t options;
    // Per word: which half of a memory-bus beat, and the base the caller supplied, if any.
    bool secondWord;
    std::optional<uint32_t> base;
};

namespace
{

// Every route: its handler and the class it is marked with, side by side. The opcode tables below
// map an opcode to one of these.
#define QX_MNEMONIC_ROUTES(X)                                                                                \
    X(Illegal, Other)                                                                                        \
    X(TrapDoublewordImmediate, Other)                                                                        \
    X(TrapWordImmediate, Other)                                                                              \
    X(MultiplyImmediate, Other)                                                                              \
    X(SubtractFromImmediate, Other)                                                                          \
    X(BranchConditional, Branch)                                                                             \
    X(CompareImmediate, Other)                                                                               \
    X(AddImmediate, Other)                                                                                   \
    X(SystemCall, CallReturn)                                                                                \
    X(Branch, Branch)                                                                                        \
    X(RotateWord, Other)                                                                                     \
    X(OrImmediate, Other)                                                                                    \
    X(XorImmediate, Other)                                                                                   \
    X(AndImmediate, Other)                                                                                   \
    X(RotateDoubleword, Other)                                                                               \
    X(LoadWordOrHalfword, LoadStore)                                                                         \
    X(LoadByteOrHalfwordAlgebraic, LoadStore)                                                                \
    X(StoreWord, LoadStore)                                                                                  \
    X(StoreByte, LoadStore)                                                                                  \
    X(StoreHalfword, LoadStore)                                                                              \
    X(LoadMultipleWord, LoadStore)                                                                           \
    X(StoreMultipleWord, LoadStore)                                                                          \
    X(LoadFloatSingle, Other)                                                                                \
    X(LoadFloatDouble, Other)                                                                                \
    X(StoreFloatSingle, Other)                                                                               \
    X(StoreFloatDouble, Other)                                                                               \
    X(ExtendedLoadStore, LoadStore)                                                                          \
    X(FloatingPoint, Other)                                                                                  \
    X(ExtendedFloatOrDoubleword, Other)                                                                      \
    X(IntegerSelect, Other)                                                                                  \
    X(Compare, Other)                                                                                        \
    X(TrapWord, Other)                                                                                       \
    X(BranchBufferLockSet, Branch)                                                                           \
    X(SubtractFrom, Other)                                                                                   \
    X(MultiplyHighDoubleword, Other)                                                                         \
    X(Add, Other)                                                                                            \
    X(MultiplyWord, Other)                                                                                   \
    X(TlbInvalidate, Other)                                                                                  \
    X(Mfspr, Other)                                                                                          \
    X(LoadWordReserve, LoadStore)                                                                            \
    X(LoadString, Other)                                                                                     \
    X(StorageControl, Other)                                                                                 \
    X(LoadIndexed, LoadStore)                                                                                \
    X(ShiftWord, Other)                                                                                      \
    X(CountZerosOrShiftAlgebraic, Other)                                                                     \
    X(ShiftDoubleword, Other)                                                                                \
    X(AndOrEquivalent, Other)                                                                                \
    X(BranchBufferLockReset, Branch)                                                                         \
    X(AndComplementOrXor, Other)                                                                             \
    X(Mfdcr, Other)                                                                                          \
    X(TrapDoubleword, Other)                                                                                 \
    X(Mfpmr, Other)                                                                                          \
    X(Negate, Other)                                                                                         \
    X(Nor, Other)                                                                                            \
    X(WriteExternalEnable, Other)                                                                            \
    X(SubtractFromExtended, Other)                                                                           \
    X(AddExtended, Other)                                                                                    \
    X(Mtcrf, Other)                                                                                          \
    X(TlbSearchOrMoveToMsr, Other)                                                                           \
    X(StoreStringIndexed, Other)                                                                             \
    X(StoreConditionalOrByteReversed, LoadStore)                                                             \
    X(StoreIndexed, LoadStore)                                                                               \
    X(ExtendSign, Other)                                                                                     \
    X(Or, Other)                                                                                             \
    X(TlbRead, Other)                                                                                        \
    X(Mtdcr, Other)                                                                                          \
    X(Divide, Other)                                                                                         \
    X(SubtractFromZeroOrMinusOne, Other)                                                                     \
    X(AddToZero, Other)                                                                                      \
    X(Mtpmr, Other)                                                                                          \
    X(TlbWrite, Other)                                                                                       \
    X(Mtspr, Other)                                                                                          \
    X(StoreStringImmediate, Other)                                                                           \
    X(CacheInvalidate, Other)                                                                                \
    X(StoreByteIndexed, LoadStore)                                                                           \
    X(Nand, Other)                                                                                           \
    X(AddToMinusOne, Other)                                                                                  \
    X(BranchToRegister, Branch)                                                                              \
    X(MoveConditionField, Other)                                                                             \
    X(ConditionLogical, Other)                                                                               \
    X(InterruptReturn, CallReturn)                                                                           \
    X(InstructionSynchronize, Other)                                                                         \
    X(VectorSelect, Other)                                                                                   \
    X(VectorImmediate, Other)                                                                                \
    X(VectorSubtractImmediate, Other)                                                                        \
    X(VectorOneOperand, Other)                                                                               \
    X(BitReversedIncrement, Other)                                                                           \
    X(VectorSplatImmediate, Other)                                                                           \
    X(VectorCompare, Other)                                                                                  \
    X(VectorConvert, Other)                                                                                  \
    X(VectorLoadStoreOffset, Other)                                                                          \
    X(VectorTwoOperand, Other)

enum RouteId : uint8_t
{
#define QX_ROUTE_ID(name, cls) R_##name,
    QX_MNEMONIC_ROUTES(QX_ROUTE_ID)
#undef QX_ROUTE_ID
        R_Count,
    // Primary opcodes whose handler is chosen by a second table.
    R_Opcode4 = R_Count,
    R_Opcode19,
    R_Opcode31,
};

struct RouteEntry
{
    void (qxAnalysisMnemonicDecoder::*handler)(const uint32_t&);
    InstructionClass instructionClass;
    std::string_view name;
};

constexpr RouteEntry kRoutes[R_Count] = {
#define QX_ROUTE_ENTRY(name, cls)                                                                            \
    {&qxAnalysisMnemonicDecoder::Decode##name, InstructionClass::cls, "Decode" #name},
    QX_MNEMONIC_ROUTES(QX_ROUTE_ENTRY)
#undef QX_ROUTE_ENTRY
};

template <size_t N> struct RouteTable
{
    std::array<uint8_t, N> route{}; // R_Illegal is 0

    constexpr void Set(std::initializer_list<int> values, RouteId id)
    {
        for (int v : values)
            route[static_cast<size_t>(v)] = id;
    }
    constexpr void SetRange(int first, int last, RouteId id)
    {
        for (int v = first; v <= last; ++v)
            route[static_cast<size_t>(v)] = id;
    }
};

// Level 1: primary opcode, bits 31..26.
constexpr auto kPrimary = []
{
    RouteTable<64> t;
    t.Set({2}, R_TrapDoublewordImmediate);
    t.Set({3}, R_TrapWordImmediate);
    t.Set({4}, R_Opcode4);
    t.Set({7}, R_MultiplyImmediate);
    t.Set({8}, R_SubtractFromImmediate);
    t.Set({9, 16}, R_BranchConditional);
    t.Set({10, 11}, R_CompareImmediate);
    t.Set({12, 13, 14, 15}, R_AddImmediate);
    t.Set({17}, R_SystemCall);
    t.Set({18, 22}, R_Branch);
    t.Set({19}, R_Opcode19);
    t.Set({20, 21, 23}, R_RotateWord);
    t.Set({24, 25}, R_OrImmediate);
    t.Set({26, 27}, R_XorImmediate);
    t.Set({28, 29}, R_AndImmediate);
    t.Set({30}, R_RotateDoubleword);
    t.Set({31}, R_Opcode31);
    t.Set({32, 33, 40, 41}, R_LoadWordOrHalfword);
    t.Set({34, 35, 42, 43}, R_LoadByteOrHalfwordAlgebraic);
    t.Set({36, 37}, R_StoreWord);
    t.Set({38, 39}, R_StoreByte);
    t.Set({44, 45}, R_StoreHalfword);
    t.Set({46}, R_LoadMultipleWord);
    t.Set({47}, R_StoreMultipleWord);
    t.Set({48, 49}, R_LoadFloatSingle);
    t.Set({50, 51}, R_LoadFloatDouble);
    t.Set({52, 53}, R_StoreFloatSingle);
    t.Set({54, 55}, R_StoreFloatDouble);
    t.Set({58}, R_ExtendedLoadStore);
    t.Set({59, 63}, R_FloatingPoint);
    t.Set({62}, R_ExtendedFloatOrDoubleword);
    return t;
}();

// Level 2 of opcode 31: bits 8..1; each value stands for the four extended opcodes v + 256 k.
constexpr auto kOpcode31 = []
{
    RouteTable<256> t;
    t.Set({0, 32}, R_Compare);
    t.Set({4}, R_TrapWord);
    t.Set({6}, R_BranchBufferLockSet);
    t.Set({8, 40}, R_SubtractFrom);
    t.Set({9, 73}, R_MultiplyHighDoubleword);
    t.Set({10}, R_Add);
    t.Set({11, 75}, R_MultiplyWord);
    t.Set({18}, R_TlbInvalidate);
    t.Set({19, 83}, R_Mfspr);
    t.Set({20, 126}, R_LoadWordReserve);
    t.Set({21, 85}, R_LoadString);
    t.Set({22, 30, 54, 62, 86, 94, 134, 142, 166, 174, 230, 238, 246, 254}, R_StorageControl);
    t.Set({23, 31, 55, 63, 87, 95, 119, 127}, R_LoadIndexed);
    t.Set({24, 56}, R_ShiftWord);
    t.Set({26, 58, 59}, R_CountZerosOrShiftAlgebraic);
    t.Set({27}, R_ShiftDoubleword);
    t.Set({28}, R_AndOrEquivalent);
    t.Set({38}, R_BranchBufferLockReset);
    t.Set({60}, R_AndComplementOrXor);
    t.Set({67}, R_Mfdcr);
    t.Set({68}, R_TrapDoubleword);
    t.Set({78}, R_Mfpmr);
    t.Set({104}, R_Negate);
    t.Set({124}, R_Nor);
    t.Set({131, 163}, R_WriteExternalEnable);
    t.Set({136}, R_SubtractFromExtended);
    t.Set({138}, R_AddExtended);
    t.Set({144}, R_Mtcrf);
    t.Set({146, 147}, R_TlbSearchOrMoveToMsr);
    t.Set({149}, R_StoreStringIndexed);
    t.Set({150, 158}, R_StoreConditionalOrByteReversed);
    t.Set({151, 159, 183, 191}, R_StoreIndexed);
    t.Set({154, 186, 218}, R_ExtendSign);
    t.Set({156, 188}, R_Or);
    t.Set({178}, R_TlbRead);
    t.Set({195}, R_Mtdcr);
    t.Set({197, 201, 203, 229, 233, 235}, R_Divide);
    t.Set({200, 232}, R_SubtractFromZeroOrMinusOne);
    t.Set({202}, R_AddToZero);
    t.Set({206}, R_Mtpmr);
    t.Set({210}, R_TlbWrite);
    t.Set({211}, R_Mtspr);
    t.Set({213}, R_StoreStringImmediate);
    t.Set({214, 222}, R_CacheInvalidate);
    t.Set({215, 223, 247, 255}, R_StoreByteIndexed);
    t.Set({220}, R_Nand);
    t.Set({234}, R_AddToMinusOne);
    return t;
}();

// Level 2 of opcode 19: extended opcode, bits 10..1 (the register branches are taken out before).
constexpr auto kOpcode19 = []
{
    RouteTable<1024> t;
    t.Set({0}, R_MoveConditionField);
    t.Set({33, 129, 193, 225, 257, 289, 417, 449}, R_ConditionLogical);
    t.Set({38, 50, 51}, R_InterruptReturn);
    t.Set({150}, R_InstructionSynchronize);
    return t;
}();

// Level 2 of opcode 4: extended opcode, bits 10..0 (evsel is taken out before). 1312 and 1440 name no
// instruction and stay on the illegal path.
constexpr auto kOpcode4 = []
{
    RouteTable<2048> t;
    t.Set({514, 546, 547, 550, 554}, R_VectorImmediate);
    t.Set({518}, R_VectorSubtractImmediate);
    t.SetRange(520, 526, R_VectorOneOperand);
    t.SetRange(644, 646, R_VectorOneOperand);
    t.SetRange(708, 710, R_VectorOneOperand);
    t.SetRange(1216, 1220, R_VectorOneOperand);
    t.SetRange(1224, 1227, R_VectorOneOperand);
    t.Set({527}, R_BitReversedIncrement);
    t.Set({553, 555}, R_VectorSplatImmediate);
    t.SetRange(560, 564, R_VectorCompare);
    t.SetRange(652, 654, R_VectorCompare);
    t.SetRange(668, 670, R_VectorCompare);
    t.SetRange(716, 718, R_VectorCompare);
    t.SetRange(732, 734, R_VectorCompare);
    t.SetRange(656, 664, R_VectorConvert);
    t.Set({666}, R_VectorConvert);
    t.SetRange(720, 728, R_VectorConvert);
    t.Set({730}, R_VectorConvert);
    t.Set({769, 771, 773, 777, 781, 783, 785, 789, 791, 793, 797, 801, 803, 805, 817, 821, 825, 829},
          R_VectorLoadStoreOffset);
    t.Set({512,  516,  529,  530,  534,  535,  536,  537,  539,  542,  544,  545,  548,  552,  556,  557,
           558,  559,  640,  641,  648,  649,  704,  705,  712,  713,  768,  770,  772,  776,  780,  782,
           784,  788,  790,  792,  796,  800,  802,  804,  816,  820,  824,  828,  1027, 1031, 1032, 1033,
           1035, 1036, 1037, 1039, 1059, 1063, 1064, 1065, 1067, 1068, 1069, 1071, 1091, 1095, 1096, 1099,
           1100, 1101, 1103, 1107, 1112, 1113, 1115, 1123, 1127, 1128, 1131, 1132, 1133, 1135, 1139, 1144,
           1145, 1147, 1222, 1223, 1280, 1281, 1283, 1284, 1285, 1287, 1288, 1289, 1291, 1292, 1293, 1295,
           1320, 1321, 1323, 1324, 1325, 1327, 1344, 1345, 1347, 1352, 1353, 1355, 1363, 1368, 1369, 1371,
           1408, 1409, 1411, 1412, 1413, 1415, 1416, 1417, 1419, 1420, 1421, 1423, 1448, 1449, 1451, 1452,
           1453, 1455, 1472, 1473, 1475, 1480, 1481, 1483, 1491, 1496, 1497, 1499},
          R_VectorTwoOperand);
    return t;
}();

uint8_t SelectRoute(const uint32_t& word)
{
    const uint8_t route = kPrimary.route[word >> 26];
    switch (route)
    {
    case R_Opcode4:
        if (GetBitField(word, 10, 3) == 79)
            return R_VectorSelect;
        return kOpcode4.route[GetBitField(word, 10, 0)];
    case R_Opcode19:
        if (GetBitField(word, 9, 2) == 8)
            return R_BranchToRegister;
        return kOpcode19.route[GetBitField(word, 10, 1)];
    case R_Opcode31:
        if (GetBitField(word, 5, 0) == 30)
            return R_IntegerSelect;
        return kOpcode31.route[GetBitField(word, 8, 1)];
    default:
        return route;
    }
}

// Operand formatting: each pattern is a short list of pieces, a literal followed by one value.
enum class Value : uint8_t
{
    None,
    Dec,       // bits hi..lo in decimal
    Hex,       // bits hi..lo in hexadecimal
    HexScaled, // bits hi..lo times scale, in hexadecimal
    Spr,       // the split register number: bits 15..11 * 32 + bits 20..16
    Sh6,       // bits 15..11 + 32 * bit 1
    Mb6,       // bits 10..6 + 32 * bit 5
    Fxm,       // bits 19..12 as binary digits, bit 12 first
    Ct,        // bits 25..21, decimal or hexadecimal by deliverable
    Target,    // the branch target
    NegImm,    // 0x10000 - bits 15..0: the magnitude of a negative immediate
    N,         // the handler's value n
    B,         // the handler's value b
};

// A literal of at most six characters, kept whole so that it is copied in one move.
struct Literal
{
    char16_t chars[6] = {};
    uint8_t length = 0;

    constexpr Literal() = default;
    constexpr Literal(std::u16string_view text)
    {
        for (char16_t c : text)
            chars[length++] = c; // a longer literal fails to compile
    }
    constexpr Literal(const char16_t* text) : Literal(std::u16string_view(text)) {}
};

struct Piece
{
    Literal text;
    Value value = Value::None;
    int8_t high = 0;
    int8_t low = 0;
    uint8_t scale = 1;
};

struct PatternDef
{
    uint8_t count;
    Piece pieces[5];
};

constexpr Piece Dec(std::u16string_view text, int8_t high, int8_t low)
{
    return {text, Value::Dec, high, low};
}
constexpr Piece Hex(std::u16string_view text, int8_t high, int8_t low)
{
    return {text, Value::Hex, high, low};
}
constexpr Piece Lit(std::u16string_view text)
{
    return {text};
}
constexpr Piece Of(std::u16string_view text, Value value)
{
    return {text, value};
}

constexpr Piece kRD = Dec(u" r", 25, 21);
constexpr Piece kRAFirst = Dec(u" r", 20, 16); // rA printed first
constexpr Piece kRA = Dec(u", r", 20, 16);
constexpr Piece kRB = Dec(u", r", 15, 11);
constexpr Piece kRSSecond = Dec(u", r", 25, 21);
constexpr Piece kImm = Hex(u", ", 15, 0);
constexpr Piece kFrD = Dec(u" fr", 25, 21);
constexpr Piece kFrA = Dec(u", fr", 20, 16);
constexpr Piece kFrB = Dec(u", fr", 15, 11);
constexpr Piece kFrC = Dec(u", fr", 10, 6);
constexpr Piece kCrfD = Dec(u" crf", 25, 23);
constexpr Piece kL = Dec(u", ", 21, 21);
constexpr Piece kBase = Dec(u"(r", 20, 16);
constexpr Piece kClose = Lit(u")");

constexpr auto kPatterns = []
{
    using P = qxOperandPattern;
    std::array<PatternDef, static_cast<size_t>(P::Count)> t{};
    auto def = [&](P p, std::initializer_list<Piece> pieces)
    {
        PatternDef& d = t[static_cast<size_t>(p)];
        d.count = 0;
        for (const Piece& piece : pieces)
            d.pieces[d.count++] = piece;
    };
    def(P::rD, {kRD});
    def(P::rD_rA, {kRD, kRA});
    def(P::rD_rB, {kRD, kRB});
    def(P::rD_rA_rB, {kRD, kRA, kRB});
    def(P::rA_rS, {kRAFirst, kRSSecond});
    def(P::rA_rB, {kRAFirst, kRB});
    def(P::rA_rS_rB, {kRAFirst, kRSSecond, kRB});
    def(P::rA_rS_SH, {kRAFirst, kRSSecond, Dec(u", d", 15, 11)});
    def(P::rD_rA_IMM, {kRD, kRA, kImm});
    def(P::rD_rA_NB, {kRD, kRA, Dec(u", d", 15, 11)});
    def(P::rA_rS_IMM, {kRAFirst, kRSSecond, kImm});
    def(P::rD_IMM, {kRD, kImm});
    def(P::rA_IMM, {kRAFirst, kImm});
    def(P::rD_SIMM, {kRD, Hex(u", ", 20, 16)});
    def(P::rD_rA_UIMM, {kRD, kRA, Hex(u", ", 15, 11)});
    def(P::rD_rB_UIMM, {kRD, kRB, Hex(u", ", 20, 16)});
    def(P::rD_UIMM_rB, {kRD, Hex(u", ", 20, 16), kRB});
    def(P::rD_D_rA, {kRD, kImm, kBase, kClose});
    def(P::rD_DE_rA, {kRD, Hex(u", ", 15, 4), kBase, kClose});
    def(P::frD_D_rA, {kFrD, kImm, kBase, kClose});
    def(P::frD_DE_rA, {kFrD, Hex(u", ", 15, 4), kBase, kClose});
    def(P::rD_UIMM8_rA, {kRD, {u", ", Value::HexScaled, 15, 11, 8}, kBase, kClose});
    def(P::rD_UIMM4_rA, {kRD, {u", ", Value::HexScaled, 15, 11, 4}, kBase, kClose});
    def(P::rD_UIMM2_rA, {kRD, {u", ", Value::HexScaled, 15, 11, 2}, kBase, kClose});
    def(P::frD, {kFrD});
    def(P::frD_frB, {kFrD, kFrB});
    def(P::frD_frA_frB, {kFrD, kFrA, kFrB});
    def(P::frD_frA_frC, {kFrD, kFrA, kFrC});
    def(P::frD_frA_frC_frB, {kFrD, kFrA, kFrC, kFrB});
    def(P::frD_rA_rB, {kFrD, kRA, kRB});
    def(P::FM_frB, {Hex(u" ", 24, 17), kFrB});
    def(P::crfD, {kCrfD});
    def(P::crfD_crfS, {kCrfD, Dec(u", crf", 20, 18)});
    def(P::crfD_IMM, {kCrfD, Hex(u", ", 15, 12)});
    def(P::crfD_rA_rB, {kCrfD, kRA, kRB});
    def(P::crfD_frA_frB, {kCrfD, kFrA, kFrB});
    def(P::crfD_L_rA_rB, {kCrfD, kL, kRA, kRB});
    def(P::crfD_rA_IMM, {kCrfD, kRA, kImm});
    def(P::crfD_L_rA_IMM, {kCrfD, kL, kRA, kImm});
    def(P::crbD, {Dec(u" crb", 25, 21)});
    def(P::crbD_crbA, {Dec(u" crb", 25, 21), Dec(u", crb", 20, 16)});
    def(P::crbD_crbA_crbB, {Dec(u" crb", 25, 21), Dec(u", crb", 20, 16), Dec(u", crb", 15, 11)});
    def(P::rD_rA_rB_crb, {kRD, kRA, kRB, Dec(u", cr", 10, 6)});
    def(P::rD_rA_rB_crfS, {kRD, kRA, kRB, Dec(u", crf", 2, 0)});
    def(P::rA_rS_SH_MB_ME, {kRAFirst, kRSSecond, Dec(u", d", 15, 11), Dec(u", d", 10, 6), Dec(u", d", 5, 1)});
    def(P::rA_rS_rB_MB_ME, {kRAFirst, kRSSecond, kRB, Dec(u", d", 10, 6), Dec(u", d", 5, 1)});
    def(P::rA_rS_sh_mb, {kRAFirst, kRSSecond, Of(u", d", Value::Sh6), Of(u", d", Value::Mb6)});
    def(P::rA_rS_rB_mb, {kRAFirst, kRSSecond, kRB, Of(u", d", Value::Mb6)});
    def(P::TO_rA_rB, {Dec(u" d", 25, 21), kRA, kRB});
    def(P::TO_rA_IMM, {Dec(u" d", 25, 21), kRA, kImm});
    def(P::CT_rA_rB, {Of(u"", Value::Ct), kRA, kRB});
    def(P::MO, {Dec(u"  d", 25, 21)});
    def(P::E, {Hex(u"", 15, 15)});
    def(P::SPR_rS, {Of(u" d", Value::Spr), kRSSecond});
    def(P::rD_SPR, {kRD, Of(u", d", Value::Spr)});
    def(P::FXM_rS, {Of(u" b", Value::Fxm), kRSSecond});
    def(P::BO_BI, {Dec(u" d", 25, 21), Dec(u", d", 20, 16)});
    def(P::BO_BI_T, {Dec(u" d", 25, 21), Dec(u", d", 20, 16), Of(u", ", Value::Target)});
    def(P::Zero_T, {Of(u" 0, ", Value::Target)});
    def(P::T, {Of(u" ", Value::Target)});
    def(P::Zero, {Lit(u" 0")});
    def(P::rD_rB_rA, {kRD, kRB, kRA});
    def(P::rD_rA_NegIMM, {kRD, kRA, Of(u", ", Value::NegImm)});
    def(P::rA_rS_sh, {kRAFirst, kRSSecond, Of(u", d", Value::Sh6)});
    def(P::rA_rS_n, {kRAFirst, kRSSecond, Of(u", ", Value::N)});
    def(P::rA_rS_n_b, {kRAFirst, kRSSecond, Of(u", ", Value::N), Of(u", ", Value::B)});
    return t;
}();

// A pattern's text, built on the stack: at most five pieces of a short literal and one number each.
struct OperandText
{
    char16_t chars[112];
    int32_t length = 0;

    void Put(char16_t c) { chars[length++] = c; }
    void Put(const Literal& literal)
    {
        std::memcpy(chars + length, literal.chars, sizeof literal.chars);
        length += literal.length;
    }
    // "%d" of the 32 bits read as signed, as the add-ins' decimal append prints them.
    void PutDecimal(uint32_t value)
    {
        // Register numbers and most fields are below 100: one or two digits without a branch on
        // which, as random register numbers would mispredict it.
        if (value < 100)
        {
            const uint32_t tens = value / 10;
            const char16_t ones = static_cast<char16_t>(u'0' + value % 10);
            const bool two = tens != 0;
            chars[length] = two ? static_cast<char16_t>(u'0' + tens) : ones;
            chars[length + 1] = ones;
            length += two ? 2 : 1;
            return;
        }
        if (static_cast<int32_t>(value) < 0)
        {
            Put(u'-');
            value = 0u - value;
        }
        char16_t digits[10];
        int pos = 10;
        do
        {
            digits[--pos] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (pos < 10)
            Put(digits[pos++]);
    }
    // "0x" and "%x": lower-case, no leading zeros. All eight places are written and only the digits
    // kept, so that the varying length costs no branch.
    void PutHex(uint32_t value)
    {
        chars[length] = u'0';
        chars[length + 1] = u'x';
        const int digits = value == 0 ? 1 : (std::bit_width(value) + 3) / 4;
        char16_t* out = chars + length + 2;
        for (int i = 0; i < 8; ++i)
            out[i] = u"0123456789abcdef"[(value >> ((4 * (digits - 1 - i)) & 31)) & 0xF];
        length += 2 + digits;
    }
};
static_assert(sizeof(OperandText::chars) / sizeof(char16_t) >= 5 * (6 + 11) + 8 + 8,
              "five pieces of the longest literal and number, the FXM digits, and the spare places that a "
              "whole literal's move and a hexadecimal number write");

// The displacement of a b or bc form, sign-extended, low two bits zero.
uint32_t BranchDisplacement(const uint32_t& word)
{
    const uint32_t primary = word >> 26;
    if (primary == 18 || primary == 22)
        return static_cast<uint32_t>(static_cast<int32_t>((word & 0x03FFFFFCu) << 6) >> 6);
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(word & 0xFFFCu)));
}

} // namespace

qxAnalysisMnemonicDecoder::qxAnalysisMnemonicDecoder(qxAnalysisMnemonicClient& client,
                                                     qxMnemonicVariant variant)
    : m_impl(new qxAnalysisMnemonicDecoderImpl{&client, variant, 0, false, std::nullopt})
{
}

qxAnalysisMnemonicDecoder::~qxAnalysisMnemonicDecoder()
{
    delete m_impl;
}

void qxAnalysisMnemonicDecoder::DecodeInstruction(std::span<const uint32_t> sample, const uint32_t& options,
                                                  std::optional<uint32_t> base)
{
    qxAnalysisMnemonicDecoderImpl& impl = *m_impl;
    impl.options = options;
    impl.base = base;
    impl.secondWord = impl.variant == qxMnemonicVariant::MemoryBus && impl.client->IsSecondWord();

    // Memory bus: R_DATA_MS (word 2), or R_DATA_LS (word 1) for the second word of a beat.
    // Local bus: DATA (word 1).
    const size_t index = impl.variant == qxMnemonicVariant::MemoryBus && !impl.secondWord ? 2 : 1;
    assert(index < sample.size());
    const uint32_t word = index < sample.size() ? sample[index] : 0;

    const RouteEntry& route = kRoutes[SelectRoute(word)];
    (this->*route.handler)(word);

    // One indexed call rather than a switch: the classes of a mixed stream are hard to predict.
    using Mark = void (qxAnalysisMnemonicClient::*)(const int32_t&);
    static constexpr Mark kMarks[] = {
        &qxAnalysisMnemonicClient::SetInstructionBranch, &qxAnalysisMnemonicClient::SetInstructionCallReturn,
        &qxAnalysisMnemonicClient::SetInstructionLoadStore, &qxAnalysisMnemonicClient::SetInstructionOther};
    static_assert(static_cast<int>(InstructionClass::Branch) == 0 &&
                  static_cast<int>(InstructionClass::Other) == 3);
    (impl.client->*kMarks[static_cast<size_t>(route.instructionClass)])(0);
    impl.client->SetDecoded(0);
}

qxAnalysisMnemonicDecoder::Route qxAnalysisMnemonicDecoder::RouteOf(const uint32_t& word)
{
    const uint8_t id = SelectRoute(word);
    const RouteEntry& route = kRoutes[id];
    return {id == R_Illegal ? std::string_view("illegal") : route.name, route.instructionClass};
}

qxAnalysisMnemonicClient& qxAnalysisMnemonicDecoder::Client()
{
    return *m_impl->client;
}

qxMnemonicVariant qxAnalysisMnemonicDecoder::Variant() const
{
    return m_impl->variant;
}

bool qxAnalysisMnemonicDecoder::IsGroupOn(uint32_t group) const
{
    const uint32_t wanted = group | SIMPLIFIED_ENABLE;
    return (m_impl->options & wanted) == wanted;
}

void qxAnalysisMnemonicDecoder::AppendIllegal()
{
    AppendMnemonic(u"illegal opcode");
}

void qxAnalysisMnemonicDecoder::AppendMnemonic(std::u16string_view name)
{
    m_impl->client->AppendOutput(name.data(), static_cast<int32_t>(name.size()));
}

void qxAnalysisMnemonicDecoder::DecodeIllegal(const uint32_t&)
{
    AppendIllegal();
}

uint32_t qxAnalysisMnemonicDecoder::BranchTarget(const uint32_t& displacement, bool absolute)
{
    if (absolute)
        return displacement;
    qxAnalysisMnemonicDecoderImpl& impl = *m_impl;
    uint32_t base = 0;
    if (impl.base)
        base = *impl.base;
    else
    {
        // A failed read leaves no trace of garbage: the base is then 0.
        if (!impl.client->ReadSoftwareAddress(base))
            base = 0;
        if (impl.secondWord)
            base |= 4;
    }
    return base + displacement; // wraps around in 32 bits
}

void qxAnalysisMnemonicDecoder::FormatOperands(const uint32_t& word, qxOperandPattern pattern, uint32_t n,
                                               uint32_t b)
{
    // The operand text is built here and handed over in one append: a call into the add-in per
    // field costs more than the formatting, and this runs for nearly every word.
    OperandText text;
    const PatternDef& def = kPatterns[static_cast<size_t>(pattern)];
    for (uint8_t i = 0; i < def.count; ++i)
    {
        const Piece& piece = def.pieces[i];
        text.Put(piece.text);
        // Register and number fields are most pieces: test for them before the general switch.
        if (piece.value == Value::Dec)
        {
            text.PutDecimal(GetBitField(word, piece.high, piece.low));
            continue;
        }
        switch (piece.value)
        {
        case Value::None:
            break;
        case Value::Dec:
            text.PutDecimal(GetBitField(word, piece.high, piece.low));
            break;
        case Value::Hex:
            text.PutHex(GetBitField(word, piece.high, piece.low));
            break;
        case Value::HexScaled:
            text.PutHex(GetBitField(word, piece.high, piece.low) * piece.scale);
            break;
        case Value::Spr:
            text.PutDecimal(GetBitField(word, 15, 11) * 32 + GetBitField(word, 20, 16));
            break;
        case Value::Sh6:
            text.PutDecimal(GetBitField(word, 15, 11) + 32 * GetBitField(word, 1, 1));
            break;
        case Value::Mb6:
            text.PutDecimal(GetBitField(word, 10, 6) + 32 * GetBitField(word, 5, 5));
            break;
        case Value::Fxm:
            for (int bit = 0; bit < 8; ++bit)
                text.Put(TestBit(word, static_cast<int8_t>(12 + bit)) ? u'1' : u'0');
            break;
        case Value::Ct:
            if (m_impl->variant == qxMnemonicVariant::LocalBus)
            {
                text.Put(u" ");
                text.PutHex(GetBitField(word, 25, 21));
            }
            else
            {
                text.Put(u" d");
                text.PutDecimal(GetBitField(word, 25, 21));
            }
            break;
        case Value::Target:
            text.PutHex(BranchTarget(BranchDisplacement(word), TestBit(word, 1)));
            break;
        case Value::NegImm:
            text.PutHex(0x10000 - GetBitField(word, 15, 0));
            break;
        case Value::N:
            text.PutHex(n);
            break;
        case Value::B:
            text.PutHex(b);
            break;
        }
    }
    qxAnalysisMnemonicClient& out = *m_impl->client;
    out.SetOutputLength(0, OperandColumn);
    out.AppendOutput(text.chars, text.length);
}
