// Each add-in's whole setup document, as the host asks for it and hands it back: GetAllSetup
// builds it on an empty document, SetProperties parses it and reads every section.
#include "host/addin.h"
#include "host/host.h"

#include <benchmark/benchmark.h>

namespace
{
// A connected add-in on a host without a capture, as `lahost query` has it.
struct Connected
{
    lahost::Host host{[]
                      {
                          lahost::HostOptions o;
                          o.messageStream = nullptr;
                          o.progress = lahost::HostOptions::Progress::Never;
                          return o;
                      }()};
    lahost::AddIn addIn{host};
    std::string error;

    Connected(benchmark::State& state, const char* path)
    {
        if (!addIn.Load(path, nullptr, error) || !addIn.Connect(false, error))
            state.SkipWithError(error.c_str());
    }
};

void BM_AddInGetAllSetup(benchmark::State& state, const char* path)
{
    Connected c(state, path);
    std::u16string answer;
    for (auto _ : state)
        if (!c.addIn.Query(u"GetAllSetup", answer, c.error))
            state.SkipWithError(c.error.c_str());
    state.counters["chars"] = static_cast<double>(answer.size());
}
BENCHMARK_CAPTURE(BM_AddInGetAllSetup, ddr, DDR_ADDIN_PATH);
BENCHMARK_CAPTURE(BM_AddInGetAllSetup, gpcm, GPCM_ADDIN_PATH);

void BM_AddInSetProperties(benchmark::State& state, const char* path)
{
    Connected c(state, path);
    std::u16string answer;
    if (!c.addIn.Query(u"GetAllSetup", answer, c.error))
        state.SkipWithError(c.error.c_str());
    for (auto _ : state)
        if (!c.addIn.SetProperties(answer, c.error))
            state.SkipWithError(c.error.c_str());
}
BENCHMARK_CAPTURE(BM_AddInSetProperties, ddr, DDR_ADDIN_PATH);
BENCHMARK_CAPTURE(BM_AddInSetProperties, gpcm, GPCM_ADDIN_PATH);
} // namespace
