#include "qxAnalysisOutputLine.h"

namespace
{

void AppendBlanks(CString& line, int32_t count)
{
    // One resize and a fill: the column fill runs for nearly every decoded word.
    const int32_t length = line.GetLength();
    WCHAR* text = line.GetBuffer(length + count);
    for (int32_t i = length; i < length + count; ++i)
        text[i] = u' ';
    line.ReleaseBuffer(length + count);
}

} // namespace

void qxSetOutputLength(CString& line, const int32_t& mode, const int32_t& n)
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

void qxAppendOutputDecimal(CString& line, const uint32_t& value)
{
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

void qxAppendOutputHex(CString& line, const uint32_t& value)
{
    static constexpr WCHAR kDigits[] = u"0123456789abcdef";
    WCHAR digits[10];
    int pos = 10;
    uint32_t rest = value;
    do
    {
        digits[--pos] = kDigits[rest & 0xF];
        rest >>= 4;
    } while (rest != 0);
    digits[--pos] = u'x';
    digits[--pos] = u'0';
    line.Append(digits + pos, 10 - pos);
}
