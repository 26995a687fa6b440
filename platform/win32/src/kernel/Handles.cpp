// The handle table: CloseHandle, DuplicateHandle and handle lookup.
//
// Handle values are multiples of four below 2^31, as on Windows, so code
// that keeps one in a DWORD still works. Each slot carries a generation, so
// a stale handle is refused instead of reaching the object that reused the
// slot.
#include "Kernel.h"

#include <unistd.h>

namespace vn::kernel {
namespace {

// Keeps the process-wide table that turns handle values into shared objects. InsertHandle puts an
// object into a slot and returns a value built from the slot's index and generation; FindSlot
// takes the value apart again and checks both. Remove empties the slot, raises its generation and
// queues the index for reuse. The pseudo handles for the current process and thread are not in the
// table and are dealt with before it is searched. Lookups return a shared_ptr, so an object stays
// alive while in use even if its handle is closed meanwhile.
constexpr uintptr_t kIndexBits = 20;
constexpr uintptr_t kIndexMask = (uintptr_t(1) << kIndexBits) - 1;
// Nine bits, which with 20 index bits and two zero bits at the bottom make 31, keeping handles
// below 2^31.
constexpr uintptr_t kGenerationMask = 0x1FF;

const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

struct Slot {
    std::shared_ptr<Object> object;
    // Goes up when the handle is closed; it is kept in full, but only the bits in kGenerationMask
    // are put into handles and compared.
    uintptr_t generation = 1;
    DWORD flags = 0;
};

// Slots are not removed, only reused through freeSlots. Adding one can move the vector's storage,
// so a Slot pointer is good only while the lock is held.
struct Table {
    std::mutex lock;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
};

Table &TheTable()
{
    static auto *table = new Table;
    return *table;
}

// The index is stored plus one, so a handle is never null. Slot 0 with generation 1 gives
// 0x400004; after a close, the same slot with generation 2 gives 0x800004.
HANDLE MakeHandle(size_t index, uintptr_t generation)
{
    return reinterpret_cast<HANDLE>((((generation & kGenerationMask) << kIndexBits) | (index + 1)) << 2);
}

// Returns the slot of a handle value, or nullptr; with the table lock held.
Slot *FindSlot(Table &table, HANDLE h)
{
    auto value = reinterpret_cast<uintptr_t>(h);
    // Refuses null, values that are not multiples of four and values too large, among them the
    // pseudo handles -1 and -2.
    if (value == 0 || (value & 3) != 0 || value >= (uintptr_t(1) << 31))
        return nullptr;
    value >>= 2;
    size_t index = (value & kIndexMask);
    if (index == 0 || index > table.slots.size())
        return nullptr;
    Slot &slot = table.slots[index - 1];
    // An empty slot or another generation means the handle was closed, even if the slot is in use
    // again.
    if (!slot.object || (slot.generation & kGenerationMask) != ((value >> kIndexBits) & kGenerationMask))
        return nullptr;
    return &slot;
}

} // namespace

// Gives the same object each time, so comparing pointers is enough to tell whether a process
// handle means this process.
std::shared_ptr<Process> CurrentProcess()
{
    static auto *process = new std::shared_ptr<Process>(std::make_shared<Process>(static_cast<DWORD>(getpid())));
    return *process;
}

// Returns null with ERROR_NOT_ENOUGH_MEMORY when the table is full. The slot's generation is left
// as Remove set it.
HANDLE InsertHandle(std::shared_ptr<Object> object)
{
    Table &table = TheTable();
    std::lock_guard guard(table.lock);
    size_t index;
    if (!table.freeSlots.empty()) {
        index = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        // The index plus one has to fit in 20 bits, so there can be at most 1048575 slots.
        if (table.slots.size() >= kIndexMask) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        table.slots.emplace_back();
        index = table.slots.size() - 1;
    }
    Slot &slot = table.slots[index];
    slot.object = std::move(object);
    // Clears what the slot's previous handle had set.
    slot.flags = 0;
    return MakeHandle(index, slot.generation);
}

// Gives an empty pointer for a bad handle and sets no error itself; that is left to the caller.
std::shared_ptr<Object> ResolveHandle(HANDLE h)
{
    if (h == kCurrentThread)
        return CurrentThread();
    if (h == kCurrentProcess)
        return CurrentProcess();
    Table &table = TheTable();
    std::lock_guard guard(table.lock);
    Slot *slot = FindSlot(table, h);
    return slot ? slot->object : nullptr;
}

// The cast is not checked at run time, so a kind whose class does not derive from Waitable has to
// be listed in this switch.
std::shared_ptr<Waitable> ResolveWaitable(HANDLE h)
{
    auto object = ResolveHandle(h);
    if (!object)
        return nullptr;
    switch (object->kind()) {
    case Kind::FileMapping:
    case Kind::Find:
        return nullptr;
    default:
        return std::static_pointer_cast<Waitable>(object);
    }
}

} // namespace vn::kernel

using namespace vn::kernel;

namespace {

// Closes h when accept(kind) holds; the object itself may go only after the
// table lock is released.
template <class Accept>
bool Remove(HANDLE h, Accept accept)
{
    std::shared_ptr<Object> released;  // goes after the table lock: its destructor may take other locks
    Table &table = TheTable();
    std::lock_guard guard(table.lock);
    Slot *slot = FindSlot(table, h);
    if (!slot || !accept(slot->object->kind()) || (slot->flags & HANDLE_FLAG_PROTECT_FROM_CLOSE)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    released = std::move(slot->object);
    slot->object.reset();
    // From here on the old value no longer matches, so it cannot reach the object that gets this
    // slot next.
    ++slot->generation;
    // The slot's position in the vector, found from its address.
    table.freeSlots.push_back(static_cast<uint32_t>(slot - table.slots.data()));
    return true;
}

} // namespace

// Closes the handle only if it is of the given kind. This is the way to close a Find handle, which
// CloseHandle refuses.
bool vn::kernel::RemoveHandle(HANDLE h, Kind kind)
{
    return Remove(h, [kind](Kind k) { return k == kind; });
}

BOOL CloseHandle(HANDLE hObject)
{
    // Pseudo handles own nothing, so closing one succeeds and does nothing.
    if (hObject == kCurrentThread || hObject == kCurrentProcess)
        return TRUE;
    return Remove(hObject, [](Kind k) { return k != Kind::Find; }) ? TRUE : FALSE;
}

// Works within this process only: both process handles must mean the current one. The copy is a
// new slot sharing the same object.
BOOL DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                     LPHANDLE lpTargetHandle, DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwOptions)
{
    auto isThisProcess = [](HANDLE h) {
        if (h == kCurrentProcess)
            return true;
        return ResolveHandle(h) == CurrentProcess();
    };
    if (!isThisProcess(hSourceProcessHandle) || !isThisProcess(hTargetProcessHandle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A pseudo handle is resolved to its object here, so copying GetCurrentThread() gives a real
    // handle that still means this thread when another one uses it.
    auto object = ResolveHandle(hSourceHandle);
    if (!object || object->kind() == Kind::Find) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    HANDLE copy = nullptr;
    // Without a place to store the copy none is made, but closing the source is still carried out.
    if (lpTargetHandle) {
        copy = InsertHandle(object);
        if (!copy)
            return FALSE;
        *lpTargetHandle = copy;
    }
    // Done after the copy exists, so the object still has an owner when the source goes. A failed
    // close does not change the result.
    if (dwOptions & DUPLICATE_CLOSE_SOURCE)
        CloseHandle(hSourceHandle);
    return TRUE;
}

// Looks in the table only, so pseudo handles are refused.
BOOL GetHandleInformation(HANDLE hObject, LPDWORD lpdwFlags)
{
    Table &table = TheTable();
    std::lock_guard guard(table.lock);
    Slot *slot = FindSlot(table, hObject);
    if (!slot || !lpdwFlags) {
        SetLastError(slot ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpdwFlags = slot->flags;
    return TRUE;
}

BOOL SetHandleInformation(HANDLE hObject, DWORD dwMask, DWORD dwFlags)
{
    Table &table = TheTable();
    std::lock_guard guard(table.lock);
    Slot *slot = FindSlot(table, hObject);
    if (!slot) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    dwMask &= HANDLE_FLAG_INHERIT | HANDLE_FLAG_PROTECT_FROM_CLOSE;
    // Only the bits in the mask change: flags 1 with mask 2 and new value 2 become 3.
    slot->flags = (slot->flags & ~dwMask) | (dwFlags & dwMask);
    return TRUE;
}

HANDLE GetCurrentProcess()
{
    return kCurrentProcess;
}

HANDLE GetCurrentThread()
{
    return kCurrentThread;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

DWORD GetProcessId(HANDLE Process)
{
    auto process = ResolveAs<vn::kernel::Process>(Process, Kind::Process);
    if (!process)
        return 0;
    // This process's own id is asked afresh: a forked copy has its own.
    return process == CurrentProcess() ? static_cast<DWORD>(getpid()) : process->m_id;
}
