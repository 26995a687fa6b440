// Helpers shared by the library's sources: the plain point mapper behind
// every ApplyTo, bounds accumulation and the archive schema rule.
#pragma once
#include <afx.h>
#include <algorithm>
#include <cmath>
#include "Q2DMatrix3x3.h"
#include "Q2DMath.h"

namespace Q2DDetail {

// A transform's matrix in locals, so that loops over points make no virtual
// calls. An affine matrix with M33 other than 1 is scaled to M33 = 1.
struct Mapper {
    double a, b, c, d, e, f;  // x' = a x + b y + c, y' = d x + e y + f
    double g, h, i;           // perspective row
    bool affine;

    explicit Mapper(const Q2DMatrix3x3 &m) noexcept
    {
        a = m.m[0][0]; b = m.m[0][1]; c = m.m[0][2];
        d = m.m[1][0]; e = m.m[1][1]; f = m.m[1][2];
        g = m.m[2][0]; h = m.m[2][1]; i = m.m[2][2];
        affine = g == 0 && h == 0 && i != 0;
        if (affine && i != 1) {
            const double s = 1 / i;
            a *= s; b *= s; c *= s; d *= s; e *= s; f *= s;
            i = 1;
        }
    }

    void Map(double &x, double &y) const noexcept
    {
        const double X = a * x + b * y + c, Y = d * x + e * y + f;
        if (affine) {
            x = X;
            y = Y;
        } else {
            const double w = g * x + h * y + i;
            x = X / w;
            y = Y / w;
        }
    }
    // The image of a displacement: the linear part, or for a perspective map
    // the difference of the images of the origin and of the vector.
    void MapVector(double &x, double &y) const noexcept
    {
        if (affine) {
            const double X = a * x + b * y, Y = d * x + e * y;
            x = X;
            y = Y;
        } else {
            double ox = 0, oy = 0;
            Map(ox, oy);
            Map(x, y);
            x -= ox;
            y -= oy;
        }
    }
    void MapPoints(POINT *pts, INT_PTR n) const noexcept
    {
        if (affine) {
            for (INT_PTR k = 0; k < n; ++k) {
                const double x = pts[k].x, y = pts[k].y;
                pts[k].x = Q2DRound(a * x + b * y + c);
                pts[k].y = Q2DRound(d * x + e * y + f);
            }
        } else {
            for (INT_PTR k = 0; k < n; ++k) {
                double x = pts[k].x, y = pts[k].y;
                Map(x, y);
                pts[k].x = Q2DRound(x);
                pts[k].y = Q2DRound(y);
            }
        }
    }
};

// Bounds of doubles, empty until the first point.
struct Bounds {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;

    void Add(double x, double y) noexcept
    {
        if (!(x == x) || !(y == y)) return;
        if (!any) {
            x0 = x1 = x;
            y0 = y1 = y;
            any = true;
            return;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    void Add(const Bounds &o) noexcept
    {
        if (o.any) {
            Add(o.x0, o.y0);
            Add(o.x1, o.y1);
        }
    }
    // Inclusive integer edges, rounded outward; (0, 0, 0, 0) when empty.
    CRect ToRect() const noexcept
    {
        if (!any) return CRect(0, 0, 0, 0);
        return CRect(Q2DFloor(x0), Q2DFloor(y0), Q2DCeil(x1), Q2DCeil(y1));
    }
};

// Writes or reads a class's own schema number (32 bits) at the start of its
// archive form. Loading answers the stored schema and rejects one newer than
// current, or 0, with CArchiveException::badSchema.
UINT SerializeSchema(CArchive &ar, UINT current);

}  // namespace Q2DDetail
