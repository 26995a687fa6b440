// How a view's window is cut into tiles of spreads. The tile classes give
// each tile's window and spread rectangles; this base answers the
// questions that follow from them.
#pragma once

#include "model/base/KArrayB.h"
#include "model/base/LtGeneral.h"
#include "model/tiles/Tile.h"

#include <atltypes.h>

class CTileModel : public CObject
{
    DECLARE_DYNAMIC(CTileModel)
public:
    virtual int GetViewPageCount() const { return 1; }
    virtual int GetRowCount() const { return 1; }
    virtual int GetColumnCount() const { return 1; }
    // The window rectangles of the first and last tiles together.
    virtual CRect GetTotalRect(int spread) const;
    virtual CRect GetTileWindowRect(const CTile& tile) const = 0;
    virtual CRect GetTileSpreadRect(const CTile& tile) const = 0;
    virtual int GetTileSpread(const CTile& tile) const = 0;
    virtual CLtGeneral GetSpreadToWindow(const CTile& tile) const;
    virtual CLtGeneral GetWindowToSpread(const CTile& tile) const;
    virtual CTile GetFirstTile(int spread) const = 0;
    // The first tile (rows outer, columns inner) holding the point; tile (0, 0) when none does.
    virtual CTile TileAt(int x, int y, int spread) const;
    // Every tile meeting the rectangle, last row and column first.
    virtual void TilesInRect(CKArrayB<CTile>& tiles, const RECT& rect, int spread) const;

protected:
    CTileModel() = default;
};
