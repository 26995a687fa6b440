// The resource tables of loaded modules. Each table comes from a file vnrc
// generated (buildtools/rc/src/CppEmitter.cpp writes the same layout) and
// registers itself when its module is loaded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace VnResRegistry {

inline constexpr unsigned kTableMagic = 0x56524553; // "VRES"
inline constexpr unsigned kTableVersion = 1;

struct Entry {
    const wchar_t *typeName; // upper-cased, or nullptr for a numbered type
    const wchar_t *name;     // upper-cased, or nullptr for a numbered name
    const unsigned char *data;
    unsigned int size;
    unsigned short typeId;
    unsigned short nameId;
    unsigned short language;
    unsigned short reserved;
};

// Entries sorted by type, then name (numbers before names, names by code
// point), then language.
struct Table {
    unsigned int magic;
    unsigned int version;
    unsigned int count;
    unsigned int reserved;
    const Entry *entries;
};

// A string block converted to wide text once: 16 strings, each terminated.
struct WideStringBlock {
    std::wstring text;
    size_t offset[16];
    size_t length[16];
};

// Tables of the module whose link map is `linkMap`, in registration order.
std::vector<const Table *> TablesOf(const void *linkMap);
// True if `entry` is an entry of a registered table.
bool IsRegisteredEntry(const void *entry);
// The wide form of a registered RT_STRING entry, made on first use and kept
// while its module stays loaded.
const WideStringBlock *WideStrings(const Entry *entry);

} // namespace VnResRegistry
