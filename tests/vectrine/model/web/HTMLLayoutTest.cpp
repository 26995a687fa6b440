// The web page's layout: cells cut from the slices' edges in page order,
// image and file names, rollover states kept only where the spread has the
// layers for them, navigation-bar lists, hotspots cut into each cell's map,
// slice bitmaps and snapping to the grid's lines.
#include "../CoreTestSupport.h"

#include "model/document/Spread.h"
#include "model/objects/ImageMapDo.h"
#include "model/objects/ImageSliceDo.h"
#include "model/units/Measure.h"
#include "model/web/HTMLGenerator.h"

#include <Kernel/Ptr.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <vector>

namespace {

// Feeds slices and hotspots to a CHTMLGenerator and compares the page layout it builds with
// expected cells, names, rollover states, maps and bitmaps. Most tests describe slices as
// SliceInput rows and pass them to the fixture's Build, which sets the area and naming first, adds
// the slices and calls BuildLayout last; results are then read by cell index. The fixture's spread
// matters only through its rollover layers, which decide which of a slice's states survive. Since
// Build lays out at 800 x 600, the area's own size, expected rectangles can be written in the
// slices' coordinates.
struct SliceInput {
    CRect rect;
    int states { CImageSliceDo::StateNormal };
    bool down { false };
    const wchar_t* href { L"" };
    const wchar_t* alt { L"" };
};

// The spread is made anew for each test, so rollover layers that one test adds cannot change the
// states another one reads.
class HTMLLayoutTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // The units are reset here and again in TearDown, so a test neither inherits a setting nor
        // leaves its own behind.
        ResetUnitsModule();
        SetUnitsPerInch(72000);
        m_spread = new CSpread;
        m_spread->AddPage(new CPage(CRect(0, 0, 800, 600)));
    }
    void TearDown() override
    {
        // The spread is let go first, while the units and the base fixture it was made under are
        // still in place; this mirrors the order in SetUp.
        m_spread = nullptr;
        ResetUnitsModule();
        CoreTest::TearDown();
    }

    // An 800 x 600 area laid out at its own size, so output units are
    // drawing units.
    void Build(CHTMLGenerator& layout, const std::vector<SliceInput>& slices, const CString& baseName = L"page")
    {
        layout.SetArea(CRect(0, 0, 800, 600));
        // The folder shows up only in GetSliceFilePath, which joins it to the file name with a
        // backslash: out\page.png.
        layout.SetFolder(L"out");
        layout.SetBaseName(baseName);
        layout.SetExtension(L"png");
        for (const SliceInput& input : slices) {
            // This pointer ends with its turn of the loop, before BuildLayout runs, so whatever
            // the layout needs of the slice must be held by the generator by then.
            Kernel::CPtr<CImageSliceDo> slice = new CImageSliceDo(input.rect);
            slice->SetRolloverStates(input.states);
            slice->SetInitialState(input.down);
            slice->SetURL(input.href);
            slice->SetText(input.alt);
            // The spread goes along with the slice because its rollover layers limit the states
            // the slice may keep.
            layout.AddSlice(m_spread.Get(), slice.Get());
        }
        // This has to follow the AddSlice calls, as the cells are cut from the slices gathered so
        // far. Passing the area's own size gives a scale of 1.
        layout.BuildLayout(800, 600);
    }

    // Collects the cells in index order, so comparing the result checks the numbering as well as
    // the rectangles. File names and maps depend on that numbering.
    static std::vector<CRect> Cells(const CHTMLGenerator& layout)
    {
        std::vector<CRect> cells;
        for (int i = 0; i < layout.GetCellCount(); ++i)
            cells.push_back(layout.GetSliceRect(i));
        return cells;
    }

    static std::vector<CString> Items(const CHTMLGenerator::ArgList& list) { return list.items; }

    Kernel::CPtr<CSpread> m_spread;
};

} // namespace

TEST_F(HTMLLayoutTest, SlicesCutTheAreaIntoCellsInPageOrder)
{
    struct Case {
        const char* name;
        std::vector<SliceInput> slices;
        std::vector<CRect> cells;
    };
    const Case cases[] = {
        { "no slice: the whole area", {}, { CRect(0, 0, 800, 600) } },
        { "a slice over the whole area", { { CRect(0, 0, 800, 600) } }, { CRect(0, 0, 800, 600) } },
        { "one slice clear of the edges: above, left, the slice, right, below",
          { { CRect(200, 100, 500, 300) } },
          { CRect(0, 0, 800, 100), CRect(0, 100, 200, 600), CRect(200, 100, 500, 300), CRect(500, 100, 800, 600),
            CRect(200, 300, 500, 600) } },
        { "two slices side by side",
          { { CRect(100, 100, 300, 300) }, { CRect(400, 100, 600, 300) } },
          { CRect(0, 0, 800, 100), CRect(0, 100, 100, 600), CRect(100, 100, 300, 300), CRect(300, 100, 400, 600),
            CRect(400, 100, 600, 300), CRect(600, 100, 800, 600), CRect(100, 300, 300, 600), CRect(400, 300, 600, 600) } },
        { "a slice reaching out of the area is clipped", { { CRect(-100, -100, 400, 600) } },
          { CRect(0, 0, 400, 600), CRect(400, 0, 800, 600) } },
        { "a slice outside the area cuts nothing", { { CRect(900, 0, 1000, 100) } }, { CRect(0, 0, 800, 600) } },
    };
    for (const Case& c : cases) {
        CHTMLGenerator layout;
        Build(layout, c.slices);
        EXPECT_EQ(Cells(layout), c.cells) << c.name;
        // The page table relies on this: the cells cover the area once.
        long long area = 0;
        for (const CRect& r : Cells(layout))
            area += static_cast<long long>(r.Width()) * r.Height();
        EXPECT_EQ(area, 800LL * 600) << c.name;
    }
}

TEST_F(HTMLLayoutTest, NamesKeepLettersAndDigitsWhileFileNamesKeepTheBaseName)
{
    struct Case {
        const wchar_t* baseName;
        std::vector<SliceInput> slices;
        int cell;
        const wchar_t* name;
        const wchar_t* file;
        const wchar_t* overFile;
    };
    // One slice clear of the edges makes five cells, so 0 and 4 below are the first and the last
    // index.
    const SliceInput inside { CRect(200, 100, 500, 300) };
    // The number is added only when there is more than one cell: a lone cell is "page", five cells
    // start at "page_00". For the image name "2 my-page" loses its space and hyphen, and "S_" goes
    // in front because it would begin with a digit. "-._" has nothing left to keep, so "S_" is the
    // whole name. Letters outside ASCII count as letters and need no prefix.
    const Case cases[] = {
        { L"page", {}, 0, L"page", L"page.png", L"page_h.png" },
        { L"2 my-page", { inside }, 0, L"S_2mypage_00", L"2 my-page_00.png", L"2 my-page_00_h.png" },
        { L"2 my-page", { inside }, 4, L"S_2mypage_04", L"2 my-page_04.png", L"2 my-page_04_h.png" },
        { L"Ünïcödé名前", { inside }, 1, L"Ünïcödé名前_01", L"Ünïcödé名前_01.png", L"Ünïcödé名前_01_h.png" },
        { L"-._", {}, 0, L"S_", L"-._.png", L"-.__h.png" },
    };
    for (const Case& c : cases) {
        CHTMLGenerator layout;
        Build(layout, c.slices, c.baseName);
        EXPECT_EQ(layout.GetSliceImageName(c.cell), CString(c.name)) << c.name;
        EXPECT_EQ(layout.GetCell(c.cell).name, CString(c.name));
        EXPECT_EQ(layout.GetCell(c.cell).src, CString(c.file));
        // The state's suffix goes between the cell number and the extension, as in "2
        // my-page_00_h.png".
        EXPECT_EQ(layout.GetSliceFileName(c.cell, CHTMLGenerator::StateOver), CString(c.overFile));
        EXPECT_EQ(layout.GetSliceFilePath(c.cell, CHTMLGenerator::StateNormal), L"out\\" + CString(c.file));
        // The state names of images are built on the filtered image name, not on the file name,
        // and carry no extension.
        EXPECT_EQ(layout.GetStateImageName(c.cell, CHTMLGenerator::StateDownOver), CString(c.name) + L"_hd");
    }
}

TEST_F(HTMLLayoutTest, RolloverStatesNeedTheSpreadsLayersAndFillTheNavigationLists)
{
    struct Case {
        const char* name;
        std::vector<int> layers;
        int states;
        bool down;
        int kept;
        bool navBar;
    };
    const int all = CSpread::RolloverNormal | CSpread::RolloverOver | CSpread::RolloverDown | CSpread::RolloverDownOver;
    // In the second case down-and-over is dropped although its own layer exists, because the down
    // state is missing from both the spread and the slice. The first case starts down, yet without
    // layers it is reduced to the normal state and is no navigation-bar slice.
    const Case cases[] = {
        { "no rollover layers", {}, all, true, CSpread::RolloverNormal, false },
        { "over and down-and-over but no down layer", { CSpread::RolloverOver, CSpread::RolloverDownOver },
          CSpread::RolloverNormal | CSpread::RolloverOver | CSpread::RolloverDownOver, false,
          CSpread::RolloverNormal | CSpread::RolloverOver, false },
        { "every layer", { CSpread::RolloverOver, CSpread::RolloverDown, CSpread::RolloverDownOver }, all, true, all, true },
    };
    for (const Case& c : cases) {
        // Layers add up on a spread, so each case needs a new one; otherwise "every layer" could
        // pass on layers left by an earlier case.
        m_spread = new CSpread;
        m_spread->AddPage(new CPage(CRect(0, 0, 800, 600)));
        for (const int state : c.layers)
            m_spread->AddRolloverLayer(state);
        CHTMLGenerator layout;
        Build(layout, { { CRect(200, 100, 500, 300), c.states, c.down, L"a.html", L"A" } });
        // Cell 2 is the slice itself: the strip above is 0 and the one to its left is 1.
        EXPECT_EQ(layout.GetCell(2).states, c.kept) << c.name;
        EXPECT_EQ(layout.IsNavBarSlice(2), c.navBar) << c.name;
        EXPECT_EQ(layout.HasRollovers(), c.kept != CSpread::RolloverNormal) << c.name;
        EXPECT_FALSE(layout.SliceHasRollovers(0)) << c.name << ": the strip above";
        EXPECT_TRUE(layout.SliceHasState(0, CHTMLGenerator::StateNormal)) << c.name;
        EXPECT_EQ(layout.GetCell(2).href, CString(L"a.html"));
        EXPECT_EQ(layout.GetCell(0).href, CString()) << "cells outside the slice carry nothing";
    }
    // With every layer: over triples and down pairs of the slice's cell.
    CHTMLGenerator layout;
    // m_spread is still the one from the last case, which has every layer. Moving that case from
    // the end of the table would change the lists checked here.
    Build(layout, { { CRect(200, 100, 500, 300), all, true, L"a.html", L"A" } });
    const CHTMLGenerator::CHTMLSlice& cell = layout.GetCell(2);
    // The order is fixed: image name, file for over, file for down-and-over. The down list holds
    // the image name and the file for down.
    EXPECT_EQ(Items(cell.overList), (std::vector<CString> { L"page_02", L"page_02_h.png", L"page_02_hd.png" }));
    EXPECT_EQ(Items(cell.downList), (std::vector<CString> { L"page_02", L"page_02_d.png" }));
}

TEST_F(HTMLLayoutTest, AnOverOnlySliceLeavesTheDownAndOverItemEmpty)
{
    m_spread->AddRolloverLayer(CSpread::RolloverOver);
    CHTMLGenerator layout;
    Build(layout, { { CRect(0, 0, 400, 600), CSpread::RolloverNormal | CSpread::RolloverOver } });
    ASSERT_EQ(layout.GetCellCount(), 2);
    // The third item stays as an empty string instead of being left out, so the list remains a
    // triple and a reader by position does not slip into the next one.
    EXPECT_EQ(Items(layout.GetCell(0).overList), (std::vector<CString> { L"page_00", L"page_00_h.png", L"" }));
    EXPECT_FALSE(layout.GetCell(0).downList.HasItems());
    EXPECT_FALSE(layout.GetCell(1).overList.HasItems());
}

TEST_F(HTMLLayoutTest, AHotspotAcrossTwoCellsGivesEachCellItsPart)
{
    CHTMLGenerator layout;
    // Build is not used because the hotspot has to be added before BuildLayout. No folder is set,
    // as no path is read.
    layout.SetArea(CRect(0, 0, 800, 600));
    layout.SetBaseName(L"page");
    layout.SetExtension(L"png");
    Kernel::CPtr<CImageSliceDo> slice = new CImageSliceDo(CRect(0, 0, 400, 600));
    slice->SetURL(L"left.html");
    layout.AddSlice(m_spread.Get(), slice.Get());
    // The cells meet at x 400, so the outline from 300 to 500 is split there. Cell 0 gets 300 to
    // 400 unchanged; cell 1 gets 400 to 500, which less its left edge of 400 becomes 0 to 100.
    Q2DCurve outline;
    outline.AddRect(CRect(300, 200, 500, 400));
    Kernel::CPtr<CImageMapDo> hotspot = new CImageMapDo(outline);
    hotspot->SetURL(L"spot.html");
    hotspot->SetText(L"Spot");
    layout.AddHotspot(hotspot.Get());
    layout.BuildLayout(800, 600);

    ASSERT_EQ(layout.GetCellCount(), 2);
    ASSERT_EQ(layout.GetMapCount(), 2);
    struct Expected {
        const wchar_t* name;
        CRect polygonBounds;  // relative to the cell
        bool rect;  // the rest of the cell, for a cell with its own link
    };
    const Expected expected[] = {
        { L"m_page_00", CRect(300, 200, 400, 400), true },
        { L"m_page_01", CRect(0, 200, 100, 400), false },
    };
    for (int m = 0; m < 2; ++m) {
        // One index serves for maps and cells alike, which holds here only because both cells have
        // a map.
        const CHTMLGenerator::CHTMLMap& map = layout.GetMap(m);
        EXPECT_EQ(map.name, CString(expected[m].name));
        EXPECT_TRUE(layout.GetCell(m).hasMap);
        // This must stop the test on failure, since areas[1] is read further down.
        ASSERT_EQ(map.areas.size(), expected[m].rect ? 2u : 1u) << m;
        // The hotspot has to precede the rectangle for the rest of the cell: where areas of an
        // HTML image map overlap, the first one listed takes the click.
        const CHTMLGenerator::CHTMLMapArea& poly = map.areas[0];
        EXPECT_EQ(poly.shape, CString(L"poly"));
        EXPECT_EQ(poly.href, CString(L"spot.html"));
        EXPECT_EQ(poly.alt, CString(L"Spot"));
        // "x,y,x,y..." relative to the cell.
        std::wstringstream in(std::wstring(poly.coords.GetString()));
        std::vector<int> values;
        // Reading a number stops at the comma, which ignore(1) then skips; the loop ends when no
        // number follows.
        for (int v; in >> v; in.ignore(1))
            values.push_back(v);
        // Four corners need eight numbers. The check also guards values[0] and values[1], from
        // which the bounds start.
        ASSERT_GE(values.size(), 8u) << m;
        ASSERT_EQ(values.size() % 2, 0u);
        CRect bounds(values[0], values[1], values[0], values[1]);
        for (size_t i = 0; i < values.size(); i += 2) {
            // Only the bounds are compared, so the outline may start at any corner, run either way
            // round or hold extra points.
            bounds.left = std::min<LONG>(bounds.left, values[i]), bounds.right = std::max<LONG>(bounds.right, values[i]);
            bounds.top = std::min<LONG>(bounds.top, values[i + 1]), bounds.bottom = std::max<LONG>(bounds.bottom, values[i + 1]);
        }
        EXPECT_EQ(bounds, expected[m].polygonBounds) << m;
        if (expected[m].rect) {
            EXPECT_EQ(map.areas[1].shape, CString(L"rect"));
            EXPECT_EQ(map.areas[1].coords, CString(L"0,0,400,600"));
            EXPECT_EQ(map.areas[1].href, CString(L"left.html"));
        }
    }
}

TEST_F(HTMLLayoutTest, SliceBitmapsAreTheCellsCutFromThePage)
{
    CHTMLGenerator layout;
    Build(layout, { { CRect(200, 100, 500, 300) } });
    // A page of 80 x 60 pixels: a tenth of the area.
    layout.BuildLayout(80, 60);
    QuarnGDI::CLtBitmap page(80, 60, 32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            // Each pixel stores its own position, x in the first byte and y in the second, so a
            // cut-out pixel tells where on the page it came from. Both stay below 80 and fit a
            // byte.
            BYTE* p = page.GetBits(CPoint(x, y));
            p[0] = BYTE(x), p[1] = BYTE(y), p[2] = 7, p[3] = 255;
        }
    for (int i = 0; i < layout.GetCellCount(); ++i) {
        const CRect r = layout.GetSliceRect(i);
        Kernel::CPtr<QuarnGDI::CLtBitmap> cell;
        // Attach takes over the bitmap that GetSliceBitmap hands out, so it is released at the end
        // of each turn.
        cell.Attach(layout.GetSliceBitmap(i, page));
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->Width(), r.Width()) << i;
        EXPECT_EQ(cell->Height(), r.Height()) << i;
        EXPECT_EQ(cell->GetBitsPerPixel(), 32);
        // The last pixel shows both offset and size. At a tenth of the scale the slice is (20, 10,
        // 50, 30), so its corner must hold 49 and 29.
        const BYTE* corner = cell->GetBits(CPoint(r.Width() - 1, r.Height() - 1));
        EXPECT_EQ(corner[0], r.right - 1) << i;
        EXPECT_EQ(corner[1], r.bottom - 1) << i;
    }
    // A cell beyond a smaller bitmap gives none.
    QuarnGDI::CLtBitmap small(10, 10, 24);
    EXPECT_EQ(layout.GetSliceBitmap(3, small), nullptr) << "the strip right of the slice starts at x 50";
    // The layout has five cells, so 5 is the first index out of range. An index without a cell
    // throws, while a cell outside the bitmap just returns null.
    EXPECT_THROW(layout.GetSliceBitmap(5, page), CInvalidArgException*);
}

TEST_F(HTMLLayoutTest, SnappingFindsTheNearestLineWithinTheTolerance)
{
    CHTMLGenerator empty;
    int untouched = 42;
    // Before a layout exists the result is 0, not the -1 that means no line is near, so a caller
    // cannot tell it from a snap to 0 by the result alone.
    EXPECT_EQ(empty.SnapCoordinate(untouched, true, 10), 0) << "no layout built";
    EXPECT_EQ(untouched, 42);

    CHTMLGenerator layout;
    Build(layout, { { CRect(200, 100, 500, 300) } });
    struct Case {
        int value;
        bool horizontal;
        int result;
        int after;
    };
    // The vertical lines are at 0, 200, 500 and 800, the horizontal ones at 0, 100, 300 and 600.
    // With a tolerance of 9, 211 is 11 away from 200 and stays as it is.
    const Case cases[] = {
        { 203, false, 200, 200 },  // a third of the tolerance from the slice's left
        { 211, false, -1, 211 },   // further than the tolerance from every line
        { 97, true, 100, 100 },
        { 305, true, 300, 300 },
        { 795, false, 800, 800 },  // the area's edge
    };
    for (const Case& c : cases) {
        // SnapCoordinate writes the line back into its argument, so it works on a copy of the
        // table's value.
        int value = c.value;
        EXPECT_EQ(layout.SnapCoordinate(value, c.horizontal, 9), c.result) << c.value;
        EXPECT_EQ(value, c.after) << c.value;
    }
    CRect moved(494, 150, 594, 170);
    layout.SnapRect(moved, 9, 9);
    EXPECT_EQ(moved, CRect(500, 150, 600, 170)) << "the left edge onto the slice's right, the size kept, y out of reach";
    // Both axes snap on their own: x moves by 5 from 195 to 200 and y by 4 from 296 to 300, and
    // the far edges move along to keep 100 x 100.
    CRect nearer(195, 296, 295, 396);
    layout.SnapRect(nearer, 9, 9);
    EXPECT_EQ(nearer, CRect(200, 300, 300, 400));
}
