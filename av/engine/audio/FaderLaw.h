// The fader law: a fader position in [-1, 1) against a level in dB. -1 is silence,
// 0 unity, and the law is cubic in the linear factor on both sides.
#pragma once

namespace QuarnAV {

// Minus infinity for -1.
double FaderPosTodB20Safe(double pos);
double FaderPosTodB20(double pos);
// -1 for minus infinity, 1 for plus infinity.
double dB20ToFaderPosSafe(double dB);
double dB20ToFaderPos(double dB);
// The linear factor of a fader position.
double FaderPosToLinear(double pos);

} // namespace QuarnAV
