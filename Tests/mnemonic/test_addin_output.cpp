// The add-ins' side of the decoder's calls: each word's class reaches the label set as that class's
// own mark, then the decoded mark, both on state 0; a relative target reads the Software Address
// label of state 0, line 0.
#include "FakeMnemonicClient.h"

#include <qxAnalysisAddInOutput.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace ppc;

namespace
{

constexpr DWORD kSoftwareAddressLabel = 7;

struct RecordingLabels
{
    void SetInstructionBranch(int32_t offset) { Record("Branch", offset); }
    void SetInstructionCallReturn(int32_t offset) { Record("CallReturn", offset); }
    void SetInstructionLoadStore(int32_t offset) { Record("LoadStore", offset); }
    void SetInstructionOther(int32_t offset) { Record("Other", offset); }
    void SetDecoded(int32_t offset) { Record("Decoded", offset); }
    DWORD GetSoftwareAddressLabel() const { return kSoftwareAddressLabel; }

    void Record(const char* what, int32_t offset) { calls.push_back(what + ("@" + std::to_string(offset))); }
    std::vector<std::string> calls;
};

// An add-in reduced to what the glue asks of it: its state's line and label set, and the host read.
class RecordingAddIn : public qxAnalysisAddInOutput<RecordingAddIn>
{
public:
    struct StateContext
    {
        CString outputLine;
        RecordingLabels* labelSet;
    };
    StateContext& Context() { return context; }
    bool GetLabelValue32(DWORD label, int32_t& value, LONG stateOffset, DWORD line)
    {
        reads.push_back({label, stateOffset, line});
        value = 0x1000;
        return true;
    }

    struct Read
    {
        DWORD label;
        LONG stateOffset;
        DWORD line;
        bool operator==(const Read&) const = default;
    };
    RecordingLabels labels;
    StateContext context{CString(), &labels};
    std::vector<Read> reads;
};

TEST(MnemonicAddInOutput, EachClassReachesItsOwnMarkThenTheDecodedMark)
{
    struct Case
    {
        const char* what;
        uint32_t word;
        const char* mark;
        const char* mnemonic;
        const char* operands; // after the operand column
    } cases[] = {
        {"b", B(0x40), "Branch@0", "b", " 0x1040"},
        {"sc", Op(17) | 2, "CallReturn@0", "sc", ""},
        {"lwz", D(32, 3, 4, 8), "LoadStore@0", "lwz", " r3, 0x8(r4)"},
        {"add", X(31, 3, 4, 5, 266), "Other@0", "add", " r3, r4, r5"},
        {"illegal", 0, "Other@0", "illegal opcode", ""},
    };
    for (const Case& c : cases)
    {
        RecordingAddIn addIn;
        qxAnalysisMnemonicDecoder decoder(addIn, qxMnemonicVariant::LocalBus);
        const std::array<uint32_t, 3> sample{0, c.word, 0};
        decoder.DecodeInstruction(sample, 0);
        EXPECT_EQ(addIn.labels.calls, (std::vector<std::string>{c.mark, "Decoded@0"})) << c.what;
        std::string line = c.mnemonic;
        if (*c.operands)
            line = line.append(18 - line.size(), ' ') + c.operands;
        EXPECT_EQ(Utf16ToUtf8(addIn.context.outputLine.View()), line) << c.what;
        const std::vector<RecordingAddIn::Read> reads =
            c.word == B(0x40) ? std::vector<RecordingAddIn::Read>{{kSoftwareAddressLabel, 0, 0}}
                              : std::vector<RecordingAddIn::Read>{};
        EXPECT_EQ(addIn.reads, reads) << c.what;
    }
}

} // namespace
