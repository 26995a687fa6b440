// One spread at a time: each spread is a view page of one tile.
#pragma once

#include "model/tiles/DrawTile.h"

class CTile1 : public CDrawTile
{
    DECLARE_DYNAMIC(CTile1)
public:
    explicit CTile1(CVectrineDoc* pDoc) : CDrawTile(pDoc) {}

    int GetViewPageCount() const override { return GetSpreadCount(); }
    int GetRowCount() const override { return 1; }
    int GetColumnCount() const override { return 1; }
    CRect GetTotalRect(int spread) const override;
    CRect GetTileWindowRect(const CTile& tile) const override;
    int GetTileSpread(const CTile& tile) const override { return tile.m_nSpread; }
    CTile GetFirstTile(int spread) const override { return CTile(0, 0, spread); }
    CTile TileAt(int, int, int spread) const override { return CTile(0, 0, spread); }
    // The one tile of the spread, or none when the document has no pages.
    void TilesInRect(CKArrayB<CTile>& tiles, const RECT& rect, int spread) const override;
};
