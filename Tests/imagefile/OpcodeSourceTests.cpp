// The opcode source: which reader takes a file, relocation by every route, copies, and the named
// values of a setup.
#include "ImageFileTestSupport.h"

#include <qxAnalysisOpcodeSource.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace imagefiletest;

namespace
{
// File type 1 is the ELF reader, 2 the S-record reader and 0 none. The ELF reader comes first and
// takes a file on its magic alone: program-64.elf loads as type 1 although lookups in it fail with
// -13, and elf-magic-srec.bin never gets to the S-record reader.
TEST(OpcodeSource, LoadOffersTheFileToEachReaderInTurn)
{
    ScratchFile text("neither an ELF file nor S-records\n");
    struct
    {
        std::string path;
        bool loads;
        DWORD type;
    } const cases[] = {
        {FixturePath("program-be.elf"), true, 1},
        {FixturePath("program-64.elf"), true, 1},
        {FixturePath("elf-magic-srec.bin"), true, 1},
        {FixturePath("program-s3.srec"), true, 2},
        {text.Path(), false, 0},
        {FixturePath("no-such-file"), false, 0},
        {FixturePath(""), false, 0}, // a directory
    };
    for (const auto& c : cases)
    {
        qxAnalysisOpcodeSource source(nullptr);
        // Set before the load so that the check below can show Load clearing it, for files that
        // fail to load as well.
        source.SetRelocation(true, 0x100, false);
        EXPECT_EQ(source.Load(Wide(c.path)), c.loads) << c.path;
        EXPECT_EQ(source.GetFileType(), c.type) << c.path;
        EXPECT_EQ(std::u16string(source.GetFileName().GetString()), U16(c.path));
        EXPECT_FALSE(source.GetRelocationEnabled()); // Load clears it
        // A marker value: GetImageBase succeeds for S-records only, with base 0 here, and
        // otherwise must leave the caller's variable as it was.
        DWORD base = 0x1234;
        EXPECT_EQ(source.GetImageBase(base), c.type == 2) << c.path;
        EXPECT_EQ(base, c.type == 2 ? 0u : 0x1234u);
        if (!c.loads)
        {
            // With no image the result is 0 and value is not written. That differs from a miss
            // inside a loaded ELF image, which gives a negative code and sets value to 0.
            DWORD value = 9;
            EXPECT_EQ(source.GetOpcode(0x00010000, value), 0);
            EXPECT_EQ(value, 9u);
        }
    }
}

// Opening a FIFO for reading normally waits until a writer appears, so a Load that simply opened
// the path would hang here. The load runs on the test's own thread while a second thread watches
// the time.
TEST(OpcodeSource, FifoIsRefusedWithoutBlocking)
{
    ScratchFile scratch("", "unused");
    const std::string fifo = scratch.Directory() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    std::atomic<bool> blocked{false};
    // Only when the load hangs: writers appear (one for each reader that waits), so that the test
    // fails instead of hanging.
    std::thread watchdog(
        [&]
        {
            for (int i = 0; !done; ++i)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                // The first 100 rounds of 50 ms only wait, which gives the load about five seconds
                // before it counts as blocked.
                if (done || i < 100)
                    continue;
                blocked = true;
                // Without a waiting reader, a non-blocking open for writing fails at once, so the
                // watchdog cannot hang itself. The loop keeps trying because a load may open the
                // path more than once.
                int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    close(fd);
            }
        });
    qxAnalysisOpcodeSource source(nullptr);
    // This has to stay an EXPECT: an ASSERT would return before the join, and destroying a thread
    // that is still joinable ends the process.
    EXPECT_FALSE(source.Load(Wide(fifo)));
    done = true;
    watchdog.join();
    EXPECT_FALSE(blocked);
    EXPECT_EQ(source.GetFileType(), 0u);
}

// The address answers 4 bytes while program-be.elf is loaded, so a result of 0 shows that the
// failed load left no earlier image behind.
TEST(OpcodeSource, FailedLoadDropsTheImageBefore)
{
    qxAnalysisOpcodeSource source(nullptr);
    ASSERT_TRUE(source.Load(Wide(FixturePath("program-be.elf"))));
    EXPECT_FALSE(source.Load(Wide(FixturePath("no-such-file"))));
    DWORD value = 0;
    EXPECT_EQ(source.GetOpcode(0x00010000, value), 0);
}

// Every route by which a relocation reaches the source must end the lookup at address + value,
// or address - value when negative, in either kind of image.
enum class Route
{
    SetRelocation,
    RestoreSettings,
    Assignment
};

struct RelocationCase
{
    const char* fixture;
    Route route;
    bool negative;
};

// GoogleTest prints a failing case's parameter through this operator; without it the struct would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const RelocationCase& c)
{
    return out << c.fixture << " route " << static_cast<int>(c.route)
               << (c.negative ? " negative" : " positive");
}

class Relocation : public ::testing::TestWithParam<RelocationCase>
{
};

// Each route sets up the same image and offset, and the checks after the switch are shared, so a
// route that loses the flag, the value or the sign fails in the same place.
TEST_P(Relocation, LooksUpTheRelocatedAddress)
{
    const RelocationCase& c = GetParam();
    const DWORD offset = 0x00001000;
    const CString path = Wide(FixturePath(c.fixture));
    ConnectedHost connected;
    qxAnalysisOpcodeSource source(connected.addIn);
    qxAnalysisOpcodeSource other(connected.addIn);
    switch (c.route)
    {
    case Route::SetRelocation:
        // The order matters: Load clears the relocation, so setting it first would lose it.
        ASSERT_TRUE(source.Load(path));
        source.SetRelocation(true, offset, c.negative);
        break;
    case Route::RestoreSettings:
        // The host's named maps play the part of a saved setup, from which RestoreSettings must
        // both load the file and set the relocation.
        connected.host.namedBools[u"KepImageEnabled"] = true;
        connected.host.namedStrings[u"KepImageFileName"] = U16(FixturePath(c.fixture));
        connected.host.namedBools[u"KepImageRelocated"] = true;
        connected.host.namedValues[u"KepImageOffset"] = offset;
        connected.host.namedBools[u"KepImageNegative"] = c.negative;
        ASSERT_TRUE(source.RestoreSettings());
        EXPECT_TRUE(connected.host.messages.empty());
        break;
    case Route::Assignment:
        // Only other is loaded, so both the image and the relocation can reach source through the
        // assignment alone.
        ASSERT_TRUE(other.Load(path));
        other.SetRelocation(true, offset, c.negative);
        source = other;
        break;
    }
    EXPECT_TRUE(source.GetRelocationEnabled());
    EXPECT_EQ(source.GetRelocationValue(), offset);
    EXPECT_EQ(source.GetNegativeOffset(), c.negative);

    // The code word at 0x00010000 and the words around it, seen through the relocation.
    const DWORD seen = c.negative ? 0x00010000 + offset : 0x00010000 - offset;
    // With the offset 0x1000, the positive case asks for 0x0000F000 and adds, the negative one
    // asks for 0x00011000 and subtracts; both arrive at 0x00010000.
    struct
    {
        DWORD address;
        DWORD word;
    } const words[] = {{seen, 0x7C0802A6}, {seen + 4, 0x38600001}, {seen + 0x10, 0x4E800020}};
    for (const auto& w : words)
    {
        DWORD value = 0;
        EXPECT_EQ(source.GetOpcode(w.address, value), 4) << std::hex << w.address;
        EXPECT_EQ(value, w.word) << std::hex << w.address;
    }
    // The positive case looks up 0x00011000 and the negative one 0x0001F000, both outside the
    // image. Unrelocated, 0x00010000 and 0x00020000 would each answer 4 in the ELF program, so a
    // source that ignored its relocation fails here. The comparison is with "at most 0" so that
    // the test does not depend on one reader's miss code.
    DWORD value = 0;
    EXPECT_LE(source.GetOpcode(0x00010000 + (c.negative ? 0x10000 : 0), value), 0); // nothing there
}

// Two kinds of image, three routes and both signs give twelve cases; a new route needs four more
// rows.
INSTANTIATE_TEST_SUITE_P(Routes, Relocation,
                         ::testing::Values(RelocationCase{"program-be.elf", Route::SetRelocation, false},
                                           RelocationCase{"program-be.elf", Route::SetRelocation, true},
                                           RelocationCase{"program-be.elf", Route::RestoreSettings, false},
                                           RelocationCase{"program-be.elf", Route::RestoreSettings, true},
                                           RelocationCase{"program-be.elf", Route::Assignment, false},
                                           RelocationCase{"program-be.elf", Route::Assignment, true},
                                           RelocationCase{"program-s3.srec", Route::SetRelocation, false},
                                           RelocationCase{"program-s3.srec", Route::SetRelocation, true},
                                           RelocationCase{"program-s3.srec", Route::RestoreSettings, false},
                                           RelocationCase{"program-s3.srec", Route::RestoreSettings, true},
                                           RelocationCase{"program-s3.srec", Route::Assignment, false},
                                           RelocationCase{"program-s3.srec", Route::Assignment, true}));

// The enabled flag is copied whether or not the file loads, but the relocation 0x40 is not: after
// a failed load it stays off, with value 0.
TEST(OpcodeSource, AssignmentCopiesRelocationOnlyWhenTheFileLoads)
{
    qxAnalysisOpcodeSource other(nullptr);
    other.Load(Wide(FixturePath("no-such-file")));
    other.SetRelocation(true, 0x40, true);
    other.SetEnabled(true);
    qxAnalysisOpcodeSource source(nullptr);
    // Starting from a loaded image makes the file type 0 below meaningful: the assignment has
    // dropped what source held.
    ASSERT_TRUE(source.Load(Wide(FixturePath("program-be.elf"))));
    source = other;
    EXPECT_TRUE(source.GetEnabled());
    EXPECT_FALSE(source.GetRelocationEnabled());
    EXPECT_EQ(source.GetRelocationValue(), 0u);
    EXPECT_EQ(source.GetFileType(), 0u);
    source = source; // self-assignment changes nothing
    EXPECT_TRUE(source.GetEnabled());
}

// Copy construction and assignment differ on purpose here. A copy takes the settings and even the
// file type, yet answers 0 to lookups, so a nonzero file type does not prove that an image is
// present.
TEST(OpcodeSource, CopyHoldsSettingsButNoImage)
{
    for (const char* fixture : {"program-be.elf", "program-s3.srec"})
    {
        qxAnalysisOpcodeSource original(nullptr);
        ASSERT_TRUE(original.Load(Wide(FixturePath(fixture))));
        original.SetRelocation(true, 0x20, false);
        original.SetEnabled(true);
        qxAnalysisOpcodeSource copy(original);
        EXPECT_TRUE(copy == original);
        EXPECT_EQ(copy.GetFileType(), original.GetFileType());
        EXPECT_EQ(copy.GetRelocationValue(), 0x20u);
        DWORD value = 0;
        // 0x0000FFE0 plus the relocation 0x20 is 0x00010000, the address that answers 4 once the
        // copy has been assigned.
        EXPECT_EQ(copy.GetOpcode(0x00010000 - 0x20, value), 0) << fixture;
        // Assignment gives the copy its image.
        copy = original;
        EXPECT_EQ(copy.GetOpcode(0x00010000 - 0x20, value), 4) << fixture;
        EXPECT_EQ(value, 0x7C0802A6u);
    }
}

// Each row starts from a fresh copy of base, which compares equal, so the row's one change alone
// decides the result. The lambdas capture nothing, which lets them convert to the plain function
// pointer in the table.
TEST(OpcodeSource, EqualityComparesSettingsNotTheFileType)
{
    qxAnalysisOpcodeSource base(nullptr);
    base.Load(Wide(FixturePath("program-be.elf")));
    base.SetRelocation(true, 0x10, false);
    ConnectedHost connected;
    struct
    {
        const char* what;
        void (*change)(qxAnalysisOpcodeSource&);
        bool equal;
    } const cases[] = {
        {"nothing", [](qxAnalysisOpcodeSource&) {}, true},
        {"enabled", [](qxAnalysisOpcodeSource& s) { s.SetEnabled(true); }, false},
        {"relocation on", [](qxAnalysisOpcodeSource& s) { s.SetRelocation(false, 0x10, false); }, false},
        {"relocation value", [](qxAnalysisOpcodeSource& s) { s.SetRelocation(true, 0x11, false); }, false},
        {"negative", [](qxAnalysisOpcodeSource& s) { s.SetRelocation(true, 0x10, true); }, false},
        {"file name case",
         [](qxAnalysisOpcodeSource& s)
         {
             // Load clears the relocation, so it is set again; of the settings compared, only the
             // file name is then left to differ, and by case alone.
             s.Load(Wide(FixturePath("PROGRAM-BE.ELF")));
             s.SetRelocation(true, 0x10, false);
         },
         false},
    };
    for (const auto& c : cases)
    {
        qxAnalysisOpcodeSource other(base);
        c.change(other);
        EXPECT_EQ(other == base, c.equal) << c.what;
        EXPECT_EQ(other != base, !c.equal) << c.what;
    }
    // Two fresh sources that differ only in their add-in are unequal, so the add-in pointer takes
    // part in the comparison.
    qxAnalysisOpcodeSource otherAddIn(connected.addIn);
    EXPECT_FALSE(otherAddIn == qxAnalysisOpcodeSource(nullptr));
}

// The order of the calls is checked as well as the keys. The offset goes through the host's second
// interface when that is offered and falls back to the first; the other four use the first either
// way.
TEST(OpcodeSourceSettings, SavesFiveKeysInOrder)
{
    for (bool offerSystem2 : {true, false})
    {
        ConnectedHost connected(offerSystem2);
        qxAnalysisOpcodeSource source(connected.addIn);
        ASSERT_TRUE(source.Load(Wide(FixturePath("program-be.elf"))));
        // The top bit is set so that a sign-extended offset would show: the host records 64-bit
        // numbers, and 0xFFFFF000 must not turn into 0xFFFFFFFFFFFFF000.
        source.SetRelocation(true, 0xFFFFF000, true);
        source.SetEnabled(true);
        // Drops whatever was recorded before the save, so that the count of five covers
        // SaveSettings alone.
        connected.ClearCalls();
        EXPECT_TRUE(source.SaveSettings());
        const auto& calls = connected.host.calls;
        ASSERT_EQ(calls.size(), 5u);
        struct
        {
            int iface;
            const char* name;
            std::u16string key;
            std::vector<uint64_t> numbers;
        } const expected[] = {
            {1, "SetNamedBool", u"KepImageEnabled", {1}},
            {1, "SetNamedString", u"KepImageFileName", {}},
            {1, "SetNamedBool", u"KepImageRelocated", {1}},
            {offerSystem2 ? 2 : 1, "SetNamedValue32", u"KepImageOffset", {0xFFFFF000}},
            {1, "SetNamedBool", u"KepImageNegative", {1}},
        };
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(calls[i].iface, expected[i].iface) << i;
            EXPECT_EQ(calls[i].name, expected[i].name) << i;
            ASSERT_FALSE(calls[i].texts.empty());
            EXPECT_EQ(calls[i].texts[0], expected[i].key) << i;
            EXPECT_EQ(calls[i].numbers, expected[i].numbers) << i;
        }
        // The loop compares only the first text of each call, the key; this checks that the file
        // name follows it as the value.
        EXPECT_EQ(calls[1].texts,
                  (std::vector<std::u16string>{u"KepImageFileName", U16(FixturePath("program-be.elf"))}));
    }
}

// Pass -1 keeps all five keys and expects no message; passes 0 to 4 each drop one, and expect one
// warning and a result that is still true.
TEST(OpcodeSourceSettings, RestoreWarnsOfEachMissingKeyAndAppliesTheRest)
{
    const std::u16string warning =
        u"The image file specified could not be loaded with the\nsame settings as when "
        u"this configuration file was saved.";
    const std::u16string keys[] = {u"KepImageEnabled", u"KepImageFileName", u"KepImageRelocated",
                                   u"KepImageOffset", u"KepImageNegative"};
    for (int missing = -1; missing < 5; ++missing)
    {
        ConnectedHost connected;
        connected.host.namedBools[u"KepImageEnabled"] = true;
        connected.host.namedStrings[u"KepImageFileName"] = U16(FixturePath("program-s3.srec"));
        connected.host.namedBools[u"KepImageRelocated"] = true;
        connected.host.namedValues[u"KepImageOffset"] = 0x100;
        connected.host.namedBools[u"KepImageNegative"] = true;
        if (missing >= 0)
        {
            // Erasing a key that a map does not hold does nothing, so clearing all three saves
            // looking up which type the key has.
            connected.host.namedBools.erase(keys[missing]);
            connected.host.namedStrings.erase(keys[missing]);
            connected.host.namedValues.erase(keys[missing]);
        }
        qxAnalysisOpcodeSource source(connected.addIn);
        EXPECT_TRUE(source.RestoreSettings());
        const auto reads = connected.CallNames();
        // Only the first five calls are compared, because the warning adds a call of its own after
        // them. All five reads happen even when an early key is missing.
        EXPECT_EQ(std::vector<std::string>(reads.begin(), reads.begin() + 5),
                  (std::vector<std::string>{"GetNamedBool", "GetNamedString", "GetNamedBool",
                                            "GetNamedValue32", "GetNamedBool"}));
        if (missing < 0)
        {
            EXPECT_TRUE(connected.host.messages.empty());
        }
        else
        {
            ASSERT_EQ(connected.host.messages.size(), 1u) << missing;
            // Kind 2 marks this warning, where ReportError sends kind 1.
            EXPECT_EQ(connected.host.messages[0].first, 2u);
            EXPECT_EQ(connected.host.messages[0].second, warning);
        }
        // A missing key leaves its own setting at false or 0 and the others still apply. With the
        // file name missing (pass 1) the type is 0, yet the relocation is 0x100, unlike
        // assignment, which drops the relocation when the file does not load.
        EXPECT_EQ(source.GetEnabled(), missing != 0);
        EXPECT_EQ(source.GetFileType(), missing == 1 ? 0u : 2u);
        EXPECT_EQ(source.GetRelocationEnabled(), missing != 2);
        EXPECT_EQ(source.GetRelocationValue(), missing == 3 ? 0u : 0x100u);
        EXPECT_EQ(source.GetNegativeOffset(), missing != 4);
    }
}

// The warning belongs to missing keys, not to files: here all five keys are present, so the failed
// load shows only in the file type and the empty lookup, and the source stays enabled.
TEST(OpcodeSourceSettings, RestoreOfAFileThatNoLongerLoadsIsQuiet)
{
    ConnectedHost connected;
    connected.host.namedBools[u"KepImageEnabled"] = true;
    connected.host.namedStrings[u"KepImageFileName"] = U16(FixturePath("gone.elf"));
    connected.host.namedBools[u"KepImageRelocated"] = false;
    connected.host.namedValues[u"KepImageOffset"] = 0;
    connected.host.namedBools[u"KepImageNegative"] = false;
    qxAnalysisOpcodeSource source(connected.addIn);
    EXPECT_TRUE(source.RestoreSettings());
    EXPECT_TRUE(connected.host.messages.empty());
    EXPECT_EQ(source.GetFileType(), 0u);
    EXPECT_TRUE(source.GetEnabled());
    DWORD value = 0;
    EXPECT_EQ(source.GetOpcode(0x00010000, value), 0);
}

TEST(OpcodeSourceSettings, SavedSettingsRestoreToAnEqualSource)
{
    // Both sources use one connected host, because the saved values live there, and one add-in,
    // because equality compares it.
    ConnectedHost connected;
    qxAnalysisOpcodeSource saved(connected.addIn);
    ASSERT_TRUE(saved.Load(Wide(FixturePath("program-le.elf"))));
    saved.SetRelocation(true, 0x80000000, false);
    saved.SetEnabled(true);
    saved.SaveSettings();
    qxAnalysisOpcodeSource restored(connected.addIn);
    restored.RestoreSettings();
    EXPECT_TRUE(restored == saved);
    EXPECT_TRUE(connected.host.messages.empty());
    DWORD value = 0;
    // The sum wraps at 32 bits: 0x80010000 + 0x80000000 is 0x100000000 + 0x00010000, which leaves
    // 0x00010000. The word comes back as the little-endian file stores it.
    EXPECT_EQ(restored.GetOpcode(0x80010000, value), 4);
    EXPECT_EQ(value, 0xA602087Cu);
}

TEST(OpcodeSource, ReportErrorIsAKindOneMessage)
{
    ConnectedHost connected;
    qxAnalysisOpcodeSource source(connected.addIn);
    // The caller passes the bare text, and ReportError puts the "Image Reader Error: " prefix in
    // front of it.
    source.ReportError(_T("disk on fire"));
    ASSERT_EQ(connected.host.messages.size(), 1u);
    EXPECT_EQ(connected.host.messages[0],
              (std::pair<DWORD, std::u16string>{1, u"Image Reader Error: disk on fire"}));
    EXPECT_EQ(connected.host.CallsNamed("ReportMessage")[0].numbers, (std::vector<uint64_t>{1, 0}));
}
} // namespace
