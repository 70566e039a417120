/*
 * Does carry arithmetic on 128-bit numbers held as two 64-bit halves, and opens an add-in's HTML
 * help. ShowHelp turns the class id into registry key text, reads the help file's path there and
 * checks that the file exists before opening the topic. A missing path or file is reported through
 * the add-in instead.
 */
#include "qxAnalysisUtilities.h"
#include "qxAnalysisAddInBase.h"

#include <platform/htmlhelp.h>

void Add128(uint64_t highA, uint64_t lowA, uint64_t highB, uint64_t lowB, uint64_t& highResult,
            uint64_t& lowResult)
{
    uint64_t low = lowA + lowB;
    // Unsigned addition wraps, so a sum below an operand means a carry: low halves of all ones and
    // 1 give 0, and 0 < 1 adds 1 here.
    uint64_t high = highA + highB + (low < lowB ? 1 : 0);
    lowResult = low;
    highResult = high;
}

void Subtract128(uint64_t highA, uint64_t lowA, uint64_t highB, uint64_t lowB, uint64_t& highResult,
                 uint64_t& lowResult)
{
    uint64_t low = lowA - lowB;
    // A difference above lowA means a borrow: 0 - 1 wraps to all ones.
    uint64_t high = highA - highB - (low > lowA ? 1 : 0);
    lowResult = low;
    highResult = high;
}

CString GuidToString(const GUID& guid)
{
    CString text;
    text.Format(u"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2, guid.Data3,
                guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
    return text;
}

bool ReadRegistryString(HKEY root, const CString& subKey, const CString& valueName, CString& text)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // Holds 261 characters; a longer value fails the query, and text stays unchanged.
    WCHAR buffer[261];
    DWORD size = sizeof buffer;
    LONG status = RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return false;
    // A value stored without a terminator ends at the buffer's end or at its own size.
    int length = 0;
    // The query sets size in bytes: two characters stored without a terminator give 4, so limit is
    // 2.
    int limit = static_cast<int>(size / sizeof(WCHAR));
    while (length < limit && buffer[length])
        ++length;
    text = CString(buffer, length);
    return true;
}

CString GetHelpFilePath(const CString& classIdText)
{
    // HelpFileName is a subkey here, not a value name.
    CString subKey = CString(u"CLSID") + u"\\" + classIdText + u"\\" + u"HelpFileName";
    CString path;
    if (!ReadRegistryString(HKEY_CLASSES_ROOT, subKey, CString(), path))
        return CString();
    return path;
}

bool FileExists(const CString& path)
{
    CFileStatus status;
    return CFile::GetStatus(path, status);
}

void ShowHtmlHelpTopic(const CString& topic)
{
    HtmlHelpW(nullptr, topic, HH_DISPLAY_TOPIC, 0);
}

void ShowHelp(CqxAnalysisAddInBase& addIn, const GUID& classId, const CString& topic)
{
    CString helpFile = GetHelpFilePath(GuidToString(classId));
    if (helpFile.IsEmpty())
    {
        addIn.ReportMessage(1, u"Help file information not found in registry\nCan not display help\n");
        return;
    }
    if (!FileExists(helpFile))
    {
        addIn.ReportMessage(1, u"Help file not found, can not display help\n\n");
        return;
    }
    CString text;
    // The "::/" separates the help file from the topic inside it.
    text.Format(u"%s::/%s", helpFile.GetString(), topic.GetString());
    ShowHtmlHelpTopic(text);
}
