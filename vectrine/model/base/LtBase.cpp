/*
 * Applies a transform to points, rectangles, sizes and point arrays by reading its coefficients
 * through the virtual getters, so a derived class need only answer those it changes. The array
 * overloads pass from list to record to plain points and end in the virtual TransformPoints, where
 * a derived class can put a faster loop. Integer results go through RoundToInt, and the paths
 * differ in where they narrow to float, so one point may round differently on two of them.
 */
#include "model/base/LtBase.h"

#include "model/base/ArrayPoint.h"
#include "model/base/PolyPoint.h"

#include <Q2DDblSize.h>
#include <Q2DFixedAngle.h>
#include <Q2DLtGeneral.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

IMPLEMENT_DYNAMIC(CLtBase, CObject)

int RoundToInt(double value)
{
    return Q2DRoundHalfOut(value);
}

void CLtBase::TransformPointD(double x, double y, double& outX, double& outY) const
{
    outX = GetXX() * x + GetXY() * y + GetXOffset();
    outY = GetYX() * x + GetYY() * y + GetYOffset();
}

CPoint CLtBase::TransformPoint(int x, int y) const
{
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    // The first product is narrowed to float before the rest is summed in double, so this can
    // differ slightly from TransformPointD. The inputs are floats too: above 16777216 odd integers
    // are no longer exact.
    const int outY = RoundToInt(static_cast<float>(GetYX() * fx) + GetYY() * fy + GetYOffset());
    const int outX = RoundToInt(static_cast<float>(GetXX() * fx) + GetXY() * fy + GetXOffset());
    return CPoint(outX, outY);
}

void CLtBase::TransformPoints(POINT* destination, const POINT* source, int n) const
{
    if (n <= 0)
        return;
    if (IsIdentity()) {
        if (destination != source)
            std::memmove(destination, source, static_cast<size_t>(n) * sizeof(POINT));
        return;
    }
    // A single point goes through the virtual TransformPoint, so a derived class's own arithmetic
    // applies to it.
    if (n == 1) {
        destination[0] = TransformPoint(source[0].x, source[0].y);
        return;
    }
    const float xx = static_cast<float>(GetXX());
    const float xy = static_cast<float>(GetXY());
    const double dx = GetXOffset();
    const float yx = static_cast<float>(GetYX());
    const float yy = static_cast<float>(GetYY());
    const double dy = GetYOffset();
    if (xy != 0 || yx != 0) {
        for (int i = 0; i < n; ++i) {
            // Both coordinates are read before either is written; with a rotation or shear each
            // result needs both, and destination may be source.
            const float x = static_cast<float>(source[i].x);
            const double y = source[i].y;
            destination[i].x = RoundToInt(x * xx + y * xy + dx);
            destination[i].y = RoundToInt(x * yx + y * yy + dy);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            destination[i].x = RoundToInt(source[i].x * static_cast<double>(xx) + dx);
            destination[i].y = RoundToInt(source[i].y * static_cast<double>(yy) + dy);
        }
    }
}

CRect CLtBase::TransformRect(const RECT& rect) const
{
    if (IsIdentity())
        return CRect(rect);
    // A turned rectangle is no longer upright, so the result is the box around its four mapped
    // corners. With XX = YY = 0, XY = 1 and YX = -1, the rectangle (0, 0, 10, 20) becomes (0, -10,
    // 20, 0).
    if (IsRotated()) {
        POINT corners[4] = { { rect.left, rect.top }, { rect.right, rect.top }, { rect.right, rect.bottom },
                             { rect.left, rect.bottom } };
        TransformPoints(corners, corners, 4);
        CRect bounds(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
        for (const POINT& p : corners) {
            bounds.left = std::min(bounds.left, p.x);
            bounds.top = std::min(bounds.top, p.y);
            bounds.right = std::max(bounds.right, p.x);
            bounds.bottom = std::max(bounds.bottom, p.y);
        }
        return bounds;
    }
    // Edges are mapped one by one and not reordered: XX = -1 takes left 0 and right 10 to 0 and
    // -10.
    return CRect(RoundToInt(GetXX() * rect.left + GetXOffset()), RoundToInt(GetYY() * rect.top + GetYOffset()),
                 RoundToInt(GetXX() * rect.right + GetXOffset()), RoundToInt(GetYY() * rect.bottom + GetYOffset()));
}

CSize CLtBase::TransformSize(int width, int height) const
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    TransformPointD(0, 0, x0, y0);
    TransformPointD(width, height, x1, y1);
    // The subtraction cancels the offsets, and rounding comes after it, so the size does not
    // depend on where the transform moves things. Either part can be negative.
    return Q2DDblSize(x1 - x0, y1 - y0).ToSize();
}

int CLtBase::TransformLength(int length) const
{
    const CSize size = TransformSize(0, length);
    const double w = size.cx;
    const double h = size.cy;
    // The root is needed only for a slanted result, such as (3, 4) giving 5. Otherwise one part is
    // 0 and the sum is the other. The squares are taken in double because they could overflow an
    // int.
    if (w != 0 && h != 0)
        return RoundToInt(std::sqrt(w * w + h * h));
    return std::abs(size.cx + size.cy);
}

void CLtBase::TransformArray(CArrayPoint& destination, const CArrayPoint& source) const
{
    const int n = source.GetSize();
    if (&destination != &source)
        destination.SetSize(n);
    TransformPoints(destination.GetData(), source.GetData(), n);
}

void CLtBase::TransformArray(CArrayPolyPoint& destination, const CArrayPolyPoint& source) const
{
    if (&destination != &source)
        destination.m_counts.Copy(source.m_counts);
    TransformArray(destination.m_points, source.m_points);
}

void CLtBase::TransformArray(CPolyPointList& destination, const CPolyPointList& source) const
{
    const int n = source.GetSize();
    // Sized first, so that every index below has a destination record to write into.
    if (&destination != &source)
        destination.SetSize(n);
    for (int i = 0; i < n; ++i)
        TransformArray(*destination.GetAt(i), *source.GetAt(i));
    // Flags are copied separately, since the records SetSize adds start with flag 0 and mapping
    // the points does not touch flags.
    if (&destination != &source)
        for (int i = 0; i < n; ++i)
            destination.SetFlag(i, source.GetFlag(i));
}

Q2DLtGeneral CLtBase::ToGeometry() const
{
    return Q2DLtGeneral(GetXX(), GetXY(), GetXOffset(), GetYX(), GetYY(), GetYOffset());
}
