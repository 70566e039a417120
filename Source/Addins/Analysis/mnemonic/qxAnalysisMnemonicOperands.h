// Operand layouts as data, each a short list of pieces, and the writer that prints a layout with its
// pieces unrolled at compile time. Inside the decoder only.
#pragma once

#include "qxAnalysisMnemonicPrinter.h"

#include <qxAnalysisUtilities.h>

#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace qxMnemonic
{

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

// A literal of at most six characters. Layouts are unrolled where they are printed, so its length is
// known there and it is copied in a move or two.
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
    int8_t low = 0;
    uint8_t scale = 1;
    uint32_t mask = 0; // of the field bits high..low, once shifted down

    constexpr Piece() = default;
    constexpr Piece(Literal literal, Value kind = Value::None, int8_t high = 0, int8_t lowBit = 0,
                    uint8_t factor = 1)
        : text(literal), value(kind), low(lowBit), scale(factor),
          mask(high >= lowBit ? 0xFFFFFFFFu >> (31 - (high - lowBit)) : 0)
    {
    }
    uint32_t Field(uint32_t word) const { return (word >> low) & mask; }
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

inline constexpr Piece kRD = Dec(u" r", 25, 21);
inline constexpr Piece kRAFirst = Dec(u" r", 20, 16); // rA printed first
inline constexpr Piece kRA = Dec(u", r", 20, 16);
inline constexpr Piece kRB = Dec(u", r", 15, 11);
inline constexpr Piece kRSSecond = Dec(u", r", 25, 21);
inline constexpr Piece kImm = Hex(u", ", 15, 0);
inline constexpr Piece kFrD = Dec(u" fr", 25, 21);
inline constexpr Piece kFrA = Dec(u", fr", 20, 16);
inline constexpr Piece kFrB = Dec(u", fr", 15, 11);
inline constexpr Piece kFrC = Dec(u", fr", 10, 6);
inline constexpr Piece kCrfD = Dec(u" crf", 25, 23);
inline constexpr Piece kL = Dec(u", ", 21, 21);
inline constexpr Piece kBase = Dec(u"(r", 20, 16);
inline constexpr Piece kClose = Lit(u")");

inline constexpr auto kPatterns = []
{
    using P = Pattern;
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

// How a piece's value is written, chosen by the most it can hold, so that a register number costs
// neither a loop nor a branch on its length.
enum class Writer : uint8_t
{
    None,
    Digit,     // decimal below 10
    DigitPair, // decimal below 100
    Digits4,   // decimal below 10000
    Decimal,   // "%d"
    HexDigit,  // hexadecimal below 0x10
    HexPair,   // hexadecimal below 0x100
    Hex16,     // hexadecimal below 0x10000
    Hex,       // "0x%x"
    Fxm,
    Ct,
};

constexpr uint32_t MostOf(const Piece& piece)
{
    switch (piece.value)
    {
    case Value::Dec:
    case Value::Hex:
        return piece.mask;
    case Value::HexScaled:
        return piece.mask * piece.scale;
    case Value::Spr:
        return 1023;
    case Value::Sh6:
    case Value::Mb6:
        return 63;
    default:
        return 0xFFFFFFFF;
    }
}

constexpr Writer WriterOf(const Piece& piece)
{
    const uint32_t most = MostOf(piece);
    switch (piece.value)
    {
    case Value::None:
        return Writer::None;
    case Value::Dec:
    case Value::Spr:
    case Value::Sh6:
    case Value::Mb6:
        return most < 10      ? Writer::Digit
               : most < 100   ? Writer::DigitPair
               : most < 10000 ? Writer::Digits4
                              : Writer::Decimal;
    case Value::Fxm:
        return Writer::Fxm;
    case Value::Ct:
        return Writer::Ct;
    default:
        return most < 0x10      ? Writer::HexDigit
               : most < 0x100   ? Writer::HexPair
               : most < 0x10000 ? Writer::Hex16
                                : Writer::Hex;
    }
}

// The places a value's writer writes: as many as it may print, the spare ones included.
constexpr int PlacesOf(const Piece& piece)
{
    switch (WriterOf(piece))
    {
    case Writer::None:
        return 0;
    case Writer::Digit:
        return 1;
    case Writer::DigitPair:
        return 2;
    case Writer::HexDigit:
        return 3; // "0x" and one digit
    case Writer::Digits4:
    case Writer::HexPair:
        return 4;
    case Writer::Ct:
        return 5; // " d" and two digits, or " 0x" and two
    case Writer::Hex16:
        return 6;
    case Writer::Fxm:
        return 8;
    case Writer::Decimal:
        return 11; // a sign and ten digits
    default:
        return 10; // "0x" and eight digits
    }
}

// The most places a pattern writes: what the printer's room must hold after the operand column.
inline constexpr int kLongestOperands = []
{
    int most = 0;
    for (const PatternDef& def : kPatterns)
    {
        int at = 0;
        for (uint8_t i = 0; i < def.count; ++i)
        {
            const Piece& piece = def.pieces[i];
            at += piece.text.length + PlacesOf(piece);
        }
        most = std::max(most, at);
    }
    return most;
}();
static_assert(Printer::kOperandCapacity >= kLongestOperands, "the printer's room after the operand column");

// The characters are put together in 64-bit words, first character lowest.
static_assert(std::endian::native == std::endian::little);

inline constexpr char16_t kHexDigits[16] = {u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7',
                                            u'8', u'9', u'a', u'b', u'c', u'd', u'e', u'f'};

// The two characters of every number below 100, the first lowest; below 10 the digit alone comes
// first. A number is then one load and one store.
inline constexpr auto kDecimalPairs = []
{
    std::array<uint32_t, 100> pairs{};
    for (uint32_t i = 0; i < 100; ++i)
        pairs[i] = i < 10 ? u'0' + i : (u'0' + i / 10) | (u'0' + i % 10) << 16;
    return pairs;
}();

// The two hexadecimal digits of every byte, the high one lowest.
inline constexpr auto kHexPairs = []
{
    std::array<uint32_t, 256> pairs{};
    for (uint32_t i = 0; i < 256; ++i)
        pairs[i] = kHexDigits[i >> 4] | uint32_t{kHexDigits[i & 0xF]} << 16;
    return pairs;
}();

// A pattern's text, written at the operand column. Writers may write past what they keep: the
// printer's room holds the spare places.
struct OperandText
{
    char16_t* chars;
    int32_t length = 0;

    void Put(char16_t c) { chars[length++] = c; }
    template <size_t N> void Put(const Literal& literal)
    {
        std::memcpy(chars + length, literal.chars, N * sizeof(char16_t));
        length += N;
    }
    void PutDigit(uint32_t value) { Put(static_cast<char16_t>(u'0' + value)); }
    // One or two digits without a branch on which, as random register numbers would mispredict it.
    // The count is arithmetic, not a comparison, which a compiler would turn back into a branch.
    void PutDigitPair(uint32_t value)
    {
        const uint32_t two = (value + 246) >> 8; // 1 from 10 to 99
        std::memcpy(chars + length, &kDecimalPairs[value], sizeof(uint32_t));
        length += static_cast<int32_t>(1 + two);
    }
    // All four places written and the leading zeros shifted out.
    void PutDigits4(uint32_t value)
    {
        const int digits = 1 + (value >= 10) + (value >= 100) + (value >= 1000);
        uint64_t text = (value / 1000) | (value / 100 % 10) << 16 | uint64_t{value / 10 % 10} << 32 |
                        uint64_t{value % 10} << 48;
        text = (text + 0x0030003000300030ull) >> (16 * (4 - digits));
        std::memcpy(chars + length, &text, sizeof text);
        length += digits;
    }
    // "%d" of the 32 bits read as signed, as the add-ins' decimal append prints them.
    void PutDecimal(uint32_t value)
    {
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
    void PutHexDigit(uint32_t value)
    {
        chars[length] = u'0';
        chars[length + 1] = u'x';
        chars[length + 2] = kHexDigits[value];
        length += 3;
    }
    void PutHexPair(uint32_t value)
    {
        const uint32_t two = (value + 0xF0) >> 8; // 1 from 0x10 to 0xFF
        const uint32_t text = kHexPairs[value] >> (16 * (1 - two));
        chars[length] = u'0';
        chars[length + 1] = u'x';
        std::memcpy(chars + length + 2, &text, sizeof text);
        length += static_cast<int32_t>(3 + two);
    }
    // "0x" and "%x": lower-case, no leading zeros. All the places are written and the leading zeros
    // shifted out, so that the varying length costs no branch.
    void PutHex16(uint32_t value)
    {
        const int digits = (std::bit_width(value | 1) + 3) / 4;
        const uint64_t text =
            (uint64_t{kHexPairs[value & 0xFF]} << 32 | kHexPairs[value >> 8]) >> (16 * (4 - digits));
        chars[length] = u'0';
        chars[length + 1] = u'x';
        std::memcpy(chars + length + 2, &text, sizeof text);
        length += 2 + digits;
    }
    void PutHex(uint32_t value)
    {
        const int digits = (std::bit_width(value | 1) + 3) / 4;
        const uint64_t high = uint64_t{kHexPairs[value >> 16 & 0xFF]} << 32 | kHexPairs[value >> 24];
        const uint64_t low = uint64_t{kHexPairs[value & 0xFF]} << 32 | kHexPairs[value >> 8 & 0xFF];
        const unsigned __int128 text =
            (static_cast<unsigned __int128>(low) << 64 | high) >> (16 * (8 - digits));
        chars[length] = u'0';
        chars[length + 1] = u'x';
        std::memcpy(chars + length + 2, &text, sizeof text);
        length += 2 + digits;
    }
    template <Writer W> void PutNumber(uint32_t value)
    {
        if constexpr (W == Writer::Digit)
            PutDigit(value);
        else if constexpr (W == Writer::DigitPair)
            PutDigitPair(value);
        else if constexpr (W == Writer::Digits4)
            PutDigits4(value);
        else if constexpr (W == Writer::Decimal)
            PutDecimal(value);
        else if constexpr (W == Writer::HexDigit)
            PutHexDigit(value);
        else if constexpr (W == Writer::HexPair)
            PutHexPair(value);
        else if constexpr (W == Writer::Hex16)
            PutHex16(value);
        else
            PutHex(value);
    }
};

template <Pattern P, size_t I>
void Printer::PutPiece(OperandText& text, uint32_t word, uint32_t n, uint32_t b)
{
    static constexpr Piece kPiece = kPatterns[static_cast<size_t>(P)].pieces[I];
    constexpr Writer kWriter = WriterOf(kPiece);
    if constexpr (kPiece.text.length > 0)
        text.Put<kPiece.text.length>(kPiece.text);
    if constexpr (kPiece.value == Value::Dec || kPiece.value == Value::Hex)
        text.PutNumber<kWriter>(kPiece.Field(word));
    else if constexpr (kPiece.value == Value::HexScaled)
        text.PutNumber<kWriter>(kPiece.Field(word) * kPiece.scale);
    else if constexpr (kPiece.value == Value::Spr)
        text.PutNumber<kWriter>(GetBitField(word, 15, 11) * 32 + GetBitField(word, 20, 16));
    else if constexpr (kPiece.value == Value::Sh6)
        text.PutNumber<kWriter>(GetBitField(word, 15, 11) + 32 * GetBitField(word, 1, 1));
    else if constexpr (kPiece.value == Value::Mb6)
        text.PutNumber<kWriter>(GetBitField(word, 10, 6) + 32 * GetBitField(word, 5, 5));
    else if constexpr (kPiece.value == Value::Fxm)
    {
        for (int bit = 0; bit < 8; ++bit)
            text.Put(TestBit(word, static_cast<int8_t>(12 + bit)) ? u'1' : u'0');
    }
    else if constexpr (kPiece.value == Value::Ct)
    {
        if (m_variant == qxMnemonicVariant::LocalBus)
        {
            text.Put(u' ');
            text.PutHexPair(GetBitField(word, 25, 21));
        }
        else
        {
            text.Put(u' ');
            text.Put(u'd');
            text.PutDigitPair(GetBitField(word, 25, 21));
        }
    }
    else if constexpr (kPiece.value == Value::Target)
        text.PutNumber<kWriter>(BranchTarget(word));
    else if constexpr (kPiece.value == Value::NegImm)
        text.PutNumber<kWriter>(0x10000 - GetBitField(word, 15, 0));
    else if constexpr (kPiece.value == Value::N)
        text.PutNumber<kWriter>(n);
    else if constexpr (kPiece.value == Value::B)
        text.PutNumber<kWriter>(b);
}

template <Pattern P> void Printer::OperandsOf(uint32_t word, uint32_t n, uint32_t b)
{
    static_assert(P < Pattern::Count, "a layout, not None");
    // The operands start at the column: a line that reached past it is cut there, name and all.
    OperandText text{m_text + OperandColumn};
    [&]<size_t... I>(std::index_sequence<I...>)
    {
        (PutPiece<P, I>(text, word, n, b), ...);
    }
    (std::make_index_sequence<kPatterns[static_cast<size_t>(P)].count>{});
    m_length = OperandColumn + text.length;
}

using OperandWriter = void (Printer::*)(uint32_t word, uint32_t n, uint32_t b);

// Each layout's unrolled writer, by pattern.
inline constexpr auto kOperandWriters = []<size_t... P>(std::index_sequence<P...>)
{
    return std::array<OperandWriter, sizeof...(P)>{&Printer::OperandsOf<static_cast<Pattern>(P)>...};
}
(std::make_index_sequence<static_cast<size_t>(Pattern::Count)>{});

// Inline, so that every caller has a jump of its own: one shared jump, taken for the layouts of all
// the handlers, would be mispredicted for most of them.
inline void Printer::Operands(uint32_t word, Pattern pattern, uint32_t n, uint32_t b)
{
    assert(pattern < Pattern::Count);
    (this->*kOperandWriters[static_cast<size_t>(pattern)])(word, n, b);
}

inline void Printer::Plain(const Entry& entry, uint32_t word)
{
    Name(entry.name);
    Dot(word & entry.record);
    if (entry.pattern != Pattern::None)
        Operands(word, entry.pattern);
}

} // namespace qxMnemonic
