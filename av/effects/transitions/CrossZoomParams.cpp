/*
 * Zooms A in and B out while one is mixed over the other, and describes each frame as two
 * transforms and an opacity. IsTransformAndBlend combines the scale and alignments of
 * CCrossZoomParams with the sources and mix of its base, whose methods are defined here too. No
 * target object is involved: the result goes straight into the caller's XFBLENDSTRUCT.
 */
#include "effects/transitions/CrossZoomParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <Q2DLtGeneral.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>

#include <afx.h>

#include <algorithm>
#include <cmath>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CCrossZoomParams, "class QuarnAV::Compositors::CCrossZoomParams")

namespace QuarnAV::Compositors {

namespace {

double HeldTo(double x, double lo, double hi)
{
    // The upper bound is tested first and also catches a value that is not a number, so
    // SetInitialScale turns that into 1000.
    return std::isnan(x) || x >= hi ? hi : std::max(x, lo);
}

// A zoom by s about the alignment point, built as the frame's centre scaled and moved.
Q2DLtPlanar ZoomAbout(double s, LONG alignment, double w, double h)
{
    double ax = 0.5, ay = 0.5;
    CCrossZoomParams::GetAlignPt(alignment, ax, ay);
    // The steps add up to x' = s (x - ax w) + ax w, which leaves the alignment point fixed. With w
    // = 100, ax = 1 and s = 2, x = 100 stays at 100 and the centre at 50 moves to 0.
    Q2DLtGeneral zoom = Q2DLtTranslate(-w / 2, -h / 2);
    zoom += Q2DLtScale(s);
    zoom += Q2DLtTranslate((0.5 - ax) * w * s, (0.5 - ay) * h * s);
    zoom += Q2DLtTranslate(ax * w, ay * h);
    return zoom;
}

} // namespace

void CCrossEffectParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CCompositorParams::Serialize(ar);
    if (ar.IsStoring())
        ar << m_affectedSources;
    else
        ar >> m_affectedSources;
    SerializeDouble(ar, m_blendWidth);
}

double CCrossEffectParams::MixAt(double p) const
{
    // A width of practically 0 would divide by nothing below, so it becomes a hard cut.
    if (std::fabs(m_blendWidth) <= 1e-6)
        return p < 0.5 ? 0 : 1;
    // With a width of 0.5 the mix is 0 up to progress 0.25, 0.3 at 0.4, and 1 from 0.75 on.
    return std::clamp((p - 0.5) / m_blendWidth + 0.5, 0.0, 1.0);
}

bool CCrossEffectParams::CrossFieldsEqual(const CCrossEffectParams& other) const
{
    return m_affectedSources == other.m_affectedSources && std::fabs(m_blendWidth - other.m_blendWidth) <= 1e-6;
}

void CCrossZoomParams::GetAlignPt(LONG alignment, double& ax, double& ay)
{
    switch (alignment) {
    case 1: ax = 0, ay = 0; break;
    case 2: ax = 1, ay = 0; break;
    case 3: ax = 0, ay = 1; break;
    case 4: ax = 1, ay = 1; break;
    default: ax = 0.5, ay = 0.5; break;
    }
}

void CCrossZoomParams::SetInitialScale(double scale)
{
    m_initialScale = HeldTo(scale, 1, 1000);
}

void CCrossZoomParams::Serialize(CArchive& ar)
{
    const LONG schema = SerializeSchema(ar, s_nSchema);
    // Archives up to schema 10 hold no sources or blend width. Reading them through the base would
    // take the alignments for those fields, so it is bypassed and both keep the values they had
    // before loading.
    if (!ar.IsStoring() && schema <= 10)
        CCompositorParams::Serialize(ar);
    else
        CCrossEffectParams::Serialize(ar);
    if (ar.IsStoring())
        ar << m_alignmentSrc << m_alignmentDst;
    else
        ar >> m_alignmentSrc >> m_alignmentDst;
    SerializeDouble(ar, m_initialScale);
}

CParams* CCrossZoomParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CCrossZoomParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CCrossZoomParams;
    // Sources and alignments are choices, not amounts, so they come whole from the nearer set;
    // width and scale are tweened.
    const CCrossZoomParams& step = t < 0.5 ? *this : *to;
    result->SetCrossFields(step.GetAffectedSources(),
                           Effects::TweenReal(GetBlendWidth(), to->GetBlendWidth(), t, 0, 1));
    result->m_alignmentSrc = step.m_alignmentSrc;
    result->m_alignmentDst = step.m_alignmentDst;
    result->m_initialScale = Effects::TweenReal(m_initialScale, to->m_initialScale, t, 1, 1000);
    return result;
}

bool CCrossZoomParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CCrossZoomParams*>(&other);
    return same && CrossFieldsEqual(*same) && m_alignmentSrc == same->m_alignmentSrc &&
           m_alignmentDst == same->m_alignmentDst && std::fabs(m_initialScale - same->m_initialScale) <= 1e-6;
}

bool CCrossZoomParams::IsTransformAndBlend(XFBLENDSTRUCT& blend) const
{
    const double p = GetProgress(), w = GetProjectWidth(), h = GetProjectHeight();
    const LONG affected = GetAffectedSources();
    // Powers make the zoom grow by an equal ratio for equal progress. With an initial scale of 16,
    // A is at 2 and B at 8 at progress 0.25, and both are at 4 at 0.5. The transform of an
    // unaffected source is not written, so the caller must have set it beforehand.
    if (affected == 0 || affected == 2)
        blend.m_bgTransform = ZoomAbout(std::pow(m_initialScale, p), m_alignmentDst, w, h);
    if (affected == 1 || affected == 2)
        blend.m_srcTransform = ZoomAbout(std::pow(m_initialScale, 1 - p), m_alignmentSrc, w, h);
    blend.m_blendMode = BlendMode_Blend;
    blend.m_opacity = MixAt(p);
    return true;
}

namespace {

struct CCrossZoomRegistration
{
    CCrossZoomRegistration()
    {
        RegisterFactoryByTypeName<CCrossZoomParams>();
        RegisterFactory<CCrossZoomParams>("CCrossZoomParams");
    }
};

const CCrossZoomRegistration registrationCrossZoom;

} // namespace

} // namespace QuarnAV::Compositors
