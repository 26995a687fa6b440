// Radians as the angle controls show them: hundredths of a degree, wrapped
// into 0..35999.
#pragma once

// Rounded to the nearest hundredth; a whole turn (or anything that is not a
// number) gives 0.
unsigned short RadiansToAngle(double radians);
