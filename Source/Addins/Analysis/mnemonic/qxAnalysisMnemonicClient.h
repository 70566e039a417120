// What the mnemonic decoder needs of the add-in that owns it, and nothing more.
//
// Both add-ins implement qxAnalysisMnemonicClient (the add-in object forwards the label-set calls
// to its label set), so one decoder source serves both deliverables. The differences that are not
// a matter of which add-in is asked come in as a qxMnemonicVariant when the decoder is built.
#pragma once

#include <platform/cstring.h>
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

// The class a decoded word is marked with.
enum class InstructionClass : uint8_t
{
    Branch,
    CallReturn,
    LoadStore,
    Other,
};

class qxAnalysisMnemonicClient
{
public:
    // The output line of the state being decoded. The decoder only appends to it, once a word: the
    // mnemonic, then, when the word has operands, blanks to the operand column (or a cut there, when
    // the line already reaches past it) and the operands. Handing over the line lets the decoder
    // write a word's text in place, without a call per piece.
    virtual CString& OutputLine() = 0;

    // Follows every decoded word: the label set's mark of the word's class (SetInstructionBranch,
    // SetInstructionCallReturn, SetInstructionLoadStore or SetInstructionOther), then SetDecoded,
    // both on state offset 0. One call for the two, as the class of a mixed stream is hard to
    // predict and every call through here is an indirect one.
    virtual void MarkDecoded(InstructionClass instructionClass) = 0;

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
