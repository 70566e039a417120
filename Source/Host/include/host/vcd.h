// Value Change Dump (IEEE 1364) captures: each sampling edge of a clock signal is one state, and
// every variable becomes a column of the same capture store the CSV reader fills.
#pragma once

#include "host/capture.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lahost
{

enum class ClockEdge
{
    Rise,
    Fall,
    Both
};

struct VcdOptions
{
    std::string clock; // a signal's name or dotted path; clk or CLK when empty
    ClockEdge edge = ClockEdge::Rise;
};

// What a capture column was read from, so that --label can name signals by path and bits.
struct CaptureSignal
{
    std::string name;   // the reference without its bit-select
    std::string path;   // scopes and name, dotted: top.ddr.ADDR
    std::string select; // the bit-select as written ("[13:0]"), or empty
    int msb = 0;        // bit numbers as declared; msb < lsb for an ascending range
    int lsb = 0;
    unsigned width = 0;
    size_t line = 0; // where it was declared
    int column = -1; // its column in the capture; -1 when it has none (real, wider than 64)
};

class VcdReader
{
public:
    VcdReader(std::string displayName, VcdOptions options);
    ~VcdReader();
    VcdReader(const VcdReader&) = delete;
    VcdReader& operator=(const VcdReader&) = delete;

    // One physical line, without its line end. False at the first error.
    bool AddLine(std::string_view line);
    bool Finish(Capture& capture, std::vector<CaptureSignal>& signals);
    const std::string& Error() const { return m_error; }

private:
    struct Slot;
    struct Var;
    enum class Mode : uint8_t;

    enum class Section : uint8_t;

    bool Token(std::string_view token);
    bool HeaderToken(std::string_view token);
    bool EndSection();
    bool DefineVar();
    bool EndDefinitions();
    bool BodyToken(std::string_view token);
    bool Time(std::string_view token);
    bool Change(std::string_view id, std::string_view bits, bool scalar);
    int FindSlot(std::string_view id) const;
    void KeepViews(std::string_view line);
    void EndStamp();
    void Sample();
    bool Fail(const std::string& what);
    bool FailAt(size_t line, const std::string& what);
    // The short-code table this thread's last reader gave back, or none.
    static std::unique_ptr<int[]>& SpareShortIds();

    std::string m_file;
    VcdOptions m_options;
    std::string m_error;
    size_t m_line = 0;
    Mode m_mode;
    Section m_section;              // the $keyword being read, in the header
    std::string_view m_sectionName; // as written
    std::string_view m_words[5];    // its words up to $end: the first m_wordsRead of m_wordCount
    size_t m_wordCount = 0;
    size_t m_wordsRead = 0;
    std::vector<char> m_kept;          // what the views above and m_pendingBits see of earlier lines
    std::vector<char> m_keptSpare;     // the buffer they saw before, for the next copy
    std::string m_scopePath;           // the open scopes, each with its dot: "top.ddr."
    std::vector<size_t> m_scopeStarts; // where each begins in it
    std::vector<Slot> m_slots;         // one per identifier code
    std::unique_ptr<int[]> m_shortIds; // slots of one- and two-character codes, or -1
    std::vector<int> m_shortSet;       // the entries of it this reader set
    std::vector<std::pair<std::string, int>> m_longIds; // sorted
    std::vector<Var> m_vars;
    std::vector<Var> m_sampled;        // the vars that have a column of their own
    std::vector<uint8_t> m_unknownSet; // per sampled var: its column has noted an unknown
    std::vector<CaptureSignal> m_signals;
    std::vector<int> m_dirty;       // slots changed in this time stamp
    std::string_view m_pendingBits; // a vector value waiting for its code
    bool m_pendingSkip = false;     // a real or string value: its code is checked, not stored
    bool m_havePending = false;
    uint64_t m_time = 0;
    bool m_haveTime = false;
    int m_clock = -1; // the clock's slot
    std::string m_clockName;
    bool m_clockLevelKnown = false;
    bool m_clockToggled = false;
    Capture m_capture;
};

// Reads a VCD file; "-" reads standard input.
bool ReadVcdFile(const std::string& path, const VcdOptions& options, Capture& capture,
                 std::vector<CaptureSignal>& signals, std::string& error);
bool ParseVcdText(std::string_view text, const std::string& displayName, const VcdOptions& options,
                  Capture& capture, std::vector<CaptureSignal>& signals, std::string& error);

} // namespace lahost
