/*
 * Feeds a CBlurFadeOp with a blur that rises and falls over the transition and with a mix equal to
 * the progress. SetIntoTarget derives both from GetProgress, while the two rectangle methods share
 * Reach, which turns Sigma into a margin in pixels. Only Sigma is stored, tweened, scaled and
 * compared here; the progress plays no part in equality.
 */
#include "effects/transitions/BlurFadeParams.h"

#include "effects/compositors/BlurFadeOp.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <Raster/Convolver.h>

#include <cmath>

DECLARE_PERSIST_TYPENAME(QuarnAV::Compositors::CBlurFadeParams, "class QuarnAV::Compositors::CBlurFadeParams")

namespace QuarnAV::Compositors {

void CBlurFadeParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CCompositorParams::Serialize(ar);
    SerializeDouble(ar, m_sigma);
}

CParams* CBlurFadeParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CBlurFadeParams*>(other);
    if (!to)
        return nullptr;
    // The new set takes only Sigma from the two ends; its compositor state is that of a default
    // set. The caller owns it.
    auto* result = new CBlurFadeParams;
    result->m_sigma = m_sigma + (to->m_sigma - m_sigma) * t;
    return result;
}

CParamsTarget* CBlurFadeParams::CreateTarget() const
{
    return new CBlurFadeOp;
}

bool CBlurFadeParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CBlurFadeOp*>(target);
    if (!op)
        return false;
    const double p = GetProgress();
    op->SetProjectRect(GetScaledProjectRect());
    // A triangle over the progress: with a Sigma of 10 the blur is 5 at 0.25, 10 at 0.5 and 5
    // again at 0.75.
    op->SetSigma(2 * m_sigma * (p < 0.5 ? p : 1 - p));
    op->SetMix(p);
    return true;
}

bool CBlurFadeParams::operator==(const CCompositorParams& other) const
{
    const auto* same = dynamic_cast<const CBlurFadeParams*>(&other);
    return same && std::fabs(m_sigma - same->m_sigma) <= 1e-6;
}

bool CBlurFadeParams::Scale(double factor)
{
    m_sigma *= factor;
    return true;
}

LONG CBlurFadeParams::Reach() const
{
    return Raster::CConvolver::GetGaussianRadius(m_sigma);
}

CRect CBlurFadeParams::GetAffectedRect(const CRect& first, const CRect& second) const
{
    CRect both;
    both.UnionRect(first, second);
    both.InflateRect(Reach(), Reach());
    return both & GetScaledProjectRect();
}

void CBlurFadeParams::GetRequiredRects(CRect inputs[2], const CRect& output) const
{
    CRect grown = output;
    grown.InflateRect(Reach(), Reach());
    // A blurred pixel draws on neighbours up to the reach away, so both inputs must cover the
    // output grown by that much, cut to the project, outside which nothing is requested.
    inputs[0] = inputs[1] = grown & GetScaledProjectRect();
}

namespace {

struct CBlurFadeRegistration
{
    CBlurFadeRegistration()
    {
        RegisterFactoryByTypeName<CBlurFadeParams>();
        RegisterFactory<CBlurFadeParams>("CBlurFadeParams");
    }
};

const CBlurFadeRegistration registrationBlurFade;

} // namespace

} // namespace QuarnAV::Compositors
