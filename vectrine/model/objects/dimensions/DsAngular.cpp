/*
 * Starts an angular style in degrees with its text in the line, and silently ignores units that
 * are not angles.
 */
#include "model/objects/dimensions/DsAngular.h"

#include "model/units/Measure.h"

IMPLEMENT_SERIAL(CDsAngular, CDsBase, VERSIONABLE_SCHEMA | 10)

CDsAngular::CDsAngular()
{
    m_units = kUnitDegrees;
    m_textPosition = TextInLine;
}

void CDsAngular::SetUnits(int units)
{
    if (units == kUnitDegrees || units == kUnitRadians || units == kUnitGradians)
        CDsBase::SetUnits(units);
}
