// A small map from state offset to a value, for the caches that live while one state is decoded.
// Sorted, newest state first: a decode looks back 0, -1, -2, ..., so entries mostly append. Clear
// keeps the storage, so once it has grown to the states a decode touches it allocates nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

template <typename T> class qxStateOffsetMap
{
public:
    qxStateOffsetMap() { m_entries.reserve(64); }

    void Clear() { m_entries.clear(); }
    bool Empty() const { return m_entries.empty(); }

    T* Find(int32_t stateOffset)
    {
        auto it = LowerBound(stateOffset);
        return it != m_entries.end() && it->stateOffset == stateOffset ? &it->value : nullptr;
    }
    const T* Find(int32_t stateOffset) const
    {
        return const_cast<qxStateOffsetMap*>(this)->Find(stateOffset);
    }

    // The entry for the offset, made with T{} when there is none.
    T& operator[](int32_t stateOffset)
    {
        auto it = LowerBound(stateOffset);
        if (it == m_entries.end() || it->stateOffset != stateOffset)
            it = m_entries.insert(it, Entry{stateOffset, T{}});
        return it->value;
    }

private:
    struct Entry
    {
        int32_t stateOffset;
        T value;
    };
    typename std::vector<Entry>::iterator LowerBound(int32_t stateOffset)
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), stateOffset,
                                [](const Entry& e, int32_t offset) { return e.stateOffset > offset; });
    }

    std::vector<Entry> m_entries;
};
