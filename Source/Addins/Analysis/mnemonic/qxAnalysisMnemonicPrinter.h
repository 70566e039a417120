// One word's text as the decoder writes it onto the client's output line: the mnemonic, the fill to
// the operand column and the operands. Inside the decoder only.
#pragma once

#include "qxAnalysisMnemonicRows.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qxMnemonic
{

// Not constexpr: a table fault found while the tables are built stops the build at this call.
inline void TableFault(const char*) {}

// A mnemonic as the printer copies it: ASCII with blanks after it, copied whole, so that its length
// costs no branch.
struct NameText
{
    static constexpr size_t kCapacity = 16;

    char chars[kCapacity] = {};
    uint8_t length = 0;

    constexpr NameText() = default;
    // A literal's text, made where it is written and never while decoding.
    template <size_t N> consteval NameText(const char16_t (&text)[N]) : NameText(From(text)) {}

    static constexpr NameText From(std::u16string_view text)
    {
        NameText name;
        if (text.size() > kCapacity)
            TableFault("a name longer than the printer copies");
        for (size_t i = 0; i < kCapacity; ++i)
        {
            const char16_t c = i < text.size() ? text[i] : u' ';
            if (c > 0x7F)
                TableFault("a name that is not ASCII");
            name.chars[i] = static_cast<char>(c);
        }
        name.length = static_cast<uint8_t>(text.size());
        return name;
    }
    // The name with a suffix.
    constexpr NameText Joined(std::u16string_view suffix) const
    {
        NameText name = *this;
        for (char16_t c : suffix)
        {
            if (name.length == kCapacity || c > 0x7F)
                TableFault("a name longer than the printer copies, or not ASCII");
            name.chars[name.length++] = static_cast<char>(c);
        }
        return name;
    }
    constexpr bool Empty() const { return length == 0; }
};

// What the decoder keeps of a row to print its line: 32 bytes, so that the entries of every form
// stay close in the cache.
struct Entry
{
    NameText name;
    uint8_t record; // 1 where bit 0 set makes the record form, with its "."
    Pattern pattern;
    InstructionClass instructionClass;
    uint8_t route;
    Handler print; // the whole line
};

struct OperandText;

class Printer
{
public:
    static constexpr int32_t OperandColumn = 18;
    static constexpr int kNameCapacity = NameText::kCapacity + 1; // and the record form's "."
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
        m_text = m_line->AppendForWriting(kRoomBlanks.data(), kRoom);
    }
    void Finish() { m_line->Truncate(m_length); }

    // The name, with the blanks after it.
    void Name(const NameText& name)
    {
        // Through local copies, which alias nothing: compilers then widen the loop in a few vector
        // moves.
        char narrow[NameText::kCapacity];
        std::memcpy(narrow, name.chars, sizeof narrow);
        char16_t wide[NameText::kCapacity];
        for (size_t i = 0; i < NameText::kCapacity; ++i)
            wide[i] = static_cast<unsigned char>(narrow[i]);
        std::memcpy(m_text + m_length, wide, sizeof wide);
        m_length += name.length;
    }
    // "." for a record form (record 1); otherwise the blank that is there already.
    void Dot(uint32_t record)
    {
        m_text[m_length] = static_cast<char16_t>(u' ' + (u'.' - u' ') * record);
        m_length += static_cast<int32_t>(record);
    }
    void Illegal()
    {
        static constexpr NameText kIllegal = u"illegal opcode";
        Name(kIllegal);
    }
    // Moves to the operand column and prints the operands; the name is complete by then.
    // n and b: the computed values of rA_rS_n and rA_rS_n_b; every other pattern reads only the word.
    void Operands(uint32_t word, Pattern pattern, uint32_t n = 0, uint32_t b = 0);
    // The same for a pattern known where it is called: the layout's pieces unrolled.
    template <Pattern P> void OperandsOf(uint32_t word, uint32_t n = 0, uint32_t b = 0);
    // The row's own text: its name, "." for a record form with Rc set, its operands.
    void Plain(const Entry& entry, uint32_t word);

    bool IsGroupOn(uint32_t group) const
    {
        const uint32_t wanted = group | SIMPLIFIED_ENABLE;
        return (m_options & wanted) == wanted;
    }
    qxMnemonicVariant Variant() const { return m_variant; }

    // The target of a b or bc form: absolute, or from the caller's base or the Software Address.
    uint32_t BranchTarget(uint32_t word);

private:
    template <Pattern P, size_t I> void PutPiece(OperandText& text, uint32_t word, uint32_t n, uint32_t b);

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
    // longest text: the name's moves from where the line ended, the operands' from the column. Its
    // blanks are the fill: nothing but a name is written before the column.
    static constexpr int32_t kRoom = std::max(kNameCapacity, OperandColumn + kOperandCapacity);
    static constexpr std::array<WCHAR, kRoom> kRoomBlanks = []
    {
        std::array<WCHAR, kRoom> blanks{};
        blanks.fill(u' ');
        return blanks;
    }();
    WCHAR* m_text = nullptr;
    int32_t m_length = 0;
};

// The rows whose forms need more than a name and a pattern.
void PrintNamedSprRead(Printer& out, const Entry& entry, uint32_t word);
void PrintNamedSprWrite(Printer& out, const Entry& entry, uint32_t word);
void PrintBranchConditional(Printer& out, const Entry& entry, uint32_t word);
void PrintRegisterBranch(Printer& out, const Entry& entry, uint32_t word);
void PrintLoadImmediate(Printer& out, const Entry& entry, uint32_t word);
void PrintIntegerSelect(Printer& out, const Entry& entry, uint32_t word);
void PrintRotateMask(Printer& out, const Entry& entry, uint32_t word);
void PrintInsert(Printer& out, const Entry& entry, uint32_t word);
void PrintCompareWordImmediate(Printer& out, const Entry& entry, uint32_t word);
void PrintTrap(Printer& out, const Entry& entry, uint32_t word);

} // namespace qxMnemonic
