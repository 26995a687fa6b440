#include "Q2DArrayPoint.h"
#include "Q2DInternal.h"
#include <cstdlib>

void Q2DArrayPoint::Append(const POINT *pts, INT_PTR count)
{
    if (!pts || count <= 0) return;
    const INT_PTR old = GetSize();
    SetSize(old + count);
    CPoint *dst = GetData() + old;
    for (INT_PTR i = 0; i < count; ++i) dst[i] = pts[i];
}

void Q2DArrayPoint::AppendRect(const RECT &rect)
{
    const POINT corners[4] = { { rect.left, rect.top }, { rect.right, rect.top }, { rect.right, rect.bottom },
                               { rect.left, rect.bottom } };
    Append(corners, 4);
}

namespace {

// The library's choice of points for a whole turn: one every two degrees,
// but no closer than about one unit along a small ellipse.
int PointsPerTurn(int rx, int ry)
{
    const double r = std::max(std::fabs(static_cast<double>(rx)), std::fabs(static_cast<double>(ry)));
    if (r == 0) return 1;
    const double around = 2 * Q2D_PI * r;
    return around >= 180 ? 180 : std::max(4, static_cast<int>(std::ceil(around)));
}

}  // namespace

void Q2DArrayPoint::AppendEllipse(int rx, int ry, int start, int sweep, int count, int cx, int cy)
{
    const double sw = static_cast<double>(sweep);
    const bool wholeTurn = std::fabs(sw) >= 36000;
    if (count < 0) {
        const int perTurn = PointsPerTurn(rx, ry);
        if (perTurn <= 1)
            count = 1;
        else if (wholeTurn)
            count = perTurn;
        else
            count = static_cast<int>(std::ceil(perTurn * std::fabs(sw) / 36000)) + 1;
    }
    if (count <= 0) return;

    const INT_PTR old = GetSize();
    SetSize(old + count);
    CPoint *dst = GetData() + old;
    // A whole turn spreads the points round it without repeating the start;
    // an arc puts its first and last points on its ends.
    const double step = wholeTurn ? sw / count : (count > 1 ? sw / (count - 1) : 0.0);
    for (int k = 0; k < count; ++k) {
        // Clockwise from 12 o'clock on a page whose y grows downward.
        double s, c;
        Q2DSinCosHundredths(start + step * k, s, c);
        dst[k].x = Q2DRound(cx + rx * s);
        dst[k].y = Q2DRound(cy - ry * c);
    }
}

void Q2DArrayPoint::AddClose()
{
    const INT_PTR n = GetSize();
    if (n >= 2 && GetData()[n - 1] != GetData()[0]) {
        const CPoint first = GetData()[0];
        CArray<CPoint>::Add(first);
    }
}

CRect Q2DArrayPoint::GetBBox() const
{
    const INT_PTR n = GetSize();
    if (n == 0) return CRect(0, 0, 0, 0);
    const CPoint *p = GetData();
    LONG x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (INT_PTR i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    return CRect(x0, y0, x1, y1);
}

void Q2DArrayPoint::Serialize(CArchive &ar)
{
    Q2DDetail::SerializeSchema(ar, 1);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(GetSize()));
        for (INT_PTR i = 0; i < GetSize(); ++i) ar << GetData()[i].x << GetData()[i].y;
    } else {
        // ReadCount never answers more than the bytes left, so a damaged count cannot over-allocate.
        const DWORD_PTR n = ar.ReadCount();
        if (n > static_cast<DWORD_PTR>(PTRDIFF_MAX / sizeof(CPoint)))
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        RemoveAll();
        SetSize(static_cast<INT_PTR>(n));
        for (INT_PTR i = 0; i < GetSize(); ++i) ar >> GetData()[i].x >> GetData()[i].y;
    }
}
