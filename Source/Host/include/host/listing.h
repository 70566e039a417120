// The decoded listing: one row per state and display line, as text for people or as CSV.
#pragma once

#include "host/host.h"

#include <cstdio>
#include <optional>
#include <string>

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
};

std::string ListingText(const Host& host, const ListingOptions& options);
bool WriteListing(const Host& host, const ListingOptions& options, std::FILE* out);

} // namespace lahost
