// C run-time helpers that the platform does not offer under their Windows names.
#include <tchar.h>
#include <cctype>
#include <cwctype>

// Compares strings without regard to case, lowering one character of each side at a time and
// returning -1, 0 or 1. The forms without a length pass the largest size_t, so only a difference
// or the terminator ends their loop.
int _wcsnicmp(const wchar_t *a, const wchar_t *b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        wint_t ca = towlower(a[i]), cb = towlower(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
        // Both characters are equal here, so one test for zero covers both strings.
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
