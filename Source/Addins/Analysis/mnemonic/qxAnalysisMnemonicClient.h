// What the mnemonic decoder needs of the add-in that owns it, and nothing more.
//
// Both add-ins implement qxAnalysisMnemonicClient (the add-in object forwards the label-set calls
// to its label set), so one decoder source serves both deliverables. The differences that are not
// a matter of which add-in is asked come in as a qxMnemonicVariant when the decoder is built.
#pragma once

#include <platform/wintypes.h>

#include <cstdint>

// The deliverable the decoder is compiled into.
//  MemoryBus: decodes sample word 2 (R_DATA_MS), or word 1 (R_DATA_LS) while the client reports the
//             second word of a beat, whose relative targets then use the Software Address OR 4;
//             prints li and lis; prints a CT field as " d" and decimal.
//  LocalBus:  always decodes sample word 1 (DATA); never prints li or lis; prints a CT field as
//             " " and hexadecimal.
enum class qxMnemonicVariant : uint8_t
{
    MemoryBus,
    LocalBus,
};

class qxAnalysisMnemonicClient
{
public:
    // Output line of the state being decoded. The decoder only appends and sets the length.
    // Mode 0: make the line exactly n characters (cut, or fill with blanks). Mode 1: n > 0 appends n
    // blanks, n < 0 removes the last -n characters. Other modes do nothing. The decoder uses (0, 18).
    virtual void SetOutputLength(int32_t mode, int32_t n) = 0;
    // Appends length characters of text (not terminated). The decoder passes static names and the
    // operand text that it builds on its stack, so no string is built per word; the
    // pointer-and-length form also stays apart from an add-in's own AppendOutput(const CString&)
    // overload.
    virtual void AppendOutput(const WCHAR* text, int32_t length) = 0;
    // Appends the value in "%d" form (the 32 bits read as signed). The decoder formats its operands
    // in these same two forms itself, one append per word being cheaper than one per field.
    virtual void AppendOutputDecimal(uint32_t value) = 0;
    // Appends "0x" and the value in "%x" form: lower-case, no leading zeros, "0x0" for 0.
    virtual void AppendOutputHex(uint32_t value) = 0;

    // Class marks and the decoded mark of the label set; the decoder always passes state offset 0.
    // Exactly one class mark, then SetDecoded, follows every decoded word.
    virtual void SetInstructionBranch(int32_t stateOffset) = 0;
    virtual void SetInstructionCallReturn(int32_t stateOffset) = 0;
    virtual void SetInstructionLoadStore(int32_t stateOffset) = 0;
    virtual void SetInstructionOther(int32_t stateOffset) = 0;
    virtual void SetDecoded(int32_t stateOffset) = 0;

    // The "Software Address" label's value of the state being decoded: GetLabelValue32 form (a)
    // (the signed overload, through the host's second interface when it offers it) on the label
    // set's Software Address handle, state offset 0, display line 0. False when the host read fails.
    virtual bool ReadSoftwareAddress(uint32_t& value) = 0;

    // The memory-bus add-in's second-word flag: set while the driver decodes R_DATA_LS of a beat.
    // The local-bus add-in has no such flag and keeps this default.
    virtual bool IsSecondWord() const { return false; }

protected:
    ~qxAnalysisMnemonicClient() = default;
};
