// What one local-bus state costs the add-in: DecodeState over a synthesised capture of a million
// states, through the in-process host, as lahost drives it.
#include "host/addin.h"

#include <benchmark/benchmark.h>

#include <platform/unicode.h>

#include <cstdio>
#include <random>
#include <string>

using namespace lahost;

namespace
{

constexpr size_t kStates = 1000000;

// STAT as the GPCM drives it.
constexpr uint32_t kWrite = 1u << 0, kNotTerminated = 1u << 1, kTransfer = 1u << 20;
constexpr uint32_t kDataAccess = (1u << 15) | (1u << 19);
constexpr uint32_t Select(int cs)
{
    return (0xFFu & ~(1u << cs)) << 7;
}
constexpr uint32_t kNoLanes = 0xFu << 3;

// A program's traffic: 32-bit fetches on CS0 (branches among them), half-word beats of a 16-bit
// flash on CS1, word loads and stores on CS2, wait states and idle states.
std::string CaptureText()
{
    static const uint32_t kWords[] = {0x3C200010, 0x60218000, 0x48000009, 0x7C0802A6, 0x9421FFE0,
                                      0x90010024, 0x7C3F0B78, 0x38A00004, 0x4200FFF8, 0x4E800020};
    std::mt19937 engine(7);
    std::string text = "State,ADDR,DATA,STAT:21\n";
    text.reserve(kStates * 28);
    char line[64];
    uint32_t pc = 0x10000, flash = 0xFF800000;
    auto emit = [&](size_t state, uint32_t addr, uint32_t data, uint32_t stat)
    {
        std::snprintf(line, sizeof line, "%zX,%08X,%08X,%06X\n", state, addr, data, stat);
        text += line;
    };
    for (size_t s = 0; s < kStates;)
    {
        switch (engine() % 8)
        {
        case 0: // idle
            emit(s++, 0, 0, kWrite | kNotTerminated | kNoLanes | (0xFFu << 7));
            break;
        case 1: // a wait state, then the fetch
            emit(s++, pc, 0, kNotTerminated | kNoLanes | Select(0));
            [[fallthrough]];
        case 2:
        case 3:
            if (s < kStates)
                emit(s++, pc, kWords[engine() % 10], kTransfer | kNotTerminated | kNoLanes | Select(0));
            pc += 4;
            break;
        case 4: // a word from the 16-bit flash in two beats
            emit(s++, flash, 0x3C203C20, kTransfer | kNotTerminated | kNoLanes | Select(1));
            if (s < kStates)
                emit(s++, flash + 2, 0x00100010, kTransfer | kNotTerminated | kNoLanes | Select(1));
            flash += 4;
            break;
        case 5: // load
            emit(s++, 0x00100000 + (engine() & 0xFFC), engine(),
                 kTransfer | kNotTerminated | kNoLanes | Select(2) | kDataAccess);
            break;
        default: // store
            emit(s++, 0x00100000 + (engine() & 0xFFC), engine(),
                 kTransfer | kNotTerminated | kWrite | Select(2) | kDataAccess);
            break;
        }
    }
    return text;
}

const char16_t kSetup[] = u"<Properties><MemoryMap>"
                          u"<ChipSelect Number='0' BankEnabled='On' MemWidth='32'/>"
                          u"<ChipSelect Number='1' BankEnabled='On' MemWidth='16'/>"
                          u"<ChipSelect Number='2' BankEnabled='On' MemWidth='32'/>"
                          u"</MemoryMap></Properties>";

void BM_DecodeState(benchmark::State& state)
{
    Capture capture;
    std::string error;
    if (!ParseCaptureText(CaptureText(), "bench.csv", capture, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    HostOptions options;
    options.messageStream = nullptr;
    options.progress = HostOptions::Progress::Never;
    Host host(std::move(capture), options);
    AddIn addin(host);
    if (!addin.Load(GPCM_ADDIN_PATH, nullptr, error) || !addin.Connect(false, error) ||
        !addin.SetProperties(kSetup, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    IqxAnalysisAddIn* object = addin.Object();
    size_t s = 0;
    for (auto _ : state)
    {
        host.SetCurrentState(s);
        benchmark::DoNotOptimize(object->DecodeState());
        if (++s == kStates)
            s = 0;
    }
    state.SetItemsProcessed(state.iterations());
    addin.Close(error);
}
// Every state once, so the time per iteration is the time per state of a whole decode.
BENCHMARK(BM_DecodeState)->Iterations(kStates)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
