/*
 * Opens a path for a derived reader and keeps the stream, name, size and relocation that the
 * reader works with. Open drops the state of an earlier image, accepts only a regular file, then
 * lets the derived CheckFormat judge the content before Prepare runs. A rejected file is closed
 * again and m_loaded stays false, which makes the readers' GetOpcode return 0. Open also clears
 * the relocation, so SetRelocation has to come after it.
 */
#include "qxAnalysisImageFile.h"

#include <qxAnalysisAddInBase.h>

#include <platform/unicode.h>
#include <platform/wcrt.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

qxAnalysisImageFile::qxAnalysisImageFile(CqxAnalysisAddInBase2* addIn)
    : m_name(_T("<no name>")), m_addIn(addIn)
{
}

qxAnalysisImageFile::~qxAnalysisImageFile()
{
    Close();
}

void qxAnalysisImageFile::Close()
{
    if (m_file)
    {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool qxAnalysisImageFile::Open(const CString& path)
{
    m_loaded = false;
    m_fileSize = 0;
    m_name = path;
    m_relocationEnabled = false;
    m_relocationValue = 0;
    m_relocationNegative = false;
    // A stream of an earlier image is of no use once this open starts.
    Close();

    if (_waccess(path.GetString(), 0) != 0)
    {
        // From here m_name holds status text instead of the path, and GetFileName hands that text
        // out.
        m_name = _T("Could not access the file");
        return false;
    }

    // Opened before it is checked, and without waiting, so that a FIFO or a device named in a
    // setup never blocks the host; the checks then look at what was really opened.
    int fd = ::open(Utf16ToUtf8(path.GetString()).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        ::close(fd);
        return false;
    }
    // The flag was needed only for the open itself; clearing it gives the stream ordinary blocking
    // reads.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
    {
        ::close(fd);
        return false;
    }
    // Once fdopen succeeds the stream owns the descriptor and Close releases both; before that,
    // each failure path must close fd itself.
    m_file = ::fdopen(fd, "rb");
    if (!m_file)
    {
        ::close(fd);
        return false;
    }

    if (CheckFormat())
    {
        // Set before Prepare, because the S-record reader takes its progress range and step from
        // m_fileSize.
        m_fileSize =
            status.st_size > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<DWORD>(status.st_size);
        m_loaded = true;
        Prepare();
        return true;
    }
    m_name = CString(_T("**INCORRECT FORMAT** ")) + path;
    Close();
    return false;
}

void qxAnalysisImageFile::SetRelocation(bool enabled, DWORD value, bool negative)
{
    m_relocationEnabled = enabled;
    m_relocationValue = value;
    m_relocationNegative = negative;
}

void qxAnalysisImageFile::ReportError(const CString& text)
{
    if (!m_addIn)
        return;
    CString message;
    message.Format(_T("Image Reader Error: %s"), text);
    m_addIn->ReportMessage(1, 0, message);
}

bool qxAnalysisImageFile::SaveSettings()
{
    if (!m_addIn)
        return true;
    m_addIn->SetNamedValue32(_T("KepImageFileType"), static_cast<int32_t>(m_fileType));
    m_addIn->SetNamedString(_T("KepImageFileName"), m_name);
    m_addIn->SetNamedBool(_T("KepImageEnabled"), m_loaded);
    m_addIn->SetNamedValue32(_T("KepImageFileSize"), static_cast<int32_t>(m_fileSize));
    m_addIn->SetNamedBool(_T("KepImageRelocated"), m_relocationEnabled);
    m_addIn->SetNamedValue32(_T("KepImageOffset"), static_cast<int32_t>(m_relocationValue));
    m_addIn->SetNamedBool(_T("KepImageNegative"), m_relocationNegative);
    return true;
}
