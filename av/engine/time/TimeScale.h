// The standard rates at which ticks convert exactly, the tick scale of any rate,
// and the snapping of a position to frame boundaries or frame centres.
#pragma once

#include "engine/base/EngineForward.h"

namespace QuarnAV {

// count units at rate last exactly ticks ticks.
struct StandardRate
{
    double rate;
    LONGLONG count;
    LONGLONG ticks;
};

// The row whose rate lies within 0.001 of the rate, or null.
const StandardRate* FindStandardRate(double rate);

// Ticks per unit at the rate (1.0 for a rate of 0).
double GetScaleToStandard(double rate);
// Units per tick at the rate (1.0 for a rate of 0).
double GetScaleFromStandard(double rate);

enum QuantizeType : LONG {
    Quantize_NextCentre = 0,     // the frame centre at or after
    Quantize_PreviousCentre = 1, // the frame centre at or before
    Quantize_NearestCentre = 2,
    Quantize_Floor = 3,          // the frame start at or before
    Quantize_Ceiling = 4,        // the frame start at or after
    Quantize_Nearest = 5,        // the nearest frame start, ties to the later
    Quantize_CeilingLessHalf = 6,
    Quantize_FloorLessHalf = 7,
};

// Moves the position to a frame boundary or centre at the rate; other types leave it.
void QuantizeToFrames(CTPos& pos, double rate, QuantizeType type);

} // namespace QuarnAV
