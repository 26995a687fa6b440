/*
 * Holds what wipes by rectangles have in common: the feather, the step tween and the hand-over to
 * the drawing operation. CreateTarget makes the operation and SetIntoTarget fills it, asking the
 * subclass for its rectangles through GetRects. A subclass's own fields take no part in the
 * archive form or the comparison here.
 */
#include "effects/transitions/RectangleWipeParams.h"

#include "effects/compositors/RectangleWipeOp.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <cmath>

namespace QuarnAV::Compositors {

void CRectangleWipeParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CCompositorParams::Serialize(ar);
    SerializeDouble(ar, m_feather);
}

CParams* CRectangleWipeParams::TweenParams(double t, const CParams* other) const
{
    // The cast is to this base, so two different subclasses can tween; null or another kind of set
    // gives null.
    const auto* to = dynamic_cast<const CRectangleWipeParams*>(other);
    if (!to)
        return nullptr;
    return t < 0.5 ? Clone() : to->Clone();
}

CParamsTarget* CRectangleWipeParams::CreateTarget() const
{
    return new CRectangleWipeOp;
}

bool CRectangleWipeParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CRectangleWipeOp*>(target);
    if (!op)
        return false;
    std::vector<CRect> rects;
    GetRects(rects);
    op->SetProjectRect(GetScaledProjectRect());
    op->SetRects(std::move(rects));
    op->SetFeather(m_feather);
    return true;
}

bool CRectangleWipeParams::operator==(const CCompositorParams& other) const
{
    const auto* wipe = dynamic_cast<const CRectangleWipeParams*>(&other);
    return wipe && std::fabs(m_feather - wipe->m_feather) <= 1e-6;
}

} // namespace QuarnAV::Compositors
