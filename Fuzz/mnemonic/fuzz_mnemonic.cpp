// Any instruction word, any simplified-mnemonic options, either deliverable's variant, any base:
// the decoder writes one line that fits the add-ins' line buffer and has a mnemonic's shape, marks
// exactly one class (its route's) and then the decoded mark, takes a known route, reads the
// Software Address only without a base, and writes the same line when asked again.
//
// Input, little-endian, missing bytes 0: word (4), options (4), flags (1: bit 0 local bus, bit 1
// a base, bit 2 the second word of a beat, bit 3 the Software Address read fails), base (4),
// Software Address (4).
#include "FakeMnemonicClient.h"

#include <platform/unicode.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{
// What the add-ins reserve for their output line: a longer line would allocate per state.
constexpr int kLineBuffer = 512;
// Where a word's operands start on the line.
constexpr size_t kOperandColumn = 18;

// Every handler the dispatcher can name, and its own illegal path.
constexpr std::string_view kRoutes[] = {
    "illegal",
    "DecodeMfspr",
    "DecodeMtspr",
    "DecodeMtcrf",
    "DecodeMfdcr",
    "DecodeMtdcr",
    "DecodeMfpmr",
    "DecodeMtpmr",
    "DecodeBranch",
    "DecodeBranchConditional",
    "DecodeBranchToRegister",
    "DecodeSystemCall",
    "DecodeInterruptReturn",
    "DecodeBranchBufferLockSet",
    "DecodeBranchBufferLockReset",
    "DecodeBitReversedIncrement",
    "DecodeAddImmediate",
    "DecodeSubtractFromImmediate",
    "DecodeMultiplyImmediate",
    "DecodeOrImmediate",
    "DecodeXorImmediate",
    "DecodeAndImmediate",
    "DecodeAdd",
    "DecodeAddExtended",
    "DecodeAddToMinusOne",
    "DecodeAddToZero",
    "DecodeSubtractFrom",
    "DecodeSubtractFromExtended",
    "DecodeSubtractFromZeroOrMinusOne",
    "DecodeNegate",
    "DecodeMultiplyHighDoubleword",
    "DecodeMultiplyWord",
    "DecodeDivide",
    "DecodeAndOrEquivalent",
    "DecodeAndComplementOrXor",
    "DecodeOr",
    "DecodeNor",
    "DecodeNand",
    "DecodeExtendSign",
    "DecodeCountZerosOrShiftAlgebraic",
    "DecodeIntegerSelect",
    "DecodeRotateWord",
    "DecodeRotateDoubleword",
    "DecodeShiftWord",
    "DecodeShiftDoubleword",
    "DecodeCompare",
    "DecodeCompareImmediate",
    "DecodeTrapWord",
    "DecodeTrapWordImmediate",
    "DecodeTrapDoubleword",
    "DecodeTrapDoublewordImmediate",
    "DecodeConditionLogical",
    "DecodeMoveConditionField",
    "DecodeLoadWordOrHalfword",
    "DecodeLoadByteOrHalfwordAlgebraic",
    "DecodeStoreWord",
    "DecodeStoreByte",
    "DecodeStoreHalfword",
    "DecodeLoadMultipleWord",
    "DecodeStoreMultipleWord",
    "DecodeLoadFloatSingle",
    "DecodeLoadFloatDouble",
    "DecodeStoreFloatSingle",
    "DecodeStoreFloatDouble",
    "DecodeExtendedLoadStore",
    "DecodeExtendedFloatOrDoubleword",
    "DecodeLoadWordReserve",
    "DecodeLoadString",
    "DecodeLoadIndexed",
    "DecodeStoreStringIndexed",
    "DecodeStoreConditionalOrByteReversed",
    "DecodeStoreIndexed",
    "DecodeStoreStringImmediate",
    "DecodeStoreByteIndexed",
    "DecodeStorageControl",
    "DecodeCacheInvalidate",
    "DecodeTlbWrite",
    "DecodeTlbRead",
    "DecodeTlbSearchOrMoveToMsr",
    "DecodeTlbInvalidate",
    "DecodeWriteExternalEnable",
    "DecodeInstructionSynchronize",
    "DecodeFloatingPoint",
    "DecodeVectorSelect",
    "DecodeVectorSplatImmediate",
    "DecodeVectorImmediate",
    "DecodeVectorSubtractImmediate",
    "DecodeVectorOneOperand",
    "DecodeVectorConvert",
    "DecodeVectorCompare",
    "DecodeVectorLoadStoreOffset",
    "DecodeVectorTwoOperand",
};

[[noreturn]] void Fail(const char* what, uint32_t word, const std::string& line)
{
    std::fprintf(stderr, "fuzz_mnemonic: word 0x%08x: %s (line \"%s\")\n", word, what, line.c_str());
    std::abort();
}

uint32_t Field(const uint8_t* data, size_t size, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t(at + i < size ? data[at + i] : 0) << (8 * i);
    return value;
}

// The recording client's mark for a class.
const char* ClassMark(InstructionClass c)
{
    static const char* const kMarks[] = {"Branch", "CallReturn", "LoadStore", "Other"};
    return kMarks[static_cast<size_t>(c) & 3];
}

// A mnemonic in lower case, the blanks up to the operand column, then operands; or an illegal text.
bool WellFormed(std::u16string_view text, size_t column)
{
    if (text == u"illegal opcode" || text == u"Illegal opcode ")
        return true;
    const size_t end = std::min(text.find(u' '), text.size());
    if (end == 0)
        return false;
    for (size_t i = 0; i < end; ++i)
    {
        const char16_t c = text[i];
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.'))
            return false;
    }
    if (end == text.size())
        return true;
    // Operands start at the column, after a mnemonic that fits before it.
    if (end > column || text.size() <= column)
        return false;
    for (size_t i = end; i < column; ++i)
        if (text[i] != u' ')
            return false;
    for (size_t i = column; i < text.size(); ++i)
        if (text[i] < 0x20 || text[i] > 0x7E)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeMnemonicClient client = []
    {
        FakeMnemonicClient c;
        c.line.Preallocate(kLineBuffer);
        return c;
    }();
    static qxAnalysisMnemonicDecoder memoryBus(client, qxMnemonicVariant::MemoryBus);
    static qxAnalysisMnemonicDecoder localBus(client, qxMnemonicVariant::LocalBus);

    const uint32_t word = Field(data, size, 0);
    const uint32_t options = Field(data, size, 4);
    const uint8_t flags = size > 8 ? data[8] : 0;
    const bool local = flags & 1;
    const std::optional<uint32_t> base =
        (flags & 2) ? std::optional<uint32_t>(Field(data, size, 9)) : std::nullopt;
    client.secondWord = (flags & 4) != 0;
    client.readSucceeds = (flags & 8) == 0;
    client.softwareAddress = Field(data, size, 13);

    // The sample as each add-in hands it over: the word where the variant and the flag take it,
    // a decoy elsewhere, so that the wrong slot shows.
    std::array<uint32_t, 6> sample{0x12345678, 0, 0, 0, 0, 0};
    sample[local || client.secondWord ? 1 : 2] = word;
    const std::span<const uint32_t> span(sample.data(), local ? 3 : 6);
    qxAnalysisMnemonicDecoder& decoder = local ? localBus : memoryBus;
    // A state's line starts with five blanks; a tracking line, which has a base, starts empty.
    const std::u16string_view prefix = base ? u"" : u"     ";

    std::string first;
    for (int pass = 0; pass < 2; ++pass)
    {
        client.Reset();
        client.AppendOutput(prefix.data(), static_cast<int32_t>(prefix.size()));
        decoder.DecodeInstruction(span, options, base);
        const std::string line = Utf16ToUtf8(client.line.View());
        if (client.line.GetLength() > kLineBuffer)
            Fail("the line outgrew its buffer", word, line);
        const auto route = qxAnalysisMnemonicDecoder::RouteOf(word);
        if (std::find(std::begin(kRoutes), std::end(kRoutes), route.handler) == std::end(kRoutes))
            Fail(("an unknown route " + std::string(route.handler)).c_str(), word, line);
        const char* const mark = ClassMark(route.instructionClass);
        if (client.marks.size() != 2 || client.marks[0] != mark || client.marks[1] != "Decoded")
        {
            std::string got;
            for (const std::string& m : client.marks)
                got += m + " ";
            Fail(("the marks " + got + "for a route of class " + mark).c_str(), word, line);
        }
        if (base && client.reads != 0)
            Fail("the Software Address read although a base was given", word, line);
        const std::u16string_view text = client.line.View();
        if (text.substr(0, prefix.size()) != prefix ||
            !WellFormed(text.substr(prefix.size()), kOperandColumn - prefix.size()))
            Fail("a line of the wrong shape", word, line);
        if (route.handler == "illegal" && text.substr(prefix.size()) != u"illegal opcode")
            Fail("the illegal route prints something else", word, line);
        if (pass == 0)
            first = line;
        else if (first != line)
            Fail(("a second decode differs from the first: " + first).c_str(), word, line);
    }
    return 0;
}
