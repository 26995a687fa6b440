/*
 * Silently ignores angle units, so a masked copy from an angular style keeps the current unit.
 */
#include "model/objects/dimensions/DsLinear.h"

#include "model/units/Measure.h"

IMPLEMENT_SERIAL(CDsLinear, CDsBase, VERSIONABLE_SCHEMA | 10)

void CDsLinear::SetUnits(int units)
{
    if (units == kUnitDegrees || units == kUnitRadians || units == kUnitGradians)
        return;
    CDsBase::SetUnits(units);
}
