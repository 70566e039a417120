// The texts of the memory-bus settings' values, for the setup documents and the pages: each list's
// value is the index the settings keep (the CAS latency's, its code 1 to 4).
#pragma once

#include <qxAnalysisValueList.h>

inline constexpr const WCHAR* kDDRCASLatencyNames[] = {u"15", u"20", u"25", u"30"};
inline constexpr qxValueList kDDRCASLatencies{.names = kDDRCASLatencyNames, .first = 1, .numbers = true};

// Beats a burst.
inline constexpr const WCHAR* kDDRBurstLengthNames[] = {u"2", u"4", u"8"};
inline constexpr qxValueList kDDRBurstLengths{.names = kDDRBurstLengthNames, .numbers = true};

inline constexpr const WCHAR* kDDRBurstTypeNames[] = {u"Sequential", u"Interleaved"};
inline constexpr qxValueList kDDRBurstTypes{.names = kDDRBurstTypeNames};

inline constexpr const WCHAR* kDDRRowBitNames[] = {u"12", u"13", u"14"};
inline constexpr qxValueList kDDRRowBits{.names = kDDRRowBitNames, .numbers = true};

inline constexpr const WCHAR* kDDRColumnBitNames[] = {u"8", u"9", u"10", u"11"};
inline constexpr qxValueList kDDRColumnBits{.names = kDDRColumnBitNames, .numbers = true};

// Only 1 is data: a type without a name is written as instruction.
inline constexpr const WCHAR* kDDRRegionTypeNames[] = {u"Instruction", u"Data"};
inline constexpr qxValueList kDDRRegionTypes{.names = kDDRRegionTypeNames, .other = 0};
