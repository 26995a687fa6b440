/*
 * Converts between four integers and their comma-separated text. Packing is a plain print;
 * unpacking looks for the commas first and reads a field only once its closing comma is found.
 */
#include "engine/formats/AudioFormatString.h"
#include "engine/base/EngineMath.h"

#include <cwchar>
#include <cwctype>

namespace QuarnAV {

namespace {

// Leading blanks, a sign and decimal digits, as _wtoi reads them; out-of-range
// values stop at the limits of 32 bits instead of wrapping.
LONG ReadDecimal(const wchar_t* text)
{
    while (*text && std::iswspace(wint_t(*text)))
        ++text;
    bool negative = false;
    if (*text == L'+' || *text == L'-')
        negative = *text++ == L'-';
    LONGLONG value = 0;
    for (; *text >= L'0' && *text <= L'9'; ++text) {
        value = value * 10 + (*text - L'0');
        // Capping after each digit keeps value * 10 within 64 bits. The cap is 2147483648, one
        // above the largest LONG, so that "-2147483648" still reads exactly.
        if (value > 0x80000000LL)
            value = 0x80000000LL;
    }
    return Detail::SaturateToInt32(negative ? -value : value);
}

} // namespace

CString PackAudioFormatString(LONG a, LONG b, LONG c, LONG d)
{
    // Four numbers of at most 11 characters, three commas and the terminator need 48.
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%d,%d,%d,%d", int(a), int(b), int(c), int(d));
    return CString(buffer);
}

void UnpackAudioFormatString(LPCWSTR text, LONG& a, LONG& b, LONG& c, LONG& d)
{
    a = b = c = d = 0;
    if (!text)
        return;
    const wchar_t* first = std::wcschr(text, L',');
    if (!first || first == text)
        return;
    a = ReadDecimal(text);
    const wchar_t* second = std::wcschr(first + 1, L',');
    if (!second)
        return;
    b = ReadDecimal(first + 1);
    // "1,2,3" ends here as 1, 2, 0, 0.
    const wchar_t* third = std::wcschr(second + 1, L',');
    if (!third)
        return;
    c = ReadDecimal(second + 1);
    d = ReadDecimal(third + 1);
}

} // namespace QuarnAV
