/*
 * Fills a quality record from a fixed table with one row per level, leaving slot8 as it was.
 */
#include "pipeline/AVQuality.h"

namespace QuarnAV {

namespace {

struct Level
{
    LONG audioMode;
    double audioFactor; // negative: left as it is
    LONG spatial, temporal, slot3, compositor;
    BOOL fieldRendering;
    LONG deinterlace, scanline;
};

// The row number is the level, so rows must stay in enum order. Level 3, for example, gives mode
// 8, factor 2.0 and field rendering on.
constexpr Level kLevels[] = {
    { 1, -1.0, 0, 0, 0, 0, FALSE, -1, 0 },
    { 3, -1.0, 1, 0, 0, 0, FALSE, -1, 0 },
    { 8, 1.0, 2, 0, 1, 1, FALSE, -1, 0 },
    { 8, 2.0, 2, 0, 1, 1, TRUE, 1, 1 },
    { 8, 3.0, 2, 2, 2, 2, TRUE, 2, 3 },
    { 8, 4.0, 3, 2, 2, 2, TRUE, 2, 3 },
};

} // namespace

void InitQuality(CAVQuality& quality, ManufactureQuality level)
{
    if (level < 0 || level > 5)
        return;
    const Level& l = kLevels[level];
    quality.audio.mode = l.audioMode;
    // Levels 0 and 1 hold -1.0 here: a record going from level 5 to level 0 keeps the factor 4.0.
    if (l.audioFactor >= 0)
        quality.audio.factor = l.audioFactor;
    quality.video.spatial = l.spatial;
    quality.video.temporal = l.temporal;
    quality.video.slot3 = l.slot3;
    quality.video.compositor = l.compositor;
    quality.video.fieldRendering = l.fieldRendering;
    quality.video.deinterlace = l.deinterlace;
    quality.video.scanline = l.scanline;
}

} // namespace QuarnAV
