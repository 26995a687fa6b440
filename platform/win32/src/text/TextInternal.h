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

} // namespace vn::text
