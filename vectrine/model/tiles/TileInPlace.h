// The in-place view of an embedded document: the spread's own bounds are
// its window space, with no room around it; one spread at a time.
#pragma once

#include "model/tiles/DrawTile.h"

class CTileInPlace : public CDrawTile
{
    DECLARE_DYNAMIC(CTileInPlace)
public:
    explicit CTileInPlace(CVectrineDoc* pDoc) : CDrawTile(pDoc) {}

    int GetViewPageCount() const override { return GetSpreadCount(); }
    int GetRowCount() const override { return 1; }
    int GetColumnCount() const override { return 1; }
    CRect GetTotalRect(int spread) const override { return GetSpreadBounds(spread); }
    CRect GetTileWindowRect(const CTile& tile) const override { return GetSpreadBounds(tile.m_nSpread); }
    CRect GetTileSpreadRect(const CTile& tile) const override { return GetSpreadBounds(tile.m_nSpread); }
    int GetTileSpread(const CTile& tile) const override { return tile.m_nSpread; }
    CTile GetFirstTile(int spread) const override { return CTile(0, 0, spread); }
    CTile TileAt(int, int, int spread) const override { return CTile(0, 0, spread); }
    // The one tile of the spread, or none when the document has no pages.
    void TilesInRect(CKArrayB<CTile>& tiles, const RECT& rect, int spread) const override;
};
