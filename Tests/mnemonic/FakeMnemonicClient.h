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
    void SetOutputLength(const int32_t& mode, const int32_t& n) override { qxSetOutputLength(line, mode, n); }
    void AppendOutput(const WCHAR* text, const int32_t& length) override { line.Append(text, length); }
    // The add-ins keep their own CString overload beside the client's; a literal must pick it.
    void AppendOutput(const CString& text) { line += text; }
    void AppendOutputDecimal(const uint32_t& value) override { qxAppendOutputDecimal(line, value); }
    void AppendOutputHex(const uint32_t& value) override { qxAppendOutputHex(line, value); }

    void SetInstructionBranch(const int32_t& offset) override { Mark("Branch", offset); }
    void SetInstructionCallReturn(const int32_t& offset) override { Mark("CallReturn", offset); }
    void SetInstructionLoadStore(const int32_t& offset) override { Mark("LoadStore", offset); }
    void SetInstructionOther(const int32_t& offset) override { Mark("Other", offset); }
    void SetDecoded(const int32_t& offset) override { Mark("Decoded", offset); }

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

private:
    void Mark(const char* what, int32_t offset)
    {
        marks.push_back(offset == 0 ? std::string(what) : std::string(what) + "@" + std::to_string(offset));
    }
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
