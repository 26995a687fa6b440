// Shared pieces of the text code.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>
#include <locale.h>

namespace vn::text {

// Decodes one UTF-8 sequence at s[i]. On success stores the code point and
// advances i past it. An invalid sequence advances i past its longest valid
// beginning (at least one byte) and returns false.
bool DecodeUtf8(const unsigned char *s, size_t n, size_t &i, char32_t &cp);
// Appends the UTF-8 form of a valid code point.
void EncodeUtf8(char32_t cp, std::string &out);
// A locale with Unicode character classes and case mapping, or 0.
locale_t UnicodeLocale();
// The simple upper-case mapping of a character of the basic plane, from a
// table of our own so that it does not depend on the locales installed;
// other characters are their own upper case, as in names compared without
// case on Windows, which works on UTF-16 units.
char32_t SimpleUpperCase(char32_t c);

} // namespace vn::text
