/*
 * Checks module-state switching, the wait-cursor counters, file status and the record of help
 * calls in the platform layer. The state tests compare the process's state with this module's own,
 * enter scopes whose guards make another state current, and look again once those scopes have
 * ended. Running totals may already be above zero when a test starts, so they are compared by
 * difference, and the help record is cleared first. FileStatus gives its test a temporary
 * directory with one file in it and removes both afterwards.
 */
#include "test_support.h"

#include "platform/afx.h"
#include "platform/htmlhelp.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
TEST(ModuleState, GuardSwitchesAndRestores)
{
    AFX_MODULE_STATE* app = AfxGetAppModuleState();
    AFX_MODULE_STATE* mine = AfxGetStaticModuleState();
    ASSERT_NE(app, mine);
    EXPECT_EQ(AfxGetModuleState(), app);
    // Earlier tests on this thread may have switched already, so only the difference from here on
    // means something.
    const unsigned long before = QxModuleStateSwitchCount();
    {
        AFX_MANAGE_STATE(mine);
        EXPECT_EQ(AfxGetModuleState(), mine);
        EXPECT_EQ(QxModuleStateSwitchCount(), before + 1);
    }
    EXPECT_EQ(AfxGetModuleState(), app);
    // Leaving the guard puts the old state back without counting, so the total stays one above the
    // start.
    EXPECT_EQ(QxModuleStateSwitchCount(), before + 1);
}

TEST(ModuleState, NestedGuardsUnwindInOrder)
{
    AFX_MODULE_STATE* app = AfxGetAppModuleState();
    AFX_MODULE_STATE* mine = AfxGetStaticModuleState();
    AFX_MODULE_STATE other{"other", nullptr};
    const unsigned long before = QxModuleStateSwitchCount();
    {
        AFX_MANAGE_STATE(mine);
        {
            AFX_MAINTAIN_STATE2 inner(&other);
            EXPECT_EQ(AfxGetModuleState(), &other);
            {
                // Re-entering the same module still counts as an entry.
                AFX_MAINTAIN_STATE2 again(mine);
                EXPECT_EQ(AfxGetModuleState(), mine);
            }
            EXPECT_EQ(AfxGetModuleState(), &other);
        }
        EXPECT_EQ(AfxGetModuleState(), mine);
    }
    EXPECT_EQ(AfxGetModuleState(), app);
    // Three entries count here: mine, other, then mine again; the three returns on the way out add
    // nothing.
    EXPECT_EQ(QxModuleStateSwitchCount(), before + 3);
}

TEST(ModuleState, CurrentStateIsPerThread)
{
    AFX_MODULE_STATE* mine = AfxGetStaticModuleState();
    AFX_MANAGE_STATE(mine);
    // Start values the thread must overwrite: a new thread sees the process's state and a count of
    // 0, although this thread has just entered its own guard.
    AFX_MODULE_STATE* seen = nullptr;
    unsigned long switches = 99;
    std::thread(
        [&]
        {
            seen = AfxGetModuleState();
            switches = QxModuleStateSwitchCount();
        })
        .join();
    EXPECT_EQ(seen, AfxGetAppModuleState());
    EXPECT_EQ(switches, 0u);
    EXPECT_EQ(AfxGetModuleState(), mine);
}

TEST(ModuleState, ApplicationObjectBelongsToItsModule)
{
    EXPECT_EQ(AfxGetStaticModuleState()->m_pCurrentWinApp, nullptr);
    {
        CWinApp app(u"bus");
        EXPECT_EQ(AfxGetStaticModuleState()->m_pCurrentWinApp, &app);
        EXPECT_EQ(AfxGetApp(), nullptr); // the process's state is current outside a guard
        // Declared after app, so it is destroyed first: the previous state is current again before
        // app goes away and its entry in the module state becomes null.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        EXPECT_EQ(AfxGetApp(), &app);
    }
    EXPECT_EQ(AfxGetStaticModuleState()->m_pCurrentWinApp, nullptr);
}

TEST(WaitCursor, CountsShownAndActive)
{
    // The total only grows, so it is compared with its start: two cursors give total + 2, while
    // the active count falls back to 0.
    const int total = CWaitCursor::TotalCount();
    EXPECT_EQ(CWaitCursor::ActiveCount(), 0);
    {
        CWaitCursor outer;
        {
            CWaitCursor inner;
            EXPECT_EQ(CWaitCursor::ActiveCount(), 2);
        }
        EXPECT_EQ(CWaitCursor::ActiveCount(), 1);
    }
    EXPECT_EQ(CWaitCursor::ActiveCount(), 0);
    EXPECT_EQ(CWaitCursor::TotalCount(), total + 2);
}

class FileStatus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qxstatusXXXXXX";
        // mkdtemp replaces the X's in the array itself, so pattern must be writable and holds the
        // real path afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_file = m_dir + "/Hilfe-ü.chm";
        int fd = open(m_file.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "12345", 5), 5);
        close(fd);
    }
    void TearDown() override
    {
        // rmdir removes only an empty directory, so the file has to go first.
        unlink(m_file.c_str());
        rmdir(m_dir.c_str());
    }
    std::string m_dir;
    std::string m_file;
};

TEST_F(FileStatus, FileDirectoryAndMissingPath)
{
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(Utf8ToUtf16(m_file).c_str(), status));
    EXPECT_EQ(status.m_size, 5);
    EXPECT_EQ(status.m_attribute & CFile::directory, 0);
    EXPECT_EQ(status.m_attribute & CFile::readOnly, 0);
    char resolved[4096];
    // The full name comes back resolved, so the expected text goes through realpath too, in case
    // /tmp is a symbolic link.
    ASSERT_NE(realpath(m_file.c_str(), resolved), nullptr);
    EXPECT_EQ(U8(status.m_szFullName), resolved);

    // 0444 drops the owner's write bit that 0644 asked for, and that alone must turn readOnly on.
    chmod(m_file.c_str(), 0444);
    CFileStatus readOnly;
    ASSERT_TRUE(CFile::GetStatus(Utf8ToUtf16(m_file).c_str(), readOnly));
    EXPECT_NE(readOnly.m_attribute & CFile::readOnly, 0);

    CFileStatus dir;
    ASSERT_TRUE(CFile::GetStatus(Utf8ToUtf16(m_dir).c_str(), dir));
    EXPECT_NE(dir.m_attribute & CFile::directory, 0);

    CFileStatus missing;
    EXPECT_FALSE(CFile::GetStatus(Utf8ToUtf16(m_dir + "/none.chm").c_str(), missing));
    EXPECT_FALSE(CFile::GetStatus(u"", missing));
    EXPECT_FALSE(CFile::GetStatus(nullptr, missing));
}

TEST(HtmlHelp, RecordsEachCallAndNamesItOnStderr)
{
    QxClearHtmlHelpCalls();
    HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
    ::testing::internal::CaptureStderr();
    HWND result = HtmlHelpW(nullptr, u"C:\\Help\\Bus.chm::/ddr/setup.htm", HH_DISPLAY_TOPIC, 0);
    HtmlHelpW(owner, u"/opt/qx/Größe.chm::/a.htm", HH_DISPLAY_TOPIC, 7);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(err, "help: C:\\Help\\Bus.chm::/ddr/setup.htm\n"
                   "help: /opt/qx/Größe.chm::/a.htm\n");

    const std::vector<QxHtmlHelpCall> calls = QxHtmlHelpCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].caller, nullptr);
    EXPECT_EQ(U8(calls[0].file), "C:\\Help\\Bus.chm::/ddr/setup.htm");
    EXPECT_EQ(calls[0].command, HH_DISPLAY_TOPIC);
    EXPECT_EQ(calls[0].data, 0u);
    EXPECT_EQ(calls[1].caller, owner);
    EXPECT_EQ(calls[1].data, 7u);
    QxClearHtmlHelpCalls();
    EXPECT_TRUE(QxHtmlHelpCalls().empty());
}
} // namespace
