/*
 * Loads a Motorola S-record text file into memory and finds instruction words in it. Prepare
 * empties the segments and calls Load, which reads line by line, drops records that fail the field
 * or checksum tests, and hands the rest to Place. Place appends data to the current segment while
 * addresses run on and starts another at a gap. Segments keep the data as hexadecimal digits, so
 * lengths and capacities count characters, two per byte, and FindWord converts only the eight
 * digits it needs. After the load, lookups work from the segments alone and need no open file.
 */
#include "qxAnalysisSRecord.h"

#include <qxAnalysisAddInBase.h>

#include <platform/afx.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>

namespace
{
constexpr LONG FirstBufferSize = 512;
// Two digits per byte of a segment; the doubled buffer size must still fit a LONG.
constexpr LONG MaxSegmentDigits = 0x3FFFFFFF;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Exactly digits hexadecimal characters from text on; false at anything else.
bool ParseHex(const char* text, int digits, DWORD& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i)
    {
        // The zero that ends a line is not a digit, so parsing a line cut short stops there. On
        // failure value holds only the digits read so far.
        int d = HexDigit(text[i]);
        if (d < 0)
            return false;
        value = (value << 4) | static_cast<DWORD>(d);
    }
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
} // namespace

qxAnalysisSRecord::qxAnalysisSRecord(CqxAnalysisAddInBase2* addIn) : qxAnalysisImageFile(addIn)
{
    m_fileType = 2;
    // One segment must exist at all times, since Place and GetImageBase index m_segments[0]
    // unchecked. If its buffer cannot be allocated, the capacity of 0 makes Place try again at the
    // first record.
    m_segments.resize(1);
    m_segments[0].text.reset(new (std::nothrow) char[FirstBufferSize]);
    m_segments[0].capacity = m_segments[0].text ? FirstBufferSize : 0;
}

qxAnalysisSRecord::~qxAnalysisSRecord() = default;

bool qxAnalysisSRecord::CheckFormat()
{
    if (!m_file || std::fseek(m_file, 0, SEEK_SET) != 0)
        return false;
    char first[8];
    // One character is enough here, as Load checks the start of every line it reads. The read
    // moves the stream, so Load seeks back to the beginning.
    return std::fgets(first, sizeof first, m_file) && first[0] == 'S';
}

bool qxAnalysisSRecord::Prepare()
{
    m_lastSegment = 0;
    // Only the contents are dropped; the segments and their buffers stay for Place to reuse.
    for (Segment& segment : m_segments)
    {
        segment.start = 0;
        segment.length = 0;
    }
    return Load() != 0;
}

int qxAnalysisSRecord::ProgressStep(DWORD fileSize)
{
    static const struct
    {
        DWORD upTo;
        int lines;
    } steps[] = {{0x80000, 100}, {0x100000, 700}, {0x400000, 3000}, {0x800000, 5000}, {0x1800000, 10000}};
    // The first bound not exceeded wins, so the table must stay in ascending order: a size of
    // 0x90000 passes 0x80000 and gets 700 lines.
    for (const auto& step : steps)
        if (fileSize <= step.upTo)
            return step.lines;
    return 20000;
}

bool qxAnalysisSRecord::ReadLine(char* line, size_t& kept, size_t& total, bool& overlong)
{
    kept = 0;
    total = 0;
    overlong = false;
    int c;
    while ((c = std::getc(m_file)) != EOF)
    {
        // total counts every character for the progress display, while kept counts those stored.
        // Losing only the line end does not make a line overlong. The rest of an overlong line is
        // still consumed, so the next call starts on a new line.
        ++total;
        if (kept < LineBufferSize - 1)
            line[kept++] = static_cast<char>(c);
        else if (c != '\r' && c != '\n')
            overlong = true;
        if (c == '\n')
            break;
    }
    line[kept] = 0;
    return total > 0;
}

// Returns false only when the segment limit is reached, which ends the load. A record dropped for
// lack of memory returns true, and loading goes on with the next one.
bool qxAnalysisSRecord::Place(DWORD address, const char* digits, LONG count, LONG& current)
{
    Segment* segment = &m_segments[current];
    // A segment starting at 0x1000 with 32 digits holds 16 bytes, so only a record for 0x1010
    // continues it.
    const bool continues = address == segment->start + static_cast<DWORD>(segment->length / 2);
    if (segment->length == 0 || continues)
    {
        if (segment->length > MaxSegmentDigits - count)
            return true; // no real image comes near this; the record is dropped
        if (segment->length + count >= segment->capacity)
        {
            // The test above limits the sum to 0x3FFFFFFF, so doubling gives at most 0x7FFFFFFE.
            // With 480 digits held in 512, a record of 32 more grows the buffer to 1024.
            const LONG capacity = 2 * (segment->length + count);
            char* grown = new (std::nothrow) char[capacity];
            if (!grown)
                return true;
            if (segment->length)
                std::memcpy(grown, segment->text.get(), static_cast<size_t>(segment->length));
            segment->text.reset(grown);
            segment->capacity = capacity;
        }
        if (segment->length == 0)
            segment->start = address;
    }
    else
    {
        if (current + 1 >= MaxSegments)
            return false;
        if (static_cast<size_t>(current + 1) >= m_segments.size())
        {
            try
            {
                m_segments.emplace_back();
            }
            catch (const std::bad_alloc&)
            {
                return true;
            }
        }
        Segment& next = m_segments[current + 1];
        // A buffer left from an earlier load is reused when the record fits it.
        if (!(count < next.capacity))
        {
            char* fresh = new (std::nothrow) char[2 * count];
            if (!fresh)
                return true;
            next.text.reset(fresh);
            next.capacity = 2 * count;
        }
        // Advanced only once the buffer is certain, so a failed allocation leaves the current
        // segment in use.
        ++current;
        segment = &next;
        segment->start = address;
        segment->length = 0;
    }
    std::memcpy(segment->text.get() + segment->length, digits, static_cast<size_t>(count));
    segment->length += count;
    return true;
}

DWORD qxAnalysisSRecord::Load()
{
    LONG current = 0;
    uint64_t charactersRead = 0;
    LONG linesRead = 0;
    const int step = ProgressStep(m_fileSize);

    // The file size can go up to UINT32_MAX; the range and the position reported below are both
    // limited to INT32_MAX so that neither turns negative as a LONG.
    const LONG maximum = static_cast<LONG>(std::min<DWORD>(m_fileSize, INT32_MAX));
    const bool progress = m_addIn && m_addIn->BeginProgress(_T("Loading S-Record File..."), 0, maximum, 10);
    std::optional<CWaitCursor> waitCursor;
    if (!progress)
        waitCursor.emplace();
    // Whichever way the load ends, the segments read so far stay searchable and the file is shut.
    auto finish = [&]
    {
        m_lastSegment = current;
        Close();
        if (progress)
            m_addIn->EndProgress();
        waitCursor.reset();
    };

    if (!m_file || std::fseek(m_file, 0, SEEK_SET) != 0)
    {
        finish();
        return 1;
    }

    char line[LineBufferSize];
    size_t kept = 0, total = 0;
    bool overlong = false;
    while (ReadLine(line, kept, total, overlong))
    {
        // Even an empty line stops the load here, with the segments stored before it kept.
        if (line[0] != 'S')
        {
            ReportError(CString(_T("S-Record Load:\n\nFile corrupt or invalid.\nFile: ")) + m_name);
            finish();
            return 0;
        }
        ++linesRead;
        charactersRead += total;

        // Fixed-width fields; the byte count must match the digits on the line exactly.
        const int type = HexDigit(line[1]);
        if (overlong || type < 1 || type > 3)
            continue;
        // Types 1, 2 and 3 carry addresses of 2, 3 and 4 bytes, hence 4, 6 or 8 digits.
        const int addressDigits = 2 * (type + 1);
        DWORD count = 0;
        if (!ParseHex(line + 2, 2, count))
            continue;
        size_t fieldEnd = 4;
        while (fieldEnd < kept && !IsBlank(line[fieldEnd]))
            ++fieldEnd;
        if (fieldEnd - 4 != 2 * count)
            continue;
        // The count covers address, data and checksum. In S1051000ABCD72 it is 5, so ten digits
        // follow and 2 * (5 - 1) - 4 = 4 of them are data. A count too small for the address and
        // checksum comes out negative.
        const LONG dataDigits = 2 * (static_cast<LONG>(count) - type) - 4;
        if (dataDigits < 0)
            continue;
        DWORD address = 0, checksum = 0;
        if (!ParseHex(line + 4, addressDigits, address) ||
            !ParseHex(line + 4 + addressDigits + dataDigits, 2, checksum))
            continue;
        // Starting at the count field, count bytes end just before the checksum. This also proves
        // that every data digit is hexadecimal, which FindWord relies on.
        if (!VerifyChecksum(line + 2, static_cast<int>(count), checksum))
            continue;

        if (!Place(address, line + 4 + addressDigits, dataDigits, current))
            break;
        if (linesRead % step == 0 && m_addIn)
            m_addIn->SetProgress(static_cast<LONG>(std::min<uint64_t>(charactersRead, INT32_MAX)));
    }
    finish();
    return 1;
}

bool qxAnalysisSRecord::VerifyChecksum(const char* text, int count, DWORD checksum)
{
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
    {
        DWORD byte = 0;
        if (!ParseHex(text + 2 * i, 2, byte))
            return false;
        // For S1051000ABCD72 the sum 05+10+00+AB+CD is 0x18D, and the inverted low byte is 0x72,
        // matching the record.
        sum += byte;
    }
    return (~sum & 0xFF) == checksum;
}

bool qxAnalysisSRecord::FindWord(DWORD address, DWORD& value)
{
    // Undoes the move that GetOpcode made with the reader's copy, so that the lookup ends at the
    // address the source asked for, relative to the image's base.
    if (m_relocationEnabled)
        address = (m_relocationNegative ? address + m_relocationValue : address - m_relocationValue) +
                  GetImageBase();
    const LONG last = std::min<LONG>(m_lastSegment, static_cast<LONG>(m_segments.size()) - 1);
    for (LONG i = 0; i <= last; ++i)
    {
        const Segment& segment = m_segments[i];
        const DWORD bytes = static_cast<DWORD>(segment.length / 2);
        // An address below the start wraps to a huge offset, so one comparison covers both ends.
        // The size test must come first, or bytes - 4 would wrap as well. With 8 bytes at 0x1000,
        // 0x1004 is found and 0x1005 is not. A word split across two segments is not found, and
        // where segments overlap the earlier one wins.
        const DWORD offset = address - segment.start;
        if (bytes < 4 || offset > bytes - 4)
            continue;
        // The digits were checked when they were stored.
        return ParseHex(segment.text.get() + 2 * offset, 8, value);
    }
    return false;
}

LONG qxAnalysisSRecord::GetOpcode(DWORD address, DWORD& value)
{
    if (!m_loaded)
        return 0;
    if (m_relocationEnabled)
        address = m_relocationNegative ? address - m_relocationValue : address + m_relocationValue;
    DWORD found = 0;
    if (!FindWord(address, found))
        return 0;
    // Written only on success; after a return of 0 the caller's value is unchanged.
    value = found;
    return 4;
}

DWORD qxAnalysisSRecord::GetImageBase()
{
    if (m_segments[0].length > 0 || m_segments.size() < 2)
        return 0;
    return m_segments[1].start;
}
