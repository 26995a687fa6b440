/*
 * Answers questions about tiles by looping over rows and columns and asking the derived class for
 * each rectangle. Nothing is cached, so answers follow the current rectangles.
 */
#include "model/tiles/TileModel.h"

IMPLEMENT_DYNAMIC(CTileModel, CObject)

CRect CTileModel::GetTotalRect(int spread) const
{
    const CTile first { 0, 0, spread };
    const CTile last { GetColumnCount() - 1, GetRowCount() - 1, spread };
    CRect total;
    // The two corner tiles stand for all the others, so this suits grids whose first and last
    // tiles bound the rest.
    total.UnionRect(GetTileWindowRect(first), GetTileWindowRect(last));
    return total;
}

CLtGeneral CTileModel::GetSpreadToWindow(const CTile& tile) const
{
    return CLtGeneral(GetTileWindowRect(tile), GetTileSpreadRect(tile));
}

CLtGeneral CTileModel::GetWindowToSpread(const CTile& tile) const
{
    return CLtGeneral(GetTileSpreadRect(tile), GetTileWindowRect(tile));
}

CTile CTileModel::TileAt(int x, int y, int spread) const
{
    const POINT point { x, y };
    for (int row = 0; row < GetRowCount(); ++row)
        for (int column = 0; column < GetColumnCount(); ++column) {
            const CTile tile { column, row, spread };
            const CRect window = GetTileWindowRect(tile);
            // PtInRect leaves out the right and bottom edges, so a point on a shared edge belongs
            // to the next tile.
            if (PtInRect(&window, point))
                return tile;
        }
    return CTile { 0, 0, spread };
}

void CTileModel::TilesInRect(CKArrayB<CTile>& tiles, const RECT& rect, int spread) const
{
    tiles.RemoveAll();
    if (spread < 0)
        spread = 0;
    for (int row = GetRowCount() - 1; row >= 0; --row)
        for (int column = GetColumnCount() - 1; column >= 0; --column) {
            const CTile tile { column, row, spread };
            CRect common;
            // Tiles that only touch the rectangle are left out, because an empty intersection
            // returns zero.
            if (common.IntersectRect(GetTileWindowRect(tile), &rect))
                tiles.Add(tile);
        }
}
