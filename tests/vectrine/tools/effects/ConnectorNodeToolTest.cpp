// The connector node tool: a segment or an inner node of the one selected
// connector is dragged, an end is dragged onto another connection point,
// Delete takes out an inner node. The first edit of a routed connector makes
// it custom, both steps undone together. The dimension-line tool's Align,
// Units and Precision boxes set the selected line's style or the defaults.
#include "../shapes/ShapeToolsFixture.h"

#include "Vectrine/EditToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "Vectrine/EffectToolsRes.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/Spread.h"
#include "model/objects/ConnectorMan.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorRouterManual.h"
#include "model/objects/dimensions/DimensionLineDo.h"
#include "model/objects/dimensions/DimensionRouter.h"
#include "model/objects/dimensions/DsBase.h"
#include "model/units/Measure.h"
#include "tools/effects/ConnectorMt.h"
#include "tools/effects/ConnectorNodeMt.h"
#include "tools/effects/DistanceDimensionLineMt.h"

#include <TestSupport/ArchiveBytes.h>

#include <memory>

using namespace ShapeToolsTest;

namespace {

// Drives the connector node tool, and the dimension tool's style boxes, through posted mouse and
// key messages, then reads the result from the document. A test places or draws a connector,
// passes it to NodeTool, which selects it and returns the active tool, and hovers over a handle
// before dragging it. The outcome is checked on the node list, on the undo count and text, and on
// Form strings taken before the edit and after Undo. Tool and view share the one document of the
// fixture, so tests that loop must undo what they drew.
class ConnectorNodeToolTest : public ShapeToolsFixture
{
protected:
    // Two equal strings mean that the spread's stored record is byte for byte the same, so a
    // comparison after Undo covers nodes, router and glued ends alike. State that is not
    // serialised, such as the selected node, is outside the comparison.
    std::string Form() const
    {
        return TestSupport::Hex(TestSupport::StoreArchive([&](CArchive& ar) { doc->GetSpread(0)->Serialize(ar); }));
    }

    // A custom connector through the nodes, its ends free.
    Kernel::CPtr<CConnectorDo> PlaceCustom(std::initializer_list<CPoint> nodes)
    {
        // The list must hold at least one node, since the first and last entries become the end
        // points. A list of three gives ends 0 and 2 and one inner node.
        Kernel::CPtr<CConnectorDo> connector = new CConnectorDo;
        Q2DArrayPoint points;
        for (const CPoint& node : nodes)
            points.Add(node);
        std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(CConnectorRouter::KindManual, connector.Get()));
        router->SetDocument(doc.get());
        connector->SetRouter(router.get(), false);
        connector->SetEndPoint(0, points[0]);
        connector->SetEndPoint(1, points[points.GetSize() - 1]);
        // The nodes are set on the router the connector reports after SetRouter, not on the local
        // one, which the unique_ptr deletes on return.
        static_cast<CConnectorRouterManual*>(connector->GetRouter())->SetNodes(points);
        doc->GetSpread(0)->AddObject(connector.Get());
        return connector;
    }

    // A connector drawn by the connector tool between two objects.
    CConnectorDo* DrawConnector(UINT kind, const CBaseDo* pFrom, const CBaseDo* pTo)
    {
        // The general tool command comes first, then the kind. The result is the first connector
        // found in the current layer, so one left from an earlier call would be returned in place
        // of the new one.
        Command(ID_TOOL_CONNECTOR);
        Command(kind);
        CPoint from, to;
        if (!ConPointOf(pFrom, from) || !ConPointOf(pTo, to))
            return nullptr;
        // The hover is handled before the press, so the tool has seen the pointer over the
        // connection point when the drag starts.
        Post(WM_MOUSEMOVE, 0, Window(from));
        Pump();
        Drag(from, to);
        for (int i = 0; i < ObjectCount(); ++i)
            if (auto* pConnector = dynamic_cast<CConnectorDo*>(doc->GetSpread(0)->GetCurrentLayer()->GetItem(i)))
                return pConnector;
        return nullptr;
    }

    // Passes over the first skip entries of the object. The && lets the countdown run on matching
    // entries alone: with skip = 1 the first match compares 1 with 0 and fails, the second
    // compares 0 with 0 and is taken. When it returns false, point is left as it was.
    bool ConPointOf(const CBaseDo* pObject, CPoint& point, int skip = 0) const
    {
        CConnectorMan& man = doc->GetConnectorMan();
        man.CollectConPoints(0, false);
        for (INT_PTR i = 0; i < man.GetConPoints().GetSize(); ++i)
            if (man.GetConPoints()[i].object == pObject && skip-- == 0) {
                point = man.GetConPoints()[i].point;
                return true;
            }
        return false;
    }

    // Going through the pointer tool gives each call the same start, whichever tool was active.
    // The object is selected before the node command is sent, and the result is null when the tool
    // then active is of another class, so callers assert it.
    CConnectorNodeMt* NodeTool(CBaseDo* pConnector)
    {
        Command(ID_TOOL_POINTER);
        view->SelectObject(pConnector, 0, true);
        Command(ID_TOOL_NODE);
        Pump();
        return dynamic_cast<CConnectorNodeMt*>(Tool());
    }

    // Returned by value, so a list fetched before an edit stays a snapshot; call again to see the
    // new route. Dimension lines are accepted too, being connectors.
    static Q2DArrayPoint Nodes(const CConnectorDo& connector)
    {
        Q2DArrayPoint points;
        connector.GetRouter()->GetNodeHandles(points, nullptr);
        return points;
    }

    void PressKey(UINT key)
    {
        // The low bits of lParam are a repeat count of 1. On the key-up, the two top bits mark the
        // key as previously down and now being released, as Windows sends it.
        view->PostMessage(WM_KEYDOWN, key, 0x00000001);
        view->PostMessage(WM_KEYUP, key, 0xC0000001);
        Pump();
    }
};

} // namespace

// Both functions are static and work on bare points, so the tables need neither a document object
// nor an active tool.
TEST_F(ConnectorNodeToolTest, DragAxesAndRightAngleSnaps)
{
    struct Axis {
        CPoint a, b;
        int axis;
    };
    // The larger extent decides, whatever its sign: (100, -60) compares 60 with 100 and gives 1,
    // (10, 100) gives 2. Equal extents fall to 1, and the upright row has no width at all, so a
    // plain slope could not be computed for it.
    const Axis axes[] = {
        { { 0, 0 }, { 100, 0 }, 1 },    // flat
        { { 0, 0 }, { 100, 100 }, 1 },  // as wide as high: |q| = 1
        { { 0, 0 }, { 100, -60 }, 1 },  // wider
        { { 0, 0 }, { 10, 100 }, 2 },   // steep
        { { 5, 0 }, { 5, 100 }, 2 },    // upright
    };
    for (const Axis& c : axes)
        EXPECT_EQ(CConnectorNodeMt::ChooseDragAxis(c.a, c.b), c.axis) << c.b.x << "," << c.b.y;

    struct Snap {
        CPoint previous, next, pointer, snapped;
    };
    // The candidates are (previous.x, next.y) and (next.x, previous.y). For the pointer (10, 40)
    // they are (0, 50) and (100, 0), at squared distances 200 and 9700, so the first wins. When
    // the neighbours share an x or y, both corners fall on the neighbours themselves, and the
    // midpoint is used wherever the pointer is.
    const Snap snaps[] = {
        { { 0, 0 }, { 100, 50 }, { 10, 40 }, { 0, 50 } },
        { { 0, 0 }, { 100, 50 }, { 90, 10 }, { 100, 0 } },
        { { 0, 0 }, { 100, 100 }, { 50, 50 }, { 0, 100 } },  // a tie takes (p.x, n.y)
        { { 0, 0 }, { 0, 100 }, { 70, 20 }, { 0, 50 } },     // lined up: the middle
        { { 0, 40 }, { 100, 40 }, { 70, 20 }, { 50, 40 } },
    };
    for (const Snap& c : snaps)
        EXPECT_EQ(CConnectorNodeMt::SnapToRightAngle(c.previous, c.next, c.pointer), c.snapped)
            << c.pointer.x << "," << c.pointer.y;
}

TEST_F(ConnectorNodeToolTest, TheFirstEditOfARoutedConnectorMakesItCustomInOneStep)
{
    auto first = ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    auto second = ViewTest::Place(*doc, 0, CRect(360000, 288000, 504000, 432000));
    // Each round ends with the connector undone, so DrawConnector finds the new one in the next
    // round and not a leftover.
    for (UINT kind : { ID_TOOL_AUTO_CONNECTOR, ID_TOOL_RIGHT_ANGLE_CONNECTOR, ID_TOOL_DIRECT_CONNECTOR }) {
        CConnectorDo* pConnector = DrawConnector(kind, first.Get(), second.Get());
        ASSERT_NE(pConnector, nullptr) << kind;
        CConnectorNodeMt* pTool = NodeTool(pConnector);
        ASSERT_NE(pTool, nullptr) << kind;
        ASSERT_FALSE(pConnector->GetRouter()->HasEditableNodes()) << kind;
        const std::string before = Form();
        const int steps = UndoCount();

        // The middle segment handle, dragged.
        Q2DArrayPoint handles;
        pConnector->GetRouter()->GetSegmentHandles(handles);
        ASSERT_GT(handles.GetSize(), 0) << kind;
        // Integer division picks the handle: index 1 of three, index 0 when there is just one.
        const CPoint handle = handles[handles.GetSize() / 2];
        Post(WM_MOUSEMOVE, 0, Window(handle));
        Pump();
        EXPECT_EQ(pTool->GetHitCode(), CConnectorNodeMt::HitSegmentHandle) << kind;
        // The offset has both an x and a y part, so the segment moves whichever axis its drag is
        // limited to.
        Drag(handle, handle + CSize(40000, 40000));
        EXPECT_NE(dynamic_cast<CConnectorRouterManual*>(pConnector->GetRouter()), nullptr) << kind;
        EXPECT_EQ(pConnector->GetConnectedObject(0), first.Get()) << kind;
        EXPECT_EQ(pConnector->GetConnectedObject(1), second.Get()) << kind;
        EXPECT_EQ(UndoCount(), steps + 1) << kind << ": Change Router and Change Route are one step";

        // A single Undo must bring back both the old router and the old route. The router is then
        // fetched again through the connector, because the edit exchanged the object behind it.
        doc->GetCmdStack().Undo();
        EXPECT_EQ(Form(), before) << kind;
        EXPECT_FALSE(pConnector->GetRouter()->HasEditableNodes()) << kind;
        doc->GetCmdStack().Undo();  // the connector's creation
    }
}

TEST_F(ConnectorNodeToolTest, AnEndSegmentBendsNextToTheEndAndDeleteKeepsTheEnds)
{
    auto connector = PlaceCustom({ CPoint(72000, 72000), CPoint(288000, 72000), CPoint(288000, 288000) });
    CConnectorNodeMt* pTool = NodeTool(connector.Get());
    ASSERT_NE(pTool, nullptr);
    const std::string before = Form();
    const int steps = UndoCount();

    // The first segment is flat: it moves only vertically, and the route
    // gains a copy of the start node so that the start stays put.
    const CPoint middle(180000, 72000);
    Post(WM_MOUSEMOVE, 0, Window(middle));
    Pump();
    // Of the offset (30000, 50000) only the y part counts, so the segment goes to 72000 + 50000 =
    // 122000. The route becomes (72000, 72000), (72000, 122000), (288000, 122000), (288000,
    // 288000). The tolerance of 2000 on the dragged y absorbs the rounding to window pixels; the x
    // of node 1 is copied from the start and must match exactly.
    Drag(middle, middle + CSize(30000, 50000));
    EXPECT_EQ(pTool->GetDragAxis(), 1);
    Q2DArrayPoint nodes = Nodes(*connector);
    ASSERT_EQ(nodes.GetSize(), 4);
    EXPECT_EQ(nodes[0], CPoint(72000, 72000));
    EXPECT_EQ(connector->GetEndPoint(0), CPoint(72000, 72000));
    EXPECT_NEAR(nodes[1].y, 122000, 2000);
    EXPECT_EQ(nodes[1].x, 72000);
    EXPECT_NEAR(nodes[2].y, 122000, 2000);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(UndoText(), L"Change Route");
    const std::string bent = Form();

    // Delete with the first node selected does nothing.
    pTool->SetSelectedNode(0);
    PressKey(VK_DELETE);
    EXPECT_EQ(Nodes(*connector).GetSize(), 4);
    EXPECT_EQ(Form(), bent);
    EXPECT_EQ(UndoCount(), steps + 1);
    // Index 3 is the last of the four nodes, the other end that Delete has to leave alone.
    pTool->SetSelectedNode(3);
    PressKey(VK_DELETE);
    EXPECT_EQ(Nodes(*connector).GetSize(), 4);

    // An inner node goes, as one step.
    pTool->SetSelectedNode(2);
    PressKey(VK_DELETE);
    EXPECT_EQ(Nodes(*connector).GetSize(), 3);
    EXPECT_EQ(UndoCount(), steps + 2);
    // The steps come back in reverse order: the first Undo restores the deleted node, the second
    // the straight first segment.
    doc->GetCmdStack().Undo();
    EXPECT_EQ(Form(), bent);
    doc->GetCmdStack().Undo();
    EXPECT_EQ(Form(), before);
}

TEST_F(ConnectorNodeToolTest, CtrlSnapsAnInnerNodeAndAnEndIsGluedElsewhere)
{
    auto target = ViewTest::Place(*doc, 0, CRect(432000, 360000, 504000, 432000));
    auto connector = PlaceCustom({ CPoint(72000, 72000), CPoint(200000, 100000), CPoint(288000, 288000) });
    CConnectorNodeMt* pTool = NodeTool(connector.Get());
    ASSERT_NE(pTool, nullptr);
    const std::string before = Form();

    // Ctrl: the corner between the neighbours nearer the pointer.
    Post(WM_MOUSEMOVE, 0, Window(CPoint(200000, 100000)));
    Pump();
    EXPECT_EQ(pTool->GetHitCode(), CConnectorNodeMt::HitNode);
    // Ctrl is set both as key state and as the message flag, so the drag looks the same to code
    // that reads either. It is released afterwards, or the later end drag would run with Ctrl
    // down.
    SetKey(VK_CONTROL, true);
    Drag(CPoint(200000, 100000), CPoint(100000, 250000), MK_CONTROL);
    SetKey(VK_CONTROL, false);
    // The pointer (100000, 250000) is 28000 and 38000 away from (72000, 288000), but 188000 and
    // 178000 from the other corner (288000, 72000). The match is exact because the corner is built
    // from the neighbours' coordinates, not from the pointer.
    EXPECT_EQ(Nodes(*connector)[1], CPoint(72000, 288000));
    doc->GetCmdStack().Undo();
    EXPECT_EQ(Form(), before);

    // The last node onto the other object's connection point.
    // A point of its own, not the object as a whole.
    CPoint point;
    ASSERT_TRUE(ConPointOf(target.Get(), point, 1));
    Post(WM_MOUSEMOVE, 0, Window(CPoint(288000, 288000)));
    Pump();
    Drag(CPoint(288000, 288000), point);
    EXPECT_EQ(connector->GetConnectedObject(1), target.Get());
    // The end takes the connection point's own coordinates, so no pixel tolerance is needed here.
    EXPECT_EQ(connector->GetEndPoint(1), point);
    EXPECT_EQ(UndoText(), L"Change Connection");
    doc->GetCmdStack().Undo();
    EXPECT_EQ(connector->GetConnectedObject(1), nullptr);
    EXPECT_EQ(Form(), before);
}

TEST_F(ConnectorNodeToolTest, TheDimensionStyleBoxesSetTheSelectedLineOrTheDefaults)
{
    Command(ID_TOOL_DIMENSION);
    Command(ID_TOOL_HORIZONTAL_DIMENSION);
    auto* pTool = dynamic_cast<CDistanceDimensionLineMt*>(Tool());
    ASSERT_NE(pTool, nullptr);
    CComboBox align, units, precision;
    for (auto [box, id] : { std::pair(&align, ID_DIMENSION_ALIGN), std::pair(&units, ID_DIMENSION_UNITS),
                            std::pair(&precision, ID_DIMENSION_PRECISION) })
        ASSERT_TRUE(box->Create(WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 150, 200), frame, id));

    // The boxes as the update handlers fill them.
    pTool->UpdateStyleBox(ID_DIMENSION_ALIGN, align, nullptr);
    pTool->UpdateStyleBox(ID_DIMENSION_UNITS, units, nullptr);
    pTool->UpdateStyleBox(ID_DIMENSION_PRECISION, precision, nullptr);
    EXPECT_EQ(align.GetCount(), 3);
    EXPECT_EQ(precision.GetCount(), 9);
    CString text;
    // The list index is the precision itself: entry 3 shows three decimals, and choosing index 4
    // further down yields GetPrecision() 4.
    precision.GetLBText(3, text);
    EXPECT_EQ(text, L"3 - 0.000");
    units.GetLBText(0, text);
    EXPECT_EQ(text, L"Ruler Units");
    const int linearUnits = units.GetCount();
    EXPECT_EQ(align.GetCurSel(), 0);
    EXPECT_EQ(precision.GetCurSel(), 2);

    // Nothing selected: the defaults the next line takes.
    precision.SetCurSel(4);
    // With nothing selected the choice goes to the defaults and adds no undo step. An empty
    // choice, -1, is handed back as it is.
    EXPECT_EQ(pTool->OnStyleBoxChanged(ID_DIMENSION_PRECISION, precision), 4);
    EXPECT_EQ(doc->GetObjectDefaults().GetDimensionStyle(1).GetPrecision(), 4);
    EXPECT_EQ(UndoCount(), 0);
    precision.SetCurSel(-1);
    EXPECT_EQ(pTool->OnStyleBoxChanged(ID_DIMENSION_PRECISION, precision), -1);

    // A line drawn now has that precision; with it selected the box changes
    // only it, as one step.
    const CPoint a = Window(CPoint(144000, 144000)), b = Window(CPoint(360000, 288000));
    DragWindow(a, b);
    ClickWindow(Window(CPoint(250000, 100000)));
    ASSERT_EQ(ObjectCount(), 1);
    auto* pLine = dynamic_cast<CDimensionLineDo*>(doc->GetSpread(0)->GetCurrentLayer()->GetItem(0));
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->GetStyle().GetPrecision(), 4);
    view->SelectObject(pLine, 0, true);
    const std::string before = Form();
    const int steps = UndoCount();
    // Index 2 puts the text below the selected line, while the defaults keep the text above: a
    // selected line takes the change in their place.
    align.SetCurSel(2);
    pTool->OnStyleBoxChanged(ID_DIMENSION_ALIGN, align);
    EXPECT_EQ(pLine->GetStyle().GetTextPosition(), CDsBase::TextBelow);
    EXPECT_EQ(doc->GetObjectDefaults().GetDimensionStyle(1).GetTextPosition(), CDsBase::TextAbove);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(UndoText(), L"Dimension Style");
    doc->GetCmdStack().Undo();
    EXPECT_EQ(Form(), before);

    // The angular tool: Align off, the Units box refilled with angle units.
    Command(ID_TOOL_ANGULAR_DIMENSION);
    // Records what the update handler asks for instead of changing a real control. The same probe
    // serves both boxes: Align leaves it FALSE, so the TRUE expected after Units proves that
    // Enable(TRUE) was really called.
    struct Probe : CCmdUI {
        BOOL enabled { TRUE };
        void Enable(BOOL on) override { enabled = on; }
    } probe;
    // pTool is not fetched again after the command, so this relies on one tool object serving the
    // linear and the angular kinds.
    pTool->UpdateStyleBox(ID_DIMENSION_ALIGN, align, &probe);
    EXPECT_FALSE(probe.enabled);
    pTool->UpdateStyleBox(ID_DIMENSION_UNITS, units, &probe);
    EXPECT_TRUE(probe.enabled);
    // The box still held the linear units, so a count of 3 shows that the list was replaced, not
    // added to.
    EXPECT_EQ(units.GetCount(), 3);
    EXPECT_NE(units.GetCount(), linearUnits);
    units.GetLBText(0, text);
    EXPECT_EQ(text, GetUnitName(kUnitDegrees));
}

// A dimension line is edited by the node tool too: its text node follows a
// Ctrl-drag without snapping to a right angle, as one step.
TEST_F(ConnectorNodeToolTest, ADimensionLinesTextNodeIsDraggedWithoutSnapping)
{
    Command(ID_TOOL_DIMENSION);
    Command(ID_TOOL_HORIZONTAL_DIMENSION);
    DragWindow(Window(CPoint(144000, 144000)), Window(CPoint(360000, 288000)));
    ClickWindow(Window(CPoint(250000, 100000)));
    ASSERT_EQ(ObjectCount(), 1);
    auto* pLine = dynamic_cast<CDimensionLineDo*>(doc->GetSpread(0)->GetCurrentLayer()->GetItem(0));
    ASSERT_NE(pLine, nullptr);
    CConnectorNodeMt* pTool = NodeTool(pLine);
    ASSERT_NE(pTool, nullptr) << "the connector node tool edits dimension lines";
    const std::string before = Form();
    const int steps = UndoCount();

    Q2DArrayPoint nodes = Nodes(*pLine);
    ASSERT_EQ(nodes.GetSize(), 3);
    // Of the three nodes, the middle one carries the text; the outer two are the ends.
    const CPoint text = nodes[1];
    Post(WM_MOUSEMOVE, 0, Window(text));
    Pump();
    EXPECT_EQ(pTool->GetHitCode(), CConnectorNodeMt::HitNode);
    const CPoint to = text + CSize(30000, 50000);
    SetKey(VK_CONTROL, true);
    Drag(text, to, MK_CONTROL);
    SetKey(VK_CONTROL, false);
    const CPoint moved = Nodes(*pLine)[1];
    // A snapped node would land on a corner or midpoint given by its neighbours; staying within
    // 1500 of the pointer shows that the drag was free.
    EXPECT_NEAR(moved.x, to.x, 1500);
    EXPECT_NEAR(moved.y, to.y, 1500);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(UndoText(), L"Change Route");
    doc->GetCmdStack().Undo();
    EXPECT_EQ(Form(), before);
}

namespace {

// The editing tools' selection outline, reached from outside the tools.
struct OutlineProbe : CConnectorNodeMt {
    using CBaseMt::Add3dOutlines;
};

} // namespace

TEST_F(ConnectorNodeToolTest, ObjectsTurnedIn3dShowTheirOwnOutlineAndTheRestTheBox)
{
    auto turned = ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    auto plain = ViewTest::Place(*doc, 0, CRect(216000, 72000, 288000, 144000));
    turned->Set3dEffectsEnabled(true);
    turned->InvalidateCaches();
    ASSERT_TRUE(turned->Has3dEffects());

    Selection().SetObjects({ CBaseDoPtr(plain.Get()) }, 0);
    Q2DPolyPolyCurve outline;
    // Without a 3D object the call reports false and adds nothing, even though the box is asked
    // for.
    EXPECT_FALSE(OutlineProbe::Add3dOutlines(Selection(), outline, true));
    EXPECT_EQ(outline.GetSize(), 0);

    Selection().SetObjects({ CBaseDoPtr(turned.Get()), CBaseDoPtr(plain.Get()) }, 0);
    ASSERT_TRUE(OutlineProbe::Add3dOutlines(Selection(), outline, false));
    EXPECT_EQ(outline.GetSize(), 1);  // the turned object only
    // A fresh container, so the count of 2 comes from this call alone: the turned object's outline
    // at index 0, the box at index 1.
    Q2DPolyPolyCurve withBox;
    ASSERT_TRUE(OutlineProbe::Add3dOutlines(Selection(), withBox, true));
    ASSERT_EQ(withBox.GetSize(), 2);
    // The box is the whole selection's.
    EXPECT_EQ(withBox.GetAt(1)->GetBBox(), Selection().GetBox(false));
}
