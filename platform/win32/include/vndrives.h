// Drive letters of this system: C: is the root of the file system, and other
// letters may be given a folder of their own as a drive of a type (a disc in
// a CD-ROM drive, say), which paths through them then reach. The system's
// optical drives take the free letters from D: on as CD-ROM drives (their
// folder is where the disc is mounted, else the device node).
#pragma once
#include "windef.h"
#include <string>

// Gives a drive letter other than C: a folder of this system as its root, as
// a drive of the type (DRIVE_CDROM for a disc): "D:\PHOTO_CD" is then that
// folder's PHOTO_CD. An empty folder takes the letter away again.
void VnMapDrive(wchar_t letter, const std::string &folder, UINT type);

// The roots of the drives ("C:\" and any VnMapDrive gave), each ended by a
// null and the list by a second; the length without the last null, or the
// size needed when the buffer is too small.
DWORD GetLogicalDriveStringsW(DWORD nBufferLength, LPWSTR lpBuffer);
#define GetLogicalDriveStrings GetLogicalDriveStringsW

// What a CD-ROM drive letter reads its disc from: a system drive's device node
// ("/dev/sr0"), or the folder or disc image (a .cue sheet) VnMapDrive gave it;
// empty for a letter that is not a CD-ROM drive.
std::string VnDriveDisc(wchar_t letter);
