// Sharing of open files: one rule for every layer that opens them.
// CreateFile, the CFile family and compound files each claim the file they
// have just opened, with the access the opening has and the sharing it grants
// (FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_DELETE). A claim that
// conflicts with another claim of this process on the same file is refused,
// as Windows refuses the opening, whichever layer made either.
//
// Other processes see one advisory lock (flock) per file that this process
// holds open: exclusive while a claim here keeps others from reading, or
// from writing while it writes itself; shared otherwise. A claim that needs
// more than another process's lock leaves it is refused too.
#pragma once
#include "windef.h"

// What a claim does with the file.
constexpr DWORD VnShareRead = 0x1;
constexpr DWORD VnShareWrite = 0x2;
constexpr DWORD VnShareDelete = 0x4;

// Claims the file open on descriptor fd: NO_ERROR, or
// ERROR_SHARING_VIOLATION (and no claim) when an opening of this process or
// another process's lock forbids it.
DWORD VnClaimShare(int fd, DWORD access, DWORD shareMode);
// Gives up the claim of descriptor fd; call it before closing fd. Nothing
// happens for a descriptor without a claim.
void VnReleaseShare(int fd);
