// Base of the image-file readers: opening and checking a file, the reader's copy of the
// relocation, and the error report to the host.
#pragma once

#include <platform/cstring.h>
#include <platform/wintypes.h>

#include <cstdio>

class CqxAnalysisAddInBase2;

class qxAnalysisImageFile
{
public:
    explicit qxAnalysisImageFile(CqxAnalysisAddInBase2* addIn);
    virtual ~qxAnalysisImageFile();
    qxAnalysisImageFile(const qxAnalysisImageFile&) = delete;
    qxAnalysisImageFile& operator=(const qxAnalysisImageFile&) = delete;

    // Number of bytes of the word at the address (most significant first), 0 when none, or a
    // negative error code.
    virtual LONG GetOpcode(DWORD address, DWORD& value) = 0;
    virtual DWORD GetImageBase() { return 0; }
    virtual bool CheckFormat() = 0;
    virtual bool Prepare() { return true; }

    bool Open(const CString& path);
    void Close();
    void SetRelocation(bool enabled, DWORD value, bool negative);
    void ReportError(const CString& text);
    bool SaveSettings();

    CString GetFileName() const { return m_name; }
    LONG GetFileType() const { return m_fileType; }
    bool IsLoaded() const { return m_loaded; }

protected:
    CString m_name;
    LONG m_fileType = 0;
    bool m_loaded = false;
    DWORD m_fileSize = 0;
    FILE* m_file = nullptr;
    bool m_relocationEnabled = false;
    DWORD m_relocationValue = 0;
    bool m_relocationNegative = false;
    CqxAnalysisAddInBase2* m_addIn;
};
