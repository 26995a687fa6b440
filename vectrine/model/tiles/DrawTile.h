// The tile models of the drawing view: every tile shows a rectangle of one
// of the document's spreads. Spreads are placed in window space with room
// around them (1440000 units either side, 72000 above and below each).
#pragma once

#include "model/tiles/TileModel.h"

class CVectrineDoc;

class CDrawTile : public CTileModel
{
    DECLARE_DYNAMIC(CDrawTile)
public:
    static constexpr int kSideRoom = 1440000;
    static constexpr int kSpreadGap = 144000;
    static constexpr int kEndRoom = 288000;

    explicit CDrawTile(CVectrineDoc* pDoc) : m_pDoc(pDoc) {}

    virtual bool ShowsAllSpreads() const { return false; }
    CVectrineDoc* GetDocument() const { return m_pDoc; }

    // The spread's bounds inflated by the room around it.
    CRect GetTileSpreadRect(const CTile& tile) const override;

protected:
    int GetSpreadCount() const;
    // Empty for an index that names no spread.
    CRect GetSpreadBounds(int spread) const;
    CSize GetMaxSpreadSize() const;
    bool HasPages() const;
    // The spread's window rectangle with its top at the given value.
    CRect PlaceSpread(int spread, int top) const;

private:
    CVectrineDoc* m_pDoc;
};
