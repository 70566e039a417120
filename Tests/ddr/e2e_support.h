// The memory-bus deliverable decoding whole captures through the host library, and readers for
// what it left in the host's cells.
#pragma once

#include "host/addin.h"
#include "host/host.h"

#include <platform/unicode.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ddre2e
{

// Reads the bytes unchanged, without newline translation. A file that cannot be opened gives an
// empty string.
inline std::string Slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline std::string Fixture(const std::string& name)
{
    return std::string(DDR_FIXTURES_DIR "/") + name;
}

// A setup document with the image path of the tracking setups filled in.
inline std::u16string SetupText(const std::string& path)
{
    // Each pass searches from the start again until no marker is left, so the directory put in
    // must not contain the marker itself.
    std::string text = Slurp(path);
    const std::string marker = "@EXAMPLES@";
    for (size_t at; (at = text.find(marker)) != std::string::npos;)
        text.replace(at, marker.size(), DDR_EXAMPLES_DIR);
    return Utf8ToUtf16(text);
}

// One data beat the bus model drove: the state it falls in and the address the decoder has to find
// for it.
struct Beat
{
    size_t state;
    uint32_t address;
    std::string kind; // read, write or fetch
};

// Reads records of a decimal state, a hexadecimal address and a kind, up to the first that does
// not fit. An empty list fails the test, so a missing file cannot pass as a capture with nothing
// to check.
inline std::vector<Beat> ReadBeats(const std::string& path)
{
    std::vector<Beat> beats;
    std::ifstream f(path);
    size_t state;
    std::string address, kind;
    while (f >> state >> address >> kind)
        beats.push_back({state, static_cast<uint32_t>(std::stoul(address, nullptr, 16)), kind});
    EXPECT_FALSE(beats.empty()) << path;
    return beats;
}

inline lahost::HostOptions Quiet()
{
    lahost::HostOptions o;
    o.messageStream = nullptr;
    o.progress = lahost::HostOptions::Progress::Never;
    return o;
}

// One connected add-in over one capture. Decoding is left to the test, so that it can decode all
// states in order or pick single ones.
class Session
{
public:
    // A constructor cannot use the ASSERT macros, so failures are only recorded here. Tests check
    // Ready() before they decode.
    Session(const std::string& capturePath, const std::string& setupPath,
            lahost::HostOptions options = Quiet())
    {
        lahost::Capture capture;
        std::string error;
        EXPECT_TRUE(lahost::ReadCaptureFile(capturePath, capture, error)) << error;
        Open(std::move(capture), SetupText(setupPath), options);
    }
    Session(lahost::Capture capture, const std::u16string& setup, lahost::HostOptions options = Quiet())
    {
        Open(std::move(capture), setup, options);
    }
    // The add-in was built on a reference to the host, so it is closed and destroyed first. Only
    // then must the BSTR count be back at what Open noted.
    ~Session()
    {
        std::string error;
        EXPECT_TRUE(addin->Close(error)) << error;
        addin.reset();
        host.reset();
        EXPECT_EQ(QxLiveBstrCount(), bstrs) << "BSTRs left alive";
    }

    bool Ready() const { return ready; }
    void DecodeAll()
    {
        std::string error;
        EXPECT_TRUE(addin->DecodeAll(error)) << error;
    }
    // One state alone, as a host that shows the middle of a capture first does.
    void DecodeOne(size_t state)
    {
        // DecodeState takes no argument: the state to decode is the host's current one.
        host->SetCurrentState(state);
        addin->Object()->DecodeState();
    }

    size_t States() const { return host->StateCount(); }
    unsigned ExtraLines(size_t state) const { return host->ExtraLines(state); }
    // No text at all gives nullopt, which keeps it apart from an empty text. The view is copied,
    // so the result does not depend on the host's storage.
    std::optional<std::u16string> Text(size_t state, unsigned line = 0) const
    {
        std::u16string_view t;
        if (!host->GetText(mnemonic, state, line, t))
            return std::nullopt;
        return std::u16string(t);
    }
    std::string Text8(size_t state, unsigned line = 0) const
    {
        auto t = Text(state, line);
        return t ? Utf16ToUtf8(*t) : std::string("<none>");
    }
    // A created value cell the add-in wrote and left valid.
    std::optional<uint32_t> Value(DWORD label, size_t state, unsigned line = 0) const
    {
        // All three cases give nullopt: no cell, a cell never written, and one marked invalid. A
        // written 0 is still a value.
        const lahost::Host::ValueCell* c = host->GetValueCell(label, state, line);
        if (!c || !(c->flags & lahost::Host::kWritten) || (c->flags & lahost::Host::kInvalid))
            return std::nullopt;
        return c->value;
    }
    // Written at all, valid or not.
    bool Touched(DWORD label, size_t state, unsigned line = 0) const
    {
        // A width set without a value counts too, so a false result means the cell carries none of
        // these marks.
        const lahost::Host::ValueCell* c = host->GetValueCell(label, state, line);
        return c && (c->flags & (lahost::Host::kWritten | lahost::Host::kInvalid | lahost::Host::kWidthSet));
    }
    // Returns 0 where no width was set or no cell exists.
    unsigned Width(DWORD label, size_t state, unsigned line = 0) const
    {
        const lahost::Host::ValueCell* c = host->GetValueCell(label, state, line);
        return c && (c->flags & lahost::Host::kWidthSet) ? c->width : 0;
    }
    // A missing value reads as 0, with no bits set. Use Value where the difference matters.
    uint32_t CycleType(size_t state, unsigned line = 0) const
    {
        return Value(cycleType, state, line).value_or(0);
    }
    // Reads a captured label, not an add-in's cell. The host hands out 64 bits, of which the low
    // 32 are kept.
    uint32_t Input(const char16_t* name, size_t state) const
    {
        uint64_t v = 0;
        EXPECT_TRUE(host->GetInputValue(host->LabelHandle(name), state, v)) << state;
        return static_cast<uint32_t>(v);
    }

    std::unique_ptr<lahost::Host> host;
    std::unique_ptr<lahost::AddIn> addin;
    DWORD softwareAddress = 0, mnemonic = 0, tag = 0, cycleType = 0;

private:
    // Both constructors end here. The steps are chained, so the first failure stops the rest and
    // its message is the one reported.
    void Open(lahost::Capture capture, const std::u16string& setup, lahost::HostOptions options)
    {
        // Counted before the host and add-in exist, so that every BSTR they allocate falls into
        // the destructor's comparison.
        bstrs = QxLiveBstrCount();
        host = std::make_unique<lahost::Host>(std::move(capture), options);
        addin = std::make_unique<lahost::AddIn>(*host);
        std::string error;
        ready = addin->Load(DDR_ADDIN_PATH, nullptr, error) && addin->Connect(false, error) &&
                addin->SetProperties(setup, error);
        EXPECT_TRUE(ready) << error;
        // These columns come from the add-in, not the capture, so their handles are looked up only
        // after it has connected.
        softwareAddress = host->LabelHandle(u"Software Address");
        mnemonic = host->LabelHandle(u"Motorola Power QUICC III Inverse Assembly");
        tag = host->LabelHandle(u"DDR_TAG");
        cycleType = host->LabelHandle(u"Cycle Type");
    }

    long bstrs = 0;
    bool ready = false;
};

// Cycle Type bits.
constexpr uint32_t kDecoded = 1u << 0, kData = 1u << 1, kRead = 1u << 2, kWrite = 1u << 3,
                   kInstruction = 1u << 4, kIdle = 1u << 6,
                   kClasses = (1u << 7) | (1u << 8) | (1u << 10) | (1u << 11), kBranch = 1u << 10,
                   kReadHigh = 1u << 18, kInstructionHigh = 1u << 20;

// Always eight digits with leading zeros, as 0x10 gives 00000010, so callers can cut a narrower
// value from the end. The buffer has room for these and the terminator.
inline std::string Hex8(uint32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%08x", v);
    return b;
}

} // namespace ddre2e
