/*
 * Places each spread at top 0 in a window of its own, with a total rectangle taken from the
 * largest spread so it stays the same throughout.
 */
#include "model/tiles/Tile1.h"

IMPLEMENT_DYNAMIC(CTile1, CDrawTile)

CRect CTile1::GetTotalRect(int) const
{
    const CSize max = GetMaxSpreadSize();
    return CRect(-kSideRoom, -kEndRoom, max.cx + kSideRoom, max.cy + kEndRoom);
}

CRect CTile1::GetTileWindowRect(const CTile& tile) const
{
    return PlaceSpread(tile.m_nSpread, 0);
}

void CTile1::TilesInRect(CKArrayB<CTile>& tiles, const RECT&, int spread) const
{
    tiles.RemoveAll();
    if (HasPages())
        tiles.Add(CTile(0, 0, spread));
}
