/*
 * Accepts any transform by handing it back whole through taken.
 */
#include "effects/colourmaps/ColourMapParams.h"

namespace QuarnAV::Effects {

bool CColourMapParams::Transform(const Q2DLtPlanar& t, Q2DLtPlanar& taken)
{
    taken = t;
    return true;
}

} // namespace QuarnAV::Effects
