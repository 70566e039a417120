// The VCD reader and --label on arbitrary bytes: a capture whose every column holds one value
// a state, or one message that names the file; never a crash or a hang.
#include "host/capture_input.h"
#include "host/vcd.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the edge; the rest is the dump.
    lahost::VcdOptions options;
    options.edge = static_cast<lahost::ClockEdge>(data[0] % 3);
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    lahost::Capture capture;
    std::vector<lahost::CaptureSignal> signals;
    std::string error;
    if (!lahost::ParseVcdText(text, "fuzz.vcd", options, capture, signals, error))
    {
        if (error.rfind("fuzz.vcd:", 0) != 0)
            __builtin_trap();
        return 0;
    }
    if (capture.StateCount() == 0)
        __builtin_trap(); // a dump without a sampling edge is an error
    for (const auto& column : capture.Columns())
    {
        if (column.Size() != capture.StateCount())
            __builtin_trap();
        for (size_t s = 0; s < column.Size(); ++s)
        {
            if (column.Channels() < 64 && column.Get(s) >> column.Channels())
                __builtin_trap();
        }
    }
    for (const auto& signal : signals)
    {
        if (signal.column >= static_cast<int>(capture.Columns().size()))
            __builtin_trap();
    }
    // A label of the first signals' bits, by path and by name.
    if (!signals.empty())
    {
        std::string parts;
        for (size_t i = 0; i < signals.size() && i < 3; ++i)
            parts += (i ? "," : "") + (i & 1 ? signals[i].path : signals[i].name + "[0]");
        lahost::LabelDefinition label;
        if (lahost::ParseLabelDefinition("L=" + parts, label, error))
        {
            std::vector<lahost::LabelDefinition> labels{label};
            if (!lahost::ApplyLabels(capture, signals, labels, error) && error.rfind("fuzz.vcd", 0) != 0)
                __builtin_trap();
        }
    }
    return 0;
}
