/*
 * Checks the wide-character runtime functions on 16-bit WCHAR: number parsing, swscanf, swprintf,
 * string search and comparison, and file access. The parsers for long are held to 32-bit limits
 * whatever the width of the host's own long. Table-driven tests compare the result together with
 * its side effects, such as the end pointer, errno or a target that must stay as it was. WideFiles
 * gives the file test a temporary directory and afterwards deletes the files the test has listed,
 * then the directory.
 */
#include "test_support.h"

#include "platform/wcrt.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct ToULong
{
    const WCHAR* text;
    int base;
    uint32_t value;
    int end; // characters consumed
    bool range;
};

TEST(Wcstoul, WindowsThirtyTwoBitRules)
{
    // A minus sign negates within 32 bits, so -1 gives 0xFFFFFFFF and -4294967295 gives 1, without
    // a range error; only a magnitude past 4294967295 gives one, and its digits are still all
    // consumed. A prefix needs a digit after it: 0x consumes just the 0. Base 0 reads 019 as
    // octal, which stops before the 9. Bases 1 and 37 consume nothing.
    const ToULong cases[] = {
        {u"0", 10, 0, 1, false},
        {u"4294967295", 10, 0xFFFFFFFFu, 10, false},
        {u"4294967296", 10, 0xFFFFFFFFu, 10, true},
        {u"99999999999999999999999", 10, 0xFFFFFFFFu, 23, true},
        {u"-1", 10, 0xFFFFFFFFu, 2, false},
        {u"-4294967295", 10, 1, 11, false},
        {u"-4294967296", 10, 0xFFFFFFFFu, 11, true},
        {u"  +12x", 10, 12, 5, false},
        {u"\t\n7", 10, 7, 3, false},
        {u"ffffffff", 16, 0xFFFFFFFFu, 8, false},
        {u"100000000", 16, 0xFFFFFFFFu, 9, true},
        {u"0x1A", 16, 26, 4, false},
        {u"0X1a", 0, 26, 4, false},
        {u"0x", 16, 0, 1, false},
        {u"0xg", 0, 0, 1, false},
        {u"017", 0, 15, 3, false},
        {u"019", 0, 1, 2, false},
        {u"29", 0, 29, 2, false},
        {u"11111111111111111111111111111111", 2, 0xFFFFFFFFu, 32, false},
        {u"z", 36, 35, 1, false},
        {u"Zz", 36, 35 * 36 + 35, 2, false},
        {u"12", 1, 0, 0, false},
        {u"12", 37, 0, 0, false},
        {u"", 10, 0, 0, false},
        {u"   ", 10, 0, 0, false},
        {u"-", 10, 0, 0, false},
        {u"+x", 10, 0, 0, false},
    };
    for (const ToULong& c : cases)
    {
        WCHAR* end = nullptr;
        // A successful call need not clear errno, so a leftover ERANGE from one case would spoil
        // the next.
        errno = 0;
        EXPECT_EQ(wcstoul(c.text, &end, c.base), c.value) << U8(c.text) << " base " << c.base;
        EXPECT_EQ(end - c.text, c.end) << U8(c.text) << " base " << c.base;
        EXPECT_EQ(errno == ERANGE, c.range) << U8(c.text) << " base " << c.base;
    }
}

struct ToLong
{
    const WCHAR* text;
    int base;
    int32_t value;
    int end;
    bool range;
};

TEST(Wcstol, SaturatesAtThirtyTwoBits)
{
    // The limits differ from wcstoul: 4294967295 stops at INT32_MAX with a range error instead of
    // wrapping to -1. The negative side reaches one further, so -0x80000000 fits while 0x80000000
    // does not.
    const ToLong cases[] = {
        {u"2147483647", 10, INT32_MAX, 10, false},
        {u"2147483648", 10, INT32_MAX, 10, true},
        {u"4294967295", 10, INT32_MAX, 10, true},
        {u"99999999999999999999", 10, INT32_MAX, 20, true},
        {u"-2147483648", 10, INT32_MIN, 11, false},
        {u"-2147483649", 10, INT32_MIN, 11, true},
        {u"-99999999999999999999", 10, INT32_MIN, 21, true},
        {u"-1", 10, -1, 2, false},
        {u"0x7fffffff", 16, INT32_MAX, 10, false},
        {u"0x80000000", 0, INT32_MAX, 10, true},
        {u"-0x80000000", 0, INT32_MIN, 11, false},
        {u"  -0x10", 0, -16, 7, false},
        {u"12abc", 10, 12, 2, false},
        {u"-017", 0, -15, 4, false},
        {u"abc", 10, 0, 0, false},
    };
    for (const ToLong& c : cases)
    {
        WCHAR* end = nullptr;
        errno = 0;
        EXPECT_EQ(wcstol(c.text, &end, c.base), c.value) << U8(c.text);
        EXPECT_EQ(end - c.text, c.end) << U8(c.text);
        EXPECT_EQ(errno == ERANGE, c.range) << U8(c.text);
    }
    EXPECT_EQ(wcstol(u"5", nullptr, 10), 5); // no end pointer wanted
}

TEST(Wtoi, DecimalOnlyAndSaturating)
{
    // Prefixes mean nothing here: 0x10 stops at the x and gives 0, and 010 is 10, not 8. Text
    // without digits gives 0, and values out of range stop at the limits of int.
    const std::pair<const WCHAR*, int> cases[] = {
        {u"42", 42},
        {u" -17xyz", -17},
        {u"+3", 3},
        {u"", 0},
        {u"abc", 0},
        {u"0x10", 0},
        {u"010", 10},
        {u"99999999999", INT_MAX},
        {u"-99999999999", INT_MIN},
        {u"2147483647", INT_MAX},
        {u"-2147483648", INT_MIN},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(_wtoi(text), value) << U8(text);
    EXPECT_EQ(_wtoi64(u"-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(_wtoi64(u"99999999999999999999"), INT64_MAX);
    EXPECT_EQ(_wtoi64(u" 4294967296"), 4294967296ll);
}

// Put into the target before a scan, so that a case expecting it shows that nothing was stored.
constexpr uint32_t kUntouched = 0xDEADBEEF;

struct Scan32
{
    const WCHAR* input;
    const WCHAR* format;
    // Number of values stored, or -1 when the input ends before the first conversion.
    int result;
    // Bit pattern, so that one table serves signed and unsigned conversions: -0x10 is expected as
    // 0xFFFFFFF0.
    uint32_t value;
};

TEST(Swscanf, ThirtyTwoBitConversions)
{
    // Running out and not matching differ: against id=%d, the input id gives -1 because it ends
    // too soon, while id:9 gives 0. A blank in the format matches a run of blanks or none, so a5
    // fits "a %d". With %*d the value is read but neither stored nor counted, and %3d takes 123
    // from 12345.
    const Scan32 cases[] = {
        // Nothing to read before the first conversion is EOF, not 0.
        {u"", u"%x", -1, kUntouched},
        {u"   ", u"%x", -1, kUntouched},
        {u"\t\r\n", u"%d", -1, kUntouched},
        {u"zz", u"%x", 0, kUntouched},
        {u"-", u"%d", 0, kUntouched},
        {u"1f", u"%x", 1, 0x1F},
        {u"0x1F", u"%x", 1, 0x1F},
        {u"0X1f", u"%X", 1, 0x1F},
        {u"DEADbeef", u"%X", 1, 0xDEADBEEF},
        // Too many digits keep the low 32 bits.
        {u"123456789", u"%X", 1, 0x23456789},
        {u"4294967296", u"%u", 1, 0},
        {u"-1", u"%u", 1, 0xFFFFFFFF},
        {u"-1", u"%x", 1, 0xFFFFFFFF},
        {u"-2147483648", u"%d", 1, 0x80000000},
        {u"  42abc", u"%d", 1, 42},
        {u"+7", u"%d", 1, 7},
        {u"12345", u"%3d", 1, 123},
        {u"777", u"%o", 1, 511},
        {u"8", u"%o", 0, kUntouched},
        {u"017", u"%i", 1, 15},
        {u"0x1f", u"%i", 1, 31},
        {u"-0x10", u"%i", 1, 0xFFFFFFF0},
        {u"29", u"%i", 1, 29},
        {u"42", u"%ld", 1, 42},
        {u"id=9", u"id=%d", 1, 9},
        {u"id:9", u"id=%d", 0, kUntouched},
        {u"", u"id=%d", -1, kUntouched},
        {u"id", u"id=%d", -1, kUntouched},
        {u"id=", u"id=%d", -1, kUntouched},
        {u"50%", u"%d%%", 1, 50},
        {u"%5", u"%%%d", 1, 5},
        {u"a5", u"a %d", 1, 5},
        {u"a   5", u"a %d", 1, 5},
        {u"1 2", u"%*d %d", 1, 2},
    };
    for (const Scan32& c : cases)
    {
        uint32_t value = kUntouched;
        EXPECT_EQ(swscanf(c.input, c.format, &value), c.result) << U8(c.input) << " with " << U8(c.format);
        EXPECT_EQ(value, c.value) << U8(c.input) << " with " << U8(c.format);
    }
}

struct Scan64
{
    const WCHAR* input;
    const WCHAR* format;
    int result;
    uint64_t value;
};

TEST(Swscanf, SixtyFourBitConversions)
{
    // 10000000000000001 has 17 hex digits; the leading one falls off past 64 bits and 1 remains.
    const Scan64 cases[] = {
        {u"FFFFFFFFFFFFFFFF", u"%I64x", 1, UINT64_MAX},
        {u"123456789abcdef0", u"%I64x", 1, 0x123456789abcdef0ull},
        {u"0x100000000", u"%I64x", 1, 0x100000000ull},
        {u"10000000000000001", u"%I64x", 1, 1},
        {u"18446744073709551615", u"%I64u", 1, UINT64_MAX},
        {u"-9223372036854775808", u"%I64d", 1, 0x8000000000000000ull},
        {u"1777777777777777777777", u"%I64o", 1, UINT64_MAX},
        {u"4294967296", u"%lld", 1, 4294967296ull},
        {u"", u"%I64x", -1, kUntouched},
        {u"  ", u"%I64d", -1, kUntouched},
        {u"g", u"%I64x", 0, kUntouched},
    };
    for (const Scan64& c : cases)
    {
        uint64_t value = kUntouched;
        EXPECT_EQ(swscanf(c.input, c.format, &value), c.result) << U8(c.input) << " with " << U8(c.format);
        EXPECT_EQ(value, c.value) << U8(c.input) << " with " << U8(c.format);
    }
    int64_t s = 0;
    EXPECT_EQ(swscanf(u"-5", u"%I64d", &s), 1);
    EXPECT_EQ(s, -5);
}

TEST(Swscanf, SeveralFieldsAndCharacters)
{
    int32_t a = 0, b = 0;
    EXPECT_EQ(swscanf(u"3:4", u"%d:%d", &a, &b), 2);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    // Reset so that the mismatch at the minus sign is seen to leave b alone, with only a counted.
    b = 99;
    EXPECT_EQ(swscanf(u"3-4", u"%d:%d", &a, &b), 1);
    EXPECT_EQ(b, 99);
    // Input that runs out after the first conversion counts what was assigned.
    EXPECT_EQ(swscanf(u"5", u"%d:%d", &a, &b), 1);
    EXPECT_EQ(swscanf(u"5:", u"%d:%d", &a, &b), 1);

    WCHAR ch = 0;
    uint32_t x = 0;
    EXPECT_EQ(swscanf(u"h1A", u"%c%x", &ch, &x), 2);
    EXPECT_EQ(ch, u'h');
    EXPECT_EQ(x, 0x1Au);
    EXPECT_EQ(swscanf(u" q", u"%c", &ch), 1); // %c does not skip blanks
    EXPECT_EQ(ch, u' ');
    EXPECT_EQ(swscanf(u"", u"%c", &ch), -1);

    // The h makes the target 16 bits wide: 0x12345 keeps its low half, 0x2345.
    int16_t h = 0;
    EXPECT_EQ(swscanf(u"12345", u"%hx", &h), 1);
    EXPECT_EQ(static_cast<uint16_t>(h), 0x2345);
}

struct ScanMismatch
{
    const char* format;
    // Wrapped in a function so that the scan runs only inside EXPECT_DEATH; run in the test
    // process itself it would end the whole test program.
    std::function<void()> call;
};

TEST(SwscanfDeathTest, MismatchIsAClearFailure)
{
    // In this style the child process starts the test binary afresh rather than going on from a
    // fork, which holds up when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The targets are wrong in width, both ways (%d with 64 bits, %I64x with 32), in kind (%d with
    // a WCHAR) or in number (two fields, one target). %s and a lone % are refused too.
    const ScanMismatch cases[] = {
        {"%d",
         []
         {
             int64_t v;
             swscanf(u"1", u"%d", &v);
         }},
        {"%x",
         []
         {
             uint64_t v;
             swscanf(u"1", u"%x", &v);
         }},
        {"%I64x",
         []
         {
             uint32_t v;
             swscanf(u"1", u"%I64x", &v);
         }},
        {"%hd",
         []
         {
             int32_t v;
             swscanf(u"1", u"%hd", &v);
         }},
        {"%c",
         []
         {
             int32_t v;
             swscanf(u"1", u"%c", &v);
         }},
        {"%d",
         []
         {
             WCHAR v;
             swscanf(u"1", u"%d", &v);
         }},
        {"%d %d",
         []
         {
             int32_t v;
             swscanf(u"1 2", u"%d %d", &v);
         }},
        {"%s",
         []
         {
             WCHAR v;
             swscanf(u"1", u"%s", &v);
         }},
        {"%",
         []
         {
             int32_t v;
             swscanf(u"1", u"%", &v);
         }},
    };
    for (const ScanMismatch& c : cases)
        EXPECT_DEATH(c.call(), "fatal: scan format \"" + Literal(c.format) + "\" does not match its targets")
            << c.format;
}

TEST(Swprintf, TruncatesToTheCount)
{
    struct Case
    {
        size_t count;
        int value;
        int result;
        const char* text;
    };
    // The count includes the terminator: 1234567 needs 8 and fits, 12345678 needs 9, so -1 comes
    // back and the first 7 digits stay, terminated. With a count of 1 there is room for the
    // terminator alone.
    const Case cases[] = {
        {8, 1234567, 7, "1234567"}, {8, 12345678, -1, "1234567"}, {2, 42, -1, "4"}, {1, 42, -1, ""},
        {3, 42, 2, "42"},
    };
    for (const Case& c : cases)
    {
        WCHAR buffer[12];
        // The buffer is longer than the largest count, so buffer[c.count] exists and still has to
        // be # after the call.
        std::char_traits<WCHAR>::assign(buffer, 12, u'#');
        EXPECT_EQ(swprintf(buffer, c.count, u"%d", c.value), c.result) << c.count << " " << c.value;
        EXPECT_EQ(U8(buffer), c.text) << c.count << " " << c.value;
        EXPECT_EQ(buffer[c.count], u'#') << "wrote past the count";
    }
    // With a count of 0 not even a terminator may be written.
    WCHAR untouched[2] = {u'#', u'#'};
    EXPECT_EQ(swprintf(untouched, 0, u"%d", 1), -1);
    EXPECT_EQ(untouched[0], u'#');
    WCHAR buffer[32];
    EXPECT_EQ(swprintf(buffer, 32, u"%s=%04X", u"reg", 0xABu), 8);
    EXPECT_EQ(U8(buffer), "reg=00AB");
}

TEST(WideStrings, SearchAndCompare)
{
    const WCHAR* text = u"DDR::bus";
    EXPECT_EQ(wcschr(text, u':'), text + 3);
    EXPECT_EQ(wcschr(text, u'\0'), text + 8);
    EXPECT_EQ(wcschr(text, u'x'), nullptr);
    EXPECT_EQ(wcsrchr(text, u':'), text + 4);
    EXPECT_EQ(wcsstr(text, u"::"), text + 3);
    EXPECT_EQ(wcsstr(text, u""), text);
    // bus matches at the end, but the search has to stop at the terminator instead of reading on
    // for the exclamation mark.
    EXPECT_EQ(wcsstr(text, u"bus!"), nullptr);
    EXPECT_EQ(wcsncmp(u"abcd", u"abce", 3), 0);
    EXPECT_LT(wcsncmp(u"abcd", u"abce", 4), 0);
    EXPECT_EQ(wcsncmp(u"ab", u"ab", 10), 0);
    // UTF-16 code units compare unsigned.
    EXPECT_GT(wcscmp(u"\xFFFF", u"a"), 0);
    EXPECT_EQ(_wcsicmp(u"HelpFile", u"HELPFILE"), 0);
    EXPECT_EQ(towupper(u'a'), u'A');
    EXPECT_EQ(towupper(u'é'), u'É');
    // The division sign sits among the small letters of Latin-1 but has no capital; taking off
    // 0x20 as for é would turn it into the multiplication sign.
    EXPECT_EQ(towupper(u'÷'), u'÷');
    EXPECT_EQ(towupper(u'1'), u'1');
    EXPECT_EQ(towlower(u'Ö'), u'ö');
}

class WideFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qxplatXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        for (const std::string& f : m_made)
            unlink(f.c_str());
        rmdir(m_dir.c_str());
    }
    std::string m_dir;
    // Files to delete in TearDown; a test adds what it creates, as the directory can be removed
    // only once it is empty.
    std::vector<std::string> m_made;
};

TEST_F(WideFiles, NonAsciiPathRoundTrip)
{
    const std::string name = m_dir + "/Größe-€-😀.txt";
    // Listed before the file exists, so that it is deleted even if a failed ASSERT ends the test
    // early.
    m_made.push_back(name);
    const std::u16string path = Utf8ToUtf16(name);

    FILE* f = _wfopen(path.c_str(), u"wt");
    ASSERT_NE(f, nullptr);
    std::fputs("bus", f);
    std::fclose(f);

    // The name on disk is the UTF-8 form of the UTF-16 path.
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 3);

    f = _wfopen(path.c_str(), u"rb");
    ASSERT_NE(f, nullptr);
    // Zeroed and larger than the file, so the 3 bytes read are followed by a terminator for
    // EXPECT_STREQ.
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, f), 3u);
    std::fclose(f);
    EXPECT_STREQ(text, "bus");

    EXPECT_EQ(_waccess(path.c_str(), 0), 0);
    EXPECT_EQ(_waccess(path.c_str(), 4), 0);
    struct _stat64i32 ws;
    ASSERT_EQ(_wstat64i32(path.c_str(), &ws), 0);
    EXPECT_EQ(ws.st_size, 3);
    EXPECT_EQ(ws.st_mode & _S_IFMT, _S_IFREG);
    ASSERT_EQ(_wstat64i32(Utf8ToUtf16(m_dir).c_str(), &ws), 0);
    EXPECT_EQ(ws.st_mode & _S_IFMT, _S_IFDIR);

    const std::u16string missing = Utf8ToUtf16(m_dir + "/nicht-da-ö.txt");
    EXPECT_EQ(_wfopen(missing.c_str(), u"r"), nullptr);
    EXPECT_EQ(_waccess(missing.c_str(), 0), -1);
    EXPECT_EQ(_wstat64i32(missing.c_str(), &ws), -1);
}
} // namespace
