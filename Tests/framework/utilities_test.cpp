// Bit fields, radix text, class-id text, registry strings and the help sequence.
#include "FakeHost.h"
#include "RecordingAddIn.h"
#include "TempDir.h"

#include <qxAnalysisUtilities.h>

#include <platform/htmlhelp.h>
#include <platform/unicode.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
// Checks the free helper functions through tables of inputs and exact results, then the two that
// depend on outside state. The pure helpers are called directly, with outputs preset to a known
// value so that a refused call shows whether it wrote anything. The Registry fixture writes a
// small registry file, points QX_REGISTRY at it and removes both afterwards. HelpSequence builds
// on that fixture and also connects an add-in to a FakeHost, because ShowHelp reports its failures
// as host messages and its success as a recorded HTML Help call.
TEST(BitFields, ExtractInclusiveRanges)
{
    struct Case
    {
        uint32_t value;
        int8_t high, low;
        uint32_t expected;
    };
    // Both ends of a range count, so 20 to 11 is ten bits: 0x7C0802A6 has bit 19 set there, which
    // lands at 19 - 11 = 8 and gives 0x100. The range 31 to 0 must return the whole word, the
    // width at which a plain 32-bit shift for the mask would be undefined.
    const Case cases[] = {
        {0x80000000u, 31, 28, 8},     {0xDEADBEEFu, 31, 0, 0xDEADBEEFu},
        {0xDEADBEEFu, 7, 0, 0xEF},    {0xDEADBEEFu, 31, 31, 1},
        {0xDEADBEEFu, 0, 0, 1},       {0xFC000000u, 31, 26, 0x3F},
        {0x7C0802A6u, 20, 11, 0x100}, {0x12345678u, 15, 12, 5},
    };
    for (const Case& c : cases)
    {
        int32_t s = static_cast<int32_t>(c.value);
        EXPECT_EQ(GetBitField(c.value, c.high, c.low), c.expected) << std::hex << c.value;
        // The signed overload must not drag the sign along: bits 31 to 28 of 0x80000000 are 8, not
        // 0xFFFFFFF8.
        EXPECT_EQ(GetBitField(s, c.high, c.low), c.expected) << "signed form " << std::hex << c.value;
        EXPECT_EQ(GetBitField(static_cast<uint64_t>(c.value), c.high, c.low), c.expected);
    }
    EXPECT_TRUE(TestBit(int32_t(-1), 31));
    EXPECT_FALSE(TestBit(int32_t(2), 0));
    EXPECT_TRUE(TestBit(int32_t(2), 1));
}

TEST(Arithmetic128, CarryAndBorrow)
{
    uint64_t high = 0, low = 0;
    // The low halves wrap from all ones to 0, and the carry makes the high half 1 + 0 + 1 = 2. The
    // subtraction below borrows the other way: 0 - 1 leaves all ones and 2 becomes 1.
    Add128(1, ~0ull, 0, 1, high, low);
    EXPECT_EQ(high, 2u);
    EXPECT_EQ(low, 0u);
    Subtract128(2, 0, 0, 1, high, low);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(low, ~0ull);
}

TEST(RadixText, Parse)
{
    struct Case
    {
        const char16_t* text;
        bool ok;
        uint32_t value; // the value after the call; the value before is 0xAAAA
    };
    // Prefixes are lower case only. A bare "b" parses as 0 while a bare "h" is refused, and in
    // "b1x1" the x holds a digit place as 0, giving binary 101 = 5. A refused text must leave the
    // caller's 0xAAAA alone.
    const Case cases[] = {
        {u"h1F", true, 31},
        {u"H1F", false, 0xAAAA},
        {u"x1F", false, 0xAAAA},
        {u"b101", true, 5},
        {u"b", true, 0},
        {u"h", false, 0xAAAA},
        {u"", false, 0xAAAA},
        {u"d42", true, 42},
        {u"o17", true, 15},
        {u"u7", true, 7},
        {u"hffffffff", true, 0xFFFFFFFFu},
        {u"b1x1", true, 5},
        {u"d-1", true, 0xFFFFFFFFu},
        {u"hzz", false, 0xAAAA},
    };
    for (const Case& c : cases)
    {
        uint32_t v = 0xAAAA;
        EXPECT_EQ(ParseRadixValue(CString(c.text), v), c.ok) << Utf16ToUtf8(c.text);
        EXPECT_EQ(v, c.value) << Utf16ToUtf8(c.text);
    }
    uint64_t wide = 0;
    EXPECT_TRUE(ParseRadixValue(CString(u"h123456789abcdef0"), wide));
    EXPECT_EQ(wide, 0x123456789abcdef0ull);
}

TEST(RadixText, Format)
{
    struct Case
    {
        uint64_t value;
        uint8_t bits, radix;
        bool ok;
        const char16_t* expected;
    };
    // The radix codes 0 to 4 choose the prefixes b, o, d, u and h; 5 is refused. Binary, octal and
    // hexadecimal are padded to the digits the bit count needs, so 32 bits take 11 octal digits
    // (32 / 3 rounded up) and 8 hexadecimal ones. Decimal gets no padding.
    const Case cases[] = {
        {255, 8, 0, true, u"b11111111"},
        {255, 8, 1, true, u"o377"},
        {255, 8, 2, true, u"d255"},
        {255, 8, 3, true, u"u255"},
        {255, 8, 4, true, u"hff"},
        {255, 32, 4, true, u"h000000ff"},
        {255, 8, 5, false, u""},
        {5, 0, 0, true, u"b"},
        {0xFFFFFFFFu, 32, 2, true, u"d4294967295"},
        {8, 32, 1, true, u"o00000000010"},
    };
    for (const Case& c : cases)
    {
        // Starting from "old" shows that a refused radix empties the text instead of leaving it.
        CString text = u"old";
        EXPECT_EQ(FormatRadixValue(c.value, c.bits, c.radix, text), c.ok);
        EXPECT_EQ(text, CString(c.expected));
    }
    CString text;
    EXPECT_TRUE(FormatRadixValue32(0xDEADBEEF, 4, text));
    uint32_t back = 0;
    EXPECT_TRUE(ParseRadixValue(text, back));
    EXPECT_EQ(back, 0xDEADBEEFu) << "the settings' writer and reader agree";
}

// Hexadecimal by hand as "%0*llX" and "%0*llx" write it, at every digit count and padding.
TEST(RadixText, HexAsPrintfWritesIt)
{
    const uint64_t values[] = {0,
                               1,
                               0xF,
                               0x10,
                               0xFF,
                               0x100,
                               0xDEADBEEF,
                               0x7FFFFFFF,
                               0xFFFFFFFF,
                               0x100000000ull,
                               0x0123456789ABCDEFull,
                               0x8000000000000000ull,
                               ~0ull};
    // A negative width reaches printf as left alignment, which cancels the zero padding, so -1
    // must write the bare digits.
    const int widths[] = {-1, 0, 1, 2, 7, 8, 9, 15, 16, 17, 40, 64, 65, 100};
    for (uint64_t value : values)
        for (int width : widths)
            for (bool upper : {true, false})
            {
                char expected[80];
                // Padding stops at 64 digits, so 65 and 100 must give the same text as 64; that
                // also keeps the expected text within its 80 characters.
                const int padded = width > 64 ? 64 : width;
                std::snprintf(expected, sizeof expected, upper ? "%0*llX" : "%0*llx", padded,
                              static_cast<unsigned long long>(value));
                // The leading x proves that the digits are appended and the existing text is kept.
                CString text = u"x";
                qxAppendHex(text, value, width, upper);
                EXPECT_EQ(Utf16ToUtf8(text.View()), std::string("x") + expected)
                    << std::hex << value << std::dec << " width " << width;
            }
}

TEST(ClassIds, TextForm)
{
    EXPECT_EQ(GuidToString(CLSID_MemoryBusInverseAssembler),
              CString(u"{E2CF0050-A395-4F97-A7D0-C92DBD01B867}"));
    EXPECT_EQ(GuidToString(CLSID_LocalBusInverseAssembler),
              CString(u"{B9F7C1AB-1FA3-498E-A16B-052FDC35A946}"));
}

// A registry file in a temporary folder, named by QX_REGISTRY for the test's length.
class Registry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = qxtest::MakeTempDir("qx-registry");
        // The recorded help calls are not part of the fixture, so they are cleared here for
        // HelpSequence to count only its own.
        QxClearHtmlHelpCalls();
    }
    void TearDown() override
    {
        // Without this, a later test in the same process would still be pointed at a file that no
        // longer exists.
        unsetenv("QX_REGISTRY");
        std::filesystem::remove_all(dir);
    }
    void WriteRegistry(const std::string& helpFile)
    {
        // Inside a quoted registry-file string a backslash or quote needs a backslash before it.
        std::string escaped;
        for (char c : helpFile)
        {
            if (c == '\\' || c == '"')
                escaped += '\\';
            escaped += c;
        }
        std::ofstream out(dir / "test.reg");
        // Only the memory-bus class id gets a HelpFileName key, which leaves the local-bus one as
        // the missing-key case. The @ names the key's default value.
        out << "Windows Registry Editor Version 5.00\r\n\r\n"
            << "[HKEY_CLASSES_ROOT\\CLSID\\{E2CF0050-A395-4F97-A7D0-C92DBD01B867}\\HelpFileName]\r\n"
            << "@=\"" << escaped << "\"\r\n";
        // Closing flushes the text before the variable names the file.
        out.close();
        setenv("QX_REGISTRY", (dir / "test.reg").c_str(), 1);
    }
    std::filesystem::path dir;
};

TEST_F(Registry, ReadsValuesUpToTheBufferSize)
{
    // 260 characters are still read whole; the 261 below must give an empty path, not a shortened
    // one.
    for (size_t length : {size_t(129), size_t(260)})
    {
        std::string path(length, 'a');
        WriteRegistry(path);
        EXPECT_EQ(GetHelpFilePath(u"{E2CF0050-A395-4F97-A7D0-C92DBD01B867}"), CString(Utf8ToUtf16(path)))
            << length;
    }
    WriteRegistry(std::string(261, 'a'));
    EXPECT_TRUE(GetHelpFilePath(u"{E2CF0050-A395-4F97-A7D0-C92DBD01B867}").IsEmpty())
        << "too long for the buffer";
    EXPECT_TRUE(GetHelpFilePath(u"{B9F7C1AB-1FA3-498E-A16B-052FDC35A946}").IsEmpty()) << "no such key";
    CString text = u"kept";
    EXPECT_FALSE(ReadRegistryString(HKEY_CLASSES_ROOT,
                                    u"CLSID\\{E2CF0050-A395-4F97-A7D0-C92DBD01B867}\\HelpFileName",
                                    u"NoSuchValue", text));
    EXPECT_EQ(text, CString(u"kept"));
}

TEST_F(Registry, HelpSequence)
{
    qxtest::FakeHost host;
    qxtest::g_log = {};
    auto* connection = new CqxAnalysisSystemConnection2();
    connection->AddRef();
    LONG result = 0;
    ASSERT_EQ(connection->Connect(&result, host.Unknown()), S_OK);
    CqxAnalysisAddInBase& addIn = *qxtest::g_log.current;
    const CString topic = u"Configuring_the_Inverse_Assembler.htm";

    // The four calls go through the sequence in turn: no registry file, a registered path with no
    // file behind it, a class id without a key, and finally a key and a file that both exist.
    unsetenv("QX_REGISTRY");
    ShowHelp(addIn, CLSID_MemoryBusInverseAssembler, topic);
    WriteRegistry((dir / "missing.chm").string());
    ShowHelp(addIn, CLSID_MemoryBusInverseAssembler, topic);
    WriteRegistry((dir / "help.chm").string());
    // The temporary stream closes at the end of this statement, so the file is there for the calls
    // that follow.
    std::ofstream(dir / "help.chm") << "help";
    ShowHelp(addIn, CLSID_LocalBusInverseAssembler, topic); // no HelpFileName under that class id
    ShowHelp(addIn, CLSID_MemoryBusInverseAssembler, topic);

    const std::u16string registryMessage =
        u"Help file information not found in registry\nCan not display help\n";
    const std::u16string fileMessage = u"Help file not found, can not display help\n\n";
    // Three failures give three messages, and the fourth call adds none; the entries are indexed
    // below, hence the assertion.
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[0], std::make_pair(DWORD(1), registryMessage));
    EXPECT_EQ(host.messages[1], std::make_pair(DWORD(1), fileMessage));
    EXPECT_EQ(host.messages[2], std::make_pair(DWORD(1), registryMessage));
    auto calls = QxHtmlHelpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file,
              Utf8ToUtf16((dir / "help.chm").string()) + u"::/Configuring_the_Inverse_Assembler.htm");
    EXPECT_EQ(calls[0].command, HH_DISPLAY_TOPIC);
    EXPECT_EQ(calls[0].caller, nullptr);
    // The connection lets go of the host before the host, a local variable, is destroyed.
    connection->Disconnect();
    connection->Release();
}
} // namespace
