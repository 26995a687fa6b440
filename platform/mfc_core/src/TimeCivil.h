// What the time classes share beyond the calendar of vncalendar.h. Private to
// the library.
#pragma once
#include <vncalendar.h>
#include <windef.h>
#include <ctime>
#include <string>

namespace AfxTime {

inline constexpr LONGLONG kSecondsPerDay = 86400;

// Floor division, for splitting negative second counts into days.
constexpr LONGLONG FloorDiv(LONGLONG a, LONGLONG b) noexcept { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Fills every field of a struct tm from seconds since 1970 in UTC.
void TmFromUnixSeconds(LONGLONG seconds, struct tm &out) noexcept;

// The run time's strftime codes rewritten for this C library: the '#' flag
// (no leading zeros, long date forms) and %c as short date and time.
std::wstring TranslateStrftimeFormat(const wchar_t *pszFormat);
// wcsftime into a string of any length; empty for an empty result.
std::wstring FormatTm(const wchar_t *pszFormat, const struct tm &t);

// %D, %H, %M, %S (%#H... unpadded) and %% of a span; shared by both span classes.
std::wstring FormatTimeSpan(const wchar_t *pszFormat, LONGLONG days, LONG hours, LONG minutes, LONG seconds);

}  // namespace AfxTime
