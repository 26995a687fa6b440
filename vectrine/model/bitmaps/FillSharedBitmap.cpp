/*
 * Ties a bitmap fill to a shared bitmap, which is held twice: as the counted pointer here and as
 * the picture given to the base class. SetSharedBitmap sets both, so a change of picture has to go
 * through it. Copies and equality go by the pointer, and reading ends with the same call.
 */
#include "model/bitmaps/FillSharedBitmap.h"

#include "model/bitmaps/BitmapTableVn.h"
#include "model/bitmaps/SharedBitmapRef.h"
#include "model/bitmaps/TransparencySharedBitmap.h"

#include <Common/FF.h>

using QuarnGDI::CFillBitmap;
IMPLEMENT_SERIAL(CFillSharedBitmap, CFillBitmap, VERSIONABLE_SCHEMA | 10)

CFillSharedBitmap::CFillSharedBitmap() { SetSharedBitmap(CBitmapTableVn::Instance().GetDefault()); }

CFillSharedBitmap::CFillSharedBitmap(CSharedBitmap* pShared) { SetSharedBitmap(pShared); }

CFillSharedBitmap::CFillSharedBitmap(const CFillSharedBitmap& other) : CFillBitmap(other), m_pShared(other.m_pShared) {}

CFillSharedBitmap::~CFillSharedBitmap() = default;

void CFillSharedBitmap::SetSharedBitmap(CSharedBitmap* pShared)
{
    m_pShared = pShared;
    SetBitmapForFill(pShared ? pShared->GetBitmap() : nullptr);
}

bool CFillSharedBitmap::HasOwnAlphaTransparency(const QuarnGDI::CFill& transparency) const
{
    const auto* pShared = dynamic_cast<const CTransparencySharedBitmap*>(&transparency);
    // Being the same object is what counts: an equal picture in another shared bitmap does not
    // match.
    return pShared != nullptr && pShared->GetUseAlpha() && pShared->GetSharedBitmap() == m_pShared.Get();
}

bool CFillSharedBitmap::operator==(const QuarnGDI::CFill& other) const
{
    const auto* pOther = dynamic_cast<const CFillSharedBitmap*>(&other);
    return pOther && pOther->m_pShared == m_pShared && CFillBitmap::operator==(other);
}

void CFillSharedBitmap::Serialize(CArchive& ar)
{
    int schema = 10;
    QCFF::SerializeSchema(ar, schema);
    if (ar.IsLoading() && schema > 10)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    CFillBitmap::Serialize(ar);
    // The local pointer serves both directions; after a read it must go through SetSharedBitmap so
    // that the base gets the new picture.
    Kernel::CPtr<CSharedBitmap> shared = m_pShared;
    SerializeSharedBitmapRef(shared, ar);
    if (ar.IsLoading())
        SetSharedBitmap(shared.Get());
}
