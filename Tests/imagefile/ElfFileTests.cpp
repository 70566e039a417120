// The ELF reader: words of real big- and little-endian images, section ends, error codes, and the
// cache's most-recently-used order.
#include "ImageFileTestSupport.h"

#include <qxAnalysisElfFile.h>
#include <qxAnalysisOpcodeSource.h>

#include <gtest/gtest.h>

#include <cstdio>

using namespace imagefiletest;

namespace
{
struct WordCase
{
    const char* fixture;
    DWORD address;
    LONG result;
    DWORD word;
};

std::ostream& operator<<(std::ostream& out, const WordCase& c)
{
    return out << c.fixture << " @0x" << std::hex << c.address;
}

class ElfWords : public ::testing::TestWithParam<WordCase>
{
};

// Each case loads its own source, so every answer comes from the file, not from the cache.
TEST_P(ElfWords, AnswersTheWordAtTheAddress)
{
    const WordCase& c = GetParam();
    qxAnalysisOpcodeSource source(nullptr);
    ASSERT_TRUE(source.Load(Wide(FixturePath(c.fixture))));
    ASSERT_EQ(source.GetFileType(), 1u);
    DWORD value = 0xA5A5A5A5;
    EXPECT_EQ(source.GetOpcode(c.address, value), c.result);
    EXPECT_EQ(value, c.word) << std::hex << value;
}

INSTANTIATE_TEST_SUITE_P(
    Images, ElfWords,
    ::testing::Values(
        // Code, then the section's last bytes: fewer bytes, right-aligned.
        WordCase{"program-be.elf", 0x00010000, 4, 0x7C0802A6},
        WordCase{"program-be.elf", 0x00010010, 4, 0x4E800020},
        WordCase{"program-be.elf", 0x00010014, 4, 0x11223344},
        WordCase{"program-be.elf", 0x00010015, 3, 0x223344},
        WordCase{"program-be.elf", 0x00010016, 2, 0x3344}, WordCase{"program-be.elf", 0x00010017, 1, 0x44},
        WordCase{"program-be.elf", 0x00010018, -17, 0}, WordCase{"program-be.elf", 0x0000FFFF, -17, 0},
        // Boot code that ends at the top of the address space.
        WordCase{"program-be.elf", 0xFFFFFF00, 4, 0x38600001},
        WordCase{"program-be.elf", 0xFFFFFFFC, 4, 0x4BFFFF04},
        WordCase{"program-be.elf", 0xFFFFFFFD, 3, 0xFFFF04}, WordCase{"program-be.elf", 0xFFFFFFFF, 1, 0x04},
        WordCase{"program-be.elf", 0xFFFFFEFF, -17, 0},
        // .bss holds no file bytes (the file has boot code at its offset); the section that is not
        // allocated (at address 0) is never taken.
        WordCase{"program-be.elf", 0x00020000, 4, 0}, WordCase{"program-be.elf", 0x0002000E, 2, 0},
        WordCase{"program-be.elf", 0x00020010, -17, 0}, WordCase{"program-be.elf", 0x00000000, -17, 0},
        WordCase{"elf-text-nobits.elf", 0x00010000, 4, 0},
        // The same program little-endian: the bytes are taken as stored, never swapped.
        WordCase{"program-le.elf", 0x00010000, 4, 0xA602087C},
        WordCase{"program-le.elf", 0x00010014, 4, 0x44332211},
        WordCase{"program-le.elf", 0x00010016, 2, 0x2211},
        WordCase{"program-le.elf", 0xFFFFFFFC, 4, 0x04FFFF4B}, WordCase{"program-le.elf", 0x00020004, 4, 0},
        WordCase{"program-le.elf", 0x00000000, -17, 0},
        // Damaged files: each gives its code, and the value 0.
        WordCase{"elf-bad-data.elf", 0x00010000, -13, 0}, WordCase{"program-64.elf", 0x00010000, -13, 0},
        WordCase{"elf-short-sections.elf", 0x00010000, -16, 0},
        WordCase{"elf-no-sections.elf", 0x00010000, -17, 0},
        WordCase{"elf-data-past-end.elf", 0x00010000, -20, 0},
        // ELF magic wins even when S-records follow it.
        WordCase{"elf-magic-srec.bin", 0x00000100, -13, 0}));

class ElfCache : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(reader.Open(Wide(FixturePath("program-be.elf")))); }
    LONG Get(DWORD address, DWORD& value) { return reader.GetOpcode(address, value); }
    unsigned long Reads() const { return reader.GetFileReadCount(); }

    qxAnalysisElfFile reader{nullptr};
};

TEST_F(ElfCache, ServesAWordsFirstThreeBytesAndRereadsItsLast)
{
    DWORD value = 0;
    ASSERT_EQ(Get(0x00010000, value), 4);
    ASSERT_EQ(Reads(), 1u);
    struct
    {
        DWORD address;
        LONG result;
        DWORD word;
        unsigned long reads;
    } const steps[] = {
        {0x00010000, 4, 0x7C0802A6, 1},
        {0x00010001, 3, 0x0802A6, 1},
        {0x00010002, 2, 0x02A6, 1},
        // The block's last byte is not served from it: a full word from the file.
        {0x00010003, 4, 0xA6386000, 2},
    };
    for (const auto& step : steps)
    {
        EXPECT_EQ(Get(step.address, value), step.result) << std::hex << step.address;
        EXPECT_EQ(value, step.word) << std::hex << step.address;
        EXPECT_EQ(Reads(), step.reads) << std::hex << step.address;
    }
}

TEST_F(ElfCache, TwentyFirstWordEvictsTheLeastRecentlyUsed)
{
    DWORD value = 0;
    auto word = [](int i) { return 0xFFFFFF00u + 4u * static_cast<DWORD>(i); };
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Get(word(i), value), 4);
    ASSERT_EQ(Reads(), 20u);
    Get(word(0), value); // word 0 becomes the most recent; word 1 the least
    ASSERT_EQ(Reads(), 20u);
    Get(word(20), value);
    ASSERT_EQ(Reads(), 21u);
    for (int i : {0, 2, 3, 10, 19, 20})
    {
        Get(word(i), value);
        EXPECT_EQ(Reads(), 21u) << "word " << i << " should still be cached";
    }
    EXPECT_EQ(Get(word(1), value), 4);
    EXPECT_EQ(value, 0x60000000u);
    EXPECT_EQ(Reads(), 22u);
}

TEST_F(ElfCache, MissesOutsideSectionsAreNotCached)
{
    DWORD value = 1;
    EXPECT_EQ(Get(0x00030000, value), -17);
    EXPECT_EQ(Get(0x00030000, value), -17);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(Reads(), 2u);
}

TEST_F(ElfCache, ANewImageStartsWithAnEmptyCache)
{
    DWORD value = 0;
    ASSERT_EQ(Get(0x00010000, value), 4);
    ASSERT_TRUE(reader.Open(Wide(FixturePath("program-le.elf"))));
    EXPECT_EQ(Get(0x00010000, value), 4);
    EXPECT_EQ(value, 0xA602087Cu);
    EXPECT_EQ(Reads(), 2u);
}

// The same program with padding after its header, so that its section table and sections lie
// past the first blocks of the file or across a block edge: every word reads as before.
TEST(ElfFile, WordsAreTheSameWhereverTheFileHoldsThem)
{
    const std::string original = ReadFile(FixturePath("program-be.elf"));
    auto add32 = [](std::string& bytes, size_t at, uint32_t delta)
    {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
        v += delta;
        for (size_t i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(v >> (24 - 8 * i));
    };
    auto padded = [&](uint32_t padding)
    {
        std::string bytes = original;
        const uint32_t table = 448, count = 6, headerEnd = 52;
        for (uint32_t s = 0; s < count; ++s)
            if (s != 0) // the null section has no offset to move
                add32(bytes, table + s * 40 + 16, padding);
        add32(bytes, 32, padding);
        bytes.insert(headerEnd, std::string(padding, '\x5A'));
        return bytes;
    };
    const DWORD addresses[] = {0x00010000, 0x00010014, 0x00010017, 0x00010018, 0x00020000,
                               0xFFFFFF00, 0xFFFFFFFC, 0xFFFFFFFF, 0x00000000};
    qxAnalysisElfFile expected(nullptr);
    ASSERT_TRUE(expected.Open(Wide(FixturePath("program-be.elf"))));
    // .text across the first block edge; the section table across it; everything past two blocks.
    for (uint32_t padding : {4096u - 2 - 0x74, 4096u - 100 - 448, 8192u + 7})
    {
        ScratchFile file(padded(padding));
        qxAnalysisElfFile reader(nullptr);
        ASSERT_TRUE(reader.Open(file.WidePath()));
        for (int pass = 0; pass < 2; ++pass)
            for (DWORD address : addresses)
            {
                DWORD want = 0, got = 0;
                const LONG wantResult = expected.GetOpcode(address, want);
                EXPECT_EQ(reader.GetOpcode(address, got), wantResult)
                    << padding << std::hex << " @" << address;
                EXPECT_EQ(got, want) << padding << std::hex << " @" << address;
            }
    }
}

// The header is read again on every miss, from whatever stream the reader is handed.
TEST(ElfFile, ReadFromFileOfAShortHeaderGivesZero)
{
    ScratchFile file(ReadFile(FixturePath("program-be.elf")).substr(0, 51));
    FILE* stream = std::fopen(file.Path().c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    qxAnalysisElfFile reader(nullptr);
    uint8_t bytes[4] = {};
    EXPECT_EQ(reader.ReadFromFile(stream, 0x00010000, 4, bytes), 0);
    std::fclose(stream);
}

TEST(ElfFile, OpenChecksTheMagicAndNamesTheFailure)
{
    const std::string srec = FixturePath("s1-basic.s19");
    const std::string missing = FixturePath("no-such-file.elf");
    ScratchFile tooShort(std::string("\x7F"
                                     "ELF",
                                     4) +
                         std::string(40, '\0'));
    struct
    {
        std::string path;
        bool opens;
        CString name;
    } const cases[] = {
        {FixturePath("program-be.elf"), true, Wide(FixturePath("program-be.elf"))},
        {srec, false, CString(_T("**INCORRECT FORMAT** ")) + Wide(srec)},
        {tooShort.Path(), false, CString(_T("**INCORRECT FORMAT** ")) + tooShort.WidePath()},
        {missing, false, CString(_T("Could not access the file"))},
    };
    for (const auto& c : cases)
    {
        qxAnalysisElfFile reader(nullptr);
        EXPECT_EQ(reader.Open(Wide(c.path)), c.opens) << c.path;
        EXPECT_EQ(reader.IsLoaded(), c.opens) << c.path;
        EXPECT_EQ(std::u16string(reader.GetFileName().GetString()), std::u16string(c.name.GetString()))
            << c.path;
        DWORD value = 3;
        EXPECT_EQ(reader.GetOpcode(0x00010000, value), c.opens ? 4 : 0);
    }
}
} // namespace
