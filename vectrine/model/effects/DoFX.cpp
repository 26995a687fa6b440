#include "model/effects/DoFX.h"

#include "model/objects/BaseDo.h"
#include "model/tables/legacy/ReadOldTransform.h"

#include <Common/FF.h>

CDoFX::CDoFX(CBaseDo* pOwner) : m_pOwner(pOwner) {}

CDoFX::CDoFX(const CDoFX& other, CBaseDo* pOwner) : m_pOwner(pOwner), m_scaleWithObject(other.m_scaleWithObject) {}

CDoFX::~CDoFX() = default;

void CDoFX::Render(QuarnGDI::CRenderContextStack* pStack)
{
    if (m_pOwner == nullptr || !m_pOwner->IsVisibleIn(pStack))
        return;
    if (!RenderEffects(pStack) && !m_pOwner->Has3dEffects() && !(HasEffects() && HasInnerEffects()))
        m_pOwner->Render(pStack);
    m_pOwner->RenderText(pStack);
}

void CDoFX::CopyFrom(const CDoFX& other)
{
    m_scaleWithObject = other.m_scaleWithObject;
    InvalidateCache();
}

CRect CDoFX::GetOutputRect(const CRect&) const
{
    // Only layer effects cover an area of their own.
    return CRect(0, 0, 0, 0);
}

bool CDoFX::RenderEffects(QuarnGDI::CRenderContextStack*)
{
    return HasEffects() && m_pOwner != nullptr && m_pOwner->SupportsEffects();
}

void CDoFX::InvalidateCache()
{
    m_cachedSize = CSize(-1, -1);
}

void CDoFX::Transform(const Q2DLtGeneral&)
{
    // Effects scale with their object; without effects there is nothing to scale.
    if (HasEffects() && m_scaleWithObject)
        InvalidateCache();
}

void CDoFX::ApplyLoadedTransform(const Q2DLtGeneral&)
{
    if (HasEffects() && m_scaleWithObject)
        InvalidateCache();
    m_pLoadedTransform.reset();
}

void CDoFX::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 10, 12);
    bool hasEffects = HasEffects();
    QCFF::SerializeAsBool(ar, hasEffects);
    if (schema >= 11)
        QCFF::SerializeAsBool(ar, m_scaleWithObject);
    if (ar.IsLoading()) {
        if (schema == 11) {
            m_pLoadedTransform = std::make_unique<Q2DLtGeneral>();
            ReadOldTransform(ar, m_pLoadedTransform.get(), 2);
        }
        // The layer effects' own record is the raster library's; until it is
        // here such a record cannot be read past, so it is refused whole.
        if (hasEffects)
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        InvalidateCache();
    }
}
