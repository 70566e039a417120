// What both add-ins offer the mnemonic decoder and their bus decoders: the output line of the
// state being decoded and the label set's class marks. Derived provides Context() with an
// outputLine and a labelSet, and the base operations of CqxAnalysisAddInBase2.
#pragma once

#include <qxAnalysisMnemonicClient.h>
#include <qxAnalysisOutputLine.h>

#include <string_view>

template <typename Derived> class qxAnalysisAddInOutput : public qxAnalysisMnemonicClient
{
public:
    CString& OutputLine() override { return Line(); }
    void SetOutputLength(int32_t mode, int32_t n) { qxSetOutputLength(Line(), mode, n); }
    void AppendOutput(const WCHAR* text, int32_t length) { Line().Append(text, length); }
    void AppendOutput(std::u16string_view text) { Line().Append(text.data(), static_cast<int>(text.size())); }
    void AppendOutputDecimal(uint32_t value) { qxAppendOutputDecimal(Line(), value); }
    void AppendOutputHex(uint32_t value) { qxAppendOutputHex(Line(), value); }
    // Hexadecimal digits (at most 8) with leading zeros after a prefix, without a formatting
    // call; the digits go on the line in one append.
    void AppendOutputDigits(std::u16string_view prefix, uint32_t value, int digits)
    {
        WCHAR field[8];
        int n = 0;
        for (int d = (digits < 8 ? digits : 8) - 1; d >= 0; --d)
            field[n++] = u"0123456789abcdef"[(value >> (d * 4)) & 0xF];
        CString& line = Line();
        line.Append(prefix.data(), static_cast<int>(prefix.size()));
        line.Append(field, n);
    }

    void MarkDecoded(InstructionClass instructionClass) override
    {
        auto& labels = Labels();
        switch (instructionClass)
        {
        case InstructionClass::Branch:
            labels.SetInstructionBranch(0);
            break;
        case InstructionClass::CallReturn:
            labels.SetInstructionCallReturn(0);
            break;
        case InstructionClass::LoadStore:
            labels.SetInstructionLoadStore(0);
            break;
        case InstructionClass::Other:
            labels.SetInstructionOther(0);
            break;
        }
        labels.SetDecoded(0);
    }
    // Form (a): through the host's second interface when it offers it.
    bool ReadSoftwareAddress(uint32_t& value) override
    {
        int32_t address = static_cast<int32_t>(value);
        bool ok = Self().GetLabelValue32(Labels().GetSoftwareAddressLabel(), address, 0, 0);
        value = static_cast<uint32_t>(address);
        return ok;
    }

protected:
    ~qxAnalysisAddInOutput() = default;

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
    CString& Line() { return Self().Context().outputLine; }
    auto& Labels() { return *Self().Context().labelSet; }
};
