// How a compound file orders and matches its element names: by a fixed
// upper-case table of its own, not the locale's case mapping, so that files
// sort the same wherever they are written. Internal.
#pragma once
#include <string>

namespace oleimpl {

// The simple upper case of a UTF-16 unit: ASCII, Latin-1, Latin Extended-A,
// Greek, Cyrillic and the full-width Latin letters; others are unchanged.
char16_t UpperCaseUnit(char16_t c);
std::u16string UpperCase(const std::u16string &s);
// The order of names in a storage's directory: shorter first, then by
// upper-cased units.
int CompareElementNames(const std::u16string &a, const std::u16string &b);

} // namespace oleimpl
