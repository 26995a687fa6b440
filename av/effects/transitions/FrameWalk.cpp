/*
 * Cuts a closed outline with a line, side by side, and appends the part that counts as inside to a
 * ring of rounded points.
 */
#include "effects/transitions/FrameWalk.h"

#include "effects/EffectRounding.h"

#include <cmath>

namespace QuarnAV::Compositors {

namespace {

constexpr double kTolerance = 0.00001;

// Where the segment q-p meets the line: a segment's start does not count, its
// end does, so a line through a corner is met once.
bool Meet(double qx, double qy, double px, double py, const WalkLine& line, double& mx, double& my)
{
    const double ex = px - qx, ey = py - qy;
    const double den = ex * line.dy - ey * line.dx;
    if (std::fabs(den) < 1e-12)
        return false;
    // Solves q + s * e = line point + u * direction. For q (0,0), p (10,0) and a line through
    // (4,5) along (0,1), s = 0.4 and u = -5: a full line meets at (4,0), a half line does not.
    const double wx = line.x - qx, wy = line.y - qy;
    const double s = (wx * line.dy - wy * line.dx) / den;
    const double u = (wx * ey - wy * ex) / den;
    if (s <= kTolerance * 1e-3 || s > 1 + kTolerance || (line.halfLine && u < -kTolerance))
        return false;
    mx = qx + s * ex, my = qy + s * ey;
    return true;
}

void Append(Q2DArrayPoint& ring, double x, double y, double scale)
{
    ring.Add(Effects::RoundHalfUp(x * scale), Effects::RoundHalfUp(y * scale));
}

} // namespace

void WalkFrame(Q2DArrayPoint& ring, const double (*corners)[2], int count, double startX, double startY,
               const WalkLine& line, bool inside, double scale)
{
    double qx = startX, qy = startY;
    for (int i = 0; i < count; ++i) {
        const double px = corners[i][0], py = corners[i][1];
        double mx = 0, my = 0;
        // The meeting point goes in before the corner, since inside must flip before the corner is
        // judged. The start itself is not added; the last corner supplies it.
        if (Meet(qx, qy, px, py, line, mx, my)) {
            Append(ring, mx, my, scale);
            inside = !inside;
        }
        if (inside)
            Append(ring, px, py, scale);
        qx = px, qy = py;
    }
}

} // namespace QuarnAV::Compositors
