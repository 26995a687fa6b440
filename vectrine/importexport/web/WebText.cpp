/*
 * Escapes document text for three places in a web page: a quoted attribute value, a script string
 * literal and a relative address. Each of the three functions walks its input one wchar_t at a
 * time and appends either the character or its escape to a new string. IsPageCharacter is the
 * shared test for what may stand raw; the callers differ in what they do with the rest, which is
 * dropped, written as a script escape or percent-encoded.
 */
#include "importexport/web/WebText.h"

#include <windows.h>

namespace {

void AppendFormatted(CString& out, const wchar_t* format, unsigned int value)
{
    CString item;
    item.Format(format, value);
    out += item;
}

} // namespace

bool IsPageCharacter(unsigned int c)
{
    // Below the space only tab, line feed and carriage return pass, so a null character is refused
    // too.
    if (c < 0x20)
        return c == L'\t' || c == L'\n' || c == L'\r';
    if (c >= 0x7F && c <= 0x9F)
        return false;
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return false;
    // The mask ignores the lowest bit and the plane number, so the last two code points of every
    // plane fail: 0xFFFE and 0xFFFF, and likewise 0x1FFFE.
    return !(c >= 0xFDD0 && c <= 0xFDEF) && (c & 0xFFFE) != 0xFFFE;
}

CString HtmlAttributeText(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        // Parsers fold raw line breaks and tabs in values; references keep them.
        case L'\t': out += L"&#9;"; break;
        case L'\n': out += L"&#10;"; break;
        case L'\r': out += L"&#13;"; break;
        default:
            if (IsPageCharacter(static_cast<unsigned int>(c)))
                out += c;
        }
    }
    return out;
}

CString ScriptStringText(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const unsigned int c = static_cast<unsigned int>(text[i]);
        switch (c) {
        case L'\\': out += L"\\\\"; break;
        case L'\'': out += L"\\'"; break;
        case L'"': out += L"\\\""; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        case L'\t': out += L"\\t"; break;
        // Neither "</script>" nor "<!--" can form, nor an entity in an
        // event attribute.
        case L'<': out += L"\\x3C"; break;
        case L'>': out += L"\\x3E"; break;
        case L'&': out += L"\\x26"; break;
        case 0x2028: out += L"\\u2028"; break;
        case 0x2029: out += L"\\u2029"; break;
        default:
            if (c > 0x10FFFF)
                break;
            // Each half of a surrogate pair is escaped on its own; the script engine joins the two
            // escapes into one character again.
            if (c >= 0xD800 && c <= 0xDFFF)
                AppendFormatted(out, L"\\u%04X", c);
            else if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
                AppendFormatted(out, L"\\x%02X", c);
            else if (!IsPageCharacter(c) && c > 0xFFFF) {
                AppendFormatted(out, L"\\u%04X", 0xD800 + ((c - 0x10000) >> 10));
                AppendFormatted(out, L"\\u%04X", 0xDC00 + ((c - 0x10000) & 0x3FF));
            } else if (!IsPageCharacter(c))
                AppendFormatted(out, L"\\u%04X", c);
            else
                out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

CString FileNameAddress(const CString& fileName)
{
    CString out;
    for (int i = 0; i < fileName.GetLength(); ++i) {
        const unsigned int c = static_cast<unsigned int>(fileName[i]);
        // The percent sign has to be among these: a file called a%20b becomes a%2520b, where a raw
        // percent sign would be decoded to a space.
        const bool special = c == L'%' || c == L'#' || c == L'?' || c == L':' || c == L'\\' || c == L'/';
        if (!special && IsPageCharacter(c) && c >= 0x20) {
            out += static_cast<wchar_t>(c);
            continue;
        }
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            continue;
        const wchar_t one = static_cast<wchar_t>(c);
        char bytes[8] = {};
        // One code unit outside the surrogates takes at most three UTF-8 bytes, and with an
        // explicit length of 1 no terminator is counted. The unit 0x85 gives C2 85, written as
        // %C2%85.
        const int count = WideCharToMultiByte(CP_UTF8, 0, &one, 1, bytes, sizeof bytes, nullptr, nullptr);
        for (int b = 0; b < count; ++b)
            AppendFormatted(out, L"%%%02X", static_cast<unsigned char>(bytes[b]));
    }
    return out;
}
