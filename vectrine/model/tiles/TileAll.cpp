/*
 * Uses a tile's row number as its spread index and turns y coordinates into rows to find the tiles
 * to show.
 */
#include "model/tiles/TileAll.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CTileAll, CDrawTile)

CRect CTileAll::GetTotalRect(int) const
{
    const CSize max = GetMaxSpreadSize();
    return CRect(-kSideRoom, -kEndRoom, max.cx + kSideRoom, GetSpreadCount() * max.cy + kEndRoom);
}

CRect CTileAll::GetTileWindowRect(const CTile& tile) const
{
    const int row = tile.m_nRow;
    return PlaceSpread(row, row * (GetSpreadBounds(row).Height() + kSpreadGap));
}

int CTileAll::RowAt(int y) const
{
    const int h = GetMaxSpreadSize().cy;
    // With no spreads this gives 0 rather than -1, since std::clamp needs a lower bound not above
    // the upper one.
    const int last = std::max(GetSpreadCount() - 1, 0);
    // Integer division truncates towards zero, so a point just above the
    // first row still lands in row 0.
    const int row = h > 0 ? y / h : 0;
    return std::clamp(row, 0, last);
}

CTile CTileAll::TileAt(int, int y, int spread) const
{
    return CTile(0, RowAt(y), spread);
}

void CTileAll::TilesInRect(CKArrayB<CTile>& tiles, const RECT& rect, int spread) const
{
    tiles.RemoveAll();
    if (!HasPages())
        return;
    // Both ends are clamped, so a rectangle wholly past the last row still lists that row.
    for (int row = RowAt(rect.top), last = RowAt(rect.bottom); row <= last; ++row)
        tiles.Add(CTile(0, row, spread));
}
