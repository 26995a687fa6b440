/*
 * Passes a colour and a held progress to a CColourFadeOp, and reports which pictures a frame
 * needs. The progress that SetIntoTarget sends also decides the choice in GetRequiredRects, so the
 * two must agree on 0.5 as the turning point.
 */
#include "effects/transitions/ColourFadeParams.h"

#include "effects/EffectRounding.h"
#include "effects/compositors/ColourFadeOp.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CColourFadeParams, "class QuarnAV::Compositors::CColourFadeParams")

namespace QuarnAV::Compositors {

void CColourFadeParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CCompositorParams::Serialize(ar);
    if (ar.IsStoring())
        ar << m_colour;
    else
        ar >> m_colour;
}

CParams* CColourFadeParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CColourFadeParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CColourFadeParams;
    // The result takes only the colour; progress and other compositor state start at their
    // defaults.
    result->m_colour = Effects::TweenColour(m_colour, to->m_colour, t);
    return result;
}

CParamsTarget* CColourFadeParams::CreateTarget() const
{
    return new CColourFadeOp;
}

bool CColourFadeParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CColourFadeOp*>(target);
    if (!op)
        return false;
    const double p = GetProgress();
    op->SetProjectRect(GetScaledProjectRect());
    op->SetColour(m_colour);
    // Held to 0 ... 1 before narrowing to float; a progress that is not a number fails the first
    // test and becomes 0.
    op->SetProgress(float(p > 0 ? (p < 1 ? p : 1.0) : 0.0));
    return true;
}

bool CColourFadeParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CColourFadeParams*>(&other);
    // A packed integer, so it is compared exactly, without the tolerance that real fields need.
    return same && m_colour == same->m_colour;
}

CRect CColourFadeParams::GetAffectedRect(const CRect&, const CRect&) const
{
    return GetScaledProjectRect();
}

void CColourFadeParams::GetRequiredRects(CRect inputs[2], const CRect& output) const
{
    const double p = GetProgress();
    // Both tests are strict, so at exactly 0.5 both inputs are empty. The progress need not be
    // held here: -0.2 falls on the same side as 0, and 1.2 on the same side as 1.
    inputs[0] = p < 0.5 ? output : CRect(0, 0, 0, 0);
    inputs[1] = p > 0.5 ? output : CRect(0, 0, 0, 0);
}

namespace {

struct CColourFadeRegistration
{
    CColourFadeRegistration()
    {
        RegisterFactoryByTypeName<CColourFadeParams>();
        RegisterFactory<CColourFadeParams>("CColourFadeParams");
    }
};

const CColourFadeRegistration registrationColourFade;

} // namespace

} // namespace QuarnAV::Compositors
