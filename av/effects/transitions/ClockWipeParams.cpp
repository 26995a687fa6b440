/*
 * Builds the revealed area of two wipes as one polygon and hands it to a CPolygonTweenOp. In both
 * classes SetIntoTarget calls GetShape, which cuts the frame's border with a line placed by the
 * progress, and SetPolygonWipe then passes on the project rectangle, polygon, transform and
 * feather. Points are whole numbers of 1/750 pixel, so a polygon is only meaningful with the
 * transform made beside it. The border is listed clockwise on the screen, starting from the top
 * middle for the clock hand and from the top-left corner for the straight edge.
 */
#include "effects/transitions/ClockWipeParams.h"
#include "effects/transitions/LinearWipeParams.h"

#include "effects/EffectRounding.h"
#include "effects/compositors/PolygonTweenOp.h"
#include "effects/transitions/FrameWalk.h"
#include "engine/archive/PersistRef.h"

#include <Q2DLtScale.h>

#include <afx.h>

#include <cmath>
#include <numbers>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CClockWipeParams, "class QuarnAV::Compositors::CClockWipeParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CLinearWipeParams, "class QuarnAV::Compositors::CLinearWipeParams")

namespace QuarnAV::Compositors {

namespace {

// An angle brought into 0 ... 2 pi.
double WholeTurn(double angle)
{
    // fmod keeps the sign of the angle, so a negative remainder needs one more turn: -pi/2 becomes
    // 3 pi/2.
    double a = std::fmod(angle, 2 * std::numbers::pi);
    if (a < 0)
        a += 2 * std::numbers::pi;
    return a;
}

// The whole frame, in 1/750 pixel.
void WholeFrame(Q2DPolyPolygon& polygons, double w, double h)
{
    polygons.Add(Q2DArrayPoint(CRect(0, 0, Effects::RoundHalfUp(w * 750), Effects::RoundHalfUp(h * 750))));
}

bool SetPolygonWipe(CParamsTarget* target, const CRect& project, const Q2DPolyPolygon& polygons,
                    const Q2DLtGeneral& transform, double feather)
{
    auto* op = dynamic_cast<CPolygonTweenOp*>(target);
    if (!op)
        return false;
    op->SetProjectRect(project);
    op->SetPolygons(polygons);
    op->SetTransform(transform);
    op->SetFeather(feather);
    return true;
}

} // namespace

// The clock wipe

void CClockWipeParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CCompositorParams::Serialize(ar);
    if (ar.IsStoring()) {
        ar << BYTE(m_clockwise ? 1 : 0);
    } else {
        // The flag travels as one byte, and any value but 0 loads as clockwise.
        BYTE clockwise = 0;
        ar >> clockwise;
        m_clockwise = clockwise != 0;
    }
    SerializeDouble(ar, m_feather);
}

CParams* CClockWipeParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CClockWipeParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CClockWipeParams;
    // A direction has no halfway value, so it switches to the other set's at t = 0.5 while the
    // feather is tweened.
    result->m_clockwise = t < 0.5 ? m_clockwise : to->m_clockwise;
    result->m_feather = Effects::TweenReal(m_feather, to->m_feather, t, -1e100, 1e100);
    return result;
}

CParamsTarget* CClockWipeParams::CreateTarget() const
{
    return new CPolygonTweenOp;
}

bool CClockWipeParams::SetIntoTarget(CParamsTarget* target) const
{
    // Tested before the shape is built, so a target of another type costs no geometry and is left
    // untouched.
    if (!dynamic_cast<CPolygonTweenOp*>(target))
        return false;
    Q2DPolyPolygon polygons;
    Q2DLtGeneral transform;
    GetShape(polygons, transform);
    return SetPolygonWipe(target, GetScaledProjectRect(), polygons, transform, m_feather);
}

bool CClockWipeParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CClockWipeParams*>(&other);
    return same && m_clockwise == same->m_clockwise && std::fabs(m_feather - same->m_feather) <= 1e-6;
}

bool CClockWipeParams::Scale(double factor)
{
    m_feather *= factor;
    return true;
}

bool CClockWipeParams::Scale(double, double)
{
    // One feather width cannot follow two different factors, so this succeeds only when the
    // feather is practically 0 and there is nothing to scale.
    return std::fabs(m_feather) <= 1e-6;
}

void CClockWipeParams::GetShape(Q2DPolyPolygon& polygons, Q2DLtGeneral& transform) const
{
    polygons.RemoveAll();
    // The order matters: points go from 1/750 pixel to project pixels first, and the accepted
    // transform then acts on pixels. Both are set before the early returns, so the transform is
    // valid even when the polygon is empty. A progress that is not a number fails the test below
    // and also gives an empty shape.
    transform = Q2DLtScale(1 / 750.0);
    transform += GetAcceptedTransform();
    const double w = GetProjectWidth(), h = GetProjectHeight();
    // At the ends the hand lies on the top edge, where a line test could go either
    // way: nothing is wiped at the start and everything at the end.
    if (!(GetProgress() > 0))
        return;
    if (GetProgress() >= 1) {
        WholeFrame(polygons, w, h);
        return;
    }
    // The angle is measured anticlockwise from the right, and the sine is negated because y grows
    // downwards. At progress 0.25 the anticlockwise hand has a = pi and points left; the clockwise
    // one uses t = 0.75, which wraps to a = 0 and points right.
    const double t = m_clockwise ? 1 - GetProgress() : GetProgress();
    const double a = WholeTurn((2 * t + 0.5) * std::numbers::pi);
    const WalkLine hand { w / 2, h / 2, std::cos(a), -std::sin(a), true };
    // The top middle closes the list as a fifth point, because the walk starts there and has to
    // come back to it.
    const double corners[5][2] = { { w, 0 }, { w, h }, { 0, h }, { 0, 0 }, { w / 2, 0 } };
    Q2DArrayPoint ring;
    const auto add = [&](double x, double y) {
        ring.Add(Effects::RoundHalfUp(x * 750), Effects::RoundHalfUp(y * 750));
    };
    // The border is walked clockwise for either direction, so the ring is put together
    // differently. Clockwise, it runs from the top middle along the border to the hand and then to
    // the centre. Anticlockwise, it starts at the centre, joins the border at the hand and follows
    // it back to the top middle.
    if (m_clockwise)
        add(w / 2, 0);
    else
        add(w / 2, h / 2);
    // The flag m_clockwise says whether the walk starts inside the sector: the stretch just right
    // of the top middle is swept first by a clockwise hand and last by an anticlockwise one.
    WalkFrame(ring, corners, 5, w / 2, 0, hand, m_clockwise, 750);
    if (m_clockwise)
        add(w / 2, h / 2);
    else
        add(w / 2, 0);
    ring.AddClose();
    polygons.Add(ring);
}

// The linear wipe

void CLinearWipeParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CCompositorParams::Serialize(ar);
    SerializeDouble(ar, m_angle);
    SerializeDouble(ar, m_feather);
}

CParams* CLinearWipeParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CLinearWipeParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CLinearWipeParams;
    // The angle goes in without removing whole turns, which GetShape does later, so a tween from 0
    // to 4 pi can turn the edge twice.
    result->m_angle = Effects::TweenReal(m_angle, to->m_angle, t, -1e100, 1e100);
    result->m_feather = Effects::TweenReal(m_feather, to->m_feather, t, 0, 1000);
    return result;
}

CParamsTarget* CLinearWipeParams::CreateTarget() const
{
    return new CPolygonTweenOp;
}

bool CLinearWipeParams::SetIntoTarget(CParamsTarget* target) const
{
    if (!dynamic_cast<CPolygonTweenOp*>(target))
        return false;
    Q2DPolyPolygon polygons;
    Q2DLtGeneral transform;
    GetShape(polygons, transform);
    return SetPolygonWipe(target, GetScaledProjectRect(), polygons, transform, m_feather);
}

bool CLinearWipeParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CLinearWipeParams*>(&other);
    return same && std::fabs(m_angle - same->m_angle) <= 1e-6 && std::fabs(m_feather - same->m_feather) <= 1e-6;
}

bool CLinearWipeParams::Scale(double factor)
{
    // Only the feather is a length; the angle is unaffected by a uniform scale.
    m_feather *= factor;
    return true;
}

bool CLinearWipeParams::Scale(double, double)
{
    return std::fabs(m_feather) <= 1e-6;
}

void CLinearWipeParams::GetShape(Q2DPolyPolygon& polygons, Q2DLtGeneral& transform) const
{
    polygons.RemoveAll();
    transform = Q2DLtScale(1 / 750.0);
    transform += GetAcceptedTransform();
    const double w = GetProjectWidth(), h = GetProjectHeight(), p = GetProgress();
    // At the ends the edge runs through a corner, where a line test could go
    // either way: nothing is wiped at the start and everything at the end.
    if (!(p > 0))
        return;
    if (p >= 1) {
        WholeFrame(polygons, w, h);
        return;
    }
    const double theta = WholeTurn(m_angle);
    // The edge passes through a point that travels along a diagonal, from the corner the wipe
    // starts in to the opposite one. The signs of sine and cosine choose that corner, so the edge
    // just touches the frame at progress 0 and just leaves it at 1. With angle 0 at progress 0.25
    // and a height of 1080, the edge is horizontal at y = 270 and the top 270 rows are shown.
    const double ky = std::sin(theta) > 0 ? p : 1 - p;
    const double kx = std::cos(theta) > 0 ? p : 1 - p;
    const WalkLine edge { w * ky, h * kx, std::cos(theta), -std::sin(theta), false };
    // The top-left corner is inside when it is not anticlockwise of the directed edge.
    const bool inside = !(edge.dx * (0 - edge.y) - edge.dy * (0 - edge.x) > 0);
    const double corners[4][2] = { { w, 0 }, { w, h }, { 0, h }, { 0, 0 } };
    Q2DArrayPoint ring;
    WalkFrame(ring, corners, 4, 0, 0, edge, inside, 750);
    ring.AddClose();
    polygons.Add(ring);
}

namespace {

struct CClockWipeRegistration
{
    // Runs during static initialisation and registers both wipes, each under its declared type
    // name and its bare class name.
    CClockWipeRegistration()
    {
        RegisterFactoryByTypeName<CClockWipeParams>();
        RegisterFactory<CClockWipeParams>("CClockWipeParams");
        RegisterFactoryByTypeName<CLinearWipeParams>();
        RegisterFactory<CLinearWipeParams>("CLinearWipeParams");
    }
};

const CClockWipeRegistration registrationClockWipe;

} // namespace

} // namespace QuarnAV::Compositors
