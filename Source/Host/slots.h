// The methods of the two host interfaces in vtable order. Each list gives both the slot numbers
// (the enums) and the names that the recording, the failed-method option and lahost's --fail use,
// so a name and its slot cannot drift apart.
#pragma once

#include "host/host.h"

// Holds two X-macro lists, one per host interface, and turns each into a scoped enum whose values
// are vtable slot numbers. An entry's position is its slot, counted from zero, so order carries
// the meaning and nothing else records the number. LAHOST_SLOT is the small adapter that makes an
// enumerator of each entry, and it is dropped once both enums exist. The lists stay defined, so
// code that includes the header can pass its own macro as X and get a table in the same order, for
// instance of strings by way of #name.
#define LAHOST_SYSTEM_METHODS(X)                                                                             \
    X(QueryInterface)                                                                                        \
    X(AddRef)                                                                                                \
    X(Release)                                                                                               \
    X(Method3)                                                                                               \
    X(GetInstanceName)                                                                                       \
    X(SetConnectFlag)                                                                                        \
    X(CreateMenuItem)                                                                                        \
    X(Method7)                                                                                               \
    X(AttachLabel)                                                                                           \
    X(CreateLabel)                                                                                           \
    X(Method10)                                                                                              \
    X(AddLabelSymbol)                                                                                        \
    X(Method12)                                                                                              \
    X(ReleaseLabel)                                                                                          \
    X(Method14)                                                                                              \
    X(GetLabelValue128)                                                                                      \
    X(GetLabelValue64)                                                                                       \
    X(GetLabelValue32)                                                                                       \
    X(GetLabelValue16)                                                                                       \
    X(GetLabelValue8)                                                                                        \
    X(SetLabelValue128)                                                                                      \
    X(SetLabelValue64)                                                                                       \
    X(SetLabelValue32)                                                                                       \
    X(SetLabelValue16)                                                                                       \
    X(SetLabelValue8)                                                                                        \
    X(SetLabelText)                                                                                          \
    X(Method26)                                                                                              \
    X(Method27)                                                                                              \
    X(Method28)                                                                                              \
    X(Method29)                                                                                              \
    X(SetLabelValueValid)                                                                                    \
    X(Method31)                                                                                              \
    X(SetLabelValueWidth)                                                                                    \
    X(Method33)                                                                                              \
    X(AddLine)                                                                                               \
    X(Method35)                                                                                              \
    X(Method36)                                                                                              \
    X(NotifySetupChanged)                                                                                    \
    X(ReportMessage)                                                                                         \
    X(BeginProgress)                                                                                         \
    X(SetProgress)                                                                                           \
    X(EndProgress)                                                                                           \
    X(SetNamedString)                                                                                        \
    X(SetNamedValue32)                                                                                       \
    X(SetNamedValue64)                                                                                       \
    X(SetNamedBool)                                                                                          \
    X(GetNamedString)                                                                                        \
    X(GetNamedValue32)                                                                                       \
    X(GetNamedValue64)                                                                                       \
    X(GetNamedBool)                                                                                          \
    X(SetConnectOption)                                                                                      \
    X(Method51)

// Slots here are counted on their own, so a method named in both lists can sit at different
// places: GetLabelValue32 is slot 9 in this list and slot 17 in the one above. An index from one
// interface must not be used with the other's enum. An entry added in the middle moves the later
// ones down by a slot, and the MethodN entries, whose numbers equal their positions in both lists,
// show such a shift: put one entry before Method4 and it becomes slot 5.
#define LAHOST_SYSTEM2_METHODS(X)                                                                            \
    X(QueryInterface)                                                                                        \
    X(AddRef)                                                                                                \
    X(Release)                                                                                               \
    X(GetStringList)                                                                                         \
    X(Method4)                                                                                               \
    X(Method5)                                                                                               \
    X(Method6)                                                                                               \
    X(GetLabelValue128)                                                                                      \
    X(GetLabelValue64)                                                                                       \
    X(GetLabelValue32)                                                                                       \
    X(GetLabelValue16)                                                                                       \
    X(GetLabelValue8)                                                                                        \
    X(SetLabelValue128)                                                                                      \
    X(SetLabelValue64)                                                                                       \
    X(SetLabelValue32)                                                                                       \
    X(SetLabelValue16)                                                                                       \
    X(SetLabelValue8)                                                                                        \
    X(SetNamedValue32)                                                                                       \
    X(SetNamedValue64)                                                                                       \
    X(GetNamedValue32)                                                                                       \
    X(GetNamedValue64)

namespace lahost
{

// The trailing comma belongs to the adapter, since the lists put nothing between their entries.
// Its argument is macro-expanded before it lands in the enum, so a list entry that is also the
// name of a macro at this point would yield a differently named enumerator, while a use that only
// stringizes its argument would keep the spelling of the list.
#define LAHOST_SLOT(name) name,
// Scoped, because the two enums share enumerators such as QueryInterface and Count, which would
// collide in the namespace if unscoped. It also means that a slot does not convert to a number by
// itself: comparing one with kFirstOwnSlot or indexing an array takes a static_cast to unsigned.
enum class SystemSlot : unsigned
{
    // LAHOST_SLOT is passed without parentheses, so it stays a plain name until the list has put
    // it in place of X, and then expands for each entry. The last one leaves Method51 with a
    // comma, after which Count takes the next value, 52. That is one past the last valid slot, so
    // it fits as an array size or as the bound of a loop, but names no method.
    LAHOST_SYSTEM_METHODS(LAHOST_SLOT) Count
};
// The first three entries match those of SystemSlot, as both interfaces begin with IUnknown's
// methods, so kFirstOwnSlot serves both enums: the first own slot is Method3 there and
// GetStringList here.
enum class System2Slot : unsigned
{
    // Count comes to 21 here, with GetNamedValue64 last at slot 20. It follows the list by itself,
    // so an entry added at the end needs no other edit in this enum.
    LAHOST_SYSTEM2_METHODS(LAHOST_SLOT) Count
};
#undef LAHOST_SLOT

// Methods from this slot on are the interface's own; the first three are IUnknown's.
constexpr unsigned kFirstOwnSlot = 3;

} // namespace lahost
