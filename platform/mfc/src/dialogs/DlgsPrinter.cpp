// Printer settings in global memory, as the print dialogs hand them over.
#include "DlgsPrinter.h"

namespace VnDlgs {

// Copies one string out of the block, so the result stays good after the unlock. A null handle, a
// failed lock or an offset outside the block gives an empty string.
CString DevNamesText(HGLOBAL hDevNames, DevName which)
{
    if (!hDevNames)
        return CString();
    const SIZE_T bytes = ::GlobalSize(hDevNames);
    const auto *names = static_cast<const DEVNAMES *>(::GlobalLock(hDevNames));
    if (!names)
        return CString();
    CString text;
    if (bytes >= sizeof(DEVNAMES)) {
        const WORD offset = which == DevName::Driver   ? names->wDriverOffset
                            : which == DevName::Device ? names->wDeviceOffset
                                                       : names->wOutputOffset;
        // The offsets count characters, not bytes, so a 200-byte block takes offsets from 1 to 99.
        const size_t count = bytes / sizeof(WCHAR);
        const auto *chars = reinterpret_cast<const WCHAR *>(names);
        if (offset > 0 && offset < count)
            text = CString(chars + offset, static_cast<int>(wcsnlen(chars + offset, count - offset)));
    }
    ::GlobalUnlock(hDevNames);
    return text;
}

LPDEVMODE LockDevMode(HGLOBAL hDevMode)
{
    if (!hDevMode || ::GlobalSize(hDevMode) < sizeof(DEVMODEW))
        return nullptr;
    return static_cast<LPDEVMODE>(::GlobalLock(hDevMode));
}

HDC CreateDCFromSettings(HGLOBAL hDevNames, HGLOBAL hDevMode)
{
    const CString device = DevNamesText(hDevNames, DevName::Device);
    // Without a device name there is no printer to open.
    if (device.IsEmpty())
        return nullptr;
    const CString driver = DevNamesText(hDevNames, DevName::Driver);
    const CString output = DevNamesText(hDevNames, DevName::Output);
    const DEVMODEW *dm = LockDevMode(hDevMode);
    // An empty driver or port goes in as null, and a null dm makes the driver use its default
    // settings.
    HDC hDC = ::CreateDCW(driver.IsEmpty() ? nullptr : driver.GetString(), device.GetString(),
                          output.IsEmpty() ? nullptr : output.GetString(), dm);
    // Unlocked only after CreateDCW has read the settings, and only if LockDevMode locked them.
    if (dm)
        ::GlobalUnlock(hDevMode);
    return hDC;
}

} // namespace VnDlgs
