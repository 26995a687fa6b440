// The text form of a registry file.
//
//   QuarnRegistry 1 stamp=5d0c7e19a2b4f3e8
//   ; comment lines start with a semicolon
//
//   [Software\Quarn\Vectrine\8.0\Settings]
//   @=sz:"default value"
//   "Recent"=multi_sz:"a.vec","b \"quoted\".vec"
//   "Count"=dword:0000002a
//   "Size"=qword:0000000000001000
//   "Order"=dword_be:00000001
//   "Path"=expand_sz:"%HOME%\\drawings"
//   "Placement"=hex:2c,00,00,00
//   "Odd"=hex(4):01,02
//   -"Hidden"
//
//   [Software\Quarn\Vectrine\Old] deleted
//   [Software\Quarn\Vectrine\New] opaque
//
// One section a key, written parents first with subkeys in enumeration order;
// the path is relative to the hive's root ("[]" for the root itself) with
// "%%" for a percent sign and "%x{hex}" for any character that cannot stand
// as it is. Value names and strings are quoted, with \\ \" \n \r \t \0 and
// \x{hex} escapes; the file is UTF-8. "@" names the default value. String
// data omits the terminator it always has; a multi_sz lists its strings. Any
// value whose data does not fit its type's short form is written as
// hex(type). "-name" and the deleted/opaque flags appear only in the user's
// copy of the machine hive, where they hide what the installation's file has.
// The stamp changes with every write, so a writer can tell whether the file is
// still the one it read.
#pragma once
#include <win32/HiveKey.h>
#include <cstdint>
#include <string>
#include <string_view>

namespace vn::win32::RegistryText {

// Reads a whole file. On failure returns false with the line and the reason.
bool Parse(std::string_view text, RegistryKey &root, uint64_t &stamp, std::string &error);
// The stamp from the first line alone, 0 when there is none.
uint64_t ReadStamp(std::string_view text);
std::string Write(const RegistryKey &root, uint64_t stamp, std::string_view title);

} // namespace vn::win32::RegistryText
