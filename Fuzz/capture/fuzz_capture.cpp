// The host's two input formats on arbitrary bytes: a capture or one message, never a crash;
// what the capture reader accepts must list without fault, and a named-value file that reads
// must read back the same after it is written.
#include "host/listing.h"
#include "host/named_values.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        lahost::NamedValueStore store;
        std::string error;
        if (store.FromText(text, "fuzz.nv", error))
        {
            lahost::NamedValueStore back;
            bool savable = true;
            for (const auto& entry : store.All())
                savable = savable && entry.first.find(u" = ") == std::u16string::npos;
            if (savable && (!back.FromText(store.ToText(), "again.nv", error) || !(back == store)))
                __builtin_trap();
        }
        else if (error.rfind("fuzz.nv:", 0) != 0)
            __builtin_trap();
    }
    lahost::Capture capture;
    std::string error;
    if (!lahost::ParseCaptureText(text, "fuzz.csv", capture, error))
    {
        if (error.rfind("fuzz.csv:", 0) != 0)
            __builtin_trap(); // every message names the file
        return 0;
    }
    if (capture.StateCount() > 2000)
        return 0;
    lahost::HostOptions options;
    options.messageStream = nullptr;
    options.progress = lahost::HostOptions::Progress::Never;
    std::vector<std::u16string> names;
    for (size_t i = 0; i < capture.Columns().size(); ++i)
    {
        if (static_cast<int>(i) != capture.StateColumn())
            names.push_back(capture.Columns()[i].Name());
    }
    lahost::Host host(std::move(capture), options);
    for (const auto& name : names)
    {
        LONG r = 0, b = 0;
        DWORD label = 0, word = 0, channels = 0;
        host.System()->AttachLabel(&r, SysAllocStringLen(name.data(), static_cast<UINT>(name.size())), 1,
                                   &label, &word, &channels, &b);
        if (!r)
            __builtin_trap();
    }
    lahost::ListingOptions listing;
    listing.format = lahost::ListingOptions::Format::Csv;
    lahost::ListingText(host, listing);
    listing.format = lahost::ListingOptions::Format::Text;
    lahost::ListingText(host, listing);
    return 0;
}
