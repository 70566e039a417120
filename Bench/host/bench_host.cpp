// The host's costs on the decode path: parsing a capture, one add-in call into the host, the
// listing, and what the streaming host holds a state.
#include "host/host.h"
#include "host/listing.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <string>

using namespace lahost;

// Allocations through operator new, for the counter that says what a warm decode allocates.
namespace
{
std::atomic<long> g_allocations{0};
}

// None inlined: the compiler would see malloc's pointers freed by delete, and warn.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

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

// The labels a memory-bus add-in attaches and makes when it connects.
struct BusLabels
{
    DWORD in[6];
    DWORD soft, mnem, tag, cycle;
};

BusLabels Connect(Host& h)
{
    return BusLabels{{Attach(h, u"ADDR"), Attach(h, u"R_DATA_LS"), Attach(h, u"R_DATA_MS"),
                      Attach(h, u"W_DATA_LS"), Attach(h, u"W_DATA_MS"), Attach(h, u"STAT")},
                     Create(h, u"Software Address", 2),
                     Create(h, u"Mnemonic", 5),
                     Create(h, u"DDR_TAG", 2),
                     Create(h, u"Cycle Type", 2)};
}

// The calls of every state, as a decode makes them, with texts of the given length; half the
// states have a second line.
void DecodeStates(Host& h, const BusLabels& l, size_t textLength,
                  const std::function<void(size_t)>& each = {})
{
    IqxAnalysisSystem* s = h.System();
    const std::u16string text(textLength, u'x');
    for (size_t i = 0; i < h.StateCount(); ++i)
    {
        if (each)
            each(i);
        h.SetCurrentState(i);
        LONG r;
        DWORD v, sum = 0;
        for (DWORD label : l.in)
        {
            s->GetLabelValue32(&r, label, &v, 0, 0);
            sum += v;
        }
        s->SetLabelValue32(&r, l.tag, sum, 0, 0);
        s->SetLabelValue32(&r, l.cycle, sum & 0xFFF, 0, 0);
        s->SetLabelValue32(&r, l.soft, sum, 0, 0);
        s->SetLabelText(&r, l.mnem, SysAllocStringLen(text.data(), static_cast<UINT>(text.size())), 0);
        if (i & 1)
        {
            s->AddLine(&r);
            s->SetLabelValue32(&r, l.soft, sum | 4, 0, 1);
            s->SetLabelText(&r, l.mnem, SysAllocStringLen(text.data(), static_cast<UINT>(text.size())), 1);
        }
    }
}

class NullSink : public RowSink
{
public:
    bool Wants(uint64_t) const override { return true; }
    void Take(RowBatch& batch) override { batch.Clear(); }
};

// What the host holds beyond the capture once every state is decoded, kept whole (0) or
// streaming with a look-back of 500 states (1), as the texts grow. Kept whole it grows with
// them; streaming it holds the texts of the look-back only, and never more than its spool's
// memory (beyond that they wait in a file).
void BM_HostBytesPerState(benchmark::State& state)
{
    const size_t length = static_cast<size_t>(state.range(0));
    const bool streaming = state.range(1) != 0;
    const Capture capture = DdrCapture(100000);
    size_t bytes = 0;
    for (auto _ : state)
    {
        Host h(capture, Quiet());
        BusLabels labels = Connect(h);
        NullSink sink;
        std::string error;
        if (streaming && !h.StreamRows(sink, 500, error))
            state.SkipWithError(error.c_str());
        DecodeStates(h, labels, length);
        bytes = h.MemoryBytes();
        h.FinishRows();
    }
    state.counters["host_bytes"] = static_cast<double>(bytes);
    state.counters["host_bytes_per_state"] =
        static_cast<double>(bytes) / static_cast<double>(capture.StateCount());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(capture.StateCount()));
}
BENCHMARK(BM_HostBytesPerState)
    ->ArgsProduct({{16, 256, 4096}, {0, 1}})
    ->ArgNames({"text", "streaming"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A streaming decode end to end on the host's side: the calls of each state, the texts through
// the spool, the rows handed over once past the look-back of 500 states, and (csv=1) their CSV
// written to /dev/null on the formatting thread. allocs_per_state counts the allocations of the
// second half, once the buffers and the writer's batches have their size: none are wanted.
void BM_StreamingDecode(benchmark::State& state)
{
    const Capture capture = DdrCapture(400000);
    const bool csv = state.range(0) != 0;
    std::FILE* null = std::fopen("/dev/null", "w");
    long warmAllocations = 0;
    for (auto _ : state)
    {
        Host h(capture, Quiet());
        BusLabels labels = Connect(h);
        ListingOptions o;
        o.format = ListingOptions::Format::Csv;
        ListingWriter writer(h, o, null);
        NullSink nullSink;
        RowSink& sink = csv ? static_cast<RowSink&>(writer) : nullSink;
        std::string error;
        if ((csv && !writer.Begin(error, true)) || !h.StreamRows(sink, 500, error))
            state.SkipWithError(error.c_str());
        const size_t half = capture.StateCount() / 2;
        long before = 0;
        DecodeStates(h, labels, 48, [&](size_t s) { before = s == half ? g_allocations.load() : before; });
        warmAllocations = g_allocations.load() - before;
        h.FinishRows();
        if (csv)
            writer.Finish(error);
    }
    std::fclose(null);
    state.counters["allocs_per_state"] =
        static_cast<double>(warmAllocations) / static_cast<double>(capture.StateCount() / 2);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(capture.StateCount()));
}
BENCHMARK(BM_StreamingDecode)->Arg(0)->Arg(1)->ArgName("csv")->Unit(benchmark::kMillisecond);

// The listing of a decoded host, written to /dev/null: cells, CSV quoting, UTF-8.
void BM_Listing(benchmark::State& state)
{
    const Capture capture = DdrCapture(100000);
    Host h(capture, Quiet());
    DecodeStates(h, Connect(h), 48);
    ListingOptions o;
    o.format = state.range(0) ? ListingOptions::Format::Csv : ListingOptions::Format::Text;
    std::FILE* null = std::fopen("/dev/null", "w");
    size_t rows = 0;
    for (size_t s = 0; s < h.StateCount(); ++s)
        rows += 1 + h.ExtraLines(s);
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteListing(h, o, null));
    std::fclose(null);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows));
}
BENCHMARK(BM_Listing)->Arg(1)->Arg(0)->ArgName("csv")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
