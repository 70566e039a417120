// The image file that tracking mode reads instruction words from: the user's choice of file and
// relocation, one reader of each kind, and the named values that carry the choice in a setup.
#pragma once

#include <platform/cstring.h>
#include <platform/wintypes.h>

class CqxAnalysisAddInBase2;
class qxAnalysisImageFile;

class qxAnalysisOpcodeSource
{
public:
    static constexpr int MaxReaders = 20;

    explicit qxAnalysisOpcodeSource(CqxAnalysisAddInBase2* addIn);
    // Settings only: the copy's readers hold no image until assignment or Load gives it one.
    qxAnalysisOpcodeSource(const qxAnalysisOpcodeSource& other);
    ~qxAnalysisOpcodeSource();
    qxAnalysisOpcodeSource& operator=(const qxAnalysisOpcodeSource& other);
    bool operator==(const qxAnalysisOpcodeSource& other) const;
    bool operator!=(const qxAnalysisOpcodeSource& other) const { return !(*this == other); }

    CString GetFileName() const { return m_fileName; }
    // Loads the file with the first reader that accepts it (ELF, then S-record); clears the
    // relocation.
    bool Load(const CString& path);
    void SetRelocation(bool enabled, DWORD value, bool negative);
    // Bytes of the word found at the (relocated) address: 4, fewer at the end of a section, 0
    // when the image does not hold it, or a negative error code of the ELF reader.
    LONG GetOpcode(DWORD address, DWORD& value);
    // Only an S-record image has a base address to show.
    bool GetImageBase(DWORD& address) const;
    bool RestoreSettings();
    bool SaveSettings();
    void ReportError(const CString& text);

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool GetEnabled() const { return m_enabled; }
    // 0 none loaded, 1 ELF, 2 S-record.
    DWORD GetFileType() const { return m_fileType; }
    bool GetRelocationEnabled() const { return m_relocationEnabled; }
    DWORD GetRelocationValue() const { return m_relocationValue; }
    bool GetNegativeOffset() const { return m_relocationNegative; }

private:
    void CreateReaders();

    bool m_enabled = false;
    CString m_fileName;
    DWORD m_fileType = 0;
    bool m_relocationEnabled = false;
    DWORD m_relocationValue = 0;
    bool m_relocationNegative = false;
    qxAnalysisImageFile* m_readers[MaxReaders] = {};
    LONG m_readerCount = 0;
    qxAnalysisImageFile* m_activeReader = nullptr;
    CqxAnalysisAddInBase2* m_addIn;
};
