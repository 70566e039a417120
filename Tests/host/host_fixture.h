// Shared by the host's tests: a small capture, BSTR helpers and short calls into the host.
#pragma once

#include "host/host.h"

#include <gtest/gtest.h>

namespace hosttest
{

// Builds captures from text and wraps the host's system calls for the tests. Attach or Create
// yields a label handle, which Read, Write and Text then take. Strings passed across are not freed
// here; HostTest compares the count of live ones around each test, so a string left over on either
// side fails it.
inline lahost::Capture MakeCapture(const std::string& text)
{
    lahost::Capture c;
    std::string error;
    // A bad text marks the test as failed but does not stop it; the capture is still returned.
    EXPECT_TRUE(lahost::ParseCaptureText(text, "fixture.csv", c, error)) << error;
    return c;
}

inline BSTR B(const char16_t* s)
{
    return SysAllocString(s);
}

// Four states; ADDR has 14 channels.
inline const char* kFourStates = "State,ADDR:14,DATA\n"
                                 "10,0001,11111111\n"
                                 "11,0002,22222222\n"
                                 "12,0003,33333333\n"
                                 "13,3FFF,44444444\n";

// Every test checks that the strings it passed across were all freed.
class HostTest : public ::testing::Test
{
protected:
    // A derived fixture that overrides SetUp must call this one, or TearDown compares with 0.
    void SetUp() override { m_bstrs = QxLiveBstrCount(); }
    void TearDown() override { EXPECT_EQ(QxLiveBstrCount(), m_bstrs) << "BSTRs left alive"; }

    static DWORD Attach(lahost::Host& h, const char16_t* name, DWORD* channels = nullptr)
    {
        LONG r = 0, boolean = 0;
        DWORD label = 0, word = 0, ch = 0;
        h.System()->AttachLabel(&r, B(name), 1, &label, &word, &ch, &boolean);
        if (channels)
            *channels = ch;
        // 0 stands for failure, so callers need no separate result.
        return r ? label : 0;
    }
    static DWORD Create(lahost::Host& h, const char16_t* name, DWORD kind)
    {
        LONG r = 0;
        DWORD label = 0;
        // Kind 2, a value label, goes with 7 and other kinds with 6, as in the add-ins' own
        // CreateLabel calls.
        h.System()->CreateLabel(&r, B(name), kind, B(u""), 1, kind == 2 ? 7 : 6, 0xFFFFFFFF, 1, &label);
        return r ? label : 0;
    }
    static LONG Read(lahost::Host& h, DWORD label, LONG offset, DWORD line, DWORD& value)
    {
        // Starting at -1 tells a call that never set its result from one that answered 0.
        LONG r = -1;
        h.System()->GetLabelValue32(&r, label, &value, offset, line);
        return r;
    }
    static LONG Write(lahost::Host& h, DWORD label, DWORD value, LONG offset, DWORD line)
    {
        LONG r = -1;
        h.System()->SetLabelValue32(&r, label, value, offset, line);
        return r;
    }
    // Unlike Write, this takes no state offset.
    static LONG Text(lahost::Host& h, DWORD label, const char16_t* text, DWORD line)
    {
        LONG r = -1;
        h.System()->SetLabelText(&r, label, B(text), line);
        return r;
    }
    static LONG AddLine(lahost::Host& h)
    {
        LONG r = -1;
        h.System()->AddLine(&r);
        return r;
    }

    static lahost::HostOptions Quiet()
    {
        lahost::HostOptions o;
        o.messageStream = nullptr;
        o.progress = lahost::HostOptions::Progress::Never;
        return o;
    }

private:
    long m_bstrs = 0;
};

} // namespace hosttest
