// Conversions between the program's wide text (UTF-32 wchar_t here), UTF-16
// for files and streams, UTF-8, and the ANSI code page 1252.
#pragma once
#include "windef.h"
#include <string>
#include <string_view>

// Code points above U+FFFF become surrogate pairs; a lone surrogate value is
// kept as it is so that nothing read from a file is lost on the way back.
std::u16string VnWideToUtf16(std::wstring_view text);
// Surrogate pairs are joined; lone surrogates are kept.
std::wstring VnUtf16ToWide(std::u16string_view text);
// Text that cannot be encoded or decoded becomes U+FFFD.
std::string VnWideToUtf8(std::wstring_view text);
std::wstring VnUtf8ToWide(std::string_view text);
std::wstring VnAnsiToWide(std::string_view text);
// Characters outside 1252 become '?'.
std::string VnWideToAnsi(std::wstring_view text);

// Unicode case mapping of one character.
wchar_t VnToUpper(wchar_t c);
wchar_t VnToLower(wchar_t c);
// Equal without case, by Unicode case mapping.
bool VnEqualNoCase(std::wstring_view a, std::wstring_view b);
