// The mouse tools in a real view, driven by the messages a user's mouse and
// keys give: tool commands and their Revert/Next bookkeeping, the pointer's
// handles and resize rules, click cycling and Shift toggles, Tab order,
// keyboard nudges, the zoom tool's steps, and the order in which commands
// reach the tool and the command targets.
#include "../view/ViewTestSupport.h"

#include "Vectrine/LineToolsRes.h"
#include "Vectrine/MainFrameRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "Vectrine/ToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "commands/targets/BaseCt.h"
#include "commands/targets/UndoCt.h"
#include "model/document/Guides.h"
#include "model/document/Layer.h"
#include "model/objects/GroupDo.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoMove.h"
#include "model/settings/PreferenceChange.h"
#include "model/settings/Preferences.h"
#include "model/objects/ObjectToolRegistry.h"
#include "model/objects/WebDo.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/objects/quickshapes/QsGroup1Do.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "tools/BitmapSelectMt.h"
#include "tools/QuickShapeSelectMt.h"
#include "tools/TextSelectMt.h"
#include "tools/DefNodeMt.h"
#include "tools/LineSelectMt.h"
#include "tools/PanMt.h"
#include "tools/SelectMt.h"
#include "tools/ToolCt.h"
#include "tools/effects/EnvelopeMt.h"
#include "tools/ZoomMt.h"
#include "tools/effects/ConnectorMt.h"
#include "tools/effects/DistanceDimensionLineMt.h"
#include "tools/line/StraightLineMt.h"
#include "tools/quickshape/QShapeMt.h"
#include "view/VectrineView.h"

#include <Common/CmdGroup.h>
#include <Common/CmdStack.h>
#include <Q2DLtRotate.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <TestSupport/ArchiveBytes.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QUI/FlyoutBar.h>
#include <QUI/ToolBar.h>
#include <afxpriv.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace ObjectsTest;
using namespace ViewTest;

namespace {

// The view's constructor is for its template; a test makes its own.
class CToolsView : public CVectrineView
{
public:
    CToolsView() = default;
};

// Fixture with a document, a frame window and a live 800 by 600 view on it. Tests post mouse and
// modifier messages to the view and pump the queue, or send keys straight to it, then read the
// selection, the current tool, the object bounds and the undo stack. Coordinates are spread units
// unless a helper says window pixels.
class ToolsTest : public CoreTest
{
protected:
    static constexpr int kWidth = 800, kHeight = 600;

    // The document has to exist before the view, which is attached to it through the create
    // context. The spread is fitted last, once the view has its window and its first update,
    // because the pixel distances in the tests count on that zoom.
    void SetUp() override
    {
        CoreTest::SetUp();
        CPreferences::Tools().SetNudgeDistance(750);
        // Ten by seven and a half inches: a 72000-unit square is about 50
        // pixels wide at the fitted zoom.
        doc = MakeDoc(1, CSize(720000, 540000));
        // MFC deletes a document when its last view goes unless this is off. The test's unique_ptr
        // owns the document, so leaving it on would delete it twice.
        doc->m_bAutoDelete = FALSE;
        doc->GetCmdStack().SetStackSize(50);
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, L"Tools", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, kWidth + 40, kHeight + 80)));
        view = new CToolsView;
        CCreateContext context;
        context.m_pCurrentDoc = doc.get();
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), frame,
                                 AFX_IDW_PANE_FIRST, &context));
        // A document template would normally bring this message about through the frame. No
        // template is used here, so the test sends it itself.
        view->SendMessage(WM_INITIALUPDATE);
        view->ZoomToSpread(0);
        Pump();
        ASSERT_NE(view->GetToolCt(), nullptr);
    }

    // Modifiers are released first, while there is still a view to take the messages, so that no
    // held key carries over into the next test. The windows go before the document because the
    // view refers to it until it is destroyed.
    void TearDown() override
    {
        SetKey(VK_SHIFT, false);
        SetKey(VK_CONTROL, false);
        if (frame != nullptr)
            frame->DestroyWindow();
        // Frame and view are MFC objects that delete themselves when their windows are destroyed.
        // The pointers are just cleared here; deleting them as well would free them twice.
        frame = nullptr;
        view = nullptr;
        doc.reset();
        CoreTest::TearDown();
    }

    static void Pump()
    {
        MSG msg;
        // The loop runs until the thread's queue is empty, so messages posted by a handler are
        // dealt with too. After it returns, a test can read the state its input led to.
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }

    // A modifier key as the next message taken from the queue reports it.
    void SetKey(int vk, bool down)
    {
        // TearDown calls this even when SetUp stopped before a view was made.
        if (view == nullptr)
            return;
        // The release value 0xC0000001 sets bits 30 and 31, meaning the key was down before and is
        // now going up, and gives a repeat count of 1. The press value 0x00000001 has just the
        // count.
        view->PostMessage(down ? WM_KEYDOWN : WM_KEYUP, vk, down ? 0x00000001 : 0xC0000001);
        Pump();
    }

    // Hands the command to the view's own routing, as a menu or toolbar choice would reach it, and
    // then lets everything it posted run before the test looks at the result.
    void Command(UINT id)
    {
        view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
        Pump();
    }

    // A spread point in window pixels.
    CPoint Window(const CPoint& spread) const
    {
        // Two steps: the spread's place in the layout, then the layout's place in the window. The
        // result holds for the present zoom and scroll position alone, so a point has to be worked
        // out again after either has changed.
        CPoint point = spread;
        view->GetSpreadToLayoutTransform(0).ApplyTo(point);
        return view->LayoutToWindow(point);
    }

    void Post(UINT message, UINT flags, const CPoint& window)
    {
        // MAKELPARAM keeps 16 bits of each coordinate, so a window point has to fit in a signed
        // 16-bit number.
        view->PostMessage(message, flags, MAKELPARAM(window.x, window.y));
    }

    // A click at a spread point: press and release wait in the queue
    // together, as a quick click's do.
    void Click(const CPoint& spread, UINT flags = 0)
    {
        // The flags travel in the mouse messages alone; no Shift or Ctrl key message is posted
        // here. The release leaves out MK_LBUTTON because the button is already up when that
        // message is made.
        const CPoint at = Window(spread);
        Post(WM_MOUSEMOVE, flags, at);
        Post(WM_LBUTTONDOWN, flags | MK_LBUTTON, at);
        Post(WM_LBUTTONUP, flags, at);
        Pump();
    }

    // A drag between window points in a few steps. The release comes only
    // after the moves were seen, as a hand's does: a press on the selection
    // waits for the pointer to move before it drags.
    void DragWindow(const CPoint& from, const CPoint& to, UINT flags = 0)
    {
        Post(WM_MOUSEMOVE, flags, from);
        Post(WM_LBUTTONDOWN, flags | MK_LBUTTON, from);
        // The moves stop at the quarters of the way and the last one lands exactly on the end. A
        // drag of 30 pixels passes 7, 15, 22 and 30, so rounding never changes where it finishes.
        for (int i = 1; i <= 4; ++i)
            Post(WM_MOUSEMOVE, flags | MK_LBUTTON, from + CSize((to.x - from.x) * i / 4, (to.y - from.y) * i / 4));
        Pump();
        Post(WM_LBUTTONUP, flags, to);
        Pump();
    }

    void Drag(const CPoint& from, const CPoint& to, UINT flags = 0) { DragWindow(Window(from), Window(to), flags); }

    CBaseMt* Tool() const { return view->GetTool(); }
    CSelection& Selection() const { return doc->GetSelection(); }
    // Looks a tool up by class among the view's tools without making it current.
    CBaseMt* Find(CRuntimeClass* pClass) const { return view->GetToolCt()->FindTool(pClass); }

    // Gives the name of the step that would be undone next. With nothing to undo it gives an empty
    // string, so a comparison with an expected title fails cleanly instead of asking an empty
    // stack for a step.
    CString UndoText() const
    {
        QCCmdStack& stack = doc->GetCmdStack();
        return stack.CanUndo(0) ? stack.GetUndo(0)->GetDescription(25) : CString();
    }

    CRect Bounds(CBaseDo* pObject) const { return pObject->GetBoundsRect(1); }

    // The test owns the document alone; the two window pointers below are borrowed from objects
    // that end with their windows.
    std::unique_ptr<CVectrineDoc> doc;
    CFrameWnd* frame { nullptr };
    CVectrineView* view { nullptr };
};

} // namespace

// --- tool commands ------------------------------------------------------------------------

TEST(ObjectTools, EachKindOfObjectFindsItsSelectToolByItsClass)
{
    // A class without a tool of its own takes its nearest base's.
    const struct {
        CRuntimeClass* object;
        CRuntimeClass* tool;
    } cases[] = {
        { RUNTIME_CLASS(CBaseDo), RUNTIME_CLASS(CSelectMt) },
        { RUNTIME_CLASS(CGroupDo), RUNTIME_CLASS(CSelectMt) },
        { RUNTIME_CLASS(CPolyCurveDo), RUNTIME_CLASS(CLineSelectMt) },
        { RUNTIME_CLASS(CWebDo), RUNTIME_CLASS(CLineSelectMt) },
        { RUNTIME_CLASS(CQsGroup1Do), RUNTIME_CLASS(CQuickShapeSelectMt) },
        { RUNTIME_CLASS(CArtTextDo), RUNTIME_CLASS(CTextSelectMt) },
        { RUNTIME_CLASS(CCurveTextDo), RUNTIME_CLASS(CTextSelectMt) },
        { RUNTIME_CLASS(CNewBitmapDo), RUNTIME_CLASS(CBitmapSelectMt) },
        { RUNTIME_CLASS(CObject), nullptr },
    };
    // The last row asks for CObject itself, for which no tool is expected, so the lookup has to
    // end with null there and not with a default tool.
    for (const auto& c : cases)
        EXPECT_EQ(CObjectToolRegistry::Find(c.object), c.tool) << c.object->m_lpszClassName;
}

TEST_F(ToolsTest, ThePointerToolIsCurrentOnceTheViewIsMade)
{
    ASSERT_NE(Tool(), nullptr);
    EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CSelectMt)));
    // Tools that exist keep the creation order's relative places.
    const CToolManager<CBaseMt>& tools = view->GetToolCt()->GetTools();
    std::vector<std::string> names;
    for (int i = 0; i < tools.GetCount(); ++i)
        names.emplace_back(tools.GetAt(i)->GetRuntimeClass()->m_lpszClassName);
    // The curve tool answers the line base's class.
    const std::vector<std::string> order { "CSelectMt", "CRotateMt", "CZoomMt", "CPencilMt", "CPaintbrushMt",
                                           "CStraightLineMt", "CLineMt", "CPlaceMt", "CQShapeMt", "CTextMt", "CBlendMt",
                                           "CFormatMt", "CRulerMt", "CFillMt", "CTransMt", "CConnectorMt",
                                           "CDistanceDimensionLineMt", "CConnectorPointMt", "CImageSliceMt",
                                           "CImageMapRectMt", "CImageMapCircleMt", "CImageMapPolygonMt", "CShadowMt",
                                           "CRoughenMt", "CPanMt", "CBitmapSelectMt", "CTextSelectMt", "CLineSelectMt",
                                           "CQuickShapeSelectMt" };
    // The names must form a subsequence of the list above: each search starts just after the
    // previous match. Gaps are allowed, but a name that comes too early, comes twice or is unknown
    // runs to the end of the list and stops the test.
    auto next = order.begin();
    for (const std::string& name : names) {
        next = std::find(next, order.end(), name);
        ASSERT_NE(next, order.end()) << name << " out of the creation order";
        ++next;
    }
    // The check above would pass with tools left out, so this one demands the tools by name.
    // CPlaceMt is the one class in the order that is not demanded here. A newly built tool belongs
    // in both lists.
    for (const char* built : { "CSelectMt", "CRotateMt", "CZoomMt", "CPencilMt", "CPaintbrushMt", "CStraightLineMt",
                               "CLineMt", "CQShapeMt", "CTextMt", "CBlendMt", "CFormatMt", "CRulerMt", "CFillMt", "CTransMt",
                               "CConnectorMt", "CDistanceDimensionLineMt", "CConnectorPointMt", "CImageSliceMt",
                               "CImageMapRectMt", "CImageMapCircleMt", "CImageMapPolygonMt", "CShadowMt", "CRoughenMt",
                               "CPanMt", "CBitmapSelectMt", "CTextSelectMt", "CLineSelectMt", "CQuickShapeSelectMt" })
        EXPECT_NE(std::find(names.begin(), names.end(), built), names.end()) << built;
    // The node tools keep theirs too, the default one last.
    const CToolManager<CNodeMt>& nodeTools = view->GetToolCt()->GetNodeTools();
    // Checked with an assertion because the last line reads the tool at the count minus one, which
    // an empty list does not have.
    ASSERT_GE(nodeTools.GetCount(), 5);
    EXPECT_NE(nodeTools.FindTool(RUNTIME_CLASS(CEnvelopeMt)), nullptr);
    EXPECT_EQ(nodeTools.GetAt(nodeTools.GetCount() - 1)->GetRuntimeClass(), RUNTIME_CLASS(CDefNodeMt));
}

TEST_F(ToolsTest, RevertNextAndStickyCommandsPickTheirTools)
{
    // One tool command, with Shift held or not while it is given.
    struct Step {
        UINT command;
        bool shift;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        CRuntimeClass* current;
    };
    const Case cases[] = {
        { "zoom then revert returns to the pointer", { { ID_TOOL_ZOOM, false }, { ID_TOOL_REVERT, false } },
          RUNTIME_CLASS(CSelectMt) },
        { "revert returns to the tool before the last", { { ID_TOOL_ZOOM, false }, { ID_TOOL_PAN, false }, { ID_TOOL_REVERT, false } },
          RUNTIME_CLASS(CZoomMt) },
        { "next after a tool goes to the one before it", { { ID_TOOL_ZOOM, false }, { ID_TOOL_NEXT, false } },
          RUNTIME_CLASS(CSelectMt) },
        { "a Shift tool command sticks for next", { { ID_TOOL_ZOOM, true }, { ID_TOOL_NEXT, false } },
          RUNTIME_CLASS(CZoomMt) },
        { "a sticky next stays twice", { { ID_TOOL_PAN, true }, { ID_TOOL_NEXT, false }, { ID_TOOL_NEXT, false } },
          RUNTIME_CLASS(CPanMt) },
        { "the node tool falls back to the default one", { { ID_TOOL_NODE, false } }, RUNTIME_CLASS(CDefNodeMt) },
        { "next from a node tool is the pointer", { { ID_TOOL_NODE, false }, { ID_TOOL_NEXT, false } },
          RUNTIME_CLASS(CSelectMt) },
        { "the pointer command from the pan tool", { { ID_TOOL_PAN, false }, { ID_TOOL_POINTER, false } },
          RUNTIME_CLASS(CSelectMt) },
    };
    for (const Case& c : cases) {
        // Twice: the pointer is current and what revert and next go to.
        Command(ID_TOOL_POINTER);
        // After one command the tool of the case before could still be the one to go back to. If a
        // case ends on the zoom tool, the first command makes zoom the previous tool and the
        // second puts the pointer in that place too.
        Command(ID_TOOL_POINTER);
        for (const Step& step : c.steps) {
            // Shift is down for this command alone. In the sticky cases it is up again by the time
            // the next command comes, so what those cases see is what the view remembered and not
            // a key still held.
            SetKey(VK_SHIFT, step.shift);
            Command(step.command);
            SetKey(VK_SHIFT, false);
        }
        EXPECT_TRUE(view->IsCurrentTool(c.current)) << c.what << ": " << Tool()->GetRuntimeClass()->m_lpszClassName;
    }
}

// An entry chosen on the QuickShape or line flyout picks its tool (and the
// QuickShape's kind by the flyout's order).
TEST_F(ToolsTest, FlyoutEntriesPickTheirTools)
{
    // Entries and kinds are numbered differently: entry 5 gives kind 5, but entry 6 gives kind 10
    // and entry 30 gives kind 25. The flyout's order can therefore not be used as the kind.
    struct Case {
        UINT flyout;
        int entry;
        CRuntimeClass* current;
        int kind;  // the QuickShape kind, -1 for the line flyout
    };
    const Case cases[] = {
        { ID_QUICKSHAPE_FLYOUT_NOTIFY, 5, RUNTIME_CLASS(CQShapeMt), 5 },
        { ID_QUICKSHAPE_FLYOUT_NOTIFY, 6, RUNTIME_CLASS(CQShapeMt), 10 },
        { ID_QUICKSHAPE_FLYOUT_NOTIFY, 30, RUNTIME_CLASS(CQShapeMt), 25 },
        { ID_LINE_FLYOUT_NOTIFY, 1, RUNTIME_CLASS(CConnectorMt), -1 },
        { ID_LINE_FLYOUT_NOTIFY, 2, RUNTIME_CLASS(CDistanceDimensionLineMt), -1 },
        { ID_LINE_FLYOUT_NOTIFY, 0, RUNTIME_CLASS(CStraightLineMt), -1 },
    };
    for (const Case& c : cases) {
        Command(ID_TOOL_POINTER);
        QUIFlyoutNotify notify {};
        notify.hdr.idFrom = c.flyout;
        notify.hdr.code = QUI_TBN_FLYOUT;
        notify.entry = c.entry;
        LRESULT result = 0;
        // MFC routes a notification through OnCmdMsg with the code and WM_NOTIFY packed into one
        // number and an AFX_NOTIFY as the extra data. This builds what a real WM_NOTIFY from the
        // toolbar would hand on.
        AFX_NOTIFY info { &result, &notify.hdr };
        view->OnCmdMsg(c.flyout, MAKELONG(QUI_TBN_FLYOUT, WM_NOTIFY), &info, nullptr);
        Pump();
        EXPECT_TRUE(view->IsCurrentTool(c.current)) << c.flyout << " entry " << c.entry;
        if (c.kind >= 0) {
            EXPECT_EQ(static_cast<CQShapeMt*>(Find(RUNTIME_CLASS(CQShapeMt)))->GetShapeKind(), c.kind);
        }
    }
    // The line flyout button runs the tool chosen last.
    Command(ID_TOOL_POINTER);
    // The table's last line entry was 0, the straight line, and choosing the pointer in between
    // must not make the button forget it. Adding a line case after that one changes the tool
    // expected here.
    Command(ID_LINE_FLYOUT);
    EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CStraightLineMt)));
}

TEST_F(ToolsTest, EscapeWithNothingSelectedReverts)
{
    Command(ID_TOOL_ZOOM);
    ASSERT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CZoomMt)));
    // Sent and not posted, so the command has been carried out by the time the next line looks at
    // the tool.
    view->SendMessage(WM_COMMAND, ID_VIEW_ESCAPE);
    EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CSelectMt)));

    // With a selection Escape empties it and keeps the tool.
    auto object = Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    // The first Escape left the pointer current, so the object is selected with it and the zoom
    // tool is chosen afterwards. That the selection outlives the change of tool is what gives the
    // second Escape something to empty.
    view->SelectObject(object.Get(), 0, true);
    Command(ID_TOOL_ZOOM);
    view->SendMessage(WM_COMMAND, ID_VIEW_ESCAPE);
    EXPECT_EQ(Selection().GetCount(), 0);
    EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CZoomMt)));
}

TEST_F(ToolsTest, CommandsReachTheToolBeforeTheTargets)
{
    // A tool of its own that takes the zoom-tool command: the tool command
    // target, registered with the view, never sees it.
    class CGreedyTool : public CBaseMt
    {
    public:
        // Answering FALSE passes a command on to the next in line, and TRUE ends the routing. The
        // tool claims one command and lets all others through, so the count shows exactly how
        // often the zoom command was offered to it.
        BOOL OnCmdMsg(UINT nID, int nCode, void*, AFX_CMDHANDLERINFO*) override
        {
            if (nCode != CN_COMMAND || nID != ID_TOOL_ZOOM)
                return FALSE;
            ++taken;
            return TRUE;
        }
        int taken { 0 };
    } greedy;
    // The greedy tool lives on the stack, so the view has to be given its own tool back before the
    // test returns.
    CBaseMt* pPointer = Tool();
    view->SetTool(&greedy);
    Command(ID_TOOL_ZOOM);
    EXPECT_EQ(greedy.taken, 1);
    EXPECT_EQ(Tool(), &greedy);
    // Without the tool, the tool command target takes it.
    view->SetTool(pPointer);
    Command(ID_TOOL_ZOOM);
    EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CZoomMt)));
    // Still 1: once it is no longer current, the tool is not offered the command.
    EXPECT_EQ(greedy.taken, 1);
}

TEST_F(ToolsTest, KeysAndButtonsWithoutAToolDoNothing)
{
    // With no current tool, the handlers have nothing to pass their input to. The main check is
    // that all these messages are handled without using the missing tool; the last line shows that
    // none of them brings a tool back.
    view->ForgetTool();
    const CPoint at(100, 100);
    for (UINT message : { WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP })
        view->SendMessage(message, 'A', 0);
    for (UINT message : { WM_LBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_RBUTTONUP, WM_LBUTTONDOWN, WM_MOUSEMOVE })
        view->SendMessage(message, 0, MAKELPARAM(at.x, at.y));
    view->SendMessage(WM_COMMAND, ID_VIEW_ESCAPE);
    EXPECT_EQ(Tool(), nullptr);
}

// --- the pointer's handles ------------------------------------------------------------------

TEST_F(ToolsTest, HandlesAppearByTheBoxSize)
{
    struct Case {
        const char* what;
        CRect rect;
        // Handles are numbered clockwise from the top-left corner: the corners are 0, 2, 4 and 6,
        // the top and bottom middles 1 and 5, the right and left middles 3 and 7.
        bool corners, sides, topBottom;
    };
    const Case cases[] = {
        { "a square", CRect(72000, 72000, 144000, 144000), true, true, true },
        { "a horizontal line has only its ends", CRect(72000, 72000, 144000, 72000), false, true, false },
        { "a vertical line has only top and bottom", CRect(72000, 72000, 72000, 144000), false, false, true },
        { "a box 1 unit wide", CRect(72000, 72000, 72001, 144000), false, false, true },
    };
    for (const Case& c : cases) {
        // A box with no width or no height is made as a line. The box 1 unit wide is still made as
        // a rectangle, and shows that the handles go by size and not by the kind of object.
        auto object = c.rect.Width() == 0 || c.rect.Height() == 0 ? MakeLine(c.rect.TopLeft(), c.rect.BottomRight())
                                                                   : MakeRect(c.rect);
        doc->GetSpread(0)->AddObject(object.Get());
        // A selection of the test's own is enough, since the handle positions are worked out from
        // the selection passed in. The document's selection stays untouched from case to case.
        CSelection selection(doc.get());
        selection.SetSingle(object.Get(), 0);
        CPoint positions[CSelectMt::HandleCount];
        bool enabled[CSelectMt::HandleCount];
        CSelectMt::GetHandlePositions(selection, positions, enabled);
        EXPECT_EQ(enabled[0] && enabled[2] && enabled[4] && enabled[6], c.corners) << c.what;
        EXPECT_EQ(enabled[3] && enabled[7], c.sides) << c.what;
        EXPECT_EQ(enabled[1] && enabled[5], c.topBottom) << c.what;
        // Midpoints by integer halves, clockwise from the top-left corner.
        const CRect box = selection.GetBox(true);
        // Half the width is added to the left edge, so odd widths round down: the box from 72000
        // to 72001 has its middle handle at 72000.
        EXPECT_EQ(positions[1], CPoint(box.left + (box.right - box.left) / 2, box.top)) << c.what;
        EXPECT_EQ(positions[4], box.BottomRight()) << c.what;
    }
}

// The box with lines of several objects (the handles' frame) is kept
// between edits; a move through the selection and a change of what is
// selected give the box a fresh selection finds.
TEST_F(ToolsTest, TheBoxOfSeveralObjectsFollowsTheirMovesAndTheSelection)
{
    auto a = MakeRect(CRect(72000, 72000, 108000, 108000));
    auto b = MakeRect(CRect(144000, 72000, 180000, 108000));
    auto c = MakeRect(CRect(72000, 144000, 90000, 200000));
    auto list = [](std::initializer_list<CBaseDo*> objects) {
        CBaseDoVector listed;
        for (CBaseDo* pObject : objects)
            listed.emplace_back(pObject);
        return listed;
    };
    // Makes a new selection of the same objects, which has no kept box, and asks it for the box
    // with lines. Its answer is what the long-lived selection below is measured against.
    auto fresh = [&](const CBaseDoVector& objects) {
        CSelection other(doc.get());
        other.SetObjects(objects, 0);
        return other.GetBox(true);
    };
    for (CBaseDo* pObject : { static_cast<CBaseDo*>(a.Get()), static_cast<CBaseDo*>(b.Get()), static_cast<CBaseDo*>(c.Get()) })
        doc->GetSpread(0)->AddObject(pObject);
    // The wide line on one object makes the box with lines larger than the box without. Without it
    // the two would agree, and a mix-up between them would go unseen.
    b->SetLineStyle(QuarnGDI::CLineStyle(3000), QuarnGDI::CLineStyle::MaskAll);
    {
        // Asked for first, the box with lines works the bounds out in the
        // same pass: those RecalcBounds gives.
        CSelection first(doc.get());
        first.SetObjects(list({ a.Get(), b.Get(), c.Get() }), 0);
        const CRect line = first.GetBox(true);
        // Not dirty although RecalcBounds was never called: asking for the box with lines has also
        // settled the other bounds, which the comparisons below rely on.
        EXPECT_FALSE(first.IsDirty());
        CSelection recalculated(doc.get());
        recalculated.SetObjects(list({ a.Get(), b.Get(), c.Get() }), 0);
        recalculated.RecalcBounds();
        EXPECT_EQ(line, recalculated.GetBox(true));
        EXPECT_EQ(first.GetBounds(), recalculated.GetBounds());
        EXPECT_EQ(first.GetDisplayBounds(), recalculated.GetDisplayBounds());
        EXPECT_NE(first.GetBounds(), first.GetDisplayBounds());
        EXPECT_EQ(first.GetCentre(), recalculated.GetCentre());
    }
    CSelection selection(doc.get());
    selection.SetObjects(list({ a.Get(), b.Get() }), 0);
    selection.RecalcBounds();
    CRect box = selection.GetBox(true);
    EXPECT_EQ(box, fresh(list({ a.Get(), b.Get() })));
    EXPECT_EQ(selection.GetBox(true), box);
    // The third and sixth numbers of the transform are the offsets, so this moves the objects by
    // 5000 and -3000. The kept box has to move by just as much.
    selection.Transform(Q2DLtGeneral(1, 0, 5000, 0, 1, -3000), 0);
    selection.RecalcBounds();
    box.OffsetRect(5000, -3000);
    EXPECT_EQ(selection.GetBox(true), box);
    // Nothing else has been told of the change, and the box is asked for before RecalcBounds as
    // well as after it. A box kept from the two earlier objects would leave out the third and fail
    // at once.
    selection.ToggleObjects(list({ c.Get() }), 0);
    EXPECT_EQ(selection.GetBox(true), fresh(list({ a.Get(), b.Get(), c.Get() })));
    selection.RecalcBounds();
    EXPECT_EQ(selection.GetBox(true), fresh(list({ a.Get(), b.Get(), c.Get() })));
}

TEST_F(ToolsTest, ScaleAnchorsNumberTheBoxRowByRow)
{
    // Handles run clockwise while anchors run row by row: 0 to 2 along the top, 3 and 4 at the
    // left and right middle, 5 to 7 along the bottom. Handle 4, the bottom-right corner, is
    // therefore anchor 7, and handle 7, the left middle, is anchor 3.
    const int expected[CSelectMt::HandleCount] = { 0, 1, 2, 4, 7, 6, 5, 3 };
    for (int handle = 0; handle < CSelectMt::HandleCount; ++handle)
        EXPECT_EQ(CSelectMt::ScaleAnchorOf(handle), expected[handle]) << handle;
    // No handle stays no handle, so a caller can pass on a missed hit unchanged.
    EXPECT_EQ(CSelectMt::ScaleAnchorOf(-1), -1);
}

TEST_F(ToolsTest, ResizeHandlesMoveTheirEdgesAndKeepProportions)
{
    const CRect square(144000, 144000, 288000, 216000); // 2:1
    struct Case {
        const char* what;
        int handle;
        CSize drag;         // window pixels
        UINT flags;
        bool keepsRatio;    // width:height stays 2:1
        // The edges that must stay exactly where they were, which are those the dragged handle
        // does not touch.
        bool leftFixed, topFixed, rightFixed, bottomFixed;
    };
    // The box is about 100 by 50 pixels at the fitted zoom. With Shift, dragging the corner by 40
    // and 5 gives about 140 by 55, a ratio near 2.5. The side handles ignore the part of the drag
    // that runs along their edge, so 25 and -20 on the top middle changes the height alone.
    const Case cases[] = {
        { "bottom-right corner keeps proportions", 4, CSize(40, 5), 0, true, true, true, false, false },
        { "top-left corner keeps proportions", 0, CSize(-30, -4), 0, true, false, false, true, true },
        { "Shift frees the corner", 4, CSize(40, 5), MK_SHIFT, false, true, true, false, false },
        { "top-middle moves only the top", 1, CSize(25, -20), 0, false, true, false, true, true },
        { "right-middle moves only the right", 3, CSize(30, 17), 0, false, true, true, false, true },
    };
    for (const Case& c : cases) {
        auto object = Place(*doc, 0, square);
        view->SelectObject(object.Get(), 0, true);
        auto* pSelect = dynamic_cast<CSelectMt*>(Tool());
        ASSERT_NE(pSelect, nullptr) << c.what;
        CPoint positions[CSelectMt::HandleCount];
        bool enabled[CSelectMt::HandleCount];
        CSelectMt::GetHandlePositions(Selection(), positions, enabled);
        const CPoint from = Window(positions[c.handle]);
        // Shift goes both into the mouse messages and into the key messages, as it would with a
        // real keyboard, whichever of the two the tool looks at.
        if (c.flags & MK_SHIFT)
            SetKey(VK_SHIFT, true);
        DragWindow(from, from + c.drag, c.flags);
        SetKey(VK_SHIFT, false);
        const CRect after = Bounds(object.Get());
        // Checked before any undo, while the resize is still the newest step.
        EXPECT_EQ(UndoText(), CString(L"Resize")) << c.what;
        EXPECT_EQ(after.left == square.left, c.leftFixed) << c.what;
        EXPECT_EQ(after.top == square.top, c.topFixed) << c.what;
        EXPECT_EQ(after.right == square.right, c.rightFixed) << c.what;
        EXPECT_EQ(after.bottom == square.bottom, c.bottomFixed) << c.what;
        if (c.keepsRatio)
            EXPECT_NEAR(static_cast<double>(after.Width()) / after.Height(), 2.0, 0.02) << c.what;
        else
            EXPECT_GT(std::abs(static_cast<double>(after.Width()) / after.Height() - 2.0), 0.02) << c.what;
        // Undo puts the box back; redo resizes it again.
        view->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
        // Undo has to give back the exact rectangle, not one scaled back and rounded, so the
        // comparison has no tolerance.
        EXPECT_EQ(Bounds(object.Get()), square) << c.what;
        view->OnCmdMsg(ID_EDIT_REDO, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(Bounds(object.Get()), after) << c.what;
        // The selection is emptied before the objects leave the layer, so it never refers to
        // objects that are gone. The next case then starts from an empty layer.
        view->ClearSelection();
        doc->GetSpread(0)->GetCurrentLayer()->RemoveAll();
    }
}

TEST_F(ToolsTest, AResizedEdgeSnapsToAGuideNearIt)
{
    CViewPrefs& p = CPreferences::View();
    // Preferences are shared by the whole program, so the old values are kept here and put back at
    // the end. An early return between the two would leave the changed ones to later tests.
    const BOOL snapping = p.IsSnapping(), grid = p.IsSnapGrid(), guides = p.IsSnapGuides(), shown = p.IsShowGuides();
    const CRect square(144000, 144000, 288000, 216000);
    struct Case { const char* what; BOOL snapping; bool snapped; };
    for (const Case& c : { Case { "snapping on", TRUE, true }, Case { "snapping off", FALSE, false } }) {
        p.SetSnapping(c.snapping);
        p.SetSnapGrid(FALSE);
        p.SetSnapGuides(TRUE);
        p.SetShowGuides(TRUE);
        // The document is told of the new setting as well, not just the preferences.
        doc->ApplyPreferences(PreferenceChange { .snapping = c.snapping });
        auto object = Place(*doc, 0, square);
        view->SelectObject(object.Get(), 0, true);
        CPoint positions[CSelectMt::HandleCount];
        bool enabled[CSelectMt::HandleCount];
        CSelectMt::GetHandlePositions(Selection(), positions, enabled);
        // The right-middle handle dragged to 2 pixels short of a guide.
        const CPoint from = Window(positions[3]);
        // The guide is placed 32 pixels right of the handle and turned into spread units, while
        // the drag goes 30 pixels. At about 1440 units a pixel the edge stops some 2900 units
        // short. Snapped it must be within 2 units of the guide, and unsnapped more than 1000
        // away.
        CPoint guide = from + CSize(32, 0);
        view->GetDeviceToSpreadTransform(0).ApplyTo(guide);
        CGuides& vertical = doc->GetSpread(0)->GetVerticalGuides();
        vertical.Add(guide.x);
        DragWindow(from, from + CSize(30, 0));
        const CRect after = Bounds(object.Get());
        EXPECT_EQ(UndoText(), CString(L"Resize")) << c.what;
        if (c.snapped)
            EXPECT_NEAR(after.right, guide.x, 2) << c.what;
        else
            EXPECT_GT(std::abs(after.right - guide.x), 1000) << c.what;
        EXPECT_EQ(after.left, square.left) << c.what;
        EXPECT_EQ(after.top, square.top) << c.what;
        if (c.snapped) {
            // The view as drawn after the drag: the box's right edge on the guide.
            view->InvalidateClient();
            // The bitmap's device context is attached for the redraw and released again before the
            // picture is saved.
            view->GetScreen().AttachBitmapDC();
            view->GetScreen().UpdateInvalidRegions(view);
            view->GetScreen().ReleaseBitmapDC();
            std::filesystem::create_directories(VN_TEST_OUTPUT);
            const std::string path = (std::filesystem::path(VN_TEST_OUTPUT) / "pointer-resize-snapped-to-guide.png").string();
            EXPECT_TRUE(view->GetScreen().GetBitmap()->Save(CString(path.c_str()))) << path;
        }
        // Without this the second case would find the guide of the first as well as its own.
        vertical.RemoveAll();
        view->ClearSelection();
        doc->GetSpread(0)->GetCurrentLayer()->RemoveAll();
    }
    p.SetSnapping(snapping);
    p.SetSnapGrid(grid);
    p.SetSnapGuides(guides);
    p.SetShowGuides(shown);
}

TEST_F(ToolsTest, ALockedSelectionHasNoHandleToHit)
{
    auto object = Place(*doc, 0, CRect(144000, 144000, 288000, 216000));
    view->SelectObject(object.Get(), 0, true);
    CPoint positions[CSelectMt::HandleCount];
    bool enabled[CSelectMt::HandleCount];
    CSelectMt::GetHandlePositions(Selection(), positions, enabled);
    auto* pSelect = dynamic_cast<CSelectMt*>(Tool());
    ASSERT_NE(pSelect, nullptr);
    // The handle test takes a layout point, so the position goes through the first of the two
    // steps in Window and not on to window pixels.
    CPoint layout = positions[4];
    view->GetSpreadToLayoutTransform(0).ApplyTo(layout);
    EXPECT_EQ(pSelect->HitTestHandle(layout), 4);
    // Locked after it was selected, with the same point tested before and after. The box and the
    // handle's place are unchanged, so the lock alone accounts for the different answer.
    object->SetFlag(CBaseDo::FlagLocked, true);
    pSelect->HitTest(0, layout);
    EXPECT_NE(pSelect->GetHitCode(), CBaseMt::HitHandle);
}

// --- clicks, marquee and drags ---------------------------------------------------------------

TEST_F(ToolsTest, ClicksCycleThroughStackedObjectsAndShiftToggles)
{
    auto bottom = Place(*doc, 0, CRect(72000, 72000, 216000, 216000));
    auto middle = Place(*doc, 0, CRect(108000, 108000, 252000, 252000));
    auto top = Place(*doc, 0, CRect(144000, 144000, 288000, 288000));
    // Inside all three squares: they begin at 72000, 108000 and 144000 and end at 216000, 252000
    // and 288000.
    const CPoint shared(180000, 180000);

    // Topmost first, then down the stack, then round again.
    std::vector<CBaseDo*> seen;
    for (int i = 0; i < 4; ++i) {
        Click(shared);
        ASSERT_EQ(Selection().GetCount(), 1) << i;
        seen.push_back(Selection().GetItem(0));
    }
    EXPECT_EQ(seen, (std::vector<CBaseDo*> { top.Get(), middle.Get(), bottom.Get(), top.Get() }));

    // Shift-clicks add and remove the object under the pointer.
    Click(CPoint(80000, 80000)); // only the bottom one
    ASSERT_EQ(Selection().GetCount(), 1);
    // At 280000 the point lies past the bottom square's edge at 216000 and the middle one's at
    // 252000, so the click can hit the top square alone. The same point is clicked again below to
    // take it out.
    Click(CPoint(280000, 280000), MK_SHIFT); // only the top one
    EXPECT_EQ(Selection().GetCount(), 2);
    Click(CPoint(280000, 280000), MK_SHIFT);
    EXPECT_EQ(Selection().GetCount(), 1);
    // The count alone would also be 1 if the wrong object had been taken out.
    EXPECT_EQ(Selection().GetItem(0), bottom.Get());

    // A click on empty paper empties the selection; with Shift it keeps it.
    Click(CPoint(600000, 400000), MK_SHIFT);
    EXPECT_EQ(Selection().GetCount(), 1);
    Click(CPoint(600000, 400000));
    EXPECT_EQ(Selection().GetCount(), 0);
}

TEST_F(ToolsTest, MarqueeSelectsWhatItHoldsAndShiftToggles)
{
    auto a = Place(*doc, 0, CRect(72000, 72000, 108000, 108000));
    auto b = Place(*doc, 0, CRect(144000, 72000, 180000, 108000));
    auto c = Place(*doc, 0, CRect(360000, 360000, 396000, 396000));
    // The rectangle runs from 36000 to 216000 across and to 144000 down, so it holds the first two
    // squares whole and comes nowhere near the third at 360000.
    Drag(CPoint(36000, 36000), CPoint(216000, 144000));
    EXPECT_EQ(Selection().GetCount(), 2);
    EXPECT_GE(Selection().IndexOf(a.Get()), 0);
    EXPECT_GE(Selection().IndexOf(b.Get()), 0);
    // Shift: b goes, c comes.
    Drag(CPoint(130000, 36000), CPoint(430000, 430000), MK_SHIFT);
    // One goes and one comes, so the count is 2 again. The two lookups that follow tell this apart
    // from a marquee that changed nothing.
    EXPECT_EQ(Selection().GetCount(), 2);
    EXPECT_GE(Selection().IndexOf(a.Get()), 0);
    EXPECT_GE(Selection().IndexOf(c.Get()), 0);
    // A marquee smaller than a handle is a click at its end.
    Drag(CPoint(600000, 400000), CPoint(600100, 400100));
    EXPECT_EQ(Selection().GetCount(), 0);
}

TEST_F(ToolsTest, DraggingTheSelectionMovesItAndCtrlCopies)
{
    const CRect rect(72000, 72000, 144000, 144000);
    auto object = Place(*doc, 0, rect);
    // The object is selected by a click first, so the drag that follows presses on the selection.
    Click(rect.CenterPoint());
    ASSERT_EQ(Selection().GetCount(), 1);
    const CPoint from = Window(rect.CenterPoint());
    DragWindow(from, from + CSize(60, 30));
    const CRect moved = Bounds(object.Get());
    EXPECT_GT(moved.left, rect.left);
    EXPECT_GT(moved.top, rect.top);
    EXPECT_EQ(moved.Size(), rect.Size());
    EXPECT_EQ(UndoText(), CString(L"Move"));

    const int before = doc->GetSpread(0)->GetCurrentLayer()->GetCount();
    // Worked out again from the moved box; the first point belongs to where the object used to be.
    const CPoint start = Window(moved.CenterPoint());
    SetKey(VK_CONTROL, true);
    DragWindow(start, start + CSize(80, 0), MK_CONTROL);
    SetKey(VK_CONTROL, false);
    EXPECT_EQ(doc->GetSpread(0)->GetCurrentLayer()->GetCount(), before + 1);
    EXPECT_EQ(Bounds(object.Get()), moved) << "the original stays";
    ASSERT_EQ(Selection().GetCount(), 1);
    EXPECT_NE(Selection().GetItem(0), object.Get()) << "the copy is selected";
    EXPECT_EQ(UndoText(), CString(L"Copying"));
    // One undo has to remove the copy, which shows that making it and placing it are a single
    // step.
    view->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(doc->GetSpread(0)->GetCurrentLayer()->GetCount(), before);
}

// --- keys -------------------------------------------------------------------------------------

TEST_F(ToolsTest, ArrowNudgesSumUntilTheKeyComesUp)
{
    struct Press {
        UINT key;
        bool shift, ctrl;
    };
    struct Case {
        const char* what;
        CRect rect;
        // The distance one arrow press moves. It is set anew for each case, because one of them
        // needs a value under ten.
        int nudge;
        std::vector<Press> presses;
        int dx, dy, dw, dh;
        const wchar_t* title;
    };
    // The four numbers are the change in left, top, width and height. Ctrl divides by ten in whole
    // numbers: 750 gives 75, while 9 gives 0, yet that press still makes a step named Move. Shift
    // to the right with 750 adds to the width, and a plain left after it takes 750 from the
    // position, so both sums are set and the step is a Transform.
    const Case cases[] = {
        { "two rights and an up", CRect(72000, 72000, 144000, 144000), 750,
          { { VK_RIGHT, false, false }, { VK_RIGHT, false, false }, { VK_UP, false, false } }, 1500, -750, 0, 0, L"Move" },
        { "Ctrl moves a tenth", CRect(72000, 72000, 144000, 144000), 750, { { VK_LEFT, false, true } }, -75, 0, 0, 0, L"Move" },
        { "Ctrl under ten units moves nothing but still moves", CRect(72000, 72000, 144000, 144000), 9,
          { { VK_RIGHT, false, true } }, 0, 0, 0, 0, L"Move" },
        { "Shift resizes", CRect(72000, 72000, 144000, 144000), 750,
          { { VK_RIGHT, true, false }, { VK_DOWN, true, false } }, 0, 0, 750, 750, L"Size" },
        { "Shift and move together transform", CRect(72000, 72000, 144000, 144000), 750,
          { { VK_RIGHT, true, false }, { VK_LEFT, false, false } }, -750, 0, 750, 0, L"Transform" },
    };
    for (const Case& c : cases) {
        CPreferences::Tools().SetNudgeDistance(c.nudge);
        auto object = Place(*doc, 0, c.rect);
        view->SelectObject(object.Get(), 0, true);
        CBaseMt* pTool = Tool();
        const CRect before = Bounds(object.Get());
        for (const Press& press : c.presses) {
            SetKey(VK_SHIFT, press.shift);
            SetKey(VK_CONTROL, press.ctrl);
            view->SendMessage(WM_KEYDOWN, press.key, 1);
            // The modifiers go up between presses and the nudge has to stay open all the same;
            // just the arrow's own release, sent further down, ends it.
            SetKey(VK_SHIFT, false);
            SetKey(VK_CONTROL, false);
        }
        ASSERT_TRUE(pTool->IsNudgePending()) << c.what;
        const int* sums = pTool->GetNudgeSums();
        EXPECT_EQ(sums[0], c.dx) << c.what;
        EXPECT_EQ(sums[1], c.dy) << c.what;
        EXPECT_EQ(sums[2], c.dw) << c.what;
        EXPECT_EQ(sums[3], c.dh) << c.what;
        // Taken while the nudge is still pending. After the release the stack must be exactly one
        // step higher, however many presses were summed.
        const int stepsBefore = doc->GetCmdStack().UndoSize();
        view->SendMessage(WM_KEYUP, c.presses.back().key, 0xC0000001);
        EXPECT_FALSE(pTool->IsNudgePending()) << c.what;
        EXPECT_EQ(doc->GetCmdStack().UndoSize(), stepsBefore + 1) << c.what;
        EXPECT_EQ(UndoText(), CString(c.title)) << c.what;
        const CRect after = Bounds(object.Get());
        EXPECT_EQ(after.left - before.left, c.dx) << c.what;
        EXPECT_EQ(after.top - before.top, c.dy) << c.what;
        EXPECT_EQ(after.Width() - before.Width(), c.dw) << c.what;
        EXPECT_EQ(after.Height() - before.Height(), c.dh) << c.what;
        view->ClearSelection();
        doc->GetSpread(0)->GetCurrentLayer()->RemoveAll();
    }
}

TEST_F(ToolsTest, ShiftArrowOnABoxOneUnitWideMovesIt)
{
    // The line has no width at all, so there is nothing for Shift and the right arrow to stretch.
    // The press goes into the horizontal move, sums[0], and leaves the width, sums[2], at 0.
    auto line = MakeLine(CPoint(72000, 72000), CPoint(72000, 144000));
    doc->GetSpread(0)->AddObject(line.Get());
    view->SelectObject(line.Get(), 0, true);
    SetKey(VK_SHIFT, true);
    view->SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
    SetKey(VK_SHIFT, false);
    const int* sums = Tool()->GetNudgeSums();
    EXPECT_EQ(sums[0], 750);
    EXPECT_EQ(sums[2], 0);
    // The sums are read before this release, which ends the nudge so that none is left pending
    // when the test closes the view.
    view->SendMessage(WM_KEYUP, VK_RIGHT, 0xC0000001);
}

// A nudge's record keeps only the placement of plain curves, groups of them
// and plainly filled text, and a copy of anything else (a graded fill):
// undo and redo give back the stored drawing byte for byte, turned objects
// (whose placements are not whole numbers) and a set rotation centre included.
TEST_F(ToolsTest, ANudgeUndoesAndRedoesToTheSameStoredDrawing)
{
    CSpread* pSpread = doc->GetSpread(0);
    auto box = Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    box->SetLineStyle(QuarnGDI::CLineStyle(300), QuarnGDI::CLineStyle::MaskAll);
    auto turned = Place(*doc, 0, CRect(180000, 72000, 250000, 110000));
    turned->Transform(Q2DLtGeneral(CPoint(200000, 90000), Q2DLtRotate(3300)));
    turned->SetRotationCentre(CPoint(201000, 91000));
    auto graded = Place(*doc, 0, CRect(72000, 180000, 140000, 240000));
    // The gradient has control points of its own in the drawing, which makes this the object whose
    // record has to be a copy.
    QuarnGDI::CFillLinear linear;
    linear.SetControls(Q2DDblPoint(72000, 180000), Q2DDblPoint(140000, 180000));
    graded->SetFill(linear, false, true);
    CBaseDoVector pair { ObjectsTest::MakeRect(CRect(300000, 72000, 340000, 100000)).Get(),
                         ObjectsTest::MakeRect(CRect(350000, 72000, 390000, 100000)).Get() };
    Kernel::CPtr<CGroupDo> group = new CGroupDo(pair, 0);
    pSpread->AddObject(group.Get());
    Kernel::CPtr<CArtTextDo> text = new CArtTextDo;
    text->SetDocumentRoot(&doc->GetStoryRoot());
    text->SetText(L"Moved");
    text->MoveOriginTo(300000, 200000);
    pSpread->AddObject(text.Get());
    Kernel::CPtr<CArtTextDo> turnedText = new CArtTextDo;
    turnedText->SetDocumentRoot(&doc->GetStoryRoot());
    turnedText->SetText(L"Turned");
    turnedText->Transform(Q2DLtGeneral(CPoint(400000, 300000), Q2DLtRotate(-1700)));
    pSpread->AddObject(turnedText.Get());
    view->SetSelection(CBaseDoVector { box.Get(), turned.Get(), graded.Get(), group.Get(), text.Get(), turnedText.Get() },
                       0, true);
    // Writes the whole spread to bytes. Comparing those catches a change in anything that is
    // saved, down to the last bit of a transform, which comparing bounds in whole units would
    // miss.
    const auto stored = [&] {
        return TestSupport::StoreArchive([&](CArchive& ar) { pSpread->Serialize(ar); });
    };
    const auto before = stored();
    view->SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
    // Two presses and one release make a single step, so one undo below has to take back both the
    // move right and the move up.
    view->SendMessage(WM_KEYDOWN, VK_UP, 1);
    view->SendMessage(WM_KEYUP, VK_UP, 0xC0000001);
    const auto after = stored();
    // If the nudge had changed nothing, the comparisons below would pass without proving anything.
    ASSERT_NE(after, before);
    // The second round undoes and redoes through steps that have already been used once, where a
    // small error left by the first round would show.
    for (int round = 0; round < 2; ++round) {
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(stored(), before) << "undo " << round;
        Command(ID_EDIT_REDO);
        EXPECT_EQ(stored(), after) << "redo " << round;
    }
    EXPECT_EQ(Selection().GetCount(), 6);
}

// A move's record keeps only offsets where the move changes nothing else,
// nothing where a move back gives the objects back, and a copy where it
// might: each case is made twice, one moved by the selection's plain
// transform and one through the record, and the drawing stores the same
// bytes either way, before and after each undo and redo; alone and as a
// pair (a lone object's centre is fixed by the move, so it is never moved
// back).
TEST_F(ToolsTest, AMoveRecordKeepsOffsetsOnlyWhereTheRestStaysAsItWas)
{
    using Make = std::function<CBaseDoPtr()>;
    // The line of 300 units makes the display bounds differ from the plain ones, so both kinds of
    // box are put to the test.
    const auto rect = [](const CRect& r) { return CBaseDoPtr(MakeRect(r, 300).Get()); };
    const auto transformed = [&](const Q2DLtGeneral& t) {
        return [=] {
            CBaseDoPtr object = rect(CRect(72000, 72000, 144000, 120000));
            object->Transform(t);
            return object;
        };
    };
    // Sets the object's transform outright, where the lambda above applies one to the object. This
    // is how the odd values further down, such as negative zeros and infinity, get into an object
    // as they stand.
    const auto oriented = [&](const Q2DLtGeneral& t) {
        return [=] {
            CBaseDoPtr object = rect(CRect(72000, 72000, 144000, 120000));
            object->SetTransform(t);
            return object;
        };
    };
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        Make make;
        CSize offset;
        // How many copies the record should keep for one object; a pair should need twice as many.
        int copies;
        int movedBack;  // of each object of a pair
    };
    // Whether a move can be taken back by the opposite move depends on rounding. With an offset of
    // -1e-9, adding 750 loses low bits that subtracting 750 cannot restore, so 0 is expected. An
    // offset of 4.0e9 takes 1 more without loss in a double, so there it is 1. In the negative
    // zero cases a sum such as -0.0 + 0.0 gives +0.0 and the sign is gone, so a copy is expected.
    const Case cases[] = {
        { "a plain rectangle", [&] { return rect(CRect(72000, 72000, 144000, 120000)); }, CSize(750, -750), 0, 1 },
        { "turned", transformed(Q2DLtGeneral(CPoint(100000, 90000), Q2DLtRotate(3300))), CSize(750, 0), 0, 0 },
        { "scaled by a third", transformed(Q2DLtGeneral(1.0 / 3, 0, 0.5, 0, 3, -0.25)), CSize(-75, 75), 0, 0 },
        { "a fractional offset", transformed(Q2DLtGeneral(1, 0, 0.375, 0, 1, -1e-9)), CSize(750, 750), 0, 0 },
        { "a far offset", transformed(Q2DLtGeneral(1, 0, 4.0e9, 0, 1, -4.0e9)), CSize(1, 0), 0, 1 },
        { "a set rotation centre",
          [&] {
              CBaseDoPtr object = rect(CRect(72000, 72000, 144000, 120000));
              object->SetRotationCentre(CPoint(80001, 90001));
              return object;
          },
          CSize(0, 750), 0, 1 },
        { "an orientation with a negative zero", oriented(Q2DLtGeneral(1, -0.0, 0, 0, 1, 0)), CSize(750, 0), 1, 0 },
        { "an orientation of a negative zero scale", oriented(Q2DLtGeneral(-0.0, 1, 0, 1, 0, 0)), CSize(0, 75), 1, 0 },
        { "an orientation past every number", oriented(Q2DLtGeneral(1, 0, inf, 0, 1, 0)), CSize(750, 0), 1, 0 },
        { "a group of a rectangle and a turned one",
          [&] {
              CBaseDoPtr turned = transformed(Q2DLtGeneral(CPoint(160000, 90000), Q2DLtRotate(-900)))();
              CBaseDoVector pair { rect(CRect(72000, 72000, 100000, 100000)), turned };
              return CBaseDoPtr(new CGroupDo(pair, 0));
          },
          CSize(750, 750), 0, 0 },
        { "a group of two rectangles",
          [&] {
              CBaseDoVector pair { rect(CRect(72000, 72000, 100000, 100000)), rect(CRect(110000, 72000, 130000, 90000)) };
              return CBaseDoPtr(new CGroupDo(pair, 0));
          },
          CSize(-750, 75), 0, 1 },
        { "a group holding an oriented negative zero",
          [&] {
              CBaseDoVector pair { rect(CRect(72000, 72000, 100000, 100000)),
                                   oriented(Q2DLtGeneral(1, 0, 0, -0.0, 1, 0))() };
              return CBaseDoPtr(new CGroupDo(pair, 0));
          },
          CSize(750, 750), 1, 0 },
        { "a text",
          [&] {
              Kernel::CPtr<CArtTextDo> text = new CArtTextDo;
              text->SetDocumentRoot(&doc->GetStoryRoot());
              text->SetText(L"Moved");
              text->MoveOriginTo(300000, 200000);
              return CBaseDoPtr(text.Get());
          },
          CSize(-750, 750), 0, 0 },
    };
    CSpread* pSpread = doc->GetSpread(0);
    CLayer* pLayer = pSpread->GetCurrentLayer();
    const auto stored = [&] { return TestSupport::StoreArchive([&](CArchive& ar) { pSpread->Serialize(ar); }); };
    // Makes the case's objects anew each time it is called, so the plain run and the recorded run
    // each get their own, equal set.
    const auto make = [&](const Case& c, int count) {
        CBaseDoVector objects;
        for (int i = 0; i < count; ++i) {
            objects.push_back(c.make());
            pSpread->AddObject(objects.back().Get(), pLayer);
        }
        return objects;
    };
    const auto bounds = [](const CBaseDoVector& objects) {
        std::vector<CRect> all;
        for (const CBaseDoPtr& object : objects)
            all.push_back(object->GetBoundsRect(2));
        return all;
    };
    for (const Case& c : cases) {
        for (const int count : { 1, 2 }) {
            SCOPED_TRACE(count);
            // A pure translation, the same offset the record is given further down.
            const Q2DLtGeneral move(1, 0, c.offset.cx, 0, 1, c.offset.cy);
            // The first of two runs. It moves the objects by the selection's plain transform and
            // notes the bytes, bounds and boxes before and after; the recorded run has to match
            // these.
            const CBaseDoVector plain = make(c, count);
            const auto before = stored();
            CSelection plainSelection(doc.get());
            plainSelection.SetObjects(plain, 0);
            plainSelection.RecalcBounds();
            const CRect plainBox = plainSelection.GetDisplayBounds();
            plainSelection.Transform(move, 0);
            // Read before RecalcBounds, and the recorded objects are read at the same point, so
            // the bounds the move itself leaves behind are what gets compared.
            const std::vector<CRect> plainBounds = bounds(plain);
            plainSelection.RecalcBounds();
            const CRect movedBox = plainSelection.GetDisplayBounds();
            const auto after = stored();
            pLayer->RemoveAll();

            const CBaseDoVector recorded = make(c, count);
            // The second set has to store the same bytes as the first did before its move. If it
            // did not, every later comparison would be between different drawings.
            ASSERT_EQ(stored(), before) << c.what;
            // The document's selection, which the record's undo and redo select.
            CSelection& selection = Selection();
            selection.SetObjects(recorded, 0);
            selection.RecalcBounds();
            // The box with lines known, as the handles ask for it.
            selection.GetBox(true);
            // Making the record also carries out the move: nothing else moves these objects before
            // the stored bytes are compared with the moved ones.
            std::unique_ptr<CUndoEvent> record(new CUndoMove(selection, c.offset));
            EXPECT_EQ(static_cast<CUndoMove&>(*record).GetCopyCount(), c.copies * count) << c.what;
            // A lone object is expected to count 0 whatever the case says, while a pair counts
            // both: two plain rectangles give 2.
            EXPECT_EQ(static_cast<CUndoMove&>(*record).GetMovedBackCount(), count == 2 ? 2 * c.movedBack : 0) << c.what;
            EXPECT_EQ(stored(), after) << c.what;
            EXPECT_EQ(bounds(recorded), plainBounds) << c.what;
            selection.RecalcBounds();
            EXPECT_EQ(selection.GetDisplayBounds(), movedBox) << c.what;
            // The answers over the objects and the boxes, kept through the
            // move or given back by its undo and redo, are those worked out
            // afresh; a box with lines the move kept, undo and redo give back.
            const bool linesKept = selection.KnowsLineBox();
            const auto sameAnswers = [&](const char* when) {
                // The copy is marked dirty, so it has to work its answers out again from the
                // objects, while the original may still give the ones it kept.
                CSelection fresh(selection);
                fresh.SetDirty();
                EXPECT_EQ(selection.GetTextObjects(), fresh.GetTextObjects()) << c.what << ", " << when;
                EXPECT_EQ(selection.GetAgreedSelectTool(), fresh.GetAgreedSelectTool()) << c.what << ", " << when;
                EXPECT_EQ(selection.Holds3dRotation(), fresh.Holds3dRotation()) << c.what << ", " << when;
                // This has to come before the call to GetBox(true) below, which would work out a
                // missing box and hide that it had been lost.
                if (linesKept)
                    EXPECT_TRUE(selection.KnowsLineBox()) << c.what << ", " << when;
                EXPECT_EQ(selection.GetBox(true), fresh.GetBox(true)) << c.what << ", " << when;
                selection.RecalcBounds();
                fresh.RecalcBounds();
                EXPECT_EQ(selection.GetBounds(), fresh.GetBounds()) << c.what << ", " << when;
                EXPECT_EQ(selection.GetDisplayBounds(), fresh.GetDisplayBounds()) << c.what << ", " << when;
            };
            sameAnswers("moved");
            for (int round = 0; round < 2; ++round) {
                // Undoing a step returns the step that reverses it, and the caller owns it. The
                // two swap roles here: redo is the result of undoing the record, and undoing redo
                // gives the record for the next round.
                std::unique_ptr<CUndoEvent> redo(record->Undo());
                EXPECT_EQ(stored(), before) << c.what << ", undo " << round;
                sameAnswers("undone");
                record.reset(redo->Undo());
                EXPECT_EQ(stored(), after) << c.what << ", redo " << round;
                sameAnswers("redone");
            }
            EXPECT_EQ(bounds(recorded), plainBounds) << c.what;
            // One undo more than the loop makes, so the objects are back in place and the display
            // bounds can be compared with those from before the move.
            std::unique_ptr<CUndoEvent> redo(record->Undo());
            selection.RecalcBounds();
            EXPECT_EQ(selection.GetDisplayBounds(), plainBox) << c.what;
            selection.RemoveAll();
            pLayer->RemoveAll();
        }
    }
}

TEST_F(ToolsTest, TabWalksTheObjectsAndWraps)
{
    auto a = Place(*doc, 0, CRect(72000, 72000, 108000, 108000));
    auto b = Place(*doc, 0, CRect(144000, 72000, 180000, 108000));
    auto c = Place(*doc, 0, CRect(216000, 72000, 252000, 108000));
    struct Case {
        const char* what;
        bool shift;
        // One entry longer than the number of objects, so the last press has to wrap round.
        std::vector<CBaseDo*> expected;
    };
    const Case cases[] = {
        { "forwards from nothing", false, { a.Get(), b.Get(), c.Get(), a.Get() } },
        { "backwards from nothing", true, { c.Get(), b.Get(), a.Get(), c.Get() } },
    };
    for (const Case& tc : cases) {
        view->ClearSelection();
        std::vector<CBaseDo*> seen;
        for (size_t i = 0; i < tc.expected.size(); ++i) {
            SetKey(VK_SHIFT, tc.shift);
            view->SendMessage(WM_KEYDOWN, VK_TAB, 1);
            SetKey(VK_SHIFT, false);
            // With anything but one object selected, a null goes into the list and shows up as a
            // mismatch, instead of the test asking an empty selection for its first object.
            seen.push_back(Selection().GetCount() == 1 ? Selection().GetItem(0) : nullptr);
        }
        EXPECT_EQ(seen, tc.expected) << tc.what;
    }
}

TEST_F(ToolsTest, TabInsideAGroupWalksItsMembers)
{
    auto a = MakeRect(CRect(72000, 72000, 108000, 108000));
    auto b = MakeRect(CRect(144000, 72000, 180000, 108000));
    auto group = MakeGroup({ a.Get(), b.Get() });
    doc->GetSpread(0)->AddObject(group.Get());
    // The member is selected, not its group, so Tab has to stay among the group's members. The
    // group is the one object on the layer and must not be selected in its place.
    view->SelectObject(a.Get(), 0, true);
    view->SendMessage(WM_KEYDOWN, VK_TAB, 1);
    ASSERT_EQ(Selection().GetCount(), 1);
    EXPECT_EQ(Selection().GetItem(0), b.Get());
    view->SendMessage(WM_KEYDOWN, VK_TAB, 1);
    EXPECT_EQ(Selection().GetItem(0), a.Get()) << "wraps to the first member";
}

// --- zoom and pan -----------------------------------------------------------------------------

TEST_F(ToolsTest, ZoomToolStepsByHalvesAndThirdsAndFits)
{
    Command(ID_TOOL_ZOOM);
    ASSERT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CZoomMt)));
    struct Case {
        const char* what;
        UINT flags;
        int startPercent, expectedPercent;
    };
    // The steps are taken in whole percent and cut off: 25 times 3 / 2 is 37.5 and becomes 37, and
    // 25 times 2 / 3 is 16.67 and becomes 16.
    const Case cases[] = {
        { "a click zooms in by half again", 0, 100, 150 },
        { "a Shift-click zooms out to two thirds", MK_SHIFT, 150, 100 },
        { "integer percent: 25 to 37", 0, 25, 37 },
        { "integer percent: 25 to 16", MK_SHIFT, 25, 16 },
    };
    for (const Case& c : cases) {
        // The pointer is chosen first so that it is the tool to go back to after the zoom, which
        // the last check in this loop expects.
        Command(ID_TOOL_POINTER);
        Command(ID_TOOL_ZOOM);
        SetKey(VK_SHIFT, false);
        view->SetZoom(c.startPercent / 100.0);
        if (c.flags & MK_SHIFT)
            SetKey(VK_SHIFT, true);
        const CPoint at(400, 300);
        Post(WM_LBUTTONDOWN, c.flags | MK_LBUTTON, at);
        Post(WM_LBUTTONUP, c.flags, at);
        Pump();
        SetKey(VK_SHIFT, false);
        EXPECT_NEAR(view->GetZoom() * 100.0, c.expectedPercent, 1e-6) << c.what;
        // "Next" follows every zoom: the tool chosen before the zoom tool.
        EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CSelectMt))) << c.what;
    }

    // A dragged rectangle fills the window: a quarter of the view's width
    // zooms in about four times.
    Command(ID_TOOL_ZOOM);
    view->SetZoom(1.0);
    const CRect area = view->GetViewArea();
    // Starting an eighth of the area up and left of the centre and dragging a quarter puts the
    // rectangle in the middle. A quarter of the width filling the window is a zoom of 4; the
    // tolerance allows for whole pixels.
    const CPoint from = area.CenterPoint() - CSize(area.Width() / 8, area.Height() / 8);
    DragWindow(from, from + CSize(area.Width() / 4, area.Height() / 4));
    EXPECT_NEAR(view->GetZoom(), 4.0, 0.1);

    // A double click fits the page.
    Command(ID_TOOL_ZOOM);
    view->SetZoom(3.0);
    view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(400, 300));
    // The page's bounds are taken into window pixels at the new zoom. They must fit inside the
    // view and fill more than three quarters of it in at least one direction, since the page's
    // shape decides which side meets the limit first.
    CRect page = doc->GetSpread(0)->GetBounds();
    view->GetSpreadToDeviceTransform(0).ApplyToMaxRect(page);
    EXPECT_LE(page.Width(), area.Width());
    EXPECT_LE(page.Height(), area.Height());
    EXPECT_TRUE(page.Width() > area.Width() * 3 / 4 || page.Height() > area.Height() * 3 / 4);
}

TEST_F(ToolsTest, PanToolDragMovesTheDrawingWithThePointer)
{
    // Zoomed in, the page is larger than the window, which leaves room to scroll in both
    // directions.
    view->SetZoom(4.0);
    Command(ID_TOOL_PAN);
    ASSERT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CPanMt)));
    const CPoint probe(360000, 270000);
    const CPoint before = Window(probe);
    DragWindow(CPoint(400, 300), CPoint(340, 260));
    const CPoint after = Window(probe);
    // A fixed spot of the drawing has to shift by exactly the drag, 60 pixels left and 40 up, with
    // no tolerance.
    EXPECT_EQ(after - before, CSize(-60, -40));
}

TEST_F(ToolsTest, EachNudgeIsOneStepToUndoAndRedo)
{
    auto object = Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    view->SelectObject(object.Get(), 0, true);
    const CRect start = Bounds(object.Get());
    for (int i = 0; i < 3; ++i) {
        view->SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
        // The release after each press closes that nudge, so three steps go on the stack and not
        // one sum of 2250.
        view->SendMessage(WM_KEYUP, VK_RIGHT, 0xC0000001);
    }
    EXPECT_EQ(Bounds(object.Get()).left, start.left + 3 * 750);
    for (int i = 0; i < 3; ++i)
        view->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(Bounds(object.Get()), start);
    view->OnCmdMsg(ID_EDIT_REDO, CN_COMMAND, nullptr, nullptr);
    // One redo brings back 750 and not 2250, which shows that the three nudges were not joined
    // into one step.
    EXPECT_EQ(Bounds(object.Get()).left, start.left + 750);
}
