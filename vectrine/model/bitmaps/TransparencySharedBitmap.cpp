/*
 * Ties a transparency fill to a shared bitmap and keeps the base class's fill bitmap in step with
 * it. SetSharedBitmap is the point where the two meet: it stores the reference, then hands the
 * base whatever GetSourceBitmap picks. That choice depends on m_bUseAlpha, so the flag must be set
 * before SetSharedBitmap is called, as the constructor and Serialize do.
 */
#include "model/bitmaps/TransparencySharedBitmap.h"

#include "model/bitmaps/BitmapTableVn.h"
#include "model/bitmaps/SharedBitmapRef.h"

#include <Common/FF.h>

using QuarnGDI::CTransparencyBitmap;
IMPLEMENT_SERIAL(CTransparencySharedBitmap, CTransparencyBitmap, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int kTransparencySchema = 11;

} // namespace

CTransparencySharedBitmap::CTransparencySharedBitmap() { SetSharedBitmap(CBitmapTableVn::Instance().GetDefault()); }

CTransparencySharedBitmap::CTransparencySharedBitmap(CSharedBitmap* pShared, bool useAlpha) : m_bUseAlpha(useAlpha)
{
    SetSharedBitmap(pShared);
}

CTransparencySharedBitmap::CTransparencySharedBitmap(const CTransparencySharedBitmap& other)
    : CTransparencyBitmap(other), m_pShared(other.m_pShared), m_bUseAlpha(other.m_bUseAlpha)
{
}

CTransparencySharedBitmap::~CTransparencySharedBitmap() = default;

void CTransparencySharedBitmap::SetSharedBitmap(CSharedBitmap* pShared)
{
    m_pShared = pShared;
    // GetSourceBitmap reads m_pShared, so this must follow the assignment.
    SetBitmapForFill(GetSourceBitmap());
}

QuarnGDI::CLtBitmap* CTransparencySharedBitmap::GetSourceBitmap() const
{
    if (!m_pShared)
        return nullptr;
    if (m_bUseAlpha && m_pShared.Get() != CBitmapTableVn::Instance().GetDefault())
        if (QuarnGDI::CLtBitmap* mask = m_pShared->GetMask())
            return mask;
    return m_pShared->GetBitmap();
}

bool CTransparencySharedBitmap::operator==(const QuarnGDI::CFill& other) const
{
    const auto* pOther = dynamic_cast<const CTransparencySharedBitmap*>(&other);
    // The shared bitmaps are compared by identity: two separate ones with the same pixels make the
    // fills unequal.
    return pOther && pOther->m_pShared == m_pShared && pOther->m_bUseAlpha == m_bUseAlpha
        && CTransparencyBitmap::operator==(other);
}

void CTransparencySharedBitmap::Serialize(CArchive& ar)
{
    int schema = kTransparencySchema;
    QCFF::SerializeSchema(ar, schema);
    if (ar.IsLoading() && schema > kTransparencySchema)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    CTransparencyBitmap::Serialize(ar);
    Kernel::CPtr<CSharedBitmap> shared = m_pShared;
    SerializeSharedBitmapRef(shared, ar);
    bool useAlpha = m_bUseAlpha;
    if (schema >= kTransparencySchema)
        QCFF::Serialize(ar, useAlpha);
    if (ar.IsLoading()) {
        // Schema 10 stores no flag and loads with use-alpha off, whatever this object held before.
        // The flag is set ahead of SetSharedBitmap, which would otherwise choose the source by the
        // old one.
        m_bUseAlpha = schema >= kTransparencySchema && useAlpha;
        SetSharedBitmap(shared.Get());
    }
}
