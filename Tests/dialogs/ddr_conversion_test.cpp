// The Address Conversion Tool: bus to linear and back for each geometry, the bit boxes, their
// limits and colours, and what Cancel puts back.
#include "DDRSheetFixture.h"

#include <qxM8540UPTemplates.h>

namespace
{
using qxtest::Snapshot;

// The index given to Open and also the number in the scripts' "page 3" lines.
constexpr int kConversionPage = 3;

class Conversion : public qxtest::DDRSheet
{
protected:
    // Takes list indexes, not bit counts: index 0 means 12 row bits or 8 column bits, so row index
    // 2 is 14 bits and column index 3 is 11. The chip select is enabled too, since its radio
    // button cannot be chosen otherwise.
    void Geometry(int cs, DWORD rowIndex, DWORD columnIndex)
    {
        Settings().SetBankEnabled(cs, true);
        Settings().SetRowBits(cs, rowIndex);
        Settings().SetColumnBits(cs, columnIndex);
    }
    // Ends in a newline so that several of these can be joined into one script, as in Bit(0) +
    // Bit(3).
    static std::string Bit(int b) { return "type " + std::to_string(ActBitBoxId(b)) + " 1\n"; }
    // The bits whose boxes show 1.
    static std::vector<int> BitsShown()
    {
        auto s = Snapshot();
        std::vector<int> set;
        for (int b = 0; b < 32; ++b)
        {
            if (s[ActBitBoxId(b)].text == "1")
                set.push_back(b);
        }
        return set;
    }
};

TEST_F(Conversion, WorkedExampleBothWays)
{
    // From the bottom, an address holds 3 low bits, the column, 2 bank bits and the row. Here the
    // column starts at bit 3, the bank at 12 and the row at 14: 0x45 << 3 is 0x228, 2 << 12 is
    // 0x2000 and 0x123 << 14 is 0x48C000, which add up to 0x0048E228.
    Geometry(0, 1, 1); // 13 row bits, 9 column bits
    run.Lines("click 1112\ntype 1116 123\ntype 1117 45\nselect 1119 2");
    run.Then(
        []
        {
            auto s = Snapshot();
            EXPECT_EQ(s[1118].text, "0048E228");
            EXPECT_EQ(BitsShown(), (std::vector<int>{3, 5, 9, 13, 14, 15, 19, 22}));
        });
    // Zero goes in first so that row, column and bank are emptied. Otherwise they would still show
    // what was typed earlier, and the way back would prove nothing.
    run.Lines("type 1118 00000000\ntype 1118 0048E228");
    run.Then(
        [&]
        {
            auto s = Snapshot();
            EXPECT_EQ(s[1116].text, "123");
            EXPECT_EQ(s[1117].text, "45");
            EXPECT_EQ(s[1119].selection, 2);
            EXPECT_EQ(BitsShown(), (std::vector<int>{3, 5, 9, 13, 14, 15, 19, 22}));
            EXPECT_EQ(Settings().GetAddressSummary(0, 22), 1u);
            EXPECT_EQ(Settings().GetRowAddress(0), 0x123u) << "values are stored as they are edited";
        });
    run.Lines("ok");
    Open(kConversionPage);
    EXPECT_EQ(Settings().GetLinearAddress(0), 0x0048E228u);
    // The getter counts from 1, with chip select 0 read as 1, while SetACTChipSelect takes the
    // index from 0.
    EXPECT_EQ(Settings().GetACTChipSelect(), 1u);
}

TEST_F(Conversion, IllegalEntriesAreRefused)
{
    // 3 low bits, 8 column, 2 bank and 12 row bits make 25, so bit 24 is the highest legal one and
    // 01FFFFF8 the highest legal address.
    Geometry(0, 0, 0); // 12 and 8: the memory ends below bit 25
    const std::string exceeds =
        " ERROR:  Illegal Address Value - Address exceeds maximum legal address for the "
        "selected SDRAM";
    const std::string zeroes = " ERROR:  Illegal Address Value - Enter only zeroes from Bit 0 to Bit3";
    struct Case
    {
        std::string script;
        std::vector<std::string> messages;
        const char* linear;
        std::vector<int> bits;
    };
    // A refused entry leaves the address at zero and gives one message. The last case shows that a
    // refusal does not block the next entry: bit 0 is turned down, then bit 3 gives 00000008.
    const Case cases[] = {
        {"type 1118 02000000\n", {exceeds}, "00000000", {}},
        {"type 1118 01FFFFF8\n", {}, "01FFFFF8", {3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                  14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
        {Bit(25), {exceeds}, "00000000", {}},
        {Bit(31), {exceeds}, "00000000", {}},
        {Bit(1), {zeroes}, "00000000", {}},
        {Bit(0) + Bit(3), {zeroes}, "00000008", {3}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.script);
        // The settings outlive each sheet, and the linear address and the 32 bits are stored
        // separately, so both are cleared before the next case.
        Settings().SetLinearAddress(0, 0);
        for (int b = 0; b < 32; ++b)
            Settings().SetAddressSummary(0, b, 0);
        // Filled by a step while the sheet is open, because the controls can no longer be read
        // after Open returns.
        std::string linear;
        std::vector<int> bits;
        qxtest::ScriptRun r;
        r.Lines("click 1112\n" + k.script)
            .Then(
                [&]
                {
                    linear = Snapshot()[1118].text;
                    bits = BitsShown();
                });
        Open(kConversionPage);
        EXPECT_EQ(qxtest::MessageTexts(), k.messages);
        EXPECT_EQ(linear, k.linear);
        EXPECT_EQ(bits, k.bits);
    }
    qxtest::ScriptRun r;
    r.Lines("click 1112\n" + Bit(3));
    r.Then([] { EXPECT_EQ(Snapshot()[1117].text, "1") << "bit 3 is the lowest column bit"; });
    Open(kConversionPage);
}

TEST_F(Conversion, ElevenColumnBitsAreTypedInPinForm)
{
    Geometry(0, 0, 3);
    struct Case
    {
        const char* column;
        const char* linear;
    };
    // The typed digits are address pins: A0 to A9 carry column bits 0 to 9, and A11 carries bit
    // 10. BFF is therefore the full column 7FF, and 7FF << 3 is 3FF8.
    const Case cases[] = {
        {"800", "00002000"}, // A11 carries column bit 10: linear bit 13
        {"400", "00000000"}, // A10 only: the auto-precharge pin, no column bit
        {"BFF", "00003FF8"},
        {"3FF", "00001FF8"},
    };
    for (const Case& k : cases)
    {
        std::string linear, columnBack;
        qxtest::ScriptRun r;
        r.Lines(std::string("click 1112\ntype 1117 ") + k.column)
            .Then([&] { linear = Snapshot()[1118].text; });
        // Back from the linear address, the column shows as it was typed.
        r.Lines(std::string("type 1118 ") + k.linear).Then([&] { columnBack = Snapshot()[1117].text; });
        Open(kConversionPage);
        EXPECT_EQ(linear, k.linear) << k.column;
        // 400 sets only A10, which leaves no trace in the linear address, so it cannot come back
        // and the column reads 0.
        EXPECT_EQ(columnBack, std::string(k.column) == "400" ? "0" : k.column) << k.column;
    }
}

TEST_F(Conversion, ColoursFollowTheChipSelectsGeometry)
{
    Geometry(0, 0, 0); // C = 8: bits 11 and 12 are the bank
    Geometry(1, 2, 3); // C = 11, R = 14: bit 11 is a column bit, bit 30 the last row bit
    const COLORREF column = RGB(0xFF, 0xFF, 0x97), bank = RGB(0xCE, 0xFF, 0xFF), row = RGB(0xFF, 0xD9, 0xFF),
                   white = RGB(0xFF, 0xFF, 0xFF);
    // The text background and the brush must agree, or a box would be painted in two colours.
    // EXPECT is used because ASSERT does not compile in a lambda that returns a value.
    auto colour = [](int id)
    {
        HWND w = qxtest::OpenControl(id);
        EXPECT_TRUE(w->colourAsked) << id;
        EXPECT_EQ(w->bkColor, w->brushColor) << id;
        return w->bkColor;
    };
    run.Lines("click 1112");
    run.Then(
        [&]
        {
            // For chip select 0 the column takes bits 3 to 10, the bank 11 and 12, and the row 13
            // to 24. Bits below 3 and above 24 belong to no field and stay white.
            EXPECT_EQ(colour(ActBitBoxId(11)), bank);
            EXPECT_EQ(colour(ActBitBoxId(10)), column);
            EXPECT_EQ(colour(ActBitBoxId(13)), row);
            EXPECT_EQ(colour(ActBitBoxId(24)), row);
            EXPECT_EQ(colour(ActBitBoxId(25)), white);
            EXPECT_EQ(colour(ActBitBoxId(1)), white);
            EXPECT_EQ(colour(IDC_ACT_COLUMN), column);
            EXPECT_EQ(colour(IDC_ACT_BANK), bank);
            EXPECT_EQ(colour(IDC_ACT_ROW), row);
            EXPECT_EQ(colour(IDC_ACT_LINEAR), white) << "the linear edit keeps the page's colour";
        });
    run.Then(
        []
        {
            // The labels' ids run on from IDC_ACT_BIT_LABEL by bit number, so this is the label of
            // bit 3.
            CFont* font = qxtest::OpenControl(IDC_ACT_BIT_LABEL + 3)->font;
            ASSERT_NE(font, nullptr);
            EXPECT_EQ(font->m_faceName, CString(u"Arial Narrow"));
            EXPECT_EQ(font->m_height, 15);
            EXPECT_EQ(font->m_width, 4);
            EXPECT_EQ(font->m_weight, 400);
        });
    run.Lines("click 1113");
    run.Then(
        [&]
        {
            // For chip select 1 the column takes bits 3 to 13, the bank 14 and 15, and the 14 row
            // bits 16 to 29, so bit 30 is the first white one.
            EXPECT_EQ(colour(ActBitBoxId(11)), column);
            EXPECT_EQ(colour(ActBitBoxId(14)), bank);
            EXPECT_EQ(colour(ActBitBoxId(29)), row);
            EXPECT_EQ(colour(ActBitBoxId(30)), white);
        });
    Open(kConversionPage);
}

TEST_F(Conversion, NothingChosenDisablesTheFieldsAndAClickStoresTheChoice)
{
    // Only chip select 0 is enabled and none is chosen, so the page opens with its fields greyed
    // and a single radio button ready.
    Geometry(0, 0, 0);
    run.Then(
        []
        {
            auto s = Snapshot();
            for (int id : {IDC_ACT_ROW, IDC_ACT_COLUMN, IDC_ACT_LINEAR, IDC_ACT_BANK, IDC_ACT_ROW_LABEL,
                           ActBitBoxId(5), IDC_ACT_BIT_LABEL + 5})
                EXPECT_FALSE(s[id].enabled) << id;
            EXPECT_TRUE(s[1112].enabled);
            EXPECT_FALSE(s[1113].enabled) << "a disabled chip select can be chosen";
        });
    run.Lines("click 1112");
    run.Then(
        [&]
        {
            EXPECT_EQ(Settings().GetACTChipSelect(), 1u) << "the choice is stored at once";
            EXPECT_TRUE(Snapshot()[IDC_ACT_ROW].enabled);
        });
    run.Lines("cancel");
    Open(kConversionPage);
    // Cancel does not take back the choice of chip select, only the values edited under it.
    EXPECT_EQ(Settings().GetACTChipSelect(), 1u);
}

TEST_F(Conversion, CancelPutsBackWhatThePageFound)
{
    Geometry(0, 0, 0);
    Geometry(1, 1, 1);
    Settings().SetACTChipSelect(0);
    // Sets the linear address alone. The stored row and bits stay 0, although the page works out
    // row 123 from this address, and that difference is what the checks after Cancel rely on.
    Settings().SetLinearAddress(1, 0x0048E228);
    run.Then([] { EXPECT_EQ(Snapshot()[1118].text, "00000000") << "chip select 0's address"; });
    run.Lines("click 1113");
    run.Then(
        []
        {
            auto s = Snapshot();
            EXPECT_EQ(s[1118].text, "0048E228");
            EXPECT_EQ(s[1116].text, "123");
        });
    // Edits on both sides of a page switch: Cancel must undo the row typed before it as well as
    // the column typed after it.
    run.Lines("type 1116 77\npage 0\npage 3\ntype 1117 3\ncancel");
    Open(kConversionPage);
    EXPECT_EQ(Settings().GetLinearAddress(1), 0x0048E228u);
    EXPECT_EQ(Settings().GetRowAddress(1), 0u) << "the row as the page found it";
    EXPECT_EQ(Settings().GetAddressSummary(1, 13), 0u);
    EXPECT_EQ(Settings().GetACTChipSelect(), 2u) << "the clicked chip select stays";
    // Chip select 1 is still the chosen one, so the reopened page derives row 123 again from the
    // restored address.
    run.Then([] { EXPECT_EQ(Snapshot()[1116].text, "123"); });
    Open(kConversionPage);
}

TEST_F(Conversion, ASmallerGeometryCutsTheAddressAndItsBits)
{
    // 3 low bits, 11 column, 2 bank and 14 row bits. With 8 column bits the total falls to 27, and
    // 3FFFFFF8 cut to 27 bits is 07FFFFF8.
    Geometry(0, 2, 3); // 30 bits
    Settings().SetACTChipSelect(0);
    Settings().SetLinearAddress(0, 0x3FFFFFF8);
    // The stored bits are set to match the address, so that bit 27 has a 1 to lose and bit 26 a 1
    // to keep.
    for (int b = 3; b < 30; ++b)
        Settings().SetAddressSummary(0, b, 1);
    // Eight column bits on the bus options page, then back to the tool: 27 bits remain.
    run.Lines("select 1090 0\npage 3");
    run.Then(
        []
        {
            auto s = Snapshot();
            EXPECT_EQ(s[1118].text, "07FFFFF8");
            EXPECT_EQ(s[ActBitBoxId(27)].text, "0");
            EXPECT_EQ(s[ActBitBoxId(26)].text, "1");
        });
    run.Lines("ok");
    // Opens on the bus options page, because the script changes the column list there before it
    // turns to the tool.
    Open(0);
    EXPECT_EQ(Settings().GetLinearAddress(0), 0x07FFFFF8u);
    EXPECT_EQ(Settings().GetAddressSummary(0, 27), 0u);
    EXPECT_EQ(Settings().GetAddressSummary(0, 26), 1u);
}

TEST_F(Conversion, RestoredOutOfRangeValuesStayWithinTheFields)
{
    Settings().SetBankEnabled(0, true);
    // Both indexes lie past the end of their lists and must act as the largest entries, 14 row and
    // 11 column bits. That makes 30 bits, which is why 3FFFFFF8 is accepted below without a
    // message.
    Settings().SetRowBits(0, 7);
    Settings().SetColumnBits(0, 0xFFFFFFFF);
    Settings().SetACTChipSelect(8); // stored 9: no chip select
    Settings().SetBankAddress(0, 9);
    Settings().SetAddressSummary(0, 4, 10);
    run.Then([] { EXPECT_FALSE(Snapshot()[IDC_ACT_ROW].enabled); });
    run.Lines("click 1112\ntype 1118 3FFFFFF8");
    run.Then(
        []
        {
            auto s = Snapshot();
            EXPECT_EQ(s[1118].text, "3FFFFFF8") << "the widest geometry";
            // The typed address has both bank bits set, so the list shows 3 in place of the stored
            // 9.
            EXPECT_EQ(s[1119].selection, 3);
        });
    run.Lines("ok");
    Open(kConversionPage);
    EXPECT_TRUE(qxtest::MessageTexts().empty());
    EXPECT_EQ(Settings().GetACTChipSelect(), 1u);
}

TEST_F(Conversion, BinaryEditTakesOnlyZeroAndOne)
{
    Geometry(0, 0, 0);
    struct Case
    {
        const char* keys;
        const char* shown;
    };
    // A refused key leaves the box at 0, and so does a typed 0; only 1 changes it.
    const Case cases[] = {{"2", "0"}, {"a", "0"}, {" ", "0"}, {"1", "1"}, {"0", "0"}};
    for (const Case& k : cases)
    {
        std::string shown;
        qxtest::ScriptRun r;
        r.Lines(std::string("click 1112\ntype ") + std::to_string(ActBitBoxId(4)) + " " + k.keys)
            .Then([&] { shown = Snapshot()[ActBitBoxId(4)].text; });
        Open(kConversionPage);
        EXPECT_EQ(shown, k.shown) << k.keys;
    }
    std::string afterBackspace;
    qxtest::ScriptRun r;
    // Key 08 is Backspace. It empties the box, which must bring back the 0 and also clear the bit
    // from the stored address while the sheet is still open.
    r.Lines("click 1112\ntype 1126 1\nkey 1126 08")
        .Then(
            [&]
            {
                afterBackspace = Snapshot()[1126].text;
                EXPECT_EQ(Settings().GetLinearAddress(0), 0u);
            });
    Open(kConversionPage);
    EXPECT_EQ(afterBackspace, "0") << "an emptied box reads as 0 and shows it";
}
} // namespace

namespace
{
class ConversionCancel : public qxtest::DDRSheet
{
};

TEST_F(ConversionCancel, PageSwitchesDoNotRetakeTheCache)
{
    // Unlike the Cancel test above, chip select 1 is already the chosen one when the sheet opens,
    // so its values are loaded without a click.
    Settings().SetBankEnabled(1, true);
    Settings().SetRowBits(1, 1);
    Settings().SetColumnBits(1, 1);
    Settings().SetACTChipSelect(1);
    Settings().SetLinearAddress(1, 0x0048E228);
    // No chip select clicked: every show or hide refreshes the page, and yet Cancel puts back the
    // values of the first load.
    run.Lines("type 1116 77\npage 0\npage 3\ntype 1118 00001000\npage 1\ncancel");
    // Each of the two edits is followed by a page switch. If showing the page took a new copy for
    // Cancel, the row 77 would be in that copy and would come back instead of 123.
    Open(3);
    EXPECT_EQ(Settings().GetLinearAddress(1), 0x0048E228u);
    // The test never stored this row or bit 22. The first load derives both from 0x0048E228, and
    // those derived values are what Cancel keeps.
    EXPECT_EQ(Settings().GetRowAddress(1), 0x123u);
    EXPECT_EQ(Settings().GetAddressSummary(1, 22), 1u);
}
} // namespace
