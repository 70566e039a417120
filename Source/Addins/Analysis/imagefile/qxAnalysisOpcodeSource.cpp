/*
 * Answers instruction-word lookups from whichever reader accepted the chosen file. The
 * constructors create one reader of each kind, Load offers the path to them in turn and keeps the
 * accepting one as m_activeReader, and GetOpcode relocates the address before passing it on. The
 * relocation is held twice, here and in the active reader, and SetRelocation and RestoreSettings
 * write both. Load clears it, so a relocation must be set after loading. The destructor deletes
 * the readers, so m_activeReader is only a borrowed pointer into m_readers.
 */
#include "qxAnalysisOpcodeSource.h"

#include "qxAnalysisElfFile.h"
#include "qxAnalysisSRecord.h"

#include <qxAnalysisAddInBase.h>

#include <new>

namespace
{
// These names tie SaveSettings to RestoreSettings; changing one makes values saved under the old
// name count as missing.
const WCHAR* const KeyEnabled = _T("KepImageEnabled");
const WCHAR* const KeyFileName = _T("KepImageFileName");
const WCHAR* const KeyRelocated = _T("KepImageRelocated");
const WCHAR* const KeyOffset = _T("KepImageOffset");
const WCHAR* const KeyNegative = _T("KepImageNegative");
} // namespace

qxAnalysisOpcodeSource::qxAnalysisOpcodeSource(CqxAnalysisAddInBase2* addIn) : m_addIn(addIn)
{
    CreateReaders();
}

qxAnalysisOpcodeSource::qxAnalysisOpcodeSource(const qxAnalysisOpcodeSource& other)
    : m_enabled(other.m_enabled), m_fileName(other.m_fileName), m_fileType(other.m_fileType),
      m_relocationEnabled(other.m_relocationEnabled), m_relocationValue(other.m_relocationValue),
      m_relocationNegative(other.m_relocationNegative), m_addIn(other.m_addIn)
{
    // Reader pointers cannot be shared, since each object deletes its own. The copied type only
    // selects the matching new reader, whose GetOpcode returns 0 until it has opened a file.
    CreateReaders();
    if (m_fileType == 1)
        m_activeReader = m_readers[0];
    else if (m_fileType == 2)
        m_activeReader = m_readers[1];
}

qxAnalysisOpcodeSource::~qxAnalysisOpcodeSource()
{
    for (qxAnalysisImageFile* reader : m_readers)
        delete reader;
}

void qxAnalysisOpcodeSource::CreateReaders()
{
    // The slot order is the order in which Load tries the readers, and the copy constructor relies
    // on it too. A failed allocation leaves a null slot, which Load skips.
    m_readers[0] = new (std::nothrow) qxAnalysisElfFile(m_addIn);
    m_readers[1] = new (std::nothrow) qxAnalysisSRecord(m_addIn);
    m_readerCount = 2;
}

qxAnalysisOpcodeSource& qxAnalysisOpcodeSource::operator=(const qxAnalysisOpcodeSource& other)
{
    // Without this test, Load would clear the relocation of the very object it is about to be
    // copied from.
    if (&other == this)
        return *this;
    m_addIn = other.m_addIn;
    m_enabled = other.m_enabled;
    // The readers' copy of the relocation stays off: Load cleared it.
    if (Load(other.m_fileName))
    {
        m_relocationEnabled = other.m_relocationEnabled;
        m_relocationValue = other.m_relocationValue;
        m_relocationNegative = other.m_relocationNegative;
    }
    return *this;
}

bool qxAnalysisOpcodeSource::operator==(const qxAnalysisOpcodeSource& other) const
{
    return m_enabled == other.m_enabled && m_addIn == other.m_addIn && m_fileName == other.m_fileName &&
           m_relocationEnabled == other.m_relocationEnabled && m_relocationValue == other.m_relocationValue &&
           m_relocationNegative == other.m_relocationNegative;
}

bool qxAnalysisOpcodeSource::Load(const CString& path)
{
    m_relocationEnabled = false;
    m_relocationValue = 0;
    m_relocationNegative = false;
    // The path is kept even if no reader accepts it, so it still takes part in comparison and in
    // SaveSettings.
    m_fileName = path;
    m_fileType = 0;
    m_activeReader = nullptr;
    for (LONG i = 0; i < m_readerCount; ++i)
    {
        qxAnalysisImageFile* reader = m_readers[i];
        if (reader && reader->Open(path))
        {
            m_activeReader = reader;
            m_fileType = static_cast<DWORD>(reader->GetFileType());
            break;
        }
    }
    return m_fileType != 0;
}

void qxAnalysisOpcodeSource::SetRelocation(bool enabled, DWORD value, bool negative)
{
    m_relocationEnabled = enabled;
    m_relocationValue = value;
    m_relocationNegative = negative;
    // The ELF reader never consults its copy; the S-record reader uses it in FindWord.
    if (m_activeReader)
        m_activeReader->SetRelocation(enabled, value, negative);
}

LONG qxAnalysisOpcodeSource::GetOpcode(DWORD address, DWORD& value)
{
    if (!m_activeReader)
        return 0;
    // With a negative offset of 0x1000, a request for 0x5000 is looked up at 0x4000. DWORD
    // arithmetic wraps, so no move can overflow.
    if (m_relocationEnabled)
        address = m_relocationNegative ? address - m_relocationValue : address + m_relocationValue;
    return m_activeReader->GetOpcode(address, value);
}

bool qxAnalysisOpcodeSource::GetImageBase(DWORD& address) const
{
    if (m_fileType != 2 || !m_activeReader)
        return false;
    address = m_activeReader->GetImageBase();
    return true;
}

bool qxAnalysisOpcodeSource::SaveSettings()
{
    if (!m_addIn)
        return true;
    m_addIn->SetNamedBool(KeyEnabled, m_enabled);
    m_addIn->SetNamedString(KeyFileName, m_fileName);
    m_addIn->SetNamedBool(KeyRelocated, m_relocationEnabled);
    // The cast keeps the bit pattern: 0xFFFFF000 is stored as -4096, and the cast back in
    // RestoreSettings yields 0xFFFFF000 again.
    m_addIn->SetNamedValue32(KeyOffset, static_cast<int32_t>(m_relocationValue));
    m_addIn->SetNamedBool(KeyNegative, m_relocationNegative);
    return true;
}

bool qxAnalysisOpcodeSource::RestoreSettings()
{
    // A missing enabled flag or file name leaves the member as it was, while missing relocation
    // values fall back to off, 0 and positive. The relocation is gathered in locals because Load
    // below resets the members.
    bool allFound = true;
    bool relocated = false;
    int32_t offset = 0;
    bool negative = false;
    if (m_addIn)
    {
        bool enabled = false;
        CString fileName;
        if (m_addIn->GetNamedBool(KeyEnabled, enabled))
            m_enabled = enabled;
        else
            allFound = false;
        if (m_addIn->GetNamedString(KeyFileName, fileName))
            m_fileName = fileName;
        else
            allFound = false;
        bool value = false;
        if (m_addIn->GetNamedBool(KeyRelocated, value))
            relocated = value;
        else
            allFound = false;
        int32_t number = 0;
        if (m_addIn->GetNamedValue32(KeyOffset, number))
            offset = number;
        else
            allFound = false;
        value = false;
        if (m_addIn->GetNamedBool(KeyNegative, value))
            negative = value;
        else
            allFound = false;
    }
    else
    {
        allFound = false;
    }

    Load(m_fileName);
    m_relocationEnabled = relocated;
    m_relocationValue = static_cast<DWORD>(offset);
    m_relocationNegative = negative;
    // The reader's own copy was cleared when it opened the file, so it has to be given again.
    if (m_activeReader)
        m_activeReader->SetRelocation(m_relocationEnabled, m_relocationValue, m_relocationNegative);

    if (!allFound && m_addIn)
        m_addIn->ReportMessage(
            2, 0,
            _T("The image file specified could not be loaded with the\nsame settings as when this ")
            _T("configuration file was saved."));
    return true;
}

void qxAnalysisOpcodeSource::ReportError(const CString& text)
{
    if (!m_addIn)
        return;
    CString message;
    message.Format(_T("Image Reader Error: %s"), text);
    m_addIn->ReportMessage(1, 0, message);
}
