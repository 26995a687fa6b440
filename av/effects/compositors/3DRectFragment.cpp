/*
 * Places a card's four corners before the camera, rejects cards turned away or reaching the
 * picture plane, and fits a planar transform from the unmoved outline to the projected one. The
 * outputs are filled in stages, so they are meaningful only when the result is true. No state is
 * kept between calls.
 */
#include "effects/compositors/3DRectFragment.h"

#include "effects/EffectRounding.h"

#include <Q2DDblQuad.h>

#include <cmath>

namespace QuarnAV::Compositors {

bool TransformFragment(const C3DRectFragment& f, const CRect& frame, double distance, double nearPlane,
                       Quarn3D::Vector& normal, Quarn3D::Vector& view, Q2DLtPlanar& projection, CRect& pixels)
{
    Quarn3D::Matrix m = Quarn3D::Matrix::Translation(0, 0, distance);
    m.PostMult(f.matrix);
    Quarn3D::Vector p[4] = { { float(f.left), float(f.top), 0 }, { float(f.right), float(f.top), 0 },
                             { float(f.right), float(f.bottom), 0 }, { float(f.left), float(f.bottom), 0 } };
    for (Quarn3D::Vector& corner : p)
        m.MultPoint(corner);
    // For an unmoved card the top edge runs along +x and the left edge along -y, so the product is
    // -z, towards the camera; swapping the two would invert the cull test.
    normal = (p[1] - p[0]).Cross(p[3] - p[0]);
    normal.Normalize();
    view = -(p[0] + p[1] + p[2] + p[3]);
    view.Normalize();
    if (f.cull && view.Dot(normal) < 0)
        return false;

    Q2DDblQuad projected;
    for (int j = 0; j < 4; ++j) {
        // Written so that a corner whose depth is not a number fails too.
        if (!(p[j].Z() > nearPlane))
            return false;
        const double k = nearPlane / p[j].Z(), x = k * p[j].X(), y = k * p[j].Y();
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        projected.SetVertex(j, Q2DDblPoint(x, y));
    }
    const double k = nearPlane / distance;
    const Q2DDblQuad flat(Q2DDblRect(k * f.left, k * f.right, k * f.top, k * f.bottom));
    if (!projection.InferTransform(flat, projected))
        return false;

    // y is flipped here: in a 1920 x 1080 frame top = 1 gives row 540 - 540 = 0, and left = -16/9
    // gives column 960 - 960 = 0.
    const double h = frame.Height() / 2.0, w = frame.Width() / 2.0;
    pixels.SetRect(Effects::RoundHalfUp(w + h * f.left), Effects::RoundHalfUp(h - h * f.top),
                   Effects::RoundHalfUp(w + h * f.right), Effects::RoundHalfUp(h - h * f.bottom));
    return true;
}

} // namespace QuarnAV::Compositors
