// Text conversions the compiler needs: scripts arrive as UTF-8, Windows-1252
// or UTF-16 and every string ends up as UTF-16 in the resources.
#pragma once

#include <string>
#include <string_view>

namespace Vnrc {

// Code pages a script may select with #pragma code_page. 0 means "not given":
// UTF-8 when the bytes are valid UTF-8, Windows-1252 otherwise.
inline constexpr int kCodePageDefault = 0;
inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCodePageWindows1252 = 1252;
inline constexpr int kCodePageLatin1 = 28591;

bool IsSupportedCodePage(int codePage);
bool IsValidUtf8(std::string_view bytes);
std::u16string DecodeCodePage(std::string_view bytes, int codePage);
std::u16string Utf8ToUtf16(std::string_view bytes);
std::string Utf16ToUtf8(std::u16string_view text);
// A UTF-16LE file body (without its byte-order mark) as UTF-8.
std::string Utf16LeFileToUtf8(std::string_view bytes);
std::u32string Utf16ToUtf32(std::u16string_view text);
// Resource names and types compare without case; the compiler stores them
// upper-cased (ASCII letters), as the loader's look-up does.
std::u16string UpperAscii(std::u16string text);

} // namespace Vnrc
