#include "effects/areas/FrameParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

namespace QuarnAV::Effects {

CFrameParams::CFrameParams(const CFrameParams& other)
    : CEffectParams(), m_frameRect(other.m_frameRect), m_colour(other.m_colour)
{
}

CEffectParams* CFrameParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CFrameParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CFrameParams;
    result->m_colour = TweenColour(m_colour, to->m_colour, t);
    const Q2DDblRect& a = m_frameRect;
    const Q2DDblRect& b = to->m_frameRect;
    result->m_frameRect = Q2DDblRect(TweenReal(a.left, b.left, t, -1e100, 1e100),
                                      TweenReal(a.right, b.right, t, -1e100, 1e100),
                                      TweenReal(a.top, b.top, t, -1e100, 1e100),
                                      TweenReal(a.bottom, b.bottom, t, -1e100, 1e100));
    return result;
}

bool CFrameParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CFrameOp*>(target);
    if (!op)
        return false;
    const CRect project = GetScaledProjectRect();
    op->m_outerRect = project;
    // The inner edge falls on whole pixels, halves rounding up.
    const Q2DDblRect inner = Q2DDblRect(project).GetMappedRect(m_frameRect);
    op->m_innerRect = CRect(RoundHalfUp(inner.left), RoundHalfUp(inner.top), RoundHalfUp(inner.right),
                            RoundHalfUp(inner.bottom));
    op->m_colour = m_colour;
    return true;
}

bool CFrameParams::operator==(const CFrameParams& other) const
{
    return m_frameRect == other.m_frameRect && m_colour == other.m_colour;
}

bool CFrameParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CFrameParams*>(&other);
    return same && *this == *same;
}

void CFrameParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    if (ar.IsStoring())
        ar << m_colour;
    else
        ar >> m_colour;
    m_frameRect.Serialize(ar);
}

} // namespace QuarnAV::Effects
