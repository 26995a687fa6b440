// The program is built for wide characters: every _t name is the wide one.
#pragma once
#include "windef.h"
#include <cwchar>
#include <cwctype>
#include <cstdlib>

// Maps the generic text names onto the wide C library at preprocessing time, so calls take the
// standard functions' parameters; the case-insensitive comparisons go to functions declared at the
// end.
#define _tcslen wcslen
#define _tcscpy wcscpy
#define _tcsncpy wcsncpy
#define _tcscat wcscat
#define _tcsncat wcsncat
#define _tcscmp wcscmp
#define _tcsncmp wcsncmp
#define _tcschr wcschr
#define _tcsrchr wcsrchr
#define _tcsstr wcsstr
#define _tcstol wcstol
#define _tcstoul wcstoul
#define _tcstod wcstod
#define _tcsftime wcsftime
#define _tcstok wcstok
#define _istdigit iswdigit
#define _istspace iswspace
#define _istalpha iswalpha
#define _istalnum iswalnum
#define _istupper iswupper
#define _istlower iswlower
#define _totupper towupper
#define _totlower towlower
// Like _sntprintf, needs the buffer size in wide characters as second argument, because standard
// swprintf takes it there.
#define _stprintf swprintf
#define _sntprintf swprintf
#define _tprintf wprintf
#define _ftprintf fwprintf
#define _stscanf swscanf
// Parsing stops at the first non-digit: L"12ab" gives 12, and text without a leading number gives
// 0.
#define _ttoi(s) ((int)wcstol((s), nullptr, 10))
#define _ttol(s) (wcstol((s), nullptr, 10))
#define _tstof(s) (wcstod((s), nullptr))
#define _ttof(s) (wcstod((s), nullptr))
#define _tcsicmp _wcsicmp
#define _tcsnicmp _wcsnicmp

int _wcsicmp(const wchar_t *a, const wchar_t *b);
int _wcsnicmp(const wchar_t *a, const wchar_t *b, size_t n);
int _stricmp(const char *a, const char *b);
int _strnicmp(const char *a, const char *b, size_t n);
