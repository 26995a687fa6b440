// All spreads stacked in one column, one row per spread.
#pragma once

#include "model/tiles/DrawTile.h"

class CTileAll : public CDrawTile
{
    DECLARE_DYNAMIC(CTileAll)
public:
    explicit CTileAll(CVectrineDoc* pDoc) : CDrawTile(pDoc) {}

    int GetViewPageCount() const override { return 1; }
    int GetRowCount() const override { return GetSpreadCount(); }
    int GetColumnCount() const override { return 1; }
    CRect GetTotalRect(int spread) const override;
    CRect GetTileWindowRect(const CTile& tile) const override;
    int GetTileSpread(const CTile& tile) const override { return tile.m_nRow; }
    CTile GetFirstTile(int spread) const override { return CTile(0, spread, 0); }
    // The row under y, clamped to the rows there are.
    CTile TileAt(int x, int y, int spread) const override;
    void TilesInRect(CKArrayB<CTile>& tiles, const RECT& rect, int spread) const override;
    bool ShowsAllSpreads() const override { return true; }

private:
    int RowAt(int y) const;
};
