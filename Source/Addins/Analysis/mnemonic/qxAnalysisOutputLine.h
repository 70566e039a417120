// The add-ins' output-line operations over their CString, shared so that both deliverables (and
// the decoder's tests and benchmark) build the line the same way and without formatting calls.
#pragma once

#include <platform/cstring.h>

#include <cstdint>

// The lower-case hexadecimal digit of the value's low four bits.
constexpr char16_t qxHexDigit(uint32_t value)
{
    return u"0123456789abcdef"[value & 0xF];
}

// Every case of qxSetOutputLength.
void qxSetOutputLengthAnyCase(CString& line, int32_t mode, int32_t n);

// Mode 0: exactly n characters (cut, or filled with blanks; nothing left when n <= 0).
// Mode 1: n > 0 appends n blanks, n < 0 removes the last -n characters. Any other mode: nothing.
inline void qxSetOutputLength(CString& line, int32_t mode, int32_t n)
{
    // The drivers start every line with a short fill: that case costs no call. A copy of fixed
    // length is a few moves, where one of varying length would be a call or a string instruction.
    static constexpr WCHAR kBlanks[8] = {u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' '};
    const int32_t length = line.GetLength();
    if (mode == 0 && n >= length && n - length <= 8)
    {
        line.Append(kBlanks, 8);
        line.Truncate(n);
        return;
    }
    qxSetOutputLengthAnyCase(line, mode, n);
}
// "%d" of the 32 bits read as signed.
void qxAppendOutputDecimal(CString& line, uint32_t value);
// "0x" and "%x": lower-case, no leading zeros.
void qxAppendOutputHex(CString& line, uint32_t value);
