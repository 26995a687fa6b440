/*
 * Turns the document's spread bounds into the two rectangles a drawing tile needs, one in the
 * spread's own coordinates and one in window space. Derived classes choose the top and the tile's
 * spread, and a null document counts as one without spreads or pages.
 */
#include "model/tiles/DrawTile.h"

#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"

IMPLEMENT_DYNAMIC(CDrawTile, CTileModel)

CRect CDrawTile::GetTileSpreadRect(const CTile& tile) const
{
    CRect rect = GetSpreadBounds(GetTileSpread(tile));
    // Half the gap above and half below add one whole gap to the height, the size PlaceSpread
    // gives, so the two rectangles differ only by an offset.
    rect.InflateRect(kSideRoom, kSpreadGap / 2);
    return rect;
}

int CDrawTile::GetSpreadCount() const
{
    return m_pDoc != nullptr ? m_pDoc->GetSpreadCount() : 0;
}

CRect CDrawTile::GetSpreadBounds(int spread) const
{
    const CSpread* pSpread = m_pDoc != nullptr ? m_pDoc->GetSpread(spread) : nullptr;
    return pSpread != nullptr ? pSpread->GetBounds() : CRect(0, 0, 0, 0);
}

CSize CDrawTile::GetMaxSpreadSize() const
{
    if (m_pDoc == nullptr)
        return CSize(0, 0);
    const CRect max = m_pDoc->GetDocModel().GetMaxSpreadRect();
    // The height includes one gap, as PlaceSpread's rectangles do.
    return CSize(max.Width(), max.Height() + kSpreadGap);
}

bool CDrawTile::HasPages() const
{
    return m_pDoc != nullptr && m_pDoc->GetDocModel().GetPageCount() != 0;
}

CRect CDrawTile::PlaceSpread(int spread, int top) const
{
    const CRect bounds = GetSpreadBounds(spread);
    // The first spread of facing pages holds one right-hand page.
    const bool shifted = spread == 0 && m_pDoc != nullptr && m_pDoc->GetDocModel().IsOptionalFacingPages();
    const int left = shifted ? bounds.Width() : 0;
    return CRect(left - kSideRoom, top, left + bounds.Width() + kSideRoom, top + bounds.Height() + kSpreadGap);
}
