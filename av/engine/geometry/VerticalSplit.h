// Splitting a picture transform around a change of field structure: the part
// that acts on lines (a vertical scale and a fraction of a line's shift) goes
// before a field operation, the rest after it.
#pragma once

#include <Q2DLtGeneral.h>
#include <Q2DLtPlanar.h>

namespace QuarnAV {

// vertical followed by rest equals t. For a scale-and-translate t the rest is
// the horizontal scale, the horizontal shift and the whole lines of the
// vertical shift (rounded half up); otherwise the rest is a horizontal scale by
// the horizontal factor of t's polar decomposition and the vertical part what
// remains of t. False when the rest is the identity or has no inverse.
bool SplitVerticalTransform(const Q2DLtPlanar& t, Q2DLtPlanar& vertical, Q2DLtGeneral& rest);

} // namespace QuarnAV
