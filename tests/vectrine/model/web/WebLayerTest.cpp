// The drawing view's tile models over a document's spreads, and the web
// layer: its slicing grid, snapping, drawing, the visitors that find and
// collect web objects, and its objects kept through the spread's record.
#include "../CoreTestSupport.h"
#include "../objects/ObjectsTestSupport.h"

#include "model/settings/Preferences.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/document/Spread.h"
#include "model/web/WebLayer.h"
#include "model/web/WebObjectVisitor.h"
#include "model/tiles/Tile1.h"
#include "model/tiles/TileAll.h"
#include "model/tiles/TileInPlace.h"
#include "model/units/Measure.h"
#include "model/web/HTMLGenerator.h"
#include "model/objects/ImageMapDo.h"
#include "model/objects/ImageSliceDo.h"

#include <Kernel/PtrMapsSession.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

using namespace ObjectsTest;

// Tiles compare and print by value (found by argument lookup).
bool operator==(const CTile& a, const CTile& b)
{
    // The spread takes part because CTile1 and CTileInPlace tell their tiles apart by it alone;
    // column and row are 0 for each of them.
    return a.m_nColumn == b.m_nColumn && a.m_nRow == b.m_nRow && a.m_nSpread == b.m_nSpread;
}

// GoogleTest calls this for a failed comparison; without it a tile would be printed as raw bytes.
void PrintTo(const CTile& t, std::ostream* os)
{
    *os << "(" << t.m_nColumn << ", " << t.m_nRow << ", " << t.m_nSpread << ")";
}

namespace {

// A Letter sheet at the 72000 units per inch set in SetUp: 8.5 x 72000 = 612000 wide and 11 x
// 72000 = 792000 high. One point is 1000 units, which the drawing tests use as one pixel.
constexpr int kPageWidth = 612000;
constexpr int kPageHeight = 792000;

// Copies the tiles into a std::vector, which EXPECT_EQ can compare and print as a whole, order
// included.
std::vector<CTile> Tiles(const CTileModel& model, const CRect& rect, int spread)
{
    CKArrayB<CTile> tiles;
    model.TilesInRect(tiles, rect, spread);
    std::vector<CTile> result;
    for (int i = 0; i < tiles.GetSize(); ++i)
        result.push_back(tiles[i]);
    return result;
}

Kernel::CPtr<CImageMapDo> MakeHotspot(const Q2DCurve& curve, const wchar_t* url)
{
    Kernel::CPtr<CImageMapDo> hotspot = new CImageMapDo(curve);
    hotspot->SetURL(url);
    return hotspot;
}

Kernel::CPtr<CImageMapDo> MakeHotspot(const CRect& r)
{
    Q2DCurve curve;
    curve.AddRect(r);
    return MakeHotspot(curve, L"");
}

// Sets the scale that the page constants rely on and builds spreads and documents in which each
// spread has exactly one page.
class WebLayerTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        ResetUnitsModule();
        SetUnitsPerInch(72000);
    }
    void TearDown() override
    {
        ResetUnitsModule();
        CoreTest::TearDown();
    }

    // A spread of one Letter page, its web layer shown.
    static Kernel::CPtr<CSpread> LetterSpread()
    {
        Kernel::CPtr<CSpread> spread = new CSpread;
        spread->AddPage(new CPage(CRect(0, 0, kPageWidth, kPageHeight)));
        // Set explicitly because a hidden web layer draws neither its grid nor its slices.
        spread->GetWebLayer()->SetFlag(CLayer::FlagVisible, true);
        return spread;
    }

    // A document of the given number of one-page Letter spreads.
    static std::unique_ptr<CVectrineDoc> Document(int spreads, bool facing)
    {
        auto doc = std::make_unique<CVectrineDoc>();
        doc->GetDocModel().SetDocSheetSize(CSize(kPageWidth, kPageHeight));
        doc->GetDocModel().SetIsOptionalFacingPages(facing);
        // The tile models go by this count, so it has to match the number of spreads inserted
        // below; with one page to a spread the two are equal.
        doc->GetDocModel().SetPageCount(spreads);
        for (int i = 0; i < spreads; ++i)
            doc->InsertSpread(i, LetterSpread());
        return doc;
    }
};

} // namespace

TEST_F(WebLayerTest, TileModelsAnswerTheirCounts)
{
    auto doc = Document(3, false);
    const CTileAll all(doc.get());
    const CTile1 one(doc.get());
    const CTileInPlace inPlace(doc.get());
    struct Case {
        const char* name;
        const CDrawTile* model;
        int viewPages, rows, columns;
        bool allSpreads;
        CTile first;
        int spreadOfTile;  // of tile (0, 2, 1)
    };
    // CTileAll stacks the spreads in a single view, so the row of a tile names its spread: (0, 2,
    // 1) is spread 2. The other two show one spread at a time and take it from the third number,
    // so the same tile is spread 1.
    const Case cases[] = {
        { "all", &all, 1, 3, 1, true, CTile(0, 2, 0), 2 },
        { "one", &one, 3, 1, 1, false, CTile(0, 0, 2), 1 },
        { "in place", &inPlace, 3, 1, 1, false, CTile(0, 0, 2), 1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.model->GetViewPageCount(), c.viewPages) << c.name;
        EXPECT_EQ(c.model->GetRowCount(), c.rows) << c.name;
        EXPECT_EQ(c.model->GetColumnCount(), c.columns) << c.name;
        EXPECT_EQ(c.model->ShowsAllSpreads(), c.allSpreads) << c.name;
        EXPECT_EQ(c.model->GetFirstTile(2), c.first) << c.name;
        EXPECT_EQ(c.model->GetTileSpread(CTile(0, 2, 1)), c.spreadOfTile) << c.name;
    }
    EXPECT_EQ(CTile(1, 2, -5).m_nSpread, 0) << "a negative spread index is stored as 0";
}

TEST_F(WebLayerTest, TileModelsPlaceSpreadsInWindowSpace)
{
    // h is the tallest spread and its gap: 792000 + 144000.
    const int h = kPageHeight + 144000;
    // Both documents are declared before the cases, so they outlive the tile models that are built
    // on them.
    auto flat = Document(3, false);
    auto facing = Document(3, true);
    // Facing pages: the widest spread holds two pages.
    const int wFacing = 2 * kPageWidth;
    struct Case {
        const char* name;
        std::unique_ptr<CTileModel> model;
        CRect total;
        CTile tile;
        CRect window;
        CRect spread;
    };
    // Filled by push_back because a case owns its model through a unique_ptr and cannot be copied
    // out of an initializer list.
    std::vector<Case> cases;
    // Row 1 runs from h = 936000 to 2h = 1872000 in the window. In the spread's coordinates the
    // same tile runs from -72000 to 864000, again 936000 high: the gap is split into 72000 above
    // and 72000 below the page. The sides get 1440000 each, and the total adds another 288000
    // above the first row and below the last.
    cases.push_back({ "all, row 1", std::make_unique<CTileAll>(flat.get()),
                      CRect(-1440000, -288000, kPageWidth + 1440000, 3 * h + 288000), CTile(0, 1, 0),
                      CRect(-1440000, h, kPageWidth + 1440000, 2 * h), CRect(-1440000, -72000, kPageWidth + 1440000, kPageHeight + 72000) });
    // With facing pages the first spread takes the right-hand place, so its window rectangle
    // starts one page width further right. Its spread rectangle stays the same, as only the
    // placement differs.
    cases.push_back({ "all, facing, first spread moved right by its width", std::make_unique<CTileAll>(facing.get()),
                      CRect(-1440000, -288000, wFacing + 1440000, 3 * h + 288000), CTile(0, 0, 0),
                      CRect(kPageWidth - 1440000, 0, 2 * kPageWidth + 1440000, h), CRect(-1440000, -72000, kPageWidth + 1440000, kPageHeight + 72000) });
    cases.push_back({ "all, facing, later spreads start at 0", std::make_unique<CTileAll>(facing.get()),
                      CRect(-1440000, -288000, wFacing + 1440000, 3 * h + 288000), CTile(0, 2, 0),
                      CRect(-1440000, 2 * h, kPageWidth + 1440000, 3 * h), CRect(-1440000, -72000, kPageWidth + 1440000, kPageHeight + 72000) });
    // The total is one row high however many spreads there are, and spread 2 still sits at the
    // top, because the row is 0 for each spread.
    cases.push_back({ "one", std::make_unique<CTile1>(flat.get()),
                      CRect(-1440000, -288000, kPageWidth + 1440000, h + 288000), CTile(0, 0, 2),
                      CRect(-1440000, 0, kPageWidth + 1440000, h), CRect(-1440000, -72000, kPageWidth + 1440000, kPageHeight + 72000) });
    cases.push_back({ "one, facing", std::make_unique<CTile1>(facing.get()),
                      CRect(-1440000, -288000, wFacing + 1440000, h + 288000), CTile(0, 0, 0),
                      CRect(kPageWidth - 1440000, 0, 2 * kPageWidth + 1440000, h), CRect(-1440000, -72000, kPageWidth + 1440000, kPageHeight + 72000) });
    // In place there is neither margin nor gap, so window and spread coordinates are the same and
    // equal the page.
    cases.push_back({ "in place", std::make_unique<CTileInPlace>(flat.get()),
                      CRect(0, 0, kPageWidth, kPageHeight), CTile(0, 0, 1),
                      CRect(0, 0, kPageWidth, kPageHeight), CRect(0, 0, kPageWidth, kPageHeight) });
    for (const Case& c : cases) {
        EXPECT_EQ(c.model->GetTotalRect(c.tile.m_nSpread), c.total) << c.name;
        EXPECT_EQ(c.model->GetTileWindowRect(c.tile), c.window) << c.name;
        EXPECT_EQ(c.model->GetTileSpreadRect(c.tile), c.spread) << c.name;
    }
}

TEST_F(WebLayerTest, TileModelsFindTilesAtPointsAndInRectangles)
{
    const int h = kPageHeight + 144000;
    auto doc = Document(3, false);
    const CTileAll all(doc.get());
    const struct {
        int y;
        int row;
    } points[] = { { -500000, 0 }, { 10, 0 }, { h + 5, 1 }, { 3 * h - 1, 2 }, { 50 * h, 2 } };
    // A point above the first row or below the last is given the nearest row: -500000 yields row 0
    // and 50h yields row 2. The spread passed in comes back unchanged in the tile.
    for (const auto& p : points)
        EXPECT_EQ(all.TileAt(300000, p.y, 1), CTile(0, p.row, 1)) << "y " << p.y;

    // Rows meet at 2h, so a rectangle ending 10 units below it takes in row 2 as well. One that
    // reaches past both ends, as in the next check, gives just the rows that exist.
    EXPECT_EQ(Tiles(all, CRect(0, h + 10, 100, 2 * h + 10), 1), (std::vector<CTile> { CTile(0, 1, 1), CTile(0, 2, 1) }));
    EXPECT_EQ(Tiles(all, CRect(0, -900000, 100, 9 * h), 0), (std::vector<CTile> { CTile(0, 0, 0), CTile(0, 1, 0), CTile(0, 2, 0) }));
    const CTile1 one(doc.get());
    // The negative spread comes back as 0, in line with how CTile stores it.
    EXPECT_EQ(Tiles(one, CRect(0, 0, 10, 10), -3), (std::vector<CTile> { CTile(0, 0, 0) }));
    EXPECT_EQ(one.TileAt(5, 50 * h, 2), CTile(0, 0, 2));

    // Without pages there is nothing to show.
    doc->GetDocModel().SetPageCount(0);
    // Both models were made before the count changed, so this also shows that they ask the
    // document on each call instead of keeping the count. The spreads themselves are still in the
    // document.
    EXPECT_TRUE(Tiles(all, CRect(0, 0, 10, 10), 0).empty());
    EXPECT_TRUE(Tiles(one, CRect(0, 0, 10, 10), 0).empty());
    EXPECT_TRUE(Tiles(CTileInPlace(doc.get()), CRect(0, 0, 10, 10), 0).empty());
}

TEST_F(WebLayerTest, SlicesCutTheSpreadIntoAGrid)
{
    Kernel::CPtr<CSpread> spread = LetterSpread();
    CWebLayer* web = spread->GetWebLayer();
    Kernel::CPtr<CImageSliceDo> first = new CImageSliceDo(CRect(100000, 100000, 300000, 200000));
    Kernel::CPtr<CImageSliceDo> second = new CImageSliceDo(CRect(320000, 400000, 500000, 600000));
    spread->AddObject(first.Get());
    spread->AddObject(MakeHotspot(CRect(0, 0, 50000, 50000)).Get());
    // A slice inside a group still cuts the grid.
    web->Add(MakeGroup({ second.Get() }).Get());
    ASSERT_EQ(web->GetCount(), 3) << "web objects go to the web layer";

    // The grid is worked out here from the layer's objects; the generator's lines and cells below
    // reflect the slices present at this call.
    web->RebuildSlices();
    CHTMLGenerator& grid = web->GetGenerator();
    EXPECT_EQ(grid.GetInputSliceCount(), 2);
    EXPECT_EQ(grid.GetHotspotCount(), 0) << "the web layer's grid takes slices only";
    const CRect a = first->GetBoundsRect(0), b = second->GetBoundsRect(0);
    // The lines are the edges of both slices plus the page's own, in ascending order. The grouped
    // slice adds its edges like the other one, while the hotspot's edge at 50000 adds none.
    EXPECT_EQ(grid.GetVerticalLines(), (std::vector<int> { 0, a.left, a.right, b.left, b.right, kPageWidth }));
    EXPECT_EQ(grid.GetHorizontalLines(), (std::vector<int> { 0, a.top, a.bottom, b.top, b.bottom, kPageHeight }));
    const int cells = grid.GetCellCount();
    // Six lines each way leave 5 x 5 = 25 fields; joining empty neighbours brings them down to the
    // two slices and seven remaining pieces.
    EXPECT_EQ(cells, 9);
    EXPECT_EQ(grid.GetSliceRect(0), CRect(0, 0, kPageWidth, a.top)) << "the strip above the first slice";
    EXPECT_EQ(grid.GetSliceRect(2), a) << "the first slice is one cell";
    EXPECT_THROW(grid.GetSliceRect(cells), CInvalidArgException*) << "past the last cell";

    // Snapping: within 3000 units of a line, never to the slice being edited.
    struct Case {
        const char* name;
        int value;
        bool vertical;
        CImageSliceDo* editing;
        int line;
    };
    // The reach is 3000: an offset of 2900 snaps and 3100 does not. Leaving out the edited slice
    // removes its own edges as targets, so 1000 from the left edge of first finds nothing, while
    // the edge of second is still found. The flag is true for vertical lines here, whereas the
    // generator's own SnapCoordinate takes true for horizontal ones.
    const Case cases[] = {
        { "near a slice's left edge", a.left + 2900, true, nullptr, a.left },
        { "just too far", a.left + 3100, true, nullptr, -1 },
        { "horizontal line", b.bottom - 1000, false, nullptr, b.bottom },
        { "the edited slice's own edge", a.left + 1000, true, first, -1 },
        { "another slice's edge while editing", b.left - 1000, true, first, b.left },
        { "the spread's edge", kPageWidth + 2000, true, second, kPageWidth },
    };
    for (const Case& c : cases) {
        int value = c.value;
        EXPECT_EQ(web->SnapCoordinate(value, c.vertical, c.editing), c.line) << c.name;
        EXPECT_EQ(value, c.line < 0 ? c.value : c.line) << c.name;
        // Excluding a slice must not outlast the call: the next case and any drawing count on the
        // full grid of nine cells.
        EXPECT_EQ(grid.GetCellCount(), cells) << c.name << ": the edited slice is back in the grid";
    }
    // Only the left edge is within reach: it moves back by 1500 and the right edge follows,
    // keeping the width of 50000. The top at 700000 and the bottom at 750000 are far from the
    // lines at 600000 and 792000.
    CRect moved(a.left + 1500, 700000, a.left + 51500, 750000);
    EXPECT_TRUE(web->SnapRect(moved, nullptr));
    EXPECT_EQ(moved, CRect(a.left, 700000, a.left + 50000, 750000)) << "the size is kept";
    // The nearest lines are 40000 away in x and 50000 in y, so the result is false and the
    // rectangle must come back unchanged.
    CRect away(250000, 250000, 260000, 260000);
    EXPECT_FALSE(web->SnapRect(away, nullptr));
    EXPECT_EQ(away, CRect(250000, 250000, 260000, 260000));
}

TEST_F(WebLayerTest, ExistenceVisitorsFindWebObjectsByKindAndArea)
{
    Kernel::CPtr<CSpread> spread = LetterSpread();
    spread->AddObject(MakeHotspot(CRect(0, 0, 100000, 100000)).Get());
    spread->AddObject(MakeRect(CRect(400000, 400000, 500000, 500000)).Get());
    Kernel::CPtr<CSpread> slices = LetterSpread();
    // The slice sits in a group, so it is found only if the visitor goes down into groups.
    slices->AddObject(MakeGroup({ new CImageSliceDo(CRect(200000, 200000, 300000, 300000)) }).Get());

    struct Case {
        const char* name;
        // Each case makes its own visitor, because the visitor itself holds the result and a hit
        // from one case must not carry over to the next.
        std::function<std::unique_ptr<CWebExistanceVisitor>()> make;
        CSpread* spread;
        CRect rect;
        bool found;
    };
    auto any = [] { return std::make_unique<CWebExistanceVisitor>(); };
    auto maps = [] { return std::unique_ptr<CWebExistanceVisitor>(new CImageMapExistanceVisitor); };
    auto cuts = [] { return std::unique_ptr<CWebExistanceVisitor>(new CImageSliceExistanceVisitor); };
    // The second rectangle overlaps the hotspot only in the corner from 90000 to 100000, which is
    // enough. The third encloses the plain curve completely and still finds nothing, since the
    // curve is no web object.
    const Case cases[] = {
        { "any, no rectangle", any, spread, CRect(), true },
        { "any, meeting the hotspot", any, spread, CRect(90000, 90000, 200000, 200000), true },
        { "any, only over a plain curve", any, spread, CRect(390000, 390000, 510000, 510000), false },
        { "hotspots", maps, spread, CRect(), true },
        { "slices where there are none", cuts, spread, CRect(), false },
        { "slices in a group", cuts, slices, CRect(), true },
        { "hotspots where there are none", maps, slices, CRect(), false },
    };
    for (const Case& c : cases) {
        auto visitor = c.make();
        // An empty rectangle in the table stands for no limit; SetRect is then not called and the
        // visitor looks at the whole spread.
        if (!c.rect.IsRectEmpty())
            visitor->SetRect(c.rect);
        visitor->VisitSpread(c.spread);
        EXPECT_EQ(visitor->IsFound(), c.found) << c.name;
    }

    CHTMLGenerator generator;
    // The visitor adds straight to the generator and can be taken over several spreads, gathering
    // hotspots as it goes. The slice in the second spread is passed over, hence the slice count of
    // 0.
    CImageMapAddVisitor collect(generator);
    collect.VisitSpread(spread);
    collect.VisitSpread(slices);
    EXPECT_EQ(generator.GetHotspotCount(), 1);
    EXPECT_EQ(generator.GetInputSliceCount(), 0);
}

TEST_F(WebLayerTest, TheSpreadRecordKeepsTheWebLayersObjects)
{
    Kernel::CPtr<CSpread> spread = LetterSpread();
    Kernel::CPtr<CImageMapDo> hotspot = MakeHotspot(CRect(0, 0, 100000, 100000));
    hotspot->SetURL(L"https://example.org/");
    spread->AddObject(hotspot.Get());
    spread->AddObject(new CImageSliceDo(CRect(100000, 100000, 300000, 200000)));
    // Storing and loading each open a maps session on their archive before the object is handled,
    // and keep it open until that is done. The two sides have to match.
    const TestSupport::Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        ar.WriteObject(spread.Get());
    });
    Kernel::CPtr<CSpread> loaded;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        // ReadObject checks the stored class against CSpread and throws if it does not fit, which
        // is what permits the static_cast below.
        CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CSpread));
        loaded = static_cast<CSpread*>(pObject);
    });
    ASSERT_TRUE(loaded);
    CWebLayer* web = loaded->GetWebLayer();
    ASSERT_EQ(web->GetCount(), 2);
    EXPECT_EQ(loaded->GetLayerCount(), spread->GetLayerCount()) << "the web layer is not one of the layers";
    // The hotspot was added first, so index 0 also shows that the order of the objects is kept.
    auto* pHotspot = dynamic_cast<CImageMapDo*>(web->GetAt(0));
    ASSERT_NE(pHotspot, nullptr);
    EXPECT_EQ(pHotspot->GetURL(), CString(L"https://example.org/"));
    web->RebuildSlices();
    // Five cells are what one slice clear of the page's edges gives, so the slice came back with a
    // usable rectangle and not merely as an object.
    EXPECT_EQ(web->GetGenerator().GetCellCount(), 5);
}

namespace {

// The blue of the grid's pen, smoothed over two pixels where a line falls
// between them; the slices' pale tint does not count.
int CountGridPixels(QuarnGDI::CBitmapRC& target, int width, int height)
{
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The mask drops the top byte, leaving blue in the lowest byte, then green, then red.
            const DWORD p = target.GetPixel(x, y) & 0xFFFFFF;
            // The comparison counts as 0 or 1. White fails because its green and red are 255, so
            // on a white target only clearly blue pixels are counted.
            count += (p & 0xFF) > 200 && ((p >> 8) & 0xFF) < 180 && ((p >> 16) & 0xFF) < 180;
        }
    return count;
}

} // namespace

TEST_F(WebLayerTest, TheGridShowsOnScreenOnlyWithTwoCellsOrMore)
{
    struct Case {
        const char* name;
        std::vector<CRect> slices;
        int drawMode;
        bool visible;
        bool lines;
    };
    // Lines and tint are separate outcomes. A slice over the whole page leaves one cell and so no
    // lines, but its tint is still drawn; printing or hiding the layer removes both.
    const Case cases[] = {
        { "no slice: one cell", {}, 0, true, false },
        { "a slice over the whole page: one cell", { CRect(0, 0, kPageWidth, kPageHeight) }, 0, true, false },
        { "a slice inside: five cells", { CRect(100000, 100000, 300000, 200000) }, 0, true, true },
        { "printing", { CRect(100000, 100000, 300000, 200000) }, 1, true, false },
        { "hidden web layer", { CRect(100000, 100000, 300000, 200000) }, 0, false, false },
    };
    for (const Case& c : cases) {
        Kernel::CPtr<CSpread> spread = LetterSpread();
        for (const CRect& r : c.slices)
            spread->AddObject(new CImageSliceDo(r));
        spread->GetWebLayer()->SetFlag(CLayer::FlagVisible, c.visible);
        // Rendering uses the cells of the last rebuild, so the slices just added must be worked in
        // first.
        spread->GetWebLayer()->RebuildSlices();
        QuarnGDI::CBitmapRC target;
        const CRect page(0, 0, kPageWidth, kPageHeight);
        // 612 x 792 pixels for 612000 x 792000 units makes one pixel 1000 units, so pixel (200,
        // 150) below is the middle of the slice from (100000, 100000) to (300000, 200000), well
        // away from its edges.
        ASSERT_TRUE(target.Create(612, 792, &page));
        // The checks take pure white to mean that nothing was drawn, so the bitmap has to start
        // out white.
        target.Clear(RGB(255, 255, 255));
        target.SetDrawMode(c.drawMode);
        QuarnGDI::CRenderContextStack stack(&target);
        spread->GetWebLayer()->Render(stack);
        EXPECT_EQ(CountGridPixels(target, 612, 792) > 0, c.lines) << c.name;
        const DWORD inside = target.GetPixel(200, 150) & 0xFFFFFF;
        EXPECT_EQ(inside != 0xFFFFFF, !c.slices.empty() && c.drawMode == 0 && c.visible) << c.name << ": the slice's look";
    }
}

TEST_F(WebLayerTest, HotspotsAndSlicesDrawTheirLooksOverTheDrawing)
{
    Kernel::CPtr<CSpread> spread = LetterSpread();
    spread->AddObject(MakeRect(CRect(40000, 500000, 570000, 740000)).Get());
    // Hotspots: a rectangle, a diamond and an ellipse-like octagon.
    spread->AddObject(MakeHotspot(CRect(60000, 60000, 260000, 200000)).Get());
    Q2DCurve diamond;
    const POINT corners[] = { { 420000, 60000 }, { 540000, 160000 }, { 420000, 260000 }, { 300000, 160000 } };
    diamond.AddPolyline(corners, 4);
    diamond.AddClose();
    spread->AddObject(MakeHotspot(diamond, L"d.html").Get());
    Q2DCurve octagon;
    std::vector<POINT> ring;
    for (int i = 0; i < 16; ++i) {
        // Sixteen steps of an eighth of pi make one full turn, so the ring has sixteen corners
        // whatever its name says. The first lies at (450000, 620000), and AddClose joins the last
        // back to it.
        const double a = i * 3.14159265358979 / 8;
        ring.push_back(POINT { 300000 + static_cast<LONG>(150000 * std::cos(a)), 620000 + static_cast<LONG>(90000 * std::sin(a)) });
    }
    octagon.AddPolyline(ring.data(), static_cast<INT_PTR>(ring.size()));
    octagon.AddClose();
    spread->AddObject(MakeHotspot(octagon, L"e.html").Get());
    // Two slices, the second over the drawing.
    spread->AddObject(new CImageSliceDo(CRect(60000, 300000, 260000, 440000)));
    spread->AddObject(new CImageSliceDo(CRect(340000, 330000, 560000, 560000)));
    spread->GetWebLayer()->RebuildSlices();

    QuarnGDI::CBitmapRC target;
    // A border of 20000 units on each side adds 40 pixels each way, hence 652 x 832 at 1000 units
    // to the pixel.
    const CRect sheet(-20000, -20000, kPageWidth + 20000, kPageHeight + 20000);
    ASSERT_TRUE(target.Create(652, 832, &sheet));
    // Grey tells the surroundings from the white page, which the backdrop paints.
    target.Clear(RGB(210, 210, 210));
    QuarnGDI::CRenderContextStack stack(&target);
    const DWORD flags = CSpread::DrawFlagBackdrop | CSpread::DrawFlagLayers;
    // The backdrop goes first, as drawn afterwards it would cover the objects and the translucent
    // looks over them.
    spread->DrawBackdrop(stack, flags);
    spread->Render(stack, flags);
    // The folder must exist before the picture is saved into it; creating one that is already
    // there does no harm.
    std::filesystem::create_directories(VN_PICTURES_DIR);
    const std::string path = (std::filesystem::path(VN_PICTURES_DIR) / "web.png").string();
    EXPECT_TRUE(target.GetBitmap()->Save(CString(path.c_str()))) << path;

    // Turns drawing units into a pixel: x 160000 less the sheet's left of -20000 is 180000, which
    // is pixel 180.
    auto pixel = [&](int x, int y) { return target.GetPixel((x - sheet.left) / 1000, (y - sheet.top) / 1000) & 0xFFFFFF; };
    // Translucent looks: a quarter of their colour over what lies below.
    const DWORD hotspot = pixel(160000, 130000), slice = pixel(160000, 370000), sliceOverRed = pixel(450000, 530000);
    EXPECT_NE(hotspot, DWORD(0xFFFFFF));
    EXPECT_GT((hotspot >> 16) & 0xFF, hotspot & 0xFF) << "the hotspot's warm tint";
    EXPECT_NE(slice, DWORD(0xFFFFFF));
    EXPECT_GT(slice & 0xFF, (slice >> 16) & 0xFF) << "the slice's blue tint";
    EXPECT_NE(sliceOverRed, DWORD(0xC82828)) << "the slice shows the drawing through it";
    // A quarter of tint leaves three quarters of the red: 0xC8 is 200, and 150 of it remain even
    // if the tint adds no red, still above 0x80, which is 128.
    EXPECT_GT((sliceOverRed >> 16) & 0xFF, 0x80u) << "mostly the red below";
}
