/*
 * Keeps the resource tables that loaded modules register, grouped by link map, and turns their
 * UTF-16 string blocks into wide text on demand. A module hands its table to the exported register
 * function, which checks it and files it; the look-ups then read the same state under one mutex.
 * Unregistering takes the table out and frees the wide text made from its entries, so pointers got
 * from here must not be used after that.
 */
#include "ResourceRegistry.h"

#include <vntext.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace VnResRegistry {
namespace {

struct RegistryState {
    std::mutex mutex;
    std::unordered_map<const void *, std::vector<const Table *>> byModule;
    std::map<const Entry *, std::unique_ptr<WideStringBlock>> wideStrings;
};

// Never destroyed: libraries unregister from their destructors, which can
// run after this file's statics would have been.
RegistryState &Registry()
{
    static RegistryState *state = new RegistryState;
    return *state;
}

// A block is 16 strings, each a little-endian 16-bit count followed by that many UTF-16 units. The
// bytes 02 00 41 00 42 00 give length 2, move pos to 2 and then 6, and store "AB" at offset 0; the
// terminator puts the next string at offset 3. Once the data runs out, the remaining strings are
// empty.
std::unique_ptr<WideStringBlock> ConvertBlock(const Entry *e)
{
    auto block = std::make_unique<WideStringBlock>();
    size_t pos = 0;
    for (int i = 0; i < 16; ++i) {
        size_t length = 0;
        if (pos + 2 <= e->size) {
            length = e->data[pos] | (e->data[pos + 1] << 8);
            pos += 2;
            length = std::min(length, (e->size - pos) / 2); // a short block is cut, not overrun
        }
        std::wstring s = VnUtf16LeToWide(e->data + pos, length);
        pos += length * 2;
        block->offset[i] = block->text.size();
        block->length[i] = s.size();
        block->text += s;
        block->text += L'\0';
    }
    return block;
}

} // namespace

// Returns a copy of the list, so the caller can walk it after the lock is released; the tables it
// points to still belong to the module.
std::vector<const Table *> TablesOf(const void *linkMap)
{
    RegistryState &r = Registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byModule.find(linkMap);
    return it == r.byModule.end() ? std::vector<const Table *>() : it->second;
}

// Compares addresses without reading through entry, so a stray pointer can be passed. An address
// inside a table but not at the start of an entry is refused by the remainder test.
bool IsRegisteredEntry(const void *entry)
{
    RegistryState &r = Registry();
    std::lock_guard lock(r.mutex);
    for (const auto &[map, tables] : r.byModule)
        for (const Table *t : tables)
            if (entry >= static_cast<const void *>(t->entries) && entry < static_cast<const void *>(t->entries + t->count))
                return (static_cast<const char *>(entry) - reinterpret_cast<const char *>(t->entries)) % sizeof(Entry) == 0;
    return false;
}

const WideStringBlock *WideStrings(const Entry *entry)
{
    RegistryState &r = Registry();
    std::lock_guard lock(r.mutex);
    // The block is held by pointer, so its address stays the same while other entries are added to
    // the map.
    auto &slot = r.wideStrings[entry];
    if (!slot) slot = ConvertBlock(entry);
    return slot.get();
}

} // namespace VnResRegistry

// Called by the generated resource files of every module, so always exported.
extern "C" __attribute__((visibility("default"))) void VnRegisterModuleResources(const void *table)
{
    auto *t = static_cast<const VnResRegistry::Table *>(table);
    if (!t || t->magic != VnResRegistry::kTableMagic || t->version != VnResRegistry::kTableVersion) return;
    Dl_info info;
    void *extra = nullptr;
    // dladdr1 finds the loaded object that contains the table and gives its link map, the key
    // TablesOf is asked with. A table that lies in no loaded object is not registered.
    if (!dladdr1(table, &info, &extra, RTLD_DL_LINKMAP) || !extra) return;
    VnResRegistry::RegistryState &r = VnResRegistry::Registry();
    std::lock_guard lock(r.mutex);
    r.byModule[extra].push_back(t);
}

extern "C" __attribute__((visibility("default"))) void VnUnregisterModuleResources(const void *table)
{
    auto *t = static_cast<const VnResRegistry::Table *>(table);
    if (!t) return;
    VnResRegistry::RegistryState &r = VnResRegistry::Registry();
    std::lock_guard lock(r.mutex);
    for (auto it = r.byModule.begin(); it != r.byModule.end(); ++it) {
        auto &tables = it->second;
        auto found = std::find(tables.begin(), tables.end(), t);
        if (found == tables.end()) continue;
        tables.erase(found);
        // Erasing the map element invalidates it, which is harmless only because the loop ends
        // right after.
        if (tables.empty()) r.byModule.erase(it);
        break;
    }
    // The map is ordered by entry address and a table's entries are one array, so its converted
    // blocks form one unbroken range.
    auto first = r.wideStrings.lower_bound(t->entries);
    auto last = r.wideStrings.lower_bound(t->entries + t->count);
    r.wideStrings.erase(first, last);
}
