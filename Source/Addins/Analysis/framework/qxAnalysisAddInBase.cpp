/*
 * Carries an add-in's calls to the host through a connection object, converting signed values to
 * the host's unsigned types on the way out and back again on the way in. The base class sends
 * everything through the first interface's wrapper; the derived class sends the signed value
 * operations through the second interface when it was offered, and otherwise falls back to the
 * base body. Both share one cache of per-state label values, which 32-bit writes update and writes
 * of other widths clear, so that the inline unsigned 32-bit read does not return an outdated
 * value. The macros hold these patterns and are undefined again once their last user is past.
 */
#include "qxAnalysisAddInBase.h"

#include <new>

// ---------------------------------------------------------------- CqxAnalysisAddInBase

CqxAnalysisAddInBase::CqxAnalysisAddInBase(CqxAnalysisSystemConnection* connection)
    : m_link{connection, connection && connection->IsConnected()}
{
}

// The link holds a plain pointer that is not deleted here, so the connection has to outlive the
// calls made through this object. The forwarding macros test that pointer and not the connected
// flag, which is a snapshot taken at construction.
CqxAnalysisAddInBase::~CqxAnalysisAddInBase() = default;

// Every base operation: false without a connection, else the wrapper of the same name.
#define QX_FORWARD(call)                                                                                     \
    if (!m_link.connection)                                                                                  \
        return false;                                                                                        \
    return m_link.connection->call

// A label write, and its cell's kept per-state value: a 32-bit write's value is what the host
// took (or nothing when it refused), a write of another width leaves none.
#define QX_FORWARD_WRITE(call, keep)                                                                         \
    if (!m_link.connection)                                                                                  \
        return false;                                                                                        \
    bool ok = m_link.connection->call;                                                                       \
    keep;                                                                                                    \
    return ok
// Expands inside a write method and relies on its label, stateOffset and line parameters and on
// the local ok of the surrounding macro. The cast makes the kept value match what the host was
// given: -1 is kept as 0xFFFFFFFF.
#define QX_KEEP_32(value)                                                                                    \
    StateValues().Locate(label, stateOffset, line).Wrote(static_cast<uint32_t>(value), ok)
// Forgets the cell whether or not the host accepted the write, so the next cached read has to ask
// the host again. It uses the same parameter names as QX_KEEP_32.
#define QX_KEEP_NONE StateValues().Locate(label, stateOffset, line).Forget()

// Form (a) reads: through a temporary of the host's type, copied back whatever the result.
#define QX_FORWARD_READ(HostType, call, value)                                                               \
    if (!m_link.connection)                                                                                  \
        return false;                                                                                        \
    HostType local = static_cast<HostType>(value);                                                           \
    bool ok = m_link.connection->call;                                                                       \
    value = static_cast<decltype(+value)>(local);                                                            \
    return ok

// The temporary starts as the caller's value, so if the host call fails without writing, the
// caller gets its own value back. For a host byte of 0xFF, local is 255, the cast gives the int
// 255, and storing it in an int8_t gives -1. The unary plus in the macro's decltype yields a plain
// promoted type; decltype(value) alone would name a reference, to which the unsigned local cannot
// be cast.
bool CqxAnalysisAddInBase::GetLabelValue8(DWORD label, int8_t& value, LONG stateOffset, DWORD line)
{
    QX_FORWARD_READ(BYTE, GetLabelValue8(label, &local, stateOffset, line), value);
}
// The parameter already has the host's type, so the wrapper gets its address directly and no
// temporary or copy back is needed.
bool CqxAnalysisAddInBase::GetLabelValue8(DWORD label, uint8_t& value, LONG stateOffset, DWORD line)
{
    QX_FORWARD(GetLabelValue8(label, &value, stateOffset, line));
}
// Same path as the signed 8-bit read with a WORD between: 0xFFFE from the host becomes 65534 and
// is stored as -2.
bool CqxAnalysisAddInBase::GetLabelValue16(DWORD label, int16_t& value, LONG stateOffset, DWORD line)
{
    QX_FORWARD_READ(WORD, GetLabelValue16(label, &local, stateOffset, line), value);
}
bool CqxAnalysisAddInBase::GetLabelValue16(DWORD label, uint16_t& value, LONG stateOffset, DWORD line)
{
    QX_FORWARD(GetLabelValue16(label, &value, stateOffset, line));
}
// Asks the host each time and does not look at the per-state values, unlike the unsigned overload,
// which goes through ReadLabelValue32. The two still agree on a cell written through this class,
// because the 32-bit writes go to the host as well as to the cache.
bool CqxAnalysisAddInBase::GetLabelValue32(DWORD label, int32_t& value, LONG stateOffset, DWORD line)
{
    QX_FORWARD_READ(DWORD, GetLabelValue32(label, &local, stateOffset, line), value);
}
// Needs the temporary although the width is the same, because a pointer to int64_t does not
// convert to a pointer to ULONGLONG.
bool CqxAnalysisAddInBase::GetLabelValue64(DWORD label, int64_t& value, LONG stateOffset, DWORD line)
{
    QX_FORWARD_READ(ULONGLONG, GetLabelValue64(label, &local, stateOffset, line), value);
}
bool CqxAnalysisAddInBase::GetLabelValue64(DWORD label, uint64_t& value, LONG stateOffset, DWORD line)
{
    QX_FORWARD(GetLabelValue64(label, &value, stateOffset, line));
}
// Written out by hand because QX_FORWARD_READ handles a single value. Both halves start from the
// caller's values and both are copied back even when the call fails, so the result must be tested
// before either is used.
bool CqxAnalysisAddInBase::GetLabelValue128(DWORD label, int64_t& first, int64_t& second, LONG stateOffset,
                                            DWORD line)
{
    if (!m_link.connection)
        return false;
    ULONGLONG a = static_cast<ULONGLONG>(first);
    ULONGLONG b = static_cast<ULONGLONG>(second);
    bool ok = m_link.connection->GetLabelValue128(label, &a, &b, stateOffset, line);
    first = static_cast<int64_t>(a);
    second = static_cast<int64_t>(b);
    return ok;
}
bool CqxAnalysisAddInBase::GetLabelValue128(DWORD label, uint64_t& first, uint64_t& second, LONG stateOffset,
                                            DWORD line)
{
    QX_FORWARD(GetLabelValue128(label, &first, &second, stateOffset, line));
}
// Text has no numeric value to keep, so this uses the plain forward and leaves the per-state
// values as they are.
bool CqxAnalysisAddInBase::SetLabelText(DWORD label, const CString& text, DWORD line)
{
    QX_FORWARD(SetLabelText(label, text, line));
}
// The cast keeps the bit pattern, so -1 goes out as 0xFF. Without a connection the macro returns
// before the forget step, so the cache is touched only when a host call was tried.
bool CqxAnalysisAddInBase::SetLabelValue8(DWORD label, int8_t value, LONG stateOffset, DWORD line)
{
    QX_FORWARD_WRITE(SetLabelValue8(label, static_cast<BYTE>(value), stateOffset, line), QX_KEEP_NONE);
}
bool CqxAnalysisAddInBase::SetLabelValue8(DWORD label, uint8_t value, LONG stateOffset, DWORD line)
{
    QX_FORWARD_WRITE(SetLabelValue8(label, value, stateOffset, line), QX_KEEP_NONE);
}
// A value of -2 goes out as 0xFFFE. The cell is forgotten, since the cache holds 32-bit values and
// this write does not say what a 32-bit read would now return.
bool CqxAnalysisAddInBase::SetLabelValue16(DWORD label, int16_t value, LONG stateOffset, DWORD line)
{
    QX_FORWARD_WRITE(SetLabelValue16(label, static_cast<WORD>(value), stateOffset, line), QX_KEEP_NONE);
}
bool CqxAnalysisAddInBase::SetLabelValue16(DWORD label, uint16_t value, LONG stateOffset, DWORD line)
{
    QX_FORWARD_WRITE(SetLabelValue16(label, value, stateOffset, line), QX_KEEP_NONE);
}
// The host and the cache receive the same 32 bits: -2 is sent and kept as 0xFFFFFFFE. Without the
// keep step, a later ReadLabelValue32 of the same cell in this state could return the value from
// before the write. The result is passed along too, so that a refused write is not kept as if it
// had been stored.
bool CqxAnalysisAddInBase::SetLabelValue32(DWORD label, int32_t value, LONG stateOffset, DWORD line)
{
    QX_FORWARD_WRITE(SetLabelValue32(label, static_cast<DWORD>(value), stateOffset, line), QX_KEEP_32(value));
}
// Forgets the cell instead of keeping the low half, so a following 32-bit read takes its answer
// from the host.
bool CqxAnalysisAddInBase::SetLabelValue64(DWORD label, int64_t value, LONG stateOffset, DWORD line)
{
    QX_FORWARD_WRITE(SetLabelValue64(label, static_cast<ULONGLONG>(value), stateOffset, line), QX_KEEP_NONE);
}
bool CqxAnalysisAddInBase::SetLabelValue64(DWORD label, uint64_t value, LONG stateOffset, DWORD line)
{
    QX_FORWARD_WRITE(SetLabelValue64(label, value, stateOffset, line), QX_KEEP_NONE);
}
// The two halves are converted separately and keep their order, first then second; swapping them
// would still compile, as both have the same type.
bool CqxAnalysisAddInBase::SetLabelValue128(DWORD label, int64_t first, int64_t second, LONG stateOffset,
                                            DWORD line)
{
    QX_FORWARD_WRITE(SetLabelValue128(label, static_cast<ULONGLONG>(first), static_cast<ULONGLONG>(second),
                                      stateOffset, line),
                     QX_KEEP_NONE);
}
bool CqxAnalysisAddInBase::SetLabelValue128(DWORD label, uint64_t first, uint64_t second, LONG stateOffset,
                                            DWORD line)
{
    QX_FORWARD_WRITE(SetLabelValue128(label, first, second, stateOffset, line), QX_KEEP_NONE);
}
// The wrapper takes a number here, so true is sent as 1 and false as 0. Named values are not label
// cells, so the named setters and getters have no per-state value to maintain.
bool CqxAnalysisAddInBase::SetNamedBool(const CString& name, bool value)
{
    QX_FORWARD(SetNamedBool(name, value ? 1 : 0));
}
bool CqxAnalysisAddInBase::SetNamedValue64(const CString& name, int64_t value)
{
    QX_FORWARD(SetNamedValue64(name, static_cast<ULONGLONG>(value)));
}
bool CqxAnalysisAddInBase::SetNamedValue64(const CString& name, uint64_t value)
{
    QX_FORWARD(SetNamedValue64(name, value));
}
bool CqxAnalysisAddInBase::SetNamedValue32(const CString& name, int32_t value)
{
    QX_FORWARD(SetNamedValue32(name, static_cast<DWORD>(value)));
}
bool CqxAnalysisAddInBase::SetNamedValue32(const CString& name, uint32_t value)
{
    QX_FORWARD(SetNamedValue32(name, value));
}
bool CqxAnalysisAddInBase::SetNamedString(const CString& name, const CString& value)
{
    QX_FORWARD(SetNamedString(name, value));
}
bool CqxAnalysisAddInBase::GetNamedBool(const CString& name, bool& value)
{
    QX_FORWARD(GetNamedBool(name, value));
}
// Goes through a temporary like the signed label reads, so a failed call that writes nothing
// leaves the caller's value as it was.
bool CqxAnalysisAddInBase::GetNamedValue64(const CString& name, int64_t& value)
{
    QX_FORWARD_READ(ULONGLONG, GetNamedValue64(name, &local), value);
}
bool CqxAnalysisAddInBase::GetNamedValue64(const CString& name, uint64_t& value)
{
    QX_FORWARD(GetNamedValue64(name, &value));
}
// The wrapper takes the 32-bit result by reference, but the 64-bit one by pointer; that is why
// local is passed here without an address-of.
bool CqxAnalysisAddInBase::GetNamedValue32(const CString& name, int32_t& value)
{
    QX_FORWARD_READ(DWORD, GetNamedValue32(name, local), value);
}
bool CqxAnalysisAddInBase::GetNamedValue32(const CString& name, uint32_t& value)
{
    QX_FORWARD(GetNamedValue32(name, value));
}
bool CqxAnalysisAddInBase::GetNamedString(const CString& name, CString& value)
{
    QX_FORWARD(GetNamedString(name, value));
}

// The answer an add-in gives unless it overrides this: 1, whatever the six arguments are. It does
// not involve the connection, so it works without one.
void CqxAnalysisAddInBase::QueryDefault(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD& value)
{
    value = 1;
}

// From here to the end of the class the methods are non-virtual and go to the first interface's
// wrapper, also when called on a CqxAnalysisAddInBase2.
bool CqxAnalysisAddInBase::Method3(DWORD& word)
{
    QX_FORWARD(Method3(word));
}
bool CqxAnalysisAddInBase::GetInstanceName(const CString& currentName, CString& name)
{
    QX_FORWARD(GetInstanceName(currentName, name));
}
bool CqxAnalysisAddInBase::SetConnectFlag(bool flag)
{
    QX_FORWARD(SetConnectFlag(flag ? 1 : 0));
}
bool CqxAnalysisAddInBase::CreateMenuItem(const CString& itemText, DWORD& menuHandle)
{
    QX_FORWARD(CreateMenuItem(itemText, menuHandle));
}
bool CqxAnalysisAddInBase::Method7(const CString& text)
{
    QX_FORWARD(Method7(text));
}
// Without a connection none of the outputs is written, so a caller has to check the result before
// using the label, word, channels or boolean. The pointers are handed on just as given.
bool CqxAnalysisAddInBase::AttachLabel(const CString& labelName, BYTE flag, DWORD* label, DWORD* word,
                                       DWORD* channels, bool& boolean)
{
    QX_FORWARD(AttachLabel(labelName, flag, label, word, channels, boolean));
}
bool CqxAnalysisAddInBase::CreateLabel(const CString& labelName, DWORD kind, const CString& text, BYTE flag,
                                       DWORD code, DWORD word1, DWORD word2, DWORD* label)
{
    QX_FORWARD(CreateLabel(labelName, kind, text, flag, code, word1, word2, label));
}
// Uses the wrapper's own short overload and does not fill in defaults for the long one, so a
// change to one overload here does not affect the other.
bool CqxAnalysisAddInBase::CreateLabel(const CString& labelName, DWORD kind, DWORD* label)
{
    QX_FORWARD(CreateLabel(labelName, kind, label));
}
bool CqxAnalysisAddInBase::Method10(DWORD label, ULONGLONG w1, ULONGLONG w2, ULONGLONG w3, ULONGLONG w4,
                                    CString& text)
{
    QX_FORWARD(Method10(label, w1, w2, w3, w4, text));
}
bool CqxAnalysisAddInBase::AddLabelSymbol(DWORD label, const CString& symbolName, DWORD word, ULONGLONG w1,
                                          ULONGLONG w2, ULONGLONG w3, ULONGLONG w4)
{
    QX_FORWARD(AddLabelSymbol(label, symbolName, word, w1, w2, w3, w4));
}
bool CqxAnalysisAddInBase::Method12(DWORD label, const CString& symbolName, DWORD word, ULONGLONG w1,
                                    ULONGLONG w2, ULONGLONG w3, ULONGLONG w4)
{
    QX_FORWARD(Method12(label, symbolName, word, w1, w2, w3, w4));
}
// The kept values go first, and even without a connection. A value left behind would still answer
// reads of this label number, including for a new label if the host gave the number out again.
bool CqxAnalysisAddInBase::ReleaseLabel(DWORD label)
{
    m_stateValues.ForgetLabel(label);
    QX_FORWARD(ReleaseLabel(label));
}
bool CqxAnalysisAddInBase::Method14(DWORD w1, DWORD w2, DWORD w3)
{
    QX_FORWARD(Method14(w1, w2, w3));
}
bool CqxAnalysisAddInBase::Method26(DWORD w1, BYTE b1, BYTE b2, BYTE b3, BYTE b4, BYTE b5, DWORD w2, BYTE b6,
                                    DWORD w3, BYTE b7, DWORD w4, DWORD w5)
{
    QX_FORWARD(Method26(w1, b1, b2, b3, b4, b5, w2, b6, w3, b7, w4, w5));
}
// This and the other flag and word calls on a cell do not touch the per-state values; only the
// value writes and ReleaseLabel do so here.
bool CqxAnalysisAddInBase::Method27(DWORD label, BYTE flag, LONG stateOffset, DWORD line)
{
    QX_FORWARD(Method27(label, flag, stateOffset, line));
}
bool CqxAnalysisAddInBase::Method28(DWORD label, BYTE flag, LONG stateOffset, DWORD line)
{
    QX_FORWARD(Method28(label, flag, stateOffset, line));
}
bool CqxAnalysisAddInBase::Method29(DWORD label, BYTE flag, LONG stateOffset, DWORD line)
{
    QX_FORWARD(Method29(label, flag, stateOffset, line));
}
bool CqxAnalysisAddInBase::Method31(DWORD label, DWORD word, LONG stateOffset, DWORD line)
{
    QX_FORWARD(Method31(label, word, stateOffset, line));
}
bool CqxAnalysisAddInBase::Method33(DWORD label, BYTE flag, LONG stateOffset, DWORD line)
{
    QX_FORWARD(Method33(label, flag, stateOffset, line));
}
bool CqxAnalysisAddInBase::Method35(DWORD w1, DWORD w2)
{
    QX_FORWARD(Method35(w1, w2));
}
bool CqxAnalysisAddInBase::Method36(DWORD w1, DWORD w2)
{
    QX_FORWARD(Method36(w1, w2));
}
bool CqxAnalysisAddInBase::NotifySetupChanged()
{
    QX_FORWARD(NotifySetupChanged());
}
bool CqxAnalysisAddInBase::ReportMessage(DWORD kind, DWORD word, const CString& text)
{
    QX_FORWARD(ReportMessage(kind, word, text));
}
// Short form that sends 0 as the word. It delegates to the overload above, so the connection check
// is made there.
bool CqxAnalysisAddInBase::ReportMessage(DWORD kind, const CString& text)
{
    return ReportMessage(kind, 0, text);
}
// The three progress calls keep no state here: the range is not remembered, and SetProgress passes
// its position on without comparing it to minimum and maximum.
bool CqxAnalysisAddInBase::BeginProgress(const CString& text, LONG minimum, LONG maximum, DWORD word)
{
    QX_FORWARD(BeginProgress(text, minimum, maximum, word));
}
bool CqxAnalysisAddInBase::SetProgress(LONG position)
{
    QX_FORWARD(SetProgress(position));
}
bool CqxAnalysisAddInBase::EndProgress()
{
    QX_FORWARD(EndProgress());
}
bool CqxAnalysisAddInBase::SetConnectOption(DWORD word)
{
    QX_FORWARD(SetConnectOption(word));
}
bool CqxAnalysisAddInBase::Method51(const CString& text)
{
    QX_FORWARD(Method51(text));
}

#undef QX_FORWARD
#undef QX_FORWARD_WRITE

// ---------------------------------------------------------------- CqxAnalysisAddInBase2

CqxAnalysisAddInBase2::CqxAnalysisAddInBase2(CqxAnalysisSystemConnection2* connection)
    : CqxAnalysisAddInBase(connection), m_link2{connection,
                                                connection != nullptr && connection->IsV2Connected()}
{
}

// Both links point to the same connection object and neither owns it. They differ in the flag: the
// base link records whether the first interface was connected at construction, this one whether
// the second was. Neither flag is refreshed later, so the choice of route stays fixed for the life
// of the object.
CqxAnalysisAddInBase2::~CqxAnalysisAddInBase2() = default;

// Form (a): IqxAnalysisSystem2 when the host offered it, else the base body (IqxAnalysisSystem).
#define QX_ROUTE_READ(HostType, base, call, value)                                                           \
    CqxAnalysisSystemConnection2* host2 = Host2();                                                           \
    if (!host2)                                                                                              \
        return base;                                                                                         \
    HostType local = static_cast<HostType>(value);                                                           \
    bool ok = host2->call;                                                                                   \
    value = static_cast<decltype(+value)>(local);                                                            \
    return ok

// The base argument is a whole call expression, placed after the test, so it runs only when there
// is no second interface. The macro declares a local named host2 and returns, so it has to be the
// entire body of a method.
#define QX_ROUTE(base, call)                                                                                 \
    CqxAnalysisSystemConnection2* host2 = Host2();                                                           \
    if (!host2)                                                                                              \
        return base;                                                                                         \
    return host2->call

// Label writes: the base body keeps its cell's value as form (b) does; through the second
// interface, the same store, it is kept here.
#define QX_ROUTE_WRITE(base, call, keep)                                                                     \
    CqxAnalysisSystemConnection2* host2 = Host2();                                                           \
    if (!host2)                                                                                              \
        return base;                                                                                         \
    bool ok = host2->call;                                                                                   \
    keep;                                                                                                    \
    return ok

// The fallback has to name CqxAnalysisAddInBase explicitly. An unqualified GetLabelValue8 would be
// a virtual call back to this override and recurse without end. On the second interface the value
// takes the same trip through a BYTE as in the base body, so both routes turn 0xFF into -1.
bool CqxAnalysisAddInBase2::GetLabelValue8(DWORD label, int8_t& value, LONG stateOffset, DWORD line)
{
    QX_ROUTE_READ(BYTE, CqxAnalysisAddInBase::GetLabelValue8(label, value, stateOffset, line),
                  GetLabelValue8(label, &local, stateOffset, line), value);
}
bool CqxAnalysisAddInBase2::GetLabelValue16(DWORD label, int16_t& value, LONG stateOffset, DWORD line)
{
    QX_ROUTE_READ(WORD, CqxAnalysisAddInBase::GetLabelValue16(label, value, stateOffset, line),
                  GetLabelValue16(label, &local, stateOffset, line), value);
}
// Neither route reads the per-state values; the second interface is asked directly, and the
// fallback asks the first.
bool CqxAnalysisAddInBase2::GetLabelValue32(DWORD label, int32_t& value, LONG stateOffset, DWORD line)
{
    QX_ROUTE_READ(DWORD, CqxAnalysisAddInBase::GetLabelValue32(label, value, stateOffset, line),
                  GetLabelValue32(label, &local, stateOffset, line), value);
}
bool CqxAnalysisAddInBase2::GetLabelValue64(DWORD label, int64_t& value, LONG stateOffset, DWORD line)
{
    QX_ROUTE_READ(ULONGLONG, CqxAnalysisAddInBase::GetLabelValue64(label, value, stateOffset, line),
                  GetLabelValue64(label, &local, stateOffset, line), value);
}
// Handles its two halves by hand, as the base version does, because QX_ROUTE_READ has room for one
// value. The fallback returns before the temporaries are made, so the values are converted once on
// either route.
bool CqxAnalysisAddInBase2::GetLabelValue128(DWORD label, int64_t& first, int64_t& second, LONG stateOffset,
                                             DWORD line)
{
    CqxAnalysisSystemConnection2* host2 = Host2();
    if (!host2)
        return CqxAnalysisAddInBase::GetLabelValue128(label, first, second, stateOffset, line);
    ULONGLONG a = static_cast<ULONGLONG>(first);
    ULONGLONG b = static_cast<ULONGLONG>(second);
    bool ok = host2->GetLabelValue128(label, &a, &b, stateOffset, line);
    first = static_cast<int64_t>(a);
    second = static_cast<int64_t>(b);
    return ok;
}
// The cell is forgotten once on either route: the fallback returns from inside the macro after the
// base body has done it, and the keep step here runs only after a call on the second interface.
bool CqxAnalysisAddInBase2::SetLabelValue8(DWORD label, int8_t value, LONG stateOffset, DWORD line)
{
    QX_ROUTE_WRITE(CqxAnalysisAddInBase::SetLabelValue8(label, value, stateOffset, line),
                   SetLabelValue8(label, static_cast<BYTE>(value), stateOffset, line), QX_KEEP_NONE);
}
bool CqxAnalysisAddInBase2::SetLabelValue16(DWORD label, int16_t value, LONG stateOffset, DWORD line)
{
    QX_ROUTE_WRITE(CqxAnalysisAddInBase::SetLabelValue16(label, value, stateOffset, line),
                   SetLabelValue16(label, static_cast<WORD>(value), stateOffset, line), QX_KEEP_NONE);
}
// The keep step matters although this write goes through the second interface, because
// ReadLabelValue32 serves the same cell from the shared cache. Writing 5 here and then reading the
// cell unsigned in the same state has to give 5, not an earlier kept value.
bool CqxAnalysisAddInBase2::SetLabelValue32(DWORD label, int32_t value, LONG stateOffset, DWORD line)
{
    QX_ROUTE_WRITE(CqxAnalysisAddInBase::SetLabelValue32(label, value, stateOffset, line),
                   SetLabelValue32(label, static_cast<DWORD>(value), stateOffset, line), QX_KEEP_32(value));
}
bool CqxAnalysisAddInBase2::SetLabelValue64(DWORD label, int64_t value, LONG stateOffset, DWORD line)
{
    QX_ROUTE_WRITE(CqxAnalysisAddInBase::SetLabelValue64(label, value, stateOffset, line),
                   SetLabelValue64(label, static_cast<ULONGLONG>(value), stateOffset, line), QX_KEEP_NONE);
}
// The casts apply only to the second interface's call; the fallback receives the signed halves and
// converts them itself.
bool CqxAnalysisAddInBase2::SetLabelValue128(DWORD label, int64_t first, int64_t second, LONG stateOffset,
                                             DWORD line)
{
    QX_ROUTE_WRITE(CqxAnalysisAddInBase::SetLabelValue128(label, first, second, stateOffset, line),
                   SetLabelValue128(label, static_cast<ULONGLONG>(first), static_cast<ULONGLONG>(second),
                                    stateOffset, line),
                   QX_KEEP_NONE);
}
// Uses the plain route because a named value has no cell in the cache, so there is no step to run
// after the call.
bool CqxAnalysisAddInBase2::SetNamedValue64(const CString& name, int64_t value)
{
    QX_ROUTE(CqxAnalysisAddInBase::SetNamedValue64(name, value),
             SetNamedValue64(name, static_cast<ULONGLONG>(value)));
}
bool CqxAnalysisAddInBase2::SetNamedValue32(const CString& name, int32_t value)
{
    QX_ROUTE(CqxAnalysisAddInBase::SetNamedValue32(name, value),
             SetNamedValue32(name, static_cast<DWORD>(value)));
}
bool CqxAnalysisAddInBase2::GetNamedValue64(const CString& name, int64_t& value)
{
    QX_ROUTE_READ(ULONGLONG, CqxAnalysisAddInBase::GetNamedValue64(name, value),
                  GetNamedValue64(name, &local), value);
}
// Passes local by reference, as the wrapper's 32-bit getter expects, while the 64-bit getter above
// takes an address.
bool CqxAnalysisAddInBase2::GetNamedValue32(const CString& name, int32_t& value)
{
    QX_ROUTE_READ(DWORD, CqxAnalysisAddInBase::GetNamedValue32(name, value), GetNamedValue32(name, local),
                  value);
}

// The second interface alone offers this call, so there is no fallback: without it the result is
// false and the list is left unchanged. Method4, Method5 and Method6 follow the same pattern.
bool CqxAnalysisAddInBase2::GetStringList(std::vector<CString>& list)
{
    CqxAnalysisSystemConnection2* host2 = Host2();
    return host2 && host2->GetStringList(list);
}
bool CqxAnalysisAddInBase2::Method4(DWORD w1, DWORD w2)
{
    CqxAnalysisSystemConnection2* host2 = Host2();
    return host2 && host2->Method4(w1, w2);
}
// The output word is not written when the second interface is absent, because the && stops before
// the call; a caller should test the result first.
bool CqxAnalysisAddInBase2::Method5(DWORD w1, DWORD w2, DWORD w3, DWORD& word)
{
    CqxAnalysisSystemConnection2* host2 = Host2();
    return host2 && host2->Method5(w1, w2, w3, word);
}
bool CqxAnalysisAddInBase2::Method6(DWORD w1, DWORD w2, DWORD w3, DWORD w4)
{
    CqxAnalysisSystemConnection2* host2 = Host2();
    return host2 && host2->Method6(w1, w2, w3, w4);
}

#undef QX_ROUTE
#undef QX_ROUTE_WRITE
#undef QX_ROUTE_READ
#undef QX_KEEP_32
#undef QX_KEEP_NONE
#undef QX_FORWARD_READ
