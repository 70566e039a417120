// The local-bus settings as XML setup documents.
#include "GPCMTestHost.h"

#include <platform/unicode.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace
{
using qxtest::FakeHost;
using qxtest::GPCMConnection;

// Passes XML setup documents through the local-bus add-in's interface and checks both the text
// that comes back and the settings behind it. A Session joins a fake host to a connected add-in:
// Set sends a document in, Query fetches one out, and Settings reaches the stored values without
// XML, so that the two ways can be checked against each other. Settings and recorded messages last
// as long as the Session, so independent cases use one each.
struct Session
{
    Session()
    {
        // Offered first, so that the labels are there when the add-in connects.
        qxtest::OfferGPCMLabels(host);
        connection = std::make_unique<GPCMConnection>(host);
    }
    std::u16string Query(const char16_t* name, LONG* result = nullptr)
    {
        LONG r = 0;
        BSTR answer = nullptr;
        // The name is handed over and not freed here; the answer is the caller's to free.
        connection->AddIn2()->Query(&r, SysAllocString(name), &answer);
        // SysStringLen gives 0 for a null BSTR, so a query that sets no answer reads as empty
        // text.
        std::u16string text(answer, SysStringLen(answer));
        SysFreeString(answer);
        if (result)
            *result = r;
        return text;
    }
    LONG Set(const std::u16string& xml)
    {
        LONG r = 0;
        connection->AddIn2()->SetProperties(&r, SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size())));
        return r;
    }
    qxGPCMProperties& Settings() { return *connection->Object().Context().settings; }

    // Declared before the connection and so destroyed after it, because the connection is built on
    // this host.
    FakeHost host;
    std::unique_ptr<GPCMConnection> connection;
};

TEST(GPCMXml, QueryTexts)
{
    Session s;
    // Binary mode leaves the line ends alone; the comparison below includes them.
    std::ifstream in(QX_SOURCE_DIR "/Tests/gpcm/expected/fresh-setup.xml", std::ios::binary);
    std::ostringstream file;
    file << in.rdbuf();
    const std::u16string expected = Utf8ToUtf16(file.str());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(s.Query(u"GetAllSetup"), expected);
    EXPECT_EQ(s.Query(u"GetProperties"), expected);
    size_t end = expected.find(u"<DecodingOptions>");
    // The memory map answer is the full setup cut before its decoding section and closed again.
    EXPECT_EQ(s.Query(u"GetMemoryMap"), expected.substr(0, end) + u"</Properties>\r\n");
    LONG result = 7;
    EXPECT_EQ(s.Query(u"GetAddressConversionTool", &result), u"");
    EXPECT_EQ(result, 0);
    // Comparing the whole list also shows that the three queries answered before reported nothing.
    EXPECT_EQ(s.host.messages, (std::vector<std::pair<DWORD, std::u16string>>{
                                   {1, u"Unsupported query: \"GetAddressConversionTool\""}}));
}

TEST(GPCMXml, RoundTrip)
{
    Session s;
    s.Settings().SetBankEnabled(5, true);
    s.Settings().SetMemWidth(5, 0);
    s.Settings().SetMemWidth(6, 1);
    s.Settings().SetCacheMode(true, 0x100);
    s.Settings().SetSimplifiedMnemonics(0x11);
    std::u16string edited = s.Query(u"GetAllSetup");
    // A new session has none of the edits, so they can only reach it through the document.
    Session t;
    EXPECT_EQ(t.Set(edited), 1);
    EXPECT_EQ(t.Query(u"GetAllSetup"), edited);
    EXPECT_EQ(t.Settings().GetMemWidth(6), 1u);
}

TEST(GPCMXml, MemoryMapDocuments)
{
    struct Case
    {
        const char* what;
        std::u16string body;
        LONG result;
        std::function<void(qxGPCMProperties&)> check;
    };
    const Case cases[] = {
        {"enable a 16-bit chip select",
         u"<MemoryMap><ChipSelect Number='3' BankEnabled='On' MemWidth='16'/></MemoryMap>", 1,
         [](qxGPCMProperties& p)
         {
             EXPECT_TRUE(p.GetBankEnabled(3));
             // Widths are stored as codes, not bits: '16' becomes 1 here, and '008' becomes 0 in
             // NumbersInOtherForms.
             EXPECT_EQ(p.GetMemWidth(3), 1u);
         }},
        {"width 12 keeps the width", u"<MemoryMap><ChipSelect Number='3' MemWidth='12'/></MemoryMap>", 1,
         [](qxGPCMProperties& p) { EXPECT_EQ(p.GetMemWidth(3), 2u); }},
        {"lower-case on disables", u"<MemoryMap><ChipSelect Number='0' BankEnabled='on'/></MemoryMap>", 1,
         [](qxGPCMProperties& p) { EXPECT_FALSE(p.GetBankEnabled(0)); }},
        {"number 8 stops the document",
         u"<MemoryMap><ChipSelect Number='1' BankEnabled='On'/><ChipSelect Number='8'/><ChipSelect "
         u"Number='2' "
         u"BankEnabled='On'/></MemoryMap><DecodingOptions><EndianMode "
         u"Endian='LittleEndian'/></DecodingOptions>",
         0,
         [](qxGPCMProperties& p)
         {
             // A refused document is not rolled back, so result 0 does not mean that the settings
             // are unchanged.
             EXPECT_TRUE(p.GetBankEnabled(1)) << "chip selects before the bad one stay applied";
             EXPECT_FALSE(p.GetBankEnabled(2));
             EXPECT_EQ(p.GetEndianMode(), 0u) << "the reading position stays inside the section";
         }},
        {"number -1", u"<MemoryMap><ChipSelect Number='-1' BankEnabled='On'/></MemoryMap>", 0,
         [](qxGPCMProperties& p) { EXPECT_TRUE(p.GetBankEnabled(0)); }},
        {"Enable and Branch",
         u"<DecodingOptions><SimplifiedMnemonics Enable='T' Branch='T'/></DecodingOptions>", 1,
         [](qxGPCMProperties& p)
         {
             DWORD word = 0;
             p.GetSimplifiedMnemonics(word);
             // The two attributes together give 0x11, the word that RoundTrip sets directly.
             EXPECT_EQ(word, 0x11u);
         }},
        {"cache 'on' changes nothing",
         u"<DecodingOptions><ExternalBus Cache='on' TrackingAddress='h10'/></DecodingOptions>", 1,
         [](qxGPCMProperties& p) { EXPECT_FALSE(p.GetCacheMode()); }},
    };
    for (const Case& c : cases)
    {
        Session s;
        EXPECT_EQ(s.Set(u"<Properties>" + c.body + u"</Properties>"), c.result) << c.what;
        if (c.result == 0)
        {
            EXPECT_EQ(s.host.messages,
                      (std::vector<std::pair<DWORD, std::u16string>>{{1, u"Failed to parse Properties"}}))
                << c.what;
        }
        c.check(s.Settings());
    }
    // Text that is not well-formed XML gets its own message, and only that one, not the general
    // parse failure expected above.
    Session bad;
    EXPECT_EQ(bad.Set(u"<Properties"), 0);
    EXPECT_EQ(bad.host.messages,
              (std::vector<std::pair<DWORD, std::u16string>>{{1, u"XML string is not well formed."}}));
}

// A width without a name of its own, as a restore takes it, writes the last name.
TEST(GPCMXmlValues, BeyondTheList)
{
    FakeHost host;
    // 7 lies beyond the named widths and is written as 32; the listed 1 beside it is still written
    // as 16.
    host.namedValues[u"GPCMMemoryWidth4"] = 7;
    host.namedValues[u"GPCMMemoryWidth5"] = 1;
    // The true asks for a restore, so the named values have to be in the host before this line.
    GPCMConnection c(host, true);
    CString answer;
    c.Object().Query(u"GetMemoryMap", answer);
    const std::u16string text(answer.Str());
    EXPECT_NE(text.find(u"<ChipSelect Number='4' BankEnabled='Off' MemWidth='32'/>"), std::u16string::npos);
    EXPECT_NE(text.find(u"<ChipSelect Number='5' BankEnabled='Off' MemWidth='16'/>"), std::u16string::npos);
}

// Leading zeros do not make a number octal: '06' is chip select 6, and '008' is 8 bits, stored as
// code 0.
TEST(GPCMXmlValues, NumbersInOtherForms)
{
    Session s;
    EXPECT_EQ(
        s.Set(u"<Properties><MemoryMap><ChipSelect Number='06' MemWidth='008'/></MemoryMap></Properties>"),
        1);
    EXPECT_EQ(s.Settings().GetMemWidth(6), 0u);
}
} // namespace
