// The standard pens and brushes that page furniture draws with, made on
// first use and kept for the process.
#pragma once

class CPen;
class CBrush;

namespace QuarnUiGdi_StdObj {

CPen* GetBlackPen();
CPen* GetBluePen();
// The light blue of page margins.
CPen* GetNiceBluePen();
CBrush* GetNullBrush();
CBrush* GetWhiteBrush();
CBrush* GetBlackBrush();

} // namespace QuarnUiGdi_StdObj
