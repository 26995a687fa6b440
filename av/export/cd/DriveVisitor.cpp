/*
 * Walks the set bits of the logical drive mask and hands each drive to three virtual visits,
 * number, root text and type in turn, so that a derived visitor can turn a drive down before the
 * later steps are made for it.
 */
#include "export/cd/DriveVisitor.h"

#include <windows.h>

#include <new>

namespace QuarnAV {

namespace {
bool EndsWalk(long result)
{
    return result < 0 || result == 2;
}
} // namespace

long CDriveVisitor::DriveNumberToString(int driveNumber, CString& root)
{
    try {
        root.Format(L"%c:\\", static_cast<wchar_t>(L'A' + driveNumber));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return 0;
}

long CDriveVisitor::TraverseDrives()
{
    long result = 0;
    DWORD mask = ::GetLogicalDrives();
    // The shifted mask is 0 after the highest drive, which ends the loop; a mask of binary 1100
    // visits 2 and 3, C: and D:.
    for (int drive = 0; mask != 0; ++drive, mask >>= 1) {
        if (!(mask & 1))
            continue;
        result = VisitDrive(drive);
        if (EndsWalk(result))
            return result;
        if (result == 1)
            continue;
        CString root;
        long hr = DriveNumberToString(drive, root);
        if (hr < 0)
            return hr;
        result = VisitDriveRoot(root);
        if (EndsWalk(result))
            return result;
        if (result == 1)
            continue;
        result = VisitDriveType(::GetDriveTypeW(root));
        if (EndsWalk(result))
            return result;
    }
    return result;
}

} // namespace QuarnAV
