// Parses arbitrary text, navigates and edits it, and checks the patched index against a fresh
// parse after every edit.
#include "XmlFuzzDriver.h"

#include <cstdio>
#include <cstdlib>

// Every edit is checked against a fresh parse, so a step costs about a parse of the text; a
// longer script would mostly make the run slower, not the states it reaches deeper.
constexpr size_t MAX_STEPS = 48;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string problem = XmlRunScript(data, size, MAX_STEPS);
    if (!problem.empty())
    {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
