// The COM interfaces between the logic-analyzer host and an analysis add-in.
// IqxAnalysisAddIn and IqxAnalysisAddIn2: the host calls the add-in.
// IqxAnalysisSystem and IqxAnalysisSystem2: the add-in calls the host. Every host method writes
// its 32-bit result (non-zero for success) through its first argument.
#pragma once

#include <platform/oleauto.h>
#include <platform/unknwn.h>

// {AF5BBFD1-D019-11D3-9978-00A0CC28EB69}
inline constexpr IID IID_IqxAnalysisAddIn = {
    0xAF5BBFD1, 0xD019, 0x11D3, {0x99, 0x78, 0x00, 0xA0, 0xCC, 0x28, 0xEB, 0x69}};
// {12070647-3D98-4773-BD30-D4923D947CD7}
inline constexpr IID IID_IqxAnalysisAddIn2 = {
    0x12070647, 0x3D98, 0x4773, {0xBD, 0x30, 0xD4, 0x92, 0x3D, 0x94, 0x7C, 0xD7}};
// {914598F1-D42F-11D3-9978-00A0CC28EB69}
inline constexpr IID IID_IqxAnalysisSystem = {
    0x914598F1, 0xD42F, 0x11D3, {0x99, 0x78, 0x00, 0xA0, 0xCC, 0x28, 0xEB, 0x69}};
// {9341A471-C1B5-45FA-8EB0-E29C3DF38CA0}
inline constexpr IID IID_IqxAnalysisSystem2 = {
    0x9341A471, 0xC1B5, 0x45FA, {0x8E, 0xB0, 0xE2, 0x9C, 0x3D, 0xF3, 0x8C, 0xA0}};

// {E2CF0050-A395-4F97-A7D0-C92DBD01B867}
inline constexpr CLSID CLSID_MemoryBusInverseAssembler = {
    0xE2CF0050, 0xA395, 0x4F97, {0xA7, 0xD0, 0xC9, 0x2D, 0xBD, 0x01, 0xB8, 0x67}};
// {B9F7C1AB-1FA3-498E-A16B-052FDC35A946}
inline constexpr CLSID CLSID_LocalBusInverseAssembler = {
    0xB9F7C1AB, 0x1FA3, 0x498E, {0xA1, 0x6B, 0x05, 0x2F, 0xDC, 0x35, 0xA9, 0x46}};

// The host calls these through the vtable, so the declaration order is the contract: IUnknown
// fills slots 0 to 2 and Connect is slot 3. Moving, inserting or retyping an entry would make a
// host built to this layout call the wrong method. CqxAnalysisSystemConnection implements it and
// reports an add-in's refusal through result, while the HRESULT stays S_OK.
struct IqxAnalysisAddIn : public IUnknown
{
    // The implementation asks host for IID_IqxAnalysisSystem and returns E_FAIL when host is null
    // or does not offer it. S_OK with a zero result means the link stands, but no add-in was
    // created or its OnConnect returned false.
    STDMETHOD(Connect)(LONG* result, IUnknown* host) = 0;
    STDMETHOD(ShowProperties)() = 0;
    STDMETHOD(DecodeState)() = 0;
    // Repeating this call does no harm: the first one clears the stored add-in and host pointers,
    // and later ones find nothing to give back.
    STDMETHOD(Disconnect)() = 0;
    STDMETHOD(OnMenuCommand)(DWORD menuHandle) = 0;
    // The implementation frees name after copying it, so the caller must not use or free the
    // string afterwards. The same holds for the string inputs of IqxAnalysisAddIn2.
    STDMETHOD(SetInstanceName)(BSTR name) = 0;
    // Writes 0 when no add-in is connected. The implementation accepts a null result and then
    // skips the write.
    STDMETHOD(SaveSetup)(LONG* result) = 0;
    // Takes the place of Connect rather than following it: the add-in gets RestoreSetup instead of
    // OnConnect. Calling it on a connected object first drops the existing add-in and host links.
    STDMETHOD(ConnectAndRestore)(LONG* result, IUnknown* host) = 0;

protected:
    // Protected and not virtual, so that code holding an interface pointer cannot delete through
    // it. Lifetime goes through Release alone.
    ~IqxAnalysisAddIn() = default;
};

// Derives from IUnknown and not from IqxAnalysisAddIn, so its own slots start again at 3. The host
// gets it by QueryInterface on the same object, and both interfaces share one reference count.
struct IqxAnalysisAddIn2 : public IUnknown
{
    STDMETHOD(SetProperties)(LONG* result, BSTR xml) = 0;
    STDMETHOD(ProcessRequest)(LONG* result, BSTR first, BSTR second) = 0;
    // The implementation fills answer even when result is 0, so the caller has a string to free in
    // both cases.
    STDMETHOD(Query)(LONG* result, BSTR queryName, BSTR* answer) = 0;

protected:
    ~IqxAnalysisAddIn2() = default;
};

// The number after each method is its vtable slot, counted from 3 because IUnknown takes 0 to 2.
// The slots run to 51 without a gap, so a method whose meaning is unclear must still stay in
// place: removing one shifts all that follow it.
struct IqxAnalysisSystem : public IUnknown
{
    STDMETHOD(Method3)(LONG* result, DWORD* word) = 0;                             // 3
    // A successful call may leave name null; the wrapper then takes currentName as the answer.
    STDMETHOD(GetInstanceName)(LONG* result, BSTR currentName, BSTR* name) = 0;    // 4
    STDMETHOD(SetConnectFlag)(LONG* result, BYTE flag) = 0;                        // 5
    STDMETHOD(CreateMenuItem)(LONG* result, BSTR itemText, DWORD* menuHandle) = 0; // 6
    STDMETHOD(Method7)(LONG* result, BSTR text) = 0;                               // 7
    // boolean goes both ways: the wrapper sends 1 or 0 in it and reads back only the value 1 as
    // true.
    STDMETHOD(AttachLabel)
    (LONG* result, BSTR labelName, BYTE flag, DWORD* label, DWORD* word, DWORD* channels,
     LONG* boolean) = 0; // 8
    STDMETHOD(CreateLabel)
    (LONG* result, BSTR labelName, DWORD kind, BSTR text, BYTE flag, DWORD code, DWORD word1, DWORD word2,
     DWORD* label) = 0; // 9
    // The wrapper frees the string returned in text, whether or not the call succeeded.
    STDMETHOD(Method10)
    (LONG* result, DWORD label, ULONGLONG w1, ULONGLONG w2, ULONGLONG w3, ULONGLONG w4,
     BSTR* text) = 0; // 10
    STDMETHOD(AddLabelSymbol)
    (LONG* result, DWORD label, BSTR symbolName, DWORD word, ULONGLONG w1, ULONGLONG w2, ULONGLONG w3,
     ULONGLONG w4) = 0; // 11
    STDMETHOD(Method12)
    (LONG* result, DWORD label, BSTR symbolName, DWORD word, ULONGLONG w1, ULONGLONG w2, ULONGLONG w3,
     ULONGLONG w4) = 0;                                                  // 12
    STDMETHOD(ReleaseLabel)(LONG* result, DWORD label) = 0;              // 13
    STDMETHOD(Method14)(LONG* result, DWORD w1, DWORD w2, DWORD w3) = 0; // 14
    // 128 bits do not fit one ULONGLONG, so the value crosses as two. In this whole family
    // stateOffset is signed and may be negative, while line is unsigned.
    STDMETHOD(GetLabelValue128)
    (LONG* result, DWORD label, ULONGLONG* first, ULONGLONG* second, LONG stateOffset,
     DWORD line) = 0; // 15
    STDMETHOD(GetLabelValue64)
    (LONG* result, DWORD label, ULONGLONG* value, LONG stateOffset, DWORD line) = 0; // 16
    STDMETHOD(GetLabelValue32)
    (LONG* result, DWORD label, DWORD* value, LONG stateOffset, DWORD line) = 0; // 17
    STDMETHOD(GetLabelValue16)
    (LONG* result, DWORD label, WORD* value, LONG stateOffset, DWORD line) = 0;                          // 18
    STDMETHOD(GetLabelValue8)(LONG* result, DWORD label, BYTE* value, LONG stateOffset, DWORD line) = 0; // 19
    STDMETHOD(SetLabelValue128)
    (LONG* result, DWORD label, ULONGLONG first, ULONGLONG second, LONG stateOffset,
     DWORD line) = 0; // 20
    STDMETHOD(SetLabelValue64)
    (LONG* result, DWORD label, ULONGLONG value, LONG stateOffset, DWORD line) = 0; // 21
    STDMETHOD(SetLabelValue32)
    (LONG* result, DWORD label, DWORD value, LONG stateOffset, DWORD line) = 0;                          // 22
    STDMETHOD(SetLabelValue16)(LONG* result, DWORD label, WORD value, LONG stateOffset, DWORD line) = 0; // 23
    STDMETHOD(SetLabelValue8)(LONG* result, DWORD label, BYTE value, LONG stateOffset, DWORD line) = 0;  // 24
    STDMETHOD(SetLabelText)(LONG* result, DWORD label, BSTR text, DWORD line) = 0;                       // 25
    STDMETHOD(Method26)
    (LONG* result, DWORD w1, BYTE b1, BYTE b2, BYTE b3, BYTE b4, BYTE b5, DWORD w2, BYTE b6, DWORD w3,
     BYTE b7, DWORD w4, DWORD w5) = 0;                                                           // 26
    STDMETHOD(Method27)(LONG* result, DWORD label, BYTE flag, LONG stateOffset, DWORD line) = 0; // 27
    STDMETHOD(Method28)(LONG* result, DWORD label, BYTE flag, LONG stateOffset, DWORD line) = 0; // 28
    STDMETHOD(Method29)(LONG* result, DWORD label, BYTE flag, LONG stateOffset, DWORD line) = 0; // 29
    STDMETHOD(SetLabelValueValid)
    (LONG* result, DWORD label, BYTE valid, LONG stateOffset, DWORD line) = 0;                    // 30
    // Takes a full DWORD where its neighbours take a BYTE flag, so the declarations cannot be
    // swapped even though the other parameters match.
    STDMETHOD(Method31)(LONG* result, DWORD label, DWORD word, LONG stateOffset, DWORD line) = 0; // 31
    STDMETHOD(SetLabelValueWidth)
    (LONG* result, DWORD label, DWORD width, LONG stateOffset, DWORD line) = 0;                    // 32
    STDMETHOD(Method33)(LONG* result, DWORD label, BYTE flag, LONG stateOffset, DWORD line) = 0;   // 33
    STDMETHOD(AddLine)(LONG* result) = 0;                                                          // 34
    STDMETHOD(Method35)(LONG* result, DWORD w1, DWORD w2) = 0;                                     // 35
    STDMETHOD(Method36)(LONG* result, DWORD w1, DWORD w2) = 0;                                     // 36
    STDMETHOD(NotifySetupChanged)(LONG* result) = 0;                                               // 37
    STDMETHOD(ReportMessage)(LONG* result, DWORD kind, DWORD word, BSTR text) = 0;                 // 38
    STDMETHOD(BeginProgress)(LONG* result, BSTR text, LONG minimum, LONG maximum, DWORD word) = 0; // 39
    STDMETHOD(SetProgress)(LONG* result, LONG position) = 0;                                       // 40
    STDMETHOD(EndProgress)(LONG* result) = 0;                                                      // 41
    STDMETHOD(SetNamedString)(LONG* result, BSTR name, BSTR value) = 0;                            // 42
    STDMETHOD(SetNamedValue32)(LONG* result, BSTR name, DWORD value) = 0;                          // 43
    STDMETHOD(SetNamedValue64)(LONG* result, BSTR name, ULONGLONG value) = 0;                      // 44
    // Takes a BYTE, while GetNamedBool writes a LONG. A reader must therefore supply four bytes,
    // not a one-byte bool.
    STDMETHOD(SetNamedBool)(LONG* result, BSTR name, BYTE value) = 0;                              // 45
    // The string returned in value belongs to the caller, who frees it with SysFreeString.
    STDMETHOD(GetNamedString)(LONG* result, BSTR name, BSTR* value) = 0;                           // 46
    STDMETHOD(GetNamedValue32)(LONG* result, BSTR name, DWORD* value) = 0;                         // 47
    STDMETHOD(GetNamedValue64)(LONG* result, BSTR name, ULONGLONG* value) = 0;                     // 48
    STDMETHOD(GetNamedBool)(LONG* result, BSTR name, LONG* value) = 0;                             // 49
    STDMETHOD(SetConnectOption)(LONG* result, DWORD word) = 0;                                     // 50
    STDMETHOD(Method51)(LONG* result, BSTR text) = 0;                                              // 51

protected:
    ~IqxAnalysisSystem() = default;
};

// Repeats many method names of IqxAnalysisSystem at other slots: GetLabelValue128 is slot 15 there
// and 7 here. A pointer to one interface must never be cast to the other; only QueryInterface
// gives the right one. A host may lack this interface, and a connect still succeeds without it.
struct IqxAnalysisSystem2 : public IUnknown
{
    // The list comes as one string in which a newline ends each entry.
    STDMETHOD(GetStringList)(LONG* result, BSTR* text) = 0;                          // 3
    // There are two answers here: result tells whether the call worked, and value carries the
    // outcome. The wrapper returns true only if both are good.
    STDMETHOD(Method4)(LONG* result, DWORD w1, DWORD w2, DWORD* value) = 0;          // 4
    // The wrapper puts the caller's current value in word before the call, so a host that writes
    // nothing leaves it unchanged.
    STDMETHOD(Method5)(LONG* result, DWORD w1, DWORD w2, DWORD w3, DWORD* word) = 0; // 5
    STDMETHOD(Method6)(LONG* result, DWORD w1, DWORD w2, DWORD w3, DWORD w4) = 0;    // 6
    STDMETHOD(GetLabelValue128)
    (LONG* result, DWORD label, ULONGLONG* first, ULONGLONG* second, LONG stateOffset,
     DWORD line) = 0; // 7
    STDMETHOD(GetLabelValue64)
    (LONG* result, DWORD label, ULONGLONG* value, LONG stateOffset, DWORD line) = 0; // 8
    STDMETHOD(GetLabelValue32)
    (LONG* result, DWORD label, DWORD* value, LONG stateOffset, DWORD line) = 0; // 9
    STDMETHOD(GetLabelValue16)
    (LONG* result, DWORD label, WORD* value, LONG stateOffset, DWORD line) = 0;                          // 10
    STDMETHOD(GetLabelValue8)(LONG* result, DWORD label, BYTE* value, LONG stateOffset, DWORD line) = 0; // 11
    STDMETHOD(SetLabelValue128)
    (LONG* result, DWORD label, ULONGLONG first, ULONGLONG second, LONG stateOffset,
     DWORD line) = 0; // 12
    STDMETHOD(SetLabelValue64)
    (LONG* result, DWORD label, ULONGLONG value, LONG stateOffset, DWORD line) = 0; // 13
    STDMETHOD(SetLabelValue32)
    (LONG* result, DWORD label, DWORD value, LONG stateOffset, DWORD line) = 0;                          // 14
    STDMETHOD(SetLabelValue16)(LONG* result, DWORD label, WORD value, LONG stateOffset, DWORD line) = 0; // 15
    STDMETHOD(SetLabelValue8)(LONG* result, DWORD label, BYTE value, LONG stateOffset, DWORD line) = 0;  // 16
    // Same parameters as slot 43 of IqxAnalysisSystem, but reached through this interface, so it
    // needs a host that offers it.
    STDMETHOD(SetNamedValue32)(LONG* result, BSTR name, DWORD value) = 0;                                // 17
    STDMETHOD(SetNamedValue64)(LONG* result, BSTR name, ULONGLONG value) = 0;                            // 18
    STDMETHOD(GetNamedValue32)(LONG* result, BSTR name, DWORD* value) = 0;                               // 19
    STDMETHOD(GetNamedValue64)(LONG* result, BSTR name, ULONGLONG* value) = 0;                           // 20

protected:
    ~IqxAnalysisSystem2() = default;
};
