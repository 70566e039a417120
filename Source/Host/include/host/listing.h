// The decoded listing: one row per state and display line, as text for people or as CSV.
// ListingWriter takes rows as a streaming host hands them over, and may format them on a thread
// of its own; ListingText and WriteListing list a host that kept its whole capture.
#pragma once

#include "host/host.h"
#include "host/rows.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lahost
{

struct ListingOptions
{
    enum class Format
    {
        Text,
        Csv
    };
    Format format = Format::Text;
    // Inclusive bounds on the state numbers shown (the State column's numbers).
    std::optional<uint64_t> from;
    std::optional<uint64_t> to;
    // Labels by name: only these columns, in this order, after State and Line (none: every
    // label); then hide leaves some out.
    std::vector<std::string> columns;
    std::vector<std::string> hide;
    // Rows are kept when every match holds and no exclude does. A pattern (ECMAScript) is
    // searched for in the label's cell as the text listing shows it.
    struct Filter
    {
        std::string label;
        std::string pattern;
        bool exclude = false;
    };
    std::vector<Filter> filters;
    // CSV: after each created value label that has symbols, a column of the symbol names.
    bool names = false;
    // Text: bytes of rows held in memory, while the widths are not known, before the rest waits
    // in a temporary file.
    size_t rowMemory = size_t{8} << 20;
};

// "A,B,\"C, D\"": label names, each optionally double-quoted (with "" for a quote).
bool ParseLabelList(std::string_view text, std::vector<std::string>& names, std::string& error);
// "LABEL=PATTERN", split at the first '='.
bool ParseFilter(std::string_view text, bool exclude, ListingOptions::Filter& filter, std::string& error);

class ListingWriter final : public RowSink
{
public:
    // Writes to out; with none, keeps the listing for Text().
    ListingWriter(const Host& host, ListingOptions options, std::FILE* out);
    ~ListingWriter() override;
    ListingWriter(const ListingWriter&) = delete;
    ListingWriter& operator=(const ListingWriter&) = delete;

    // Checks the options against the host's labels (an unknown name, a bad pattern), then writes
    // what it can before the rows. With a thread, rows are formatted beside the decode. Call it
    // once the add-in has made its labels.
    bool Begin(std::string& error, bool thread = false);
    bool Wants(uint64_t stateNumber) const override;
    void Take(RowBatch& batch) override;
    bool MakesRows() const override { return true; }
    // The rest of the listing; false when it could not be written.
    bool Finish(std::string& error);
    // After a failed decode: what is out stays out, nothing more is written.
    void Abandon();
    const std::string& Text() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

std::string ListingText(const Host& host, const ListingOptions& options);
bool WriteListing(const Host& host, const ListingOptions& options, std::FILE* out);

} // namespace lahost
