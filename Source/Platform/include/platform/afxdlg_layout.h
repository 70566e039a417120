// Where a dialog's controls stand on a character screen (not of the original platform): one
// place per control of the dialog's template, in the template's order, so that a front end can
// draw the dialog as a person would recognise it. The layouts are data of the module that owns
// the templates; it adds them here while it is loaded.
#pragma once

#include "afxdlg_windows.h"

#include <cstddef>

struct QxControlPlace
{
    QxControlKind kind; // the template control's, so that the two tables stay in step
    int row, column;    // of its top left corner, from the dialog's, in character cells
    int width = 0;      // an edit's or a list's field, a group's frame; 0 for the text's own
    int height = 0;     // a group's frame
};

struct QxDialogLayout
{
    int width, height;
    const QxControlPlace* places;
    size_t placeCount;
};

template <size_t N>
constexpr QxDialogLayout QxMakeDialogLayout(int width, int height, const QxControlPlace (&places)[N])
{
    return {width, height, places, N};
}

struct QxDialogLayoutEntry
{
    const QxDialogTemplate* dialog;
    const QxDialogLayout* layout;
};

// A module adds its layouts as it loads and removes them as it goes. Nothing throws: a module
// whose layouts could not be kept still works, its dialogs drawn without them.
QX_PLATFORM_API void QxAddDialogLayouts(const QxDialogLayoutEntry* entries, size_t count) noexcept;
QX_PLATFORM_API void QxRemoveDialogLayouts(const QxDialogLayoutEntry* entries, size_t count) noexcept;
// The layout of the dialogs made from this template, or none.
QX_PLATFORM_API const QxDialogLayout* QxFindDialogLayout(const QxDialogTemplate* dialog) noexcept;

// Adds a module's layouts for as long as the module is loaded.
class QxDialogLayoutRegistration
{
public:
    template <size_t N>
    explicit QxDialogLayoutRegistration(const QxDialogLayoutEntry (&entries)[N])
        : m_entries(entries), m_count(N)
    {
        QxAddDialogLayouts(m_entries, m_count);
    }
    ~QxDialogLayoutRegistration() { QxRemoveDialogLayouts(m_entries, m_count); }
    QxDialogLayoutRegistration(const QxDialogLayoutRegistration&) = delete;
    QxDialogLayoutRegistration& operator=(const QxDialogLayoutRegistration&) = delete;

private:
    const QxDialogLayoutEntry* m_entries;
    size_t m_count;
};
