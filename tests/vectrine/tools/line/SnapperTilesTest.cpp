// The view snapper between tiles: a rectangle dragged across the view stays
// out of the neighbouring spreads' tiles (and is free where there is no
// neighbour), a point keeps its tile, and a placed rectangle of a given
// size lands inside the visible page area.
#include "LineToolFixture.h"

#include "model/tiles/Tile.h"
#include "model/tiles/TileModel.h"
#include "dialogs/controls/canvas/ViewSnapper.h"

using namespace LineToolTest;

namespace {

class SnapperTilesTest : public LineToolFixture
{
};

} // namespace

TEST_F(SnapperTilesTest, RectanglesStayOutOfNeighbouringTilesOnly)
{
    // One spread in view: nothing to keep out of.
    CRect huge(-5000000, -5000000, 5000000, 5000000);
    CRect rect = huge;
    view->GetSnapper()->ClampToNeighbours(rect, 0);
    EXPECT_EQ(rect, huge);

    // Three spreads tiled together: the middle one has neighbours.
    MakeView(3);
    view->SetTileKind(CVectrineView::TileAllSpreads);
    Pump();
    const CTileModel* pTiles = view->GetTileModel();
    ASSERT_NE(pTiles, nullptr);
    const CTile tile = pTiles->GetFirstTile(1);
    CRect own = pTiles->GetTileSpreadRect(tile);
    own.NormalizeRect();
    const bool left = tile.m_nColumn > 0, right = tile.m_nColumn < pTiles->GetColumnCount() - 1;
    const bool top = tile.m_nRow > 0, bottom = tile.m_nRow < pTiles->GetRowCount() - 1;
    ASSERT_TRUE(left || right || top || bottom);
    rect = huge;
    view->GetSnapper()->ClampToNeighbours(rect, 1);
    EXPECT_EQ(rect.left, left ? own.left : huge.left);
    EXPECT_EQ(rect.right, right ? own.right : huge.right);
    EXPECT_EQ(rect.top, top ? own.top : huge.top);
    EXPECT_EQ(rect.bottom, bottom ? own.bottom : huge.bottom);

    // A point-sized rectangle keeps its corner in the tile and its size.
    CRect corner(huge.left, huge.top, huge.left + 10, huge.top + 10);
    view->GetSnapper()->ClampPointToNeighbours(corner, 1);
    EXPECT_EQ(corner.Size(), CSize(10, 10));
    EXPECT_EQ(corner.left, left ? own.left : huge.left);
    EXPECT_EQ(corner.top, top ? own.top : huge.top);
}

TEST_F(SnapperTilesTest, APlacedRectangleLandsInsideTheVisiblePageArea)
{
    CRect client;
    view->GetClientRect(&client);
    CViewSnapper& snapper = *view->GetSnapper();
    struct Case {
        const char* what;
        CPoint window;
        int width, height, flags;
        CSize size;
        bool insideX, insideY;
    };
    const Case cases[] = {
        { "near the bottom-right corner it moves in", client.BottomRight() - CSize(3, 3), 144000, 72000, 0,
          CSize(144000, 72000), true, true },
        { "no size gives an inch square", client.BottomRight() - CSize(3, 3), 0, -5, 0, CSize(72000, 72000), true, true },
        { "a freed axis keeps the point", client.BottomRight() - CSize(3, 3), 144000, 72000,
          CViewSnapper::FitFreeX, CSize(144000, 72000), false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRect rect;
        int spread = -1;
        snapper.FitRect(rect, spread, c.window, c.width, c.height, c.flags);
        EXPECT_EQ(spread, 0);
        EXPECT_EQ(rect.Size(), c.size);
        CRect area = view->GetVisibleSpreadRect(0);
        area.NormalizeRect();
        EXPECT_EQ(rect.right <= area.right && rect.left >= area.left, c.insideX);
        EXPECT_EQ(rect.bottom <= area.bottom && rect.top >= area.top, c.insideY);
    }
    // Where it fits it stays at the point.
    CRect rect;
    int spread = -1;
    const CPoint middle = client.CenterPoint();
    snapper.FitRect(rect, spread, middle, 7200, 7200, 0);
    CPoint at = middle;
    view->GetDeviceToSpreadTransform(0).ApplyTo(at);
    EXPECT_EQ(rect.TopLeft(), at);
}
