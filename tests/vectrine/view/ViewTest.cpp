// The drawing view in a window: tiles and transforms, zoom, erase colours,
// what scrolling and invalidation redraw, hit tests at different zooms,
// the order in which update hints reach the tool and the command targets,
// command routing, and a picture of a drawing as the view shows it.
#include "ViewTestSupport.h"

#include "commands/targets/BaseCt.h"
#include "model/document/DocHint.h"
#include "model/settings/PreferenceChange.h"
#include "model/settings/Preferences.h"
#include "model/tiles/TileModel.h"
#include "model/document/Guides.h"
#include "model/document/SpreadRect.h"
#include "model/undo/ObjectPlacing.h"
#include "dialogs/TipMan.h"
#include "Vectrine/StatusBarRes.h"
#include "Vectrine/ViewRes.h"
#include "model/units/Measure.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorGraph.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "tools/BaseMt.h"
#include "model/selection/Selection.h"
#include "view/RulerMan.h"
#include "view/snap/SnapGrid.h"
#include "view/VectrineView.h"
#include "view/ViewHit.h"
#include "view/ViewSurfaceDC.h"
#include "model/draw/CellBitmap.h"

#include <atomic>
#include <Q2DLtTranslate.h>

#include <Q2DOutline.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuarnGDI/colour/ColourIntPair.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <Story/GlyphAtts.h>
#include <Story/Story.h>
#include <Common/CmdStack.h>
#include <afxext.h>
#include <afxpriv.h>
#include <user/Window.h>

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace ObjectsTest;
using namespace ViewTest;

namespace {

std::vector<std::string>* g_log = nullptr;

void Log(const std::string& entry)
{
    if (g_log != nullptr)
        g_log->push_back(entry);
}

// Notes what the view asks of it, in order.
class CRecordingTool : public CBaseMt
{
public:
    void Activate(CVectrineView*) override { Log("activate"); }
    void Deactivate(CVectrineView*) override { Log("deactivate"); }
    void RedrawFeedback(CVectrineView*, bool erase) override { Log(erase ? "erase" : "draw"); }
    void OnDocumentUpdate(CVectrineView* pView, CObject*, LPARAM hint, CObject*) override
    {
        Log("tool " + std::to_string(hint) + " suspended " + std::to_string(pView->GetFeedbackSuspendCount()));
    }
    BOOL OnCmdMsg(UINT nID, int nCode, void*, AFX_CMDHANDLERINFO*) override
    {
        if (nCode != CN_COMMAND || nID != 7001)
            return FALSE;
        Log("tool command");
        return TRUE;
    }
    void OnMouseMove(CVectrineView*, UINT, const CPoint& point) override
    {
        Log("move " + std::to_string(point.x) + "," + std::to_string(point.y));
    }
    void OnKeyDown(CVectrineView*, UINT key, UINT, UINT) override { Log("key " + std::to_string(key)); }
};

// A tool with a context toolbar of the ids it is given.
class CContextTool : public CBaseMt
{
public:
    void FillContextToolbarIds() override
    {
        for (UINT id : ids)
            AddContextToolbarId(id);
    }
    void UpdateContextControls() override { ++updates; }
    std::vector<UINT> ids;
    int updates { 0 };
};

class CRecordingTarget : public CBaseCt
{
public:
    explicit CRecordingTarget(std::string name, UINT command) : m_name(std::move(name)), m_command(command) {}
    void OnDocumentUpdate(CView*, LPARAM hint, CObject*) override { Log(m_name + " " + std::to_string(hint)); }
    BOOL OnCmdMsg(UINT nID, int nCode, void*, AFX_CMDHANDLERINFO*) override
    {
        if (nCode != CN_COMMAND || nID != m_command)
            return FALSE;
        Log(m_name + " command");
        return TRUE;
    }

private:
    std::string m_name;
    UINT m_command;
};

// Keeps the device clips the screen asked it to draw.
class CTestView : public CVectrineView
{
public:
    void Render(QuarnGDI::CRenderContextStack* pStack) override
    {
        clips.push_back(pStack->GetDeviceClip());
        CVectrineView::Render(pStack);
    }
    void RenderPass(QuarnGDI::CRenderContextStack* pStack, int pass) override
    {
        if (pass == 0)
            ++workerPasses;
        CVectrineView::RenderPass(pStack, pass);
    }
    std::vector<CRect> clips;
    std::atomic<int> workerPasses { 0 };
};

class ViewTestBase : public CoreTest
{
protected:
    static constexpr int kWidth = 800, kHeight = 600;

    void MakeView(std::unique_ptr<CVectrineDoc> document)
    {
        doc = std::move(document);
        doc->m_bAutoDelete = FALSE;
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, L"View", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, kWidth + 40, kHeight + 80)));
        view = new CTestView;
        CCreateContext context;
        context.m_pCurrentDoc = doc.get();
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), frame,
                                 AFX_IDW_PANE_FIRST, &context));
        view->SendMessage(WM_INITIALUPDATE);
        CRect client;
        view->GetClientRect(&client);
        ASSERT_FALSE(client.IsRectEmpty());
    }

    void TearDown() override
    {
        if (frame != nullptr)
            frame->DestroyWindow();
        frame = nullptr;
        view = nullptr;
        doc.reset();
        g_log = nullptr;
        CoreTest::TearDown();
    }

    // The screen buffer brought up to date.
    void Update()
    {
        view->GetScreen().AttachBitmapDC();
        view->GetScreen().UpdateInvalidRegions(view);
        view->GetScreen().ReleaseBitmapDC();
    }

    std::unique_ptr<CVectrineDoc> doc;
    CFrameWnd* frame { nullptr };
    CTestView* view { nullptr };
};

// A drawing of two spreads of 72000 x 36000 units (1 x 0.5 inch).
class ViewStructureTest : public ViewTestBase
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        MakeView(MakeDoc(2, CSize(72000, 36000)));
    }
};

CPoint Apply(const Q2DLtGeneral& t, CPoint point)
{
    t.ApplyTo(point);
    return point;
}

} // namespace

TEST_F(ViewStructureTest, SpreadsSitOnTheirTilesAndTransformsRoundTrip)
{
    const CRect spread0 = doc->GetSpread(0)->GetBounds();
    const CRect spread1 = doc->GetSpread(1)->GetBounds();
    ASSERT_EQ(spread0.Width(), 72000);

    struct Case { int kind; int spread; CPoint layoutOfTopLeft; };
    // One spread: every spread at the same place. All spreads: one under
    // another, each tile as high as its spread and the 144000 gap.
    const Case cases[] = {
        { CVectrineView::TileOneSpread, 0, CPoint(0, 72000) },
        { CVectrineView::TileOneSpread, 1, CPoint(0, 72000) },
        { CVectrineView::TileAllSpreads, 0, CPoint(0, 72000) },
        { CVectrineView::TileAllSpreads, 1, CPoint(0, 36000 + 144000 + 72000) },
    };
    for (const Case& c : cases) {
        view->SetTileKind(c.kind);
        view->SetupScreen();
        const CRect bounds = c.spread == 0 ? spread0 : spread1;
        const Q2DLtGeneral toLayout = view->GetSpreadToLayoutTransform(c.spread);
        EXPECT_EQ(Apply(toLayout, bounds.TopLeft()), c.layoutOfTopLeft) << c.kind << " " << c.spread;
        // Spread -> window -> spread, and layout -> spread at the point.
        const CPoint inside = bounds.CenterPoint();
        const CPoint window = Apply(view->GetSpreadToDeviceTransform(c.spread), inside);
        const CPoint back = Apply(view->GetDeviceToSpreadTransform(c.spread), window);
        EXPECT_NEAR(back.x, inside.x, 200) << c.kind;
        EXPECT_NEAR(back.y, inside.y, 200) << c.kind;
        const CPoint layout = Apply(toLayout, inside);
        EXPECT_EQ(Apply(view->GetLayoutToSpreadTransformAt(layout), layout), inside);
        if (c.kind == CVectrineView::TileAllSpreads) {
            EXPECT_EQ(view->GetSpreadAtPoint(layout), c.spread);
        }
    }
}

TEST_F(ViewStructureTest, FacingPagesPutTheFirstSpreadOnTheRight)
{
    TearDown();
    CoreTest::SetUp();
    MakeView(MakeDoc(3, CSize(72000, 36000), true));
    const CRect first = doc->GetSpread(0)->GetBounds();
    const CPoint at = Apply(view->GetSpreadToLayoutTransform(0), first.TopLeft());
    EXPECT_EQ(at.x, first.Width());
}

TEST_F(ViewStructureTest, ZoomFitsTheSpreadAndWidthFitsWithoutOverflow)
{
    view->ZoomToSpread(0);
    EXPECT_EQ(view->GetZoomedSpread(), 0);
    CRect layout = doc->GetSpread(0)->GetBounds();
    view->GetSpreadToLayoutTransform(0).ApplyToMaxRect(layout);
    CRect window = layout;
    view->m_ltLayoutToWindow.ApplyToMaxRect(window);
    CRect client;
    view->GetClientRect(&client);
    EXPECT_TRUE(client.PtInRect(window.TopLeft()) && client.PtInRect(window.BottomRight() - CSize(1, 1)));
    // A twentieth more on each side: the fitted axis fills the rest.
    EXPECT_NEAR(window.Width(), client.Width() / 1.1, 3);

    // Units times pixels pass 32 bits for a spread this wide.
    TearDown();
    CoreTest::SetUp();
    MakeView(MakeDoc(1, CSize(40000000, 1000000)));
    view->ZoomToSpreadWidth(0);
    EXPECT_EQ(view->GetZoomedSpread(), 0);
    const CRect wide = doc->GetSpread(0)->GetBounds();
    CRect shown = wide;
    view->GetSpreadToDeviceTransform(0).ApplyToMaxRect(shown);
    EXPECT_NEAR(shown.Width(), view->GetViewArea().Width() / 1.04, 4);

    // Zoom steps of the zoom tool and the range's ends.
    const double zoom = view->GetZoom();
    view->SetZoom(zoom * 1.5);
    EXPECT_DOUBLE_EQ(view->GetZoom(), zoom * 1.5);
    view->SetZoom(1e6);
    EXPECT_DOUBLE_EQ(view->GetZoom(), 50.0);
    view->SetZoom(0);
    EXPECT_DOUBLE_EQ(view->GetZoom(), 0.01);
}

TEST_F(ViewStructureTest, WidthZoomWithoutAClientAreaDoesNothing)
{
    view->SetZoom(1.0);
    view->MoveWindow(0, 0, 0, 0);
    const double zoom = view->GetZoom();
    view->ZoomToSpreadWidth(0);
    EXPECT_EQ(view->GetZoomedSpread(), -1);
    EXPECT_EQ(view->GetZoom(), zoom);
}

TEST_F(ViewStructureTest, EraseColourNearMidGreyShowsAsItsOwnGrey)
{
    struct Case { COLORREF given, shown; };
    for (const Case& c : { Case { 0x808080, 0x888888 }, Case { 0x767676, 0x767676 }, Case { 0x877787, 0x888888 },
                           Case { 0xFFFFFF, 0xFFFFFF } }) {
        view->SetEraseColour(c.given);
        EXPECT_EQ(view->GetEraseColour(), c.shown) << std::hex << c.given;
        EXPECT_EQ(view->GetScreen().GetEraseColour(), c.shown) << std::hex << c.given;
    }
}

TEST_F(ViewStructureTest, GoingToPagesClampsAndAllSpreadsScrollInstead)
{
    struct Case { int page; int spread; };
    for (const Case& c : { Case { 1, 1 }, Case { 99, 1 }, Case { -5, 0 } }) {
        view->GoToPage(c.page);
        EXPECT_EQ(view->GetCurrentSpreadIndex(), c.spread) << c.page;
    }
    view->SetTileKind(CVectrineView::TileAllSpreads);
    view->SetupScreen();
    auto object = Place(*doc, 0, CRect(100, 100, 200, 200));
    doc->GetSelection().SetSingle(object.Get(), 0);
    view->GoToSpread(1);
    EXPECT_EQ(doc->GetSelection().GetCount(), 1);  // scrolled, not changed
}

// The view keeps the current tool's context toolbar list: a tool change or a
// new list rebuilds it, the same list only refreshes the controls when forced
// (resuming feedback does not force).
TEST_F(ViewStructureTest, TheContextToolbarFollowsTheTool)
{
    CContextTool tool;
    tool.ids = { 32891, 0, 1487 };
    view->SetTool(&tool);
    EXPECT_EQ(view->GetContextToolbarIds(), tool.ids);
    EXPECT_EQ(tool.updates, 1);
    struct Case { std::vector<UINT> ids; bool force; int updates; };
    for (const Case& c : { Case { { 32891, 0, 1487 }, false, 1 }, Case { { 32891, 0, 1487 }, true, 2 },
                           Case { { 32892, 0, 1487 }, false, 3 } }) {
        tool.ids = c.ids;
        view->UpdateContextToolbar(&tool, c.force);
        EXPECT_EQ(view->GetContextToolbarIds(), c.ids);
        EXPECT_EQ(tool.updates, c.updates) << c.force;
    }
    view->SuspendToolFeedback(0);
    view->ResumeToolFeedback(0);
    EXPECT_EQ(tool.updates, 3);
    view->SetTool(nullptr);
}

TEST_F(ViewStructureTest, ScrollingRedrawsOnlyTheUncoveredStrips)
{
    view->SetZoom(20.0);
    Update();
    CRect client;
    view->GetClientRect(&client);
    struct Case { int dx, dy; CRect invalid; };
    const Case cases[] = {
        { 40, 0, CRect(client.right - 40, 0, client.right, client.bottom) },
        { -40, 0, CRect(0, 0, 40, client.bottom) },
        { 0, 40, CRect(0, client.bottom - 40, client.right, client.bottom) },
        { 0, -40, CRect(0, 0, client.right, 40) },
        { client.Width() + 10, 0, client },  // beyond the window: everything
    };
    for (const Case& c : cases) {
        Update();
        ASSERT_FALSE(view->GetScreen().HasInvalidRegions());
        const CSize moved = view->ScrollBy(c.dx, c.dy);
        ASSERT_EQ(moved, CSize(c.dx, c.dy)) << c.dx << "," << c.dy;
        const CRect invalid = view->GetScreen().GetInvalidBounds();
        EXPECT_EQ(invalid, c.invalid) << c.dx << "," << c.dy << ": " << invalid.left << "," << invalid.top << " "
                                      << invalid.right << "," << invalid.bottom;
        view->ScrollBy(-c.dx, -c.dy);
    }
}

TEST_F(ViewStructureTest, OnlyInvalidAreasAreRedrawn)
{
    Update();
    view->clips.clear();
    const CRect area(1000, 1000, 5000, 5000);
    CSpreadRect hint(0, area);
    doc->BroadcastHint(DocHint::InvalidateArea, &hint);
    CRect expected = area;
    view->GetSpreadToDeviceTransform(0).ApplyToMaxRect(expected);
    Update();
    ASSERT_FALSE(view->clips.empty());
    for (const CRect& clip : view->clips) {
        CRect grown = expected;
        grown.InflateRect(2, 2);
        CRect both;
        both.UnionRect(grown, clip);
        EXPECT_EQ(both, grown) << clip.left << "," << clip.top << " " << clip.right << "," << clip.bottom;
    }
}

// Undo and redo redraw what they change into the buffer, on the page and
// off it, stroked edges included.
TEST_F(ViewStructureTest, UndoAndRedoRedrawTheirObjectsOnAndOffThePage)
{
    // The page and the pasteboard beside it in view.
    view->ZoomToSpread(0);
    view->SetZoom(view->GetZoom() / 2);
    Update();
    const Q2DLtGeneral toWindow = view->GetSpreadToDeviceTransform(0);
    struct Case { CRect rect; };
    // Inside the page; on the pasteboard right of it.
    for (const Case& c : { Case { CRect(6000, 6000, 30000, 30000) }, Case { CRect(76000, 6000, 90000, 30000) } }) {
        const CPoint centre = Apply(toWindow, c.rect.CenterPoint());
        CRect client;
        view->GetClientRect(&client);
        ASSERT_TRUE(client.PtInRect(centre)) << centre.x << "," << centre.y;
        // A wide stroke reaches past the outline.
        const CPoint edge = Apply(toWindow, CPoint(c.rect.left - 1500, c.rect.CenterPoint().y));
        const QuarnGDI::CScreenRC& screen = view->GetScreen();
        const COLORREF before = screen.GetPixel(centre.x, centre.y) & 0xFFFFFF;
        const COLORREF edgeBefore = screen.GetPixel(edge.x, edge.y) & 0xFFFFFF;
        AddNewObject(doc.get(), ObjectsTest::MakeRect(c.rect, 4000).Get(), 0, L"Create");
        Update();
        const COLORREF drawn = screen.GetPixel(centre.x, centre.y) & 0xFFFFFF;
        const COLORREF edgeDrawn = screen.GetPixel(edge.x, edge.y) & 0xFFFFFF;
        ASSERT_NE(drawn, before);
        ASSERT_NE(edgeDrawn, edgeBefore);
        ASSERT_TRUE(doc->GetCmdStack().Undo());
        Update();
        EXPECT_EQ(screen.GetPixel(centre.x, centre.y) & 0xFFFFFF, before);
        EXPECT_EQ(screen.GetPixel(edge.x, edge.y) & 0xFFFFFF, edgeBefore);
        ASSERT_TRUE(doc->GetCmdStack().Redo());
        Update();
        EXPECT_EQ(screen.GetPixel(centre.x, centre.y) & 0xFFFFFF, drawn) << c.rect.left;
        EXPECT_EQ(screen.GetPixel(edge.x, edge.y) & 0xFFFFFF, edgeDrawn) << c.rect.left;
    }
}

TEST_F(ViewStructureTest, HintsReachTheToolBeforeFeedbackResumesAndTargetsLastFirst)
{
    std::vector<std::string> log;
    CRecordingTool tool;
    CRecordingTarget first("first", 7001), second("second", 7002);
    view->AddCommandTarget(&first);
    view->AddCommandTarget(&second);
    view->SetTool(&tool);
    g_log = &log;
    doc->BroadcastHint(DocHint::BeginEdit);
    doc->BroadcastHint(DocHint::EndEdit);
    const std::vector<std::string> expected {
        "erase", "tool 32 suspended 1", "second 32", "first 32",
        "tool 64 suspended 1", "draw", "second 64", "first 64",
    };
    EXPECT_EQ(log, expected);

    // Nested: a change inside an edit keeps the feedback off until the end.
    log.clear();
    doc->BroadcastHint(DocHint::BeginEdit);
    doc->BroadcastHint(DocHint::BeginChange);
    doc->BroadcastHint(DocHint::EndChange);
    EXPECT_EQ(view->GetFeedbackSuspendCount(), 1);
    doc->BroadcastHint(DocHint::EndEdit);
    EXPECT_EQ(view->GetFeedbackSuspendCount(), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "erase"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "draw"), 1);

    // The tool first, then the targets, the last registered first.
    log.clear();
    view->SendMessage(WM_COMMAND, 7001);
    view->SendMessage(WM_COMMAND, 7002);
    EXPECT_EQ(log, (std::vector<std::string> { "tool command", "second command" }));
    view->RemoveCommandTargets();
    view->SetTool(nullptr);
}

TEST_F(ViewStructureTest, InputReachesTheToolWhenThereIsOne)
{
    // No tool yet (or any more): every path is safe.
    view->SetTool(nullptr);
    for (UINT message : { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN,
                          WM_MBUTTONUP, WM_MOUSEMOVE, WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP })
        view->SendMessage(message, 0, MAKELPARAM(10, 10));

    // A Shift drag takes the newest waiting move; the key typed meanwhile stays.
    std::vector<std::string> log;
    CRecordingTool tool;
    view->SetTool(&tool);
    g_log = &log;
    const HWND hwnd = view->GetSafeHwnd();
    ::PostMessage(hwnd, WM_KEYDOWN, 'A', 0);
    ::PostMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(30, 40));
    ::PostMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(50, -2));
    view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(20, 20));
    EXPECT_EQ(log, (std::vector<std::string> { "move 50,-2" }));
    MSG waiting;
    ASSERT_TRUE(::PeekMessage(&waiting, hwnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(waiting.wParam, WPARAM('A'));
    EXPECT_FALSE(::PeekMessage(&waiting, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE));
    view->SetTool(nullptr);
}

// The status bar's page counter and pointer position follow the view: the
// current spread's page of all pages; the pointer's position in inches while
// it is over the view, nothing (and the pane disabled) when it is not.
TEST_F(ViewStructureTest, TheStatusPanesFollowTheCurrentPageAndThePointer)
{
    SetUnitsPerInch(72000);
    SetHorizontalUnit(kUnitInches);
    SetVerticalUnit(kUnitInches);
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(frame));
    const UINT indicators[] = { ID_SEPARATOR, ID_PAGE_INDICATOR, ID_INDICATOR_OBJECT_NAME };
    bar.SetIndicators(indicators, 3);
    frame->SetActiveView(view);
    view->GoToSpread(0);
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_EQ(bar.GetPaneText(1), CString(L"1 of 2"));
    view->GoToSpread(1);
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_EQ(bar.GetPaneText(1), CString(L"2 of 2"));

    // The pointer over the spread's top-left corner, then off the view.
    const CPoint corner = view->LayoutToWindow(Apply(view->GetSpreadToLayoutTransform(1), CPoint(0, 0)));
    CPoint screen = corner;
    view->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    const CString position = bar.GetPaneText(2);
    EXPECT_EQ(position.Right(2), CString(L"in")) << CStringA(position).GetString();
    EXPECT_NE(position.Find(L", "), -1);
    EXPECT_EQ(bar.GetPaneStyle(2) & SBPS_DISABLED, 0u);
    CRect window;
    view->GetWindowRect(&window);
    ::SetCursorPos(window.right + 50, window.bottom + 50);
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_NE(bar.GetPaneStyle(2) & SBPS_DISABLED, 0u) << "off the view";
    EXPECT_EQ(bar.GetPaneText(2), CString());
    ResetUnitsModule();
}

TEST_F(ViewStructureTest, ADocumentWithoutPagesHearsNothing)
{
    std::vector<std::string> log;
    CRecordingTarget target("target", 0);
    view->AddCommandTarget(&target);
    g_log = &log;
    auto empty = std::make_unique<CVectrineDoc>();
    empty->m_bAutoDelete = FALSE;
    ASSERT_EQ(empty->GetPageCount(), 0);
    CDocument* own = view->GetDocument();
    own->RemoveView(view);
    empty->AddView(view);
    empty->UpdateAllViews(nullptr, DocHint::RefreshAll);
    EXPECT_TRUE(log.empty());
    empty->RemoveView(view);
    own->AddView(view);
    view->RemoveCommandTargets();
}

// Hit tests of a drawing on layers: the current one, a locked one and a
// hidden one, and a group.
class ViewHitTest : public ViewTestBase
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        auto document = MakeDoc(1, CSize(720000, 720000));
        CSpread* spread = document->GetSpread(0);
        free = ObjectsTest::MakeRect(CRect(100000, 100000, 200000, 200000));
        spread->AddObject(free.Get());
        a = ObjectsTest::MakeRect(CRect(300000, 100000, 400000, 200000));
        b = ObjectsTest::MakeRect(CRect(340000, 140000, 360000, 160000));
        group = ObjectsTest::MakeGroup({ a.Get(), b.Get() });
        spread->AddObject(group.Get());
        wire = ObjectsTest::MakeLine(CPoint(100000, 400000), CPoint(200000, 400000), 2);
        spread->AddObject(wire.Get());
        for (int flags : { 1 | 4, 0 }) {  // locked and visible; hidden
            auto* layer = new CLayer;
            layer->SetFlags(flags);
            spread->AddLayer(layer);
            auto object = ObjectsTest::MakeRect(CRect(500000, 500000, 600000, 600000));
            spread->AddObject(object.Get(), layer);
        }
        spread->SetCurrentLayer(0);  // a new layer becomes current
        MakeView(std::move(document));
        toLayout = view->GetSpreadToLayoutTransform(0);
    }

    CPoint Layout(CPoint spreadPoint) const { return Apply(toLayout, spreadPoint); }

    // The window's pixels drawn on the threads given (0: one a core), and
    // a strip a scroll uncovers, in small tiles.
    std::vector<DWORD> TilePixels(int threads)
    {
        view->SetRenderThreads(threads);
        view->InvalidateClient();
        Update();
        view->ScrollBy(0, 40);
        Update();
        const QuarnGDI::CLtBitmap& bitmap = *view->GetScreen().GetBitmap();
        std::vector<DWORD> out;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                out.push_back(view->GetScreen().GetPixel(x, y));
        view->ScrollBy(0, -40);
        return out;
    }

    Kernel::CPtr<CPolyCurveDo> free, a, b, wire;
    Kernel::CPtr<CGroupDo> group;
    Q2DLtGeneral toLayout;
};

TEST_F(ViewHitTest, ToleranceIsTheSameOnScreenAtEveryZoom)
{
    for (double zoom : { 0.1, 10.0 }) {
        view->SetZoom(zoom);
        ASSERT_DOUBLE_EQ(view->GetZoom(), zoom);
        const double unitsPerPixel = 72000.0 / (zoom * Q2DScrollView32::GetScreenPixelsPerInch());
        struct Case { double pixelsOutside; bool hit; };
        for (const Case& c : { Case { 4.5, true }, Case { 7.5, false } }) {
            const CPoint at(150000, 400000 + static_cast<int>(c.pixelsOutside * unitsPerPixel));
            CBaseDoVector hits;
            view->HitTestPoint(Layout(at), true, hits);
            EXPECT_EQ(!hits.empty(), c.hit) << zoom << " " << c.pixelsOutside;
        }
    }
}

TEST_F(ViewHitTest, GroupsLayersAndClickCycling)
{
    view->SetZoom(1.0);
    CBaseDoVector hits;
    // Two children of the group under the point: the group once.
    view->HitTestPoint(Layout(CPoint(350000, 150000)), false, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Get(), group.Get());
    hits.clear();
    view->HitTestPoint(Layout(CPoint(350000, 150000)), true, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].Get(), b.Get());  // topmost first
    EXPECT_EQ(hits[1].Get(), a.Get());
    // Locked and hidden layers are never hit, even when current.
    CSpread* spread = doc->GetSpread(0);
    for (int layer : { 1, 2 }) {
        spread->SetCurrentLayer(layer);
        hits.clear();
        view->HitTestPoint(Layout(CPoint(550000, 550000)), true, hits);
        EXPECT_TRUE(hits.empty()) << layer;
    }
    spread->SetCurrentLayer(0);
    hits.clear();
    view->HitTestPoint(Layout(CPoint(550000, 550000)), true, hits);
    EXPECT_TRUE(hits.empty());  // another layer than the current one
    CViewHit hit;
    view->GetObjectAtPoint(Layout(CPoint(150000, 150000)), hit);
    EXPECT_EQ(hit.m_nKind, CViewHit::Object);
    EXPECT_EQ(hit.m_object.Get(), free.Get());
    EXPECT_EQ(hit.m_nSpread, 0);
}

TEST_F(ViewHitTest, TilesOnSeveralThreadsDrawWhatOneThreadDraws)
{
    // Lines of several widths and connectors over the rectangles and the
    // group, in small tiles: the workers' tiles, then the overlays, give the
    // pixels of one thread drawing each tile whole, for the whole window and
    // for a scroll's strip, and again once every object's bounds were
    // dropped.
    for (int i = 0; i < 12; ++i) {
        auto line = ObjectsTest::MakeLine(CPoint(40000 * i, 20000), CPoint(700000 - 30000 * i, 690000), 500 + 900 * i);
        doc->GetSpread(0)->AddObject(line.Get());
    }
    // Connectors draw the routes they hold.
    for (int i = 0; i < 3; ++i) {
        Kernel::CPtr<CConnectorDo> connector = new CConnectorDo;
        std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(i % 2, connector.Get()));
        connector->SetRouter(router.get(), false);
        connector->SetEndPoint(0, CPoint(30000 + 90000 * i, 650000));
        connector->SetEndPoint(1, CPoint(600000 - 60000 * i, 80000 + 50000 * i));
        connector->Reroute(false);
        connector->SetLineStyle(QuarnGDI::CLineStyleSolid(1200 + 800 * i), QuarnGDI::CLineStyle::MaskAll);
        doc->GetSpread(0)->AddObject(connector.Get());
    }
    view->ZoomToSpread(0);
    view->GetScreen().SetTileSize(96);
    view->workerPasses = 0;
    const std::vector<DWORD> one = TilePixels(1);
    EXPECT_EQ(view->workerPasses, 0);
    EXPECT_EQ(TilePixels(4), one);
    EXPECT_GT(view->workerPasses, 1);
    // Bounds the workers would have filled in are filled in before they start.
    for (int i = 0; i < doc->GetSpread(0)->GetLayer(0)->GetCount(); ++i)
        doc->GetSpread(0)->GetLayer(0)->GetAt(i)->InvalidateCaches();
    EXPECT_EQ(TilePixels(4), one);
    view->SetRenderThreads(0);
}

TEST_F(ViewHitTest, TextsOnSeveralThreadsDrawWhatOneThreadDraws)
{
    // Texts of every way the screen draws them, across small tiles, some in
    // a group: glyph masks of an opaque colour, a ramp and under a
    // transparency, glyphs of about a pixel, text too large for masks,
    // outlined text and a turned line. The workers give the pixels of one
    // thread, after an edit of one text drawn first by the workers, and
    // once the texts' bounds were dropped (filled in before they start).
    view->ZoomToSpread(0);
    view->GetScreen().SetTileSize(96);
    const double unitsPerPixel = 72000.0 / (view->GetZoom() * Q2DScrollView32::GetScreenPixelsPerInch());
    CSpread* spread = doc->GetSpread(0);
    std::vector<Kernel::CPtr<CArtTextDo>> texts;
    const auto add = [&](const wchar_t* words, double emPixels, CPoint at, bool grouped = false) {
        Kernel::CPtr<CArtTextDo> text = new CArtTextDo;
        text->SetDocumentRoot(&doc->GetStoryRoot());
        text->SetText(words);
        Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
        delta->SetFace(L"DejaVu Sans");
        delta->SetInt(Story::GlyphIntSize, static_cast<int>(emPixels * unitsPerPixel));
        Story::CStory& story = *text->GetTextAtt()->GetStory();
        story.ApplyGlyphDelta(0, story.GetClientGlyphCount() + 1, *delta);
        text->MoveOriginTo(at.x, at.y);
        if (grouped)
            spread->AddObject(ObjectsTest::MakeGroup({ text.Get() }).Get());
        else
            spread->AddObject(text.Get());
        texts.push_back(text);
        return text;
    };
    for (int row = 0; row < 8; ++row)
        add(L"Masks of many glyphs 0123456789", 9 + 2 * row, CPoint(20000 + 7000 * row, 60000 + 40000 * row), row % 3 == 0);
    add(L"dust of glyphs", 1.2, CPoint(420000, 300000));
    add(L"Big", 140, CPoint(380000, 560000));
    auto ramp = add(L"A ramp", 30, CPoint(60000, 420000));
    QuarnGDI::CFillLinear linear;
    linear.Clear();
    linear.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(20, 60, 220)), 0));
    linear.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(RGB(250, 160, 20)), 10000));
    linear.SetControls(CPoint(60000, 0), CPoint(300000, 0));
    ramp->SetFill(linear, true, false);
    add(L"Seen through", 24, CPoint(60000, 480000))->SetTransparency(QuarnGDI::CTransparencyFlat(128));
    auto outlined = add(L"Outlined", 40, CPoint(60000, 560000));
    outlined->SetLineStyle(QuarnGDI::CLineStyleSolid(1500), QuarnGDI::CLineStyle::MaskAll);
    outlined->SetLineFill(QuarnGDI::CFillSolid(RGB(20, 120, 40)));
    auto turned = add(L"A turned line of text", 18, CPoint(450000, 150000));
    const double c = std::cos(0.5), s = std::sin(0.5);
    turned->Transform(Q2DLtGeneral(c, s, 450000 * (1 - c) - 150000 * s, -s, c, 150000 * (1 - c) + 450000 * s));

    view->workerPasses = 0;
    const std::vector<DWORD> one = TilePixels(1);
    EXPECT_EQ(view->workerPasses, 0);
    EXPECT_EQ(TilePixels(4), one);
    EXPECT_GT(view->workerPasses, 1);
    texts[2]->SetText(L"Edited after drawing");
    const std::vector<DWORD> edited = TilePixels(4);
    EXPECT_NE(edited, one);
    EXPECT_EQ(TilePixels(1), edited);
    for (const auto& text : texts)
        text->InvalidateCaches();
    EXPECT_EQ(TilePixels(4), edited);
    view->SetRenderThreads(0);
}

TEST_F(ViewHitTest, AnObjectThatCannotDrawOnThreadsKeepsTheUpdateOnOne)
{
    // Thousands of rectangles, then one object of another kind far down the
    // list: the update stays on one thread, whichever thread looks at it
    // first; without it, the tiles go to the threads.
    CSpread* spread = doc->GetSpread(0);
    for (int i = 0; i < 6000; ++i)
        spread->AddObject(ObjectsTest::MakeRect(CRect(CPoint(20000 + (i % 80) * 8000, 20000 + (i / 80) * 8000), CSize(5000, 5000))).Get());
    Kernel::CPtr<CQShapeDo> shape = new CQShapeDo;
    shape->SetKind(8);
    shape->SetBounds(CRect(400000, 400000, 600000, 600000));
    spread->AddObject(shape.Get());
    view->ZoomToSpread(0);
    view->GetScreen().SetTileSize(96);
    view->workerPasses = 0;
    const std::vector<DWORD> withShape = TilePixels(4);
    EXPECT_EQ(view->workerPasses, 0);
    spread->RemoveObject(shape.Get());
    const std::vector<DWORD> without = TilePixels(4);
    EXPECT_GT(view->workerPasses, 1);
    EXPECT_NE(without, withShape);
    EXPECT_EQ(TilePixels(1), without);
    view->SetRenderThreads(0);
}

TEST_F(ViewHitTest, MarqueeTakesWhatItEnclosesStrictly)
{
    struct Case { CRect marquee; std::vector<CBaseDo*> taken; };
    const Case cases[] = {
        { CRect(90000, 90000, 210000, 210000), { free.Get() } },
        { CRect(90000, 90000, 200000, 200000), {} },      // right and bottom edges excluded
        { CRect(330000, 130000, 370000, 170000), { group.Get() } },  // one child: the group
        { CRect(0, 0, 700000, 700000), { wire.Get(), group.Get(), free.Get() } },  // topmost first
    };
    for (const Case& c : cases) {
        CBaseDoVector hits;
        CRect layout = c.marquee;
        toLayout.ApplyToMaxRect(layout);
        view->HitTestRect(layout, false, hits);
        std::vector<CBaseDo*> taken;
        for (const CBaseDoPtr& o : hits)
            taken.push_back(o.Get());
        EXPECT_EQ(taken, c.taken) << c.marquee.left << "," << c.marquee.top;
    }
}

// Pictures of a drawing as the view shows it.
TEST_F(ViewStructureTest, ViewOfADrawingIsDrawnTileByTileIntoThePicture)
{
    CSpread* spread = doc->GetSpread(0);
    auto rect = ObjectsTest::MakeRect(CRect(6000, 6000, 30000, 30000), 1500);
    spread->AddObject(rect.Get());
    auto line = ObjectsTest::MakeLine(CPoint(36000, 6000), CPoint(66000, 30000), 2000);
    spread->AddObject(line.Get());
    auto group = ObjectsTest::MakeGroup({ ObjectsTest::MakeRect(CRect(40000, 20000, 60000, 32000)).Get() });
    spread->AddObject(group.Get());
    spread->GetVerticalGuides().Add(36000);
    CSnapGrid& grid = view->GetSnapGrid();
    grid.SetVisible(TRUE);
    grid.SetOrigin(0, 0);
    grid.GetSlice(CSnapGrid::Horizontal).SetSpacing(9000);
    grid.GetSlice(CSnapGrid::Vertical).SetSpacing(9000);
    view->SetEraseColour(0x808080);
    CPreferences::View().SetGridBehind(TRUE);
    view->SetupScreen();
    Update();
    const QuarnGDI::CScreenRC& screen = view->GetScreen();
    const Q2DLtGeneral toWindow = view->GetSpreadToDeviceTransform(0);
    // The pasteboard, the page and the filled rectangle each show; a grid
    // line (every 9000 units) under the rectangle is covered by it.
    const CPoint page = Apply(toWindow, CPoint(4500, 34000));
    const CPoint filled = Apply(toWindow, CPoint(18000, 22500));
    EXPECT_EQ(screen.GetPixel(2, 2) & 0xFFFFFF, 0x888888u);
    EXPECT_EQ(screen.GetPixel(page.x, page.y) & 0xFFFFFF, 0xFFFFFFu);
    auto gridPixels = [&] {
        int count = 0;
        for (int x = filled.x - 1; x <= filled.x + 1; ++x)
            count += (screen.GetPixel(x, filled.y) & 0xFFFFFF) != 0xC82828u ? 1 : 0;
        return count;
    };
    EXPECT_EQ(gridPixels(), 0);

    // With the grid in front the line shows across the rectangle.
    CPreferences::View().SetGridBehind(FALSE);
    view->InvalidateClient();
    Update();
    EXPECT_GE(gridPixels(), 1);
    CPreferences::View().SetGridBehind(TRUE);
    view->InvalidateClient();
    Update();

    std::filesystem::create_directories(VN_TEST_OUTPUT);
    const std::string path = (std::filesystem::path(VN_TEST_OUTPUT) / "view-one-spread.png").string();
    EXPECT_TRUE(screen.GetBitmap()->Save(CString(path.c_str()))) << path;
    // The window as shown: painted from the buffer, with the rulers.
    PreferenceChange showRulers;
    showRulers.rulers = true;
    view->ApplyPreferences(showRulers);
    view->ZoomToSpread(0);
    view->RedrawNow();
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const QImage window = vn::user::WidgetOf(frame->GetSafeHwnd())->grab().toImage();
    const std::string shot = (std::filesystem::path(VN_TEST_OUTPUT) / "view-window.png").string();
    EXPECT_TRUE(window.save(QString::fromStdString(shot))) << shot;

    view->SetTileKind(CVectrineView::TileAllSpreads);
    view->SetupScreen();
    view->SetZoomToRect(view->GetPaperRect());
    view->ScrollLayoutTo(CPoint(0, 0), view->GetViewArea().CenterPoint());
    view->SetZoom(view->GetZoom() * 4);
    Update();
    const std::string all = (std::filesystem::path(VN_TEST_OUTPUT) / "view-all-spreads.png").string();
    EXPECT_TRUE(screen.GetBitmap()->Save(CString(all.c_str()))) << all;
}

// Connectors on update hints: a refresh reroutes those that do not use the
// graph, a page layout rebuilds the graph and reroutes every connector as
// one change of the document, and an edit of a drawing without connectors
// changes nothing.
TEST_F(ViewStructureTest, HintsRerouteConnectorsAsTheGraphAsks)
{
    doc->BroadcastHint(DocHint::BeginEdit);
    doc->BroadcastHint(DocHint::EndEdit);
    EXPECT_FALSE(doc->IsModified());

    auto a = Place(*doc, 0, CRect(2000, 2000, 10000, 10000));
    auto b = Place(*doc, 0, CRect(50000, 20000, 60000, 30000));
    auto connect = [&](int kind) {
        Kernel::CPtr<CConnectorDo> connector = new CConnectorDo;
        std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(kind, connector.Get()));
        router->SetDocument(doc.get());
        connector->SetRouter(router.get(), false);
        doc->GetSpread(0)->AddObject(connector.Get());
        connector->Connect(0, a, 0);
        connector->Connect(1, b, 0);
        connector->UpdateEndPoints();
        connector->Reroute(false);
        return connector;
    };
    auto straight = connect(CConnectorRouter::KindStraight);
    auto automatic = connect(CConnectorRouter::KindGraph);

    // The box moves without a word to its connectors; a refresh catches up.
    const CPoint before = straight->GetEndPoint(0);
    a->Transform(Q2DLtGeneral(1, 0, 0, 0, 1, 4000));
    doc->BroadcastHint(DocHint::RefreshAll);
    EXPECT_EQ(straight->GetEndPoint(0), CPoint(before.x, before.y + 4000));

    doc->SetModifiedFlag(FALSE);
    doc->BroadcastHint(DocHint::PageLayout);
    EXPECT_TRUE(doc->IsModified());
    const Q2DOutline& route = automatic->GetRoute();
    ASSERT_EQ(route.GetSize(), 1);
    const Q2DArrayPoint& points = route.GetAt(0)->GetPoints();
    ASSERT_GT(points.GetSize(), 2);
    for (INT_PTR i = 1; i < points.GetSize(); ++i)
        EXPECT_TRUE(points[i].x == points[i - 1].x || points[i].y == points[i - 1].y) << i;

    // An edit tells the connectors glued to what it changed even while the
    // graph waits to reroute already: the straight one follows the box at
    // once, the automatic one at the reroute.
    const CPoint straightEnd = straight->GetEndPoint(1);
    ASSERT_EQ(straight->GetRoute().GetAt(0)->GetPoints()[1], straightEnd);
    const CPoint automaticEnd = points[points.GetSize() - 1];
    view->GetSelection()->SetSingle(b.Get(), 0);
    doc->BroadcastHint(DocHint::BeginEdit);
    b->Transform(Q2DLtGeneral(1, 0, 0, 0, 1, 6000));
    automatic->Transform(Q2DLtGeneral());
    ASSERT_TRUE(doc->GetConnectorGraph().IsDirty());
    doc->BroadcastHint(DocHint::EndEdit);
    EXPECT_EQ(straight->GetRoute().GetAt(0)->GetPoints()[1], CPoint(straightEnd.x, straightEnd.y + 6000));
    const Q2DArrayPoint& moved = automatic->GetRoute().GetAt(0)->GetPoints();
    EXPECT_EQ(moved[moved.GetSize() - 1], CPoint(automaticEnd.x, automaticEnd.y + 6000));
    EXPECT_FALSE(doc->GetConnectorGraph().IsDirty());
}

// Dropping the rulers' corner box: with a selection the rulers and the snap
// grid count from the selection's top-left corner, and a second drop where
// the box already sits goes back to the page's origin; Shift changes nothing.
TEST_F(ViewStructureTest, DroppingTheRulerCornerCountsFromTheSelection)
{
    RulerMan* pRulers = view->GetRulers();
    ASSERT_NE(pRulers, nullptr);
    const CPoint dropped(300, 200);
    view->OnRulerCornerDropped(0, dropped);
    EXPECT_EQ(pRulers->GetOrigin(), CPoint(0, 0)) << "no selection: only the box moves";
    EXPECT_EQ(pRulers->GetCornerCentre(), dropped);

    auto object = Place(*doc, 0, CRect(7200, 3600, 21600, 14400));
    view->GetSelection()->SetSingle(object.Get(), 0);
    view->OnRulerCornerDropped(MK_SHIFT, CPoint(10, 10));
    EXPECT_EQ(pRulers->GetOrigin(), CPoint(0, 0));
    EXPECT_EQ(view->GetSnapGrid().GetSlice(CSnapGrid::Horizontal).GetOrigin(), 0);

    view->OnRulerCornerDropped(0, dropped);
    EXPECT_EQ(pRulers->GetOrigin(), CPoint(7200, 3600));
    EXPECT_EQ(view->GetSnapGrid().GetSlice(CSnapGrid::Horizontal).GetOrigin(), 7200);
    EXPECT_EQ(view->GetSnapGrid().GetSlice(CSnapGrid::Vertical).GetOrigin(), 3600);
    const CPoint corner = Apply(view->GetSpreadToDeviceTransform(0), CPoint(7200, 3600));
    EXPECT_EQ(pRulers->GetCornerCentre(), corner) << "the box sits on the selection's corner";

    // The box's centre lies 2 pixels right of and below the corner: a drop
    // there again counts from the page's origin.
    pRulers->MoveCorner(-2, -2);
    view->OnRulerCornerDropped(0, dropped);
    EXPECT_EQ(pRulers->GetOrigin(), CPoint(0, 0));
    EXPECT_EQ(pRulers->GetCornerPosition(), CPoint(-1, -1)) << "the box is back at the top left";
    EXPECT_EQ(pRulers->GetCornerCentre(), CPoint(5, 5));
    EXPECT_EQ(view->GetSnapGrid().GetSlice(CSnapGrid::Horizontal).GetOrigin(), 0);
}

TEST_F(ViewHitTest, ALockedCurrentLayerAndStrayTypingExplainThemselvesWithTips)
{
    CTipMan* pTips = GetTipMan();
    pTips->ResetFiredTips();
    pTips->SetAllEventTipsEnabled(TRUE);
    pTips->SetEventTipsEnabled(TRUE);
    std::vector<CString> titles;
    CAnsweredDialog::SetAnswer(IDD_TIP, [&](CDialog& dialog) {
        CString title;
        dialog.GetDlgItemTextW(IDC_TIP_TITLE, title);
        titles.push_back(title);
        return IDOK;  // the this-tip box stays ticked: switched off
    });
    CSpread* spread = doc->GetSpread(0);
    spread->SetCurrentLayer(0);
    EXPECT_TRUE(view->CheckCurrentLayerEditable(-1));
    EXPECT_TRUE(titles.empty());
    spread->SetCurrentLayer(1);  // locked
    EXPECT_FALSE(view->CheckCurrentLayerEditable(-1));
    EXPECT_FALSE(view->CheckCurrentLayerEditable(0)) << "switched off: the message instead";
    spread->SetCurrentLayer(2);  // hidden
    EXPECT_FALSE(view->CheckCurrentLayerEditable(-1));
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], L"Current Layer Locked");
    spread->SetCurrentLayer(0);

    // A letter or digit for a tool that takes no typing: the text tip as an
    // explanation (its this-tip box starts clear, so it comes every time),
    // and the key is taken.
    CRecordingTool tool;
    EXPECT_TRUE(tool.HandleKeyDown('T', 1, 0));
    EXPECT_TRUE(tool.HandleKeyDown('7', 1, 0));
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[1], L"Text Objects");
    EXPECT_EQ(titles[2], L"Text Objects");
    CAnsweredDialog::SetAnswer(IDD_TIP, nullptr);
    pTips->ResetFiredTips();
}

TEST_F(ViewHitTest, TheSurfaceScopeDrawsOnTheWindowAndCellMarkersInvertTwiceToNothing)
{
    view->RedrawWindow();
    QuarnGDI::CScreenRC& screen = view->GetScreen();
    const HDC before = screen.GetDeviceDC();
    // Two 8 x 8 cells: black (inverting changes nothing) and white (inverts).
    std::vector<DWORD> bits(16 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            bits[y * 16 + x] = 0x00FFFFFF;
    CCellBitmap cells(reinterpret_cast<UINT_PTR>(::CreateBitmap(16, 8, 1, 32, bits.data())), true, 2, 1);
    ASSERT_EQ(cells.GetCellWidth(), 8);
    {
        CViewSurfaceDC surface(view);
        ASSERT_NE(surface.GetSurface(), nullptr);
        EXPECT_NE(screen.GetDeviceDC(), nullptr);
        EXPECT_NE(screen.GetDeviceDC(), before);
        screen.PushTransform(Q2DLtTranslate(40, 30));
        // A world point that falls inside the window.
        POINT world { 300, 200 };
        ASSERT_TRUE(screen.DPtoLP(&world, 1));
        POINT at = world;
        ASSERT_TRUE(screen.LPtoDP(&at, 1));
        ASSERT_NEAR(at.x, 300, 1);
        ASSERT_NEAR(at.y, 200, 1);
        CClientDC dc(view);
        const COLORREF centre = dc.GetPixel(at) & 0xFFFFFF, outside = dc.GetPixel(at.x + 5, at.y) & 0xFFFFFF;
        DrawCellXorAtPoint(surface.GetSurface(), world.x, world.y, cells, 0);
        EXPECT_EQ(dc.GetPixel(at) & 0xFFFFFF, centre) << "a black cell inverts nothing";
        DrawCellXorAtPoint(surface.GetSurface(), world.x, world.y, cells, 1);
        EXPECT_EQ(dc.GetPixel(at) & 0xFFFFFF, centre ^ 0xFFFFFF);
        EXPECT_EQ(dc.GetPixel(at.x + 3, at.y - 4) & 0xFFFFFF, (dc.GetPixel(at.x + 5, at.y - 4) & 0xFFFFFF) ^ 0xFFFFFF)
            << "the cell is centred on the point";
        EXPECT_EQ(dc.GetPixel(at.x + 5, at.y) & 0xFFFFFF, outside);
        DrawCellXorAtPoint(surface.GetSurface(), world.x, world.y, cells, 1);
        EXPECT_EQ(dc.GetPixel(at) & 0xFFFFFF, centre) << "the second call takes it off";
        screen.PopTransform();
    }
    EXPECT_EQ(screen.GetDeviceDC(), before) << "the DC the context had comes back";
    DrawCellXorAtPoint(nullptr, 0, 0, cells, 1);  // nothing to draw on: nothing happens
}
