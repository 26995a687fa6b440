// The pressure curve of a brush stroke drawn with a pen: the pressure
// along the pen's path, smoothed over windows, fitted with cubics and
// normalised to 0..1 of the tablet's range along 0..1 of the stroke.
#pragma once

#include "tools/PenTablet.h"

#include <Q2DDblPoint.h>
#include <QuarnGDI/lines/PressureProfile.h>

#include <vector>

namespace PressureFit {

// (running distance, pressure) of the samples; a sample at the position of
// the one before it is skipped.
std::vector<Q2DDblPoint> Profile(const std::vector<PenSample>& samples);
// Window averages of the profile; the half-width grows with the tablet's
// input extents.
std::vector<Q2DDblPoint> Smooth(const std::vector<Q2DDblPoint>& profile, int extentX, int extentY);
// Fits and normalises the points. A profile of no length (the pen never
// moved) or an empty pressure range gives an empty curve and false: the
// stroke stays uniform.
bool FitPressureCurve(const std::vector<Q2DDblPoint>& points, int pressureMin, int pressureMax,
                      QuarnGDI::CPressureProfile& out);

} // namespace PressureFit
