// Reading a document from a file and writing it to one, in UTF-8 or UTF-16.
#include "qxXmlChars.h"
#include "qxXmlDocument.h"

#include <cstdio>
#include <string>

// Loads a whole file into m_text and parses it, or writes m_text back out, converting between
// bytes and UTF-16. Reading chooses the encoding from the first bytes alone: FF FE means UTF-16LE,
// and everything else is taken as UTF-8. A true result from reading says that the file was opened,
// not that its text is well formed.
bool qxXmlDocument::ReadFile(const WCHAR* path)
{
    FILE* f = path ? _wfopen(path, u"rb") : nullptr;
    if (!f)
        return false;
    std::string bytes;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    fclose(f);
    CString report;
    CString text;
    const int count = static_cast<int>(bytes.size());
    if (count >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE)
    {
        // The mark is left out and an odd last byte is dropped: 7 bytes give (7 - 2) / 2 = 2
        // units.
        const int units = (count - 2) / 2;
        WCHAR* chars = text.GetBuffer(units);
        for (int i = 0; i < units; ++i)
            chars[i] = static_cast<WCHAR>(static_cast<uint8_t>(bytes[2 + 2 * i]) |
                                          (static_cast<uint8_t>(bytes[3 + 2 * i]) << 8));
        text.ReleaseBuffer(units);
        report.Format(u"%s%d wide chars", u"UTF-16LE BOM + ", units);
    }
    else
    {
        bool mark = count >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
        int skip = mark ? 3 : 0;
        text = XmlUtf8ToUtf16(bytes.data() + skip, count - skip);
        report.Format(u"%s%d bytes to %d wide chars", mark ? u"UTF-8 BOM + " : u"", count - skip,
                      text.GetLength());
    }
    // A NUL would end the text early for the C-string readers of the scanner.
    int nul = text.Find(WCHAR(0));
    if (nul >= 0)
        text.Truncate(nul);
    m_text = text;
    m_resultText = report;
    Parse();
    return true;
}

// byteOrderMark counts only for UTF-8; UTF-16 always gets its mark, without which ReadFile would
// take the bytes for UTF-8. Opening with "wb" empties an existing file before anything is written.
bool qxXmlDocument::WriteFile(const WCHAR* path, bool utf16, bool byteOrderMark)
{
    FILE* f = path ? _wfopen(path, u"wb") : nullptr;
    if (!f)
        return false;
    std::string bytes;
    if (utf16)
    {
        bytes = "\xFF\xFE";
        for (int i = 0; i < m_text.GetLength(); ++i)
        {
            bytes += static_cast<char>(m_text[i] & 0xFF);
            bytes += static_cast<char>(m_text[i] >> 8);
        }
        m_resultText.Format(u"%d wide chars to %s%d bytes", m_text.GetLength(), u"UTF-16LE BOM + ",
                            static_cast<int>(bytes.size()) - 2);
    }
    else
    {
        if (byteOrderMark)
            bytes = "\xEF\xBB\xBF";
        bytes += XmlUtf16ToUtf8(m_text);
        m_resultText.Format(u"%d wide chars to %s%d bytes", m_text.GetLength(),
                            byteOrderMark ? u"UTF-8 BOM + " : u"",
                            static_cast<int>(bytes.size()) - (byteOrderMark ? 3 : 0));
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered data may fail to reach the disk only at the close, so its result counts too; fclose
    // stands first so that a failed write still closes the file.
    ok = fclose(f) == 0 && ok;
    return ok;
}
