/*
 * Backs each fuzz input with a memfd, so readers that open by path need no disk file, and derives
 * lookup addresses from the same bytes.
 */
#include "FuzzImage.h"

#include <platform/unicode.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace fuzzimage
{
const CString& WriteImage(const uint8_t* data, size_t size)
{
    static int fd = -1;
    static CString path;
    if (fd < 0)
    {
        fd = memfd_create("image", 0);
        if (fd < 0)
            std::abort();
        // The path names the open descriptor, so it works only while fd stays open.
        path = CString(Utf8ToUtf16("/proc/self/fd/" + std::to_string(fd)));
    }
    // Truncating first drops the tail of a longer earlier input; a short write aborts too.
    if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
        std::abort();
    return path;
}

std::vector<uint32_t> Addresses(const uint8_t* data, size_t size)
{
    std::vector<uint32_t> addresses = {0x00000000, 0x00000100, 0x0000010E, 0x00000200, 0x00000206,
                                       0x00010000, 0x00010015, 0x00010017, 0x00020000, 0xFFFFFF00,
                                       0xFFFFFFFC, 0xFFFFFFFD, 0xFFFFFFFF};
    // The last bytes of the input name a few more, so that mutations can aim at their sections.
    for (size_t i = 0; i + 4 <= size && i < 16; i += 4)
    {
        // Steps back from the end: 10 bytes give two addresses, from bytes 6-9, then 2-5.
        const uint8_t* p = data + size - 4 - i;
        addresses.push_back(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
    }
    return addresses;
}
} // namespace fuzzimage
