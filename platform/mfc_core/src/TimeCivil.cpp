/*
 * Turns second counts into calendar fields and renders those fields as text. TmFromUnixSeconds
 * does its own calendar arithmetic and so depends on no time zone. Text is made in two steps:
 * TranslateStrftimeFormat rewrites the format into codes the C library knows, then FormatTm runs
 * wcsftime with a growing buffer.
 */
#include "TimeCivil.h"
#include <cwchar>

namespace AfxTime {

void TmFromUnixSeconds(LONGLONG seconds, struct tm &out) noexcept
{
    // Rounding down keeps the time of day positive before 1970: -1 second gives day -1 and 86399
    // seconds, 23:59:59 on 31 December 1969.
    const LONGLONG days = FloorDiv(seconds, kSecondsPerDay);
    const LONGLONG secs = seconds - days * kSecondsPerDay;
    const VnCivilDate c = VnCivilFromDays(days);
    out = tm{};
    out.tm_year = static_cast<int>(c.year - 1900);
    out.tm_mon = static_cast<int>(c.month) - 1;
    out.tm_mday = static_cast<int>(c.day);
    out.tm_hour = static_cast<int>(secs / 3600);
    out.tm_min = static_cast<int>(secs / 60 % 60);
    out.tm_sec = static_cast<int>(secs % 60);
    out.tm_wday = VnWeekdayFromDays(days);
    out.tm_yday = static_cast<int>(days - VnDaysFromCivil(c.year, 1, 1));
    out.tm_isdst = 0;
#ifdef __USE_MISC
    // The C library takes %z and %Z from these two members.
    out.tm_gmtoff = 0;
    out.tm_zone = "GMT";
#endif
}

std::wstring TranslateStrftimeFormat(const wchar_t *pszFormat)
{
    std::wstring out;
    if (!pszFormat) return out;
    for (const wchar_t *p = pszFormat; *p; ++p) {
        if (*p != L'%') {
            out += *p;
            continue;
        }
        wchar_t code = p[1];
        if (code == 0) {  // a lone trailing '%' stands for itself
            out += L"%%";
            break;
        }
        ++p;
        if (code == L'c') {
            out += L"%x %X";
        } else if (code != L'#') {
            out += L'%';
            out += code;
        } else {
            code = p[1];
            if (code == 0) {
                out += L"%%";
                break;
            }
            ++p;
            switch (code) {
            case L'c': out += L"%A, %B %d, %Y, %H:%M:%S"; break;
            case L'x': out += L"%A, %B %d, %Y"; break;
            case L'd': case L'H': case L'I': case L'j': case L'm': case L'M':
            case L'S': case L'U': case L'w': case L'W': case L'y': case L'Y':
                // The library's '-' flag drops the padding, so "%#d" becomes "%-d" and the fifth
                // prints as "5", not "05".
                out += L"%-";
                out += code;
                break;
            default:  // the flag means nothing to the other codes
                out += L'%';
                out += code;
                break;
            }
        }
    }
    return out;
}

std::wstring FormatTm(const wchar_t *pszFormat, const struct tm &t)
{
    if (!pszFormat || !*pszFormat) return {};
    std::wstring buf(256, L'\0');
    for (;;) {
        size_t n = std::wcsftime(buf.data(), buf.size(), pszFormat, &t);
        // 0 is either an empty result or a short buffer; a bounded retry tells them apart.
        if (n > 0 || buf.size() >= 65536) {
            buf.resize(n);
            return buf;
        }
        // Sizes go 256, 1024, 4096, 16384, 65536. A format whose result is truly empty runs
        // through them all before it returns.
        buf.resize(buf.size() * 4);
    }
}

}  // namespace AfxTime
