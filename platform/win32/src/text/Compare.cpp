// String comparison and case: CompareString, the lstr functions and the
// Char functions.
#include "TextInternal.h"

#include <vntext.h>

#include <cstring>
#include <cwctype>
#include <vector>

namespace {

// Base letters of Latin-1 (0xC0-0xFF) and Latin Extended-A (0x100-0x17F);
// '*' marks ligatures, which expand, and characters that are their own base.
constexpr char kLatin1Base[] = "AAAAAA*CEEEEIIIIDNOOOOO*OUUUUY**aaaaaa*ceeeeiiiidnooooo*ouuuuy*y";
constexpr char kLatinExtABase[] = "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi**JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo**"
                                  "RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// 64 and 128 letters plus the terminator. BaseLetter indexes by c - 0xC0 and c - 0x100 without a
// further check, so a letter lost from either string must stop the build.
static_assert(sizeof kLatin1Base == 65 && sizeof kLatinExtABase == 129);

// The case of the ligature is kept in its expansion. The strings hold plain ASCII letters, none of
// which expands again, which ends the recursion in AddWeights after one level.
const wchar_t *Expansion(wchar_t c)
{
    switch (c) {
    case 0xC6: return L"AE";
    case 0xE6: return L"ae";
    case 0xDF: return L"ss";
    case 0x152: return L"OE";
    case 0x153: return L"oe";
    case 0x132: return L"IJ";
    case 0x133: return L"ij";
    default: return nullptr;
    }
}

// É (0xC9) is index 9 of the first table and gives E. A '*' or a character outside both ranges
// comes back unchanged.
wchar_t BaseLetter(wchar_t c)
{
    char base = 0;
    if (c >= 0xC0 && c <= 0xFF)
        base = kLatin1Base[c - 0xC0];
    else if (c >= 0x100 && c <= 0x17F)
        base = kLatinExtABase[c - 0x100];
    return (base && base != '*') ? static_cast<wchar_t>(base) : c;
}

// The order of the values is the sort order: CompareLevel compares the class before the primary
// weight, so "_" comes before "1" and "1" before "a".
enum Class : uint8_t { Ignorable, Symbol, Digit, Letter };

// One sortable element of a string, compared level by level. The primary weight is the digit's
// value, the lower-case base letter, or the character itself for the other classes.
struct Weight {
    Class cls;
    uint32_t primary;
    uint32_t secondary;  // which accent, 0 for none
    uint8_t tertiary;    // 1 for upper case
    // Index in the source string, used to order ignorable characters; both letters of a ligature
    // share one.
    uint32_t position;
};

bool IsAlpha(wchar_t c)
{
    locale_t l = vn::text::UnicodeLocale();
    return l ? iswalpha_l(static_cast<wint_t>(c), l) : iswalpha(static_cast<wint_t>(c));
}

bool IsUpper(wchar_t c)
{
    return VnToLower(c) != c;
}

// Appends the weights of one character: none if symbols are ignored and it is one, two for a
// ligature, else one. É gets primary e, secondary é and tertiary 1; plain e gets primary e and
// zeros, so the two differ only below the primary level.
void AddWeights(wchar_t c, DWORD flags, uint32_t position, std::vector<Weight> &out)
{
    if (const wchar_t *expansion = Expansion(c)) {
        for (; *expansion; ++expansion)
            AddWeights(*expansion, flags, position, out);
        return;
    }
    Weight w { Symbol, static_cast<uint32_t>(c), 0, 0, position };
    // Hyphen, apostrophe and soft hyphen count as ignorable in a word sort, which keeps "co-op"
    // next to "coop". With SORT_STRINGSORT they stay ordinary symbols.
    if ((c == L'-' || c == L'\'' || c == 0xAD) && !(flags & SORT_STRINGSORT)) {
        w.cls = Ignorable;
    } else if (c >= L'0' && c <= L'9') {
        w.cls = Digit;
        w.primary = static_cast<uint32_t>(c - L'0');
    } else if (IsAlpha(c)) {
        w.cls = Letter;
        wchar_t lower = VnToLower(c);
        wchar_t base = VnToLower(BaseLetter(c));
        w.primary = static_cast<uint32_t>(base);
        // The accent weight is the accented letter in lower case, so É and é share it and case is
        // left to the tertiary weight.
        w.secondary = base == lower ? 0 : static_cast<uint32_t>(lower);
        w.tertiary = IsUpper(c) ? 1 : 0;
    }
    if ((flags & NORM_IGNORESYMBOLS) && (w.cls == Symbol || w.cls == Ignorable))
        return;
    out.push_back(w);
}

std::vector<Weight> Weigh(const wchar_t *s, size_t n, DWORD flags)
{
    std::vector<Weight> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
        AddWeights(s[i], flags, static_cast<uint32_t>(i), out);
    return out;
}

// Walks both lists side by side, seeing just the ignorable elements or just the others, and
// returns the sign of the first difference in key.
template <class Key>
int CompareLevel(const std::vector<Weight> &a, const std::vector<Weight> &b, bool ignorables, Key key)
{
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && (a[i].cls == Ignorable) != ignorables)
            ++i;
        while (j < b.size() && (b[j].cls == Ignorable) != ignorables)
            ++j;
        // If one list runs out first it sorts first: -1 when only a has ended, 1 when only b has,
        // 0 when both have.
        if (i == a.size() || j == b.size())
            return (i == a.size() ? 0 : 1) - (j == b.size() ? 0 : 1);
        auto ka = key(a[i]), kb = key(b[j]);
        if (ka != kb)
            return ka < kb ? -1 : 1;
        ++i;
        ++j;
    }
}

// A later level counts only if the whole strings tie on the earlier ones. "résumé" sorts before
// "resumf" because e and f differ at the primary level, whatever the accents say. At the case
// level lower case comes first, as 0 is less than 1.
int Compare(const wchar_t *s1, size_t n1, const wchar_t *s2, size_t n2, DWORD flags)
{
    auto a = Weigh(s1, n1, flags);
    auto b = Weigh(s2, n2, flags);
    if (int r = CompareLevel(a, b, false, [](const Weight &w) { return std::make_pair(w.cls, w.primary); }))
        return r;
    if (!(flags & NORM_IGNORENONSPACE))
        if (int r = CompareLevel(a, b, false, [](const Weight &w) { return w.secondary; }))
            return r;
    if (!(flags & (NORM_IGNORECASE | LINGUISTIC_IGNORECASE)))
        if (int r = CompareLevel(a, b, false, [](const Weight &w) { return w.tertiary; }))
            return r;
    // Last comes the ignorable level, whatever the case and accent flags: "co-op" ties with "coop"
    // until here, then sorts after it because it still has a hyphen.
    return CompareLevel(a, b, true, [](const Weight &w) { return std::make_pair(w.position, w.primary); });
}

} // namespace

int CompareStringW(LCID, DWORD dwCmpFlags, PCWSTR lpString1, int cchCount1, PCWSTR lpString2, int cchCount2)
{
    const DWORD known = NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS | NORM_IGNOREKANATYPE |
                        NORM_IGNOREWIDTH | LINGUISTIC_IGNORECASE | SORT_STRINGSORT;
    if (!lpString1 || !lpString2 || cchCount1 < -1 || cchCount2 < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (dwCmpFlags & ~known) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // A count of -1 means the string is terminated; 0 is valid and compares as an empty string.
    size_t n1 = cchCount1 == -1 ? wcslen(lpString1) : static_cast<size_t>(cchCount1);
    size_t n2 = cchCount2 == -1 ? wcslen(lpString2) : static_cast<size_t>(cchCount2);
    // Shifts -1, 0 and 1 to 1, 2 and 3, which leaves 0 free to mean failure.
    return Compare(lpString1, n1, lpString2, n2, dwCmpFlags) + 2;
}

int lstrlenW(LPCWSTR lpString)
{
    return lpString ? static_cast<int>(wcslen(lpString)) : 0;
}

int lstrlenA(LPCSTR lpString)
{
    return lpString ? static_cast<int>(strlen(lpString)) : 0;
}

// No length is checked, so the target must have room for the text and its terminator.
LPWSTR lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2)
{
    if (!lpString1 || !lpString2)
        return nullptr;
    return wcscpy(lpString1, lpString2);
}

// Copies at most iMaxLength - 1 characters and then terminates: with 4, "hello" becomes "hel".
// With a limit of 0 or less nothing is written, not even the terminator.
LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength)
{
    if (!lpString1 || !lpString2 || iMaxLength <= 0)
        return lpString1;
    int i = 0;
    for (; i < iMaxLength - 1 && lpString2[i]; ++i)
        lpString1[i] = lpString2[i];
    lpString1[i] = 0;
    return lpString1;
}

LPWSTR lstrcatW(LPWSTR lpString1, LPCWSTR lpString2)
{
    if (!lpString1 || !lpString2)
        return nullptr;
    return wcscat(lpString1, lpString2);
}

// A null string sorts before a non-null one, even an empty one, and two nulls are equal. Flags of
// 0 select the word sort, so "a" comes before "B", unlike in code point order.
int lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2)
{
    if (!lpString1 || !lpString2)
        return (lpString1 ? 1 : 0) - (lpString2 ? 1 : 0);
    return Compare(lpString1, wcslen(lpString1), lpString2, wcslen(lpString2), 0);
}

int lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2)
{
    if (!lpString1 || !lpString2)
        return (lpString1 ? 1 : 0) - (lpString2 ? 1 : 0);
    return Compare(lpString1, wcslen(lpString1), lpString2, wcslen(lpString2), NORM_IGNORECASE);
}

LPWSTR CharUpperW(LPWSTR lpsz)
{
    if (!lpsz)
        return nullptr;
    // A pointer whose value fits in 16 bits is not an address but a single character; it is mapped
    // and handed back in the pointer itself and must not be dereferenced.
    if (IS_INTRESOURCE(lpsz))
        return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(VnToUpper(static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(lpsz)))));
    for (LPWSTR p = lpsz; *p; ++p)
        *p = VnToUpper(*p);
    return lpsz;
}

LPWSTR CharLowerW(LPWSTR lpsz)
{
    if (!lpsz)
        return nullptr;
    if (IS_INTRESOURCE(lpsz))
        return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(VnToLower(static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(lpsz)))));
    for (LPWSTR p = lpsz; *p; ++p)
        *p = VnToLower(*p);
    return lpsz;
}

// Works by count alone: embedded null characters do not stop it, and cchLength characters must be
// readable and writable.
DWORD CharUpperBuffW(LPWSTR lpsz, DWORD cchLength)
{
    if (!lpsz)
        return 0;
    for (DWORD i = 0; i < cchLength; ++i)
        lpsz[i] = VnToUpper(lpsz[i]);
    return cchLength;
}

DWORD CharLowerBuffW(LPWSTR lpsz, DWORD cchLength)
{
    if (!lpsz)
        return 0;
    for (DWORD i = 0; i < cchLength; ++i)
        lpsz[i] = VnToLower(lpsz[i]);
    return cchLength;
}

// Stays on the terminator, so a loop of calls cannot run past the end of the string.
LPWSTR CharNextW(LPCWSTR lpsz)
{
    return const_cast<LPWSTR>(*lpsz ? lpsz + 1 : lpsz);
}

// Stops at lpszStart in the same way.
LPWSTR CharPrevW(LPCWSTR lpszStart, LPCWSTR lpszCurrent)
{
    return const_cast<LPWSTR>(lpszCurrent > lpszStart ? lpszCurrent - 1 : lpszStart);
}

BOOL IsCharAlphaW(WCHAR ch)
{
    return IsAlpha(ch);
}

BOOL IsCharAlphaNumericW(WCHAR ch)
{
    locale_t l = vn::text::UnicodeLocale();
    return l ? iswalnum_l(static_cast<wint_t>(ch), l) != 0 : iswalnum(static_cast<wint_t>(ch)) != 0;
}

// A character without case equals both its mappings, so it is neither upper nor lower here.
BOOL IsCharUpperW(WCHAR ch)
{
    return VnToLower(ch) != ch;
}

BOOL IsCharLowerW(WCHAR ch)
{
    return VnToUpper(ch) != ch;
}
