// Locale identifiers from the POSIX locale settings, and the few locale
// values the program asks for.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One row for a language and country. Text members are static literals, so callers may keep
// pointers to them.
struct LocaleInfo {
    const char *language;  // ISO 639
    const char *country;   // ISO 3166, "" for the language's default
    LCID lcid;
    const wchar_t *englishName;
    wchar_t decimal;
    wchar_t thousands;
    // Held as text because GetLocaleInfoW returns it so; the number is parsed from it on request.
    const wchar_t *oemCodePage;
};

constexpr wchar_t kNbsp = 0xA0;

// Row order matters. The first row is the default for the whole module, FromLcid takes the first
// row that matches, and a language needs a row with an empty country to serve countries not
// listed. "nb" and "no" share 0x0414, so that identifier finds "nb".
constexpr LocaleInfo kLocales[] = {
    { "en", "US", 0x0409, L"English", L'.', L',', L"437" },
    { "en", "GB", 0x0809, L"English", L'.', L',', L"850" },
    { "en", "AU", 0x0C09, L"English", L'.', L',', L"850" },
    { "en", "CA", 0x1009, L"English", L'.', L',', L"850" },
    { "en", "NZ", 0x1409, L"English", L'.', L',', L"850" },
    { "en", "IE", 0x1809, L"English", L'.', L',', L"850" },
    { "en", "", 0x0409, L"English", L'.', L',', L"437" },
    { "de", "CH", 0x0807, L"German", L'.', L'\'', L"850" },
    { "de", "AT", 0x0C07, L"German", L',', L'.', L"850" },
    { "de", "", 0x0407, L"German", L',', L'.', L"850" },
    { "fr", "BE", 0x080C, L"French", L',', L'.', L"850" },
    { "fr", "CA", 0x0C0C, L"French", L',', kNbsp, L"850" },
    { "fr", "CH", 0x100C, L"French", L'.', L'\'', L"850" },
    { "fr", "", 0x040C, L"French", L',', kNbsp, L"850" },
    { "es", "MX", 0x080A, L"Spanish", L'.', L',', L"850" },
    { "es", "", 0x0C0A, L"Spanish", L',', L'.', L"850" },
    { "it", "CH", 0x0810, L"Italian", L'.', L'\'', L"850" },
    { "it", "", 0x0410, L"Italian", L',', L'.', L"850" },
    { "nl", "BE", 0x0813, L"Dutch", L',', L'.', L"850" },
    { "nl", "", 0x0413, L"Dutch", L',', L'.', L"850" },
    { "pt", "BR", 0x0416, L"Portuguese", L',', L'.', L"850" },
    { "pt", "", 0x0816, L"Portuguese", L',', L'.', L"850" },
    { "sv", "", 0x041D, L"Swedish", L',', kNbsp, L"850" },
    { "da", "", 0x0406, L"Danish", L',', L'.', L"850" },
    { "nb", "", 0x0414, L"Norwegian", L',', kNbsp, L"850" },
    { "no", "", 0x0414, L"Norwegian", L',', kNbsp, L"850" },
    { "nn", "", 0x0814, L"Norwegian", L',', kNbsp, L"850" },
    { "fi", "", 0x040B, L"Finnish", L',', kNbsp, L"850" },
    { "pl", "", 0x0415, L"Polish", L',', kNbsp, L"852" },
    { "cs", "", 0x0405, L"Czech", L',', kNbsp, L"852" },
    { "hu", "", 0x040E, L"Hungarian", L',', kNbsp, L"852" },
    { "ru", "", 0x0419, L"Russian", L',', kNbsp, L"866" },
    { "tr", "", 0x041F, L"Turkish", L',', L'.', L"857" },
    { "el", "", 0x0408, L"Greek", L',', L'.', L"737" },
    { "ja", "", 0x0411, L"Japanese", L'.', L',', L"932" },
    { "ko", "", 0x0412, L"Korean", L'.', L',', L"949" },
    { "zh", "TW", 0x0404, L"Chinese", L'.', L',', L"950" },
    { "zh", "HK", 0x0C04, L"Chinese", L'.', L',', L"950" },
    { "zh", "", 0x0804, L"Chinese", L'.', L',', L"936" },
};

const LocaleInfo &Default()
{
    return kLocales[0];
}

// Takes a value of the form language_COUNTRY.codeset@modifier. "de_CH.UTF-8" gives "de" and "CH"
// and finds 0x0807; "de_DE" has no row of its own and falls back to the German row without a
// country, 0x0407. An unknown language gives the default.
const LocaleInfo &FromPosix(const char *value)
{
    // The C and POSIX locales name no language, and "C.UTF-8" is caught by its first two
    // characters.
    if (!value || !*value || !std::strcmp(value, "C") || !std::strcmp(value, "POSIX") || !std::strncmp(value, "C.", 2))
        return Default();
    std::string name(value);
    std::string language = name.substr(0, name.find_first_of("_.@"));
    std::string country;
    // For "de_CH.UTF-8" the underscore is at 2 and the dot at 5, so 5 - 2 - 1 = 2 characters are
    // taken. Without a suffix the count is huge and substr cuts it at the end of the string.
    if (size_t underscore = name.find('_'); underscore != std::string::npos)
        country = name.substr(underscore + 1, name.find_first_of(".@", underscore) - underscore - 1);
    const LocaleInfo *fallback = nullptr;
    for (const LocaleInfo &info : kLocales) {
        if (language != info.language)
            continue;
        if (country == info.country)
            return info;
        // Just remembered, since a row for the exact country must win over it.
        if (!*info.country)
            fallback = &info;
    }
    return fallback ? *fallback : Default();
}

// Looks in the POSIX order: LC_ALL overrides the category, and LANG fills in when both are
// missing. An empty variable counts as unset. The result is null if none is set, which FromPosix
// accepts.
const char *Setting(const char *category)
{
    for (const char *name : { "LC_ALL", category, "LANG" }) {
        const char *value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return nullptr;
}

// The environment is read again on each call, so a changed variable shows at once. Number formats
// and language identifiers follow LC_NUMERIC, while the interface language has its own category:
// LC_NUMERIC=de_DE with LC_MESSAGES=en_US gives 0x0407 here and 0x0409 from UiLocale.
const LocaleInfo &UserLocale()
{
    return FromPosix(Setting("LC_NUMERIC"));
}

const LocaleInfo &UiLocale()
{
    return FromPosix(Setting("LC_MESSAGES"));
}

// Maps an identifier to a row: the default and neutral identifiers to the user's locale, the
// invariant one to the first row, others to the exact row or else the first row of the same
// primary language. 0x2409 has no row, but its primary language is 0x09, so it gets 0x0409.
const LocaleInfo &FromLcid(LCID lcid)
{
    // Drops the sort order above the low 16 bits, so that a differently sorted identifier still
    // finds its row.
    LANGID language = LANGIDFROMLCID(lcid);
    if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == LOCALE_NEUTRAL || language == 0)
        return UserLocale();
    if (PRIMARYLANGID(language) == LANG_INVARIANT)
        return Default();
    const LocaleInfo *samePrimary = nullptr;
    for (const LocaleInfo &info : kLocales) {
        if (info.lcid == language)
            return info;
        if (!samePrimary && PRIMARYLANGID(info.lcid) == PRIMARYLANGID(language))
            samePrimary = &info;
    }
    return samePrimary ? *samePrimary : Default();
}

} // namespace

LCID GetUserDefaultLCID()
{
    return UserLocale().lcid;
}

// The POSIX settings have no separate system or thread locale, so these calls share the user's.
LCID GetSystemDefaultLCID()
{
    return UserLocale().lcid;
}

LCID GetThreadLocale()
{
    return UserLocale().lcid;
}

LANGID GetUserDefaultLangID()
{
    return LANGIDFROMLCID(UserLocale().lcid);
}

LANGID GetSystemDefaultLangID()
{
    return LANGIDFROMLCID(UserLocale().lcid);
}

LANGID GetUserDefaultUILanguage()
{
    return LANGIDFROMLCID(UiLocale().lcid);
}

LANGID GetSystemDefaultUILanguage()
{
    return LANGIDFROMLCID(UiLocale().lcid);
}

// Returns characters including the terminator, or 0 with the last error set. A cchData of 0 asks
// for the size and writes nothing.
int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData)
{
    if (cchData < 0 || (cchData > 0 && !lpLCData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const LocaleInfo &info = FromLcid(Locale);
    const bool asNumber = (LCType & LOCALE_RETURN_NUMBER) != 0;
    // The modifier bits have to go before the switch, which compares bare types; the number
    // request was saved just above.
    LCType &= ~(LOCALE_NOUSEROVERRIDE | LOCALE_RETURN_NUMBER);
    std::wstring value;
    DWORD number = 0;
    // Cases that fill in number leave this true. The default branch clears it, so asking for a
    // text value as a number is refused further down.
    bool numeric = true;
    switch (LCType) {
    case LOCALE_ILANGUAGE: {
        wchar_t buffer[8];
        // Four hex digits without a prefix: 0x0409 gives "0409" as text and 1033 as a number.
        swprintf(buffer, 8, L"%04x", LANGIDFROMLCID(info.lcid));
        value = buffer;
        number = LANGIDFROMLCID(info.lcid);
        break;
    }
    case LOCALE_IMEASURE:
        // 1 is the U.S. system, 0 the metric one.
        number = info.lcid == 0x0409 ? 1 : 0;
        value = std::to_wstring(number);
        break;
    case LOCALE_IDEFAULTANSICODEPAGE:
        number = 1252;
        value = L"1252";
        break;
    case LOCALE_IDEFAULTCODEPAGE:
        value = info.oemCodePage;
        number = static_cast<DWORD>(std::wcstoul(info.oemCodePage, nullptr, 10));
        break;
    default:
        numeric = false;
        switch (LCType) {
        case LOCALE_SDECIMAL: value = std::wstring(1, info.decimal); break;
        case LOCALE_STHOUSAND: value = std::wstring(1, info.thousands); break;
        // Where the comma is the decimal sign the list separator must differ, or "1,5,2,5" could
        // not be split.
        case LOCALE_SLIST: value = info.decimal == L',' ? L";" : L","; break;
        case LOCALE_SENGLANGUAGE: value = info.englishName; break;
        case LOCALE_SISO639LANGNAME:
            for (const char *p = info.language; *p; ++p)
                value += static_cast<wchar_t>(*p);
            break;
        case LOCALE_SISO3166CTRYNAME: {
            const char *country = *info.country ? info.country : nullptr;
            // A language default row has no country, so the pairs supply it. They cover the
            // languages of kLocales; a language added there needs a pair too, or it reports "US".
            if (!country) {
                // The language's main country.
                static const char *const pairs[][2] = { { "en", "US" }, { "de", "DE" }, { "fr", "FR" }, { "es", "ES" },
                                                        { "it", "IT" }, { "nl", "NL" }, { "pt", "PT" }, { "sv", "SE" },
                                                        { "da", "DK" }, { "nb", "NO" }, { "no", "NO" }, { "nn", "NO" },
                                                        { "fi", "FI" }, { "pl", "PL" }, { "cs", "CZ" }, { "hu", "HU" },
                                                        { "ru", "RU" }, { "tr", "TR" }, { "el", "GR" }, { "ja", "JP" },
                                                        { "ko", "KR" }, { "zh", "CN" } };
                for (auto &pair : pairs)
                    if (!std::strcmp(pair[0], info.language))
                        country = pair[1];
            }
            for (const char *p = country ? country : "US"; *p; ++p)
                value += static_cast<wchar_t>(*p);
            break;
        }
        default:
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
    }
    if (asNumber) {
        if (!numeric) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        if (cchData == 0)
            return 1;
        *reinterpret_cast<DWORD *>(lpLCData) = number;
        return 1;
    }
    // The terminator counts, so "0409" needs 5. A smaller buffer is left untouched.
    int needed = static_cast<int>(value.size()) + 1;
    if (cchData == 0)
        return needed;
    if (cchData < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wmemcpy(lpLCData, value.c_str(), static_cast<size_t>(needed));
    return needed;
}
