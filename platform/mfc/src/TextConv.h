// Text conversions of the framework: wchar_t (UTF-32 here) to and from UTF-16
// for archives and files, UTF-8 for native paths, and Windows-1252 for the
// ANSI code page. Internal to the library; the one place these live.
#pragma once
#include <cstddef>
#include <string>

namespace mfcimpl {

// Windows-1252: one byte for one character, both ways. Bytes 0x81, 0x8D,
// 0x8F, 0x90 and 0x9D have no character and map to the same code point, as
// the system's converter does; characters outside the code page become '?'.
wchar_t AnsiCharToWide(unsigned char ch);
char WideCharToAnsi(wchar_t ch);
void AnsiToWide(const char *src, size_t n, wchar_t *dst);
void WideToAnsi(const wchar_t *src, size_t n, char *dst);

// UTF-16: characters past the BMP as surrogate pairs. A lone surrogate keeps
// its value both ways, so any text read comes back unchanged when written.
size_t Utf16Length(const wchar_t *src, size_t n);
// Writes Utf16Length(src, n) units to dst.
void WideToUtf16(const wchar_t *src, size_t n, char16_t *dst);
// Characters for n units.
size_t WideLengthOfUtf16(const char16_t *src, size_t n);
// Writes WideLengthOfUtf16(src, n) characters to dst.
void Utf16ToWide(const char16_t *src, size_t n, wchar_t *dst);

// UTF-8 for native file names. A byte that is not valid UTF-8 reads as
// U+DC80 + byte and writes back as that byte, so any name survives.
std::string WideToUtf8(const wchar_t *src, size_t n);
std::string WideToUtf8(const std::wstring &s);
std::wstring Utf8ToWide(const char *src, size_t n);
std::wstring Utf8ToWide(const std::string &s);

} // namespace mfcimpl
