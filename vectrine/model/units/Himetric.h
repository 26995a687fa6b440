// Document units (72000 to the inch) to and from HIMETRIC (hundredths of a
// millimetre, 2540 to the inch), as OLE gives extents, rounded.
#pragma once

#include <windows.h>

inline LONG UnitsToHimetric(LONG units) { return ::MulDiv(units, 2540, 72000); }
inline LONG HimetricToUnits(LONG himetric) { return ::MulDiv(himetric, 72000, 2540); }
