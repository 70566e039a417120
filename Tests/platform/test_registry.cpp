/*
 * Checks the registry calls that answer from a .reg text, which comes either from the file named
 * in QX_REGISTRY or from memory through QxRegistrySetText. A test picks its source first, then
 * opens a key, queries values and closes the key. The variable and the text are process-wide
 * state, so the Registry fixture resets both after its tests. RegistryFile runs one set of checks
 * over several encodings and both sources; the remaining tests cover faulty texts, repeated
 * sections, replaced texts and bad arguments.
 */
#include "test_support.h"

#include "platform/registry.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace
{
const WCHAR* const kServer = u"CLSID\\{8A3C1E20-5B7D-4F10-9C2E-6D4B1A0F7E31}\\InprocServer32";
const WCHAR* const kAddIn = u"SOFTWARE\\Qx\\Analysis\\MemoryBus";

std::string Fixture(const char* name)
{
    return std::string(QX_FIXTURES) + "/" + name;
}

// The last argument lets a later path replace an earlier one, which the loop over several files
// relies on.
void UseRegistry(const std::string& path)
{
    setenv("QX_REGISTRY", path.c_str(), 1);
}

// Binary mode keeps line ends and UTF-16 bytes as stored. A file that cannot be opened gives an
// empty string, which RegistryFile::SetUp rules out before it uses the bytes.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The string value, or nothing when the key or the value is missing.
std::optional<std::string> ReadString(HKEY root, const WCHAR* subKey, const WCHAR* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    // Room for 260 units and the terminator. A longer value makes the query fail, and this helper
    // then reports it as missing, so tests with long values need their own buffer.
    WCHAR buffer[261] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof buffer;
    LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    // Closed before the result is looked at, so neither return below leaves the key open.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    if (rc != ERROR_SUCCESS)
        return std::nullopt;
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size % 2, 0u);
    // The size is in bytes: "odd" takes (3 + 1) * 2 = 8, so the terminator sits at 8 / 2 - 1 = 3
    // and the text is the 3 units before it. The empty string has size 2 and its terminator at 0.
    EXPECT_EQ(buffer[size / 2 - 1], 0) << "the size counts the terminator";
    return U8(std::u16string_view(buffer, size / 2 - 1));
}

// Puts the process-wide source back after a test, whether it used a file or a text, so the next
// test starts with neither.
class Registry : public ::testing::Test
{
protected:
    void TearDown() override
    {
        unsetenv("QX_REGISTRY");
        // A null text drops the one held in memory; otherwise it would go on hiding whatever file
        // the next test names.
        QxRegistrySetText(nullptr, 0);
    }
};

// Each fixture read from its file, and given as text in memory, which the same parser reads.
struct RegistrySource
{
    const char* file;
    bool inMemory;
};

class RegistryFile : public Registry, public ::testing::WithParamInterface<RegistrySource>
{
protected:
    void SetUp() override
    {
        if (!GetParam().inMemory)
        {
            UseRegistry(Fixture(GetParam().file));
            return;
        }
        // No file at all, so that only the text can answer.
        UseRegistry(Fixture("absent.reg"));
        const std::string bytes = Bytes(Fixture(GetParam().file));
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(QxRegistrySetText(bytes.data(), bytes.size()));
    }
};

TEST_P(RegistryFile, StringsEscapesAndDefaults)
{
    struct Case
    {
        HKEY root;
        const WCHAR* key;
        // Null and the empty string both ask for the key's default value.
        const WCHAR* name;
        // nullopt stands for a missing key or value, which differs from "", a value that exists
        // and is empty.
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {HKEY_CLASSES_ROOT, u"CLSID\\{8A3C1E20-5B7D-4F10-9C2E-6D4B1A0F7E31}", nullptr,
         "Memory bus inverse assembler"},
        {HKEY_CLASSES_ROOT, kServer, u"", "C:\\Program Files\\Qx\\MemoryBus.dll"},
        {HKEY_CLASSES_ROOT, kServer, nullptr, "C:\\Program Files\\Qx\\MemoryBus.dll"},
        {HKEY_CLASSES_ROOT, kServer, u"ThreadingModel", "Apartment"},
        {HKEY_LOCAL_MACHINE, kAddIn, u"HelpFile", "C:\\Help\\Bus \"DDR\" Guide.chm"},
        {HKEY_LOCAL_MACHINE, kAddIn, u"Odd = name; with \"quotes\" and \\", "odd"},
        {HKEY_LOCAL_MACHINE, kAddIn, u"Empty", ""},
        {HKEY_LOCAL_MACHINE, kAddIn, u"Trailing", "C:\\"},
        {HKEY_LOCAL_MACHINE, kAddIn, u"Text", "Größe € 😀"},
        {HKEY_LOCAL_MACHINE, kAddIn, u"AfterBinary", "still read"},
        // Names of keys and values are case-insensitive.
        {HKEY_LOCAL_MACHINE, u"software\\QX\\analysis\\memorybus", u"HELPFILE",
         "C:\\Help\\Bus \"DDR\" Guide.chm"},
        {HKEY_CLASSES_ROOT, u"clsid\\{8a3c1e20-5b7d-4f10-9c2e-6d4b1a0f7e31}\\inprocserver32",
         u"threadingmodel", "Apartment"},
        // Missing: a value, a key without a default value, a key, a key under another root.
        {HKEY_LOCAL_MACHINE, kAddIn, u"Missing", std::nullopt},
        {HKEY_LOCAL_MACHINE, kAddIn, u"Gone", std::nullopt},
        {HKEY_LOCAL_MACHINE, kAddIn, nullptr, std::nullopt},
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Qx\\Analysis\\LocalBus", u"HelpFile", std::nullopt},
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Qx\\Old", nullptr, std::nullopt},
        {HKEY_CURRENT_USER, kAddIn, u"HelpFile", std::nullopt},
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Qx\\Analysis\\MemoryBusX", u"HelpFile", std::nullopt},
    };
    // A null name cannot be converted for the message, so it is printed as @, the mark a .reg file
    // uses for the default value.
    for (const Case& c : cases)
        EXPECT_EQ(ReadString(c.root, c.key, c.name), c.value)
            << U8(c.key) << " : " << (c.name ? U8(c.name) : "@");
}

TEST_P(RegistryFile, DwordValues)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAddIn, 0, KEY_READ, &key), ERROR_SUCCESS);
    for (const auto& [name, expected] :
         {std::pair{u"Count", 42u}, std::pair{u"Short", 42u}, std::pair{u"all", 0xFFFFFFFFu}})
    {
        DWORD value = 0;
        DWORD type = REG_NONE;
        DWORD size = sizeof value;
        ASSERT_EQ(RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, REG_DWORD);
        EXPECT_EQ(size, 4u);
        EXPECT_EQ(value, expected);
    }
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_P(RegistryFile, SizesAndMoreData)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAddIn, 0, KEY_READ, &key), ERROR_SUCCESS);
    // The text has 27 units, so with the terminator the query needs 28 * 2 = 56 bytes.
    const DWORD needed =
        static_cast<DWORD>((std::char_traits<WCHAR>::length(u"C:\\Help\\Bus \"DDR\" Guide.chm") + 1) * 2);

    DWORD type = REG_NONE;
    DWORD size = 0;
    // Without a buffer the call still succeeds and only reports size and type, so a caller can
    // learn how much to allocate.
    EXPECT_EQ(RegQueryValueExW(key, u"HelpFile", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, needed);
    EXPECT_EQ(type, REG_SZ);

    WCHAR small[4] = {u'#', u'#', u'#', u'#'};
    // 8 bytes are too few for 56: the call fails, yet size comes back as 56 rather than 8.
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(key, u"HelpFile", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, needed);

    // 56 bytes fit exactly, although the array is larger, which tests the limit itself; size has
    // to be set again because each call overwrites it.
    size = needed;
    WCHAR exact[64];
    EXPECT_EQ(RegQueryValueExW(key, u"HelpFile", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(U8(exact), "C:\\Help\\Bus \"DDR\" Guide.chm");
    EXPECT_EQ(RegQueryValueExW(key, u"HelpFile", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_P(RegistryFile, ParentsAndRelativeOpens)
{
    HKEY clsid = nullptr;
    // A key that only has subkeys listed still exists.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ, &clsid), ERROR_SUCCESS);
    HKEY server = nullptr;
    ASSERT_EQ(
        RegOpenKeyExW(clsid, u"{8A3C1E20-5B7D-4F10-9C2E-6D4B1A0F7E31}\\InprocServer32", 0, KEY_READ, &server),
        ERROR_SUCCESS);
    WCHAR buffer[64];
    DWORD size = sizeof buffer;
    EXPECT_EQ(
        RegQueryValueExW(server, u"ThreadingModel", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(U8(buffer), "Apartment");
    HKEY none = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExW(clsid, u"{00000000-0000-0000-0000-000000000000}", 0, KEY_READ, &none),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(server), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(clsid), ERROR_SUCCESS);
}

// Runs the RegistryFile tests six times: four files read through the variable, and two of them
// again as text in memory.
INSTANTIATE_TEST_SUITE_P(Encodings, RegistryFile,
                         ::testing::Values(RegistrySource{"registry-utf8.reg", false},
                                           RegistrySource{"registry-utf8-crlf.reg", false},
                                           RegistrySource{"registry-utf16.reg", false},
                                           RegistrySource{"registry-utf16-lf.reg", false},
                                           RegistrySource{"registry-utf8.reg", true},
                                           RegistrySource{"registry-utf16.reg", true}),
                         [](const auto& info)
                         {
                             // Test names may hold only letters, digits and underscores and must
                             // differ: registry-utf8.reg becomes registry_utf8 from the file and
                             // registry_utf8_text from memory.
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return info.param.inMemory ? name + "_text" : name;
                         });

TEST_F(Registry, LastLineWithoutNewline)
{
    UseRegistry(Fixture("no-final-newline.reg"));
    // The value stands on a line that ends with the file itself, and must not be dropped for want
    // of a newline.
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, u"Software\\Qx", u"Last"), "end");
}

TEST_F(Registry, NoFileMeansNoKeys)
{
    unsetenv("QX_REGISTRY");
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // A variable that is set but empty counts as no file, just like one that is unset.
    UseRegistry("");
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

// A file that cannot be read whole says why on stderr and yields no keys at all, not the part
// before the fault.
TEST_F(Registry, UnreadableFilesSayWhy)
{
    struct Case
    {
        std::string file;
        // Complete stderr output: the path, then the line number when the fault is in the text; a
        // file that cannot be opened has no line.
        std::string message;
    };
    const Case cases[] = {
        {Fixture("malformed.reg"),
         "registry: " + Fixture("malformed.reg") + ":5: expected = after the value name\n"},
        {Fixture("no-header.reg"), "registry: " + Fixture("no-header.reg") +
                                       ":1: missing header \"Windows Registry Editor Version 5.00\"\n"},
        {Fixture("bad-dword.reg"), "registry: " + Fixture("bad-dword.reg") + ":5: malformed dword value\n"},
        {Fixture("absent.reg"), "registry: " + Fixture("absent.reg") + ": cannot open the file\n"},
    };
    for (const Case& c : cases)
    {
        // Naming a new path is enough: the next open reads it and writes the message, so capture
        // has to begin before that call.
        UseRegistry(c.file);
        HKEY key = reinterpret_cast<HKEY>(1);
        ::testing::internal::CaptureStderr();
        LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAddIn, 0, KEY_READ, &key);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND) << c.file;
    }
}

// A text that does not parse says where, quietly, and leaves no keys; clearing it goes back to the file.
TEST_F(Registry, TextStandsInForTheFile)
{
    // This file does hold kAddIn, so not finding the key below proves that a faulty text hides the
    // file instead of falling back to it.
    UseRegistry(Fixture("registry-utf8.reg"));
    struct Case
    {
        const char* fixture;
        // The same wording as for a file, but without the prefix and path, since a text has no
        // name.
        std::string error;
    };
    const Case cases[] = {
        {"malformed.reg", "5: expected = after the value name"},
        {"no-header.reg", "1: missing header \"Windows Registry Editor Version 5.00\""},
        {"bad-dword.reg", "5: malformed dword value"},
    };
    for (const Case& c : cases)
    {
        const std::string bytes = Bytes(Fixture(c.fixture));
        std::string error;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(QxRegistrySetText(bytes.data(), bytes.size(), &error)) << c.fixture;
        HKEY key = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAddIn, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(error, c.error) << c.fixture;
    }
    const std::string other =
        "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Qx]\n\"Last\"=\"text\"\n";
    ASSERT_TRUE(QxRegistrySetText(other.data(), other.size()));
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, u"Software\\Qx", u"Last"), "text");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kAddIn, u"HelpFile"), std::nullopt);
    QxRegistrySetText(nullptr, 0);
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kAddIn, u"HelpFile"), "C:\\Help\\Bus \"DDR\" Guide.chm");
}

// A key given in two sections is one key whose later values win; names and values of any
// length; an open key answers from the text it was opened on, even after another replaces it.
TEST_F(Registry, KeysGivenTwiceLongNamesAndOpenKeys)
{
    const std::string longName(100, 'n');
    std::string longValue;
    // Each round adds 6 UTF-16 units, so the value has 360 and would not fit ReadString's 261;
    // that is why the loop below queries with a larger buffer.
    for (int i = 0; i < 60; ++i)
        longValue += "v\\\"\u00e9\xF0\x9F\x98\x80";
    std::string expected;
    for (int i = 0; i < 60; ++i)
        expected += "v\\\"\u00e9\xF0\x9F\x98\x80";
    // In the file a backslash and a quote are escaped.
    std::string escaped;
    // Going byte by byte is enough, because the bytes of longer UTF-8 sequences are 0x80 and above
    // and cannot be mistaken for a backslash or a quote. The start of a round, v\", becomes v\\\"
    // in the file.
    for (char ch : longValue)
    {
        if (ch == '\\' || ch == '"')
            escaped += '\\';
        escaped += ch;
    }
    // Two sections name the same key in different case, with the section of a subkey between them.
    // So A ends as "second", while B keeps "only first".
    const std::string text = "Windows Registry Editor Version 5.00\n"
                             "[HKEY_CURRENT_USER\\Software\\Qx]\n"
                             "\"A\"=\"first\"\n"
                             "\"B\"=\"only first\"\n"
                             "[HKEY_CURRENT_USER\\Software\\Qx\\Sub]\n"
                             "[HKEY_CURRENT_USER\\software\\qx]\n"
                             "\"a\"=\"second\"\n"
                             "\"" +
                             longName + "\"=\"" + escaped + "\"\n";
    ASSERT_TRUE(QxRegistrySetText(text.data(), text.size()));
    const std::u16string upperLong(longName.size(), u'N');
    struct Case
    {
        const WCHAR* name;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {u"A", "second"}, {u"b", "only first"}, {upperLong.c_str(), expected}, {u"C", std::nullopt}};
    for (const Case& c : cases)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Qx", 0, KEY_READ, &key), ERROR_SUCCESS);
        std::vector<WCHAR> buffer(1024);
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(WCHAR));
        const LONG rc =
            RegQueryValueExW(key, c.name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size);
        EXPECT_EQ(rc == ERROR_SUCCESS ? std::optional(U8(std::u16string_view(buffer.data(), size / 2 - 1)))
                                      : std::nullopt,
                  c.value)
            << U8(c.name);
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
    // Opened while the first text is in place; the text set next has no Software\Qx at all, so a
    // fresh open fails while this key still answers.
    HKEY kept = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Qx", 0, KEY_READ, &kept), ERROR_SUCCESS);
    const std::string other = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Other]\n";
    ASSERT_TRUE(QxRegistrySetText(other.data(), other.size()));
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, u"Software\\Qx", u"A"), std::nullopt);
    WCHAR buffer[16] = {};
    DWORD size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExW(kept, u"A", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(U8(buffer), "second");
    EXPECT_EQ(RegCloseKey(kept), ERROR_SUCCESS);
}

TEST_F(Registry, BadHandlesAndArguments)
{
    UseRegistry(Fixture("registry-utf8.reg"));
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAddIn, 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(nullptr, kAddIn, 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
    DWORD size = 0;
    // A root serves as the start of an open, but it can be neither queried nor closed like a key
    // that RegOpenKeyExW handed out.
    EXPECT_EQ(RegQueryValueExW(HKEY_LOCAL_MACHINE, u"x", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(nullptr, u"x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
}
} // namespace
