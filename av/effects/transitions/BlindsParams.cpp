/*
 * Opens evenly spaced slits across the frame until they meet, and hands their outlines to a
 * polygon operation with the feather. GetShape spaces the slit centres along a diagonal of the
 * frame, widens each with progress, and uses ClipToStrip to cut the frame down to that strip.
 * Points are worked out in frame pixels and stored in units of 1/750 pixel, which the returned
 * transform scales back. The stripe helpers handle angle, feather and count for storing, blending
 * and comparing.
 */
#include "effects/transitions/BlindsParams.h"

#include "effects/EffectRounding.h"
#include "effects/compositors/PolygonTweenOp.h"
#include "effects/transitions/StripeWipe.h"
#include "engine/archive/PersistRef.h"

#include <Q2DLtScale.h>

#include <cmath>
#include <numbers>
#include <vector>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CBlindsParams, "class QuarnAV::Compositors::CBlindsParams")

namespace QuarnAV::Compositors {

namespace {

// More slits than any frame has pixels across draw nothing rather than take
// minutes over sub-pixel slivers (fuzzing found 41000 slits taking 75 s).
constexpr double kMaxBlinds = 4096;

struct Point
{
    double x, y;
};

// The part of the polygon where normal . p lies within lo ... hi.
std::vector<Point> ClipToStrip(const std::vector<Point>& polygon, const Point& normal, double lo, double hi)
{
    // Cuts the polygon along one line, keeping the side at or above the bound for sign 1 and at or
    // below it for sign -1. Corners on the line count as inside.
    auto clip = [&](const std::vector<Point>& in, double bound, double sign) {
        std::vector<Point> out;
        const auto inside = [&](const Point& p) { return sign * (normal.x * p.x + normal.y * p.y - bound) >= 0; };
        for (size_t i = 0; i < in.size(); ++i) {
            const Point& a = in[i];
            const Point& b = in[(i + 1) % in.size()];
            const double da = normal.x * a.x + normal.y * a.y - bound, db = normal.x * b.x + normal.y * b.y - bound;
            if (inside(a))
                out.push_back(a);
            if (inside(a) != inside(b)) {
                // The crossing's share of the way from a to b: distances of -2 and 6 give 0.25.
                // Only one end is inside, so the distances differ and the divisor is not zero.
                const double k = da / (da - db);
                out.push_back({ a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k });
            }
        }
        return out;
    };
    // The upper cut works on what the lower cut left; an empty polygon passes through as empty.
    return clip(clip(polygon, lo, 1), hi, -1);
}

} // namespace

void CBlindsParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CCompositorParams::Serialize(ar);
    StripeFields fields { m_angle, m_feather, m_count };
    SerializeStripeFields(ar, fields);
    // Needed for loading, where the helper puts the values it reads into the temporary copy.
    m_angle = fields.angle, m_feather = fields.feather, m_count = fields.count;
}

CParams* CBlindsParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CBlindsParams*>(other);
    if (!to)
        return nullptr;
    const StripeFields f = TweenStripeFields({ m_angle, m_feather, m_count },
                                             { to->m_angle, to->m_feather, to->m_count }, t);
    auto* result = new CBlindsParams;
    result->m_angle = f.angle, result->m_feather = f.feather, result->m_count = f.count;
    return result;
}

CParamsTarget* CBlindsParams::CreateTarget() const
{
    return new CPolygonTweenOp;
}

bool CBlindsParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CBlindsParams*>(&other);
    return same && StripeFieldsEqual({ m_angle, m_feather, m_count }, { same->m_angle, same->m_feather, same->m_count });
}

bool CBlindsParams::Scale(double factor)
{
    // The angle and count hold at every size, so the feather alone is scaled.
    m_feather *= factor;
    return true;
}

bool CBlindsParams::Scale(double, double)
{
    // One feather width cannot match two different stretch factors, so this succeeds only with
    // next to no feather.
    return std::fabs(m_feather) <= 1e-6;
}

bool CBlindsParams::SetIntoTarget(CParamsTarget* target) const
{
    if (!dynamic_cast<CPolygonTweenOp*>(target))
        return false;
    Q2DPolyPolygon polygons;
    Q2DLtGeneral transform;
    GetShape(polygons, transform);
    return SetStripeTarget(target, GetScaledProjectRect(), polygons, transform, m_feather);
}

void CBlindsParams::GetShape(Q2DPolyPolygon& polygons, Q2DLtGeneral& transform) const
{
    polygons.RemoveAll();
    // The transform is set before the count is checked, so it is valid even when no slits are
    // added. No centring is needed, as the points already lie in the frame's own coordinates.
    transform = Q2DLtScale(1 / 750.0);
    transform += GetAcceptedTransform();
    const double n = m_count;
    if (!(n > 0) || n > kMaxBlinds)
        return;
    const double w = GetProjectWidth(), h = GetProjectHeight(), t = GetProgress();
    // Positions are fractions of the diagonal. With 4 slits per frame and t = 0.5, slit 1 runs
    // from 0.1875 to 0.3125; at t = 1 it runs from 0.125 to 0.375, where slit 2 begins, so the
    // frame is fully covered.
    const double step = 1 / n, half = step / 2;
    // Lines half a turn apart are the same, so the angle is brought into 0 to pi. fmod keeps the
    // sign, so -pi / 4 needs pi added and becomes 3 pi / 4.
    double theta = std::fmod(m_angle, std::numbers::pi);
    if (theta < 0)
        theta += std::numbers::pi;
    const double c = std::cos(theta), s = std::sin(theta);
    // Past a quarter turn the slits lean the other way, so their centres follow the diagonal from
    // (0, h) to (w, 0). Along the other one they would not span the frame.
    const bool anti = c < 0;
    // The slits' lines run along (c, -s); this is square to them.
    const Point normal { s, c };
    const std::vector<Point> frame { { 0, 0 }, { w, 0 }, { w, h }, { 0, h } };
    // One more than the count, because slits are centred on both ends: a count of 4 has centres at
    // 0, 0.25, 0.5, 0.75 and 1. The outer halves of the end slits are clipped away.
    const LONG slits = LONG(std::ceil(n)) + 1;
    for (LONG i = 0; i < slits; ++i) {
        const double lo = i * step - half * t, hi = i * step + half * t;
        const Point p1 { w * lo, anti ? h * (1 - lo) : h * lo };
        const Point p2 { w * hi, anti ? h * (1 - hi) : h * hi };
        // The two points on the diagonal become distances along the normal, put in order because
        // ClipToStrip expects the lower bound first.
        const double k1 = normal.x * p1.x + normal.y * p1.y, k2 = normal.x * p2.x + normal.y * p2.y;
        const std::vector<Point> slit = ClipToStrip(frame, normal, std::min(k1, k2), std::max(k1, k2));
        Q2DArrayPoint ring;
        for (const Point& p : slit)
            ring.Add(Effects::RoundHalfUp(p.x * 750), Effects::RoundHalfUp(p.y * 750));
        ring.AddClose();
        polygons.Add(ring);
    }
}

namespace {

// Makes the factory known under the type name and the short name during static initialisation.
struct CBlindsRegistration
{
    CBlindsRegistration()
    {
        RegisterFactoryByTypeName<CBlindsParams>();
        RegisterFactory<CBlindsParams>("CBlindsParams");
    }
};

const CBlindsRegistration registrationBlinds;

} // namespace

} // namespace QuarnAV::Compositors
