#include "qxAnalysisOutputLine.h"

namespace
{

void AppendBlanks(CString& line, int32_t count)
{
    // The column fill runs for nearly every decoded word and is short. Runs of a fixed length, then a
    // cut back: a copy of fixed length is a few moves, where one of varying length would be a call or
    // a string instruction.
    static constexpr WCHAR kBlanks[8] = {u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' '};
    const int32_t length = line.GetLength() + count;
    for (; count > 0; count -= 8)
        line.Append(kBlanks, 8);
    line.Truncate(length);
}

} // namespace

void qxSetOutputLengthAnyCase(CString& line, int32_t mode, int32_t n)
{
    const int32_t length = line.GetLength();
    if (mode == 0)
    {
        if (n <= 0)
            line.Empty();
        else if (length > n)
            line.Truncate(n);
        else
            AppendBlanks(line, n - length);
    }
    else if (mode == 1)
    {
        if (n > 0)
            AppendBlanks(line, n);
        else if (n < 0)
        {
            // -n written as a 64-bit value: n may be INT32_MIN.
            const int64_t remove = -static_cast<int64_t>(n);
            if (remove >= length)
                line.Empty();
            else
                line.Truncate(length - static_cast<int32_t>(remove));
        }
    }
}

void qxAppendOutputDecimal(CString& line, uint32_t value)
{
    // Register numbers and most fields are below 100: no loop for them.
    if (value < 10)
    {
        const WCHAR digit = static_cast<WCHAR>(u'0' + value);
        return line.Append(&digit, 1);
    }
    if (value < 100)
    {
        const WCHAR digits[2] = {static_cast<WCHAR>(u'0' + value / 10),
                                 static_cast<WCHAR>(u'0' + value % 10)};
        return line.Append(digits, 2);
    }
    WCHAR digits[11];
    int pos = 11;
    const bool negative = static_cast<int32_t>(value) < 0;
    // The magnitude in unsigned arithmetic, so 0x80000000 needs no special case.
    uint32_t magnitude = negative ? 0u - value : value;
    do
    {
        digits[--pos] = static_cast<WCHAR>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        line.AppendChar(u'-');
    line.Append(digits + pos, 11 - pos);
}

void qxAppendOutputHex(CString& line, uint32_t value)
{
    WCHAR digits[10];
    int pos = 10;
    uint32_t rest = value;
    do
    {
        digits[--pos] = qxHexDigit(rest);
        rest >>= 4;
    } while (rest != 0);
    digits[--pos] = u'x';
    digits[--pos] = u'0';
    line.Append(digits + pos, 10 - pos);
}
