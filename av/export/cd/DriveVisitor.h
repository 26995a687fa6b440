// A walk over the computer's drive letters: for each drive, its number, its
// root text and its type, each visit able to skip the drive's remaining
// visits (1), end the walk (2) or fail it (negative).
#pragma once

#include <afxstr.h>
#include <windef.h>

namespace QuarnAV {

class CDriveVisitor
{
public:
    CDriveVisitor() = default;
    virtual ~CDriveVisitor() = default;

    // The drives of GetLogicalDrives from A: on; the last visit's result, 0
    // when no drive was visited.
    virtual long TraverseDrives();
    virtual long VisitDrive(int /*driveNumber*/) { return 0; }
    virtual long VisitDriveRoot(const wchar_t* /*root*/) { return 0; }
    virtual long VisitDriveType(unsigned /*driveType*/) { return 0; }

    // "C:\" for drive 2.
    static long DriveNumberToString(int driveNumber, CString& root);
};

} // namespace QuarnAV
