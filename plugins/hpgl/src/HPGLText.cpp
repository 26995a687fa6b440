/*
 * Converts between numbers and text with a point as decimal separator whatever the locale, by way
 * of to_chars and from_chars.
 */
#include <QuarnHPGL/HPGLText.h>

#include <charconv>
#include <cwctype>
#include <string>

namespace QuarnHPGL {

CString FormatFixed(double value, int decimals)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals).ptr;
    return CString(std::wstring(buffer, end).c_str());
}

double ReadLeadingNumber(const CString& text)
{
    const wchar_t* at = text.GetString();
    while (*at != 0 && std::iswspace(*at))
        ++at;
    std::string narrow;
    // from_chars does not accept a leading plus, so it is skipped here: " +2.5mm" gives 2.5.
    if (*at == L'+')
        ++at;
    for (; *at != 0 && narrow.size() < 60; ++at) {
        if (!((*at >= L'0' && *at <= L'9') || *at == L'.' || *at == L'-' || *at == L'e' || *at == L'E'))
            break;
        narrow.push_back(static_cast<char>(*at));
    }
    double value = 0;
    const auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    // Text without a number, or a number out of the range of a double, gives 0.
    return result.ec == std::errc() ? value : 0.0;
}

} // namespace QuarnHPGL
