// Memory Manager handles: relocatable blocks reached through a master
// pointer. Handles are never moved here, so locking only records the state.
#pragma once
#include "MacTypes.h"

Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
Handle NewEmptyHandle();
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);
void SetHandleSize(Handle h, Size newSize);
void HLock(Handle h);
void HLockHi(Handle h);
void HUnlock(Handle h);
void MoveHHi(Handle h);
OSErr PtrToHand(const void *srcPtr, Handle *dstHndl, SInt32 size);
OSErr PtrAndHand(const void *ptr1, Handle hand2, SInt32 size);
Ptr StripAddress(void *theAddress);
OSErr MemError();
