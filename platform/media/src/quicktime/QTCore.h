// What every part of the QuickTime calls shares: the entry probe, the
// process-wide error values, the handle store and object registries.
#pragma once
#include <MacMemory.h>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace qt {

// One per outermost entry of a QuickTime call on a thread (nested calls made
// by a fill callback on the same thread count once).
class EntryProbe {
public:
    EntryProbe();
    ~EntryProbe();
    EntryProbe(const EntryProbe &) = delete;
    EntryProbe &operator=(const EntryProbe &) = delete;
};
#define QT_ENTRY() ::qt::EntryProbe qtEntryProbe_
// True on a thread that is inside a QuickTime call.
bool InsideCall();

void SetMoviesError(OSErr err);
void SetMemError(OSErr err);
OSErr CurrentMoviesError();
// Sets the Movie Toolbox error and returns it.
inline OSErr MoviesResult(OSErr err) { SetMoviesError(err); return err; }

// Handles. Sizes are limited so that every size handed back fits a Size.
constexpr Size kMaxHandleSize = 0x40000000;
bool IsHandle(Handle h);
Handle MakeHandle(const void *data, size_t size);
bool ResizeHandle(Handle h, size_t size);
size_t HandleBytes(Handle h);                  // 0 for a bad handle
void FreeHandle(Handle h);
// Bytes from p to the end of the handle block holding it, or -1 when p lies
// in no handle (a caller's own buffer).
long long RoomAt(const void *p);

// Live objects of one kind, so that a stale or foreign pointer is refused.
template <class T> class Registry {
public:
    void Add(T *p) { std::lock_guard<std::mutex> l(m_lock); m_live.insert(p); }
    void Remove(T *p) { std::lock_guard<std::mutex> l(m_lock); m_live.erase(p); }
    bool Has(const T *p) const { std::lock_guard<std::mutex> l(m_lock); return p && m_live.count(const_cast<T *>(p)); }
private:
    mutable std::mutex m_lock;
    std::set<T *> m_live;
};

inline UInt32 ReadBE32(const unsigned char *p) { return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3]; }
inline void WriteBE32(unsigned char *p, UInt32 v) { p[0] = UInt8(v >> 24); p[1] = UInt8(v >> 16); p[2] = UInt8(v >> 8); p[3] = UInt8(v); }

// Pascal strings.
void SetPString(unsigned char *dst, size_t capacity, const std::string &text);
std::string PString(const unsigned char *src);

// Description extensions: big-endian atoms {size, type, data} after the fixed
// part of a description whose first field is its whole size.
OSErr AddDescriptionExtension(Handle desc, size_t fixedSize, const void *data, size_t size, OSType type);
// The index-th (from 1) atom of the type; false when none or the handle is damaged.
bool FindDescriptionExtension(Handle desc, size_t fixedSize, OSType type, int index, std::vector<unsigned char> &out);
// The atoms in order; false when damaged.
bool ListDescriptionExtensions(Handle desc, size_t fixedSize, std::vector<OSType> &types);

} // namespace qt
