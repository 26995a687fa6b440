// The printf forms of the original run time, for CString::Format and
// FormatMessage. Internal to the library.
#pragma once
#include <cstdarg>
#include <string>

namespace mfcimpl {

// printf with the Windows meanings: in wide text %s and %c are wide and %S
// and %C 8-bit (the other way round in 8-bit text); %hs/%hc are 8-bit and
// %ls/%lc/%ws wide in both; 'l' is 32 bits; I64, I32 and I (pointer size)
// prefixes; %p is the pointer's hex digits in upper case. Numbers always use
// the "C" locale.
template <typename T> std::basic_string<T> FormatPrintf(const T *pszFormat, va_list args);

// FormatMessage inserts: %1 ... %99, each with an optional !printf-form!
// (default !s!), and the escapes %0 (stop), %n (line break), %t, %r, %%,
// "% ", %. and %!.
template <typename T> std::basic_string<T> FormatInserts(const T *pszFormat, va_list args);

} // namespace mfcimpl
