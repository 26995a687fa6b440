// Text conversions of the library: wchar_t (UTF-32 here) to and from UTF-16
// for compound files and streams, UTF-8 for native paths, and the case
// folding that compound-file element names compare with. Internal.
#pragma once
#include <cstddef>
#include <string>

namespace oleimpl {

// Characters past the BMP become surrogate pairs; a lone surrogate keeps its
// value both ways, so any name read comes back unchanged when written.
std::u16string ToUtf16(const wchar_t *psz, size_t n);
inline std::u16string ToUtf16(const std::wstring &s) { return ToUtf16(s.c_str(), s.size()); }
std::wstring FromUtf16(const char16_t *p, size_t n);
inline std::wstring FromUtf16(const std::u16string &s) { return FromUtf16(s.data(), s.size()); }
// Little-endian bytes of UTF-16 text, and back.
std::string Utf16Bytes(const std::u16string &s);
std::u16string FromUtf16Bytes(const char *p, size_t nBytes);

// A Windows path as the native one: backslashes become slashes, a drive
// letter the root, and the text UTF-8 (bytes that are not UTF-8 pass as
// U+DC80 + byte and back).
std::string NativePath(const wchar_t *psz);
std::string WideToUtf8(const std::wstring &s);
std::wstring Utf8ToWide(const std::string &s);

// The simple upper case of a UTF-16 unit: ASCII, Latin-1, Latin Extended-A,
// Greek, Cyrillic and the full-width Latin letters; others are unchanged.
char16_t UpperCaseUnit(char16_t c);
std::u16string UpperCase(const std::u16string &s);
// The order of names in a storage's directory: shorter first, then by
// upper-cased units.
int CompareElementNames(const std::u16string &a, const std::u16string &b);

} // namespace oleimpl
