/*
 * Converts values to display text and back, for named integers, sizes and strings. In the reading
 * direction only the lookup by name can fail on non-null text; sizes and strings accept whatever
 * they get.
 */
#include "Common/Disp.h"

#include <cwchar>
#include <cwctype>

namespace QCDisp {

namespace {

// Leading blanks and a sign, then digits up to the first other character; no
// digits read as 0.
LONG LeadingInteger(const CString& text)
{
    return LONG(std::wcstol(text.GetString(), nullptr, 10));
}

} // namespace

bool DispStrToValue(LONG& value, LPCWSTR text, const CName* names, size_t count)
{
    if (!text)
        return false;
    // Case is ignored and the first matching entry wins. Without a match the value stays
    // untouched.
    for (size_t i = 0; i < count; ++i)
        if (names[i].name && CString(names[i].name).CompareNoCase(text) == 0) {
            value = names[i].value;
            return true;
        }
    return false;
}

void DispValueToStr(CString& text, LONG value, const CName* names, size_t count)
{
    // Where several names share a value, the first in the table is shown; an unknown value gives
    // empty text.
    for (size_t i = 0; i < count; ++i)
        if (names[i].value == value) {
            text = names[i].name;
            return;
        }
    text.Empty();
}

bool DispStrToValue(SIZE& value, LPCWSTR text)
{
    CString plain(text ? text : L"");
    // Without the parentheses "(10, 20)" and "10,20" read alike; the blank after the comma is
    // skipped as leading space.
    plain.Remove(L'(');
    plain.Remove(L')');
    const int comma = plain.Find(L',');
    if (comma < 0) {
        // A lone number is the height: "12" gives cx 0 and cy 12.
        value.cx = 0;
        value.cy = LeadingInteger(plain);
    } else {
        value.cx = LeadingInteger(plain.Left(comma));
        value.cy = LeadingInteger(plain.Mid(comma + 1));
    }
    return true;
}

void DispValueToStr(CString& text, const SIZE& value)
{
    text.Format(L"(%ld, %ld)", long(value.cx), long(value.cy));
}

bool DispStrToValue(CString& value, LPCWSTR text)
{
    value = text ? text : L"";
    return true;
}

void DispValueToStr(CString& text, const CString& value)
{
    text = value;
}

} // namespace QCDisp
