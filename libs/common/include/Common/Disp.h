// Values as the texts that settings files and presets store: enumerations by
// their fixed names (a table per enumeration, given by its owner), sizes as
// "(width, height)", texts as they are.
#pragma once

#include "CommonForward.h"

#include <afxstr.h>
#include <windef.h>

#include <cstddef>

namespace QCDisp {

// One name of an enumeration. A table may name a value twice: the first name
// is the one written, every name is read.
struct CName
{
    LONG value;
    LPCWSTR name;
};

// Finds the text among the names without regard to letter case; leaves the
// value alone and answers false when none matches.
bool DispStrToValue(LONG& value, LPCWSTR text, const CName* names, size_t count);
// The value's first name, or empty text for a value without one.
void DispValueToStr(CString& text, LONG value, const CName* names, size_t count);

// Every "(" and ")" is dropped and the text split at its first comma: the
// width before it, the height after it. Without a comma the width is 0 and
// the whole text is the height; nothing after the comma is height 0. Always
// true.
bool DispStrToValue(SIZE& value, LPCWSTR text);
void DispValueToStr(CString& text, const SIZE& value);

bool DispStrToValue(CString& value, LPCWSTR text);
void DispValueToStr(CString& text, const CString& value);

template <size_t N>
bool DispStrToValue(LONG& value, LPCWSTR text, const CName (&names)[N])
{
    return DispStrToValue(value, text, names, N);
}
template <size_t N>
void DispValueToStr(CString& text, LONG value, const CName (&names)[N])
{
    DispValueToStr(text, value, names, N);
}

} // namespace QCDisp
