// A small map from state offset to a value, for the caches that live while one state is decoded.
// A decode looks back 0, -1, -2, ...: those offsets index a window directly, and the rare others
// wait in a sorted list. Each entry carries the round it was made in, so Clear is one increment
// and allocates nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

template <typename T, int32_t Window = 32> class qxStateOffsetMap
{
public:
    void Clear()
    {
        if (++m_round == 0)
        {
            // After four thousand million rounds the old marks could match again.
            for (Slot& slot : m_window)
                slot.round = 0;
            m_round = 1;
        }
        m_others.clear();
    }

    [[gnu::always_inline]] T* Find(int32_t stateOffset)
    {
        if (InWindow(stateOffset))
        {
            Slot& slot = m_window[-stateOffset];
            return slot.round == m_round ? &slot.value : nullptr;
        }
        return FindOther(stateOffset);
    }
    const T* Find(int32_t stateOffset) const
    {
        return const_cast<qxStateOffsetMap*>(this)->Find(stateOffset);
    }

    // The entry for the offset, made as T() when there is none.
    [[gnu::always_inline]] T& operator[](int32_t stateOffset)
    {
        if (InWindow(stateOffset))
        {
            Slot& slot = m_window[-stateOffset];
            if (slot.round != m_round)
            {
                slot.round = m_round;
                std::destroy_at(&slot.value);
                std::construct_at(&slot.value);
            }
            return slot.value;
        }
        return MakeOther(stateOffset);
    }

private:
    struct Slot
    {
        uint32_t round = 0;
        T value{};
    };
    struct Entry
    {
        int32_t stateOffset;
        T value;
    };
    static bool InWindow(int32_t stateOffset) { return stateOffset <= 0 && stateOffset > -Window; }
    [[gnu::noinline]] T* FindOther(int32_t stateOffset)
    {
        auto it = LowerBound(stateOffset);
        return it != m_others.end() && it->stateOffset == stateOffset ? &it->value : nullptr;
    }
    [[gnu::noinline]] T& MakeOther(int32_t stateOffset)
    {
        auto it = LowerBound(stateOffset);
        if (it == m_others.end() || it->stateOffset != stateOffset)
            it = m_others.insert(it, Entry{stateOffset, {}});
        return it->value;
    }
    typename std::vector<Entry>::iterator LowerBound(int32_t stateOffset)
    {
        return std::lower_bound(m_others.begin(), m_others.end(), stateOffset,
                                [](const Entry& e, int32_t offset) { return e.stateOffset > offset; });
    }

    uint32_t m_round = 1;
    Slot m_window[Window];
    std::vector<Entry> m_others;
};
