/*
 * Turns the progress into one polygon per grid cell and hands the set to a polygon wipe operation.
 * SetIntoTarget calls GetShape, which divides the project frame into cells, asks GetLogShapeBox
 * for each cell's box and draws a rectangle or ellipse in it. GetLogShapeBox in turn scales the
 * size from GetMaxShapeSize, which is chosen so that the finished shape covers its cell, corners
 * included. Nothing is cached, so a change of progress or project size shows at the next call.
 */
#include "effects/transitions/IrisParams.h"

#include "effects/EffectRounding.h"
#include "effects/compositors/PolygonTweenOp.h"
#include "engine/archive/PersistRef.h"

#include <Q2DLtScale.h>

#include <afx.h>

#include <algorithm>
#include <cmath>
#include <numbers>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CIrisParams, "class QuarnAV::Compositors::CIrisParams")

namespace QuarnAV::Compositors {

using Effects::RoundHalfUp;

void CIrisParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CCompositorParams::Serialize(ar);
    // Both branches must keep the same field order. The flag travels as one byte, and a nonzero
    // byte loads as true.
    if (ar.IsStoring()) {
        ar << m_shape;
        SerializeDouble(ar, m_feather);
        ar << m_repeatX << m_repeatY;
        SerializeDouble(ar, m_centreX);
        SerializeDouble(ar, m_centreY);
        ar << BYTE(m_constrain ? 1 : 0);
        return;
    }
    ar >> m_shape;
    SerializeDouble(ar, m_feather);
    ar >> m_repeatX >> m_repeatY;
    SerializeDouble(ar, m_centreX);
    SerializeDouble(ar, m_centreY);
    BYTE constrain = 0;
    ar >> constrain;
    m_constrain = constrain != 0;
}

CParams* CIrisParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CIrisParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CIrisParams;
    // Shape and constraint cannot be blended, so both come from the same side, switching at t =
    // 0.5.
    const CIrisParams& step = t < 0.5 ? *this : *to;
    result->m_shape = step.m_shape;
    result->m_constrain = step.m_constrain;
    result->m_feather = Effects::TweenReal(m_feather, to->m_feather, t, -1e100, 1e100);
    result->m_centreX = Effects::TweenReal(m_centreX, to->m_centreX, t, -1e100, 1e100);
    result->m_centreY = Effects::TweenReal(m_centreY, to->m_centreY, t, -1e100, 1e100);
    // Rounded to whole cells: from 1 to 4 at t = 0.5 gives 1 + 2 = 3. The difference is taken in
    // double so that it cannot overflow a LONG.
    result->m_repeatX = m_repeatX + RoundHalfUp(t * (double(to->m_repeatX) - m_repeatX));
    result->m_repeatY = m_repeatY + RoundHalfUp(t * (double(to->m_repeatY) - m_repeatY));
    return result;
}

CParamsTarget* CIrisParams::CreateTarget() const
{
    return new CPolygonTweenOp;
}

bool CIrisParams::SetIntoTarget(CParamsTarget* target) const
{
    // Any other kind of target is refused before anything is set on it.
    auto* op = dynamic_cast<CPolygonTweenOp*>(target);
    if (!op)
        return false;
    Q2DPolyPolygon polygons;
    Q2DLtGeneral transform;
    GetShape(polygons, transform);
    op->SetFeather(m_feather);
    op->SetProjectRect(GetScaledProjectRect());
    op->SetPolygons(polygons);
    op->SetTransform(transform);
    return true;
}

bool CIrisParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CIrisParams*>(&other);
    return same && m_shape == same->m_shape && m_repeatX == same->m_repeatX && m_repeatY == same->m_repeatY &&
           m_constrain == same->m_constrain && std::fabs(m_feather - same->m_feather) <= 1e-6 &&
           std::fabs(m_centreX - same->m_centreX) <= 1e-6 && std::fabs(m_centreY - same->m_centreY) <= 1e-6;
}

bool CIrisParams::Scale(double factor)
{
    // Feather is the one length stored here; the repeats are counts, and the shapes are worked out
    // from the project size when asked for.
    m_feather *= factor;
    return true;
}

bool CIrisParams::Scale(double, double)
{
    // A single feather width cannot stretch differently in two directions, so this succeeds only
    // when there is practically no feather. No field changes either way.
    return std::fabs(m_feather) <= 1e-6;
}

CSize CIrisParams::GetMaxShapeSize(const CSize& cell) const
{
    const double a = cell.cx, b = cell.cy;
    switch (m_shape) {
    case Shape_Rectangle:
        if (m_constrain)
            return CSize(std::max(cell.cx, cell.cy), std::max(cell.cx, cell.cy));
        return cell;
    case Shape_Ellipse:
        if (m_constrain) {
            // The circle through the cell's corners, its diameter being the cell's diagonal: a 30
            // x 40 cell gives 50.
            const LONG d = RoundHalfUp(2 * std::sqrt((a / 2) * (a / 2) + (b / 2) * (b / 2)));
            return CSize(d, d);
        }
        // Stretching both axes by the square root of 2 puts the corners exactly on the ellipse, as
        // each axis then contributes one half to its equation.
        return CSize(RoundHalfUp(a * std::numbers::sqrt2), RoundHalfUp(b * std::numbers::sqrt2));
    default:
        // An unknown shape gets an empty box, which GetShape skips.
        return CSize(0, 0);
    }
}

CRect CIrisParams::GetLogShapeBox(const CRect& cell) const
{
    const CSize full = GetMaxShapeSize(cell.Size());
    const double p = GetProgress();
    const LONG bw = RoundHalfUp(full.cx * p), bh = RoundHalfUp(full.cy * p);
    // Only the near edge is rounded about the centre; the far one is that plus the size, so the
    // size is not rounded twice. A rectangle in a 1600 x 900 cell at the origin gives (400, 225,
    // 1200, 675) at p = 0.5.
    const LONG left = RoundHalfUp((cell.left + cell.right - bw) / 2.0);
    const LONG top = RoundHalfUp((cell.top + cell.bottom - bh) / 2.0);
    return CRect(left, top, left + bw, top + bh);
}

CRect CIrisParams::GetConstrainedBox(const CRect& box) const
{
    if (!m_constrain)
        return box;
    // Grows the shorter side about the centre: (0, 0, 100, 40) becomes (0, -30, 100, 70).
    const LONG side = std::max(box.Width(), box.Height());
    const LONG left = RoundHalfUp((box.left + box.right - side) / 2.0);
    const LONG top = RoundHalfUp((box.top + box.bottom - side) / 2.0);
    return CRect(left, top, left + side, top + side);
}

void CIrisParams::GetShape(Q2DPolyPolygon& polygons, Q2DLtGeneral& transform) const
{
    polygons.RemoveAll();
    // Set before the early return below, so the caller gets a valid transform even with no
    // polygons. The factor is 1/16, from polygon units to pixels.
    transform = Q2DLtScale(0.0625);
    transform += GetAcceptedTransform();
    // A grid of no cells, of cells narrower or shorter than a pixel, or of more
    // than the bound (the product taken in 64 bits), shows nothing.
    if (m_repeatX < 1 || m_repeatY < 1 || m_repeatX > GetProjectWidth() || m_repeatY > GetProjectHeight() ||
        LONGLONG(m_repeatX) * LONGLONG(m_repeatY) > s_nMaxCells)
        return;
    const double cw = 16.0 * GetProjectWidth() / m_repeatX, ch = 16.0 * GetProjectHeight() / m_repeatY;
    for (LONG i = 0; i < m_repeatY; ++i)
        for (LONG j = 0; j < m_repeatX; ++j) {
            // Edges are rounded from exact positions, so errors do not add up along the grid: 1000
            // pixels in 3 cells gives edges at 0, 5333, 10667 and 16000.
            const CRect cell(RoundHalfUp((j + 0.5) * cw - cw / 2), RoundHalfUp((i + 0.5) * ch - ch / 2),
                             RoundHalfUp((j + 0.5) * cw + cw / 2), RoundHalfUp((i + 0.5) * ch + ch / 2));
            const CRect box = GetLogShapeBox(cell);
            if (box.IsRectEmpty())
                continue;
            // The polygon wipe fills by the winding rule, so overlapping shapes of
            // one turning sense fill as their union.
            Q2DArrayPoint ring;
            if (m_shape == Shape_Rectangle) {
                ring.Add(box.left, box.top);
                ring.Add(box.right, box.top);
                ring.Add(box.right, box.bottom);
                ring.Add(box.left, box.bottom);
            } else {
                const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
                const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
                // About a point every two pixels of the outline (boxes are in 1/16
                // pixel), 8 to 128 of them, a multiple of 8 so that the diagonals'
                // points, which meet the cell's corners at the end, are among them.
                const double outline = std::numbers::pi * (rx + ry) / 16;
                // With rx = ry = 320, a circle 40 pixels across, outline is about 125.7, so the
                // result is 8 * 8 = 64 points.
                const int steps = 8 * int(std::clamp(std::ceil(outline / 16), 1.0, 16.0));
                for (int k = 0; k < steps; ++k) {
                    const double a = 2 * std::numbers::pi * k / steps;
                    ring.Add(RoundHalfUp(cx + rx * std::cos(a)), RoundHalfUp(cy + ry * std::sin(a)));
                }
            }
            ring.AddClose();
            polygons.Add(ring);
        }
}

namespace {

struct CIrisRegistration
{
    CIrisRegistration()
    {
        RegisterFactoryByTypeName<CIrisParams>();
        RegisterFactory<CIrisParams>("CIrisParams");
    }
};

const CIrisRegistration registrationIris;

} // namespace

} // namespace QuarnAV::Compositors
