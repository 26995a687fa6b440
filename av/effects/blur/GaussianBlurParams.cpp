#include "effects/blur/GaussianBlurParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <Raster/Convolver.h>

#include <afx.h>

namespace QuarnAV::Effects {

int CGaussianBlurParams::Radius() const
{
    return Raster::CConvolver::GetGaussianRadius(m_blur);
}

CEffectParams* CGaussianBlurParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CGaussianBlurParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CGaussianBlurParams;
    result->m_blur = (1.0 - t) * m_blur + t * to->m_blur;
    return result;
}

bool CGaussianBlurParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CGaussianBlurOp*>(target);
    if (!op)
        return false;
    op->m_blur = m_blur;
    op->m_frameRect = GetScaledProjectRect();
    return true;
}

bool CGaussianBlurParams::Scale(double s)
{
    m_blur *= s;
    return true;
}

bool CGaussianBlurParams::IsIdentity() const
{
    return Radius() < 2;
}

CRect CGaussianBlurParams::GetAffectedRect(const CRect& input) const
{
    CRect grown = input;
    grown.InflateRect(Radius(), Radius());
    return grown & GetScaledProjectRect();
}

CRect CGaussianBlurParams::GetRequiredRect(const CRect& output) const
{
    CRect grown = output;
    grown.InflateRect(Radius(), Radius());
    return grown;
}

bool CGaussianBlurParams::operator==(const CGaussianBlurParams& other) const
{
    return NearlyEqual(m_blur, other.m_blur);
}

bool CGaussianBlurParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CGaussianBlurParams*>(&other);
    return same && *this == *same;
}

void CGaussianBlurParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    SerializeDouble(ar, m_blur);
}

} // namespace QuarnAV::Effects
