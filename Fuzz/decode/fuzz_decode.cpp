// A short capture of every attached label, decoded state by state through the add-in's COM entry
// points on the stand-in host, after settings from the input: either a setup document built from
// the input's fields (what SetProperties checks), or named values restored as they come (what a
// restore does not check). The add-in must not crash or hang, must read no further back than
// BackState allows and no more per state than that, must leave no BSTR and no host reference
// behind once disconnected and released, and must write only well-formed UTF-16 into the listing.
//
// Input: a header of settings fields (kHeader bytes, see Fields), then the states, kStateBytes
// each, every label's value little-endian in four bytes, cut to its channels.
#include "../imagefile/FuzzImage.h"
#include "CountingHost.h"

#include "host/capture.h"
#include "host/host.h"
#include "host/listing.h"

#include ADDIN_HEADER

#include <platform/unicode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

const CLSID& GetAddInClassId()
{
    return ADDIN_CLASS_ID;
}

CqxAnalysisAddInBase2* CreateAddInObject(CqxAnalysisSystemConnection2* connection)
{
    return new ADDIN_CLASS(connection);
}

namespace
{
#ifdef FUZZ_DDR
// ADDR, R_DATA_LS, R_DATA_MS, W_DATA_LS, W_DATA_MS, STAT.
constexpr size_t kLabels = 6;
constexpr const char* kLabelNames[kLabels] = {"ADDR",      "R_DATA_LS", "R_DATA_MS",
                                              "W_DATA_LS", "W_DATA_MS", "STAT"};
#else
// ADDR, DATA, STAT.
constexpr size_t kLabels = 3;
constexpr const char* kLabelNames[kLabels] = {"ADDR", "DATA", "STAT"};
#endif
constexpr size_t kStateBytes = 4 * kLabels;
constexpr size_t kMaxStates = 400;
constexpr size_t kHeader = 64;

// A state's own reads (its burst windows and command search, a tracking pass of up to 256 lines)
// stay within these; beyond them come only the searches that BackState and the capture's first
// state bound, a few reads for each state searched.
constexpr int64_t kFixedDepth = 64;
constexpr uint64_t kFixedReads = 1024;
constexpr uint64_t kReadsPerSearchedState = 16;

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", FUZZ_NAME, what.c_str());
    std::abort();
}

struct Reader
{
    const uint8_t* data;
    size_t size;
    FUZZ_BENCH_INLINE uint8_t Byte(size_t at) const { return at < size ? data[at] : 0; }
    FUZZ_BENCH_INLINE uint32_t Word(size_t at) const
    {
        return uint32_t(Byte(at)) | uint32_t(Byte(at + 1)) << 8 | uint32_t(Byte(at + 2)) << 16 |
               uint32_t(Byte(at + 3)) << 24;
    }
    FUZZ_BENCH_INLINE bool Bit(size_t at, int bit) const { return (Byte(at) >> bit) & 1; }
};

// The header's fields, by offset. kChannels: the labels' channel counts (see Channels), and in
// bit 7 a restore of named values instead of a setup document. kDecoding, bits 0 to 7: cache, data
// bus connected, exception prefix on, prefix 0xfff00000, little endian, image, relocation, negative.
namespace Fields
{
constexpr size_t kChannels = 0;
constexpr size_t kDecoding = 1;
constexpr size_t kBackState = 2;   // 4 bytes
constexpr size_t kTracking = 6;    // 4 bytes
constexpr size_t kMnemonics = 10;  // 2 bytes, the nine groups
constexpr size_t kRelocation = 12; // 4 bytes
constexpr size_t kAddIn = 16;      // the add-in's own, to the end of the header
// Restore: up to eight (key index, value) pairs over the saved named values, two bytes and four
// each from kAddIn on; index 0 changes nothing.
constexpr size_t kOverrides = 8;
constexpr size_t kDDREnd = kAddIn + 38;
} // namespace Fields
static_assert(Fields::kAddIn + 6 * Fields::kOverrides <= kHeader && Fields::kDDREnd <= kHeader);

// The document's pieces appended in turn to one string, which then grows only a few times.
template <typename... Parts> FUZZ_BENCH_INLINE void Add(std::string& text, const Parts&... parts)
{
    (text.append(std::string_view(parts)), ...);
}

FUZZ_BENCH_INLINE void AddHex(std::string& text, uint32_t value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "h%08x", value);
    text += digits;
}

FUZZ_BENCH_INLINE void AddDecimal(std::string& text, long value)
{
    char digits[24];
    std::snprintf(digits, sizeof digits, "%ld", value);
    text += digits;
}

FUZZ_BENCH_INLINE const char* OnOff(bool on)
{
    return on ? "On" : "Off";
}

FUZZ_BENCH_INLINE const char* TF(bool on)
{
    return on ? "T" : "F";
}

FUZZ_BENCH_INLINE unsigned Channels(const Reader& in, size_t label)
{
    const uint8_t c = in.Byte(Fields::kChannels);
#ifdef FUZZ_DDR
    if (label == 0)
        return (c & 1) ? 32 : 14;
    if (label == 5)
    {
        static const unsigned kStat[] = {19, 25, 32, 32};
        return kStat[(c >> 1) & 3];
    }
#else
    if (label == 0)
        return (c & 1) ? 5 : 32;
    if (label == 2)
        return (c & 2) ? 32 : 21;
#endif
    return 32;
}

// A small program in S-record form, for the opcode source: loads and stores, arithmetic, a call,
// a conditional branch and a return.
std::string ProgramImage()
{
    static const uint32_t kWords[] = {0x38600001, 0x7c6802a6, 0x90610008, 0x80810008, 0x5463103a, 0x7c632050,
                                      0x2c030000, 0x4182fff8, 0x48000011, 0x7c0004ac, 0x10642200, 0xfc22182a,
                                      0x7c7ba3a6, 0x4bffffe1, 0x4e800020, 0x00000000};
    std::string text = "S00600004844521B\n";
    uint32_t address = 0x10000; // where the fixtures' tracking passes read
    for (size_t i = 0; i < std::size(kWords); i += 4, address += 16)
    {
        uint8_t record[21] = {21, uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8),
                              uint8_t(address)};
        for (size_t w = 0; w < 4; ++w)
            for (size_t b = 0; b < 4; ++b)
                record[5 + 4 * w + b] = uint8_t(kWords[i + w] >> (24 - 8 * b));
        unsigned sum = 0;
        char hex[3];
        text += "S3";
        for (size_t k = 0; k < 21; ++k)
        {
            sum += record[k];
            std::snprintf(hex, sizeof hex, "%02X", record[k]);
            text += hex;
        }
        std::snprintf(hex, sizeof hex, "%02X", ~sum & 0xFF);
        text += hex;
        text += "\n";
    }
    return text + "S70500010000F9\n";
}

FUZZ_BENCH const std::string& ImagePath()
{
    static const std::string path = []
    {
        const std::string image = ProgramImage();
        return Utf16ToUtf8(
            fuzzimage::WriteImage(reinterpret_cast<const uint8_t*>(image.data()), image.size()).View());
    }();
    return path;
}

FUZZ_BENCH void AddDecodingSections(std::string& xml, const Reader& in)
{
    const uint8_t d = in.Byte(Fields::kDecoding);
    const uint32_t groups = in.Word(Fields::kMnemonics) & 0x1FF;
    static const char* const kGroups[] = {"Enable",      "RotateShift", "Subtract",       "Compare", "Branch",
                                          "Conditional", "Trap",        "SpecialPurpose", "Common"};
    Add(xml, "<DecodingOptions>\n<ExternalBus Cache='", OnOff(d & 1), "' TrackingAddress='");
    AddHex(xml, in.Word(Fields::kTracking));
    xml += "' BackState='";
    AddHex(xml, in.Word(Fields::kBackState));
    Add(xml, "' DataBusConnected='", TF(d & 2), "'/>\n<SimplifiedMnemonics");
    for (size_t g = 0; g < std::size(kGroups); ++g)
        Add(xml, " ", kGroups[g], "='", TF((groups >> g) & 1), "'");
    Add(xml, "/>\n<ExceptionDecoding Prefix_Enb='", OnOff(d & 4), "' Prefix='",
        (d & 8) ? "hfff00000" : "h00000000", "'/>\n<EndianMode Endian='",
        (d & 16) ? "LittleEndian" : "BigEndian", "'/>\n</DecodingOptions>\n");
    Add(xml, "<OpcodeSource>\n<ImageFile Enable='", TF(d & 32), "' Filename='");
    if (d & 32)
        xml += ImagePath();
    Add(xml, "'/>\n<ImageRelocation Enable='", TF(d & 64), "' RelocatedBaseAddress='");
    AddDecimal(xml, static_cast<int32_t>(in.Word(Fields::kRelocation)));
    Add(xml, "' NegativeOffset='", TF(d & 128), "'/>\n</OpcodeSource>\n");
}

#ifdef FUZZ_DDR
// kAddIn: CAS code, burst (length 2 bits, type, registered DIMM, MSRCID), chip-select enables,
// row bits (2 bits each), column bits (2 bits each), region types of region 0 per chip select,
// then per chip select region 0's start and end (8 bytes each).
FUZZ_BENCH std::string SetupDocument(const Reader& in)
{
    constexpr size_t f = Fields::kAddIn;
    static const char* const kCas[] = {"15", "20", "25", "30", "10", "0", "-15", "25.0"};
    static const char* const kBurst[] = {"2", "4", "8", "3"};
    const uint8_t burst = in.Byte(f + 1);
    std::string xml;
    xml.reserve(2048);
    Add(xml, "<Properties>\n<DDRBusOptions>\n<MSRCIDSignal Use='", OnOff(burst & 16),
        "'/>\n<CASBurst CASLatency='", kCas[in.Byte(f) & 7], "' BurstLength='", kBurst[burst & 3],
        "' BurstType='", (burst & 4) ? "Interleaved" : "Sequential", "' RegisteredDIMM='", OnOff(burst & 8),
        "'/>\n");
    for (int cs = 0; cs < 4; ++cs)
    {
        const unsigned rows = (in.Byte(f + 3) >> (2 * cs)) & 3;
        const unsigned columns = (in.Byte(f + 4) >> (2 * cs)) & 3;
        xml += "<ChipSelect Number='";
        AddDecimal(xml, cs);
        Add(xml, "' BankEnabled='", OnOff(in.Bit(f + 2, cs)), "' RowBits='");
        AddDecimal(xml, 12 + rows);
        xml += "' ColumnBits='";
        AddDecimal(xml, 8 + columns);
        xml += "'>\n<InstDataRegion Region='0' IDBaseAddress='";
        AddHex(xml, in.Word(f + 6 + 8 * cs));
        xml += "' IDEndAddress='";
        AddHex(xml, in.Word(f + 10 + 8 * cs));
        Add(xml, "' RegionType='", in.Bit(f + 5, cs) ? "Data" : "Instruction", "'/>\n</ChipSelect>\n");
    }
    xml += "</DDRBusOptions>\n";
    AddDecodingSections(xml, in);
    xml += "</Properties>\n";
    return xml;
}
#else
// kAddIn: chip-select enables, then memory widths (2 bits each, 8 chip selects).
FUZZ_BENCH std::string SetupDocument(const Reader& in)
{
    constexpr size_t f = Fields::kAddIn;
    static const char* const kWidths[] = {"8", "16", "32", "64"};
    std::string xml;
    xml.reserve(2048);
    xml += "<Properties>\n<MemoryMap>\n";
    for (int cs = 0; cs < 8; ++cs)
    {
        const uint16_t widths = static_cast<uint16_t>(in.Byte(f + 1) | in.Byte(f + 2) << 8);
        xml += "<ChipSelect Number='";
        AddDecimal(xml, cs);
        Add(xml, "' BankEnabled='", OnOff(in.Bit(f, cs)), "' MemWidth='", kWidths[(widths >> (2 * cs)) & 3],
            "'/>\n");
    }
    xml += "</MemoryMap>\n";
    AddDecodingSections(xml, in);
    xml += "</Properties>\n";
    return xml;
}
#endif

FUZZ_BENCH bool BuildCapture(const Reader& in, lahost::Capture& capture)
{
    lahost::CaptureBuilder builder("fuzz.csv");
    std::string line;
    for (size_t l = 0; l < kLabels; ++l)
        line += std::string(l ? "," : "") + kLabelNames[l] + ":" + std::to_string(Channels(in, l));
    if (!builder.AddLine(line))
        Fail("the capture header is refused: " + builder.Error());
    const size_t states = std::min(kMaxStates, in.size > kHeader ? (in.size - kHeader) / kStateBytes : 0);
    unsigned channels[kLabels];
    for (size_t l = 0; l < kLabels; ++l)
        channels[l] = Channels(in, l);
    // No line is longer than this allows, so the columns are made long enough at the first state.
    builder.ExpectBytes(line.size() + 1 + states * (9 * kLabels + 1));
    for (size_t s = 0; s < states; ++s)
    {
        // Each cell in hexadecimal, written by hand: a formatted print per cell cost more than the
        // capture's own reading of it.
        char text[9 * kLabels];
        char* out = text;
        for (size_t l = 0; l < kLabels; ++l)
        {
            uint32_t value = in.Word(kHeader + s * kStateBytes + 4 * l);
            if (channels[l] < 32)
                value &= (1u << channels[l]) - 1;
            if (l)
                *out++ = ',';
            int digits = 1;
            while (digits < 8 && value >> (4 * digits))
                ++digits;
            for (int d = digits - 1; d >= 0; --d)
                *out++ = "0123456789abcdef"[(value >> (4 * d)) & 15];
        }
        if (!builder.AddLine(std::string_view(text, static_cast<size_t>(out - text))))
            Fail("a state is refused: " + builder.Error());
    }
    return builder.Finish(capture);
}

FUZZ_BENCH lahost::HostOptions Options()
{
    lahost::HostOptions options;
    options.messageStream = nullptr;
    options.progress = lahost::HostOptions::Progress::Never;
    return options;
}

// The named values and the host's labels of an add-in that decodes (chip select 0 on, its regions
// the whole address space, BackState as when fresh), as a restore finds them: one changed value
// is then enough to reach the decoder.
FUZZ_BENCH const lahost::NamedValueStore& SavedSetup()
{
    static const lahost::NamedValueStore saved = []
    {
        uint8_t header[kHeader] = {};
        header[Fields::kBackState] = 0xF4;
        header[Fields::kBackState + 1] = 0x01;
        header[Fields::kAddIn] = 1; // GPCM: chip select 0 on
#ifdef FUZZ_DDR
        header[Fields::kAddIn] = 0;
        header[Fields::kAddIn + 2] = 1; // chip select 0 on
        for (int cs = 0; cs < 4; ++cs)
            for (size_t b = 0; b < 4; ++b)
                header[Fields::kAddIn + 10 + 8 * cs + b] = 0xFF; // regions end at 0xffffffff
#endif
        const std::u16string xml = Utf8ToUtf16(SetupDocument(Reader{header, sizeof header}));
        lahost::Host host(Options());
        auto* connection = new CqxAnalysisSystemConnection2();
        connection->AddRef();
        LONG result = 0;
        connection->Connect(&result, host.Unknown());
        LONG set = 0;
        connection->SetProperties(&set, SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size())));
        LONG saved = 0;
        connection->SaveSetup(&saved);
        if (result != 1 || set != 1 || saved != 1)
            Fail("the add-in does not connect, take a setup and save it on a host without a capture");
        connection->Disconnect();
        connection->Release();
        lahost::NamedValueStore store = host.NamedValues();
        host.SaveHostSetup(store);
        return store;
    }();
    return saved;
}

// The saved values an override may change: the add-in's own numbers and flags.
FUZZ_BENCH const std::vector<std::u16string>& OverridableKeys()
{
    static const std::vector<std::u16string> keys = []
    {
        std::vector<std::u16string> list;
        for (const auto& [key, value] : SavedSetup().All())
            if (key.rfind(u"lahost.", 0) != 0 && value.type != lahost::NamedValue::Type::String)
                list.push_back(key);
        return list;
    }();
    return keys;
}

// The key of BackState among the saved values: the first whose name ends in it.
FUZZ_BENCH const std::u16string& BackStateKey()
{
    static const std::u16string key = []
    {
        for (const auto& [key, value] : SavedSetup().All())
        {
            constexpr std::u16string_view kName = u"BackState";
            if (key.size() >= kName.size() &&
                key.compare(key.size() - kName.size(), kName.size(), kName) == 0)
            {
                if (key.rfind(u"lahost.", 0) == 0)
                    Fail("the saved BackState is the host's");
                return key;
            }
        }
        Fail("the saved setup has no BackState");
    }();
    return key;
}

// BackState as a restore finds it.
FUZZ_BENCH uint32_t SavedBackState(const lahost::NamedValueStore& store)
{
    return static_cast<uint32_t>(store.Find(BackStateKey())->number);
}

// The document as the add-in's text, as Utf8ToUtf16 reads it: its plain ASCII start widened by
// the bench itself, the rest (an image's path may hold other bytes) converted. The conversion
// starts afresh at any byte, so the two agree.
FUZZ_BENCH BSTR DocumentText(std::string_view document)
{
    size_t ascii = 0;
    while (ascii < document.size() && static_cast<unsigned char>(document[ascii]) < 0x80)
        ++ascii;
    const std::u16string rest =
        ascii < document.size() ? Utf8ToUtf16(document.substr(ascii)) : std::u16string();
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(ascii + rest.size()));
    for (size_t i = 0; i < ascii; ++i)
        text[i] = static_cast<char16_t>(document[i]);
    std::memcpy(text + ascii, rest.data(), rest.size() * sizeof(char16_t));
    return text;
}

// The saved values in two: the host's own ("lahost."), which a restore takes out of its store,
// and the add-in's, which it leaves there.
struct SavedParts
{
    lahost::NamedValueStore host;
    lahost::NamedValueStore addIn;
};

FUZZ_BENCH void Put(lahost::NamedValueStore& store, const std::u16string& key,
                    const lahost::NamedValue& value)
{
    switch (value.type)
    {
    case lahost::NamedValue::Type::Bool:
        store.SetBool(key, value.number != 0);
        break;
    case lahost::NamedValue::Type::U32:
        store.SetU32(key, static_cast<uint32_t>(value.number));
        break;
    case lahost::NamedValue::Type::U64:
        store.SetU64(key, value.number);
        break;
    case lahost::NamedValue::Type::String:
        store.SetString(key, value.text);
        break;
    }
}

FUZZ_BENCH const SavedParts& Parts()
{
    static const SavedParts parts = []
    {
        SavedParts split;
        for (const auto& [key, value] : SavedSetup().All())
            Put(key.rfind(u"lahost.", 0) == 0 ? split.host : split.addIn, key, value);
        return split;
    }();
    return parts;
}

// The add-in's saved values as a restore hands them to the host, one store for every input: an
// input's overrides are undone afterwards, rather than some hundreds of keys copied afresh for
// each. The host gives it back once the add-in is gone.
struct RestoreValues
{
    lahost::NamedValueStore store;
    std::vector<std::pair<const std::u16string*, lahost::NamedValue>> undo; // in the order applied
    bool hostValuesLeft = false; // the host's own that its restore left in the store
};

FUZZ_BENCH_INLINE RestoreValues& Restore()
{
    static RestoreValues values;
    return values;
}

// After a restored input: the store back as saved, afresh when more than the overrides changed.
FUZZ_BENCH void UndoOverrides(RestoreValues& values, bool otherChanges)
{
    if (otherChanges)
        values.store = Parts().addIn;
    else
        for (auto it = values.undo.rbegin(); it != values.undo.rend(); ++it)
            Put(values.store, *it->first, it->second);
    values.undo.clear();
}

// Connects the add-in with the input's settings; backState is the most the add-in may hold.
FUZZ_BENCH bool Connect(const Reader& in, lahost::Host& host, IUnknown* system,
                        CqxAnalysisSystemConnection2& connection, uint32_t& backState)
{
    LONG result = 0;
    if (!in.Bit(Fields::kChannels, 7))
    {
        // A document refused in part may leave BackState as it was.
        backState = std::max(in.Word(Fields::kBackState), SavedBackState(SavedSetup()));
        connection.Connect(&result, system);
        if (result != 1)
            return false;
        // A refused document may still have set some of its settings: the decode runs either way.
        LONG set = 0;
        connection.SetProperties(&set, DocumentText(SetupDocument(in)));
        return true;
    }
    RestoreValues& values = Restore();
    lahost::NamedValueStore& store = values.store;
    const std::vector<std::u16string>& keys = OverridableKeys();
    for (size_t k = 0; k < Fields::kOverrides; ++k)
    {
        const size_t at = Fields::kAddIn + 6 * k;
        const unsigned index = in.Byte(at) | in.Byte(at + 1) << 8;
        if (index == 0 || keys.empty())
            continue;
        const std::u16string& key = keys[(index - 1u) % keys.size()];
        const uint32_t value = in.Word(at + 2);
        values.undo.emplace_back(&key, *store.Find(key));
        if (store.Find(key)->type == lahost::NamedValue::Type::Bool)
            store.SetBool(key, value & 1);
        else if (store.Find(key)->type == lahost::NamedValue::Type::U64)
            store.SetU64(key, value);
        else
            store.SetU32(key, value);
    }
    std::string error;
    lahost::NamedValueStore hostValues = Parts().host;
    if (!host.RestoreHostSetup(hostValues, error))
        Fail("the saved host setup does not restore: " + error);
    // What of the host's own a restore does not take stays in the store, as it would.
    for (const auto& [key, value] : hostValues.All())
        Put(store, key, value);
    values.hostValuesLeft = hostValues.Size() != 0;
    backState = SavedBackState(store);
    std::swap(host.NamedValues(), store);
    connection.ConnectAndRestore(&result, system);
    return result == 1;
}

FUZZ_BENCH_INLINE bool ValidUtf16(std::u16string_view text)
{
    const char16_t* p = text.data();
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i)
    {
        if ((p[i] & 0xF800) != 0xD800)
            continue;
        // A high half, and a low one right after it.
        if (p[i] >= 0xDC00 || i + 1 >= n || (p[i + 1] & 0xFC00) != 0xDC00)
            return false;
        ++i;
    }
    return true;
}

// Every state in order, each within its bounds of reads.
FUZZ_BENCH void DecodeStates(lahost::Host& host, fuzzdecode::CountingHost& counting,
                             CqxAnalysisSystemConnection2& connection, uint32_t backState)
{
    for (size_t s = 0; s < host.StateCount(); ++s)
    {
        host.SetCurrentState(s);
        counting.reads.Reset();
        connection.DecodeState();
        // The searches stop at BackState and at the capture's first state.
        const uint64_t searched = std::min<uint64_t>(backState, s + 1);
        const fuzzdecode::ReadCount& r = counting.reads;
        if (r.deepest < -(static_cast<int64_t>(backState) + kFixedDepth))
            Fail("state " + std::to_string(s) + " reads at offset " + std::to_string(r.deepest) +
                 " with BackState " + std::to_string(backState));
        if (r.reads > kFixedReads + kReadsPerSearchedState * searched)
            Fail("state " + std::to_string(s) + " makes " + std::to_string(r.reads) +
                 " reads with BackState " + std::to_string(backState));
    }
}

FUZZ_BENCH void CheckTexts(const lahost::Host& host)
{
    for (const lahost::Host::LabelInfo& label : host.Labels())
    {
        if (label.kind != lahost::Host::LabelKind::Text)
            continue;
        for (size_t s = 0; s < host.StateCount(); ++s)
            for (unsigned line = 0; line <= host.ExtraLines(s); ++line)
            {
                std::u16string_view text;
                if (host.GetText(label.handle, s, line, text) && !ValidUtf16(text))
                    Fail("state " + std::to_string(s) + " line " + std::to_string(line) +
                         " holds text that is not UTF-16");
            }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SavedSetup(); // before any input, so that its BSTRs and objects are not counted against one
    Restore().store = Parts().addIn;
    Restore().undo.reserve(Fields::kOverrides);
    BackStateKey();
    ImagePath();
    return 0;
}

extern "C" FUZZ_BENCH int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Reader in{data, size};
    const long bstrsBefore = QxLiveBstrCount();
    {
        lahost::Capture capture;
        if (!BuildCapture(in, capture))
            Fail("the capture does not build");
        lahost::Host host(std::move(capture), Options());
        fuzzdecode::CountingHost counting(host);
        auto* connection = new CqxAnalysisSystemConnection2();
        connection->AddRef();
        uint32_t backState = 0;
        if (Connect(in, host, counting.Unknown(), *connection, backState))
        {
            DecodeStates(host, counting, *connection, backState);
            // To see what an input decodes to: FUZZ_LISTING=1 and the input alone.
            static const bool listing = std::getenv("FUZZ_LISTING") != nullptr;
            if (listing)
                std::fputs(lahost::ListingText(host, {}).c_str(), stderr);
            CheckTexts(host);
        }
        connection->Disconnect();
        if (connection->Release() != 0)
            Fail("the connection outlives its last release");
        if (host.ReferenceCount() != 0)
            Fail("the add-in still holds " + std::to_string(host.ReferenceCount()) + " host references");
        if (!CanUnloadServer())
            Fail("objects are left after the last release");
        if (in.Bit(Fields::kChannels, 7))
        {
            std::swap(host.NamedValues(), Restore().store);
            UndoOverrides(Restore(), counting.namedWrites || Restore().hostValuesLeft);
        }
    }
    if (QxLiveBstrCount() != bstrsBefore)
        Fail(std::to_string(QxLiveBstrCount() - bstrsBefore) + " BSTRs are left");
    return 0;
}
