#include "test_support.h"

#include "platform/oleauto.h"
#include "platform/wcrt.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
TEST(Bstr, LengthsAndLayout)
{
    const long before = QxLiveBstrCount();
    BSTR b = SysAllocString(u"DDR");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(SysStringByteLen(b), 6u);
    EXPECT_EQ(b[3], 0);
    // The host reads the byte length just before the characters, as on Windows.
    uint32_t prefix;
    std::memcpy(&prefix, reinterpret_cast<const char*>(b) - 4, 4);
    EXPECT_EQ(prefix, 6u);
    EXPECT_EQ(QxLiveBstrCount(), before + 1);
    SysFreeString(b);
    EXPECT_EQ(QxLiveBstrCount(), before);
}

TEST(Bstr, EmbeddedNulsKeepTheirLength)
{
    const long before = QxLiveBstrCount();
    const WCHAR text[] = {u'a', 0, u'b', 0, u'c'};
    BSTR b = SysAllocStringLen(text, 5);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 5u);
    EXPECT_EQ(wcslen(b), 1u);
    EXPECT_EQ(std::u16string(b, 5), std::u16string(text, 5));
    EXPECT_EQ(b[5], 0);

    // A CString with NULs inside hands all of them over.
    CString s(text, 5);
    BSTR c = s.AllocSysString();
    EXPECT_EQ(SysStringLen(c), 5u);
    EXPECT_EQ(std::u16string(c, 5), std::u16string(text, 5));

    // A prefix of a longer text, and a zero-filled buffer from no text.
    BSTR d = SysAllocStringLen(u"abcdef", 2);
    EXPECT_EQ(SysStringLen(d), 2u);
    EXPECT_EQ(U8(d), "ab");
    BSTR e = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(SysStringLen(e), 3u);
    EXPECT_EQ(e[3], 0);

    EXPECT_EQ(QxLiveBstrCount(), before + 4);
    for (BSTR x : {b, c, d, e})
        SysFreeString(x);
    EXPECT_EQ(QxLiveBstrCount(), before);
}

TEST(Bstr, EmptyAndNull)
{
    const long before = QxLiveBstrCount();
    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_EQ(empty[0], 0);
    BSTR fromEmptyCString = CString().AllocSysString();
    ASSERT_NE(fromEmptyCString, nullptr);
    EXPECT_EQ(SysStringLen(fromEmptyCString), 0u);
    EXPECT_EQ(QxLiveBstrCount(), before + 2);
    SysFreeString(empty);
    SysFreeString(fromEmptyCString);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);
    EXPECT_EQ(QxLiveBstrCount(), before);
}

// Freed strings are kept for reuse: a string made in a block another one used shows nothing of it.
TEST(Bstr, ReusedBlocksHoldOnlyTheNewString)
{
    const long before = QxLiveBstrCount();
    const std::u16string longText(400, u'#');
    for (UINT length : {0u, 1u, 11u, 39u})
    {
        SysFreeString(SysAllocStringLen(longText.data(), 40));
        BSTR zeroed = SysAllocStringLen(nullptr, length);
        ASSERT_NE(zeroed, nullptr);
        EXPECT_EQ(SysStringByteLen(zeroed), 2 * length);
        EXPECT_EQ(std::u16string(zeroed, length + 1), std::u16string(length + 1, u'\0')) << length;
        SysFreeString(zeroed);

        SysFreeString(SysAllocStringLen(longText.data(), 40));
        BSTR copied = SysAllocStringLen(u"abcdefghijklmnopqrstuvwxyz0123456789ABCD", length);
        EXPECT_EQ(SysStringLen(copied), length);
        EXPECT_EQ(copied[length], 0) << length;
        EXPECT_EQ(std::u16string(copied, length),
                  std::u16string(u"abcdefghijklmnopqrstuvwxyz0123456789ABCD", length));
        SysFreeString(copied);
    }
    // More strings alive at once than are kept, of several sizes, long ones too.
    std::vector<BSTR> many;
    for (UINT i = 0; i < 64; ++i)
        many.push_back(SysAllocStringLen(longText.data(), i * 37 % 400));
    EXPECT_EQ(QxLiveBstrCount(), before + 64);
    for (BSTR b : many)
        SysFreeString(b);
    for (UINT i = 0; i < 64; ++i)
    {
        many[i] = SysAllocStringLen(longText.data(), i * 11 % 400);
        EXPECT_EQ(SysStringLen(many[i]), i * 11 % 400);
    }
    for (BSTR b : many)
        SysFreeString(b);
    EXPECT_EQ(QxLiveBstrCount(), before);
}

// Host and add-ins allocate and free on their own threads; the count must not drift.
TEST(Bstr, LiveCountIsExactAcrossThreads)
{
    const long before = QxLiveBstrCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            []
            {
                for (int i = 0; i < 20000; ++i)
                    SysFreeString(SysAllocString(u"x"));
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(QxLiveBstrCount(), before);
}
// Each thread keeps its own share of the count: strings made on a thread that has since ended, and
// freed on another, still count once.
TEST(Bstr, LiveCountFollowsStringsPastTheirThread)
{
    const long before = QxLiveBstrCount();
    std::vector<BSTR> made(8, nullptr);
    std::thread maker(
        [&]
        {
            for (BSTR& b : made)
                b = SysAllocString(u"made on a thread that ends");
            SysFreeString(SysAllocString(u"and one freed there"));
        });
    maker.join();
    EXPECT_EQ(QxLiveBstrCount(), before + 8) << "the ended thread's strings are alive";
    std::thread freer(
        [&]
        {
            for (size_t i = 0; i < made.size() / 2; ++i)
                SysFreeString(made[i]);
            EXPECT_EQ(QxLiveBstrCount(), before + 4) << "seen from the freeing thread";
        });
    freer.join();
    EXPECT_EQ(QxLiveBstrCount(), before + 4);
    for (size_t i = made.size() / 2; i < made.size(); ++i)
        SysFreeString(made[i]);
    EXPECT_EQ(QxLiveBstrCount(), before);
}

// A buffer keeps the text and is zeros past it, however far it grows: ReleaseBuffer() finds the
// text's end at the first zero.
TEST(CStringBuffer, GrowsWithTextKeptAndZerosAfter)
{
    const struct
    {
        int text, minLength;
    } cases[] = {{0, 1}, {3, 255}, {3, 256}, {3, 257}, {0, 512}, {10, 600}, {600, 100}, {5, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.text << " then " << c.minLength);
        std::u16string text;
        for (int i = 0; i < c.text; ++i)
            text += static_cast<char16_t>(u'a' + i % 26);
        CString s(text);
        WCHAR* buffer = s.GetBuffer(c.minLength);
        const int length = std::max(c.text, c.minLength);
        ASSERT_EQ(s.GetLength(), length);
        EXPECT_EQ(std::u16string(buffer, static_cast<size_t>(c.text)), text);
        for (int i = c.text; i <= length; ++i)
            ASSERT_EQ(buffer[i], 0) << "at " << i;
        s.ReleaseBuffer();
        EXPECT_EQ(U8(s.View()), U8(text));
        // Written in place, cut to what was written.
        buffer = s.GetBuffer(c.minLength);
        buffer[0] = u'Z';
        s.ReleaseBuffer(1);
        EXPECT_EQ(U8(s.View()), "Z");
    }
}
} // namespace
