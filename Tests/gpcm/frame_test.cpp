// The local-bus add-in's connect, labels, symbols, menus and named values.
#include "CallLog.h"
#include "GPCMTestHost.h"

#include <functional>

namespace
{
using qxtest::FakeHost;
using qxtest::GPCMConnection;

// Runs one successful connect with the default channel counts and reads everything back from the
// calls the fake host recorded, so the order of the calls is checked as well as their arguments.
TEST(GPCMConnect, LabelsMenusAndSymbols)
{
    FakeHost host;
    qxtest::OfferGPCMLabels(host);
    GPCMConnection c(host);
    ASSERT_EQ(c.result, 1);
    std::vector<std::u16string> menus;
    // The titles are compared as a sequence. The order matters beyond display, because the
    // persistence test expects handle 1 for the memory map menu and handle 2 for the decode menu.
    for (const auto& call : host.CallsNamed("CreateMenuItem"))
        menus.push_back(call.texts[0]);
    EXPECT_EQ(menus, (std::vector<std::u16string>{u"Memory Map", u"Decode Options", u"Opcode Source"}));

    auto symbols = host.CallsNamed("AddLabelSymbol");
    // Twelve is one symbol on the address label plus the eleven cycle type symbols in the table
    // below. This must be an ASSERT, since the indexing that follows would run past the end of a
    // shorter list.
    ASSERT_EQ(symbols.size(), 12u);
    qxGPCMLabelSet& labels = *c.Object().Context().labelSet;
    EXPECT_EQ(symbols[0].texts[0], u"");
    EXPECT_EQ(symbols[0].numbers, (std::vector<uint64_t>{labels.GetAddrLabel(), 0xDEADBEEF,
                                                         labels.GetSoftwareAddressLabel(), 0, 0, 0}));
    const std::pair<std::u16string, uint64_t> expected[] = {{u"idle", 0x40},
                                                            {u"instruction load/store", 0x91},
                                                            {u"instruction call/return", 0x111},
                                                            {u"instruction branch", 0x411},
                                                            {u"instruction other", 0x811},
                                                            {u"address only", 0x200},
                                                            {u"data read", 0x6},
                                                            {u"data write", 0xA},
                                                            {u"write", 0x8},
                                                            {u"instruction extension", 0x20},
                                                            {u"memory wait", 0x8000}};
    // Entry 0 is the address symbol, so table row i is matched with symbol i + 1. The last number
    // is the 64-bit complement of the value: 0x40 for "idle" gives 0xFFFFFFFFFFFFFFBF.
    for (size_t i = 0; i < 11; ++i)
    {
        EXPECT_EQ(symbols[i + 1].texts[0], expected[i].first);
        EXPECT_EQ(symbols[i + 1].numbers,
                  (std::vector<uint64_t>{labels.GetCycleTypeLabel(), 0, 0, expected[i].second, 0,
                                         ~expected[i].second}));
    }
    EXPECT_FALSE(labels.MuxMode);
}

TEST(GPCMConnect, LabelChecks)
{
    // One connect attempt: the channel counts offered for the three labels, then the expected
    // result, mux flag and message.
    struct Case
    {
        DWORD addr, data, stat;
        bool ok;
        bool mux;
        std::u16string message;
    };
    // The valid status count depends on the address count: 32 address channels go with 21 status
    // channels, while 5 address channels go with 32 and turn MuxMode on. Every refused row has a
    // single message, compared in full, spacing included.
    const Case cases[] = {
        {32, 32, 21, true, false, u""},
        {5, 32, 32, true, true, u""},
        {16, 32, 21, false, false, u"Incorrect channel count in 'Address' label; expecting 32"},
        {32, 5, 21, false, false, u"Incorrect channel count  in 'Data' label; expecting 32 or 5"},
        {32, 32, 25, false, false, u"Incorrect channel count in 'Status' label; expecting 21"},
    };
    // Each row gets its own host, so messages from an earlier row cannot satisfy or spoil the
    // comparison.
    for (const Case& k : cases)
    {
        FakeHost host;
        qxtest::OfferGPCMLabels(host, k.addr, k.data, k.stat);
        GPCMConnection c(host);
        EXPECT_EQ(c.result, k.ok ? 1 : 0) << k.addr << " " << k.data << " " << k.stat;
        // The label set is read on refused rows too, so it has to exist after a failed connect,
        // with MuxMode still false.
        EXPECT_EQ(c.Object().Context().labelSet->MuxMode, k.mux);
        if (k.ok)
            EXPECT_TRUE(host.messages.empty());
        else
            EXPECT_EQ(host.messages, (std::vector<std::pair<DWORD, std::u16string>>{{1, k.message}}));
    }
    FakeHost host;
    qxtest::OfferGPCMLabels(host);
    // The channel counts are the valid defaults here, which leaves the missing status label as the
    // only cause of the message.
    host.attachable.erase(u"STAT");
    GPCMConnection missing(host);
    EXPECT_EQ(host.messages,
              (std::vector<std::pair<DWORD, std::u16string>>{{1, u"Could not attach to 'Status' label"}}));

    FakeHost refusing;
    qxtest::OfferGPCMLabels(refusing);
    refusing.refuseCall["CreateLabel"] = 3;
    GPCMConnection refused(refusing);
    EXPECT_EQ(refusing.messages,
              (std::vector<std::pair<DWORD, std::u16string>>{{1, u"Could not create 'Cycle Type' label"}}));
    // A failed connect does not roll back handles already assigned: the mnemonic label holds 101,
    // not one of the values 1 to 6 that a set without stored handles starts from.
    EXPECT_EQ(refused.Object().Context().labelSet->GetMnemonicLabel(), 101u) << "handles 1 to 5 set";

    FakeHost noMenu;
    qxtest::OfferGPCMLabels(noMenu);
    noMenu.refuseCall["CreateMenuItem"] = 2;
    GPCMConnection menuRefused(noMenu);
    EXPECT_EQ(menuRefused.result, 0);
    // Menu creation has to come before the symbols and stop the connect when it fails, otherwise
    // some symbols would have been added.
    EXPECT_EQ(noMenu.Count("AddLabelSymbol"), 0u);
}

TEST(GPCMAddIn, MenuPages)
{
    FakeHost host;
    qxtest::OfferGPCMLabels(host);
    GPCMConnection c(host);
    qxGPCMAddInContext& context = c.Object().Context();
    c.AddIn()->OnMenuCommand(context.memoryMapMenuHandle);
    EXPECT_EQ(context.lastMenuPage, 0);
    // Gives two menus the same handle, so one command matches both. Page 2 is expected, which a
    // handler that stopped at its first match would not produce.
    context.opcodeMenuHandle = context.decodeMenuHandle;
    c.AddIn()->OnMenuCommand(context.decodeMenuHandle);
    EXPECT_EQ(context.lastMenuPage, 2) << "the later match wins";
}

TEST(GPCMPersistence, SaveRestoreAndDefaults)
{
    FakeHost host;
    // Five address channels put the connection in mux mode, so the saved MuxMode is true and
    // differs from what an empty store restores.
    qxtest::OfferGPCMLabels(host, 5);
    {
        // This connection ends with the inner scope, so only the values kept in the host can carry
        // settings over to the restored one.
        GPCMConnection c(host);
        qxGPCMProperties& s = *c.Object().Context().settings;
        s.SetBankEnabled(3, true);
        s.SetMemWidth(3, 1);
        s.SetEndianMode(1);
        s.SetCacheMode(true, 0x4000);
        s.SetBackState(77);
        s.SetSimplifiedMnemonics(0x11);
        s.SetExceptionDecoding(true, 0xFFF00000);
        // Tries the first index past each end of the range, 8 and -1; both setters report
        // rejection by returning false.
        EXPECT_FALSE(s.SetMemWidth(8, 0)) << "chip selects are 0 to 7";
        EXPECT_FALSE(s.SetBankEnabled(-1, true));
        c.Object().SetInstanceName(u"Local");
        // Starts at 0 so that the 1 checked below can only have been written by SaveSetup.
        LONG result = 0;
        c.AddIn()->SaveSetup(&result);
        EXPECT_EQ(result, 1);
    }
    // These keys are the stored form of a setup and are matched character for character, so
    // changing the spelling of one breaks the lookup here. Booleans are kept apart from numbers,
    // in namedBools.
    EXPECT_EQ(host.namedValues[u"GPCMTrackingAGPCMess"], 0x4000u);
    EXPECT_EQ(host.namedValues[u"GPCMExceptionAGPCM"], 0xFFF00000u);
    EXPECT_EQ(host.namedValues[u"GPCMMemoryWidth3"], 1u);
    EXPECT_TRUE(host.namedBools[u"MuxMode"]);
    EXPECT_EQ(host.namedValues[u"MemoryMapMenuHandle"], 1u);

    // Passing true makes the connection restore from the host instead of starting as a new one.
    GPCMConnection restored(host, true);
    qxGPCMAddInContext& context = restored.Object().Context();
    qxGPCMProperties& s = *context.settings;
    EXPECT_EQ(context.instanceName, CString(u"Local"));
    EXPECT_TRUE(context.labelSet->MuxMode);
    EXPECT_TRUE(s.GetBankEnabled(3));
    // Chip select 0 was never set above, so its enabled state and its width of 2 come from the
    // defaults of the first connection and must survive the save as well.
    EXPECT_TRUE(s.GetBankEnabled(0));
    EXPECT_EQ(s.GetMemWidth(3), 1u);
    EXPECT_EQ(s.GetMemWidth(0), 2u);
    EXPECT_EQ(s.GetEndianMode(), 1u);
    EXPECT_TRUE(s.GetCacheMode());
    EXPECT_EQ(s.GetTrackingAddress(), 0x4000u);
    EXPECT_EQ(s.GetBackState(), 77u);
    EXPECT_EQ(context.decodeMenuHandle, 2u);

    FakeHost empty;
    // This host has no stored values and no labels on offer. Restoring from it gives zeros, not
    // the defaults of a new connection: chip select 0 is disabled with width 0 here, against
    // enabled with width 2 above.
    GPCMConnection fresh(empty, true);
    qxGPCMProperties& d = *fresh.Object().Context().settings;
    EXPECT_EQ(d.GetBackState(), 0u) << "missing keys restore as 0";
    for (int8_t cs = 0; cs < 8; ++cs)
    {
        EXPECT_FALSE(d.GetBankEnabled(cs));
        EXPECT_EQ(d.GetMemWidth(cs), 0u);
    }
    // Label handles are the exception to the rule that missing keys read as 0: they keep their
    // initial numbers, cycle type being 6.
    EXPECT_EQ(fresh.Object().Context().labelSet->GetCycleTypeLabel(), 6u) << "no stored handles: 1 to 6";
    EXPECT_FALSE(fresh.Object().Context().labelSet->MuxMode);
}

// Every named value of a setup in the order it is saved and read back, with the interface each
// goes through and the value it carries.
TEST(GPCMPersistence, NamedValuesInOrderAndForm)
{
    FakeHost host;
    qxtest::OfferGPCMLabels(host);
    // Applied to the connection before saving, to give the settings recognisable values in the
    // log.
    auto prepare = [](GPCMConnection& c)
    {
        qxGPCMProperties& s = *c.Object().Context().settings;
        for (int8_t cs = 0; cs < 8; ++cs)
        {
            // Banks 0, 3 and 6 are disabled and the rest enabled, while the widths run 0, 1, 2, 0,
            // 1, 2, 0, 1. Neighbouring chip selects always differ in width, so an index off by one
            // shows up in the log.
            s.SetBankEnabled(cs, cs % 3 != 0);
            s.SetMemWidth(cs, static_cast<DWORD>(cs % 3));
        }
        s.SetEndianMode(1);
        s.SetCacheMode(true, 0x4000);
        s.SetBackState(77);
        s.SetDataBusConnected(true);
        s.SetSimplifiedMnemonics(0x11);
        s.SetExceptionDecoding(true, 0xFFF00000);
        c.Object().SetInstanceName(u"Local");
    };
    // The log is compared with a stored file, so adding, renaming or reordering a named value
    // means updating that file too.
    qxtest::ExpectSameAsFile(qxtest::SaveThenRestoreLog<GPCMConnection>(host, prepare),
                             QX_SOURCE_DIR "/Tests/gpcm/expected/named-values.txt");
}
} // namespace
