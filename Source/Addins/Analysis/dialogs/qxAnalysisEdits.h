// Edit controls that let only the digits of one radix (and backspace) be typed. Text set by the
// page or pasted from the context menu is not filtered.
#pragma once

#include <platform/afxdlg.h>

// Hexadecimal: lower-case digits are shown upper case as they are typed.
class CqxHexEdit : public CEdit
{
public:
    CqxHexEdit() { ON_WM_CHAR(); }
    void OnChar(UINT ch, UINT repeat, UINT flags);
};

// The bit boxes of the address conversion tool: 0 and 1 only.
class CqxBinEdit : public CEdit
{
public:
    CqxBinEdit() { ON_WM_CHAR(); }
    void OnChar(UINT ch, UINT repeat, UINT flags);
};

class CqxDecEdit : public CEdit
{
public:
    CqxDecEdit() { ON_WM_CHAR(); }
    void OnChar(UINT ch, UINT repeat, UINT flags);
};
