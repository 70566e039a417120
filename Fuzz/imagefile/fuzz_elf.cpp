// Any file: the ELF reader must answer every lookup with 1 to 4 bytes (and no more bits than
// that), 0, or one of its error codes, and read nothing out of bounds.
#include "FuzzImage.h"

#include <qxAnalysisElfFile.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qxAnalysisElfFile reader(nullptr);
    if (!reader.Open(fuzzimage::WriteImage(data, size)))
        return 0;
    for (int pass = 0; pass < 2; ++pass) // the second pass goes through the cache
    {
        for (uint32_t address : fuzzimage::Addresses(data, size))
        {
            DWORD value = 0xA5A5A5A5;
            const LONG n = reader.GetOpcode(address, value);
            const bool code =
                n == 0 || n == -13 || n == -14 || n == -15 || n == -16 || n == -17 || n == -18 || n == -20;
            if (!(n >= 1 && n <= 4) && !code)
                std::abort();
            if (n < 1 && value != 0)
                std::abort();
            if (n >= 1 && n < 4 && (value >> (8 * n)) != 0)
                std::abort();
        }
    }
    return 0;
}
