// The view snapper on a drawing view: grid lines, spread and page guides and
// page margins attract a coordinate only within five screen pixels (so the
// reach in document units follows the zoom), a grid line must be more than
// twice as close as a guide, the preferences switch each kind, rectangle
// edges snap alone, placed rectangles keep their size, and a single selected
// image slice snaps to the other slices whatever the switches say.
#include "ViewTestSupport.h"

#include "model/document/Guides.h"
#include "model/document/Page.h"
#include "model/web/WebLayer.h"
#include "model/objects/ImageSliceDo.h"
#include "model/selection/Selection.h"
#include "model/settings/PreferenceChange.h"
#include "model/settings/Preferences.h"
#include "view/VectrineView.h"
#include "view/snap/SnapGrid.h"
#include "dialogs/controls/canvas/ViewSnapper.h"

#include <Q2DDblSize.h>
#include <Q2DLtGeneral.h>

#include <afxpriv.h>

#include <gtest/gtest.h>

#include <cmath>

// The view with its protected constructor opened.
class CSnapTestView : public CVectrineView
{
};

// Gives each test a real document, frame and view, and works on the view's own snapper, so the
// zoom and the passing on of preferences take part. Preferences are shared by the whole process,
// so they are saved at the start and put back at the end.
class ViewSnapperTest : public CoreTest
{
protected:
    static constexpr int kWidth = 800, kHeight = 600;
    // Grid lines this far apart never come near a second one.
    static constexpr double kFarSpacing = 1.0e8;

    void SetUp() override
    {
        CoreTest::SetUp();
        const CViewPrefs& p = CPreferences::View();
        // Taken before anything changes them, in the member order of Settings: snapping, grid,
        // guides, show.
        saved = { p.IsSnapping(), p.IsSnapGrid(), p.IsSnapGuides(), p.IsShowGuides() };
        doc = ViewTest::MakeDoc(1, CSize(720000, 540000));
        // MFC deletes a document when its last view goes, but here the unique_ptr owns it; without
        // this line it would be deleted twice.
        doc->m_bAutoDelete = FALSE;
        // A frame window deletes itself once its window is destroyed, so it is held by a plain
        // pointer and never deleted here. The view does the same.
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, L"Snap", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, kWidth + 40, kHeight + 80)));
        view = new CSnapTestView;
        CCreateContext context;
        // The context is how a view finds its document during creation; the view attaches itself
        // to it there.
        context.m_pCurrentDoc = doc.get();
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), frame,
                                 AFX_IDW_PANE_FIRST, &context));
        // Usually the frame's InitialUpdateFrame sends this. The view is created by hand, so the
        // message has to be sent by hand too, before the first zoom.
        view->SendMessage(WM_INITIALUPDATE);
        view->ZoomToSpread(0);
        snapper = view->GetSnapper();
        ASSERT_NE(snapper, nullptr);
        // In spread coordinates, the same as the points and rectangles passed to the snapper.
        page = doc->GetSpread(0)->GetPageRect(0);
        centre = page.CenterPoint();
        // No grid line near anything until a case puts one there.
        SetGrid(CSnapGrid::Horizontal, -400000000);
        SetGrid(CSnapGrid::Vertical, -400000000);
    }

    void TearDown() override
    {
        // Comes first, while the document can still pass the restored settings to its view.
        Switches(saved.snapping, saved.grid, saved.guides, saved.show);
        // Destroying the frame takes the child view with it, and the view detaches from its
        // document, so the document is released afterwards. The frame is null if SetUp stopped
        // early.
        if (frame != nullptr)
            frame->DestroyWindow();
        doc.reset();
        CoreTest::TearDown();
    }

    struct Settings {
        BOOL snapping, grid, guides, show;
    };

    // The preferences changed as the options would change them, and passed
    // to the document's views.
    void Switches(BOOL snapping, BOOL grid, BOOL guides, BOOL show = TRUE)
    {
        CViewPrefs& p = CPreferences::View();
        p.SetSnapping(snapping);
        p.SetSnapGrid(grid);
        p.SetSnapGuides(guides);
        p.SetShowGuides(show);
        // Setting the preferences alone does not tell an open view; the document passes the change
        // on. There is no document when TearDown follows a SetUp that stopped early.
        if (doc)
            doc->ApplyPreferences(PreferenceChange { .snapping = snapping });
    }

    void SetGrid(int axis, int origin)
    {
        // The Horizontal slice holds positions along x and the Vertical slice positions along y,
        // so a line meant to attract x goes into Horizontal.
        CSnapGridSlice& slice = view->GetSnapGrid().GetSlice(axis);
        slice.SetOrigin(origin);
        slice.SetSpacing(kFarSpacing);
    }

    // Document units of one screen pixel at the current zoom.
    double UnitsPerPixel() const
    {
        Q2DDblSize size(720000, 0);
        view->GetSpreadToDeviceTransform(0).ApplyTo(size);
        // The length of the transformed width is used, so its direction does not matter. If 720000
        // units cover 720 pixels, one pixel is 1000 units.
        return 720000.0 / std::hypot(size.cx, size.cy);
    }
    // Rounds to whole units, halves away from zero, so a negative distance mirrors the positive
    // one. At 1000 units per pixel, Pixels(-4) is -4000.
    int Pixels(double n) const { return static_cast<int>(std::lround(n * UnitsPerPixel())); }

    CSpread& Spread() { return *doc->GetSpread(0); }
    CPage& Page() { return *doc->GetSpread(0)->GetPage(0); }

    Settings saved {};
    std::unique_ptr<CVectrineDoc> doc;
    CFrameWnd* frame { nullptr };
    CVectrineView* view { nullptr };
    CViewSnapper* snapper { nullptr };
    CRect page;
    CPoint centre;
};

TEST_F(ViewSnapperTest, EachTargetSnapsWithinFivePixelsAtAnyZoom)
{
    enum Target { Grid, SpreadGuide, PageGuide, Margin };
    struct Case {
        const char* what;
        Target target;
        // Tells which coordinate of the point is tested. A guide that attracts y is a horizontal
        // one, so the two choices below look crossed.
        bool yAxis;
        int kind;
    };
    const Case cases[] = {
        { "a grid line, x", Grid, false, CViewSnapper::SnappedGrid },
        { "a grid line, y", Grid, true, CViewSnapper::SnappedGrid },
        { "a spread guide, x", SpreadGuide, false, CViewSnapper::SnappedOther },
        { "a spread guide, y", SpreadGuide, true, CViewSnapper::SnappedOther },
        { "a page guide, x", PageGuide, false, CViewSnapper::SnappedOther },
        { "a page guide, y", PageGuide, true, CViewSnapper::SnappedOther },
        { "the left margin", Margin, false, CViewSnapper::SnappedOther },
        { "the top margin", Margin, true, CViewSnapper::SnappedOther },
    };
    Page().SetMargins(CRect(36000, 36000, 36000, 36000));
    // All four kinds of target are put on these same two lines, half an inch in from the page's
    // corner, so one expected value serves them all.
    const CPoint target(page.left + 36000, page.top + 36000);
    view->ZoomToSpread(0);
    const double fitted = UnitsPerPixel();
    for (const double zoom : { 1.0, 4.0 }) {
        // Goes back to the fitted zoom first, because the factor multiplies the current zoom and
        // would otherwise build up.
        view->ZoomToSpread(0);
        if (zoom != 1.0)
            view->SetZoom(view->GetZoom() * zoom);
        // At four times the zoom a pixel covers a quarter of the units, so the product stays the
        // same. With 1000 units per pixel when fitted, the reach of five pixels shrinks from 5000
        // units to 1250.
        ASSERT_NEAR(UnitsPerPixel() * zoom, fitted, fitted / 100) << "the zoom took";
        for (const Case& c : cases) {
            // Fresh targets for the case, at the margin line's position.
            Spread().GetVerticalGuides().RemoveAll();
            Spread().GetHorizontalGuides().RemoveAll();
            Page().GetVerticalGuides().RemoveAll();
            Page().GetHorizontalGuides().RemoveAll();
            SetGrid(CSnapGrid::Horizontal, -400000000);
            SetGrid(CSnapGrid::Vertical, -400000000);
            const int at = c.yAxis ? target.y : target.x;
            switch (c.target) {
            case Grid: SetGrid(c.yAxis ? CSnapGrid::Vertical : CSnapGrid::Horizontal, at); break;
            case SpreadGuide: (c.yAxis ? Spread().GetHorizontalGuides() : Spread().GetVerticalGuides()).Add(at); break;
            case PageGuide: (c.yAxis ? Page().GetHorizontalGuides() : Page().GetVerticalGuides()).Add(at); break;
            case Margin: break;
            }
            // Margins are targets too: they count only for the margin case.
            Page().SetMargins(c.target == Margin ? CRect(36000, 36000, 36000, 36000) : CRect(0, 0, 0, 0));
            // Margins follow the guides switch, so the grid case turns guides off and the other
            // three turn the grid off. A snap can then come from the tested kind alone.
            Switches(TRUE, c.target == Grid, c.target != Grid);
            // Both sides of the target are tried within reach, and one distance beyond it. The
            // values stay a pixel clear of the limit, so rounding in Pixels cannot decide the
            // result.
            for (const double away : { 4.0, -4.0, 6.0 }) {
                SCOPED_TRACE(testing::Message() << c.what << " at zoom x" << zoom << ", " << away << " px away");
                // The other axis sits far from every target of its own.
                CPoint point = c.yAxis ? CPoint(centre.x + 1234, at + Pixels(away)) : CPoint(at + Pixels(away), centre.y + 1234);
                const CPoint before = point;
                snapper->SnapPosition(point, 0, 0);
                const bool within = std::fabs(away) <= 5;
                EXPECT_EQ(c.yAxis ? point.y : point.x, within ? at : (c.yAxis ? before.y : before.x));
                EXPECT_EQ(c.yAxis ? point.x : point.y, c.yAxis ? before.x : before.y) << "the other axis stays";
                // The snapper also reports what it reached; a point out of reach has to report
                // nothing.
                EXPECT_EQ(snapper->GetLastSnap(), within ? c.kind : CViewSnapper::SnappedNothing);
            }
        }
    }
    snapper->ClearAxis();
    EXPECT_EQ(snapper->GetLastSnap(), CViewSnapper::SnappedNothing);
}

TEST_F(ViewSnapperTest, AGridLineMustBeMoreThanTwiceAsCloseAsTheGuide)
{
    // All well within five pixels at the fitted zoom.
    ASSERT_GT(UnitsPerPixel(), 100.0);
    Switches(TRUE, TRUE, TRUE);
    struct Case {
        int grid, guide;      // offsets from the point
        int expected, kind;   // the offset it lands on, and what it reached
    };
    const Case cases[] = {
        { 100, -300, 100, CViewSnapper::SnappedGrid },    // 100 < 150
        { 150, -300, -300, CViewSnapper::SnappedOther },  // not less than half
        { 151, -300, -300, CViewSnapper::SnappedOther },
        { 1, -3, -3, CViewSnapper::SnappedOther },        // half of 3 is 1
        { -2, 5, 5, CViewSnapper::SnappedOther },         // half of 5 is 2
        { -2, 6, -2, CViewSnapper::SnappedGrid },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "grid " << c.grid << ", guide " << c.guide);
        // The guide of the previous case has to go, since it could be nearer than the new one.
        Spread().GetVerticalGuides().RemoveAll();
        Spread().GetVerticalGuides().Add(centre.x + c.guide);
        SetGrid(CSnapGrid::Horizontal, centre.x + c.grid);
        CPoint point = centre;
        snapper->SnapPosition(point, 0, 0);
        EXPECT_EQ(point.x, centre.x + c.expected);
        EXPECT_EQ(snapper->GetLastSnap(), c.kind);
    }
}

TEST_F(ViewSnapperTest, ThePreferencesDecideWhatSnaps)
{
    // A grid line 2 pixels off in x, a horizontal guide 2 pixels off in y.
    SetGrid(CSnapGrid::Horizontal, centre.x + Pixels(2));
    Spread().GetHorizontalGuides().Add(centre.y - Pixels(2));
    const CPoint grid(centre.x + Pixels(2), centre.y), guide(centre.x, centre.y - Pixels(2));
    // Each axis is decided by itself, so x can take the grid line while y takes the guide. The
    // last snap is then reported as SnappedOther.
    const CPoint both(grid.x, guide.y);
    struct Case {
        const char* what;
        Settings settings;
        // Leaves guides out for this one call when it is not 0, even though the preferences allow
        // them.
        int noGuides;
        CPoint expected;
        int kind;
    };
    const Case cases[] = {
        { "snapping off", { FALSE, TRUE, TRUE, TRUE }, 0, centre, CViewSnapper::SnappedNothing },
        { "the grid alone", { TRUE, TRUE, FALSE, TRUE }, 0, grid, CViewSnapper::SnappedGrid },
        { "the guides alone", { TRUE, FALSE, TRUE, TRUE }, 0, guide, CViewSnapper::SnappedOther },
        { "both", { TRUE, TRUE, TRUE, TRUE }, 0, both, CViewSnapper::SnappedOther },
        { "guides hidden", { TRUE, TRUE, TRUE, FALSE }, 0, grid, CViewSnapper::SnappedGrid },
        { "the caller leaves guides out", { TRUE, TRUE, TRUE, TRUE }, 1, grid, CViewSnapper::SnappedGrid },
        { "neither switch", { TRUE, FALSE, FALSE, TRUE }, 0, centre, CViewSnapper::SnappedNothing },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Switches(c.settings.snapping, c.settings.grid, c.settings.guides, c.settings.show);
        // Asks the view's snapper, so this fails if the change stops at the document or the view.
        EXPECT_EQ(snapper->GetSnapping(), c.settings.snapping) << "the view passed the change on";
        CPoint point = centre;
        const bool moved = snapper->SnapPosition(point, 0, c.noGuides);
        // The result tells whether the point was changed, and has to agree with the point itself.
        EXPECT_EQ(moved, point != centre);
        EXPECT_EQ(point, c.expected);
        EXPECT_EQ(snapper->GetLastSnap(), c.kind);
    }
    // A new view's snapper starts from the preferences.
    Switches(TRUE, FALSE, TRUE);
    // Nothing is sent to this snapper, so its switches can come only from its construction. The
    // grid is off and the rest on, so a constructor that set all three alike would fail.
    CViewSnapper fresh(doc.get(), view);
    EXPECT_TRUE(fresh.GetSnapping());
    EXPECT_FALSE(fresh.IsSnapToGrid());
    EXPECT_TRUE(fresh.IsSnapToGuides());
}

TEST_F(ViewSnapperTest, OnlyGuidesAndPagesThatMeetTheRectangleAttract)
{
    Switches(TRUE, FALSE, TRUE);
    // A vertical guide list bounded to the page's lower half.
    CGuides& guides = Spread().GetVerticalGuides();
    // Limits where the guides attract: a point has to lie inside these bounds, not just near the
    // line's x.
    guides.SetBounds(CRect(page.left, centre.y, page.right, page.bottom));
    guides.Add(centre.x);
    struct Case {
        const char* what;
        CPoint point;
        int expectedX;
    };
    // The two points near the page's left edge are both 3 pixels from it, within reach, yet only
    // the one inside the page is drawn to it.
    const Case cases[] = {
        { "inside the guides' area", CPoint(centre.x + Pixels(3), centre.y + 10000), centre.x },
        { "above the guides' area", CPoint(centre.x + Pixels(3), centre.y - 10000), centre.x + Pixels(3) },
        { "on the area's edge (touching is not meeting)", CPoint(centre.x + Pixels(3), centre.y), centre.x + Pixels(3) },
        { "inside the page, near its left edge", CPoint(page.left + Pixels(3), centre.y - 10000), page.left },
        { "outside the page, near its left edge", CPoint(page.left - Pixels(3), centre.y - 10000), page.left - Pixels(3) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPoint point = c.point;
        snapper->SnapPosition(point, 0, 0);
        EXPECT_EQ(point.x, c.expectedX);
    }
    // A rectangle edge: the whole rectangle is what meets the area.
    CRect rect(centre.x + Pixels(3), centre.y - 20000, centre.x + 72000, centre.y + 5000);
    // The left edge is 3 pixels from the guide. The rectangle's top lies 20000 units above the
    // guides' area and its bottom 5000 inside it; a test of the top-left corner alone would find
    // no guide.
    snapper->SnapRectEdge(rect, 0, CViewSnapper::EdgeLeft);
    EXPECT_EQ(rect.left, centre.x);
    // A spread that does not exist has nothing to snap to, not even the grid.
    Switches(TRUE, TRUE, TRUE);
    // Puts a grid line within reach too, so a spread index that was ignored would show as a snap.
    SetGrid(CSnapGrid::Horizontal, centre.x);
    // One index past the end and one below zero; both have to return false and leave the point
    // alone.
    for (const int spread : { 7, -1 }) {
        CPoint point(centre.x + Pixels(3), centre.y + 10000);
        EXPECT_FALSE(snapper->SnapPosition(point, spread, 0)) << spread;
        EXPECT_EQ(point.x, centre.x + Pixels(3)) << spread;
    }
}

TEST_F(ViewSnapperTest, EachEdgeSnapsAloneAndKeepSizeMovesItsOpposite)
{
    Switches(TRUE, FALSE, TRUE);
    const CPoint line(centre.x - 50000, centre.y - 50000);
    Spread().GetVerticalGuides().Add(line.x);
    Spread().GetHorizontalGuides().Add(line.y);
    // Three pixels are within reach of both guides, and d is also the amount by which a size would
    // change if only one edge moved.
    const int d = Pixels(3);
    struct Case {
        int edge;
        // The starting rectangle, the result when one edge moves, and the result when the opposite
        // edge moves along. For the top edge, d below the line, snapping alone makes the rectangle
        // d taller; keeping the size lifts the bottom by d as well.
        CRect rect, snapped, kept;
    };
    const Case cases[] = {
        { CViewSnapper::EdgeTop, CRect(line.x + 9000, line.y + d, line.x + 90000, line.y + 80000),
          CRect(line.x + 9000, line.y, line.x + 90000, line.y + 80000),
          CRect(line.x + 9000, line.y, line.x + 90000, line.y + 80000 - d) },
        { CViewSnapper::EdgeLeft, CRect(line.x - d, line.y + 9000, line.x + 90000, line.y + 80000),
          CRect(line.x, line.y + 9000, line.x + 90000, line.y + 80000),
          CRect(line.x, line.y + 9000, line.x + 90000 + d, line.y + 80000) },
        { CViewSnapper::EdgeRight, CRect(line.x - 90000, line.y + 9000, line.x + d, line.y + 80000),
          CRect(line.x - 90000, line.y + 9000, line.x, line.y + 80000),
          CRect(line.x - 90000 - d, line.y + 9000, line.x, line.y + 80000) },
        { CViewSnapper::EdgeBottom, CRect(line.x + 9000, line.y - 80000, line.x + 90000, line.y - d),
          CRect(line.x + 9000, line.y - 80000, line.x + 90000, line.y),
          CRect(line.x + 9000, line.y - 80000 + d, line.x + 90000, line.y) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "edge " << c.edge);
        CRect rect = c.rect;
        snapper->SnapRectEdge(rect, 0, c.edge);
        EXPECT_EQ(rect, c.snapped);
        EXPECT_EQ(snapper->GetLastSnap(), CViewSnapper::SnappedOther);
        // Starts again from the unsnapped rectangle; the first call has already put the edge on
        // the guide and would leave nothing to move.
        rect = c.rect;
        snapper->SnapEdgeKeepSize(rect, 0, c.edge);
        EXPECT_EQ(rect, c.kept);
        EXPECT_EQ(rect.Size(), c.rect.Size());
    }
    // An edge out of range changes nothing.
    CRect rect = cases[0].rect;
    snapper->SnapRectEdge(rect, 0, 4);
    EXPECT_EQ(rect, cases[0].rect);
    // The position of a rectangle snaps its top-left corner only.
    rect = CRect(line.x + d, line.y - d, line.x + 90000, line.y + 90000);
    EXPECT_TRUE(snapper->SnapPosition(rect, 0, 0));
    // The right and bottom sides stay where they were, so this form changes the size: here the
    // rectangle becomes d wider and d shorter.
    EXPECT_EQ(rect, CRect(line.x, line.y, line.x + 90000, line.y + 90000));
}

TEST_F(ViewSnapperTest, APlacedRectangleSnapsTheEdgeNearerThePointer)
{
    CRect client;
    view->GetClientRect(&client);
    const CPoint window = client.CenterPoint();
    CPoint mouse = window;
    // FitRect takes the pointer in window pixels but returns spread coordinates, so the expected
    // rectangles are built from the converted point. The zoom must not change after this.
    view->GetDeviceToSpreadTransform(0).ApplyTo(mouse);
    Spread().GetVerticalGuides().Add(mouse.x - Pixels(2));
    // Near the bottom edge, but the top edge is the one nearer the pointer.
    Spread().GetHorizontalGuides().Add(mouse.y + 36000 - Pixels(2));
    struct Case {
        const char* what;
        BOOL snapping;
        // A width of 0 stands for no size, and then the height is ignored as well: 0 by 36000
        // gives a square of 72000.
        int width, height, flags;
        CRect expected;
    };
    const Case cases[] = {
        { "the left edge to the guide, the size kept", TRUE, 72000, 36000, 0,
          CRect(CPoint(mouse.x - Pixels(2), mouse.y), CSize(72000, 36000)) },
        { "x freed", TRUE, 72000, 36000, CViewSnapper::FitFreeX, CRect(mouse, CSize(72000, 36000)) },
        { "no size: an inch square", TRUE, 0, 36000, 0, CRect(CPoint(mouse.x - Pixels(2), mouse.y), CSize(72000, 72000)) },
        { "snapping off", FALSE, 72000, 36000, 0, CRect(mouse, CSize(72000, 36000)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Switches(c.snapping, FALSE, TRUE);
        CRect rect;
        // Starts as an index that no spread has, so the 0 checked below must have been filled in
        // by FitRect.
        int spread = -1;
        snapper->FitRect(rect, spread, window, c.width, c.height, c.flags);
        EXPECT_EQ(spread, 0);
        EXPECT_EQ(rect, c.expected);
    }
}

TEST_F(ViewSnapperTest, ASingleSelectedSliceSnapsToTheOtherSlicesOnly)
{
    Kernel::CPtr<CImageSliceDo> moving = new CImageSliceDo(CRect(100000, 100000, 200000, 200000));
    Kernel::CPtr<CImageSliceDo> other = new CImageSliceDo(CRect(300000, 300000, 400000, 400000));
    Spread().AddObject(moving.Get());
    Spread().AddObject(other.Get());
    // Follows both additions, so that the layer's slices are built with both objects in place.
    Spread().GetWebLayer()->RebuildSlices();
    // Snapping is off, and a guide right there is not a slice's target.
    Spread().GetVerticalGuides().Add(300500);
    Switches(FALSE, FALSE, TRUE);

    // A single selected slice is what makes slices attract here, although the snapping switch is
    // off.
    doc->GetSelection().SetSingle(moving.Get(), 0);
    struct Case {
        const char* what;
        CPoint point, expected;
    };
    // The first point is 2000 units from the other slice on each axis and snaps; at 4000 units it
    // stays. The guide at 300500 is nearer to 302000 than the slice's edge, so landing on 300000
    // shows that the guide was passed over. The last point is 1000 units from the moving slice's
    // own left and bottom edges.
    const Case cases[] = {
        { "near the other slice's left and top edges", CPoint(302000, 298000), CPoint(300000, 300000) },
        { "beyond the web layer's reach", CPoint(304000, 296000), CPoint(304000, 296000) },
        { "its own edge does not count", CPoint(101000, 199000), CPoint(101000, 199000) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPoint point = c.point;
        snapper->SnapPosition(point, 0, 0);
        EXPECT_EQ(point, c.expected);
        EXPECT_EQ(snapper->GetLastSnap(), point != c.point ? CViewSnapper::SnappedOther : CViewSnapper::SnappedNothing);
    }
    // Two objects selected: snapping is off again, nothing moves.
    doc->GetSelection().SetObjects({ moving, other }, 0);
    // The same point that snapped in the first case, so the selection alone makes the difference.
    CPoint point(302000, 298000);
    snapper->SnapPosition(point, 0, 0);
    EXPECT_EQ(point, CPoint(302000, 298000));
}
