/*
 * Implements two transitions that are pure transforms of B: one scales and rotates it about its
 * centre, the other scales it along an unrotated, curving path. Neither makes a target; the result
 * leaves through IsTransformAndBlend, worked out from the current progress. At progress 1 both
 * transforms come to the identity, so B fills the frame exactly. Tweening interpolates the real
 * fields and switches the integer ones at the middle.
 */
#include "effects/transitions/SpinParams.h"
#include "effects/transitions/SpiralParams.h"

#include "effects/EffectRounding.h"
#include "effects/transitions/CrossZoomParams.h"
#include "engine/archive/PersistRef.h"

#include <Q2DLtGeneral.h>
#include <Q2DLtRotate.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>

#include <afx.h>

#include <algorithm>
#include <cmath>
#include <numbers>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CSpinParams, "class QuarnAV::Compositors::CSpinParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CSpiralParams, "class QuarnAV::Compositors::CSpiralParams")

namespace QuarnAV::Compositors {

namespace {

Q2DLtRotate Radians(double angle)
{
    Q2DLtRotate rotation;
    rotation.SetFromRadians(angle);
    return rotation;
}

} // namespace

void CSpinParams::Serialize(CArchive& ar)
{
    const LONG schema = SerializeSchema(ar, s_nSchema);
    CCompositorParams::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_alignment << m_direction;
    } else {
        // A schema 10 archive leaves m_direction at the value the object already had, which is 1
        // in a new one.
        ar >> m_alignment;
        if (schema > 10)
            ar >> m_direction;
    }
    SerializeDouble(ar, m_revolutions);
}

CParams* CSpinParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CSpinParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CSpinParams;
    const CSpinParams& step = t < 0.5 ? *this : *to;
    result->m_alignment = step.m_alignment;
    result->m_direction = step.m_direction;
    result->m_revolutions = Effects::TweenReal(m_revolutions, to->m_revolutions, t, 0, 1e100);
    return result;
}

bool CSpinParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CSpinParams*>(&other);
    return same && m_alignment == same->m_alignment && m_direction == same->m_direction &&
           std::fabs(m_revolutions - same->m_revolutions) <= 1e-6;
}

bool CSpinParams::IsTransformAndBlend(XFBLENDSTRUCT& blend) const
{
    const double p = GetProgress(), w = GetProjectWidth(), h = GetProjectHeight();
    // This is the turn still to go: with 1 revolution at progress 0.75 it is a quarter turn, and
    // at progress 1 it is zero.
    double turn = 2 * std::numbers::pi * m_revolutions * (1 - p);
    if (m_direction != 1)
        turn = -turn;
    double ax = 0.5, ay = 0.5;
    CCrossZoomParams::GetAlignPt(m_alignment, ax, ay);
    // B's centre goes to the origin first, because the scale and the turn both act about the
    // origin.
    Q2DLtGeneral spin = Q2DLtTranslate(-w / 2, -h / 2);
    spin += Q2DLtScale(p);
    spin += Radians(turn);
    // Together the two shifts put B's centre at ax * w + (0.5 - ax) * w * p, and likewise in y.
    // With ax 0, w 1920 and p 0.5 that is 480, so the half-size picture, before turning, has its
    // left edge on the frame's. At p 1 the centre is w / 2 for any ax.
    spin += Q2DLtTranslate((0.5 - ax) * w * p, (0.5 - ay) * h * p);
    spin += Q2DLtTranslate(ax * w, ay * h);
    blend.m_srcTransform = spin;
    blend.m_blendMode = BlendMode_Normal;
    return true;
}

void CSpiralParams::Serialize(CArchive& ar)
{
    const LONG schema = SerializeSchema(ar, s_nSchema);
    CCompositorParams::Serialize(ar);
    // Direction comes before alignment here, the reverse of CSpinParams, so the two archive forms
    // can't share code as they stand.
    if (ar.IsStoring())
        ar << m_direction << m_alignment;
    else
        ar >> m_direction >> m_alignment;
    SerializeDouble(ar, m_revolutions);
    // Storing writes the current schema and so includes the scale; a schema 10 archive leaves the
    // object's own value in place.
    if (ar.IsStoring() || schema > 10)
        SerializeDouble(ar, m_initialScale);
}

CParams* CSpiralParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CSpiralParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CSpiralParams;
    const CSpiralParams& step = t < 0.5 ? *this : *to;
    result->m_direction = step.m_direction;
    result->m_alignment = step.m_alignment;
    // Unlike the spin's range, this one admits negative revolutions, which reverse the turn just
    // as the direction does.
    result->m_revolutions = Effects::TweenReal(m_revolutions, to->m_revolutions, t, -1e100, 1e100);
    result->m_initialScale = Effects::TweenReal(m_initialScale, to->m_initialScale, t, 0, 1);
    return result;
}

bool CSpiralParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CSpiralParams*>(&other);
    return same && m_direction == same->m_direction && m_alignment == same->m_alignment &&
           std::fabs(m_revolutions - same->m_revolutions) <= 1e-6 &&
           std::fabs(m_initialScale - same->m_initialScale) <= 1e-6;
}

bool CSpiralParams::IsTransformAndBlend(XFBLENDSTRUCT& blend) const
{
    const double p = GetProgress(), w = GetProjectWidth(), h = GetProjectHeight();
    const double s = p + (1 - p) * m_initialScale;
    const double pi = std::numbers::pi;
    // The angle at which the path ends, counted anticlockwise from the right; values other than 0,
    // 1 and 3 end at the right.
    const double rest = m_alignment == 0 ? pi : m_alignment == 1 ? pi / 2 : m_alignment == 3 ? 3 * pi / 2 : 0;
    const double r = m_direction == 1 ? m_revolutions : -m_revolutions;
    const double angle = rest + 2 * pi * r * (1 - p);
    // At progress 0 the distance is half the frame plus half the scaled picture, so a B standing
    // at one side just touches the frame from outside. With w 1920 and scale 0.5 that is 960 + 480
    // = 1440. The factor 1 - p draws the path in to the centre.
    const double dx = (m_initialScale + 1) * w / 2 * (1 - p) * std::cos(angle);
    const double dy = (m_initialScale + 1) * h / 2 * (1 - p) * std::sin(angle);
    Q2DLtGeneral spiral = Q2DLtTranslate(-w / 2, -h / 2);
    spiral += Q2DLtScale(s);
    spiral += Q2DLtTranslate(w / 2, h / 2);
    // The y axis points down, so dy is negated to make a positive sine mean above the centre.
    spiral += Q2DLtTranslate(dx, -dy);
    blend.m_srcTransform = spiral;
    blend.m_blendMode = BlendMode_Normal;
    return true;
}

namespace {

struct CSpinRegistration
{
    CSpinRegistration()
    {
        RegisterFactoryByTypeName<CSpinParams>();
        RegisterFactory<CSpinParams>("CSpinParams");
        RegisterFactoryByTypeName<CSpiralParams>();
        RegisterFactory<CSpiralParams>("CSpiralParams");
    }
};

const CSpinRegistration registrationSpin;

} // namespace

} // namespace QuarnAV::Compositors
