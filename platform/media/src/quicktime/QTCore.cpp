/*
 * Counts entries into the QuickTime calls and overlaps between threads, holds the Movie Toolbox
 * and memory error values, stores handles, and reads and extends the extension atoms of
 * descriptions. Handles live in a set of blocks plus a map by data address, both under one lock;
 * each change of a block's size goes through one helper, which keeps the map in step. The
 * description functions first walk the atoms against the handle's size, and go on only when the
 * sizes agree.
 */
#include "QTCore.h"
#include <vnquicktime.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>

namespace qt {

namespace {
std::atomic<int> g_threadsInside{0};
std::atomic<SInt64> g_entries{0};
std::atomic<SInt64> g_overlaps{0};
thread_local int t_depth = 0;
std::atomic<OSErr> g_moviesError{noErr};
std::atomic<OSErr> g_memError{noErr};
} // namespace

// Only a thread's outermost probe counts. fetch_add returns the number of threads already inside:
// with thread A inside, B gets 1 and an overlap is counted, while a nested call on A only raises
// its depth.
EntryProbe::EntryProbe()
{
    if (t_depth++ == 0) {
        g_entries.fetch_add(1, std::memory_order_relaxed);
        if (g_threadsInside.fetch_add(1, std::memory_order_acq_rel) != 0)
            g_overlaps.fetch_add(1, std::memory_order_relaxed);
    }
}

EntryProbe::~EntryProbe()
{
    if (--t_depth == 0)
        g_threadsInside.fetch_sub(1, std::memory_order_acq_rel);
}

bool InsideCall() { return t_depth > 0; }

void SetMoviesError(OSErr err) { g_moviesError = err; }
void SetMemError(OSErr err) { g_memError = err; }
OSErr CurrentMoviesError() { return g_moviesError; }

// ---------------------------------------------------------------------------
// Handles: a block holds the master pointer first, so the handle is the
// block's address. Data blocks are indexed by address for RoomAt.
namespace {
struct HandleBlock {
    Ptr master = nullptr;
    size_t size = 0;
    int locks = 0;
};
std::mutex g_handleLock;
std::set<HandleBlock *> g_handles;
std::map<const char *, HandleBlock *> g_handleData;   // data start -> block

// Looks the address up without reading through it, so a handle not in the set gives null. The
// caller holds g_handleLock, as for SetBlockSize.
HandleBlock *BlockOf(Handle h)
{
    auto *b = reinterpret_cast<HandleBlock *>(h);
    return g_handles.count(b) ? b : nullptr;
}

// Changes the data and its map entry together. Added bytes are zeroed, size 0 leaves a null master
// and no map entry, and on failure the block is unchanged.
bool SetBlockSize(HandleBlock *b, size_t size)
{
    if (size > size_t(kMaxHandleSize))
        return false;
    if (size == b->size)
        return true;
    char *data = nullptr;
    if (size) {
        data = static_cast<char *>(std::realloc(b->master, size));
        if (!data)
            return false;
        if (size > b->size)
            std::memset(data + b->size, 0, size - b->size);
    } else {
        std::free(b->master);
    }
    if (b->master)
        g_handleData.erase(b->master);
    b->master = data;
    b->size = size;
    if (data)
        g_handleData[data] = b;
    return true;
}
} // namespace

bool IsHandle(Handle h)
{
    std::lock_guard<std::mutex> l(g_handleLock);
    return BlockOf(h) != nullptr;
}

Handle MakeHandle(const void *data, size_t size)
{
    if (size > size_t(kMaxHandleSize))
        return nullptr;
    auto *b = new HandleBlock;
    std::lock_guard<std::mutex> l(g_handleLock);
    if (!SetBlockSize(b, size)) {
        delete b;
        return nullptr;
    }
    if (size && data)
        std::memcpy(b->master, data, size);
    g_handles.insert(b);
    return &b->master;
}

bool ResizeHandle(Handle h, size_t size)
{
    std::lock_guard<std::mutex> l(g_handleLock);
    HandleBlock *b = BlockOf(h);
    return b && SetBlockSize(b, size);
}

size_t HandleBytes(Handle h)
{
    std::lock_guard<std::mutex> l(g_handleLock);
    HandleBlock *b = BlockOf(h);
    return b ? b->size : 0;
}

long long RoomAt(const void *p)
{
    auto *c = static_cast<const char *>(p);
    std::lock_guard<std::mutex> l(g_handleLock);
    // The last block starting at or before c is the only one that can hold it. For 100 bytes at
    // address 1000, 1040 gives 60 and 1100 gives -1.
    auto it = g_handleData.upper_bound(c);
    if (it == g_handleData.begin())
        return -1;
    --it;
    const HandleBlock *b = it->second;
    if (c >= it->first + b->size)
        return -1;
    return (it->first + b->size) - c;
}

void FreeHandle(Handle h)
{
    std::lock_guard<std::mutex> l(g_handleLock);
    HandleBlock *b = BlockOf(h);
    if (!b)
        return;
    SetBlockSize(b, 0);
    g_handles.erase(b);
    delete b;
}

// ---------------------------------------------------------------------------
void SetPString(unsigned char *dst, size_t capacity, const std::string &text)
{
    // capacity counts the length byte and must be at least 1: 32 leaves room for 31 characters.
    // Longer text is cut.
    size_t n = std::min(text.size(), std::min<size_t>(capacity - 1, 255));
    dst[0] = UInt8(n);
    std::memcpy(dst + 1, text.data(), n);
}

std::string PString(const unsigned char *src)
{
    return src ? std::string(reinterpret_cast<const char *>(src + 1), src[0]) : std::string();
}

namespace {
// The extension atoms of a description, or false when its sizes disagree
// with the handle.
bool WalkExtensions(Handle desc, size_t fixedSize, std::vector<std::pair<size_t, size_t>> &atoms)
{
    size_t have = HandleBytes(desc);
    if (!desc || have < fixedSize)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(*desc);
    // This size is in the machine's byte order, unlike the big-endian atoms. fixedSize must be at
    // least 4 to cover it.
    SInt32 declared;
    std::memcpy(&declared, p, 4);
    if (declared < SInt32(fixedSize) || size_t(declared) > have)
        return false;
    size_t pos = fixedSize, end = size_t(declared);
    while (pos + 8 <= end) {
        UInt32 size = ReadBE32(p + pos);
        // A size below 8 could not cover the atom's header, and 0 would keep the walk in place.
        if (size < 8 || size > end - pos)
            return false;
        atoms.push_back({pos, size});
        pos += size;
    }
    return true;
}
} // namespace

OSErr AddDescriptionExtension(Handle desc, size_t fixedSize, const void *data, size_t size, OSType type)
{
    std::vector<std::pair<size_t, size_t>> atoms;
    if (!WalkExtensions(desc, fixedSize, atoms))
        return paramErr;
    SInt32 declared;
    std::memcpy(&declared, *desc, 4);
    size_t total = size_t(declared) + 8 + size;
    if (total > size_t(kMaxHandleSize) || !ResizeHandle(desc, total))
        return memFullErr;
    // The resize may have moved the data, so *desc is read again; for the same reason data must
    // not point into this handle. An 86-byte description given 10 bytes gets an 18-byte atom at
    // offset 86 and becomes 104 bytes.
    auto *p = reinterpret_cast<unsigned char *>(*desc) + declared;
    WriteBE32(p, UInt32(8 + size));
    WriteBE32(p + 4, type);
    if (size)
        std::memcpy(p + 8, data, size);
    SInt32 newSize = SInt32(total);
    std::memcpy(*desc, &newSize, 4);
    return noErr;
}

bool FindDescriptionExtension(Handle desc, size_t fixedSize, OSType type, int index, std::vector<unsigned char> &out)
{
    std::vector<std::pair<size_t, size_t>> atoms;
    if (!WalkExtensions(desc, fixedSize, atoms))
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(*desc);
    for (auto [pos, size] : atoms) {
        // index falls only on atoms of the wanted type, so 2 finds the second of them; 0 or less
        // finds none.
        if (ReadBE32(p + pos + 4) == type && --index == 0) {
            out.assign(p + pos + 8, p + pos + size);
            return true;
        }
    }
    return false;
}

bool ListDescriptionExtensions(Handle desc, size_t fixedSize, std::vector<OSType> &types)
{
    std::vector<std::pair<size_t, size_t>> atoms;
    if (!WalkExtensions(desc, fixedSize, atoms))
        return false;
    for (auto [pos, size] : atoms)
        types.push_back(ReadBE32(reinterpret_cast<const unsigned char *>(*desc) + pos + 4));
    return true;
}

} // namespace qt

VnQuickTimeProbe VnGetQuickTimeProbe()
{
    return {qt::g_entries.load(), qt::g_overlaps.load()};
}

// Leaves g_threadsInside alone, since probes still open will subtract from it.
void VnResetQuickTimeProbe()
{
    qt::g_entries = 0;
    qt::g_overlaps = 0;
}

OSErr MemError() { return qt::g_memError; }
