// The screen layouts that loaded modules have added, by template.
#include "platform/afxdlg_layout.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace
{
struct Registry
{
    std::mutex mutex;
    std::vector<QxDialogLayoutEntry> entries;
};

Registry& Layouts()
{
    static Registry registry;
    return registry;
}
} // namespace

void QxAddDialogLayouts(const QxDialogLayoutEntry* entries, size_t count) noexcept
{
    Registry& r = Layouts();
    std::lock_guard<std::mutex> lock(r.mutex);
    try
    {
        // Appended at the end, since the searches below run from the back and let the newest entry
        // win. The function is noexcept, so a bad_alloc has to be caught here or it would end the
        // process.
        r.entries.insert(r.entries.end(), entries, entries + count);
    }
    catch (const std::bad_alloc&)
    {
    }
}

void QxRemoveDialogLayouts(const QxDialogLayoutEntry* entries, size_t count) noexcept
{
    Registry& r = Layouts();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (size_t i = 0; i < count; ++i)
    {
        auto it = std::find_if(r.entries.rbegin(), r.entries.rend(),
                               [&](const QxDialogLayoutEntry& e)
                               { return e.dialog == entries[i].dialog && e.layout == entries[i].layout; });
        // erase needs a forward iterator, and a reverse one's base() is the element after it;
        // stepping on first gives the element itself. One match goes per given entry, so a pair
        // added twice stays once.
        if (it != r.entries.rend())
            r.entries.erase(std::next(it).base());
    }
}

const QxDialogLayout* QxFindDialogLayout(const QxDialogTemplate* dialog) noexcept
{
    Registry& r = Layouts();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto it = r.entries.rbegin(); it != r.entries.rend(); ++it)
    {
        if (it->dialog == dialog)
            return it->layout;
    }
    return nullptr;
}
