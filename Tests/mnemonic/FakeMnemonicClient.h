// A client that records what the decoder does: the line, the marks in order, the host reads.
#pragma once

#include <qxAnalysisMnemonicDecoder.h>
#include <qxAnalysisOutputLine.h>

#include <platform/unicode.h>

#include <string>
#include <vector>

class FakeMnemonicClient : public qxAnalysisMnemonicClient
{
public:
    CString& OutputLine() override { return line; }
    // What a driver does to the line before and between words.
    void SetOutputLength(int32_t mode, int32_t n) { qxSetOutputLength(line, mode, n); }
    void AppendOutput(const WCHAR* text, int32_t length) { line.Append(text, length); }
    // The add-ins keep their own CString overload beside the client's; a literal must pick it.
    void AppendOutput(const CString& text) { line += text; }

    // The label set's two calls, as the add-ins make them.
    void MarkDecoded(InstructionClass instructionClass) override
    {
        static constexpr const char* kClassMarks[] = {"Branch", "CallReturn", "LoadStore", "Other"};
        marks.emplace_back(kClassMarks[static_cast<size_t>(instructionClass)]);
        marks.emplace_back("Decoded");
    }

    bool ReadSoftwareAddress(uint32_t& value) override
    {
        ++reads;
        if (!readSucceeds)
        {
            value = 0xDEADBEEF; // what a failing host might leave behind
            return false;
        }
        value = softwareAddress;
        return true;
    }
    bool IsSecondWord() const override { return secondWord; }

    std::string Line() const { return Utf16ToUtf8(line.View()); }
    void Reset()
    {
        line.Empty();
        marks.clear();
        reads = 0;
    }

    CString line;
    std::vector<std::string> marks;
    int reads = 0;
    uint32_t softwareAddress = 0;
    bool readSucceeds = true;
    bool secondWord = false;
};

// Instruction words built from their fields, so that the cases read as instructions.
namespace ppc
{
constexpr uint32_t Op(uint32_t primary)
{
    return primary << 26;
}
constexpr uint32_t X(uint32_t primary, uint32_t d, uint32_t a, uint32_t b, uint32_t xo, uint32_t rc = 0)
{
    return Op(primary) | d << 21 | a << 16 | b << 11 | xo << 1 | rc;
}
constexpr uint32_t Spr(uint32_t n)
{
    return (n & 31) << 16 | (n >> 5) << 11;
}
constexpr uint32_t Mfspr(uint32_t d, uint32_t spr)
{
    return Op(31) | d << 21 | Spr(spr) | 339 << 1;
}
constexpr uint32_t Mtspr(uint32_t spr, uint32_t s)
{
    return Op(31) | s << 21 | Spr(spr) | 467 << 1;
}
constexpr uint32_t Bc(uint32_t bo, uint32_t bi, uint32_t bd, uint32_t aa = 0, uint32_t lk = 0,
                      uint32_t primary = 16)
{
    return Op(primary) | bo << 21 | bi << 16 | (bd & 0xFFFC) | aa << 1 | lk;
}
constexpr uint32_t B(uint32_t li, uint32_t aa = 0, uint32_t lk = 0, uint32_t primary = 18)
{
    return Op(primary) | (li & 0x03FFFFFC) | aa << 1 | lk;
}
// Opcode 19 register branches: xo 16 (lr) or 528 (ctr); bit 1 the e form, bit 0 link.
constexpr uint32_t Bclr(uint32_t bo, uint32_t bi, uint32_t xo = 16, uint32_t e = 0, uint32_t lk = 0)
{
    return Op(19) | bo << 21 | bi << 16 | xo << 1 | e << 1 | lk;
}
} // namespace ppc

namespace ppc
{
// D form: a register, a base register and a 16-bit field.
constexpr uint32_t D(uint32_t primary, uint32_t d, uint32_t a, uint32_t imm)
{
    return Op(primary) | d << 21 | a << 16 | (imm & 0xFFFF);
}
// 32-bit rotates (opcodes 20, 21, 23): rS, rA, SH or rB, MB, ME.
constexpr uint32_t M(uint32_t primary, uint32_t s, uint32_t a, uint32_t sh, uint32_t mb, uint32_t me,
                     uint32_t rc = 0)
{
    return Op(primary) | s << 21 | a << 16 | sh << 11 | mb << 6 | me << 1 | rc;
}
// Opcode 30: six-bit shift and mask fields split as the architecture splits them; form is bits 4..2.
constexpr uint32_t Md(uint32_t s, uint32_t a, uint32_t sh, uint32_t mb, uint32_t form, uint32_t bit1 = 0)
{
    return Op(30) | s << 21 | a << 16 | (sh & 31) << 11 | (mb & 31) << 6 | (mb >> 5) << 5 | form << 2 |
           ((sh >> 5) | bit1) << 1;
}
// Floating-point A form: frD, frA, frB, frC, bits 5..1.
constexpr uint32_t A(uint32_t primary, uint32_t d, uint32_t a, uint32_t b, uint32_t c, uint32_t xo,
                     uint32_t rc = 0)
{
    return Op(primary) | d << 21 | a << 16 | b << 11 | c << 6 | xo << 1 | rc;
}
// Opcode 4: rD, rA, rB and the extended opcode, bits 10..0.
constexpr uint32_t Ev(uint32_t xo, uint32_t d, uint32_t a, uint32_t b)
{
    return Op(4) | d << 21 | a << 16 | b << 11 | xo;
}
// DE form of opcodes 58 and 62: a 12-bit displacement and the operation in bits 3..0.
constexpr uint32_t De(uint32_t primary, uint32_t d, uint32_t a, uint32_t de, uint32_t low)
{
    return Op(primary) | d << 21 | a << 16 | (de & 0xFFF) << 4 | low;
}
} // namespace ppc
