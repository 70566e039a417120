/*
 * Does the slower half of the queue: growing and wrapping the memory ring, and moving bytes
 * through a temporary file once the ring has reached its limit. Bytes bound for the file gather in
 * m_out, go to disk in FlushOut, and come back through FillIn into m_in, from which ReadSlow
 * copies them. Age runs from the ring to m_in, the unread part of the file and then m_out, and
 * reads follow that order. The first failure is kept in m_error and makes later reads and writes
 * fail too.
 */
#include "spool.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace lahost
{

namespace
{

// m_out is flushed once it holds this much, and one FillIn reads at most this much.
constexpr size_t kFileChunk = size_t{1} << 20;

} // namespace

Spool::Spool(size_t memoryLimit) : m_limit(memoryLimit) {}

Spool::~Spool()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool Spool::Fail(const std::string& what)
{
    if (m_error.empty())
        m_error = what + ": " + std::strerror(errno);
    return false;
}

bool Spool::OpenFile()
{
    if (m_fd >= 0)
        return true;
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/lahost-XXXXXX";
    m_fd = mkstemp(path.data());
    if (m_fd < 0)
        return Fail("cannot create a temporary file in " + path.substr(0, path.rfind('/')));
    unlink(path.c_str()); // gone with the process, whatever happens
    return true;
}

bool Spool::Transfer(char* data, size_t size, uint64_t at, bool write)
{
    size_t done = 0;
    while (done < size)
    {
        const off_t where = static_cast<off_t>(at + done);
        ssize_t n = write ? pwrite(m_fd, data + done, size - done, where)
                          : pread(m_fd, data + done, size - done, where);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A transfer of zero bytes sets no errno, so one is chosen here for Fail to put into
            // words.
            if (n == 0)
                errno = write ? ENOSPC : EIO;
            return Fail(write ? "cannot write the temporary file" : "cannot read the temporary file back");
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Spool::FlushOut()
{
    if (!Transfer(m_out.data(), m_out.size(), m_fileWritten, true))
        return false;
    m_fileWritten += m_out.size();
    m_out.clear();
    return true;
}

bool Spool::WriteSlow(const void* data, size_t bytes)
{
    if (!m_error.empty())
        return false;
    if (bytes == 0)
        return true;
    const char* p = static_cast<const char*>(data);
    // Once set, m_toFile holds even if reads make room in the ring, as new bytes there would
    // overtake older ones in the file.
    if (!m_toFile && m_used + bytes > m_limit)
    {
        if (!OpenFile())
            return false;
        m_toFile = true;
    }
    if (m_toFile)
    {
        m_out.insert(m_out.end(), p, p + bytes);
        if (m_out.size() >= kFileChunk && !FlushOut())
            return false;
        m_size += bytes;
        return true;
    }
    // With 4000 bytes waiting in a ring of 4096, a write of 5000 makes a ring of 9000, as doubling
    // gives only 8192.
    if (m_used + bytes > m_ring.size())
    {
        // Grow by doubling, the waiting bytes unrolled to the front.
        std::vector<char> bigger(std::max({m_ring.size() * 2, m_used + bytes, size_t{4096}}));
        if (m_used > 0)
        {
            const size_t first = std::min(m_used, m_ring.size() - m_head);
            std::memcpy(bigger.data(), m_ring.data() + m_head, first);
            std::memcpy(bigger.data() + first, m_ring.data(), m_used - first);
        }
        m_ring.swap(bigger);
        m_head = 0;
    }
    size_t tail = (m_head + m_used) % m_ring.size();
    const size_t first = std::min(bytes, m_ring.size() - tail);
    std::memcpy(m_ring.data() + tail, p, first);
    std::memcpy(m_ring.data(), p + first, bytes - first);
    m_used += bytes;
    m_size += bytes;
    return true;
}

bool Spool::ReadSlow(void* data, size_t bytes)
{
    if (bytes > m_size || !m_error.empty())
        return false;
    char* out = static_cast<char*>(data);
    // The oldest bytes are in memory, the newer ones (once memory was full) in the file.
    const size_t fromRing = std::min(bytes, m_used);
    if (fromRing > 0)
    {
        // The waiting bytes may wrap: with the head at 4000 in a ring of 4096, a read of 200 takes
        // 96 bytes from the end and 104 from the start.
        const size_t first = std::min(fromRing, m_ring.size() - m_head);
        std::memcpy(out, m_ring.data() + m_head, first);
        std::memcpy(out + first, m_ring.data(), fromRing - first);
        m_head = (m_head + fromRing) % m_ring.size();
        m_used -= fromRing;
        m_size -= fromRing;
        out += fromRing;
        bytes -= fromRing;
    }
    while (bytes > 0)
    {
        if (m_inPos == m_in.size() && !FillIn())
            return false;
        size_t n = std::min(bytes, m_in.size() - m_inPos);
        std::memcpy(out, m_in.data() + m_inPos, n);
        m_inPos += n;
        out += n;
        bytes -= n;
        m_size -= n;
    }
    if (m_toFile && m_size == 0)
    {
        // All read: the next bytes wait in memory again, and the file starts over.
        m_toFile = false;
        m_fileRead = m_fileWritten = 0;
        m_in.clear();
        m_inPos = 0;
        if (ftruncate(m_fd, 0) != 0)
            return Fail("cannot reuse the temporary file");
    }
    return true;
}

bool Spool::FillIn()
{
    m_in.clear();
    m_inPos = 0;
    // Flushed only when the file has been read to its end, since what is in it is older than
    // m_out. ReadSlow has checked the size, so bytes are then waiting in m_out.
    if (m_fileRead == m_fileWritten && !FlushOut())
        return false;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kFileChunk, m_fileWritten - m_fileRead));
    m_in.resize(want);
    if (!Transfer(m_in.data(), want, m_fileRead, false))
        return false;
    m_fileRead += want;
    return true;
}

} // namespace lahost
