/*
 * Default behaviour for transition parameter sets: storing them, the area they affect, and the
 * shortcuts for plain blends. IsTransformAndBlend and Transform both hang on IsBlender, so a
 * transition that overrides it changes both.
 */
#include "effects/CompositorParams.h"

#include "engine/archive/PersistRef.h"

#include <afx.h>

namespace QuarnAV {

namespace {
constexpr LONG kCompositorParamsSchema = 11;
} // namespace

void CCompositorParams::Serialize(CArchive& ar)
{
    const LONG schema = SerializeSchema(ar, kCompositorParamsSchema);
    if (!ar.IsStoring() && schema <= 10)
        CParams::Serialize(ar);
    else
        CVideoParams::Serialize(ar);
}

bool CCompositorParams::IsTransformAndBlend(XFBLENDSTRUCT& blend) const
{
    // The mode goes through a local, so the caller's structure stays untouched when this is no
    // blender.
    BlendMode mode = BlendMode(blend.m_blendMode);
    if (!IsBlender(mode))
        return false;
    blend.m_blendMode = mode;
    blend.m_opacity = GetProgress();
    return true;
}

CRect CCompositorParams::GetAffectedRect(const CRect& first, const CRect& second) const
{
    CRect both;
    both.UnionRect(first, second);
    return both & GetScaledProjectRect();
}

bool CCompositorParams::Transform(const Q2DLtPlanar& t, Q2DLtPlanar& taken)
{
    if (IsBlender()) {
        taken = t;
        return true;
    }
    return CVideoParams::Transform(t, taken);
}

} // namespace QuarnAV
