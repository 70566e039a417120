// One word's text as the decoder writes it onto the client's output line: the mnemonic, the fill to
// the operand column and the operands. Inside the decoder only.
#pragma once

#include "qxAnalysisMnemonicRows.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace qxMnemonic
{

class Printer
{
public:
    static constexpr int32_t OperandColumn = 18;
    static constexpr int kNameCapacity = 24;
    static constexpr int kOperandCapacity = 40;

    Printer(qxAnalysisMnemonicClient& client, qxMnemonicVariant variant)
        : m_client(&client), m_variant(variant)
    {
    }

    // Starts a word: the options of this call, which half of a memory-bus beat it is, and the base
    // the caller supplied, if any.
    void Begin(uint32_t options, bool secondWord, bool hasBase, uint32_t base)
    {
        m_options = options;
        m_secondWord = secondWord;
        m_hasBase = hasBase;
        m_base = base;
        m_line = &m_client->OutputLine();
        m_length = m_line->GetLength();
        // The text is written in place, in room appended for the longest; Finish sets the line's
        // length.
        m_line->Append(kRoomBlanks, kRoom);
        m_text = m_line->GetBuffer();
    }
    void Finish() { m_line->ReleaseBuffer(m_length); }

    void Name(std::u16string_view text);
    // A name kept whole in a buffer of N characters.
    template <size_t N> void Name(const char16_t (&name)[N], uint8_t length)
    {
        static_assert(N <= kNameCapacity);
        std::memcpy(m_text + m_length, name, sizeof name);
        m_length += length;
    }
    void Dot(bool record)
    {
        m_text[m_length] = u'.';
        m_length += record ? 1 : 0;
    }
    void Illegal() { Name(u"illegal opcode"); }
    // Moves to the operand column and prints the operands; the name is complete by then.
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

    // The target of a b or bc form: absolute, or from the caller's base or the Software Address.
    uint32_t BranchTarget(uint32_t word);

private:
    qxAnalysisMnemonicClient* m_client;
    qxMnemonicVariant m_variant;
    uint32_t m_options = 0;
    bool m_secondWord = false;
    bool m_hasBase = false;
    uint32_t m_base = 0;
    CString* m_line = nullptr;
    // The line's characters while the word is written: the name, the blanks to the operand column and
    // the operands go straight into it. Pieces are written in moves of a fixed size and only their
    // length kept, so the room, appended whole (a few moves rather than a call), goes past the
    // longest text: the name's moves from where the line ended, the blanks' from before the column,
    // the operands' from the column.
    static constexpr int32_t kRoom = kNameCapacity + OperandColumn + kOperandCapacity;
    static_assert(kRoom >= 2 * OperandColumn && kRoom >= OperandColumn + kOperandCapacity);
    static constexpr WCHAR kRoomBlanks[kRoom] = {
        u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ',
        u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ',
        u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ',
        u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ',
        u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' '};
    WCHAR* m_text = nullptr;
    int32_t m_length = 0;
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
