// Values older files keep in 1/1440 inch, in document units (72000 an inch).
#pragma once

#include <atltypes.h>

CSize TwipsToDocUnits(const CPoint& point);
CRect TwipsToDocUnits(const CRect& rect);
