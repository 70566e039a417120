// One word's line as the decoder builds it: the mnemonic and the operand text are put together here
// and handed to the client when the word is done. Inside the decoder only.
#pragma once

#include "qxAnalysisMnemonicRows.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qxMnemonic
{

class Printer
{
public:
    static constexpr int32_t OperandColumn = 18;
    static constexpr int kNameCapacity = 24;
    static constexpr int kOperandCapacity = 112;

    Printer(qxAnalysisMnemonicClient& client, qxMnemonicVariant variant)
        : m_client(&client), m_variant(variant)
    {
    }

    // Starts a word: the options of this call, which half of a memory-bus beat it is, and the base
    // the caller supplied, if any.
    void Begin(uint32_t options, bool secondWord, std::optional<uint32_t> base)
    {
        m_options = options;
        m_secondWord = secondWord;
        m_base = base;
        m_nameLength = 0;
        m_operandLength = -1;
    }
    // Hands the line to the client: the mnemonic, then, when there are operands, the fill to the
    // operand column and the operands.
    void Finish();

    void Name(std::u16string_view text)
    {
        for (char16_t c : text)
            m_name[m_nameLength++] = c; // names are short; see kNameCapacity
    }
    void Illegal() { Name(u"illegal opcode"); }
    // n and b: the computed values of rA_rS_n and rA_rS_n_b; every other pattern reads only the word.
    void Operands(uint32_t word, Pattern pattern, uint32_t n = 0, uint32_t b = 0);
    // The row's own text: its name, "." for a record form with Rc set, its operands.
    void Plain(const Row& row, uint32_t word);

    bool IsGroupOn(uint32_t group) const
    {
        const uint32_t wanted = group | SIMPLIFIED_ENABLE;
        return (m_options & wanted) == wanted;
    }
    qxMnemonicVariant Variant() const { return m_variant; }

private:
    uint32_t BranchTarget(uint32_t word);

    qxAnalysisMnemonicClient* m_client;
    qxMnemonicVariant m_variant;
    uint32_t m_options = 0;
    bool m_secondWord = false;
    std::optional<uint32_t> m_base;
    int32_t m_nameLength = 0;
    int32_t m_operandLength = -1; // -1: no operands
    char16_t m_name[kNameCapacity];
    char16_t m_operands[kOperandCapacity];
};

// The rows whose forms need more than a name and a pattern.
void PrintNamedSprRead(Printer& out, const Row& row, uint32_t word);
void PrintNamedSprWrite(Printer& out, const Row& row, uint32_t word);
void PrintBranchConditional(Printer& out, const Row& row, uint32_t word);
void PrintRegisterBranch(Printer& out, const Row& row, uint32_t word);
void PrintLoadImmediate(Printer& out, const Row& row, uint32_t word);
void PrintIntegerSelect(Printer& out, const Row& row, uint32_t word);
void PrintRotateMask(Printer& out, const Row& row, uint32_t word);
void PrintInsert(Printer& out, const Row& row, uint32_t word);
void PrintCompareWordImmediate(Printer& out, const Row& row, uint32_t word);
void PrintTrap(Printer& out, const Row& row, uint32_t word);

} // namespace qxMnemonic
