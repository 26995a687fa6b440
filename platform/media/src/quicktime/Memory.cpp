// The Memory Manager calls over the handle store.
#include "QTCore.h"

using namespace qt;

namespace {
// A negative or over-limit count is refused before the cast to size_t, which would turn -1 into an
// enormous size. Zero passes and asks for an empty block, which is how NewEmptyHandle works.
Handle NewSized(Size byteCount)
{
    if (byteCount < 0 || byteCount > kMaxHandleSize) {
        SetMemError(memFullErr);
        return nullptr;
    }
    Handle h = MakeHandle(nullptr, size_t(byteCount));
    SetMemError(h ? noErr : memFullErr);
    return h;
}
} // namespace

Handle NewHandle(Size byteCount) { QT_ENTRY(); return NewSized(byteCount); }
Handle NewHandleClear(Size byteCount) { QT_ENTRY(); return NewSized(byteCount); }   // blocks start cleared
Handle NewEmptyHandle() { QT_ENTRY(); return NewSized(0); }

void DisposeHandle(Handle h)
{
    QT_ENTRY();
    // The check has to come before FreeHandle, while h can still be told from a stale handle.
    SetMemError(IsHandle(h) ? noErr : nilHandleErr);
    FreeHandle(h);
}

Size GetHandleSize(Handle h)
{
    QT_ENTRY();
    if (!IsHandle(h)) {
        SetMemError(nilHandleErr);
        return 0;
    }
    SetMemError(noErr);
    return Size(HandleBytes(h));
}

void SetHandleSize(Handle h, Size newSize)
{
    QT_ENTRY();
    if (!IsHandle(h))
        SetMemError(nilHandleErr);
    else if (newSize < 0 || !ResizeHandle(h, size_t(newSize)))
        SetMemError(memFullErr);
    else
        SetMemError(noErr);
}

// Blocks never move here: locking and moving high only check the handle.
void HLock(Handle h) { QT_ENTRY(); SetMemError(IsHandle(h) ? noErr : nilHandleErr); }
void HLockHi(Handle h) { QT_ENTRY(); SetMemError(IsHandle(h) ? noErr : nilHandleErr); }
void HUnlock(Handle h) { QT_ENTRY(); SetMemError(IsHandle(h) ? noErr : nilHandleErr); }
void MoveHHi(Handle h) { QT_ENTRY(); SetMemError(IsHandle(h) ? noErr : nilHandleErr); }

OSErr PtrToHand(const void *srcPtr, Handle *dstHndl, SInt32 size)
{
    QT_ENTRY();
    // A null source is accepted only with size 0, which asks for an empty handle.
    if (!dstHndl || size < 0 || (size && !srcPtr))
        return paramErr;
    *dstHndl = MakeHandle(srcPtr, size_t(size));
    OSErr err = *dstHndl ? noErr : memFullErr;
    SetMemError(err);
    return err;
}

OSErr PtrAndHand(const void *ptr1, Handle hand2, SInt32 size)
{
    QT_ENTRY();
    if (!IsHandle(hand2))
        return nilHandleErr;
    if (size < 0 || (size && !ptr1))
        return paramErr;
    // The old size must be read before the resize, since it is where the new bytes go: appending 4
    // bytes to 10 resizes to 14 and copies to offset 10.
    size_t old = HandleBytes(hand2);
    if (old + size_t(size) > size_t(kMaxHandleSize) || !ResizeHandle(hand2, old + size_t(size)))
        return memFullErr;
    // The master pointer is read through hand2 only after the resize, so the copy goes to the
    // block as it stands now. With size 0, ptr1 may be null and is not touched.
    if (size)
        std::memcpy(*hand2 + old, ptr1, size_t(size));
    return noErr;
}

// Addresses are always clean on this system.
Ptr StripAddress(void *theAddress) { QT_ENTRY(); return static_cast<Ptr>(theAddress); }

