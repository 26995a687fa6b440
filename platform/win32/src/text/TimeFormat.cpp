// Times of day written by a picture, as the locale calls do.
#include <datetimeapi.h>
#include <windows.h>

#include <string>

// The picture is expanded into a string first and then measured or copied, so a call with cchTime
// 0 returns the same count as a successful copy, the closing null included. The locale argument
// has no effect. A return of 0 means failure, with the reason in the last error.
int GetTimeFormatW(LCID, DWORD dwFlags, const SYSTEMTIME *lpTime, LPCWSTR lpFormat, LPWSTR lpTimeStr, int cchTime)
{
    if (cchTime < 0 || (cchTime > 0 && !lpTimeStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SYSTEMTIME now {};
    if (!lpTime) {
        GetLocalTime(&now);
        lpTime = &now;
    }
    if (lpTime->wHour > 23 || lpTime->wMinute > 59 || lpTime->wSecond > 59 || lpTime->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const wchar_t *picture = lpFormat ? lpFormat
                             : (dwFlags & TIME_NOMINUTESORSECONDS) ? L"HH"
                             : (dwFlags & TIME_NOSECONDS)          ? L"HH:mm"
                                                                   : L"HH:mm:ss";
    const bool force24 = (dwFlags & TIME_FORCE24HOURFORMAT) != 0;
    std::wstring out;
    auto number = [&](int value, size_t width) {
        std::wstring digits = std::to_wstring(value);
        if (digits.size() < width)
            digits.insert(0, width - digits.size(), L'0');
        out += digits;
    };
    for (const wchar_t *c = picture; *c;) {
        const wchar_t letter = *c;
        if (letter == L'\'') {
            // Quoted text is copied as it stands, and a doubled quote inside it gives one:
            // 'o''clock' yields o'clock. A quote that is not closed runs to the end of the
            // picture.
            for (++c; *c; ++c) {
                if (*c == L'\'') {
                    if (c[1] != L'\'')
                        break;
                    ++c;
                }
                out += *c;
            }
            if (*c)
                ++c;
            continue;
        }
        size_t run = 0;
        while (c[run] == letter)
            ++run;
        c += run;
        // Longer runs count as two: at nine, H gives 9 while HH and HHHH both give 09.
        const size_t width = run > 1 ? 2 : 1;
        switch (letter) {
        case L'h':
            if (force24) {
                number(lpTime->wHour, width);
            } else {
                // Hours 0 and 12 both leave 0 and are written as 12; hour 13 gives 1.
                const int hour = lpTime->wHour % 12;
                number(hour == 0 ? 12 : hour, width);
            }
            break;
        case L'H': number(lpTime->wHour, width); break;
        case L'm': number(lpTime->wMinute, width); break;
        case L's': number(lpTime->wSecond, width); break;
        case L't':
            if (!(dwFlags & TIME_NOTIMEMARKER)) {
                const wchar_t *marker = lpTime->wHour < 12 ? L"AM" : L"PM";
                // A single t gives A or P, a longer run AM or PM.
                out.append(marker, run > 1 ? 2 : 1);
            }
            break;
        default: out.append(run, letter); break;
        }
    }
    const int needed = int(out.size()) + 1;
    if (cchTime == 0)
        return needed;
    // Checked before copying, so a short buffer is left untouched: 09:05 needs 6.
    if (cchTime < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    out.copy(lpTimeStr, out.size());
    lpTimeStr[out.size()] = 0;
    return needed;
}
