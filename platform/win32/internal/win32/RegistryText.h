// The text form of a registry file.
//
//   QuarnRegistry 2 stamp=5d0c7e19a2b4f3e8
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
//   end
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
// still the one it read. The closing "end" line tells a whole file from one
// cut short: a file of version 2 without it is damaged. Version 1 files (from
// before the line, or written by hand) are read without it.
//
// The journal beside a hive file holds the changes written since the file
// itself, one record a write, each closed by the checksum of its lines, so
// that a record cut short by a crash is told from a whole one:
//
//   QuarnRegistryJournal 1 base=5d0c7e19a2b4f3e8
//   set [Software\Quarn\Vectrine\8.0\Settings] "Count"=dword:0000002a
//   create [Software\Quarn\New]
//   mask [Software\Quarn] "NAME"
//   unset [Software\Quarn] "NAME"
//   delete [Software\Quarn\Old]
//   remove [Software\Quarn\Gone]
//   commit 8c3a61f0e2b4d917
//
// base= is the stamp of the file the journal goes on from; a journal with
// another base is left over from before the file was last rewritten and adds
// nothing to it. Paths are written as in a section header, with "]" escaped
// too; mask and unset name values by their folded names.
#pragma once
#include <win32/HiveKey.h>
#include <cstdint>
#include <string>
#include <string_view>

namespace vn::win32::RegistryText {

// Reads a whole file. On failure returns false with the line and the reason.
bool Parse(std::string_view text, HiveKey &root, uint64_t &stamp, std::string &error);
// The stamp from the first line alone, 0 when there is none.
uint64_t ReadStamp(std::string_view text);
std::string Write(const HiveKey &root, uint64_t stamp, std::string_view title);

std::string WriteJournalHeader(uint64_t base);
std::string WriteJournalRecord(const std::vector<RegistryChange> &changes);

// What a read of journal text found: the whole records, and what follows
// them. An unfinished tail is a record still being written, or one a crash
// cut short; a damaged one has its closing line but not the lines it sums.
struct JournalScan {
    enum class Tail { None, Unfinished, Damaged };
    bool header { false };
    uint64_t base { 0 };
    size_t end { 0 }; // bytes of the header and whole records read
    size_t records { 0 };
    std::vector<RegistryChange> changes;
    Tail tail { Tail::None };
    std::string error;
};
// Reads journal text; atStart: text begins with the header.
JournalScan ScanJournal(std::string_view text, bool atStart);

} // namespace vn::win32::RegistryText
