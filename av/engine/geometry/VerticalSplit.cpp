/*
 * Factors a planar transform into a vertical part and a remainder, reading the matrix directly
 * when it only scales and translates and going through a polar decomposition otherwise.
 */
#include "engine/geometry/VerticalSplit.h"

#include <Q2DLtRotate.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>

#include <cmath>

namespace QuarnAV {

bool SplitVerticalTransform(const Q2DLtPlanar& t, Q2DLtPlanar& vertical, Q2DLtGeneral& rest)
{
    if (t.IsScaleOrTranslate()) {
        const double shift = t.GetM23();
        // A shift of 2.75 gives 3 lines and leaves -0.25; the fraction stays from -0.5 up to, but
        // not including, 0.5.
        const double lines = std::floor(shift + 0.5);
        vertical = Q2DLtGeneral(1, 0, 0, 0, t.GetM22(), shift - lines);
        rest = Q2DLtGeneral(t.GetM11(), 0, t.GetM13(), 0, 1, lines);
        return !rest.IsIdentity();
    }
    Q2DLtGeneral remainder;
    Q2DLtScale scale;
    Q2DLtRotate rotation;
    Q2DLtTranslate translation;
    Q2DLtGeneral(t).PolarDecompose(remainder, scale, rotation, translation);
    rest = Q2DLtGeneral(scale.GetScaleX(), 0, 0, 0, 1, 0);
    // Leaves before vertical is written, so the caller's value stands.
    if (!rest.HasInverse())
        return false;
    Q2DLtPlanar v(t);
    // Appending the inverse of rest makes the later rest cancel it, which restores t.
    v += rest.GetInverse();
    vertical = v;
    return !rest.IsIdentity();
}

} // namespace QuarnAV
