/*
 * Divides the frame between A and B along a straight edge that moves with the progress.
 * IsTransformAndBlend picks a band for each picture from the direction, and OntoBand turns a band
 * into a transform that stretches the whole picture onto it. No target is made. Both fields are
 * discrete, so a tween takes the pair from one set or the other, switching at 0.5.
 */
#include "effects/transitions/SqueezeParams.h"

#include "engine/archive/PersistRef.h"

#include <Q2DLtGeneral.h>

#include <afx.h>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CSqueezeParams, "class QuarnAV::Compositors::CSqueezeParams")

namespace QuarnAV::Compositors {

namespace {

// The frame (0, 0)-(w, h) laid onto the band.
Q2DLtPlanar OntoBand(double w, double h, double x0, double y0, double x1, double y1)
{
    // Maps x to x0 + x * (x1 - x0) / w, and y in the same way, so w and h must not be zero.
    return Q2DLtGeneral((x1 - x0) / w, 0, x0, 0, (y1 - y0) / h, y0);
}

} // namespace

void CSqueezeParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CCompositorParams::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_direction << BYTE(m_squeezeA ? 1 : 0);
    } else {
        BYTE squeeze = 0;
        ar >> m_direction >> squeeze;
        // Any nonzero byte loads as true, though storing writes just 0 or 1.
        m_squeezeA = squeeze != 0;
    }
}

CParams* CSqueezeParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CSqueezeParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CSqueezeParams;
    const CSqueezeParams& from = t < 0.5 ? *this : *to;
    result->m_direction = from.m_direction;
    result->m_squeezeA = from.m_squeezeA;
    return result;
}

bool CSqueezeParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CSqueezeParams*>(&other);
    return same && m_direction == same->m_direction && m_squeezeA == same->m_squeezeA;
}

bool CSqueezeParams::IsTransformAndBlend(XFBLENDSTRUCT& blend) const
{
    const double p = GetProgress(), w = GetProjectWidth(), h = GetProjectHeight();
    // Each band is left, top, right, bottom. A case moves one edge of each to the same place, so
    // the bands meet without gap or overlap: direction 3 at progress 0.25 with w 1920 gives B 0 to
    // 480 and A 480 to 1920. An unknown direction leaves both at the full frame.
    double a[4] = { 0, 0, w, h }, b[4] = { 0, 0, w, h };
    switch (m_direction) {
    case 0: a[3] = (1 - p) * h, b[1] = (1 - p) * h; break;
    case 1: a[1] = p * h, b[3] = p * h; break;
    case 2: a[2] = (1 - p) * w, b[0] = (1 - p) * w; break;
    case 3: a[0] = p * w, b[2] = p * w; break;
    default: break;
    }
    // Without the squeeze m_bgTransform isn't written and keeps what the caller put there.
    if (m_squeezeA)
        blend.m_bgTransform = OntoBand(w, h, a[0], a[1], a[2], a[3]);
    blend.m_srcTransform = OntoBand(w, h, b[0], b[1], b[2], b[3]);
    blend.m_blendMode = BlendMode_Normal;
    return true;
}

namespace {

struct CSqueezeRegistration
{
    CSqueezeRegistration()
    {
        RegisterFactoryByTypeName<CSqueezeParams>();
        RegisterFactory<CSqueezeParams>("CSqueezeParams");
    }
};

const CSqueezeRegistration registrationSqueeze;

} // namespace

} // namespace QuarnAV::Compositors
