// Decoder object and entry; the dispatch tables, built from the families' rows at compile time, with
// the line each row prints chosen for it there.
#include "qxAnalysisMnemonicDecoder.h"

#include "qxAnalysisMnemonicBranches.h"
#include "qxAnalysisMnemonicFloat.h"
#include "qxAnalysisMnemonicInteger.h"
#include "qxAnalysisMnemonicLoadStore.h"
#include "qxAnalysisMnemonicMoves.h"
#include "qxAnalysisMnemonicOperands.h"
#include "qxAnalysisMnemonicRotate.h"
#include "qxAnalysisMnemonicSystem.h"
#include "qxAnalysisMnemonicVector.h"

#include <qxAnalysisUtilities.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <utility>

struct qxAnalysisMnemonicDecoderImpl
{
    qxAnalysisMnemonicClient* client;
    qxMnemonicVariant variant;
    qxMnemonic::Printer printer;
};

namespace qxMnemonic
{
namespace
{

template <size_t... N> constexpr auto Concat(const Row (&... tables)[N])
{
    std::array<Row, (N + ...)> rows{};
    size_t next = 0;
    ((std::copy(std::begin(tables), std::end(tables), rows.begin() + next), next += N), ...);
    return rows;
}

constexpr auto kRows = Concat(kMoveRows, kBranchRows, kIntegerRows, kRotateRows, kLoadStoreRows, kSystemRows,
                              kFloatRows, kVectorRows);

// The extended field of a primary opcode: its lowest bit and its width.
struct ExtendedField
{
    uint8_t shift;
    uint8_t width;
};

constexpr ExtendedField FieldOf(unsigned primary)
{
    switch (primary)
    {
    case 4:
    case 19:
    case 31:
    case 59:
    case 63:
        return {0, 11};
    case 9:
    case 16:
    case 17:
    case 18:
    case 22:
        return {0, 2}; // AA and LK
    case 30:
        return {1, 4};
    case 58:
    case 62:
        return {0, 4};
    default:
        return {0, 0};
    }
}

// A value no row claims prints "illegal opcode" under the route of its group, the values that agree
// under the primary's group mask, when a row claims a value of that group; otherwise it is the
// dispatcher's own illegal path. Opcode 31 chooses its routes by bits 8..1; opcodes 4 and 19 by the
// whole field, so that what no row claims there is the dispatcher's; every other primary is one route.
constexpr uint32_t kNoGroups = 0xFFFF;

constexpr uint32_t GroupMaskOf(unsigned primary)
{
    switch (primary)
    {
    case 31:
        return 0x1FE;
    case 4:
    case 19:
        return kNoGroups;
    default:
        return 0;
    }
}

constexpr size_t kSlotCount = []
{
    size_t count = 0;
    for (unsigned primary = 0; primary < 64; ++primary)
        count += size_t{1} << FieldOf(primary).width;
    return count;
}();

// The routes in order of first use, "illegal" (the dispatcher's) first, and each row's. Rows of one
// route mostly follow each other, so the search starts at the route found last.
inline constexpr Route kIllegal{"illegal", InstructionClass::Other};
constexpr size_t kMaxRoutes = 128;
struct RouteList
{
    std::array<const Route*, kMaxRoutes> routes{};
    size_t count = 0;
    std::array<uint8_t, kRows.size()> ofRow{};

    constexpr uint8_t Add(const Route& route)
    {
        for (size_t i = count; i-- > 0;)
            if (routes[i]->name == route.name)
            {
                if (routes[i]->instructionClass != route.instructionClass)
                    TableFault("one route, two classes");
                return static_cast<uint8_t>(i);
            }
        if (count == kMaxRoutes)
            TableFault("more routes than kMaxRoutes");
        routes[count] = &route;
        return static_cast<uint8_t>(count++);
    }
};

constexpr RouteList kRouteList = []
{
    RouteList list;
    list.Add(kIllegal);
    for (size_t r = 0; r < kRows.size(); ++r)
        list.ofRow[r] = list.Add(*kRows[r].route);
    return list;
}();

static_assert(sizeof(Entry) == 32);

constexpr size_t kEntryCount = kRows.size() + kRouteList.count;
// The entry of the first route, "illegal".
constexpr uint16_t kDispatcherIllegal = static_cast<uint16_t>(kRows.size());

struct Level1
{
    uint16_t base; // of the primary's slots
    uint8_t shift;
    uint16_t mask;
};

struct Dispatch
{
    std::array<Level1, 64> primary{};
    std::array<uint16_t, kSlotCount> slots{}; // entry indices
    std::array<Entry, kEntryCount> entries{};
};

bool Passes(Check check, uint32_t word)
{
    switch (check)
    {
    case Check::RbZero:
        return GetBitField(word, 15, 11) == 0;
    case Check::RaZero:
        return GetBitField(word, 20, 16) == 0;
    case Check::CrfLowZero:
        return GetBitField(word, 22, 21) == 0;
    default:
        return true;
    }
}

bool Applies(Test test, uint32_t word)
{
    const bool record = TestBit(word, 0);
    const uint32_t d = GetBitField(word, 25, 21);
    const uint32_t a = GetBitField(word, 20, 16);
    const uint32_t b = GetBitField(word, 15, 11);
    switch (test)
    {
    case Test::RecordClear:
        return !record;
    case Test::RsIsRb:
        return !record && d == b;
    case Test::WholeMask:
        return !record && GetBitField(word, 10, 6) == 0 && GetBitField(word, 5, 1) == 31;
    case Test::LClear:
        return !TestBit(word, 21);
    case Test::AllFields:
        return GetBitField(word, 19, 12) == 0xFF;
    case Test::AIsB:
        return a == b;
    case Test::AllSame:
        return d == a && a == b;
    case Test::NegativeImmediate:
        return TestBit(word, 15);
    default:
        return false;
    }
}

// The lines of the entries, each chosen for its row at compile time, so that printing a word is one
// call with its pattern's pieces unrolled.
template <Pattern P> void PlainLine(Printer& out, const Entry& entry, uint32_t word)
{
    out.Name(entry.name);
    out.Dot(word & entry.record);
    if constexpr (P != Pattern::None)
        out.OperandsOf<P>(word);
}

template <Check C, Pattern P> void CheckedLine(Printer& out, const Entry& entry, uint32_t word)
{
    if (!Passes(C, word))
        return out.Illegal();
    PlainLine<P>(out, entry, word);
}

// The simplified name where its group is on and the word is its form; otherwise the row's handler
// or its own text.
template <size_t R> void SimplifiedLine(Printer& out, const Entry& entry, uint32_t word)
{
    constexpr const Row& kRow = kRows[R];
    constexpr Simplified kForm = kRow.simplified;
    static_assert(kForm.pattern != Pattern::None);
    static constexpr NameText kName = NameText::From(kForm.name);
    if (out.IsGroupOn(kForm.group) && Applies(kForm.test, word))
    {
        out.Name(kName);
        return out.OperandsOf<kForm.pattern>(word);
    }
    if constexpr (kRow.handled)
        kRow.handler(out, entry, word);
    else
        PlainLine<kRow.pattern>(out, entry, word);
}

template <size_t R> constexpr Handler LineOf()
{
    constexpr const Row& kRow = kRows[R];
    static_assert(kRow.check == Check::None || (kRow.simplified.name.empty() && !kRow.handled),
                  "a field check goes with neither a simplified form nor a handler");
    if constexpr (kRow.check != Check::None)
        return &CheckedLine<kRow.check, kRow.pattern>;
    else if constexpr (!kRow.simplified.name.empty())
        return &SimplifiedLine<R>;
    else if constexpr (kRow.handled)
        return kRow.handler;
    else
        return &PlainLine<kRow.pattern>;
}

constexpr auto kLines = []<size_t... R>(std::index_sequence<R...>)
{
    return std::array<Handler, sizeof...(R)>{LineOf<R>()...};
}
(std::make_index_sequence<kRows.size()>{});

// The entries: one per row, then "illegal opcode" under each route.
constexpr void FillEntries(Dispatch& d)
{
    const RouteList& routes = kRouteList;
    for (size_t r = 0; r < kRows.size(); ++r)
    {
        const Row& row = kRows[r];
        Entry& entry = d.entries[r];
        entry.name = NameText::From(row.name);
        entry.print = kLines[r];
        entry.record = row.rc == Rc::Record ? 1 : 0;
        entry.pattern = row.pattern;
        entry.instructionClass = row.route->instructionClass;
        entry.route = routes.ofRow[r];
    }
    for (size_t i = 0; i < routes.count; ++i)
    {
        Entry& entry = d.entries[kRows.size() + i];
        entry.name = u"illegal opcode";
        entry.print = &PlainLine<Pattern::None>;
        entry.pattern = Pattern::None;
        entry.instructionClass = routes.routes[i]->instructionClass;
        entry.route = static_cast<uint8_t>(i);
    }
}

// Each primary's slots, all on the dispatcher's illegal path to begin with.
constexpr void LayOutPrimaries(Dispatch& d)
{
    uint16_t base = 0;
    for (unsigned primary = 0; primary < 64; ++primary)
    {
        const uint32_t fieldMask = (1u << FieldOf(primary).width) - 1;
        d.primary[primary] = {base, FieldOf(primary).shift, static_cast<uint16_t>(fieldMask)};
        for (uint32_t value = 0; value <= fieldMask; ++value)
            d.slots[base + value] = kDispatcherIllegal;
        base = static_cast<uint16_t>(base + fieldMask + 1);
    }
}

constexpr void ClaimSlots(Dispatch& d, std::array<bool, kSlotCount>& claimed)
{
    for (size_t r = 0; r < kRows.size(); ++r)
    {
        const Row& row = kRows[r];
        if (row.primaries == 0 || (row.value & ~row.mask) != 0)
            TableFault("a row that claims nothing");
        for (uint64_t primaries = row.primaries; primaries != 0; primaries &= primaries - 1)
        {
            const Level1& level = d.primary[std::countr_zero(primaries)];
            if ((row.mask & ~level.mask) != 0)
                TableFault("a row's mask wider than its primary's field");
            // Every value of the bits the row does not look at.
            const uint32_t free = level.mask & ~uint32_t{row.mask};
            uint32_t rest = 0;
            do
            {
                const size_t slot = level.base + (row.value | rest);
                if (claimed[slot])
                    TableFault("two rows claim one slot");
                claimed[slot] = true;
                d.slots[slot] = static_cast<uint16_t>(r);
                rest = (rest - free) & free;
            } while (rest != 0);
        }
    }
}

// The unclaimed slots of a group that a row's route covers print "illegal opcode" under that route.
constexpr void FillGroups(Dispatch& d, const std::array<bool, kSlotCount>& claimed)
{
    for (unsigned primary = 0; primary < 64; ++primary)
    {
        const uint32_t groupMask = GroupMaskOf(primary);
        if (groupMask == kNoGroups)
            continue;
        const Level1& level = d.primary[primary];
        if (level.mask == 0)
            continue;                            // one slot, claimed or the dispatcher's
        std::array<uint16_t, 2048> groupEntry{}; // 0: no route covers the group
        for (uint32_t value = 0; value <= level.mask; ++value)
        {
            const uint16_t row = d.slots[level.base + value];
            if (!claimed[level.base + value] || kRows[row].alone)
                continue;
            const uint16_t entry = static_cast<uint16_t>(kRows.size() + d.entries[row].route);
            uint16_t& group = groupEntry[value & groupMask];
            if (group != 0 && group != entry)
                TableFault("one group, two routes");
            group = entry;
        }
        for (uint32_t value = 0; value <= level.mask; ++value)
            if (!claimed[level.base + value] && groupEntry[value & groupMask] != 0)
                d.slots[level.base + value] = groupEntry[value & groupMask];
    }
}

constexpr Dispatch kDispatch = []
{
    Dispatch d;
    std::array<bool, kSlotCount> claimed{};
    FillEntries(d);
    LayOutPrimaries(d);
    ClaimSlots(d, claimed);
    FillGroups(d, claimed);
    return d;
}();

static_assert(kEntryCount < 0x10000, "entry indices are 16 bits");

const Entry& EntryOf(uint32_t word)
{
    const Level1& level = kDispatch.primary[word >> 26];
    return kDispatch.entries[kDispatch.slots[level.base + ((word >> level.shift) & level.mask)]];
}

} // namespace
} // namespace qxMnemonic

qxAnalysisMnemonicDecoder::qxAnalysisMnemonicDecoder(qxAnalysisMnemonicClient& client,
                                                     qxMnemonicVariant variant)
    : m_impl(new qxAnalysisMnemonicDecoderImpl{&client, variant, qxMnemonic::Printer(client, variant)})
{
}

qxAnalysisMnemonicDecoder::~qxAnalysisMnemonicDecoder() = default;

void qxAnalysisMnemonicDecoder::DecodeInstruction(std::span<const uint32_t> sample, uint32_t options)
{
    Decode(sample, options, false, 0);
}

void qxAnalysisMnemonicDecoder::DecodeInstruction(std::span<const uint32_t> sample, uint32_t options,
                                                  std::optional<uint32_t> base)
{
    Decode(sample, options, base.has_value(), base.value_or(0));
}

void qxAnalysisMnemonicDecoder::Decode(std::span<const uint32_t> sample, uint32_t options, bool hasBase,
                                       uint32_t base)
{
    qxAnalysisMnemonicDecoderImpl& impl = *m_impl;
    const bool secondWord = impl.variant == qxMnemonicVariant::MemoryBus && impl.client->IsSecondWord();

    // Memory bus: R_DATA_MS (word 2), or R_DATA_LS (word 1) for the second word of a beat.
    // Local bus: DATA (word 1).
    const size_t index = impl.variant == qxMnemonicVariant::MemoryBus && !secondWord ? 2 : 1;
    assert(index < sample.size());
    const uint32_t word = index < sample.size() ? sample[index] : 0;

    const qxMnemonic::Entry& entry = qxMnemonic::EntryOf(word);
    impl.printer.Begin(options, secondWord, hasBase, base);
    entry.print(impl.printer, entry, word);
    impl.printer.Finish();

    impl.client->MarkDecoded(entry.instructionClass);
}

qxAnalysisMnemonicDecoder::Route qxAnalysisMnemonicDecoder::RouteOf(uint32_t word)
{
    const qxMnemonic::Entry& entry = qxMnemonic::EntryOf(word);
    return {qxMnemonic::kRouteList.routes[entry.route]->name, entry.instructionClass};
}
