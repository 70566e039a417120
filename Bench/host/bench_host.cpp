// The host's costs on the decode path: parsing a capture, and one add-in call into the host.
#include "host/host.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

using namespace lahost;

namespace
{

// A DDR-shaped capture: the six bus labels and a State column.
std::string DdrCaptureText(size_t states)
{
    std::mt19937 engine(1);
    auto rng = [&] { return static_cast<unsigned>(engine()); };
    std::string text = "State,ADDR:14,R_DATA_LS:32,R_DATA_MS:32,W_DATA_LS:32,W_DATA_MS:32,STAT:25\n";
    char line[96];
    for (size_t i = 0; i < states; ++i)
    {
        std::snprintf(line, sizeof line, "%zX,%04X,%08X,%08X,%08X,%08X,%07X\n", i, rng() & 0x3FFF, rng(),
                      rng(), rng(), rng(), rng() & 0x1FFFFFF);
        text += line;
    }
    return text;
}

Capture DdrCapture(size_t states)
{
    Capture c;
    std::string error;
    if (!ParseCaptureText(DdrCaptureText(states), "bench.csv", c, error))
        std::fprintf(stderr, "%s\n", error.c_str());
    return c;
}

HostOptions Quiet()
{
    HostOptions o;
    o.messageStream = nullptr;
    o.progress = HostOptions::Progress::Never;
    return o;
}

DWORD Attach(Host& h, const char16_t* name)
{
    LONG r = 0, b = 0;
    DWORD label = 0, word = 0, channels = 0;
    h.System()->AttachLabel(&r, SysAllocString(name), 1, &label, &word, &channels, &b);
    return label;
}

DWORD Create(Host& h, const char16_t* name, DWORD kind)
{
    LONG r = 0;
    DWORD label = 0;
    h.System()->CreateLabel(&r, SysAllocString(name), kind, SysAllocString(u""), 1, 7, 0xFFFFFFFF, 1, &label);
    return label;
}

void BM_ParseCapture(benchmark::State& state)
{
    const std::string text = DdrCaptureText(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        Capture c;
        std::string error;
        benchmark::DoNotOptimize(ParseCaptureText(text, "bench.csv", c, error));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseCapture)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GetLabelValue32(benchmark::State& state)
{
    Host h(DdrCapture(4096), Quiet());
    DWORD addr = Attach(h, u"ADDR");
    IqxAnalysisSystem* s = h.System();
    size_t i = 0;
    for (auto _ : state)
    {
        h.SetCurrentState(i++ & 4095);
        LONG r;
        DWORD v;
        s->GetLabelValue32(&r, addr, &v, 0, 0);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_GetLabelValue32);

void BM_SetLabelValue32(benchmark::State& state)
{
    Host h(DdrCapture(4096), Quiet());
    DWORD soft = Create(h, u"Software Address", 2);
    IqxAnalysisSystem* s = h.System();
    size_t i = 0;
    for (auto _ : state)
    {
        h.SetCurrentState(i++ & 4095);
        LONG r;
        s->SetLabelValue32(&r, soft, static_cast<DWORD>(i), 0, 0);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_SetLabelValue32);

// What a memory-bus state costs the host: six reads, the earlier state's tags, three writes,
// validity and width, the text (its BSTR included).
void BM_DecodeStateCalls(benchmark::State& state)
{
    Host h(DdrCapture(4096), Quiet());
    DWORD in[6] = {Attach(h, u"ADDR"),      Attach(h, u"R_DATA_LS"), Attach(h, u"R_DATA_MS"),
                   Attach(h, u"W_DATA_LS"), Attach(h, u"W_DATA_MS"), Attach(h, u"STAT")};
    DWORD soft = Create(h, u"Software Address", 2);
    DWORD mnem = Create(h, u"Mnemonic", 5);
    DWORD tag = Create(h, u"DDR_TAG", 2);
    DWORD cycle = Create(h, u"Cycle Type", 2);
    IqxAnalysisSystem* s = h.System();
    const char16_t text[] = u"       mem read  double-word 0x11112222  0x33334444";
    size_t i = 1;
    for (auto _ : state)
    {
        h.SetCurrentState(i);
        i = i == 4095 ? 1 : i + 1;
        LONG r;
        DWORD v, sum = 0;
        for (DWORD label : in)
        {
            s->GetLabelValue32(&r, label, &v, 0, 0);
            sum += v;
        }
        s->GetLabelValue32(&r, tag, &v, -1, 0);
        s->SetLabelValueValid(&r, soft, 0, 0, 0);
        s->SetLabelValueWidth(&r, soft, 0, 0, 0);
        s->SetLabelValue32(&r, tag, v | 1, 0, 0);
        s->SetLabelValue32(&r, cycle, sum & 0xFFF, 0, 0);
        s->SetLabelValue32(&r, soft, sum, 0, 0);
        s->SetLabelText(&r, mnem, SysAllocStringLen(text, sizeof text / 2 - 1), 0);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DecodeStateCalls);

} // namespace

BENCHMARK_MAIN();
