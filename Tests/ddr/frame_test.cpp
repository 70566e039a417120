// The memory-bus add-in's connect, labels, menus, symbols, output line and named values, and a
// state's marks when the host refuses a write.
#include "CallLog.h"
#include "DDRTestHost.h"

#include <platform/unicode.h>

#include <algorithm>
#include <functional>

namespace
{
using qxtest::DDRConnection;
using qxtest::FakeHost;

// The connect runs inside the DDRConnection constructor, so labels and instance name must be in
// the fake host before that line; the test then reads the host's call log. hr and result are
// asserted first because the later checks index into that log.
TEST(DDRConnect, SetsUpInOrder)
{
    FakeHost host;
    qxtest::OfferDDRLabels(host);
    host.instanceName = u"Memory 1";
    DDRConnection c(host);
    ASSERT_EQ(c.hr, S_OK);
    ASSERT_EQ(c.result, 1);

    std::vector<std::string> order;
    // Runs of one call name shrink to a single entry, so the six AttachLabel calls count once. A
    // step that came back after another one would appear twice and fail the comparison, which is
    // how interleaving is caught.
    for (const auto& call : host.calls)
    {
        if (order.empty() || order.back() != call.name)
            order.push_back(call.name);
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"SetConnectOption", "GetInstanceName", "SetConnectFlag",
                                        "AttachLabel", "CreateLabel", "CreateMenuItem", "AddLabelSymbol"}));
    EXPECT_EQ(host.CallsNamed("SetConnectOption")[0].numbers[0], 0u);
    EXPECT_EQ(host.CallsNamed("SetConnectFlag")[0].numbers[0], 1u);
    EXPECT_EQ(c.Object().Context().instanceName, CString(u"Memory 1"));

    // The attach order matters beyond this test: the fake host's handles follow it, so ADDR is 1
    // and STAT is 6 in the tests below.
    std::vector<std::u16string> attached;
    for (const auto& call : host.CallsNamed("AttachLabel"))
    {
        attached.push_back(call.texts[0]);
        EXPECT_EQ(call.numbers[0], 1u) << "flag 1";
    }
    EXPECT_EQ(attached, (std::vector<std::u16string>{u"ADDR", u"R_DATA_LS", u"R_DATA_MS", u"W_DATA_LS",
                                                     u"W_DATA_MS", u"STAT"}));
    struct Created
    {
        std::u16string name;
        uint64_t kind, code;
    };
    // Rows stand in creation order, which also fixes the handles: the first created label gets 100
    // and the last 103. The columns are compared with the first and third numbers of the call.
    const Created created[] = {{u"Software Address", 2, 7},
                               {u"Motorola Power QUICC III Inverse Assembly", 5, 6},
                               {u"DDR_TAG", 2, 7},
                               {u"Cycle Type", 2, 7}};
    auto creates = host.CallsNamed("CreateLabel");
    ASSERT_EQ(creates.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        // The second text must be present and empty, since the whole vector of texts is compared.
        EXPECT_EQ(creates[i].texts, (std::vector<std::u16string>{created[i].name, u""}));
        EXPECT_EQ(creates[i].numbers[0], created[i].kind);
        EXPECT_EQ(creates[i].numbers[1], 1u) << "flag";
        EXPECT_EQ(creates[i].numbers[2], created[i].code);
        EXPECT_EQ(creates[i].numbers[3], 0xFFFFFFFFu);
        EXPECT_EQ(creates[i].numbers[4], 1u);
    }
    std::vector<std::u16string> menus;
    for (const auto& call : host.CallsNamed("CreateMenuItem"))
        menus.push_back(call.texts[0]);
    EXPECT_EQ(menus, (std::vector<std::u16string>{u"DDRBus Options", u"Decode Options", u"Opcode Source",
                                                  u"Address Conversion Tool"}));

    struct Symbol
    {
        std::u16string name;
        uint64_t value;
    };
    // Each value is a set of Cycle Type bits: 0x6 for a data read is what SetRead and SetData
    // leave together, and 0x40 is the idle bit that the decode test looks for.
    const Symbol symbols[] = {{u"idle", 0x40},
                              {u"Instruction Load/Store", 0x91},
                              {u"Instruction Call/Return", 0x111},
                              {u"Instruction Branch", 0x411},
                              {u"Instruction Other", 0x811},
                              {u"Instruction Write", 0x18},
                              {u"Data Read", 0x6},
                              {u"Data Write", 0xA}};
    auto defined = host.CallsNamed("AddLabelSymbol");
    ASSERT_EQ(defined.size(), 8u);
    // The handle exists only once the connect has created the label, so it is read from the label
    // set instead of being written as a number.
    const DWORD cycleType = c.Object().Context().labelSet->GetCycleTypeLabel();
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(defined[i].texts[0], symbols[i].name);
        // The last number is the complement of the value, taken in 64 bits because value is
        // uint64_t: for idle, 0x40 gives 0xFFFFFFFFFFFFFFBF.
        EXPECT_EQ(defined[i].numbers,
                  (std::vector<uint64_t>{cycleType, 0, 0, symbols[i].value, 0, ~symbols[i].value}));
    }
}

TEST(DDRConnect, LabelFailuresReportTheirMessage)
{
    struct Case
    {
        const char* what;
        std::function<void(FakeHost&)> setup;
        // An empty message marks a case where the connect must succeed; the loop below branches on
        // it.
        std::u16string message;
    };
    // The two numbers passed to OfferDDRLabels are the channel counts of ADDR and STAT, in that
    // order. ADDR is accepted with 14 or 32 channels, STAT with 19, 25 or 32.
    const Case cases[] = {
        {"ADDR of 32 channels", [](FakeHost& h) { qxtest::OfferDDRLabels(h, 32, 19); }, u""},
        {"STAT of 25", [](FakeHost& h) { qxtest::OfferDDRLabels(h, 14, 25); }, u""},
        {"STAT of 32", [](FakeHost& h) { qxtest::OfferDDRLabels(h, 14, 32); }, u""},
        {"ADDR of 16", [](FakeHost& h) { qxtest::OfferDDRLabels(h, 16, 19); },
         u"Incorrect channel count in 'ADDR' label; expecting 14"},
        {"STAT of 20", [](FakeHost& h) { qxtest::OfferDDRLabels(h, 14, 20); },
         u"Incorrect channel count in 'STAT' label; expecting 19 or 25"},
        {"R_DATA_MS of 16",
         [](FakeHost& h)
         {
             qxtest::OfferDDRLabels(h);
             // Changing an offered label must come after OfferDDRLabels, which fills the table.
             // The text is compared exactly, including the two spaces after "count" in this
             // message.
             h.attachable[u"R_DATA_MS"].channels = 16;
         },
         u"Incorrect channel count  in 'R_DATA_MS' label; expecting 32"},
        {"no W_DATA_MS",
         [](FakeHost& h)
         {
             qxtest::OfferDDRLabels(h);
             h.attachable.erase(u"W_DATA_MS");
         },
         u"Could not attach to 'W_DATA_MS' label"},
        {"Software Address refused",
         [](FakeHost& h)
         {
             qxtest::OfferDDRLabels(h);
             // The number picks which CreateLabel call is refused, counted from 1 in creation
             // order: 1 is Software Address and 4 is Cycle Type.
             h.refuseCall["CreateLabel"] = 1;
         },
         u"Could not create 'Software Address' label"},
        {"mnemonic label refused",
         [](FakeHost& h)
         {
             qxtest::OfferDDRLabels(h);
             h.refuseCall["CreateLabel"] = 2;
         },
         u"Could not create 'Motorola Power QUICC III Inverse Assembly' label"},
        {"DDR_TAG refused",
         [](FakeHost& h)
         {
             qxtest::OfferDDRLabels(h);
             // The third label is created as DDR_TAG, but its message calls it 'DDR Cycle Type';
             // the fourth is created as Cycle Type and reported as 'Data Cycle Type'. Searching
             // the code for the message text therefore does not lead to the label's own name.
             h.refuseCall["CreateLabel"] = 3;
         },
         u"Could not create 'DDR Cycle Type' label"},
        {"Cycle Type refused",
         [](FakeHost& h)
         {
             qxtest::OfferDDRLabels(h);
             h.refuseCall["CreateLabel"] = 4;
         },
         u"Could not create 'Data Cycle Type' label"},
    };
    for (const Case& c : cases)
    {
        FakeHost host;
        c.setup(host);
        DDRConnection connection(host);
        // A label failure does not show in hr, which stays S_OK; it is reported through result 0
        // and one message.
        EXPECT_EQ(connection.hr, S_OK) << c.what;
        if (c.message.empty())
        {
            EXPECT_EQ(connection.result, 1) << c.what;
            EXPECT_TRUE(host.messages.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(connection.result, 0) << c.what;
        ASSERT_EQ(host.messages.size(), 1u) << c.what;
        EXPECT_EQ(host.messages[0], std::make_pair(DWORD(1), c.message)) << c.what;
        // Labels come before menus, so a label failure must leave no menu item behind.
        EXPECT_EQ(host.Count("CreateMenuItem"), 0u) << c.what;
    }
}

TEST(DDRConnect, RefusedCreateKeepsEarlierHandles)
{
    FakeHost host;
    qxtest::OfferDDRLabels(host);
    // With the third create refused, the six attached handles and the first two created ones, 100
    // and 101, must already be stored. This shows that handles are kept as they arrive, not at the
    // end of a successful connect.
    host.refuseCall["CreateLabel"] = 3;
    DDRConnection c(host);
    qxDDRLabelSet& labels = *c.Object().Context().labelSet;
    EXPECT_EQ(labels.GetAddrLabel(), 1u);
    EXPECT_EQ(labels.GetStatLabel(), 6u);
    EXPECT_EQ(labels.GetSoftwareAddressLabel(), 100u);
    EXPECT_EQ(labels.GetMnemonicLabel(), 101u);
}

TEST(DDRConnect, RefusedMenuItemStopsBeforeSymbols)
{
    FakeHost host;
    qxtest::OfferDDRLabels(host);
    host.refuseCall["CreateMenuItem"] = 3;
    DDRConnection c(host);
    EXPECT_EQ(c.result, 0);
    // The count includes the refused call: two items were made, the third was turned down and the
    // fourth was not tried.
    EXPECT_EQ(host.Count("CreateMenuItem"), 3u);
    EXPECT_EQ(host.Count("AddLabelSymbol"), 0u);
    // Unlike a label failure, a refused menu item sets result 0 without a message.
    EXPECT_TRUE(host.messages.empty());
}

TEST(DDRConnect, DisconnectReleasesTheTenHandles)
{
    FakeHost host;
    qxtest::OfferDDRLabels(host);
    {
        // The inner scope ends the connection, so the release calls are in the log before it is
        // read below.
        DDRConnection c(host);
    }
    std::vector<uint64_t> released;
    for (const auto& call : host.CallsNamed("ReleaseLabel"))
        released.push_back(call.numbers[0]);
    // Handles are released in the order they were obtained: six attached, then four created. The
    // exact list also catches a handle released twice or left out.
    EXPECT_EQ(released, (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 100, 101, 102, 103}));
    EXPECT_EQ(host.references, 0);
}

TEST(DDRAddIn, OutputLine)
{
    FakeHost host;
    qxtest::OfferDDRLabels(host);
    DDRConnection c(host);
    CMemoryBusInverseAssembler& a = c.Object();
    CString& line = a.Context().outputLine;
    struct Case
    {
        const char16_t* before;
        int32_t mode, n;
        const char16_t* after;
    };
    // Mode 0 sets the length outright, cutting or padding with spaces, and a negative length gives
    // an empty line. Mode 1 changes the length by n: 5 characters with -3 leave "ab", -9 stops at
    // empty, and "ab" with 2 gains two spaces. Mode 2 leaves the line as it is.
    const Case cases[] = {{u"", 0, 5, u"     "},  {u"abcdefg", 0, 5, u"abcde"}, {u"abc", 0, 0, u""},
                          {u"abc", 0, -2, u""},   {u"abcde", 1, -3, u"ab"},     {u"abcde", 1, -9, u""},
                          {u"ab", 1, 2, u"ab  "}, {u"abcde", 2, 5, u"abcde"},   {u"abcde", 1, 0, u"abcde"}};
    for (const Case& k : cases)
    {
        line = k.before;
        a.SetOutputLength(k.mode, k.n);
        EXPECT_EQ(line, CString(k.after)) << Utf16ToUtf8(k.before) << " " << k.mode << "," << k.n;
    }
    line.Empty();
    // The decimal form is signed, so 0xFFFFFFFF prints as -1. The hex form has a 0x prefix,
    // lower-case digits and no padding.
    a.AppendOutputDecimal(0xFFFFFFFF);
    a.AppendOutput(u" ");
    a.AppendOutputHex(0x1F);
    a.AppendOutput(u" ");
    a.AppendOutputHex(0);
    EXPECT_EQ(line, CString(u"-1 0x1f 0x0"));
}

TEST(DDRAddIn, MenuCommandsChooseTheLaterMatch)
{
    FakeHost host;
    qxtest::OfferDDRLabels(host);
    DDRConnection c(host);
    qxDDRAddInContext& context = c.Object().Context();
    struct Case
    {
        DWORD handle;
        int page;
    };
    // The menu items have handles 1 to 4 in creation order, and the page is the item's position
    // from 0. lastMenuPage is set back to -1 each time so that a page left by the previous command
    // cannot pass.
    for (Case k : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 3}})
    {
        context.lastMenuPage = -1;
        c.AddIn()->OnMenuCommand(k.handle);
        EXPECT_EQ(context.lastMenuPage, k.page);
    }
    context.lastMenuPage = -1;
    c.AddIn()->OnMenuCommand(99);
    EXPECT_EQ(context.lastMenuPage, -1) << "a handle of no item is ignored";
    // Two items can share one handle, as after restoring an older setup that stored one menu
    // handle. The later item wins: page 3, not page 2 of Opcode Source.
    context.actMenuHandle = context.opcodeMenuHandle;
    c.AddIn()->OnMenuCommand(context.opcodeMenuHandle);
    EXPECT_EQ(context.lastMenuPage, 3);
    size_t before = host.calls.size();
    c.AddIn()->ShowProperties();
    // Starting at 7 proves that ProcessRequest itself writes the 0.
    LONG result = 7;
    c.AddIn2()->ProcessRequest(&result, SysAllocString(u"a"), SysAllocString(u"b"));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(host.calls.size(), before) << "ShowProperties and ProcessRequest do nothing";
}

TEST(DDRLabelSet, CycleTypeCacheAndSecondWord)
{
    FakeHost host;
    qxtest::OfferDDRLabels(host);
    DDRConnection c(host);
    CMemoryBusInverseAssembler& a = c.Object();
    qxDDRLabelSet& labels = *a.Context().labelSet;
    const DWORD cycleType = labels.GetCycleTypeLabel();
    // The log is cleared after the connect so that the counts below cover just these calls.
    host.calls.clear();

    EXPECT_TRUE(labels.SetRead(0));
    EXPECT_TRUE(labels.SetData(0));
    EXPECT_TRUE(labels.IsRead(0));
    // SetRead fetches the word for state 0; SetData and IsRead then work from the cached copy.
    // Both setters still write, so the host holds the complete word after each.
    EXPECT_EQ(host.Count("GetLabelValue32"), 1u) << "read once";
    EXPECT_EQ(host.Count("SetLabelValue32"), 2u) << "written every time";
    EXPECT_EQ((host.values[{cycleType, 0, 0}]), 0x6u);

    // In second-word mode the marks go to state 0 whatever offset is passed, shifted up by 16: the
    // branch bit 10 lands on 26 and the decoded bit 0 on 16. The 0x6 set earlier must survive in
    // the low half.
    a.SetSecondWord(true);
    labels.SetInstructionBranch(-3);
    labels.SetDecoded(-3);
    a.SetSecondWord(false);
    EXPECT_EQ((host.values[{cycleType, 0, 0}]), 0x6u | (1u << 26) | (1u << 16)) << "state 0, bits + 16";
    // count is used here because operator[] would insert the missing entry and hide the difference
    // between untouched and zero.
    EXPECT_EQ(host.values.count({cycleType, -3, 0}), 0u) << "state -3 left alone";
    // With the mode off again, the offset is honoured and the bit stays unshifted at 11.
    labels.SetInstructionOther(-2);
    EXPECT_EQ((host.values[{cycleType, -2, 0}]), 1u << 11);

    host.Fail(1, 17);
    // Without the reset, IsRead could be answered from a cached word and the failing host would
    // not be asked.
    labels.ResetCaches();
    EXPECT_FALSE(labels.IsRead(0)) << "a failed read answers false";
    EXPECT_FALSE(labels.SetIdle(0));
    host.hresults.clear();

    const DWORD tag = labels.GetTagLabel();
    host.calls.clear();
    host.Fail(1, 17);
    EXPECT_FALSE(labels.SetBurst(-1));
    // Setting a mark reads the word, adds a bit and writes it back. Writing after a failed read
    // would wipe the marks already in the word.
    EXPECT_EQ(host.Count("SetLabelValue32"), 0u) << "nothing written when the read fails";
    host.hresults.clear();
    // The failed attempt must not leave a cached word behind that spoils the retry. The burst bit
    // 0x1 and the pending-read bit 0x40 add up to 0x41.
    EXPECT_TRUE(labels.SetBurst(-1));
    EXPECT_TRUE(labels.SetPendingRead(-1));
    EXPECT_EQ((host.values[{tag, -1, 0}]), 0x41u);
    EXPECT_TRUE(labels.IsPendingRead(-1));
    EXPECT_FALSE(labels.IsWriteBurst(-1));
}

TEST(DDRLabelSet, RestoreHandles)
{
    FakeHost host;
    qxtest::OfferDDRLabels(host);
    DDRConnection c(host);
    qxDDRLabelSet& labels = *c.Object().Context().labelSet;
    // Even a restore that finds nothing replaces the handles from the connect with 1 to 10: the
    // mnemonic label goes from 101 to 8 and Cycle Type from 103 to 10.
    EXPECT_FALSE(labels.RestoreHandles()) << "nothing stored";
    EXPECT_EQ(labels.GetAddrLabel(), 1u);
    EXPECT_EQ(labels.GetMnemonicLabel(), 8u);
    EXPECT_EQ(labels.GetCycleTypeLabel(), 10u);

    host.namedValues[u"AddrLabelHandle"] = 41;
    host.namedValues[u"Data0LabelHandle"] = 42;
    // Keys are read in a fixed order and reading stops at the first one missing. The two present
    // are taken over although the call returns false.
    EXPECT_FALSE(labels.RestoreHandles());
    EXPECT_EQ(labels.GetAddrLabel(), 41u);
    EXPECT_EQ(labels.GetReadDataLSLabel(), 42u);
    EXPECT_EQ(labels.GetReadDataMSLabel(), 3u) << "handles after the missing key keep their values";
    EXPECT_EQ(labels.GetCycleTypeLabel(), 10u);
}

// Every setting through save and restore, as a host that keeps named values sees them.
TEST(DDRPersistence, SaveAndRestoreRoundTrip)
{
    FakeHost host;
    qxtest::OfferDDRLabels(host);
    {
        // This connection is closed before the restoring one opens, so the settings can travel
        // only through the host's named values.
        DDRConnection c(host);
        qxDDRProperties& s = *c.Object().Context().settings;
        s.SetEndianMode(1);
        s.SetBurstType(1);
        s.SetBurstLength(1);
        s.SetCASLatency(2);
        s.SetCacheMode(true, 0x1000);
        s.SetMSRCIDSignal(true);
        s.SetDataBusConnected(true);
        s.SetSimplifiedMnemonics(0x1FF);
        s.SetExceptionDecoding(true, 0xFFF00000);
        s.SetBackState(321);
        s.SetACTChipSelect(2);
        s.SetRegisteredDIMM(true);
        // Most values depend on the chip select, so a setting saved under the wrong chip select
        // comes back different.
        for (int cs = 0; cs < 4; ++cs)
        {
            s.SetBankEnabled(cs, cs % 2 == 0);
            s.SetRowBits(cs, cs % 3);
            s.SetColumnBits(cs, cs);
            s.SetRowAddress(cs, 0x100 + cs);
            s.SetColumnAddress(cs, 0x200 + cs);
            s.SetLinearAddress(cs, 0x300 + cs);
            s.SetBankAddress(cs, cs);
            s.SetAddressSummary(cs, 31, cs + 7);
            for (int r = 0; r < 8; ++r)
            {
                s.SetRegionStart(cs, r, 0x1000u * r);
                s.SetRegionEnd(cs, r, 0x1000u * r + 0xFFF);
                s.SetRegionType(cs, r, r % 2);
            }
        }
        c.Object().SetInstanceName(u"DDR A");
        LONG result = 0;
        c.AddIn()->SaveSetup(&result);
        EXPECT_EQ(result, 1);
    }
    EXPECT_EQ(host.namedStrings[u"AddInInstanceName"], u"DDR A");
    EXPECT_EQ(host.namedValues[u"DDRRowBits2"], 2u);
    // Region keys end in chip select, underscore, region: for 3_7 the end is 0x1000 * 7 + 0xFFF =
    // 0x7FFF.
    EXPECT_EQ(host.namedValues[u"DDRDataBankEndAddress3_7"], 0x7FFFu);
    // This key joins chip select 2 and bit 31 without a separator; the value is 2 + 7.
    EXPECT_EQ(host.namedValues[u"AddressSummary231"], 9u);
    EXPECT_EQ(host.namedValues[u"DDRCasLatency"], 3u) << "the code, index + 1";
    EXPECT_EQ(host.namedValues[u"ACTMenuHandle"], 4u);
    EXPECT_EQ(host.namedValues[u"OpcodeMenuHandle"], 3u) << "the two menu handles keep their own keys";
    // Despite its key, this value is the handle of the Cycle Type label, the fourth one created,
    // as the restored label set confirms below.
    EXPECT_EQ(host.namedValues[u"DataTagLabelHandle"], 103u);

    // The second argument makes the connection restore from the host's named values instead of
    // setting up anew.
    DDRConnection restored(host, true);
    EXPECT_EQ(restored.result, 1);
    qxDDRAddInContext& context = restored.Object().Context();
    qxDDRProperties& s = *context.settings;
    EXPECT_EQ(context.instanceName, CString(u"DDR A"));
    EXPECT_EQ(context.opcodeMenuHandle, 3u);
    EXPECT_EQ(context.actMenuHandle, 4u);
    EXPECT_EQ(context.labelSet->GetCycleTypeLabel(), 103u);
    EXPECT_EQ(s.GetEndianMode(), 1u);
    EXPECT_EQ(s.GetBurstType(), 1u);
    EXPECT_EQ(s.GetBurstLength(), 1u);
    EXPECT_EQ(s.GetCASLatency(), 2u);
    EXPECT_TRUE(s.GetCacheMode());
    EXPECT_EQ(s.GetTrackingAddress(), 0x1000u);
    EXPECT_TRUE(s.GetMSRCIDSignal());
    EXPECT_TRUE(s.GetDataBusConnected());
    DWORD word = 0;
    s.GetSimplifiedMnemonics(word);
    EXPECT_EQ(word, 0x1FFu);
    EXPECT_TRUE(s.GetExceptionDecoding());
    EXPECT_EQ(s.GetExceptionPrefix(), 0xFFF00000u);
    EXPECT_EQ(s.GetBackState(), 321u);
    // The 2 set above reads back as 3 because the setter maps it, not because of the save;
    // DefaultsAndMappings shows the same without a host round trip.
    EXPECT_EQ(s.GetACTChipSelect(), 3u);
    EXPECT_FALSE(s.GetRegisteredDIMM()) << "registered DIMM travels in the XML only";
    for (int cs = 0; cs < 4; ++cs)
    {
        EXPECT_EQ(s.GetBankEnabled(cs), cs % 2 == 0);
        EXPECT_EQ(s.GetRowBits(cs), DWORD(cs % 3));
        EXPECT_EQ(s.GetColumnBits(cs), DWORD(cs));
        EXPECT_EQ(s.GetRowAddress(cs), 0x100u + cs);
        EXPECT_EQ(s.GetColumnAddress(cs), 0x200u + cs);
        EXPECT_EQ(s.GetLinearAddress(cs), 0x300u + cs);
        EXPECT_EQ(s.GetBankAddress(cs), DWORD(cs)) << "each chip select its own bank";
        EXPECT_EQ(s.GetAddressSummary(cs, 31), DWORD(cs + 7));
        for (int r = 0; r < 8; ++r)
        {
            EXPECT_EQ(s.GetRegionStart(cs, r), 0x1000u * r);
            EXPECT_EQ(s.GetRegionEnd(cs, r), 0x1000u * r + 0xFFF);
            EXPECT_EQ(s.GetRegionType(cs, r), DWORD(r % 2));
        }
    }
}

// Every named value of a setup in the order it is saved and read back, with the interface each
// goes through and the value it carries.
TEST(DDRPersistence, NamedValuesInOrderAndForm)
{
    FakeHost host;
    qxtest::OfferDDRLabels(host);
    // The settings are filled by a callback so that SaveThenRestoreLog can apply them to the
    // connection it is given.
    auto prepare = [](DDRConnection& c)
    {
        qxDDRProperties& s = *c.Object().Context().settings;
        s.SetEndianMode(1);
        s.SetBurstType(1);
        s.SetBurstLength(2);
        s.SetCASLatency(3);
        s.SetCacheMode(true, 0x1234);
        s.SetMSRCIDSignal(true);
        s.SetDataBusConnected(true);
        s.SetSimplifiedMnemonics(0x155);
        s.SetExceptionDecoding(true, 0xFFE00000);
        s.SetBackState(321);
        s.SetACTChipSelect(2);
        s.SetRegisteredDIMM(true);
        for (int cs = 0; cs < 4; ++cs)
        {
            s.SetBankEnabled(cs, cs != 1);
            s.SetRowBits(cs, cs % 3);
            s.SetColumnBits(cs, 3 - cs);
            s.SetRowAddress(cs, 0x100 + cs);
            s.SetColumnAddress(cs, 0x200 + cs);
            s.SetLinearAddress(cs, 0x300 + cs);
            s.SetBankAddress(cs, 3 - cs);
            for (int b = 0; b < 32; ++b)
                s.SetAddressSummary(cs, b, (b + cs) % 2);
            for (int r = 0; r < 8; ++r)
            {
                s.SetRegionStart(cs, r, 0x10000u * cs + 0x1000u * r);
                // Bounds differ by chip select as well as region, so swapped indexes show in the
                // log: chip select 2, region 3 runs from 0x23000 to 0x23FFF.
                s.SetRegionEnd(cs, r, 0x10000u * cs + 0x1000u * r + 0xFFF);
                s.SetRegionType(cs, r, (r + cs) % 2);
            }
        }
        c.Object().SetInstanceName(u"DDR A");
    };
    // The log is compared with a stored file, so renaming a key or moving a save step fails here
    // even when the round trip above still passes.
    qxtest::ExpectSameAsFile(qxtest::SaveThenRestoreLog<DDRConnection>(host, prepare),
                             QX_SOURCE_DIR "/Tests/ddr/expected/named-values.txt");
}

TEST(DDRPersistence, RestoreDefaultsAndOlderSetups)
{
    FakeHost host;
    // A setup of the older layout: one "BankAddress", the tool's menu under "OpcodeMenuHandle".
    host.namedValues[u"BankAddress"] = 2;
    host.namedValues[u"OpcodeMenuHandle"] = 9;
    // No labels are offered to this host, yet the restore succeeds, because it takes its handles
    // from named values or defaults and does not need to attach.
    DDRConnection c(host, true);
    EXPECT_EQ(c.result, 1);
    qxDDRAddInContext& context = c.Object().Context();
    qxDDRProperties& s = *context.settings;
    // These differ from a fresh connect, where the back state is 500, the exception prefix
    // 0xFFF00000 and a region's end 0xFFFFFFFF.
    EXPECT_EQ(s.GetBackState(), 0u) << "restore defaults are 0";
    EXPECT_EQ(s.GetExceptionPrefix(), 0u);
    EXPECT_EQ(s.GetRegionEnd(0, 0), 0u);
    EXPECT_EQ(s.GetCASLatency(), 0u) << "code 1";
    // The single older value is spread over the four chip selects, since the newer keys for each
    // one are absent.
    for (int cs = 0; cs < 4; ++cs)
        EXPECT_EQ(s.GetBankAddress(cs), 2u);
    EXPECT_EQ(context.opcodeMenuHandle, 9u);
    // With no ACT menu key stored, this handle falls back to the opcode one. Both are then 9, and
    // the rule that the later match wins sends the command to the last page.
    EXPECT_EQ(context.actMenuHandle, 9u);
    EXPECT_EQ(context.labelSet->GetAddrLabel(), 1u) << "no stored handles: 1 to 10";
    EXPECT_EQ(context.labelSet->GetCycleTypeLabel(), 10u);
}

TEST(DDRSettings, DefaultsAndMappings)
{
    FakeHost host;
    qxtest::OfferDDRLabels(host);
    DDRConnection c(host);
    qxDDRProperties& s = *c.Object().Context().settings;
    for (int cs = 0; cs < 4; ++cs)
    {
        EXPECT_FALSE(s.GetBankEnabled(cs));
        for (int r = 0; r < 8; ++r)
        {
            EXPECT_EQ(s.GetRegionStart(cs, r), 0u);
            EXPECT_EQ(s.GetRegionEnd(cs, r), 0xFFFFFFFFu);
            EXPECT_EQ(s.GetRegionType(cs, r), 0u);
        }
    }
    EXPECT_EQ(s.GetBackState(), 500u);
    EXPECT_EQ(s.GetCASLatency(), 0u);
    EXPECT_EQ(s.GetBurstLength(), 0u);
    EXPECT_EQ(s.GetExceptionPrefix(), 0xFFF00000u);
    EXPECT_FALSE(s.GetExceptionDecoding());
    EXPECT_FALSE(s.GetDataBusConnected());
    // Out-of-range values are not treated alike: burst length 7 becomes 2, CAS latency 4 becomes 0
    // and endian mode 5 becomes 1.
    s.SetBurstLength(7);
    EXPECT_EQ(s.GetBurstLength(), 2u);
    s.SetCASLatency(4);
    EXPECT_EQ(s.GetCASLatency(), 0u);
    s.SetEndianMode(5);
    EXPECT_EQ(s.GetEndianMode(), 1u);
    s.SetACTChipSelect(2);
    EXPECT_EQ(s.GetACTChipSelect(), 3u);
}
// A state's marks go to the host in as few writes as the decode can make; one the host refuses is
// written again by the step that would have made it on its own, so the state still ends tagged
// and idle.
TEST(DDRDecode, AMarkTheHostRefusedIsWrittenAgain)
{
    constexpr uint32_t kBurst = 0x1, kTagged = 0x8, kIdle = 1u << 6;
    constexpr uint32_t kNoCommand = 0x38000 | 0xFF; // chip select 0 asserted, no command enabled
    struct Case
    {
        const char* what;
        // This is placed on the state before the decoded one; its burst bit decides whether the
        // decode carries a burst over and so which write comes first.
        uint32_t previousTag;
        size_t refusedWrite; // of SetLabelValue32 in the state's decode, from 1
        bool tag;            // the refused write is the tag's, else Cycle Type's
        uint32_t mark;
    } cases[] = {
        {"the write that carries the burst over", kBurst | kTagged, 1, true, kTagged},
        {"the idle mark of a state after the burst", kTagged, 1, false, kIdle},
        {"the marks of a burst state whose data is not yet due", kBurst | kTagged, 2, false, kIdle},
    };
    for (const Case& t : cases)
    {
        FakeHost host;
        qxtest::OfferDDRLabels(host);
        DDRConnection c(host);
        // Banks start disabled, so the one for chip select 0, which kNoCommand asserts, is enabled
        // first.
        c.Object().Context().settings->SetBankEnabled(0, true);
        const qxDDRLabelSet& labels = *c.Object().Context().labelSet;
        const DWORD label = t.tag ? labels.GetTagLabel() : labels.GetCycleTypeLabel();
        // The value table is keyed by label, offset and line, whereas a logged write has the value
        // in second place.
        host.values[{labels.GetStatLabel(), 0, 0}] = kNoCommand;
        host.values[{labels.GetTagLabel(), -1, 0}] = t.previousTag;
        // Clearing the log lets an index into the writes match refusedWrite, which counts from the
        // start of this decode.
        host.calls.clear();
        host.refuseCall["SetLabelValue32"] = t.refusedWrite;
        // A refused write does not make the decode fail; the state must still complete with S_OK.
        ASSERT_EQ(c.AddIn()->DecodeState(), S_OK);

        // The calls as {label, value, offset, line}; the refused one held the mark.
        const std::vector<qxtest::HostCall> writes = host.CallsNamed("SetLabelValue32");
        // At least one write must follow the refused one, or there is nothing to search for the
        // repeat.
        ASSERT_GT(writes.size(), t.refusedWrite) << t.what;
        // The mark is tested as a bit, not for equality, because one write may carry several marks
        // at once.
        const auto holdsMark = [&](const qxtest::HostCall& w)
        { return w.numbers[0] == label && w.numbers[2] == 0 && (w.numbers[1] & t.mark) != 0; };
        // refusedWrite counts from 1, hence the minus 1. This makes sure the refusal hit the
        // intended mark; otherwise the repeat check could pass for the wrong reason.
        EXPECT_TRUE(holdsMark(writes[t.refusedWrite - 1])) << t.what;
        EXPECT_TRUE(
            std::any_of(writes.begin() + static_cast<ptrdiff_t>(t.refusedWrite), writes.end(), holdsMark))
            << t.what << ": written again";
    }
}

} // namespace
