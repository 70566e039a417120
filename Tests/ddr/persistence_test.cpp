// The memory-bus settings as XML setup documents: the exact text of every query, documents read
// back, and what malformed or partial documents do.
#include "DDRTestHost.h"
#include "qxAnalysisSettingsTable.h"

#include <platform/unicode.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using qxtest::DDRConnection;
using qxtest::FakeHost;

std::u16string ReadFile(const std::string& path)
{
    // Binary mode keeps the \r\n line ends that the queries produce. A file that cannot be opened
    // yields an empty string, which the caller has to check for.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return Utf8ToUtf16(text.str());
}

class DDRXml : public ::testing::Test
{
protected:
    DDRXml()
    {
        qxtest::OfferDDRLabels(host);
        connection = std::make_unique<DDRConnection>(host);
    }
    // Returns the answer as a string and, when asked, the result code. The result starts at 0, so
    // a success code must come from the call itself.
    std::u16string Query(const char16_t* name, LONG* result = nullptr)
    {
        LONG r = 0;
        BSTR answer = nullptr;
        connection->AddIn2()->Query(&r, SysAllocString(name), &answer);
        // The length comes from the BSTR, and is 0 for a null one. The text is copied before the
        // answer is freed, so the returned string owns its data.
        std::u16string text(answer, SysStringLen(answer));
        SysFreeString(answer);
        if (result)
            *result = r;
        return text;
    }
    // Feeds a document to the add-in and returns the result code: 1 when it was accepted, 0 when
    // it was malformed or some part failed.
    LONG Set(const std::u16string& xml)
    {
        LONG r = 0;
        connection->AddIn2()->SetProperties(&r, SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size())));
        return r;
    }
    // The reference points into the connection's object and must not outlive it.
    qxDDRProperties& Settings() { return *connection->Object().Context().settings; }

    // Must stay ahead of the connection, which is built on it and has to be destroyed first.
    FakeHost host;
    std::unique_ptr<DDRConnection> connection;
};

TEST_F(DDRXml, FreshSetupText)
{
    const std::u16string expected = ReadFile(QX_SOURCE_DIR "/Tests/ddr/expected/fresh-setup.xml");
    // A missing file reads as empty, so this stops the test with a clear cause before the long
    // comparison.
    ASSERT_FALSE(expected.empty());
    LONG result = 0;
    EXPECT_EQ(Query(u"GetAllSetup", &result), expected);
    EXPECT_EQ(result, 1);
    // GetProperties is a second name for the same full document.
    EXPECT_EQ(Query(u"GetProperties"), expected);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(DDRXml, SectionQueries)
{
    const std::u16string all = Query(u"GetAllSetup");
    struct Case
    {
        const char16_t* query;
        const char16_t* first;  // the section's start tag
        const char16_t* before; // where it ends in the whole document
    };
    // The sections follow each other in this order, so each one ends where the next begins, and
    // the last at the closing root tag. A section added to the document needs a row here and a new
    // end for its predecessor.
    const Case cases[] = {{u"GetDDRBusOptions", u"<DDRBusOptions>", u"<DecodingOptions>"},
                          {u"GetDecodingOptions", u"<DecodingOptions>", u"<OpcodeSource>"},
                          {u"GetOpcodeSource", u"<OpcodeSource>", u"<AddressConversionTool"},
                          {u"GetAddressConversionTool", u"<AddressConversionTool", u"</Properties>"}};
    for (const Case& c : cases)
    {
        size_t from = all.find(c.first);
        size_t to = all.find(c.before);
        ASSERT_NE(from, std::u16string::npos);
        // A section query must return the same text as the slice of the full document, wrapped in
        // its own root. The expected value is cut from the full answer, so this test checks
        // agreement and FreshSetupText checks the wording.
        std::u16string expected = u"<Properties>\r\n" + all.substr(from, to - from) + u"</Properties>\r\n";
        EXPECT_EQ(Query(c.query), expected) << Utf16ToUtf8(c.query);
    }
    EXPECT_NE(Query(u"GetAddressConversionTool").find(u"<CS_ACT RowAddress='0'"), std::u16string::npos)
        << "the chip selects' values come as siblings";
}

TEST_F(DDRXml, UnsupportedQuery)
{
    // Starting from 7 proves that the failing query really writes 0.
    LONG result = 7;
    // Query names are case-sensitive, so this spelling of GetAllSetup is unknown.
    EXPECT_EQ(Query(u"getallsetup", &result), u"");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Query(u"GetMemoryMap", &result), u"");
    // Each failed query posts exactly one message, in call order.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0],
              std::make_pair(DWORD(1), std::u16string(u"Unsupported query: \"getallsetup\"")));
    EXPECT_EQ(host.messages[1],
              std::make_pair(DWORD(1), std::u16string(u"Unsupported query: \"GetMemoryMap\"")));
}

TEST_F(DDRXml, SetPropertiesOfQueryChangesNothing)
{
    // First the unchanged document is fed back to the same add-in, which must not alter anything.
    std::u16string fresh = Query(u"GetAllSetup");
    EXPECT_EQ(Set(fresh), 1);
    EXPECT_EQ(Query(u"GetAllSetup"), fresh);

    // Next, settings from each section are changed, so that the round trip below carries more than
    // defaults.
    qxDDRProperties& s = Settings();
    s.SetMSRCIDSignal(true);
    s.SetCASLatency(3);
    s.SetBurstLength(2);
    s.SetBurstType(1);
    s.SetRegisteredDIMM(true);
    s.SetBankEnabled(2, true);
    s.SetRowBits(2, 2);
    s.SetColumnBits(2, 3);
    s.SetRegionStart(2, 5, 0x1000);
    s.SetRegionEnd(2, 5, 0x1FFF);
    s.SetRegionType(2, 5, 1);
    s.SetCacheMode(true, 0xFFF00100);
    s.SetBackState(0x20);
    s.SetSimplifiedMnemonics(0x1FF);
    s.SetExceptionDecoding(true, 0xFFF00000);
    s.SetEndianMode(1);
    s.SetACTChipSelect(1);
    s.SetRowAddress(3, 0xABC);
    s.SetLinearAddress(0, 0xDEAD0);
    // The cast stores -256 as the unsigned word 0xFFFFFF00, so the trip also covers a value with
    // the top bit set.
    s.GetOpcodeSource().SetRelocation(true, static_cast<DWORD>(-256), true);
    std::u16string edited = Query(u"GetAllSetup");
    // Without this check the comparison below could pass with the edits never reaching the text.
    EXPECT_NE(edited, fresh);

    // A separate host and add-in share no state with the first, so the edited values can only
    // arrive through the document.
    FakeHost other;
    qxtest::OfferDDRLabels(other);
    DDRConnection second(other);
    LONG result = 0;
    second.AddIn2()->SetProperties(&result,
                                   SysAllocStringLen(edited.data(), static_cast<UINT>(edited.size())));
    EXPECT_EQ(result, 1);
    // The fixture's Query works on the first connection, so the second one is asked by hand and
    // its answer freed here.
    BSTR answer = nullptr;
    second.AddIn2()->Query(&result, SysAllocString(u"GetAllSetup"), &answer);
    EXPECT_EQ(std::u16string(answer, SysStringLen(answer)), edited);
    SysFreeString(answer);
    qxDDRProperties& t = *second.Object().Context().settings;
    EXPECT_TRUE(t.GetRegisteredDIMM());
    // The setter above was given 1 and the getter gives 2, so the argument and the value read back
    // must not be compared directly.
    EXPECT_EQ(t.GetACTChipSelect(), 2u);
    EXPECT_TRUE(t.GetOpcodeSource().GetNegativeOffset());
}

TEST_F(DDRXml, DocumentsAndTheirResults)
{
    // Each row holds a document, the result code and message it must produce, and a check of the
    // settings it leaves behind.
    struct Case
    {
        const char* what;
        std::u16string xml;
        LONG result;
        const char16_t* message; // null: none
        std::function<void(qxDDRProperties&)> check;
    };
    // Adds the root element, so that a row shows only the sections it is about.
    auto wrap = [](const std::u16string& body) { return u"<Properties>" + body + u"</Properties>"; };
    // Result 0 does not mean that nothing was applied: several rows fail and still keep what was
    // read from the other elements. Unknown attribute values, in contrast, mostly leave the result
    // at 1.
    const Case cases[] = {
        {"not well formed", u"<Properties><DDRBusOptions></Properties>", 0, u"XML string is not well formed.",
         [](qxDDRProperties&) {}},
        {"another root applies nothing",
         u"<Setup><DDRBusOptions><MSRCIDSignal Use='On'/></DDRBusOptions></Setup>", 1, nullptr,
         [](qxDDRProperties& s) { EXPECT_FALSE(s.GetMSRCIDSignal()); }},
        {"Properties under the root",
         u"<Root><Properties><DDRBusOptions><MSRCIDSignal Use='On'/></DDRBusOptions></Properties></Root>", 1,
         nullptr, [](qxDDRProperties& s) { EXPECT_TRUE(s.GetMSRCIDSignal()); }},
        {"chip select 4", wrap(u"<DDRBusOptions><ChipSelect Number='4' BankEnabled='On'/></DDRBusOptions>"),
         0, u"Failed to parse Properties",
         [](qxDDRProperties& s)
         {
             // Valid numbers are 0 to 3. Looking at all four shows that 4 was not clamped or
             // wrapped onto another chip select.
             for (int cs = 0; cs < 4; ++cs)
                 EXPECT_FALSE(s.GetBankEnabled(cs));
         }},
        {"chip select -1 is no index",
         wrap(u"<DDRBusOptions><ChipSelect Number='-1' BankEnabled='On'/></DDRBusOptions>"), 0,
         u"Failed to parse Properties",
         [](qxDDRProperties& s)
         {
             for (int cs = 0; cs < 4; ++cs)
                 EXPECT_FALSE(s.GetBankEnabled(cs));
         }},
        {"region -2 is no index",
         wrap(u"<DDRBusOptions><ChipSelect Number='1'><InstDataRegion Region='-2' "
              u"RegionType='Data'/></ChipSelect>"
              u"</DDRBusOptions>"),
         0, u"Failed to parse Properties", [](qxDDRProperties& s) { EXPECT_EQ(s.GetRegionType(1, 0), 0u); }},
        {"later chip selects still read",
         wrap(u"<DDRBusOptions><ChipSelect Number='x'/><ChipSelect Number='3' BankEnabled='On' RowBits='15' "
              u"ColumnBits='11'/></DDRBusOptions>"),
         0, u"Failed to parse Properties",
         [](qxDDRProperties& s)
         {
             // The unreadable number 'x' makes the whole call fail, yet the next element is still
             // applied. Its 11 column bits become index 3.
             EXPECT_TRUE(s.GetBankEnabled(3));
             EXPECT_EQ(s.GetRowBits(3), 0u) << "15 row bits is not a choice";
             EXPECT_EQ(s.GetColumnBits(3), 3u);
         }},
        {"odd timing values",
         wrap(u"<DDRBusOptions><CASBurst CASLatency='22' BurstLength='8' BurstType='Other' "
              u"RegisteredDIMM='on'/>"
              u"</DDRBusOptions>"),
         1, nullptr,
         [](qxDDRProperties& s)
         {
             // Latency 22 and type Other match no choice and read as 0, and 'on' does not count as
             // On. The valid length 8 beside them still becomes index 2, and the call succeeds.
             EXPECT_EQ(s.GetCASLatency(), 0u);
             EXPECT_EQ(s.GetBurstLength(), 2u);
             EXPECT_EQ(s.GetBurstType(), 0u);
             EXPECT_FALSE(s.GetRegisteredDIMM());
         }},
        {"Enable alone leaves the word",
         wrap(u"<DecodingOptions><SimplifiedMnemonics Enable='T' Branch='F' Trap='F'/></DecodingOptions>"), 1,
         nullptr,
         [](qxDDRProperties& s)
         {
             DWORD word = 0;
             s.GetSimplifiedMnemonics(word);
             EXPECT_EQ(word, 0u) << "the word 1 would mean it was stored";
         }},
        {"Enable F stores 0", wrap(u"<DecodingOptions><SimplifiedMnemonics Enable='F'/></DecodingOptions>"),
         1, nullptr,
         [](qxDDRProperties& s)
         {
             // The variable starts at 1, so a 0 can only have been written by the getter.
             DWORD word = 1;
             s.GetSimplifiedMnemonics(word);
             EXPECT_EQ(word, 0u);
         }},
        {"cache needs On or Off",
         wrap(u"<DecodingOptions><ExternalBus Cache='on' TrackingAddress='h10' BackState='h20'/>"
              u"<EndianMode Endian='Little'/></DecodingOptions>"),
         1, nullptr,
         [](qxDDRProperties& s)
         {
             // The lower-case 'on' makes the element's other attributes void as well: the back
             // state is 500, not 0x20. The EndianMode element after it is read as usual.
             EXPECT_FALSE(s.GetCacheMode());
             EXPECT_EQ(s.GetBackState(), 500u);
             EXPECT_EQ(s.GetEndianMode(), 1u);
         }},
        {"back state without a tracking address",
         wrap(u"<DecodingOptions><ExternalBus Cache='On' TrackingAddress='zz' "
              u"BackState='d7'/></DecodingOptions>"),
         1, nullptr,
         [](qxDDRProperties& s)
         {
             // Here Cache is valid but the tracking address is not. Cache mode stays off, while
             // the back state is still taken, unlike in the row above.
             EXPECT_FALSE(s.GetCacheMode());
             EXPECT_EQ(s.GetBackState(), 7u);
         }},
        {"negative relocation",
         wrap(u"<OpcodeSource><ImageRelocation Enable='T' RelocatedBaseAddress='4096' NegativeOffset='T'/>"
              u"</OpcodeSource>"),
         1, nullptr,
         [](qxDDRProperties& s)
         {
             // The offset is kept as the positive 4096 with its sign in a separate flag, so code
             // that uses the value has to look at both.
             EXPECT_TRUE(s.GetOpcodeSource().GetRelocationEnabled());
             EXPECT_EQ(s.GetOpcodeSource().GetRelocationValue(), 4096u);
             EXPECT_TRUE(s.GetOpcodeSource().GetNegativeOffset());
         }},
        {"relocation needs all three",
         wrap(u"<OpcodeSource><ImageRelocation Enable='T' RelocatedBaseAddress='4096'/></OpcodeSource>"), 1,
         nullptr, [](qxDDRProperties& s) { EXPECT_FALSE(s.GetOpcodeSource().GetRelocationEnabled()); }},
        {"an image that does not load",
         wrap(u"<OpcodeSource><ImageFile Enable='T' Filename='/no/such/image.elf'/></OpcodeSource>"
              u"<AddressConversionTool ACTChipSelect='2'/>"),
         0, u"Failed to parse Properties",
         [](qxDDRProperties& s)
         {
             // A failed load leaves the opcode source disabled and sets the result to 0, but does
             // not stop the reading.
             EXPECT_FALSE(s.GetOpcodeSource().GetEnabled());
             EXPECT_EQ(s.GetACTChipSelect(), 2u) << "later sections still read";
         }},
        {"sections out of order",
         wrap(u"<DecodingOptions><EndianMode Endian='LittleEndian'/></DecodingOptions><DDRBusOptions>"
              u"<MSRCIDSignal Use='On'/></DDRBusOptions>"),
         1, nullptr,
         [](qxDDRProperties& s)
         {
             // The search for sections only moves forward. Once DDRBusOptions is found, the
             // DecodingOptions ahead of it are out of reach, and the call still returns 1.
             EXPECT_TRUE(s.GetMSRCIDSignal());
             EXPECT_EQ(s.GetEndianMode(), 0u) << "a section before one already found is not seen";
         }},
        {"tool chip select texts",
         wrap(u"<AddressConversionTool ACTChipSelect='9'/><CS_ACT RowAddress='1F' ColumnAddress='zz' "
              u"LinearAddress='ABC'/>"),
         1, nullptr,
         [](qxDDRProperties& s)
         {
             // The chip select 9 matches no choice and becomes 4. The addresses are hexadecimal
             // without a prefix, so 1F is 0x1F, and the unreadable zz gives 0 without failing the
             // call.
             EXPECT_EQ(s.GetACTChipSelect(), 4u);
             EXPECT_EQ(s.GetRowAddress(0), 0x1Fu);
             EXPECT_EQ(s.GetColumnAddress(0), 0u);
             EXPECT_EQ(s.GetLinearAddress(0), 0xABCu);
         }},
    };
    for (const Case& c : cases)
    {
        // A new host and add-in for each row keep the settings and messages of one document from
        // reaching the next.
        FakeHost fresh;
        qxtest::OfferDDRLabels(fresh);
        DDRConnection connection(fresh);
        LONG result = 7;
        connection.AddIn2()->SetProperties(&result,
                                           SysAllocStringLen(c.xml.data(), static_cast<UINT>(c.xml.size())));
        EXPECT_EQ(result, c.result) << c.what;
        // The whole list is compared, so a second message would fail the row as well.
        if (c.message)
            EXPECT_EQ(fresh.messages, (std::vector<std::pair<DWORD, std::u16string>>{{1, c.message}}))
                << c.what;
        else
            EXPECT_TRUE(fresh.messages.empty()) << c.what;
        c.check(*connection.Object().Context().settings);
    }
}

TEST_F(DDRXml, ImageFileByXml)
{
    const std::u16string path = Utf8ToUtf16(QX_SOURCE_DIR "/Examples/ddr-program-be.elf");
    EXPECT_EQ(Set(u"<Properties><OpcodeSource><ImageFile Enable='T' Filename='" + path +
                  u"'/></OpcodeSource></Properties>"),
              1);
    EXPECT_TRUE(Settings().GetOpcodeSource().GetEnabled());
    // The document gives no file type; it is 1 after this ELF file has loaded.
    EXPECT_EQ(Settings().GetOpcodeSource().GetFileType(), 1u);
    // The path must come back exactly as it was given, or a saved setup could not find the image
    // again.
    EXPECT_NE(Query(u"GetOpcodeSource").find(u"Filename='" + path + u"'"), std::u16string::npos);
    DWORD word = 0;
    // Reading a known instruction proves that the image's contents were loaded and not just its
    // name stored. The opcode must come back in the right byte order.
    EXPECT_EQ(Settings().GetOpcodeSource().GetOpcode(0x10010, word), 4);
    EXPECT_EQ(word, 0x7C0802A6u) << "mflr r0 at main";
}

// Values without a name of their own, as a restore takes them, write the list's fallback name.
TEST(DDRXmlValues, BeyondTheLists)
{
    FakeHost host;
    // The values go into the host before the connection exists, because the restore reads them
    // while it is being set up. Setting them here also bypasses the XML reader, which would not
    // accept most of them.
    host.namedValues[u"DDRBurstType"] = 5;
    host.namedValues[u"DDRCasLatency"] = 0;
    host.namedValues[u"DDRBurstNo"] = 7;
    host.namedValues[u"DDRRowBits0"] = 9;
    host.namedValues[u"DDRColumnBits0"] = 9;
    // Type 2 has no name and is written as Instruction, whereas type 1 is the real Data entry,
    // placed next to it for contrast.
    host.namedValues[u"DDRDataBankRegionType0_0"] = 2;
    host.namedValues[u"DDRDataBankRegionType0_1"] = 1;
    // The chip select is written as a hexadecimal digit, so 10 comes out as A.
    host.namedValues[u"ACTChipSelect"] = 10;
    host.namedValues[u"DDREndianMode"] = 3;
    DDRConnection c(host, true);
    CString answer;
    c.Object().Query(u"GetAllSetup", answer);
    const std::u16string text(answer.Str());
    // Only fragments are looked for, so unrelated parts of the document may change. Row index 9
    // gives 14 bits, column index 9 gives 11, and latency 0 gives 30.
    for (const char16_t* expected :
         {u"<CASBurst CASLatency='30' BurstLength='8' BurstType='Interleaved' RegisteredDIMM='Off'/>",
          u"<ChipSelect Number='0' BankEnabled='Off' RowBits='14' ColumnBits='11'>",
          u"<InstDataRegion Region='0' IDBaseAddress='h00000000' IDEndAddress='h00000000' "
          u"RegionType='Instruction'/>",
          u"<InstDataRegion Region='1' IDBaseAddress='h00000000' IDEndAddress='h00000000' "
          u"RegionType='Data'/>",
          u"<AddressConversionTool ACTChipSelect='A'/>", u"<EndianMode Endian='LittleEndian'/>"})
        EXPECT_NE(text.find(expected), std::u16string::npos) << Utf16ToUtf8(expected);
}

// Numbers read as numbers whatever their form; the tool's chip select compares as text.
TEST_F(DDRXml, NumbersInOtherForms)
{
    // Leading zeros do not mean octal: 020 is 20, which is index 1, and 013 is 13, also index 1,
    // where octal would make it 11. A plus sign and a leading blank are accepted too. The tool's
    // '02' is not the text '2', so it becomes 4.
    EXPECT_EQ(Set(u"<Properties><DDRBusOptions><CASBurst CASLatency='020' BurstLength='+4'/>"
                  u"<ChipSelect Number='02' RowBits='013' ColumnBits=' 9'/></DDRBusOptions>"
                  u"<AddressConversionTool ACTChipSelect='02'/></Properties>"),
              1);
    EXPECT_EQ(Settings().GetCASLatency(), 1u);
    EXPECT_EQ(Settings().GetBurstLength(), 1u);
    EXPECT_EQ(Settings().GetRowBits(2), 1u);
    EXPECT_EQ(Settings().GetColumnBits(2), 1u);
    EXPECT_EQ(Settings().GetACTChipSelect(), 4u);
}
} // namespace

// The settings' decimal reader against the scanner it stands in for: whether a number reads and
// its value, for blanks, signs, stray text, numbers past 32 bits and random strings.
TEST(SettingsDecimal, ReadsAsSwscanfDoes)
{
    // The fixed texts cover the edges: lone and doubled signs, unusual blanks, a full-width digit,
    // and values just inside and outside the 32-bit range. Literals such as \x85 followed by 5 are
    // split because a hex escape would otherwise swallow the digit.
    std::vector<std::u16string> texts = {u"",
                                         u" ",
                                         u"12",
                                         u" -7",
                                         u"+3",
                                         u"-",
                                         u"+",
                                         u"x1",
                                         u"1x",
                                         u"--1",
                                         u"- 1",
                                         u"\t\n\v\f\r5",
                                         u"\x85"
                                         u"5",
                                         u"\xA0"
                                         u"5",
                                         u"2147483647",
                                         u"2147483648",
                                         u"-2147483648",
                                         u"-2147483649",
                                         u"4294967296",
                                         u"99999999999999999999",
                                         u"007",
                                         u"0x10",
                                         u"\xFF11"
                                         u"1"};
    const char16_t alphabet[] = u" \t\v\r-+0123456789xA\x85";
    // A fixed seed yields the same strings on each run, so a failure can be repeated.
    uint32_t seed = 7;
    for (int i = 0; i < 4000; ++i)
    {
        std::u16string text;
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after short
        // periods. Lengths run from 0 to 14, long enough to pass 32 bits.
        const uint32_t length = (seed >> 16) % 15;
        for (uint32_t k = 0; k < length; ++k)
        {
            seed = seed * 1103515245u + 12345u;
            // Subtracting 1 leaves out the terminating null, which would cut the string short.
            text += alphabet[(seed >> 16) % (std::size(alphabet) - 1)];
        }
        texts.push_back(text);
    }
    for (const std::u16string& text : texts)
    {
        // Both start from the same odd value, so when nothing can be read the comparison also
        // shows that the reader left its output untouched, as the scanner does.
        int32_t expected = 12345, value = 12345;
        // Comparing with 1 treats both 0 and the end-of-input result for empty text as no number.
        const bool scanned = swscanf(text.c_str(), u"%d", &expected) == 1;
        EXPECT_EQ(qxSettingsDetail::ScanDecimal(text.c_str(), value), scanned) << Utf16ToUtf8(text);
        EXPECT_EQ(value, expected) << Utf16ToUtf8(text);
    }
}
