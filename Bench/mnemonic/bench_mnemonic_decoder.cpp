// One million mixed instruction words decoded into the output line, as the drivers do per state.
#include <qxAnalysisMnemonicDecoder.h>
#include <qxAnalysisOutputLine.h>

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace
{

// What an add-in does with the decoder's calls: its output line and the label set's marks, with
// the host calls left out.
class BenchClient : public qxAnalysisMnemonicClient
{
public:
    void SetOutputLength(const int32_t& mode, const int32_t& n) override { qxSetOutputLength(line, mode, n); }
    void AppendOutput(const WCHAR* text, const int32_t& length) override { line.Append(text, length); }
    void AppendOutputDecimal(const uint32_t& value) override { qxAppendOutputDecimal(line, value); }
    void AppendOutputHex(const uint32_t& value) override { qxAppendOutputHex(line, value); }
    void SetInstructionBranch(const int32_t&) override { ++marks; }
    void SetInstructionCallReturn(const int32_t&) override { ++marks; }
    void SetInstructionLoadStore(const int32_t&) override { ++marks; }
    void SetInstructionOther(const int32_t&) override { ++marks; }
    void SetDecoded(const int32_t&) override { ++marks; }
    bool ReadSoftwareAddress(uint32_t& value) override
    {
        value = softwareAddress += 8;
        return true;
    }

    CString line;
    uint64_t marks = 0;
    uint32_t softwareAddress = 0x10000;
};

std::vector<uint32_t> MixedCorpus(size_t count)
{
    std::mt19937 rng(6);
    std::vector<uint32_t> words;
    words.reserve(count);
    const uint32_t sprs[] = {1, 8, 9, 22, 26, 272, 284, 512, 1008, 1014};
    while (words.size() < count)
    {
        const uint32_t r = rng();
        switch (r % 8)
        {
        case 0: // b and bl
            words.push_back(18u << 26 | (rng() & 0x03FFFFFC) | (r >> 8 & 1));
            break;
        case 1: // bc forms over the common conditions
            words.push_back(16u << 26 | (r >> 8 & 1 ? 12u : 4u) << 21 | (r >> 9 & 3) << 16 |
                            (rng() & 0xFFFC));
            break;
        case 2: // blr, bctr and their conditional forms
            words.push_back(19u << 26 | (r >> 8 & 1 ? 20u : 12u) << 21 | (r >> 9 & 3) << 16 |
                            (r >> 11 & 1 ? 528u : 16u) << 1 | (r >> 12 & 1));
            break;
        case 3: // special-register moves
        {
            const uint32_t spr = sprs[(r >> 8) % std::size(sprs)];
            words.push_back(31u << 26 | (r >> 16 & 31) << 21 | (spr & 31) << 16 | (spr >> 5) << 11 |
                            (r >> 12 & 1 ? 339u : 467u) << 1);
            break;
        }
        default: // anything at all
            words.push_back(rng());
            break;
        }
    }
    return words;
}

void BM_DecodeMixedCorpus(benchmark::State& state)
{
    const std::vector<uint32_t> corpus = MixedCorpus(1'000'000);
    BenchClient client;
    client.line.Preallocate(64);
    qxAnalysisMnemonicDecoder decoder(client, qxMnemonicVariant::MemoryBus);
    std::array<uint32_t, 6> sample{};
    for (auto _ : state)
    {
        for (uint32_t word : corpus)
        {
            client.line.Empty();
            client.SetOutputLength(0, 5);
            sample[2] = word;
            decoder.DecodeInstruction(sample, 0x1FF);
            benchmark::DoNotOptimize(client.line.GetString());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * corpus.size()));
    state.counters["ns_per_word"] =
        benchmark::Counter(static_cast<double>(state.iterations() * corpus.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecodeMixedCorpus)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
