// One million mixed instruction words of every family decoded into the output line, as the drivers do
// per state.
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
    CString& OutputLine() override { return line; }
    void MarkDecoded(InstructionClass instructionClass) override
    {
        ++marks[static_cast<size_t>(instructionClass)];
        ++marks[4];
    }
    bool ReadSoftwareAddress(uint32_t& value) override
    {
        value = softwareAddress += 8;
        return true;
    }

    CString line;
    uint64_t marks[5] = {};
    uint32_t softwareAddress = 0x10000;
};

// Extended opcodes (bits 10..1 of opcodes 31 and 63, bits 10..0 of opcode 4) that name instructions,
// so the family cases mostly decode real forms.
constexpr uint32_t kIntegerXo[] = {10,  266, 778, 138, 394, 234, 202, 40,  8,   552, 136, 200,
                                   232, 104, 73,  75,  235, 233, 491, 459, 489, 28,  284, 60,
                                   316, 444, 412, 124, 476, 922, 954, 986, 26,  58,  24,  536,
                                   792, 824, 27,  539, 794, 826, 0,   32,  4,   68};
constexpr uint32_t kLoadStoreXo[] = {23,  31,  55,  63,  87,  279, 343, 535, 599, 791, 823,
                                     151, 183, 407, 663, 919, 215, 247, 727, 983, 471, 503,
                                     150, 158, 406, 662, 918, 20,  126, 533, 597, 661, 725};
constexpr uint32_t kStorageXo[] = {854, 598, 566,  22,  54,  86,  134, 166, 230, 246, 278, 390, 486, 534,
                                   758, 790, 1014, 982, 470, 978, 946, 914, 146, 18,  131, 163, 30,  286};
constexpr uint32_t kConditionXo[] = {0, 33, 129, 193, 225, 257, 289, 417, 449, 150};
constexpr uint32_t kFloatXo[] = {0,  12,  14,  15,  32,  38,  40,  64,  70,
                                 72, 134, 136, 264, 583, 711, 814, 815, 846};
constexpr uint32_t kVectorXo[] = {512,  514,  516,  518,  520,  527,  529,  553,  560,  561, 632, 640,
                                  644,  656,  704,  708,  716,  720,  768,  769,  777,  785, 801, 1027,
                                  1091, 1220, 1222, 1280, 1320, 1344, 1408, 1448, 1472, 1499};

template <size_t N> uint32_t Pick(const uint32_t (&values)[N], uint32_t r)
{
    return values[r % N];
}

std::vector<uint32_t> MixedCorpus(size_t count)
{
    std::mt19937 rng(6);
    std::vector<uint32_t> words;
    words.reserve(count);
    const uint32_t sprs[] = {1, 8, 9, 22, 26, 272, 284, 512, 1008, 1014};
    const uint32_t immediatePrimaries[] = {7, 8, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 2, 3};
    while (words.size() < count)
    {
        const uint32_t r = rng();
        const uint32_t fields = rng() & 0x03FFF800; // bits 25..11: the register fields
        switch (r % 16)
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
        case 4: // immediate arithmetic, logical, compare and trap forms
            words.push_back(immediatePrimaries[(r >> 8) % std::size(immediatePrimaries)] << 26 |
                            (rng() & 0x03FFFFFF));
            break;
        case 5: // opcode-31 arithmetic, logical, shift, compare and trap forms, isel
            words.push_back(r >> 8 & 15 ? 31u << 26 | fields | Pick(kIntegerXo, r >> 12) << 1 | (r >> 7 & 1)
                                        : 31u << 26 | fields | (r >> 20 & 31) << 6 | 30);
            break;
        case 6: // rotates, the simplified names included
            words.push_back((r >> 8 & 3 ? 20u + (r >> 10 & 1) + 2 * (r >> 11 & 1) : 30u) << 26 |
                            (rng() & 0x03FFFFFF));
            break;
        case 7: // D-form, multiple and DE-form loads and stores
        {
            const uint32_t primary = r >> 8 & 7 ? 32 + (r >> 11) % 24 : (r >> 11 & 1 ? 58 : 62);
            words.push_back(primary << 26 | (rng() & 0x03FFFFFF));
            break;
        }
        case 8: // indexed, string and reservation loads and stores
            words.push_back(31u << 26 | fields | Pick(kLoadStoreXo, r >> 8) << 1 | (r >> 7 & 1));
            break;
        case 9: // storage control, cache, TLB and system
            words.push_back(31u << 26 | fields | Pick(kStorageXo, r >> 8) << 1);
            break;
        case 10: // floating point: the A forms, then the extended opcodes
            words.push_back(
                (r >> 8 & 1 ? 59u : 63u) << 26 | fields |
                (r >> 9 & 1 ? (rng() & 0x7C0) | (18 + (r >> 10) % 14) << 1 : Pick(kFloatXo, r >> 10) << 1) |
                (r >> 7 & 1));
            break;
        case 11: // SPE and embedded floating point
            words.push_back(4u << 26 | fields | Pick(kVectorXo, r >> 8));
            break;
        case 12: // condition-register logical forms and mcrf
            words.push_back(19u << 26 | fields | Pick(kConditionXo, r >> 8) << 1);
            break;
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
            qxSetOutputLength(client.line, 0, 5);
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
