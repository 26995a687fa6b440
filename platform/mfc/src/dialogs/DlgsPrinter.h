// The printer settings the print dialogs keep in global memory: DEVNAMES
// text and the DC they describe.
#pragma once
#include "afxdlgs.h"

namespace VnDlgs {

enum class DevName { Driver, Device, Output };
// A DEVNAMES string, checked against the block's size.
CString DevNamesText(HGLOBAL hDevNames, DevName which);
// The DEVMODE locked (the caller unlocks), or null for a block too small.
LPDEVMODE LockDevMode(HGLOBAL hDevMode);
HDC CreateDCFromSettings(HGLOBAL hDevNames, HGLOBAL hDevMode);

} // namespace VnDlgs
