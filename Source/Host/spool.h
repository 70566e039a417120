// A first-in first-out byte queue that holds what waits in memory up to a limit and the rest in a
// temporary file, so that a listing of a deep capture waits on disk rather than in memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lahost
{

class Spool
{
public:
    explicit Spool(size_t memoryLimit = size_t{8} << 20);
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    // False when the temporary file cannot take the bytes; Error() says why.
    bool Write(const void* data, size_t bytes)
    {
        // Into memory in one piece, as nearly every write goes.
        const size_t tail =
            m_head + m_used < m_ring.size() ? m_head + m_used : m_head + m_used - m_ring.size();
        // Past a wrapped tail the room ends at the head: both bounds hold it.
        if (m_toFile || m_used + bytes > std::min(m_limit, m_ring.size()) || tail + bytes > m_ring.size() ||
            !m_error.empty())
            return WriteSlow(data, bytes);
        if (bytes)
            std::memcpy(m_ring.data() + tail, data, bytes);
        m_used += bytes;
        m_size += bytes;
        return true;
    }
    // Exactly bytes from the front, or false (fewer waiting, or a read error).
    bool Read(void* data, size_t bytes)
    {
        // Out of memory in one piece, leaving bytes behind when the file holds some.
        if (bytes > m_used || m_head + bytes > m_ring.size() || (m_toFile && bytes == m_size) ||
            !m_error.empty())
            return ReadSlow(data, bytes);
        if (bytes)
            std::memcpy(data, m_ring.data() + m_head, bytes);
        m_head += bytes;
        if (m_head == m_ring.size())
            m_head = 0;
        m_used -= bytes;
        m_size -= bytes;
        return true;
    }
    uint64_t Size() const { return m_size; }
    bool Spilled() const { return m_fd >= 0; }
    size_t MemoryBytes() const { return m_ring.size() + m_out.capacity() + m_in.capacity(); }
    const std::string& Error() const { return m_error; }

private:
    bool WriteSlow(const void* data, size_t bytes);
    bool ReadSlow(void* data, size_t bytes);
    bool OpenFile();
    bool Transfer(char* data, size_t size, uint64_t at, bool write);
    bool FlushOut();
    bool FillIn();
    bool Fail(const std::string& what);

    size_t m_limit;
    uint64_t m_size = 0;
    // What waits in memory, the oldest bytes: a ring of m_used bytes from m_head on.
    std::vector<char> m_ring;
    size_t m_head = 0;
    size_t m_used = 0;
    // Once memory is full, newer bytes go to the file until it has been read to its end.
    int m_fd = -1;
    bool m_toFile = false;
    uint64_t m_fileWritten = 0;
    uint64_t m_fileRead = 0;
    std::vector<char> m_out; // written, not yet in the file
    std::vector<char> m_in;  // read from the file, not yet taken
    size_t m_inPos = 0;
    std::string m_error;
};

} // namespace lahost
