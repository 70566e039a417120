// Operand layouts and the assembly of one word's line.
#include "qxAnalysisMnemonicPrinter.h"

#include <qxAnalysisUtilities.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <utility>

namespace qxMnemonic
{
namespace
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

// The places a value prints at most, and those it writes, spare ones included.
struct ValueSize
{
    int printed;
    int written;
};

constexpr ValueSize SizeOf(const Piece& piece)
{
    int decimal = 1;
    for (uint32_t rest = piece.mask; rest >= 10; rest /= 10)
        ++decimal;
    switch (piece.value)
    {
    case Value::None:
        return {0, 0};
    case Value::Dec:
        return {decimal, decimal < 2 ? 2 : decimal};
    case Value::Spr:
        return {4, 4};
    case Value::Sh6:
    case Value::Mb6:
        return {2, 2};
    case Value::Fxm:
        return {8, 8};
    case Value::Ct:
        return {12, 12}; // its own literal, then a number in either form
    default:
        return {10, 10}; // "0x" and eight digits
    }
}

// The most places a pattern writes: what the printer's room must hold after the operand column.
constexpr int kLongestOperands = []
{
    int most = 0;
    for (const PatternDef& def : kPatterns)
    {
        int at = 0;
        for (uint8_t i = 0; i < def.count; ++i)
        {
            const Piece& piece = def.pieces[i];
            most = std::max(most, at + static_cast<int>(std::size(piece.text.chars)));
            at += piece.text.length;
            most = std::max(most, at + SizeOf(piece).written);
            at += SizeOf(piece).printed;
        }
    }
    return most;
}();

// "00" to "99", so that a number below 100 is two loads rather than a division.
constexpr auto kDigitPairs = []
{
    std::array<char16_t[2], 100> pairs{};
    for (int i = 0; i < 100; ++i)
    {
        pairs[i][0] = static_cast<char16_t>(u'0' + i / 10);
        pairs[i][1] = static_cast<char16_t>(u'0' + i % 10);
    }
    return pairs;
}();

// A pattern's text, written into the printer's operand buffer: at most five pieces of a short literal
// and one number each.
struct OperandText
{
    char16_t* chars;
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
            const char16_t* pair = kDigitPairs[value];
            const bool two = value >= 10;
            chars[length] = pair[two ? 0 : 1];
            chars[length + 1] = pair[1];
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
        // The digits to print first, then one nibble a byte, most significant first, then the
        // characters of all eight at once.
        const uint64_t shifted = uint64_t{value} << (32 - 4 * digits);
        uint64_t nibbles = shifted & 0xFFFFFFFFu;
        nibbles = (nibbles | nibbles << 16) & 0x0000FFFF0000FFFFull;
        nibbles = (nibbles | nibbles << 8) & 0x00FF00FF00FF00FFull;
        nibbles = (nibbles | nibbles << 4) & 0x0F0F0F0F0F0F0F0Full;
        nibbles = __builtin_bswap64(nibbles);
        const uint64_t letters = ((nibbles + 0x0606060606060606ull) >> 4) & 0x0101010101010101ull;
        const uint64_t text = nibbles + 0x3030303030303030ull + letters * ('a' - '0' - 10);
        // Each byte into a 16-bit character, four at a time.
        auto widen = [](uint64_t bytes)
        {
            bytes = (bytes | bytes << 16) & 0x0000FFFF0000FFFFull;
            return (bytes | bytes << 8) & 0x00FF00FF00FF00FFull;
        };
        const uint64_t first = widen(text & 0xFFFFFFFFu);
        const uint64_t second = widen(text >> 32);
        std::memcpy(chars + length + 2, &first, sizeof first);
        std::memcpy(chars + length + 6, &second, sizeof second);
        length += 2 + digits;
    }
};

// The displacement of a b or bc form, sign-extended, low two bits zero.
uint32_t BranchDisplacement(uint32_t word)
{
    const uint32_t primary = word >> 26;
    if (primary == 18 || primary == 22)
        return static_cast<uint32_t>(static_cast<int32_t>((word & 0x03FFFFFCu) << 6) >> 6);
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(word & 0xFFFCu)));
}

} // namespace

static_assert(Printer::kOperandCapacity >= kLongestOperands, "the printer's room after the operand column");

uint32_t Printer::BranchTarget(uint32_t word)
{
    const uint32_t displacement = BranchDisplacement(word);
    if (TestBit(word, 1)) // absolute
        return displacement;
    uint32_t base = 0;
    if (m_hasBase)
        base = m_base;
    else
    {
        // A failed read leaves no trace of garbage: the base is then 0.
        if (!m_client->ReadSoftwareAddress(base))
            base = 0;
        if (m_secondWord)
            base |= 4;
    }
    return base + displacement; // wraps around in 32 bits
}

void Printer::Operands(uint32_t word, Pattern pattern, uint32_t n, uint32_t b)
{
    // The name's moves write past its end: the blanks up to the column are written again, whole.
    if (m_length <= OperandColumn)
        std::memcpy(m_text + m_length, kRoomBlanks, OperandColumn * sizeof(char16_t));
    // The operands start at the column: a line that reached past it is cut there, name and all.
    m_length = OperandColumn;
    OperandText text{m_text + m_length};
    const PatternDef& def = kPatterns[static_cast<size_t>(pattern)];
    for (uint8_t i = 0; i < def.count; ++i)
    {
        const Piece& piece = def.pieces[i];
        text.Put(piece.text);
        // Register and number fields are most pieces: test for them before the general switch.
        if (piece.value == Value::Dec)
        {
            text.PutDecimal(piece.Field(word));
            continue;
        }
        switch (piece.value)
        {
        case Value::None:
            break;
        case Value::Dec:
            text.PutDecimal(piece.Field(word));
            break;
        case Value::Hex:
            text.PutHex(piece.Field(word));
            break;
        case Value::HexScaled:
            text.PutHex(piece.Field(word) * piece.scale);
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
            if (m_variant == qxMnemonicVariant::LocalBus)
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
            text.PutHex(BranchTarget(word));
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
    m_length += text.length;
}

// Names are short (see kNameCapacity): two overlapping moves copy one, whatever its length.
void Printer::Name(std::u16string_view text)
{
    const char16_t* from = text.data();
    char16_t* to = m_text + m_length;
    const size_t n = text.size();
    assert(n <= 16);
    if (n >= 8)
    {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 8, from + n - 8, 16);
    }
    else if (n >= 4)
    {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 4, from + n - 4, 8);
    }
    else if (n > 0)
    {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
    m_length += static_cast<int32_t>(n);
}

void Printer::Plain(const Row& row, uint32_t word)
{
    Name(row.name);
    if (row.rc == Rc::Record && TestBit(word, 0))
        Name(u".");
    if (row.pattern != Pattern::None)
        Operands(word, row.pattern);
}

} // namespace qxMnemonic
