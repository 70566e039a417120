// The memory-bus deliverable's DecodeState over a million synthesised bus states, through the
// in-process host. The bus follows the capture synthesiser's rules: ACTIVATE three states before
// its READ or WRITE, data at the read or write distance, bursts of four, code fetches and data
// moves in their regions.
//
// `bench_ddr --write-capture FILE` writes the capture and its setup (FILE.xml) for timing lahost.
#include "host/addin.h"
#include "host/host.h"

#include <platform/unicode.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace lahost;

namespace
{

constexpr size_t kStates = 1000000;
constexpr unsigned kReadDistance = 4; // CAS latency 2.0
constexpr unsigned kWriteDistance = 2;
constexpr unsigned kBeats = 4;
enum Command : uint32_t
{
    Activate = 3,
    Write = 4,
    Read = 5,
    Nop = 7
};

const char* const kSetup =
    "<Properties><DDRBusOptions><MSRCIDSignal Use='Off'/>"
    "<CASBurst CASLatency='20' BurstLength='4' BurstType='Sequential' RegisteredDIMM='Off'/>"
    "<ChipSelect Number='0' BankEnabled='On' RowBits='13' ColumnBits='10'>"
    "<InstDataRegion Region='0' IDBaseAddress='h00000000' IDEndAddress='h000fffff' RegionType='Instruction'/>"
    "<InstDataRegion Region='1' IDBaseAddress='h00100000' IDEndAddress='h0fffffff' RegionType='Data'/>"
    "</ChipSelect></DDRBusOptions></Properties>";

struct BusState
{
    uint32_t addr = 0, rls = 0, rms = 0, wls = 0, wms = 0;
    uint32_t stat = (Nop << 11) | (0xFu << 14) | 0xFF;
};

void SetCommand(BusState& s, uint32_t command, uint32_t bank, uint32_t pins)
{
    s.stat = (s.stat & 0xFF) | (1u << 8) | (bank << 9) | (command << 11) | (0xEu << 14);
    s.addr = pins & 0x3FFF;
}

// Fetches of a loop's code, reads of its data, writes of its results, with a row change now and
// then: the mix a running program puts on the bus.
std::vector<BusState> Synthesise(size_t count, bool fetches)
{
    std::vector<BusState> bus(count + 32);
    uint32_t openRow[4] = {~0u, ~0u, ~0u, ~0u};
    size_t t = 0;
    unsigned n = 0;
    // A real PowerPC word (ori r0,r0,0 / b .) keeps the mnemonic decoder on its normal path.
    const uint32_t code[2] = {0x60000000, 0x4BFFFFFC};
    while (t + 16 < count)
    {
        const unsigned kind = fetches ? n % 4 : 2 + n % 2; // 0, 1 fetch; 2 read; 3 write
        const uint32_t linear =
            kind < 2 ? 0x10000 + ((n * 32) & 0xFFFF) : 0x100000 + ((n * 0x1020) & 0xFFFFF8);
        const uint32_t column = (linear >> 3) & 0x3FF, bank = (linear >> 13) & 3,
                       row = (linear >> 15) & 0x1FFF;
        if (openRow[bank] != row)
        {
            SetCommand(bus[t], Activate, bank, row);
            openRow[bank] = row;
            t += 3;
        }
        const bool write = kind == 3;
        SetCommand(bus[t], write ? Write : Read, bank, column);
        const size_t first = t + (write ? kWriteDistance : kReadDistance);
        for (unsigned i = 0; i < kBeats; ++i)
        {
            BusState& b = bus[first + i];
            const uint32_t address = (linear & ~0x1Fu) | ((((linear >> 3) + i) & 3) << 3);
            if (write)
            {
                b.wms = 0xD0000000 | (address >> 4);
                b.wls = 0x0A000000 | (address & 0xFFFFFF);
                b.stat = (b.stat & ~0xFFu) | (i == 0 ? 0x00 : 0xF0);
            }
            else if (kind == 2)
            {
                b.rms = 0xD0000000 | (address >> 4);
                b.rls = 0x0A000000 | (address & 0xFFFFFF);
            }
            else
            {
                b.rms = code[i & 1];
                b.rls = code[(i + 1) & 1];
            }
        }
        // The next command once this burst's beats are done, and a few idle states between.
        t = first + kBeats + (n % 3);
        ++n;
    }
    bus.resize(count);
    return bus;
}

std::string CaptureText(const std::vector<BusState>& bus)
{
    std::string text = "State,ADDR:14,R_DATA_LS:32,R_DATA_MS:32,W_DATA_LS:32,W_DATA_MS:32,STAT:25\n";
    text.reserve(bus.size() * 56);
    char line[96];
    for (size_t i = 0; i < bus.size(); ++i)
    {
        const BusState& s = bus[i];
        int n = std::snprintf(line, sizeof line, "%zX,%04X,%08X,%08X,%08X,%08X,%07X\n", i, s.addr, s.rls,
                              s.rms, s.wls, s.wms, s.stat);
        text.append(line, static_cast<size_t>(n));
    }
    return text;
}

const Capture& BenchCapture(bool fetches)
{
    auto make = [](bool f)
    {
        Capture c;
        std::string error;
        if (!ParseCaptureText(CaptureText(Synthesise(kStates, f)), "bench-ddr.csv", c, error))
            std::fprintf(stderr, "%s\n", error.c_str());
        return c;
    };
    if (fetches)
    {
        static const Capture program = make(true);
        return program;
    }
    static const Capture data = make(false);
    return data;
}

void BM_DecodeState(benchmark::State& state)
{
    const Capture& capture = BenchCapture(state.range(0) != 0);
    HostOptions o;
    o.messageStream = nullptr;
    o.progress = HostOptions::Progress::Never;
    const std::u16string setup = Utf8ToUtf16(kSetup);
    for (auto _ : state)
    {
        // A fresh host each round: a state decoded twice starts from the tags of its first decode.
        state.PauseTiming();
        {
            Host host(capture, o);
            AddIn addin(host);
            std::string error;
            if (!addin.Load(DDR_ADDIN_PATH, nullptr, error) || !addin.Connect(false, error) ||
                !addin.SetProperties(setup, error))
            {
                state.SkipWithError(error.c_str());
                break;
            }
            state.ResumeTiming();
            if (!addin.DecodeAll(error))
                state.SkipWithError(error.c_str());
            state.PauseTiming();
            addin.Close(error);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(capture.StateCount()));
    state.counters["ns_per_state"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(capture.StateCount()) * 1e-9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Argument 1: half the bursts fetch code (two mnemonics and a second line each); 0: data only.
BENCHMARK(BM_DecodeState)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-capture") == 0)
    {
        std::ofstream(argv[2], std::ios::binary) << CaptureText(Synthesise(kStates, true));
        std::ofstream(std::string(argv[2]) + ".xml", std::ios::binary) << kSetup;
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
