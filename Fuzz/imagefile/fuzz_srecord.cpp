// Any text: the S-record reader must load it without reading past a line or a segment, and
// answer every lookup with a whole word or nothing.
#include "FuzzImage.h"

#include <qxAnalysisSRecord.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One reader for the whole run, so that buffers left by earlier loads are reused as in use.
    static qxAnalysisSRecord reader(nullptr);
    if (!reader.Open(fuzzimage::WriteImage(data, size)))
        return 0;
    for (int relocated = 0; relocated < 3; ++relocated)
    {
        reader.SetRelocation(relocated != 0, 0x1000, relocated == 2);
        for (uint32_t address : fuzzimage::Addresses(data, size))
        {
            DWORD value = 0xA5A5A5A5;
            const LONG n = reader.GetOpcode(address, value);
            if (n != 0 && n != 4)
                std::abort();
            if (n == 0 && value != 0xA5A5A5A5)
                std::abort();
        }
    }
    return 0;
}
