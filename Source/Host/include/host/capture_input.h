// A capture as a user has it: CSV or VCD, from a file or standard input, with labels built or
// renamed from its columns or signals.
#pragma once

#include "host/capture.h"
#include "host/vcd.h"

#include <string>
#include <vector>

namespace lahost
{

struct CaptureInput
{
    std::string path; // "-": standard input
    enum class Format
    {
        ByName, // VCD when the path ends in .vcd, CSV otherwise
        Csv,
        Vcd
    };
    Format format = Format::ByName;
    VcdOptions vcd;
    bool vcdOptionsGiven = false;    // --clock or --edge: they need a VCD
    std::vector<std::string> labels; // NAME=PART[,PART...], most significant part first
    // A CSV column that holds no number is an error only when an add-in attaches it; false
    // makes every column's numbers required at once.
    bool onlyAttachedColumnsNumeric = true;
};

// One part of a label: a signal or column, whole or some of its bits.
struct LabelPart
{
    std::string text; // as written
    std::string signal;
    bool hasBits = false;
    int msb = 0;
    int lsb = 0;
};

struct LabelDefinition
{
    std::string text; // NAME=PART,... as written
    std::string name;
    std::vector<LabelPart> parts;
};

// Parses --label's text; false with a message naming the option.
bool ParseLabelDefinition(const std::string& text, LabelDefinition& definition, std::string& error);

// Builds each label from its parts (the capture's columns, described by signals) and hides the
// columns of the same name. Two columns left with one name are an error.
bool ApplyLabels(Capture& capture, const std::vector<CaptureSignal>& signals,
                 const std::vector<LabelDefinition>& labels, std::string& error);

bool ReadCapture(const CaptureInput& input, Capture& capture, std::string& error);

// For the columns an add-in attached: the fault of the one that comes first in the file (false,
// with its message), and a warning naming the first signal and state that held x or z.
bool CheckAttachedColumns(const Capture& capture, const std::vector<std::u16string>& attached,
                          std::string& error, std::string& warning);

} // namespace lahost
