/*
 * Turns a time span into text from a pattern of percent codes. Both CTimeSpan::Format overloads
 * end in AfxTime::FormatTimeSpan, which copies ordinary characters and replaces codes with the
 * numbers it is handed. The resource overload loads its pattern first.
 */
#include <atltime.h>
#include "TimeCivil.h"
#include <cwchar>
#include <string>

namespace {

void AppendNumber(std::wstring &out, LONGLONG value, bool twoDigits)
{
    wchar_t buf[32];
    std::swprintf(buf, 32, twoDigits ? L"%02lld" : L"%lld", static_cast<long long>(value));
    out += buf;
}

}  // namespace

std::wstring AfxTime::FormatTimeSpan(LPCTSTR pFormat, LONGLONG days, LONG hours, LONG minutes, LONG seconds)
{
    std::wstring out;
    // A null pattern gives an empty string.
    if (!pFormat) return out;
    for (const wchar_t *p = pFormat; *p; ++p) {
        if (*p != L'%') {
            out += *p;
            continue;
        }
        bool pad = true;
        // With 7 hours, "%H" gives "07" and "%#H" gives "7"; days are unpadded either way.
        if (p[1] == L'#') {
            pad = false;
            ++p;
        }
        switch (p[1]) {
        case L'D': AppendNumber(out, days, false); break;
        case L'H': AppendNumber(out, hours, pad); break;
        case L'M': AppendNumber(out, minutes, pad); break;
        case L'S': AppendNumber(out, seconds, pad); break;
        case L'%': out += L'%'; break;
        case 0:  // a lone trailing '%' stands for itself
            out += L'%';
            // Leaving here keeps the increments from stepping past the terminator.
            return out;
        default:  // codes of absolute time mean nothing for a span; kept as written
            out += L'%';
            out += p[1];
            break;
        }
        // Moves onto the code letter, which the loop's own increment then passes.
        ++p;
    }
    return out;
}

CString CTimeSpan::Format(LPCTSTR pFormat) const
{
    const std::wstring s = AfxTime::FormatTimeSpan(pFormat, GetDays(), GetHours(), GetMinutes(), GetSeconds());
    return CString(s.c_str(), static_cast<int>(s.size()));
}

CString CTimeSpan::Format(UINT nID) const
{
    CString strFormat;
    // A string that fails to load gives an empty result.
    return strFormat.LoadString(nID) ? Format(strFormat.GetString()) : CString();
}
