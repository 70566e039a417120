// The fuzz input as a file that a reader can open by path, and the lookups every target makes.
#pragma once

#include <platform/cstring.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzimage
{
// Rewrites one in-memory file with the input; its path stays the same for the whole run.
const CString& WriteImage(const uint8_t* data, size_t size);
// Addresses worth asking about: fixed ones near the fixtures' sections and the edges of the
// address space, and some taken from the input itself.
std::vector<uint32_t> Addresses(const uint8_t* data, size_t size);
} // namespace fuzzimage
