/*
 * Expresses a move as two translations and a normal blend, with A as the background and B as the
 * source. Derived classes supply the offsets; progress reaches the blend through them.
 */
#include "effects/transitions/MoveParams.h"

#include "engine/archive/PersistRef.h"

#include <Q2DLtTranslate.h>

#include <afx.h>

namespace QuarnAV::Compositors {

void CMoveParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CCompositorParams::Serialize(ar);
}

bool CMoveParams::IsTransformAndBlend(XFBLENDSTRUCT& blend) const
{
    const Q2DDblSize a = GetOffsetA(), b = GetOffsetB();
    blend.m_bgTransform = Q2DLtTranslate(a.cx, a.cy);
    blend.m_srcTransform = Q2DLtTranslate(b.cx, b.cy);
    blend.m_blendMode = BlendMode_Normal;
    return true;
}

} // namespace QuarnAV::Compositors
