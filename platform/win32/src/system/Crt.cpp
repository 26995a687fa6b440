// C run-time helpers that the platform does not offer under their Windows names.
#include <tchar.h>
#include <vntext.h>
#include <cctype>
#include <type_traits>

// Wide text folds by Unicode, whatever the process locale, as the system's
// own comparisons do for all but a few special cases.
int _wcsnicmp(const wchar_t *a, const wchar_t *b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<std::make_unsigned_t<wchar_t>>(VnToLower(a[i]));
        const auto cb = static_cast<std::make_unsigned_t<wchar_t>>(VnToLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    return 0;
}

int _wcsicmp(const wchar_t *a, const wchar_t *b)
{
    return _wcsnicmp(a, b, static_cast<size_t>(-1));
}

int _strnicmp(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    return 0;
}

int _stricmp(const char *a, const char *b)
{
    return _strnicmp(a, b, static_cast<size_t>(-1));
}
