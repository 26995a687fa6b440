// Times of day written by the locale's pictures. Kept out of windows.h, as
// few callers want it: include it where a time is written.
#pragma once

#include "windef.h"

// A time of day by a picture: h, hh (12-hour), H, HH, m, mm, s, ss, t, tt
// (the first letter or the whole of "AM"/"PM") and text in single quotes
// ('' for a quote); other characters stand as they are. Without a picture
// the locale's form, HH:mm:ss. The characters written with the terminator,
// the size needed when cchTime is 0, or 0 (ERROR_INSUFFICIENT_BUFFER,
// ERROR_INVALID_PARAMETER for a time out of range).
#define TIME_NOMINUTESORSECONDS 0x00000001
#define TIME_NOSECONDS 0x00000002
#define TIME_NOTIMEMARKER 0x00000004
#define TIME_FORCE24HOURFORMAT 0x00000008
int GetTimeFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME *lpTime, LPCWSTR lpFormat, LPWSTR lpTimeStr,
                   int cchTime);
#define GetTimeFormat GetTimeFormatW
