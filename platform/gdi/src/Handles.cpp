// The process-wide table of drawing handles. A handle value carries its slot
// and a generation count, so a handle kept after DeleteObject is refused
// rather than taken for whatever reuses the slot. Values stay below 2^31, as
// the program stores handles in 32-bit fields here and there.
#include "GdiInternal.h"

#include <errhandlingapi.h>
#include <winerror.h>

#include <mutex>

namespace VnGdi {

namespace {
constexpr uintptr_t kIndexBits = 20;
constexpr uintptr_t kIndexMask = (uintptr_t(1) << kIndexBits) - 1;
constexpr uintptr_t kGenMask = 0x7FF;

struct Slot {
    ObjectPtr obj;
    uintptr_t gen = 1;
};

struct Table {
    std::mutex lock;
    std::vector<Slot> entries;
    std::vector<uint32_t> free;
};

Table &TheTable()
{
    static Table *t = new Table;  // lives past static destruction: handles are released late
    return *t;
}
}  // namespace

HANDLE AddHandle(ObjectPtr obj)
{
    Table &t = TheTable();
    std::lock_guard<std::mutex> g(t.lock);
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        if (t.entries.size() >= kIndexMask) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        index = (uint32_t)t.entries.size();
        t.entries.emplace_back();
    }
    Slot &s = t.entries[index];
    s.obj = std::move(obj);
    return reinterpret_cast<HANDLE>((s.gen << kIndexBits) | (index + 1));
}

static bool Decode(HANDLE h, uint32_t &index, uintptr_t &gen)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    if (v == 0 || (v >> (kIndexBits + 11)) != 0) return false;
    if ((v & kIndexMask) == 0) return false;
    index = (uint32_t)((v & kIndexMask) - 1);
    gen = (v >> kIndexBits) & kGenMask;
    return true;
}

ObjectPtr LookupHandle(HANDLE h)
{
    uint32_t index;
    uintptr_t gen;
    if (!Decode(h, index, gen)) return nullptr;
    Table &t = TheTable();
    std::lock_guard<std::mutex> g(t.lock);
    if (index >= t.entries.size() || t.entries[index].gen != gen) return nullptr;
    return t.entries[index].obj;
}

bool RemoveHandle(HANDLE h)
{
    uint32_t index;
    uintptr_t gen;
    if (!Decode(h, index, gen)) return false;
    ObjectPtr dying;
    {
        Table &t = TheTable();
        std::lock_guard<std::mutex> g(t.lock);
        if (index >= t.entries.size() || t.entries[index].gen != gen || !t.entries[index].obj) return false;
        dying = std::move(t.entries[index].obj);
        Slot &s = t.entries[index];
        s.gen = (s.gen % kGenMask) + 1;
        t.free.push_back(index);
    }
    return true;  // `dying` is released outside the lock: its destructor may free handles too
}

void SetBadHandle() { SetLastError(ERROR_INVALID_HANDLE); }
void SetBadParam() { SetLastError(ERROR_INVALID_PARAMETER); }

}  // namespace VnGdi
