// The part of the class library that the add-ins use outside their dialogs: the application
// object, module state switching, file status and the wait cursor.
#pragma once

#include "cstring.h"
#include "unknwn.h"
#include "wcrt.h"

#include <cassert>

#define ASSERT(f) assert(f)

class CWinApp;

// One per module (each deliverable, the host); the current one is per thread.
struct AFX_MODULE_STATE
{
    const char* m_lpszModuleName = nullptr;
    CWinApp* m_pCurrentWinApp = nullptr;
};

// The process's own module state, current on a thread that no guard has switched.
QX_PLATFORM_API AFX_MODULE_STATE* AfxGetAppModuleState();
// The module state current on this thread.
QX_PLATFORM_API AFX_MODULE_STATE* AfxGetModuleState();
QX_PLATFORM_API AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state);
// Not of the original platform: how many times a guard has switched the state on this thread.
QX_PLATFORM_API unsigned long QxModuleStateSwitchCount();

// Each module links its own definition (static, hidden), so it names that module's state.
AFX_MODULE_STATE* AfxGetStaticModuleState();

class QX_PLATFORM_API AFX_MAINTAIN_STATE2
{
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state);
    ~AFX_MAINTAIN_STATE2();
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* m_previous;
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)

class CWinApp
{
public:
    // Inline, so that the module that constructs it records it in its own module state.
    explicit CWinApp(const WCHAR* appName = nullptr) : m_pszAppName(appName)
    {
        AfxGetStaticModuleState()->m_pCurrentWinApp = this;
    }
    virtual ~CWinApp()
    {
        AFX_MODULE_STATE* state = AfxGetStaticModuleState();
        if (state->m_pCurrentWinApp == this)
            state->m_pCurrentWinApp = nullptr;
    }
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    const WCHAR* m_pszAppName;
};

inline CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

struct CFileStatus
{
    int64_t m_size = 0;
    uint8_t m_attribute = 0;
    WCHAR m_szFullName[4096] = {};
};

class QX_PLATFORM_API CFile
{
public:
    enum Attribute
    {
        normal = 0x00,
        readOnly = 0x01,
        directory = 0x10,
    };
    // True when the path names an existing file or directory.
    static bool GetStatus(const WCHAR* fileName, CFileStatus& status);
};

class QX_PLATFORM_API CWaitCursor
{
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore() {}

    // Not of the original platform: wait cursors shown now and ever (for tests).
    static int ActiveCount();
    static int TotalCount();
};
