// The discs of the CD-ROM drive letters (vndrives.h) as the audio CD device of
// the MCI calls (mciapi.h) sees them, for hosts and tests.
#pragma once

#include <windef.h>

// Takes the disc of a CD-ROM drive out (FALSE) or puts it back (TRUE), as
// opening and closing the drive's door would: a system drive's tray moves; a
// disc image is only marked. Audio CD devices open on the drive see the
// change, and every top-level window gets WM_DEVICECHANGE with the drive's
// volume record (dbt.h). FALSE for a letter that is not a CD-ROM drive.
BOOL VnSetDriveDiscPresent(wchar_t letter, BOOL present);
