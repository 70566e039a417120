#include "qxAnalysisEdits.h"

#include <platform/wcrt.h>

namespace
{
bool IsDigitOf(UINT ch, int radix)
{
    if (ch >= '0' && ch <= '9')
        return static_cast<int>(ch - '0') < radix;
    if (radix == 16)
        return (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
    return false;
}

// Everything else, control characters included, is dropped: so Ctrl+C, Ctrl+V and Ctrl+X do
// nothing in these controls.
void Filter(CEdit& edit, UINT ch, int radix)
{
    if (ch != VK_BACK && !IsDigitOf(ch, radix))
        return;
    edit.DefWindowProc(WM_CHAR, towupper(static_cast<WCHAR>(ch & 0xFFFF)), 0);
}
} // namespace

void CqxHexEdit::OnChar(UINT ch, UINT, UINT)
{
    Filter(*this, ch, 16);
}
void CqxBinEdit::OnChar(UINT ch, UINT, UINT)
{
    Filter(*this, ch, 2);
}
void CqxDecEdit::OnChar(UINT ch, UINT, UINT)
{
    Filter(*this, ch, 10);
}
