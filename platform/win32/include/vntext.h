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
// The same for `units` little-endian UTF-16 code units read from bytes at any
// alignment, as resources and file records hold them.
std::wstring VnUtf16LeToWide(const void *bytes, size_t units);
// Text that cannot be encoded or decoded becomes U+FFFD.
std::string VnWideToUtf8(std::wstring_view text);
std::wstring VnUtf8ToWide(std::string_view text);
// UTF-8 for callers that must not guess: false, with out unspecified, when the
// text holds a lone surrogate or a value beyond Unicode.
bool VnWideToUtf8Exact(std::wstring_view text, std::string &out);
std::wstring VnAnsiToWide(std::string_view text);
// Characters outside 1252 become '?'.
std::string VnWideToAnsi(std::wstring_view text);
// One character for one byte and back, for buffers whose length must not
// change; a surrogate value stands alone here and becomes '?'.
wchar_t VnAnsiCharToWide(char c);
char VnWideCharToAnsi(wchar_t c);
// Text in a code page that a file or record names (1252, 437, 28591 or
// UTF-8; CP_ACP and CP_OEMCP are 1252 and 437, and a page not known here
// reads as 1252). A single-byte page keeps one byte for one character, and
// what it cannot write becomes '?'.
std::wstring VnCodePageToWide(UINT codePage, std::string_view bytes);
std::string VnWideToCodePage(UINT codePage, std::wstring_view text);
// UTF-16 units as the little-endian bytes files and streams hold, and back
// from `units` units at any alignment.
std::string VnUtf16ToLeBytes(std::u16string_view text);
std::u16string VnLeBytesToUtf16(const void *bytes, size_t units);

// File names: UTF-8 on disk, but a byte that is not valid UTF-8 reads as
// U+DC80 + byte and writes back as that byte, so that any name survives the
// round trip through wide text. Each character stands alone (no pairs are
// joined); other surrogates and values beyond Unicode write as U+FFFD.
std::wstring VnFileNameToWide(std::string_view name);
std::string VnWideToFileName(std::wstring_view name);

// Unicode case mapping of one character.
wchar_t VnToUpper(wchar_t c);
wchar_t VnToLower(wchar_t c);
// White space by Unicode, whatever the process locale.
bool VnIsSpace(wchar_t c);
// Equal without case, by Unicode case mapping.
bool VnEqualNoCase(std::wstring_view a, std::wstring_view b);
