// Line 0 values of a few created labels that one state's decode reads and writes over and over
// (a bus decoder's per-state tags), kept while that state is decoded. Only the host's answers
// are kept: a value comes from a successful read, follows every write the host took, and is
// forgotten when a write fails or goes in another width. Writes are never spared, so the host
// sees every one. Between Begin and End the host's state does not move, and a host answers a
// successful read with the value it holds, so what is kept is what the host would answer.
#pragma once

#include <platform/wintypes.h>

#include <cstdint>
#include <span>

class qxStateValueCache
{
    struct Entry
    {
        uint32_t round = 0;
        uint32_t value = 0;
    };

public:
    static constexpr size_t kLabels = 2;
    static constexpr int32_t kOffsets = 32; // 0, -1, ..., -31

    // The place of one cell's value: none for a cell that is not kept.
    class Place
    {
    public:
        bool Holds() const { return m_entry && m_entry->round == m_round; }
        uint32_t Value() const { return m_entry->value; }
        // A successful read's answer.
        void Read(uint32_t value) const
        {
            if (m_entry)
                *m_entry = Entry{m_round, value};
        }
        // After a 32-bit write: what the host took, or nothing when it refused.
        void Wrote(uint32_t value, bool ok) const
        {
            if (Holds())
                *m_entry = ok ? Entry{m_round, value} : Entry{};
        }
        // After a write of another width, whose effect on the 32-bit value is the host's affair.
        void Forget() const
        {
            if (m_entry)
                *m_entry = Entry{};
        }

    private:
        friend class qxStateValueCache;
        Place(Entry* entry, uint32_t round) : m_entry(entry), m_round(round) {}
        Entry* m_entry;
        uint32_t m_round;
    };

    // From now until End these labels' values are kept; labels beyond kLabels are not.
    void Begin(std::span<const DWORD> labels)
    {
        for (size_t i = 0; i < kLabels; ++i)
            m_keys[i] = i < labels.size() ? labels[i] : kNone;
        ForgetAll();
    }
    void End()
    {
        for (uint64_t& key : m_keys)
            key = kNone;
    }

    Place Locate(DWORD label, LONG stateOffset, DWORD line)
    {
        static_assert(kLabels == 2);
        // Most reads are of other labels: their handle decides first.
        Entry* entries = label == m_keys[0] ? m_entries[0] : label == m_keys[1] ? m_entries[1] : nullptr;
        const uint32_t back = 0u - static_cast<uint32_t>(stateOffset); // 0, 1, ... for 0, -1, ...
        if (!entries || line != 0 || back >= static_cast<uint32_t>(kOffsets))
            return Place(nullptr, 0);
        return Place(&entries[back], m_round);
    }
    // The label was given back: nothing of it holds any more.
    void ForgetLabel(DWORD label)
    {
        for (uint64_t key : m_keys)
        {
            if (key == label)
                ForgetAll();
        }
    }

private:
    void ForgetAll()
    {
        if (++m_round == 0)
        {
            // After four thousand million rounds the old marks could match again.
            for (auto& label : m_entries)
                for (Entry& entry : label)
                    entry = Entry{};
            m_round = 1;
        }
    }

    static constexpr uint64_t kNone = UINT64_MAX; // no 32-bit handle
    uint64_t m_keys[kLabels] = {kNone, kNone};
    uint32_t m_round = 1;
    Entry m_entries[kLabels][kOffsets];
};
