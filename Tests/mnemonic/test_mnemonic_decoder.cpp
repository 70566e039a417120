// The decoder's text, class marks and Software Address reads, word by word.
#include "MnemonicCases.h"

#include <qxAnalysisMnemonicOperands.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>

using namespace ppc;
using namespace mnemonic_cases;

namespace
{

// Decode's expected line starts with five blanks, so a mnemonic begins at offset 5 and the blanks
// after it run up to offset 18. The operand text brings its own leading blank, which puts r3 at
// offset 19. Words without operands end right after the mnemonic, with no trailing blanks, as the
// sc and illegal cases below show.
TEST(MnemonicDecoder, ColumnAndPlainForms)
{
    // The operand column is fixed: the first operand character stands at column 19.
    EXPECT_EQ(Decode(X(4, 3, 4, 5, 0) | 527, 0).line, "     brinc         r3, r4, r5");
    // The same word reads "mfspr r3, d8" when the register names are switched off. With them on,
    // the number moves into the mnemonic and only the general register is left as an operand.
    EXPECT_EQ(Decode(Mfspr(3, 8), kSprOn).line, "     mflr          r3");
    EXPECT_EQ(Decode(0x44000002, 0).line, "     sc");
    EXPECT_EQ(Decode(0x00000000, 0).line, "     illegal opcode");

    // A line that already reaches past the column is cut, mnemonic and all.
    FakeMnemonicClient client;
    qxAnalysisMnemonicDecoder decoder(client, qxMnemonicVariant::MemoryBus);
    // Sixteen characters plus "mflr" make 20, two past the column. The cut to 18 leaves "mf", and
    // " r3" follows directly, so the column wins over a complete mnemonic.
    client.AppendOutput(u"0123456789abcdef");
    // With the memory bus and no second word flagged, the decoder takes its word from index 2 of
    // the sample. The zeros elsewhere would print as an illegal opcode if another index were read.
    const std::array<uint32_t, 6> sample{0, 0, Mfspr(3, 8), 0, 0, 0};
    decoder.DecodeInstruction(sample, kSprOn);
    EXPECT_EQ(client.Line(), "0123456789abcdefmf r3");
}

// The decoder writes a word's text in place after whatever the line holds: a line at or past the
// operand column is cut there before the operands, and a word without operands only appends.
TEST(MnemonicDecoder, LinesAtAndPastTheOperandColumn)
{
    // The four words cover the cases that differ here: mnemonics of five and four letters with
    // operands, and a short and a long text without any. The long one, "illegal opcode", passes
    // the column even after a prefix of 12 and still must not be cut.
    struct Word
    {
        uint32_t word;
        std::string mnemonic;
        std::string operands; // empty: none
    } words[] = {
        {X(4, 3, 4, 5, 0) | 527, "brinc", " r3, r4, r5"},
        {0x44000002, "sc", ""},
        {0x00000000, "illegal opcode", ""},
        {X(31, 3, 4, 5, 266, 1), "add.", " r3, r4, r5"},
    };
    // The lengths sit around the column of 18. After 12 characters "brinc" ends at 17 and needs
    // one blank, after 13 it ends exactly at 18, and after 17 only its "b" survives. From 18 on
    // the mnemonic is cut away entirely when operands follow. At 40 and 300 most of the prefix
    // goes as well.
    for (size_t prefix : {0u, 12u, 13u, 17u, 18u, 19u, 40u, 300u})
        for (const Word& w : words)
        {
            std::string before;
            // Running through the alphabet rather than repeating one letter makes a cut at the
            // wrong place visible in the text and not just in its length.
            for (size_t i = 0; i < prefix; ++i)
                before += static_cast<char>('a' + i % 26);
            FakeMnemonicClient client;
            for (char c : before)
                client.line.AppendChar(static_cast<WCHAR>(c));
            const std::array<uint32_t, 6> sample{0, 0, w.word, 0, 0, 0};
            qxAnalysisMnemonicDecoder decoder(client, qxMnemonicVariant::MemoryBus);
            decoder.DecodeInstruction(sample, 0);
            std::string expected = before + w.mnemonic;
            // Without operands the expected text is a plain append, even far past the column. The
            // cut belongs to the step that writes operands, so a decoder that trimmed the line for
            // sc would fail here.
            if (!w.operands.empty())
            {
                // resize does both jobs of the operand column: it pads a shorter line with blanks
                // and cuts a longer one to 18 characters.
                expected.resize(18, ' ');
                expected += w.operands;
            }
            EXPECT_EQ(client.Line(), expected) << "prefix " << prefix << ", " << w.mnemonic;
        }
}

// These words find no handler, so they carry the class Other. That differs from a word that
// reaches a handler and is rejected there: opcode 17 without bit 1 prints the same text but keeps
// the mark CallReturn.
TEST(MnemonicDecoder, DispatcherIllegalPathsAreOther)
{
    // Setting the low 24 bits shows that the primary opcode alone decides here, since nonzero
    // fields below it must not lead to a handler.
    for (uint32_t primary : {0u, 1u, 5u, 6u, 56u, 57u, 60u, 61u})
        Check({"reserved primary opcode", Op(primary) | 0x00FFFFFF, 0, Captured("illegal opcode"), "Other"});
    // Opcode 19 XO 151 differs from isync, 150, only in its lowest bit, so it fails if that bit is
    // left out of the match. The opcode 4 values are ORed in directly because that XO takes bits
    // 10..0, while X() places its XO one bit higher, above bit 0.
    const Case cases[] = {
        {"opcode 19 XO 151", X(19, 0, 0, 0, 151), 0, Captured("illegal opcode"), "Other"},
        {"opcode 31 bits 8..1 = 1", X(31, 1, 2, 3, 1), 0, Captured("illegal opcode"), "Other"},
        {"opcode 4 XO 609", Op(4) | 609, 0, Captured("illegal opcode"), "Other"},
        // Mended: these two name no instruction, so they take the illegal path rather than print
        // operands without a mnemonic.
        {"opcode 4 XO 1312", X(4, 3, 4, 5, 0) | 1312, 0, Captured("illegal opcode"), "Other"},
        {"opcode 4 XO 1440", X(4, 3, 4, 5, 0) | 1440, 0, Captured("illegal opcode"), "Other"},
    };
    for (const Case& c : cases)
        Check(c);
}

// RouteOf works on the word alone, so this test needs neither client nor options. It pins the
// handler as well as the class, which a printed line could not do where two handlers give the same
// text.
TEST(MnemonicDecoder, RoutesOfTheSecondLevel)
{
    // For isel bits 10..6 are an operand, so only the low six bits may select it: 15 shifted left
    // by one gives 30, and setting bit 0 makes 31, which is illegal. For evsel the low three bits
    // of the XO are free, hence 632 to 639. 787 is 3 * 256 + 19: the route depends on the 19, and
    // bits 10..9 are left to the handler.
    struct RouteCase
    {
        const char* what;
        uint32_t word;
        const char* handler;
        // The class belongs to the route and not to what the instruction does to memory: lfs loads
        // a value and is still Other, while lwz is LoadStore.
        InstructionClass cls;
    } cases[] = {
        {"isel whatever bits 10..6 hold", X(31, 3, 4, 5, 15) | 0x7C0, "DecodeIntegerSelect",
         InstructionClass::Other},
        {"isel with bits 8..1 = 15", X(31, 3, 4, 5, 15), "DecodeIntegerSelect", InstructionClass::Other},
        {"bits 8..1 = 15 with bit 0 set", X(31, 3, 4, 5, 15, 1), "illegal", InstructionClass::Other},
        {"evsel first XO", Op(4) | 632, "DecodeVectorSelect", InstructionClass::Other},
        {"evsel last XO", Op(4) | 639, "DecodeVectorSelect", InstructionClass::Other},
        {"brinc", Op(4) | 527, "DecodeBitReversedIncrement", InstructionClass::Other},
        {"opcode 4 XO 719", Op(4) | 719, "illegal", InstructionClass::Other},
        {"opcode 4 XO 1221", Op(4) | 1221, "illegal", InstructionClass::Other},
        {"evdivwu", Op(4) | 1223, "DecodeVectorTwoOperand", InstructionClass::Other},
        {"bclr", X(19, 20, 0, 0, 16), "DecodeBranchToRegister", InstructionClass::Branch},
        {"bclre", X(19, 20, 0, 0, 17), "DecodeBranchToRegister", InstructionClass::Branch},
        {"bcctr", X(19, 20, 0, 0, 528), "DecodeBranchToRegister", InstructionClass::Branch},
        {"bcctre", X(19, 20, 0, 0, 529), "DecodeBranchToRegister", InstructionClass::Branch},
        {"crxor", X(19, 1, 1, 1, 193), "DecodeConditionLogical", InstructionClass::Other},
        {"isync", X(19, 0, 0, 0, 150), "DecodeInstructionSynchronize", InstructionClass::Other},
        {"slw", X(31, 3, 4, 5, 24), "DecodeShiftWord", InstructionClass::Other},
        {"lwzx", X(31, 3, 4, 5, 23), "DecodeLoadIndexed", InstructionClass::LoadStore},
        {"lfs", Op(48), "DecodeLoadFloatSingle", InstructionClass::Other},
        {"lwz", Op(32), "DecodeLoadWordOrHalfword", InstructionClass::LoadStore},
        {"mfspr group with bits 10..9 = 3", X(31, 0, 0, 0, 787), "DecodeMfspr", InstructionClass::Other},
    };
    for (const RouteCase& c : cases)
    {
        const auto route = qxAnalysisMnemonicDecoder::RouteOf(c.word);
        EXPECT_EQ(route.handler, c.handler) << c.what;
        EXPECT_EQ(route.instructionClass, c.cls) << c.what;
    }
}

// The class of every route, swept over every primary opcode and every second-level value, against
// the class table read independently of the dispatch tables: one class mark, then the decoded mark,
// and a host read only for relative b and bc targets.
TEST(MnemonicDecoder, EveryRouteGetsOneClassMarkAndTheDecodedMark)
{
    // Turns the enumerator into the text the client records, so that a route's class can be
    // compared with the mark that a decode really left. Whatever is not one of the three named
    // classes becomes "Other".
    auto classOf = [](InstructionClass c)
    {
        switch (c)
        {
        case InstructionClass::Branch:
            return "Branch";
        case InstructionClass::CallReturn:
            return "CallReturn";
        case InstructionClass::LoadStore:
            return "LoadStore";
        default:
            return "Other";
        }
    };
    // These are values of bits 8..1, without the two bits above them. One entry therefore stands
    // for four XOs: 23 covers 23, 279, 535 and 791, and all four must be marked LoadStore whether
    // or not they name an instruction.
    const std::set<uint32_t> loadStore31 = {20,  23,  31,  55,  63,  87,  95,  119, 126, 127,
                                            150, 151, 158, 159, 183, 191, 215, 223, 247, 255};
    // A second statement of the class rules, kept apart from RouteOf on purpose: if it called the
    // dispatch code, a wrong table entry would agree with itself. A change of class in the decoder
    // has to be repeated here by hand.
    auto expected = [&](uint32_t word)
    {
        const uint32_t primary = word >> 26;
        const uint32_t xo = (word >> 1) & 0x3FF;
        if (primary == 9 || primary == 16 || primary == 18 || primary == 22)
            return "Branch";
        if (primary == 17)
            return "CallReturn";
        // The range ends at 47. The floating-point loads and stores start at 48 and fall through
        // to Other, in line with the lfs route above.
        if ((primary >= 32 && primary <= 47) || primary == 58)
            return "LoadStore";
        if (primary == 19)
        {
            // The compare looks at word bits 9..2 and so leaves out the lowest and the highest bit
            // of the XO. 16 gives 32 >> 2 = 8, 17 gives 34 >> 2 = 8, and 528 and 529 add only bit
            // 10, which the mask drops. The four register branches, with and without the e form,
            // thus match in one test.
            if (((word >> 2) & 0xFF) == 8)
                return "Branch";
            // Here the full ten bits must match: 38 is rfmci, 50 is rfi and 51 is rfci.
            if (xo == 38 || xo == 50 || xo == 51)
                return "CallReturn";
        }
        // Low six bits of 30 mean isel, whose bits 10..6 are an operand. It is set aside first so
        // that this operand is not taken for part of an XO.
        if (primary == 31 && (word & 0x3F) != 30)
        {
            const uint32_t low = xo & 0xFF;
            // bblels is 518 = 512 + 6 and bbelr is 550 = 512 + 38. The class follows from the low
            // eight bits, so the other values of bits 10..9 count as Branch too, although they
            // print as illegal.
            if (low == 6 || low == 38)
                return "Branch";
            if (loadStore31.count(low))
                return "LoadStore";
        }
        return "Other";
    };

    // The sweep holds 64 primary opcodes, three times 1024 words for opcodes 19 and 31, and 2048
    // for opcode 4, which makes 5184 words.
    std::vector<uint32_t> words;
    for (uint32_t primary = 0; primary < 64; ++primary)
        words.push_back(Op(primary) | 0x00210000); // BI 1, so the bc forms take no simplified path
    // Opcode 31 goes in twice, with bit 0 clear and set, because that bit tells isel from an
    // illegal word and some handlers reject a word for it.
    for (uint32_t xo = 0; xo < 1024; ++xo)
    {
        words.push_back(X(19, 20, 0, 0, xo));
        words.push_back(X(31, 3, 4, 5, xo));
        words.push_back(X(31, 3, 4, 5, xo, 1));
    }
    // The opcode 4 XO is eleven bits wide and includes bit 0, so it needs 2048 values and is ORed
    // in without a shift.
    for (uint32_t xo = 0; xo < 2048; ++xo)
        words.push_back(X(4, 3, 4, 0, 0) | xo);

    for (uint32_t word : words)
    {
        const Result r = Decode(word, kAll);
        // An ASSERT and not an EXPECT, since the lines below index both marks and would read past
        // the end of a shorter list.
        ASSERT_EQ(r.marks.size(), 2u) << std::hex << word;
        EXPECT_EQ(r.marks[0], expected(word)) << std::hex << "word 0x" << word;
        // Ties the two ways of asking together: the mark left by a real decode must be the class
        // that RouteOf reports for the same word. The line above alone would not notice if RouteOf
        // and the decoding path drifted apart.
        EXPECT_EQ(r.marks[0], classOf(qxAnalysisMnemonicDecoder::RouteOf(word).instructionClass));
        EXPECT_EQ(r.marks[1], "Decoded");
        const uint32_t primary = word >> 26;
        // Bit 1 of these branch words selects an absolute target. An absolute target needs no
        // base, so the host must not be asked for the Software Address. A relative one costs
        // exactly one read.
        const bool relative =
            (primary == 9 || primary == 16 || primary == 18 || primary == 22) && !(word & 2);
        EXPECT_EQ(r.reads, relative ? 1 : 0) << std::hex << "word 0x" << word;
    }
}

// Opcode 31 values of bits 8..1 that name no handler, as listed independently of the table.
TEST(MnemonicDecoder, Opcode31IllegalValues)
{
    // Each pair is a first and a last value, both included, so a single value is written twice, as
    // in {5, 5}.
    const std::pair<int, int> illegal[] = {
        {1, 3},     {5, 5},     {7, 7},     {12, 17},   {25, 25},   {29, 29},   {33, 37},   {39, 39},
        {41, 53},   {57, 57},   {61, 61},   {64, 66},   {69, 72},   {74, 74},   {76, 77},   {79, 82},
        {84, 84},   {88, 93},   {96, 103},  {105, 118}, {120, 123}, {125, 125}, {128, 130}, {132, 133},
        {135, 135}, {137, 137}, {139, 141}, {143, 143}, {145, 145}, {148, 148}, {152, 153}, {155, 155},
        {157, 157}, {160, 162}, {164, 165}, {167, 173}, {175, 177}, {179, 182}, {184, 185}, {187, 187},
        {189, 190}, {192, 194}, {196, 196}, {198, 199}, {204, 205}, {207, 209}, {212, 212}, {216, 217},
        {219, 219}, {221, 221}, {224, 228}, {231, 231}, {236, 237}, {239, 245}, {248, 253}};
    std::set<uint32_t> expected;
    for (auto [first, last] : illegal)
        for (int v = first; v <= last; ++v)
            expected.insert(static_cast<uint32_t>(v));
    for (uint32_t v = 0; v < 256; ++v)
    {
        // With bit 0 clear, the values 15, 47, 79, 111, 143, 175, 207 and 239 would leave 30 in
        // the low six bits and go to isel. This list counts those eight as illegal, so the sweep
        // has to run with the bit set.
        const uint32_t word = X(31, 0, 0, 0, v) | 1; // bit 0 set keeps isel out
        // Comparing two booleans checks both directions at once: a listed value that has gained a
        // handler fails, and so does an unlisted value that has lost its own.
        EXPECT_EQ(qxAnalysisMnemonicDecoder::RouteOf(word).handler == "illegal", expected.count(v) == 1)
            << "bits 8..1 = " << v;
    }
}

// Pins where the instruction sits in a sample: index 2 for the first word of a memory bus beat,
// index 1 for its second word, and index 1 on the local bus. The expected lines have no leading
// blanks because the client's line starts empty here.
TEST(MnemonicDecoder, SampleWordByDeliverableAndSecondWordFlag)
{
    const uint32_t mflr = Mfspr(3, 8);
    const uint32_t mtctr = Mtspr(9, 4);
    // The two words differ in mnemonic and register, and their places are swapped between the two
    // samples, so a read from the wrong index prints the other instruction instead of passing by
    // chance.
    std::array<uint32_t, 6> beat{0x100, mtctr, mflr, 0, 0, 0};
    std::array<uint32_t, 3> local{0x100, mflr, mtctr};

    FakeMnemonicClient client;
    qxAnalysisMnemonicDecoder memory(client, qxMnemonicVariant::MemoryBus);
    memory.DecodeInstruction(beat, kSprOn);
    EXPECT_EQ(client.Line(), "mflr               r3");
    client.Reset();
    // The flag changes on the client while the decoder object stays the same. The decoder must
    // therefore ask for it at each call and not keep what it saw at construction or in the call
    // before.
    client.secondWord = true;
    memory.DecodeInstruction(beat, kSprOn);
    EXPECT_EQ(client.Line(), "mtctr              r4");

    // The local bus has no second word: DATA whatever a client reports.
    FakeMnemonicClient localClient;
    localClient.secondWord = true;
    qxAnalysisMnemonicDecoder gpcm(localClient, qxMnemonicVariant::LocalBus);
    gpcm.DecodeInstruction(local, kSprOn);
    EXPECT_EQ(localClient.Line(), "mflr               r3");
}

// One decoder is run with names on, off and on again. The second call fails if options stick from
// the first, and the third fails if switching them off were to last.
TEST(MnemonicDecoder, EachCallUsesItsOwnOptions)
{
    FakeMnemonicClient client;
    qxAnalysisMnemonicDecoder decoder(client, qxMnemonicVariant::MemoryBus);
    const std::array<uint32_t, 6> sample{0, 0, Mfspr(3, 8), 0, 0, 0};
    decoder.DecodeInstruction(sample, kSprOn);
    EXPECT_EQ(client.Line(), "mflr               r3");
    client.Reset();
    decoder.DecodeInstruction(sample, 0);
    EXPECT_EQ(client.Line(), "mfspr              r3, d8");
    client.Reset();
    decoder.DecodeInstruction(sample, kSprOn);
    EXPECT_EQ(client.Line(), "mflr               r3");
}

// Simplified names need two bits: Enable, 0x1, and the bit of the group, such as 0x10 for branches
// or 0x80 for special registers. 0x1FE sets all the groups without Enable and still gives the
// numeric form, and so does Enable alone.
TEST(MnemonicDecoder, SimplifiedOptionGroups)
{
    const uint32_t mflr = Mfspr(3, 8);
    const uint32_t beq = Bc(12, 2, 0x20);
    // The options change the text only. beq and its numeric form "bc d12, d2" have the same class,
    // the same target of 0x1000 + 0x20 = 0x1020 and the same single host read. Masking just Common
    // out of kAll shows that no other group turns mtcrf into mtcr.
    const Case cases[] = {
        {"every group on", mflr, 0x1FF, Captured("mflr", " r3"), "Other"},
        {"every group but Enable", mflr, 0x1FE, Captured("mfspr", " r3, d8"), "Other"},
        {"Enable alone", mflr, 0x1, Captured("mfspr", " r3, d8"), "Other"},
        {"SpecialPurpose and Enable", mflr, 0x81, Captured("mflr", " r3"), "Other"},
        {"SpecialPurpose without Enable", mflr, 0x80, Captured("mfspr", " r3, d8"), "Other"},
        {"another group does not name registers", mflr, 0x1 | 0x100 | 0x10, Captured("mfspr", " r3, d8"),
         "Other"},
        {"bits above 8 are ignored", mflr, 0xFFFFFE00 | 0x81, Captured("mflr", " r3"), "Other"},
        {"bits above 8 switch nothing on", mflr, 0xFFFFFE01, Captured("mfspr", " r3, d8"), "Other"},
        {"Branch and Enable", beq, 0x11, Captured("beq", " 0x1020"), "Branch", 1},
        {"Branch without Enable", beq, 0x10, Captured("bc", " d12, d2, 0x1020"), "Branch", 1},
        {"Enable without Branch", beq, 0x01, Captured("bc", " d12, d2, 0x1020"), "Branch", 1},
        {"the e form is never simplified", Bc(12, 2, 0x20, 0, 0, 9), 0x11,
         Captured("bce", " d12, d2, 0x1020"), "Branch", 1},
        {"mtcr under Common", X(31, 3, 0, 0, 144) | 0xFF << 12, kCommonOn, Captured("mtcr", " r3"), "Other"},
        {"mtcrf without Common", X(31, 3, 0, 0, 144) | 0xFF << 12, kAll & ~SIMPLIFIED_COMMON,
         Captured("mtcrf", " b11111111, r3"), "Other"},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(MnemonicDecoder, RegisterMoves)
{
    // A register number is stored with its five-bit halves swapped: 272 = 8 * 32 + 16 has 16 in
    // bits 20..16 and 8 in bits 15..11. Names depend on direction: the time base is named at 268
    // for reads and at 284 for writes. The mtcrf mask prints with field 0 rightmost, so 0x80 gives
    // b00000001 and 0xFE gives b01111111. Bit 0 makes mfpmr illegal but leaves mtpmr valid.
    const Case cases[] = {
        {"mfspr lr named", Mfspr(3, 8), kSprOn, Captured("mflr", " r3"), "Other"},
        {"mfspr lr numeric", Mfspr(3, 8), 0, Captured("mfspr", " r3, d8"), "Other"},
        {"mtspr ctr named", Mtspr(9, 3), kSprOn, Captured("mtctr", " r3"), "Other"},
        {"mtspr ctr numeric", Mtspr(9, 3), 0, Captured("mtspr", " d9, r3"), "Other"},
        {"mtspr sprg0 split field", Mtspr(272, 3), 0, Captured("mtspr", " d272, r3"), "Other"},
        {"mtspr 1023 is the largest number", Mtspr(1023, 31), kSprOn, Captured("mtspr", " d1023, r31"),
         "Other"},
        {"time base written at 284 has no read name", Mfspr(3, 284), kSprOn, Captured("mfspr", " r3, d284"),
         "Other"},
        {"time base written at 284", Mtspr(284, 3), kSprOn, Captured("mttbl", " r3"), "Other"},
        {"time base read at 268", Mfspr(3, 268), kSprOn, Captured("mftbl", " r3"), "Other"},
        {"time base read at 268 has no write name", Mtspr(268, 3), kSprOn, Captured("mtspr", " d268, r3"),
         "Other"},
        {"l1cfg1 reads only", Mfspr(3, 516), kSprOn, Captured("mfl1cfg1", " r3"), "Other"},
        {"l1cfg1 not written", Mtspr(516, 3), kSprOn, Captured("mtspr", " d516, r3"), "Other"},
        {"sprg3 read at 259", Mfspr(3, 259), kSprOn, Captured("mfsprg3", " r3"), "Other"},
        {"sprg3 read at 275", Mfspr(3, 275), kSprOn, Captured("mfsprg3", " r3"), "Other"},
        {"sprg3 not written at 259", Mtspr(259, 3), kSprOn, Captured("mtspr", " d259, r3"), "Other"},
        {"decar writes only", Mfspr(3, 54), kSprOn, Captured("mfspr", " r3, d54"), "Other"},
        {"decar written", Mtspr(54, 3), kSprOn, Captured("mtdecar", " r3"), "Other"},
        {"1014 has no name", Mfspr(3, 1014), kSprOn, Captured("mfspr", " r3, d1014"), "Other"},
        {"mmucfg", Mfspr(3, 1015), kSprOn, Captured("mfmmucfg", " r3"), "Other"},
        {"ivor15", Mtspr(415, 7), kSprOn, Captured("mtivor15", " r7"), "Other"},
        {"mtcr only for all fields", X(31, 3, 0, 0, 144) | 0xFE << 12, kCommonOn,
         Captured("mtcrf", " b01111111, r3"), "Other"},
        {"mtcrf field 0 alone", X(31, 3, 0, 0, 144) | 0x80 << 12, 0, Captured("mtcrf", " b00000001, r3"),
         "Other"},
        {"mtcrf field 7 alone", X(31, 3, 0, 0, 144) | 0x01 << 12, 0, Captured("mtcrf", " b10000000, r3"),
         "Other"},
        {"mtcrf ignores bits 10..9", X(31, 3, 0, 0, 912) | 0x01 << 12, 0, Captured("mtcrf", " b10000000, r3"),
         "Other"},
        {"mfcr", 0x7CA00026, 0, Captured("mfcr", " r5"), "Other"},
        {"mfmsr", 0x7CA000A6, 0, Captured("mfmsr", " r5"), "Other"},
        {"mfapidi", X(31, 3, 4, 0, 275), kAll, Captured("mfapidi", " r3, r4"), "Other"},
        {"mfspr group, bits 10..9 = 2", X(31, 3, 4, 0, 531), 0, Captured("illegal opcode"), "Other"},
        {"mtspr group, bits 10..9 = 0", X(31, 3, 4, 0, 211), kSprOn, Captured("illegal opcode"), "Other"},
        {"mfdcr", X(31, 3, 0, 0, 323) | Spr(0x85), 0, Captured("mfdcr", " r3, d133"), "Other"},
        {"mfdcr other bits 10..9", X(31, 3, 0, 0, 67), 0, Captured("illegal opcode"), "Other"},
        {"mtdcr", X(31, 3, 0, 0, 451) | Spr(0x85), 0, Captured("mtdcr", " d133, r3"), "Other"},
        {"mtdcr other bits 10..9", X(31, 3, 0, 0, 707), 0, Captured("illegal opcode"), "Other"},
        {"mfpmr", X(31, 3, 0, 0, 334) | Spr(400), 0, Captured("mfpmr", " r3, d400"), "Other"},
        {"mfpmr with Rc", X(31, 3, 0, 0, 334, 1) | Spr(400), 0, Captured("illegal opcode"), "Other"},
        {"mtpmr with Rc", X(31, 3, 0, 0, 462, 1) | Spr(400), 0, Captured("mtpmr", " d400, r3"), "Other"},
        {"mtpmr other bits 10..9", X(31, 3, 0, 0, 206), 0, Captured("illegal opcode"), "Other"},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(MnemonicDecoder, SpecialRegisterNamesBothWays)
{
    // Every number in both directions: the names are the table's, and the counts are fixed.
    int readNames = 0;
    int writeNames = 0;
    // The field has ten bits, so 1024 numbers cover it completely. Each number is decoded as a
    // read and as a write, because a register may have a name in one direction only.
    for (uint32_t spr = 0; spr < 1024; ++spr)
    {
        const Result mf = Decode(Mfspr(3, spr), kSprOn);
        const Result mt = Decode(Mtspr(spr, 3), kSprOn);
        // rfind with position 0 is a test for a prefix. The blank after mfspr matters: without it,
        // names such as mfsprg3 would also match and be counted as unnamed.
        if (mf.line.rfind("     mfspr ", 0) != 0)
        {
            ++readNames;
            // A named form has taken the number into its mnemonic, so the text from the column on
            // must be the general register alone. The numeric branch below expects both, in the
            // order of the direction.
            EXPECT_EQ(mf.line.substr(18), " r3") << spr;
        }
        else
            EXPECT_EQ(mf.line.substr(18), " r3, d" + std::to_string(spr));
        if (mt.line.rfind("     mtspr ", 0) != 0)
        {
            ++writeNames;
            EXPECT_EQ(mt.line.substr(18), " r3") << spr;
        }
        else
            EXPECT_EQ(mt.line.substr(18), " d" + std::to_string(spr) + ", r3");
    }
    // The totals catch a name that was added or lost, which the loop accepts in either form. They
    // differ because some registers are named only for reads, such as l1cfg1, and others only for
    // writes, such as decar. A change to the name table has to change these numbers too.
    EXPECT_EQ(readNames, 91);
    EXPECT_EQ(writeNames, 80);
}

TEST(MnemonicDecoder, BranchesAndFlow)
{
    // Relative targets start from 0x1000 and wrap in 32 bits: 0x1000 - 0x1010 gives 0xfffffff0.
    // Absolute ones are sign-extended from their field, so 0x8000 in a bca becomes 0xffff8000.
    // Words rejected inside a flow handler still carry that handler's mark. The e forms keep their
    // numeric operands even with branch names on.
    const Case cases[] = {
        {"b", B(0x20), 0, Captured("b", " 0x1020"), "Branch", 1},
        {"bl", B(0x20, 0, 1), 0, Captured("bl", " 0x1020"), "Branch", 1},
        {"ba ignores the Software Address", B(0x100, 1), 0, Captured("ba", " 0x100"), "Branch", 0},
        {"bla with every LI bit set", B(0x03FFFFFC, 1, 1), 0, Captured("bla", " 0xfffffffc"), "Branch", 0},
        {"b backwards wraps below 0", B(0x03FFFFFC & -0x1010), 0, Captured("b", " 0xfffffff0"), "Branch", 1},
        {"b largest forward", B(0x01FFFFFC), 0, Captured("b", " 0x2000ffc"), "Branch", 1},
        {"be", B(0x20, 0, 0, 22), kAll, Captured("be", " 0x1020"), "Branch", 1},
        {"bel", B(0x20, 0, 1, 22), kAll, Captured("bel", " 0x1020"), "Branch", 1},
        {"bea", B(0x20, 1, 0, 22), kAll, Captured("bea", " 0x20"), "Branch", 0},
        {"bela", B(0x20, 1, 1, 22), kAll, Captured("bela", " 0x20"), "Branch", 0},
        {"bc always keeps bc", Bc(20, 0, 0x20), kBranchOn, Captured("bc", " d20, d0, 0x1020"), "Branch", 1},
        {"bc backwards", Bc(4, 5, -0x8000), 0, Captured("bc", " d4, d5, 0xffff9000"), "Branch", 1},
        {"bcl", Bc(4, 5, 0x20, 0, 1), 0, Captured("bcl", " d4, d5, 0x1020"), "Branch", 1},
        {"bca sign-extends", Bc(4, 5, 0x8000, 1), 0, Captured("bca", " d4, d5, 0xffff8000"), "Branch", 0},
        {"bcla", Bc(4, 5, 0x7FFC, 1, 1), 0, Captured("bcla", " d4, d5, 0x7ffc"), "Branch", 0},
        {"bce", Bc(12, 2, 0x20, 0, 0, 9), 0, Captured("bce", " d12, d2, 0x1020"), "Branch", 1},
        {"bcel", Bc(12, 2, 0x20, 0, 1, 9), kBranchOn, Captured("bcel", " d12, d2, 0x1020"), "Branch", 1},
        {"bcea", Bc(12, 2, 0x20, 1, 0, 9), kBranchOn, Captured("bcea", " d12, d2, 0x20"), "Branch", 0},
        {"bcela", Bc(12, 2, 0x20, 1, 1, 9), kBranchOn, Captured("bcela", " d12, d2, 0x20"), "Branch", 0},
        {"bt on a field-1 bit keeps bc", Bc(12, 4, 0x20), kBranchOn, Captured("bc", " d12, d4, 0x1020"),
         "Branch", 1},
        {"bdnz with a condition bit keeps bc", Bc(16, 1, 0x20), kBranchOn, Captured("bc", " d16, d1, 0x1020"),
         "Branch", 1},
        {"prediction bit keeps bc", Bc(13, 2, 0x20), kBranchOn, Captured("bc", " d13, d2, 0x1020"), "Branch",
         1},
        {"blr", Bclr(20, 0), kBranchOn, Captured("blr"), "Branch"},
        {"bclr numeric", Bclr(20, 0), 0, Captured("bclr", " d20, d0"), "Branch"},
        {"bdzflr", Bclr(2, 0), kBranchOn, Captured("bdzflr", " 0"), "Branch"},
        {"bcctr has no decrementing names", Bclr(0, 0, 528), kBranchOn, Captured("bcctr", " d0, d0"),
         "Branch"},
        {"blelr alone", Bclr(4, 1), kBranchOn, Captured("blelr"), "Branch"},
        {"blelrl with 0", Bclr(4, 1, 16, 0, 1), kBranchOn, Captured("blelrl", " 0"), "Branch"},
        {"bclre stays", Bclr(20, 0, 16, 1), kBranchOn, Captured("bclre", " d20, d0"), "Branch"},
        {"bclrel stays", Bclr(20, 0, 16, 1, 1), kBranchOn, Captured("bclrel", " d20, d0"), "Branch"},
        {"bcctre stays", Bclr(20, 0, 528, 1), kBranchOn, Captured("bcctre", " d20, d0"), "Branch"},
        {"bcctrel stays", Bclr(20, 0, 528, 1, 1), kBranchOn, Captured("bcctrel", " d20, d0"), "Branch"},
        {"bctrl", Bclr(20, 0, 528, 0, 1), kBranchOn, Captured("bctrl"), "Branch"},
        {"bcctrl numeric", Bclr(20, 0, 528, 0, 1), 0, Captured("bcctrl", " d20, d0"), "Branch"},
        {"sc", 0x44000002, 0, Captured("sc"), "CallReturn"},
        {"sc ignores other bits", 0x47FFFFFF, 0, Captured("sc"), "CallReturn"},
        {"opcode 17 without bit 1", 0x44000000, 0, Captured("illegal opcode"), "CallReturn"},
        {"rfi", 0x4C000064, 0, Captured("rfi"), "CallReturn"},
        {"rfi bit 0 not tested", 0x4C000065, 0, Captured("rfi"), "CallReturn"},
        {"rfci", 0x4C000066, 0, Captured("rfci"), "CallReturn"},
        {"rfmci", 0x4C00004C, 0, Captured("rfmci"), "CallReturn"},
        {"bblels", X(31, 0, 0, 0, 518), 0, Captured("bblels"), "Branch"},
        {"bblels with bit 0", X(31, 0, 0, 0, 518, 1), 0, Captured("illegal opcode"), "Branch"},
        {"bits 8..1 = 6, bits 10..9 = 0", X(31, 0, 0, 0, 6), 0, Captured("illegal opcode"), "Branch"},
        {"bbelr", X(31, 0, 0, 0, 550), 0, Captured("bbelr"), "Branch"},
        {"bits 8..1 = 38, bits 10..9 = 3", X(31, 0, 0, 0, 806), 0, Captured("illegal opcode"), "Branch"},
        {"brinc", X(4, 3, 4, 5, 0) | 527, kAll, Captured("brinc", " r3, r4, r5"), "Other"},
    };
    for (const Case& c : cases)
        Check(c);
}

// Every row of the three condition tables, each in every form that it serves.
TEST(MnemonicDecoder, BranchConditionTables)
{
    // The operand layouts a simplified branch can have: nothing, a condition bit printed as 0,
    // that bit and a target, or a target alone. In the bc rows None means instead that the pair
    // has no simplified name and prints BO and BI as numbers.
    enum Ops
    {
        None,
        Zero,
        ZeroT,
        T
    };
    auto operands = [](Ops ops, const std::string& target) -> std::string
    {
        switch (ops)
        {
        case Zero:
            return " 0";
        case ZeroT:
            return " 0, " + target;
        case T:
            return " " + target;
        default:
            return "";
        }
    };
    // Each row is a BO and BI pair with its expected stem. Pairs with BI 0 keep the bit as an
    // operand, as in "bt 0, target", while BI 1 to 3 fold it into the name, as in bgt, beq and
    // bso. The last rows lie outside the table, and BO 20 is listed there too, as an unconditional
    // bc keeps its numeric form.
    struct BcRow
    {
        uint32_t bo, bi;
        const char* stem;
        Ops ops;
    } bcRows[] = {{0, 0, "bdnzf", ZeroT}, {2, 0, "bdzf", ZeroT},  {4, 0, "bf", ZeroT},
                  {4, 1, "ble", T},       {4, 2, "bne", T},       {4, 3, "bns", T},
                  {8, 0, "bdnzt", ZeroT}, {10, 0, "bdzt", ZeroT}, {12, 0, "bt", ZeroT},
                  {12, 1, "bgt", T},      {12, 2, "beq", T},      {12, 3, "bso", T},
                  {16, 0, "bdnz", T},     {18, 0, "bdz", T},      {20, 0, "bc", None},
                  {6, 0, "bc", None},     {4, 4, "bc", None},     {31, 31, "bc", None}};
    // Indexed by form, whose bit 0 is the link bit and bit 1 the absolute bit. Form 2 therefore
    // gives "a" and form 3 "la"; another order of the strings would no longer fit the arguments
    // passed to Bc below.
    const char* suffixes[] = {"", "l", "a", "la"};
    for (const BcRow& row : bcRows)
        for (uint32_t form = 0; form < 4; ++form)
        {
            const bool absolute = form >= 2;
            const std::string target = absolute ? "0x40" : "0x1040";
            const std::string ops = row.ops == None ? " d" + std::to_string(row.bo) + ", d" +
                                                          std::to_string(row.bi) + ", " + target
                                                    : operands(row.ops, target);
            // The host is read once for the relative forms and not at all for the absolute ones,
            // so the target is 0x1000 + 0x40 = 0x1040 or plain 0x40.
            Check({"bc table", Bc(row.bo, row.bi, 0x40, form >> 1, form & 1), kBranchOn,
                   Captured(std::string(row.stem) + suffixes[form], ops), "Branch", absolute ? 0 : 1});
        }

    // Plain and link forms have separate operand layouts because they do not follow from each
    // other: blelr prints nothing after the name while blelrl prints 0, yet blr and blrl both
    // stand alone.
    struct RegRow
    {
        uint32_t bo, bi;
        const char* plain;
        Ops plainOps;
        const char* link;
        Ops linkOps;
    };
    const RegRow bclrRows[] = {
        {0, 0, "bdnzflr", Zero, "bdnzflrl", Zero}, {2, 0, "bdzflr", Zero, "bdzflrl", Zero},
        {4, 0, "bflr", Zero, "bflrl", Zero},       {4, 1, "blelr", None, "blelrl", Zero},
        {4, 2, "bnelr", None, "bnelrl", Zero},     {4, 3, "bnslr", None, "bnslrl", Zero},
        {8, 0, "bdnztlr", Zero, "bdnztlrl", Zero}, {10, 0, "bdztlr", Zero, "bdztlrl", Zero},
        {12, 0, "btlr", Zero, "btlrl", Zero},      {12, 1, "bgtlr", None, "bgtlrl", Zero},
        {12, 2, "beqlr", None, "beqlrl", Zero},    {12, 3, "bsolr", None, "bsolrl", Zero},
        {16, 0, "bdnzlr", None, "bdnzlrl", None},  {18, 0, "bdzlr", None, "bdzlrl", None},
        {20, 0, "blr", None, "blrl", None},
    };
    // Shorter than the bclr table by the six decrementing values of BO: 0, 2, 8, 10, 16 and 18
    // have no names here. The last check of this test shows one of them, BO 16, staying numeric.
    const RegRow bcctrRows[] = {
        {4, 0, "bfctr", Zero, "bfctrl", Zero},    {4, 1, "blectr", None, "blectrl", Zero},
        {4, 2, "bnectr", None, "bnectrl", Zero},  {4, 3, "bnsctr", None, "bnsctrl", Zero},
        {12, 0, "btctr", Zero, "btctrl", Zero},   {12, 1, "bgtctr", None, "bgtctrl", Zero},
        {12, 2, "beqctr", None, "beqctrl", Zero}, {12, 3, "bsoctr", None, "bsoctrl", Zero},
        {20, 0, "bctr", None, "bctrl", None},
    };
    // The XO picks the instruction, 16 for bclr and 528 for bcctr, so one loop serves both tables.
    // Register branches never read the Software Address here, and the cases leave the count of
    // reads at its default.
    auto checkRows = [&](const RegRow* rows, size_t count, uint32_t xo)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const RegRow& row = rows[i];
            Check({"register branch table", Bclr(row.bo, row.bi, xo), kBranchOn,
                   Captured(row.plain, operands(row.plainOps, "")), "Branch"});
            Check({"register branch table, link", Bclr(row.bo, row.bi, xo, 0, 1), kBranchOn,
                   Captured(row.link, operands(row.linkOps, "")), "Branch"});
        }
    };
    checkRows(bclrRows, std::size(bclrRows), 16);
    checkRows(bcctrRows, std::size(bcctrRows), 528);
    // Pairs outside the tables keep the numeric forms.
    Check({"bclr outside", Bclr(12, 4), kBranchOn, Captured("bclr", " d12, d4"), "Branch"});
    Check(
        {"bcctr decrementing", Bclr(16, 0, 528, 0, 1), kBranchOn, Captured("bcctrl", " d16, d0"), "Branch"});
}

// Follows the base of a relative target through its sources: the host's Software Address, the
// second word of a beat, a failed read, and an address handed in by the caller. The displacement
// is added in 32 bits, so 0xFFFFFFF0 + 0x20 gives 0x10.
TEST(MnemonicDecoder, BranchTargetBase)
{
    struct TargetCase
    {
        const char* what;
        uint32_t word;
        // Only the fields that matter to a case are named; the others keep their defaults. A
        // second word sets the 4 in the address rather than adding it: 0x1000 and 0x1004 both lead
        // to 0x1024 for a displacement of 0x20. After a failed read the base is 0, but the 4 still
        // applies, which gives 0x24.
        Context setup;
        std::string line;
        int reads;
    } cases[] = {
        {"base plus displacement",
         Bc(4, 5, 0x20),
         {.softwareAddress = 0x0000FFF0},
         Captured("bc", " d4, d5, 0x10010"),
         1},
        {"negative displacement",
         Bc(4, 5, 0x8000),
         {.softwareAddress = 0x00018000},
         Captured("bc", " d4, d5, 0x10000"),
         1},
        {"wraps at the top",
         Bc(4, 5, 0x20),
         {.softwareAddress = 0xFFFFFFF0},
         Captured("bc", " d4, d5, 0x10"),
         1},
        {"b wraps at the top", B(0x20), {.softwareAddress = 0xFFFFFFF0}, Captured("b", " 0x10"), 1},
        {"second word of a beat",
         Bc(4, 5, 0x20),
         {.softwareAddress = 0x1000, .secondWord = true},
         Captured("bc", " d4, d5, 0x1024"),
         1},
        {"second word, address already odd",
         B(0x20),
         {.softwareAddress = 0x1004, .secondWord = true},
         Captured("b", " 0x1024"),
         1},
        {"the local bus has no second word",
         B(0x20),
         {.variant = qxMnemonicVariant::LocalBus, .softwareAddress = 0x1000, .secondWord = true},
         Captured("b", " 0x1020"),
         1},
        {"failed read gives base 0",
         B(0x20),
         {.softwareAddress = 0x1000, .readSucceeds = false},
         Captured("b", " 0x20"),
         1},
        {"failed read on a second word",
         B(0x20),
         {.secondWord = true, .readSucceeds = false},
         Captured("b", " 0x24"),
         1},
        // Tracking lines: the word's own image address, no host read, the line starts empty.
        {"tracking line base",
         B(0x20),
         {.softwareAddress = 0x1000, .base = 0x8000},
         "b                  0x8020",
         0},
        {"tracking line bc",
         Bc(12, 2, 0x8000),
         {.softwareAddress = 0x1000, .base = 0x8000},
         "beq                0x0",
         0},
        {"tracking line absolute", B(0x100, 1), {.base = 0x8000}, "ba                 0x100", 0},
    };
    for (const TargetCase& c : cases)
    {
        // Branch names are switched on for just one case, the bc word that has a base of its own,
        // which is why it alone reads beq. The shift binds tighter than the comparison, and the
        // whole condition comes before the question mark.
        const Result r = Decode(c.word, c.word >> 26 == 16 && c.setup.base ? kBranchOn : 0, c.setup);
        EXPECT_EQ(r.line, c.line) << c.what;
        // A given base must replace the host read and not merely override its result: those cases
        // also set a Software Address or leave it alone, and expect a count of 0.
        EXPECT_EQ(r.reads, c.reads) << c.what;
        EXPECT_EQ(r.marks, (std::vector<std::string>{"Branch", "Decoded"})) << c.what;
    }
}

// Every operand layout on one word whose fields all differ: rD/rS 29 (crfD 7, L 1), rA 10 (crfS 2),
// rB 5, bits 10..6 = 6, bits 5..1 = 7, bit 1 set.
TEST(MnemonicDecoder, OperandPatterns)
{
    // The low half is 5 << 11 | 6 << 6 | 7 << 1 = 0x298e, the immediate in many rows. Fields that
    // overlap follow from the same bits: 29 is 11101, so crfD is 7 and L is 1. The split shift
    // takes bit 1 as its 32, giving 5 + 32 = 37. The FXM mask is 0xA2 and prints reversed as
    // b01000101.
    constexpr uint32_t kWord = 29u << 21 | 10u << 16 | 5u << 11 | 6u << 6 | 7u << 1;
    using P = qxMnemonic::Pattern;
    struct PatternCase
    {
        // Scaled offsets show their factor: a field of 5 prints as 0x28, 0x14 or 0xa for steps of
        // 8, 4 and 2. The negated immediate works in 16 bits, so 0xFFFE prints as 0x2 and 0x8000
        // stays 0x8000. MO starts with two blanks and E with none, unlike the other layouts.
        P pattern;
        uint32_t word;
        const char* memoryText;
        const char* localText; // nullptr: the same on both buses
        // These two do not come from the word. The printer takes them as arguments, and only the
        // layouts ending in n or n_b print them; the other rows leave them at 0.
        uint32_t n = 0;        // the values a handler computes for rA_rS_n and rA_rS_n_b
        uint32_t b = 0;
    } cases[] = {
        {P::rD, kWord, " r29", nullptr},
        {P::rD_rA, kWord, " r29, r10", nullptr},
        {P::rD_rB, kWord, " r29, r5", nullptr},
        {P::rD_rA_rB, kWord, " r29, r10, r5", nullptr},
        {P::rA_rS, kWord, " r10, r29", nullptr},
        {P::rA_rB, kWord, " r10, r5", nullptr},
        {P::rA_rS_rB, kWord, " r10, r29, r5", nullptr},
        {P::rA_rS_SH, kWord, " r10, r29, d5", nullptr},
        {P::rD_rA_IMM, kWord, " r29, r10, 0x298e", nullptr},
        {P::rD_rA_IMM, kWord & ~0xFFFFu, " r29, r10, 0x0", nullptr},
        {P::rD_rA_NB, kWord, " r29, r10, d5", nullptr},
        {P::rA_rS_IMM, kWord, " r10, r29, 0x298e", nullptr},
        {P::rD_IMM, kWord | 0xFFF0, " r29, 0xfffe", nullptr},
        {P::rA_IMM, kWord, " r10, 0x298e", nullptr},
        {P::rD_SIMM, kWord | 0x1F << 16, " r29, 0x1f", nullptr},
        {P::rD_rA_UIMM, kWord, " r29, r10, 0x5", nullptr},
        {P::rD_rB_UIMM, kWord, " r29, r5, 0xa", nullptr},
        {P::rD_UIMM_rB, kWord, " r29, 0xa, r5", nullptr},
        {P::rD_D_rA, kWord, " r29, 0x298e(r10)", nullptr},
        {P::rD_D_rA, (kWord & ~0xFFFFu) | 0xFFF8, " r29, 0xfff8(r10)", nullptr},
        {P::rD_DE_rA, kWord, " r29, 0x298(r10)", nullptr},
        {P::frD_D_rA, kWord, " fr29, 0x298e(r10)", nullptr},
        {P::frD_DE_rA, kWord, " fr29, 0x298(r10)", nullptr},
        {P::rD_UIMM8_rA, kWord, " r29, 0x28(r10)", nullptr},
        {P::rD_UIMM4_rA, kWord, " r29, 0x14(r10)", nullptr},
        {P::rD_UIMM2_rA, kWord, " r29, 0xa(r10)", nullptr},
        {P::frD, kWord, " fr29", nullptr},
        {P::frD_frB, kWord, " fr29, fr5", nullptr},
        {P::frD_frA_frB, kWord, " fr29, fr10, fr5", nullptr},
        {P::frD_frA_frC, kWord, " fr29, fr10, fr6", nullptr},
        {P::frD_frA_frC_frB, kWord, " fr29, fr10, fr6, fr5", nullptr},
        {P::frD_rA_rB, kWord, " fr29, r10, r5", nullptr},
        {P::FM_frB, kWord, " 0xd5, fr5", nullptr},
        {P::crfD, kWord, " crf7", nullptr},
        {P::crfD_crfS, kWord, " crf7, crf2", nullptr},
        {P::crfD_IMM, kWord, " crf7, 0x2", nullptr},
        {P::crfD_rA_rB, kWord, " crf7, r10, r5", nullptr},
        {P::crfD_frA_frB, kWord, " crf7, fr10, fr5", nullptr},
        {P::crfD_L_rA_rB, kWord, " crf7, 1, r10, r5", nullptr},
        {P::crfD_rA_IMM, kWord, " crf7, r10, 0x298e", nullptr},
        {P::crfD_L_rA_IMM, kWord, " crf7, 1, r10, 0x298e", nullptr},
        {P::crbD, kWord, " crb29", nullptr},
        {P::crbD_crbA, kWord, " crb29, crb10", nullptr},
        {P::crbD_crbA_crbB, kWord, " crb29, crb10, crb5", nullptr},
        {P::rD_rA_rB_crb, kWord, " r29, r10, r5, cr6", nullptr},
        {P::rD_rA_rB_crfS, kWord, " r29, r10, r5, crf6", nullptr},
        {P::rA_rS_SH_MB_ME, kWord, " r10, r29, d5, d6, d7", nullptr},
        {P::rA_rS_rB_MB_ME, kWord, " r10, r29, r5, d6, d7", nullptr},
        {P::rA_rS_sh_mb, kWord, " r10, r29, d37, d6", nullptr},
        {P::rA_rS_sh_mb, kWord | 0x20, " r10, r29, d37, d38", nullptr},
        {P::rA_rS_rB_mb, kWord | 0x20, " r10, r29, r5, d38", nullptr},
        {P::TO_rA_rB, kWord, " d29, r10, r5", nullptr},
        {P::TO_rA_IMM, kWord, " d29, r10, 0x298e", nullptr},
        {P::CT_rA_rB, kWord, " d29, r10, r5", " 0x1d, r10, r5"},
        {P::CT_rA_rB, 2u << 21, " d2, r0, r0", " 0x2, r0, r0"},
        {P::MO, kWord, "  d29", nullptr},
        {P::E, kWord, "0x0", nullptr},
        {P::E, kWord | 0x8000, "0x1", nullptr},
        {P::SPR_rS, kWord, " d170, r29", nullptr},
        {P::rD_SPR, kWord, " r29, d170", nullptr},
        {P::FXM_rS, kWord, " b01000101, r29", nullptr},
        {P::BO_BI, kWord, " d29, d10", nullptr},
        {P::BO_BI_T, Bc(29, 10, 0x40), " d29, d10, 0x1040", nullptr},
        {P::Zero_T, Bc(12, 0, 0x40, 1), " 0, 0x40", nullptr},
        {P::T, B(0x40), " 0x1040", nullptr},
        {P::Zero, kWord, " 0", nullptr},
        {P::rD_rB_rA, kWord, " r29, r5, r10", nullptr},
        {P::rD_rA_NegIMM, kWord | 0xFFF0, " r29, r10, 0x2", nullptr},
        {P::rD_rA_NegIMM, (kWord & ~0xFFFFu) | 0x8000, " r29, r10, 0x8000", nullptr},
        {P::rA_rS_sh, kWord, " r10, r29, d37", nullptr},
        {P::rA_rS_sh, kWord & ~2u, " r10, r29, d5", nullptr},
        {P::rA_rS_n, kWord, " r10, r29, 0x1e", nullptr, 30},
        {P::rA_rS_n_b, kWord, " r10, r29, 0xc, 0x0", nullptr, 12, 0},
    };
    // Collects the layouts that had at least one case, so that the final check can tell whether
    // one was left out.
    std::set<P> covered;
    for (const PatternCase& c : cases)
    {
        covered.insert(c.pattern);
        // Both buses run on each row, although only CT differs, in decimal on the memory bus and
        // in hexadecimal on the local bus. This also shows that the variant does not leak into the
        // other layouts.
        for (qxMnemonicVariant variant : {qxMnemonicVariant::MemoryBus, qxMnemonicVariant::LocalBus})
        {
            FakeMnemonicClient client;
            client.softwareAddress = 0x1000;
            // The printer is driven directly, without a decoder, so a layout can be tested on a
            // word that names no matching instruction. Begin comes before the operands and Finish
            // after them, and the client's line is read only then.
            qxMnemonic::Printer out(client, variant);
            out.Begin(0, false, false, 0);
            out.Operands(c.word, c.pattern, c.n, c.b);
            out.Finish();
            const char* text =
                variant == qxMnemonicVariant::LocalBus && c.localText ? c.localText : c.memoryText;
            // No mnemonic is written, so the line is 18 blanks up to the operand column and then
            // the operand text.
            EXPECT_EQ(client.Line(), std::string(18, ' ') + text)
                << "pattern " << static_cast<int>(c.pattern);
        }
    }
    // A pattern added to the enumeration raises Count, and the test fails until a case for it
    // stands above. The comparison works because a set holds a pattern once, however many rows use
    // it.
    EXPECT_EQ(covered.size(), static_cast<size_t>(P::Count));
}

// Numbers at the values where their count of digits changes: each field's writer is chosen by the
// most the field can hold and prints every length without a branch on it.
TEST(MnemonicDecoder, NumbersWhereTheirDigitsChange)
{
    using P = qxMnemonic::Pattern;
    // The words set just the field under test, so the other operands print as r0. The pairs
    // straddle each change of length, 9 and 10, 99 and 100, 0xfff and 0x1000, and end with the
    // largest value of the field, such as 1023 for a register number or 63 for a split shift.
    struct NumberCase
    {
        P pattern;
        uint32_t word;
        const char* memoryText;
        const char* localText = nullptr; // nullptr: the same on both buses
        // Handed to the printer for rA_rS_n, whose value can fill 32 bits. 0xfffffff and
        // 0x10000000 mark the step from seven to eight digits, which a 16-bit immediate could not
        // reach.
        uint32_t n = 0;
    } cases[] = {
        {P::rD_rA, 0u << 21 | 9u << 16, " r0, r9"},
        {P::rD_rA, 10u << 21 | 31u << 16, " r10, r31"},
        {P::rA_rS_sh, 9u << 11, " r0, r0, d9"},
        {P::rA_rS_sh, 10u << 11, " r0, r0, d10"},
        {P::rA_rS_sh, 31u << 11 | 2, " r0, r0, d63"},
        {P::rD_SPR, Spr(9), " r0, d9"},
        {P::rD_SPR, Spr(10), " r0, d10"},
        {P::rD_SPR, Spr(99), " r0, d99"},
        {P::rD_SPR, Spr(100), " r0, d100"},
        {P::rD_SPR, Spr(999), " r0, d999"},
        {P::rD_SPR, Spr(1000), " r0, d1000"},
        {P::rD_SPR, Spr(1023), " r0, d1023"},
        {P::crfD_IMM, 0, " crf0, 0x0"},
        {P::crfD_IMM, 15u << 12, " crf0, 0xf"},
        {P::rD_SIMM, 15u << 16, " r0, 0xf"},
        {P::rD_SIMM, 16u << 16, " r0, 0x10"},
        {P::FM_frB, 0, " 0x0, fr0"},
        {P::FM_frB, 0xFFu << 17, " 0xff, fr0"},
        {P::rD_UIMM8_rA, 1u << 11, " r0, 0x8(r0)"},
        {P::rD_UIMM8_rA, 2u << 11, " r0, 0x10(r0)"},
        {P::rD_UIMM8_rA, 31u << 11, " r0, 0xf8(r0)"},
        {P::rD_rA_IMM, 0xF, " r0, r0, 0xf"},
        {P::rD_rA_IMM, 0x10, " r0, r0, 0x10"},
        {P::rD_rA_IMM, 0xFF, " r0, r0, 0xff"},
        {P::rD_rA_IMM, 0x100, " r0, r0, 0x100"},
        {P::rD_rA_IMM, 0xFFF, " r0, r0, 0xfff"},
        {P::rD_rA_IMM, 0x1000, " r0, r0, 0x1000"},
        {P::rD_rA_IMM, 0xFFFF, " r0, r0, 0xffff"},
        {P::CT_rA_rB, 15u << 21, " d15, r0, r0", " 0xf, r0, r0"},
        {P::CT_rA_rB, 16u << 21, " d16, r0, r0", " 0x10, r0, r0"},
        {P::T, B(0, 1), " 0x0"},
        {P::T, B(0x10, 1), " 0x10"},
        {P::T, B(0x100000, 1), " 0x100000"},
        {P::T, B(0x1FFFFFC, 1), " 0x1fffffc"},
        {P::T, B(0x2000000, 1), " 0xfe000000"},
        {P::rA_rS_n, 0, " r0, r0, 0xfffffff", nullptr, 0xFFFFFFF},
        {P::rA_rS_n, 0, " r0, r0, 0x10000000", nullptr, 0x10000000},
        {P::rA_rS_n, 0, " r0, r0, 0xffffffff", nullptr, 0xFFFFFFFF},
    };
    for (const NumberCase& c : cases)
        for (qxMnemonicVariant variant : {qxMnemonicVariant::MemoryBus, qxMnemonicVariant::LocalBus})
        {
            // No Software Address is set, since the targets in this table are absolute. 0x1fffffc
            // is the largest positive one, and 0x2000000 sets the sign bit of the field and prints
            // as 0xfe000000.
            FakeMnemonicClient client;
            qxMnemonic::Printer out(client, variant);
            out.Begin(0, false, false, 0);
            out.Operands(c.word, c.pattern, c.n);
            out.Finish();
            const char* text =
                variant == qxMnemonicVariant::LocalBus && c.localText ? c.localText : c.memoryText;
            EXPECT_EQ(client.Line(), std::string(18, ' ') + text)
                << "pattern " << static_cast<int>(c.pattern) << std::hex << " word 0x" << c.word;
        }
}

} // namespace
