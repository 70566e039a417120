// The printer's pieces that are not unrolled per layout: names, branch targets and the layout chosen
// while decoding.
#include "qxAnalysisMnemonicOperands.h"

#include <cassert>

namespace qxMnemonic
{
namespace
{

using OperandWriter = void (Printer::*)(uint32_t word, uint32_t n, uint32_t b);

// Each layout's unrolled writer, by pattern.
constexpr auto kOperandWriters = []<size_t... P>(std::index_sequence<P...>)
{
    return std::array<OperandWriter, sizeof...(P)>{&Printer::OperandsOf<static_cast<Pattern>(P)>...};
}
(std::make_index_sequence<static_cast<size_t>(Pattern::Count)>{});

// The displacement of a b or bc form, sign-extended, low two bits zero.
uint32_t BranchDisplacement(uint32_t word)
{
    const uint32_t primary = word >> 26;
    if (primary == 18 || primary == 22)
        return static_cast<uint32_t>(static_cast<int32_t>((word & 0x03FFFFFCu) << 6) >> 6);
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(word & 0xFFFCu)));
}

} // namespace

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
    assert(pattern < Pattern::Count);
    (this->*kOperandWriters[static_cast<size_t>(pattern)])(word, n, b);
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

void Printer::Plain(const Entry& entry, uint32_t word)
{
    Name(entry);
    Dot(word & entry.record);
    if (entry.pattern != Pattern::None)
        Operands(word, entry.pattern);
}

} // namespace qxMnemonic
