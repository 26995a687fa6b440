/*
 * Builds the outline of bands that slide in alternately from two opposite sides, and hands it to a
 * polygon operation with the feather. GetShape lays the bands out unrotated, in units of 1/750
 * pixel, over a box large enough for the turned frame, and returns a transform that brings them
 * back onto the frame. SetIntoTarget combines both with the frame rectangle. Angle, feather and
 * count travel through the shared stripe helpers for storing, blending and comparing.
 */
#include "effects/transitions/BandsParams.h"

#include "effects/EffectRounding.h"
#include "effects/compositors/PolygonTweenOp.h"
#include "effects/transitions/StripeWipe.h"
#include "engine/archive/PersistRef.h"

#include <Q2DLtRotate.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>

#include <cmath>
#include <vector>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CBandsParams, "class QuarnAV::Compositors::CBandsParams")

namespace QuarnAV::Compositors {

namespace {

// More bands than any frame has rows of pixels draw nothing rather than take
// minutes over sub-pixel slivers.
constexpr double kMaxBands = 4096;

void AddRect(Q2DPolyPolygon& polygons, LONG left, LONG top, LONG right, LONG bottom)
{
    Q2DArrayPoint ring;
    ring.Add(left, top);
    ring.Add(right, top);
    ring.Add(right, bottom);
    ring.Add(left, bottom);
    ring.AddClose();
    polygons.Add(ring);
}

} // namespace

void CBandsParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CCompositorParams::Serialize(ar);
    StripeFields fields { m_angle, m_feather, m_count };
    // The same call serves storing and loading, so the fields go out through a temporary copy and
    // are read back from it; without the copy back a load would change nothing.
    SerializeStripeFields(ar, fields);
    m_angle = fields.angle, m_feather = fields.feather, m_count = fields.count;
}

CParams* CBandsParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CBandsParams*>(other);
    if (!to)
        return nullptr;
    const StripeFields f = TweenStripeFields({ m_angle, m_feather, m_count },
                                             { to->m_angle, to->m_feather, to->m_count }, t);
    auto* result = new CBandsParams;
    result->m_angle = f.angle, result->m_feather = f.feather, result->m_count = f.count;
    return result;
}

CParamsTarget* CBandsParams::CreateTarget() const
{
    return new CPolygonTweenOp;
}

bool CBandsParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CBandsParams*>(&other);
    return same && StripeFieldsEqual({ m_angle, m_feather, m_count }, { same->m_angle, same->m_feather, same->m_count });
}

bool CBandsParams::Scale(double factor)
{
    // Only the feather is a length in pixels; the angle and the number of bands do not depend on
    // the frame's size.
    m_feather *= factor;
    return true;
}

bool CBandsParams::Scale(double, double)
{
    // A single feather width cannot follow different factors across and down, so an uneven stretch
    // is accepted only when there is practically no feather.
    return std::fabs(m_feather) <= 1e-6;
}

bool CBandsParams::SetIntoTarget(CParamsTarget* target) const
{
    // The target's type is checked first, so no shape is built for one that cannot take it.
    if (!dynamic_cast<CPolygonTweenOp*>(target))
        return false;
    Q2DPolyPolygon polygons;
    Q2DLtGeneral transform;
    GetShape(polygons, transform);
    return SetStripeTarget(target, GetScaledProjectRect(), polygons, transform, m_feather);
}

void CBandsParams::GetShape(Q2DPolyPolygon& polygons, Q2DLtGeneral& transform) const
{
    using Effects::RoundHalfUp;
    polygons.RemoveAll();
    const double w = GetProjectWidth(), h = GetProjectHeight(), t = GetProgress();
    const Q2DLtRotate rotation(m_angle, 0);
    CRect bounds(0, 0, GetProjectWidth(), GetProjectHeight());
    // The bounding box of the turned frame is what the bands must fill. At a quarter turn a 1920
    // by 1080 frame needs a box about 1080 wide and 1920 high.
    rotation.ApplyToMaxRect(bounds);
    const double wr = bounds.Width(), hr = bounds.Height();

    // The order matters: scale to pixels, centre the box on the origin, undo the rotation there,
    // move to the frame's centre, then apply the accepted transform. Rotating before centring
    // would swing the bands about a corner.
    transform = Q2DLtScale(1 / 750.0);
    transform += Q2DLtTranslate(-wr / 2, -hr / 2);
    transform += Q2DLtGeneral(rotation).GetInverse();
    transform += Q2DLtTranslate(w / 2, h / 2);
    transform += GetAcceptedTransform();

    const double n = m_count;
    // Written as a negated test so that a NaN count also returns, leaving the polygons empty but
    // the transform set.
    if (!(n > 0) || n > kMaxBands)
        return;
    // xa is the right edge of bands coming from the left and xb the left edge of those from the
    // right. With wr = 100 and t = 0.25 they are 18750 and 56250, out of a full width xw of 75000.
    const LONG xa = RoundHalfUp(t * wr * 750), xb = RoundHalfUp((1 - t) * wr * 750), xw = RoundHalfUp(wr * 750);
    const LONG c = LONG(std::ceil(n));
    const double q = 1 / n;
    const double f = std::floor(n) == c ? q : (1 - std::floor(n) * q) / 2;
    std::vector<LONG> y(static_cast<size_t>(c));
    // y[i] is the lower edge of band i. A count of 4 gives edges at 0.25, 0.5, 0.75 and 1 of the
    // height.
    y[0] = RoundHalfUp(hr * f * 750);
    for (LONG i = 1; i <= c - 2; ++i)
        y[size_t(i)] = RoundHalfUp((i * q + f) * hr * 750);
    // The last edge is set to the full height directly, so the bands reach the bottom whatever the
    // steps add up to. With a single band this overwrites y[0].
    y[size_t(c - 1)] = RoundHalfUp(hr * 750);

    // True up to half time, when the two sets of bands have not yet passed each other.
    if (xb >= xa) {
        // Apart: each band its own rectangle, even ones from the left, odd ones from the right.
        for (LONG i = 0; i < c; ++i) {
            const LONG top = i == 0 ? 0 : y[size_t(i - 1)];
            if (i % 2 == 0)
                AddRect(polygons, 0, top, xa, y[size_t(i)]);
            else
                AddRect(polygons, xb, top, xw, y[size_t(i)]);
        }
        return;
    }
    // Overlapping: one comb outlining every band.
    Q2DArrayPoint ring;
    LONG previous = 0;
    // Down the right-hand side: even bands end at xa, odd ones at the full width.
    for (LONG i = 0; i < c; ++i) {
        const LONG x = i % 2 ? xw : xa;
        ring.Add(x, previous);
        ring.Add(x, y[size_t(i)]);
        previous = y[size_t(i)];
    }
    // Back up the left-hand side: odd bands begin at xb, even ones at 0. The loop stops before
    // band 0, whose left edge is added after it. At t = 1 xa is the full width and xb is 0, so the
    // comb becomes the whole box.
    for (LONG i = c - 1; i >= 1; --i) {
        const LONG x = i % 2 ? xb : 0;
        ring.Add(x, y[size_t(i)]);
        ring.Add(x, y[size_t(i - 1)]);
    }
    ring.Add(0, y[0]);
    ring.Add(0, 0);
    ring.AddClose();
    polygons.Add(ring);
}

namespace {

struct CBandsRegistration
{
    CBandsRegistration()
    {
        RegisterFactoryByTypeName<CBandsParams>();
        RegisterFactory<CBandsParams>("CBandsParams");
    }
};

const CBandsRegistration registrationBands;

} // namespace

} // namespace QuarnAV::Compositors
