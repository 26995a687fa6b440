// The reader's and the importer's shared geometry: pi and a plane affine map.
#pragma once

#include "CAD/Drawing.h"

namespace QuarnCADImport {

constexpr double kPi = 3.14159265358979323846;

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a { 1 }, b { 0 }, c { 0 }, d { 1 }, e { 0 }, f { 0 };
    DxfPoint operator()(const DxfPoint& p) const { return { a * p.x + c * p.y + e, b * p.x + d * p.y + f }; }
    Affine operator*(const Affine& o) const
    {
        return { a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.e + c * o.f + e,
                 b * o.e + d * o.f + f };
    }
};

} // namespace QuarnCADImport
