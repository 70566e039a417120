// The capture readers on one deep capture written both ways: a VCD should read about as fast as
// the CSV of the same states.
#include "host/capture.h"
#include "host/vcd.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

using namespace lahost;

namespace
{

// Times three ways of reading the same synthetic states: CSV text in memory, CSV from a file, and
// VCD text. States builds a matrix with one row per state and one column per kLabels entry, and
// Csv or Vcd renders it before the timed loop, so generation stays out of the measurement. States
// and Vcd take widths from the table, while Csv spells the same labels out in its header, so the
// two must be changed together.
struct Label
{
    const char* name;
    unsigned width;
};
const Label kLabels[] = {{"ADDR", 14},      {"R_DATA_LS", 32}, {"R_DATA_MS", 32},
                         {"W_DATA_LS", 32}, {"W_DATA_MS", 32}, {"STAT", 25}};

// DDR-shaped states: the data labels change in one state of two, ADDR and STAT in every one.
std::vector<std::vector<uint32_t>> States(size_t count)
{
    // The fixed seed makes every call with the same count return the same states, so the formats
    // can be compared.
    std::mt19937 engine(1);
    std::vector<std::vector<uint32_t>> states(count, std::vector<uint32_t>(6));
    for (size_t i = 0; i < count; ++i)
    {
        for (size_t k = 0; k < 6; ++k)
        {
            bool changes = k == 0 || k == 5 || (i & 1);
            // A 32-bit label needs its own case because shifting a 32-bit value by 32 is
            // undefined; width 14 gives 0x3FFF.
            uint32_t mask = kLabels[k].width == 32 ? ~0u : (1u << kLabels[k].width) - 1;
            // State 0 draws all six values, as it has no earlier row to copy. State 1 draws all
            // six again; state 2 draws only ADDR and STAT and copies the rest from state 1.
            states[i][k] = changes || i == 0 ? engine() & mask : states[i - 1][k];
        }
    }
    return states;
}

std::string Csv(const std::vector<std::vector<uint32_t>>& states)
{
    std::string text = "State,ADDR:14,R_DATA_LS:32,R_DATA_MS:32,W_DATA_LS:32,W_DATA_MS:32,STAT:25\n";
    char line[96];
    for (size_t i = 0; i < states.size(); ++i)
    {
        const auto& s = states[i];
        std::snprintf(line, sizeof line, "%zX,%04X,%08X,%08X,%08X,%08X,%07X\n", i, s[0], s[1], s[2], s[3],
                      s[4], s[5]);
        text += line;
    }
    return text;
}

// As a simulator dumps it: the changes at each falling edge, binary digits without leading zeros.
std::string Vcd(const std::vector<std::vector<uint32_t>>& states)
{
    std::string text = "$timescale 1ps $end\n$scope module ddr $end\n$var wire 1 ! clk $end\n";
    for (size_t k = 0; k < 6; ++k)
        text += "$var wire " + std::to_string(kLabels[k].width) + " " + char('a' + k) + " " +
                kLabels[k].name + " $end\n";
    text += "$upscope $end\n$enddefinitions $end\n";
    // Prepends the lowest bit each round, so 6 becomes "110"; testing after the first round lets
    // zero still give "0".
    auto bits = [](uint32_t v)
    {
        std::string b;
        do
            b.insert(b.begin(), char('0' + (v & 1)));
        while (v >>= 1);
        return b;
    };
    for (size_t i = 0; i < states.size(); ++i)
    {
        // Each state takes two time units: state 3 falls at #6 with its changes and rises at #7,
        // when they are already settled.
        text += "#" + std::to_string(2 * i) + "\n0!\n";
        for (size_t k = 0; k < 6; ++k)
        {
            // State 0 writes every label so that each has a starting value.
            if (i == 0 || states[i][k] != states[i - 1][k])
                text += "b" + bits(states[i][k]) + " " + char('a' + k) + "\n";
        }
        text += "#" + std::to_string(2 * i + 1) + "\n1!\n";
    }
    return text;
}

void BM_ReadCsv(benchmark::State& state)
{
    std::string text = Csv(States(size_t(state.range(0))));
    for (auto _ : state)
    {
        Capture c;
        std::string error;
        benchmark::DoNotOptimize(ParseCaptureText(text, "bench.csv", c, error));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadCsv)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same capture from a file, read from start to end (parts=1) or in parts on that many
// threads; real time, since the parts run beside each other.
void BM_ReadCsvFile(benchmark::State& state)
{
    const std::string text = Csv(States(1000000));
    // A writable array, because mkstemp replaces the X characters in place; the later read and
    // unlink use the resulting name.
    char path[] = "/tmp/bench-capture-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    {
        state.SkipWithError("cannot write the capture file");
        return;
    }
    close(fd);
    CaptureReadOptions options;
    options.parts = static_cast<unsigned>(state.range(0));
    for (auto _ : state)
    {
        Capture c;
        std::string error;
        if (!ReadCaptureFile(path, c, error, options) || c.StateCount() != 1000000)
            state.SkipWithError(error.c_str());
    }
    unlink(path);
    state.SetItemsProcessed(state.iterations() * 1000000);
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadCsvFile)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->ArgName("parts")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_ReadVcd(benchmark::State& state)
{
    std::string text = Vcd(States(size_t(state.range(0))));
    for (auto _ : state)
    {
        Capture c;
        std::vector<CaptureSignal> signals;
        std::string error;
        // The dump holds two timestamps per state, so the count confirms one state per clock
        // period.
        if (!ParseVcdText(text, "bench.vcd", {}, c, signals, error) ||
            c.StateCount() != size_t(state.range(0)))
            state.SkipWithError(error.c_str());
    }
    // Items are states in both formats, so this rate compares directly with the CSV one; the byte
    // rate depends on each format's text size.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadVcd)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
