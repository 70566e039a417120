#include "qxAnalysisElfFile.h"

#include <algorithm>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace
{
constexpr int HeaderSize = 52;
constexpr int SectionHeaderSize = 40;
constexpr uint8_t ClassElf64 = 2;
constexpr uint8_t DataLittle = 1;
constexpr uint8_t DataBig = 2;
constexpr DWORD TypeProgbits = 1;
constexpr DWORD TypeNobits = 8;
constexpr DWORD FlagAlloc = 0x2;
// Section headers are read this many at a time, so that a lookup allocates nothing.
constexpr int SectionHeadersPerRead = 32;

DWORD Get32(const uint8_t* p, bool big)
{
    return big ? (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3])
               : (DWORD(p[3]) << 24) | (DWORD(p[2]) << 16) | (DWORD(p[1]) << 8) | DWORD(p[0]);
}

WORD Get16(const uint8_t* p, bool big)
{
    return big ? WORD((p[0] << 8) | p[1]) : WORD((p[1] << 8) | p[0]);
}
} // namespace

qxAnalysisElfFile::qxAnalysisElfFile(CqxAnalysisAddInBase2* addIn) : qxAnalysisImageFile(addIn)
{
    m_fileType = 1;
}

qxAnalysisElfFile::~qxAnalysisElfFile() = default;

bool qxAnalysisElfFile::CheckFormat()
{
    m_windowStream = nullptr; // a new file, perhaps behind a reused stream
    uint8_t header[HeaderSize];
    if (!m_file || ReadAt(m_file, 0, HeaderSize, header) != 0)
        return false;
    return header[0] == 0x7F && header[1] == 'E' && header[2] == 'L' && header[3] == 'F';
}

bool qxAnalysisElfFile::Prepare()
{
    for (int i = 0; i < CacheBlocks; ++i)
    {
        m_blocks[i].start = 0;
        m_blocks[i].length = 0;
        m_blocks[i].data = m_cacheBuffer + i * CacheBlockSize;
        m_blocks[i].next = i + 1 < CacheBlocks ? &m_blocks[i + 1] : nullptr;
    }
    m_cacheList = &m_blocks[0];
    return true;
}

bool qxAnalysisElfFile::Holds(const qxAnalysisElfCacheBlock& block, DWORD address)
{
    // The block's last byte is never served from it, so a hit always has the next byte too.
    return block.length != 0 && address - block.start < block.length - 1;
}

void qxAnalysisElfFile::SelectCacheBlock(DWORD address)
{
    if (!m_cacheList)
        return;
    qxAnalysisElfCacheBlock* previous = nullptr;
    qxAnalysisElfCacheBlock* block = m_cacheList;
    for (; block; previous = block, block = block->next)
    {
        if (Holds(*block, address))
            break;
        if (!block->next)
        {
            // Missed: the least recently used block is taken for the new word.
            block->start = 0;
            block->length = 0;
            break;
        }
    }
    if (previous)
    {
        previous->next = block->next;
        block->next = m_cacheList;
        m_cacheList = block;
    }
}

LONG qxAnalysisElfFile::Read(DWORD address, int count, const uint8_t*& bytes)
{
    count = std::clamp(count, 2, CacheBlockSize);
    SelectCacheBlock(address);
    qxAnalysisElfCacheBlock* front = m_cacheList;
    if (!front)
        return 0;
    if (Holds(*front, address))
    {
        bytes = front->data + (address - front->start);
        return static_cast<LONG>(front->length - (address - front->start));
    }
    LONG n = ReadFromFile(m_file, address, count, front->data);
    if (n < 0)
        return n;
    front->start = address;
    front->length = static_cast<DWORD>(n);
    bytes = front->data;
    return n;
}

int qxAnalysisElfFile::ReadAt(FILE* stream, uint64_t offset, size_t size, uint8_t* destination)
{
    const int fd = stream == m_file ? fileno(stream) : -1;
    if (fd < 0 || size > WindowSize)
    {
        // A stream handed in from outside may hold bytes of its own: read through it.
        if (fseeko(stream, static_cast<off_t>(offset), SEEK_SET) != 0)
            return 1;
        return std::fread(destination, 1, size, stream) == size ? 0 : 2;
    }
    auto holds = [&]
    {
        return m_windowStream == stream && offset >= m_windowStart &&
               offset + size <= m_windowStart + m_windowLength;
    };
    if (!holds())
    {
        // Blocks as stdio reads them; a request across a block edge starts its own window.
        uint64_t start = offset & ~uint64_t(WindowSize - 1);
        if (offset + size > start + WindowSize)
            start = offset;
        m_windowStream = nullptr;
        if (start > uint64_t(INT64_MAX))
            return 2;
        size_t got = 0;
        // A short read of a regular file is its end: no second call to be told so.
        while (got < WindowSize)
        {
            const size_t want = WindowSize - got;
            const ssize_t n = pread(fd, m_window + got, want, static_cast<off_t>(start + got));
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
            if (static_cast<size_t>(n) < want)
                break;
        }
        m_windowStream = stream;
        m_windowStart = start;
        m_windowLength = got;
        if (!holds())
            return 2;
    }
    std::memcpy(destination, m_window + (offset - m_windowStart), size);
    return 0;
}

LONG qxAnalysisElfFile::ReadFromFile(FILE* stream, DWORD address, int count, uint8_t* destination)
{
    ++m_fileReads;
    uint8_t header[HeaderSize];
    if (!stream || count < 0 || ReadAt(stream, 0, HeaderSize, header) != 0)
        return 0;
    // Only the 32-bit layouts are known here; a 64-bit file's offsets would be read as garbage.
    if (header[4] == ClassElf64 || (header[5] != DataLittle && header[5] != DataBig))
        return -13;
    const bool big = header[5] == DataBig;
    const DWORD sectionHeaders = Get32(header + 32, big);
    const int sectionCount = Get16(header + 48, big);

    // Every header is read, even after the one that matches, so that a table cut short is
    // reported the same wherever the section lies in it.
    bool found = false;
    DWORD type = 0, sectionAddress = 0, sectionOffset = 0, sectionSize = 0;
    uint8_t table[SectionHeadersPerRead * SectionHeaderSize];
    for (int first = 0; first < sectionCount; first += SectionHeadersPerRead)
    {
        const int batch = std::min(SectionHeadersPerRead, sectionCount - first);
        const size_t bytes = static_cast<size_t>(batch) * SectionHeaderSize;
        const int r =
            ReadAt(stream, uint64_t(sectionHeaders) + uint64_t(first) * SectionHeaderSize, bytes, table);
        if (r != 0)
            return r == 1 ? -15 : -16;
        for (int i = 0; i < batch && !found; ++i)
        {
            const uint8_t* sh = table + i * SectionHeaderSize;
            const DWORD shType = Get32(sh + 4, big);
            const DWORD shFlags = Get32(sh + 8, big);
            const DWORD shAddr = Get32(sh + 12, big);
            const DWORD shOffset = Get32(sh + 16, big);
            const DWORD shSize = Get32(sh + 20, big);
            // The end is taken in 64 bits: boot code ends at the top of the address space.
            if (shSize != 0 && (shType == TypeProgbits || shType == TypeNobits) && (shFlags & FlagAlloc) &&
                shAddr <= address && uint64_t(address) < uint64_t(shAddr) + shSize)
            {
                found = true;
                type = shType;
                sectionAddress = shAddr;
                sectionOffset = shOffset;
                sectionSize = shSize;
            }
        }
    }
    if (!found)
        return -17;

    const uint64_t left = uint64_t(sectionAddress) + sectionSize - address;
    const int n = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(count), left));
    // A NOBITS section occupies no file space: its bytes are zero, whatever lies at its offset.
    if (type == TypeNobits)
    {
        std::memset(destination, 0, static_cast<size_t>(n));
        return n;
    }
    const uint64_t position = uint64_t(sectionOffset) + (address - sectionAddress);
    if (const int r = ReadAt(stream, position, static_cast<size_t>(n), destination); r != 0)
        return r == 1 ? -18 : -20;
    return n;
}

LONG qxAnalysisElfFile::GetOpcode(DWORD address, DWORD& value)
{
    value = 0;
    if (!m_loaded)
        return 0;
    const uint8_t* bytes = nullptr;
    LONG n = Read(address, 4, bytes);
    if (n < 1)
        return n;
    n = std::min<LONG>(n, 4);
    // Most significant byte first whatever the file's byte order: the processor fetches its
    // instruction words big-endian.
    for (LONG i = 0; i < n; ++i)
        value = (value << 8) | bytes[i];
    return n;
}

void qxAnalysisElfFile::SwapBytes(bool swap, uint8_t* buffer, int count)
{
    if (swap && buffer && count >= 2)
        std::reverse(buffer, buffer + count);
}
