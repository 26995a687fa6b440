#include "QuarnUiGdi/StdObj.h"

#include <afxgdi.h>

namespace QuarnUiGdi_StdObj {

namespace {

CPen* MakePen(COLORREF colour)
{
    auto* pen = new CPen;
    pen->CreatePen(PS_SOLID, 0, colour);
    return pen;
}

CBrush* MakeBrush(int stockObject)
{
    auto* brush = new CBrush;
    brush->CreateStockObject(stockObject);
    return brush;
}

} // namespace

// Made once and kept for the life of the process: the objects are handed
// out by pointer and selected into device contexts at any time.
CPen* GetBlackPen()
{
    static CPen* pen = MakePen(RGB(0, 0, 0));
    return pen;
}

CPen* GetBluePen()
{
    static CPen* pen = MakePen(RGB(0, 0, 255));
    return pen;
}

CPen* GetNiceBluePen()
{
    static CPen* pen = MakePen(RGB(128, 160, 255));
    return pen;
}

CBrush* GetNullBrush()
{
    static CBrush* brush = MakeBrush(NULL_BRUSH);
    return brush;
}

CBrush* GetWhiteBrush()
{
    static CBrush* brush = MakeBrush(WHITE_BRUSH);
    return brush;
}

CBrush* GetBlackBrush()
{
    static CBrush* brush = MakeBrush(BLACK_BRUSH);
    return brush;
}

} // namespace QuarnUiGdi_StdObj
