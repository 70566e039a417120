// What both bus decoders do the same way: read the captured labels of a state (through a cache
// that lives while one state is decoded), find the chip select a state addresses, search back
// through earlier states, and keep the Software Address of the state being decoded.
#pragma once

#include "qxAnalysisLabelTable.h"
#include "qxStateOffsetMap.h"

#include <bit>
#include <climits>
#include <cstddef>
#include <memory>

// One word of a sample: the label-table row it is read from, its index in the sample, and whether
// its value is kept for the rest of the state's decode.
struct qxSampleLabel
{
    uint8_t labelRow;
    uint8_t word;
    bool cached;
};

// Reads the captured labels of bus states. Captured values never change, so those of the cached
// words are read from the host once per state offset until Clear. AddIn: the add-in class, whose
// reads then need no virtual call.
template <size_t Count, typename AddIn = CqxAnalysisAddInBase> class qxBusSampleReader
{
public:
    // layout: the sample's words in the order they are read.
    qxBusSampleReader(AddIn& addIn, qxAnalysisLabelSet& labels, const qxSampleLabel (&layout)[Count])
        : m_addIn(addIn), m_labels(labels), m_handles(labels.Handles()), m_layout(layout)
    {
    }

    void Clear() { m_cache.Clear(); }

    // Line 0 of the label at the offset; false when the host read fails.
    bool ReadLabelValue(uint32_t& value, DWORD label, int32_t stateOffset)
    {
        const Slots& slots = CurrentSlots();
        int slot = -1;
        for (size_t i = 0; i < slots.cachedCount && slot < 0; ++i)
        {
            if (slots.cachedHandles[i] == label)
                slot = slots.cachedWords[i];
        }
        return Read(value, label, slot, stateOffset, slot >= 0 ? &m_cache[stateOffset] : nullptr);
    }

    // Where one word of the sample is read from: its label's handle as it is now, and its slot.
    struct WordPlace
    {
        DWORD handle;
        int slot;
    };
    WordPlace PlaceOf(size_t word)
    {
        const Slots& slots = CurrentSlots();
        const size_t i = slots.layoutOfWord[word];
        return {slots.handles[i], slots.slot[i]};
    }
    // A word at one offset after another, from a place taken once: the handles stay while a
    // state is decoded.
    [[gnu::always_inline]] bool ReadWordAt(uint32_t& value, WordPlace place, int32_t stateOffset)
    {
        return Read(value, place.handle, place.slot, stateOffset,
                    place.slot >= 0 ? &m_cache[stateOffset] : nullptr);
    }
    // The same for one word of the sample (Sample::STAT).
    bool ReadWord(uint32_t& value, size_t word, int32_t stateOffset)
    {
        return ReadWordAt(value, PlaceOf(word), stateOffset);
    }

    // Every word in layout order; false at the first failed read, the sample then partly filled.
    // A complete read begins a new look at the state, so the Cycle Type cache starts afresh.
    template <typename Sample> bool ReadSample(Sample& sample, int32_t stateOffset)
    {
        const Slots& slots = CurrentSlots();
        Entry& entry = m_cache[stateOffset];
        for (size_t i = 0; i < Count; ++i)
        {
            if (!Read(sample.words[m_layout[i].word], slots.handles[i], slots.slot[i], stateOffset, &entry))
                return false;
        }
        m_labels.ResetCache();
        return true;
    }

private:
    struct Entry
    {
        // Only the words marked valid are read: a new entry clears the marks alone.
        Entry() {}
        uint32_t values[Count];
        uint32_t valid = 0; // bit i: values[i]
    };
    // Where each word of the layout is kept: the first cached word whose label has the word's
    // handle (-1 when none is cached). Handles are taken as they are now: a restore may have
    // changed them since the reader was made, so the slots follow the label set's handles.
    struct Slots
    {
        uint32_t handlesVersion = 0; // of the label set's handles these were made from; 0 none
        DWORD handles[Count] = {};
        int8_t slot[Count] = {};
        DWORD cachedHandles[Count] = {};
        uint8_t cachedWords[Count] = {};
        size_t cachedCount = 0;
        uint8_t layoutOfWord[Count] = {}; // a sample word's place in the layout
    };

    const Slots& CurrentSlots()
    {
        if (m_slots.handlesVersion != m_labels.HandlesVersion()) [[unlikely]]
            MakeSlots();
        return m_slots;
    }
    // Out of line: the reads check the version every time and remake the slots about never.
    [[gnu::noinline]] void MakeSlots()
    {
        Slots slots;
        slots.handlesVersion = m_labels.HandlesVersion();
        for (size_t i = 0; i < Count; ++i)
        {
            slots.handles[i] = m_handles[m_layout[i].labelRow];
            slots.layoutOfWord[m_layout[i].word] = static_cast<uint8_t>(i);
            if (m_layout[i].cached)
            {
                slots.cachedHandles[slots.cachedCount] = slots.handles[i];
                slots.cachedWords[slots.cachedCount++] = static_cast<uint8_t>(i);
            }
        }
        for (size_t i = 0; i < Count; ++i)
        {
            slots.slot[i] = -1;
            for (size_t k = 0; k < slots.cachedCount && slots.slot[i] < 0; ++k)
            {
                if (slots.cachedHandles[k] == slots.handles[i])
                    slots.slot[i] = static_cast<int8_t>(slots.cachedWords[k]);
            }
        }
        m_slots = slots;
    }

    bool Read(uint32_t& value, DWORD label, int slot, int32_t stateOffset, Entry* entry)
    {
        if (slot >= 0 && (entry->valid >> slot) & 1)
        {
            value = entry->values[slot];
            return true;
        }
        uint32_t read = 0;
        if (!m_addIn.GetCapturedValue32(label, read, stateOffset))
            return false;
        value = read;
        if (slot >= 0)
        {
            entry->values[slot] = read;
            entry->valid |= 1u << slot;
        }
        return true;
    }

    AddIn& m_addIn;
    qxAnalysisLabelSet& m_labels;
    const DWORD* m_handles;
    const qxSampleLabel (&m_layout)[Count];
    Slots m_slots;
    qxStateOffsetMap<Entry> m_cache;
};

// Bit cs set for each chip select that the settings enable.
template <typename Settings> uint32_t qxEnabledChipSelects(const Settings& settings, int count)
{
    uint32_t enabled = 0;
    for (int cs = 0; cs < count; ++cs)
        enabled |= settings.GetBankEnabled(static_cast<int8_t>(cs)) ? 1u << cs : 0;
    return enabled;
}

// The chip select a state addresses: the one line both enabled and asserted. With none or several,
// chip select 0's settings apply.
inline uint32_t qxSelectedChipSelect(uint32_t enabled, uint32_t asserted)
{
    const uint32_t selected = enabled & asserted;
    // One bit set, tested without std::has_single_bit: built for any x86-64, that is a call to
    // libgcc's population count on every state.
    const bool one = selected != 0 && (selected & (selected - 1)) == 0;
    return one ? static_cast<uint32_t>(std::countr_zero(selected)) : 0;
}

enum class qxSearchStep : uint8_t
{
    Next,  // not this state: go on
    Found, // the search ends with success
    End,   // a read failed: the search ends without success
};

// Visits base - 1, base - 2, ... for at most BackState - 1 states (none when BackState is 1 or
// less), never below the lowest offset there is; true when a visit found what it looks for. The
// bound is kept in 64 bits so that no BackState wraps it into a positive limit. Every label reads
// in every captured state, so a failed read is before the capture's start and so is everything
// further back: the visit answers End rather than spinning on for up to BackState reads.
template <typename Visit> bool qxSearchBack(int32_t base, DWORD backState, Visit visit)
{
    for (int64_t k = -1; k > -static_cast<int64_t>(backState); --k)
    {
        const int64_t offset = base + k;
        if (offset < INT32_MIN)
            break;
        switch (visit(static_cast<int32_t>(offset)))
        {
        case qxSearchStep::Found:
            return true;
        case qxSearchStep::End:
            return false;
        case qxSearchStep::Next:
            break;
        }
    }
    return false;
}

// The Software Address of the state being decoded (line 0): invalid and of no width until the
// decode knows the address, then valid, 32 bits wide.
template <typename AddIn> void qxClearSoftwareAddress(AddIn& addIn, DWORD label)
{
    addIn.SetLabelValueValid(label, false, 0, 0);
    addIn.SetLabelValueWidth(label, 0, 0, 0);
}

template <typename AddIn> void qxWriteSoftwareAddress(AddIn& addIn, DWORD label, uint32_t address)
{
    addIn.SetLabelValueValid(label, true, 0, 0);
    addIn.SetLabelValueWidth(label, 32, 0, 0);
    addIn.SetLabelValue32(label, static_cast<int32_t>(address), 0, 0);
}

// What every bus decoder's body holds: its links to the add-in, its labels and its settings, the
// reader of its captured labels (in the order of Labels::kSampleLabels), and the record of the
// state it decoded last.
template <typename AddIn, typename Labels, typename Settings, typename Sample, typename Cycle>
struct qxBusDecoderBody
{
    qxBusDecoderBody(AddIn& addIn, Labels& labels, Settings& settings)
        : addIn(addIn), labels(labels), settings(settings), reader(addIn, labels, Labels::kSampleLabels)
    {
    }

    AddIn& addIn;
    Labels& labels;
    Settings& settings;
    qxBusSampleReader<Sample::COUNT, AddIn> reader;
    Cycle lastCycle;
};

// A bus decoder as its add-in holds it: the body behind a pointer, so that the add-in's sources
// see none of it. Each decoder instantiates the members in its own source, where its body is
// complete, and declares that instantiation extern in its header.
template <typename Body, typename Cycle, typename Result, typename Sample, typename AddIn, typename Labels,
          typename Settings>
class qxBusDecoder
{
public:
    qxBusDecoder(AddIn* addIn, Labels* labels, Settings* settings);
    ~qxBusDecoder();
    qxBusDecoder(const qxBusDecoder&) = delete;
    qxBusDecoder& operator=(const qxBusDecoder&) = delete;

    // Reads the state being decoded into sample and decodes it: tags, marks, Software Address, text.
    Result Decode(Sample& sample);
    // The cached label values hold for one state: the driver empties them before each Decode.
    void ClearCache();
    // What the last Decode made of its state.
    const Cycle& LastCycle() const;
    // The bus-cycle text of a decoded state, on the add-in's output line.
    static void FormatBusCycle(const Cycle& cycle, const Sample& sample, AddIn& output);

protected:
    std::unique_ptr<Body> m_body;
};

#define QX_BUS_DECODER_MEMBER(result)                                                                        \
    template <typename Body, typename Cycle, typename Result, typename Sample, typename AddIn,               \
              typename Labels, typename Settings>                                                            \
    result qxBusDecoder<Body, Cycle, Result, Sample, AddIn, Labels, Settings>

QX_BUS_DECODER_MEMBER()::qxBusDecoder(AddIn* addIn, Labels* labels, Settings* settings)
    : m_body(std::make_unique<Body>(*addIn, *labels, *settings))
{
}

QX_BUS_DECODER_MEMBER()::~qxBusDecoder() = default;

QX_BUS_DECODER_MEMBER(Result)::Decode(Sample& sample)
{
    return m_body->Decode(sample);
}

QX_BUS_DECODER_MEMBER(void)::ClearCache()
{
    m_body->reader.Clear();
}

QX_BUS_DECODER_MEMBER(const Cycle&)::LastCycle() const
{
    return m_body->lastCycle;
}

// Each bus's qxFormatBusCycle, found by its record's type.
QX_BUS_DECODER_MEMBER(void)::FormatBusCycle(const Cycle& cycle, const Sample& sample, AddIn& output)
{
    qxFormatBusCycle(cycle, sample, output);
}
#undef QX_BUS_DECODER_MEMBER
