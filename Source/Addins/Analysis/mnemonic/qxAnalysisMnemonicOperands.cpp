// The printer's pieces that are not unrolled per layout: branch targets.
#include "qxAnalysisMnemonicOperands.h"

namespace qxMnemonic
{
namespace
{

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

} // namespace qxMnemonic
