/*
 * Fills a file status record through stat and realpath, and counts wait cursors in two globals
 * that the constructor raises and the destructor partly lowers.
 */
#include "platform/afx.h"
#include "platform/unicode.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

bool CFile::GetStatus(const WCHAR* fileName, CFileStatus& status)
{
    if (!fileName || !*fileName)
        return false;
    std::string path = Utf16ToUtf8(fileName);
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    status.m_size = st.st_size;
    status.m_attribute = S_ISDIR(st.st_mode) ? directory : normal;
    if (!(st.st_mode & S_IWUSR))
        status.m_attribute |= readOnly;
    char resolved[PATH_MAX];
    // If realpath fails, the path as the caller gave it is used. Names past 4095 units are cut to
    // leave room for the terminator.
    std::u16string full = Utf8ToUtf16(realpath(path.c_str(), resolved) ? resolved : path.c_str());
    size_t n = full.size() < 4095 ? full.size() : 4095;
    full.copy(status.m_szFullName, n);
    status.m_szFullName[n] = 0;
    return true;
}

namespace
{
int g_waitActive = 0;
int g_waitTotal = 0;
} // namespace

CWaitCursor::CWaitCursor()
{
    ++g_waitActive;
    ++g_waitTotal;
}

CWaitCursor::~CWaitCursor() { --g_waitActive; }

int CWaitCursor::ActiveCount() { return g_waitActive; }
int CWaitCursor::TotalCount() { return g_waitTotal; }
