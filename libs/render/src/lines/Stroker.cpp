#include "Stroker.h"
#include <QuarnGDI/lines/LineStyle.h>
#include <polyclipping/clipper.hpp>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace QuarnGDI::Detail {

void StrokePolylines(const std::vector<CPolyline> &lines, const std::vector<bool> &closed, double width, int cap,
                     int join, double miterLimit, const Q2DLtGeneral &toOutput, double tolerance, CStrokeSink &sink)
{
    if (!(width > 0) || lines.empty()) return;
    // Offset in a space that is the document scaled evenly so that one output
    // tolerance spans a fixed number of Clipper's integer units: enough to
    // keep the outline's own rounding far below what a rasteriser sees.
    const double det = std::abs(toOutput.GetDeterminant());
    if (!(det > 0) || !std::isfinite(det)) return;
    if (!(tolerance > 0)) tolerance = 0.25;
    constexpr double kUnitsPerTolerance = 16;
    const double k = kUnitsPerTolerance / tolerance * std::sqrt(det);
    // Lines far beyond any output are left out: Clipper refuses coordinates
    // past its wide range, and the offset adds the width to them.
    constexpr double kLimit = 1.0e15;
    if (!(width * k < kLimit)) return;

    const ClipperLib::JoinType joinType = join == CLineStyle::JoinMiter   ? ClipperLib::jtMiter
                                          : join == CLineStyle::JoinBevel ? ClipperLib::jtSquare
                                                                          : ClipperLib::jtRound;
    const ClipperLib::EndType openEnd = cap == CLineStyle::CapFlat     ? ClipperLib::etOpenButt
                                        : cap == CLineStyle::CapSquare ? ClipperLib::etOpenSquare
                                                                       : ClipperLib::etOpenRound;
    // The miter limit is in line widths; Clipper counts half widths.
    const double clipperMiter = std::max(2.0, 2 * miterLimit);
    const double a = toOutput.GetM11() / k, b = toOutput.GetM12() / k, c = toOutput.GetM13();
    const double d = toOutput.GetM21() / k, e = toOutput.GetM22() / k, f = toOutput.GetM23();
    ClipperLib::Path path;
    ClipperLib::Paths outline;
    std::vector<double> ring;
    // Each polyline is offset on its own: the rings of a piece are filled
    // together with the winding rule, so overlaps need no union, and a line
    // of many dashes costs in proportion to its dashes.
    for (size_t i = 0; i < lines.size(); ++i) {
        const CPolyline &l = lines[i];
        const size_t n = l.size() / 2;
        if (n == 0) continue;
        path.clear();
        bool inRange = true;
        for (size_t j = 0; j < n && inRange; ++j) {
            const double x = l[2 * j] * k, y = l[2 * j + 1] * k;
            inRange = std::abs(x) < kLimit && std::abs(y) < kLimit;
            path.emplace_back(ClipperLib::cInt(std::llround(x)), ClipperLib::cInt(std::llround(y)));
        }
        if (!inRange) continue;
        const bool isClosed = i < closed.size() && closed[i] && n >= 3;
        ClipperLib::ClipperOffset offset(clipperMiter, kUnitsPerTolerance);
        offset.AddPath(path, joinType, isClosed ? ClipperLib::etClosedLine : openEnd);
        outline.clear();
        try {
            offset.Execute(outline, width * k / 2);
        } catch (const std::exception &) {
            continue;
        }
        for (const ClipperLib::Path &poly : outline) {
            ring.clear();
            for (const ClipperLib::IntPoint &p : poly) {
                const double x = double(p.X), y = double(p.Y);
                ring.push_back(a * x + b * y + c);
                ring.push_back(d * x + e * y + f);
            }
            if (ring.size() >= 6) sink.AddRing(ring.data(), int(ring.size() / 2));
        }
    }
}

void Dash(const double *xy, int n, bool closed, const std::vector<double> &pattern, std::vector<CPolyline> &dashes)
{
    double period = 0;
    for (double v : pattern) period += v;
    if (pattern.empty() || !(period > 0) || n < 2) {
        dashes.emplace_back(xy, xy + 2 * n);
        if (closed && n >= 2) dashes.back().insert(dashes.back().end(), { xy[0], xy[1] });
        return;
    }
    size_t index = 0;
    double left = pattern[0];  // of the current dash or gap
    bool on = true;
    CPolyline current { xy[0], xy[1] };
    const int segments = closed ? n : n - 1;
    // A pattern of many tiny steps along a long path is capped.
    long long budget = 1 << 22;
    for (int s = 0; s < segments && budget > 0; ++s) {
        const int j = (s + 1) % n;
        double x0 = xy[2 * s], y0 = xy[2 * s + 1];
        const double x1 = xy[2 * j], y1 = xy[2 * j + 1];
        double len = std::hypot(x1 - x0, y1 - y0);
        if (len == 0) continue;
        const double ux = (x1 - x0) / len, uy = (y1 - y0) / len;
        while (len > 0 && budget-- > 0) {
            const double stepLen = std::min(left, len);
            x0 += ux * stepLen;
            y0 += uy * stepLen;
            len -= stepLen;
            left -= stepLen;
            if (on) {
                current.push_back(x0);
                current.push_back(y0);
            }
            if (left <= 0) {
                if (on && current.size() >= 4) dashes.push_back(current);
                current.clear();
                on = !on;
                index = (index + 1) % pattern.size();
                left = pattern[index];
                if (on) current = { x0, y0 };
                // Zero-length entries flip again at once.
            }
        }
    }
    if (on && current.size() >= 4) dashes.push_back(current);
}

int DropRepeats(std::vector<double> &xy)
{
    size_t out = 0;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        if (!std::isfinite(xy[i]) || !std::isfinite(xy[i + 1])) continue;
        if (out >= 2 && xy[out - 2] == xy[i] && xy[out - 1] == xy[i + 1]) continue;
        xy[out++] = xy[i];
        xy[out++] = xy[i + 1];
    }
    xy.resize(out);
    return int(out / 2);
}

bool LineEndShape(int kind, std::vector<double> &ring, double &setback)
{
    if (kind < 1 || kind > 36) return false;
    static const double sizes[4] = { 1.0, 1.5, 0.75, 2.0 };
    const int shape = (kind - 1) % 9 + 1;
    const double s = sizes[(kind - 1) / 9];
    ring.clear();
    auto add = [&](double x, double y) {
        ring.push_back(x * s);
        ring.push_back(y * s);
    };
    switch (shape) {
    case 1: add(0, 0); add(-3, 1.5); add(-3, -1.5); setback = 3; break;
    case 2: add(0, 0); add(-4, 1); add(-4, -1); setback = 4; break;
    case 3: add(0, 0); add(-3, 2.5); add(-3, -2.5); setback = 3; break;
    case 4: add(0, 0); add(-3.5, 1.75); add(-2.5, 0); add(-3.5, -1.75); setback = 2.5; break;
    case 5: add(0, 0); add(-3, 1.8); add(-3.6, 1.2); add(-1.4, 0); add(-3.6, -1.2); add(-3, -1.8); setback = 0.5; break;
    case 6:
        for (int i = 0; i < 32; ++i) {
            const double a = i * 2 * 3.14159265358979323846 / 32;
            add(-1.5 + 1.5 * std::cos(a), 1.5 * std::sin(a));
        }
        setback = 1.5;
        break;
    case 7: add(0, -1.5); add(0, 1.5); add(-3, 1.5); add(-3, -1.5); setback = 1.5; break;
    case 8: add(0, 0); add(-1.75, 1.25); add(-3.5, 0); add(-1.75, -1.25); setback = 1.75; break;
    default: add(0, -2); add(0, 2); add(-1, 2); add(-1, -2); setback = 0.5; break;
    }
    setback *= s;
    return true;
}

}  // namespace QuarnGDI::Detail
