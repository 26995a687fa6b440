/*
 * Lists the spread's single tile whatever rectangle is asked for, once there are pages.
 */
#include "model/tiles/TileInPlace.h"

IMPLEMENT_DYNAMIC(CTileInPlace, CDrawTile)

void CTileInPlace::TilesInRect(CKArrayB<CTile>& tiles, const RECT&, int spread) const
{
    tiles.RemoveAll();
    if (HasPages())
        tiles.Add(CTile(0, 0, spread));
}
