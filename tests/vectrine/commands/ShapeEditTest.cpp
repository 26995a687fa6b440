// The shape-editing commands in the running program: contours, detached
// lines, curve nodes, connector routing, envelopes, perspective, curve text
// and blends. Commands reach the main frame as WM_COMMAND, dialogs are
// answered as a user would answer them, and after Undo the document's
// archive form is the form before the command byte for byte, after Redo the
// form after it.
#include "RunningProgram.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/EffectToolsRes.h"
#include "Vectrine/ShapeEditRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "app/MainFrame.h"
#include "app/VectrineApp.h"
#include "commands/targets/objects/CreateContourCt.h"
#include "commands/targets/objects/GroupCt.h"
#include "commands/targets/objects/LineAsObjectCt.h"
#include "model/settings/Preferences.h"
#include "dialogs/AnsweredDialog.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "dialogs/objects/BlendStepsDlg.h"
#include "model/commands/CmdEnvelope.h"
#include "model/commands/CmdPerspective.h"
#include "model/objects/GroupDo.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/containers/Rotate3dDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/objects/connectors/ConnectorRouterDogLeg.h"
#include "model/objects/PolyCurveDo.h"
#include "model/selection/NodeRefList.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"

#include <TestSupport/ArchiveBytes.h>

#include <Common/CmdGroup.h>
#include <Common/CmdStack.h>
#include <Q2DCurve.h>
#include <Q2DEnvelopeStyles.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolygon.h>
#include <QUI/FlyoutBar.h>
#include <QUI/ToolBar.h>
#include <QuarnGDI/colour/Colour.h>
#include <Story/Atts.h>
#include <Story/GlyphAtts.h>
#include <Story/Story.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/lines/LineStyleSolid.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Runs the shape-editing commands against one live document and checks the drawing they leave. A
// fixture builds connectors, texts and curves straight on the first spread, outside the undo
// stack, so that a recorded step comes from a command. The long table test takes its commands one
// by one through before, after, undo and redo; the later tests pin the arithmetic of contours, the
// state of menu items and the entries of flyouts. The steps keep one order: place, select objects,
// select nodes, answer the dialog, send the command. The application, its preferences and the
// envelope styles outlive a single test, so what a test changes there it also puts back.
CVectrineApp theApp;

namespace {

// The dialog of Create Contour answered with a choice and a side.
void AnswerContour(int choiceId, int sideId, const wchar_t* custom = nullptr)
{
    // The answer is only stored here and runs when the dialog opens during the command. It
    // therefore captures by value; of the custom text it keeps just the pointer, so the characters
    // must live that long, as a string literal does.
    CAnsweredDialog::SetAnswer(IDD_CREATE_CONTOUR, [=](CDialog& dialog) {
        // CheckRadioButton clears the buttons from the first id to the last and ticks the third
        // argument, so choiceId has to lie within that range of ids, and sideId within its own
        // range below.
        dialog.CheckRadioButton(IDC_CONTOUR_SMALL, IDC_CONTOUR_CUSTOM, choiceId);
        dialog.CheckRadioButton(IDC_CONTOUR_OUTSIDE, IDC_CONTOUR_INSIDE, sideId);
        // Without a custom text the percentage field stays as the dialog filled it.
        if (custom != nullptr)
            dialog.SetDlgItemTextW(IDC_CONTOUR_CUSTOM_PERCENT, custom);
        return IDOK;
    });
}

// Takes the corners once each and closes the ring itself. The closing point counts as a point of
// its own, so four corners come back from Points as five entries, the last equal to the first.
Q2DPolyPolygon Ring(std::initializer_list<CPoint> points)
{
    Q2DArrayPoint ring;
    for (const CPoint& p : points)
        ring.Add(p);
    ring.AddClose();
    return Q2DPolyPolygon(ring);
}

// Copies the points out, since the array filled by GetPolygon is local. The closing point is
// included, and loops that must not count the first corner twice stop one entry early.
std::vector<CPoint> Points(const Q2DPolyPolygon& rings, INT_PTR i)
{
    Q2DArrayPoint ring;
    rings.GetPolygon(i, ring);
    return std::vector<CPoint>(ring.GetData(), ring.GetData() + ring.GetSize());
}

} // namespace

// gtest finds a printer by the namespace of the printed type, so this stands in the global
// namespace beside CPoint. Inside the unnamed namespace above it would not be found and a failure
// would not show the coordinates in this form.
void PrintTo(const CPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

// The base class supplies an empty drawing with an empty undo stack; this class adds builders for
// the objects the shape commands need. The raw pointers its builders return are good only while
// the object stays in the drawing or the undo stack holds it, so tests fetch the object again with
// At after a command that replaces it.
class ShapeEdit : public RunningProgram
{
protected:
    // The base class empties the answers of these dialogs after each test, so an answer left
    // behind by an assertion that ended a test early does not reach the next one. A dialog newly
    // answered in this suite belongs in this list.
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_CREATE_CONTOUR, IDD_BLEND_STEPS }; }

    // A connector of the router kind between two points.
    CConnectorDo* PlaceConnector(int kind, const CPoint& from, const CPoint& to)
    {
        // The connector is built completely before it joins the spread: router, number of ends,
        // both points, then the route. Nothing here goes through a command, so the undo stack
        // stays empty.
        Kernel::CPtr<CConnectorDo> connector(new CConnectorDo);
        // The unique_ptr keeps ownership and destroys this router when the method returns.
        // SetRouter is handed only the bare pointer, so the connector cannot go on using this very
        // instance.
        const std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(kind, connector.Get()));
        connector->SetRouter(router.get(), false);
        connector->SetEndCount(2);
        connector->SetEndPoint(0, from);
        connector->SetEndPoint(1, to);
        // The route runs between the two ends, so this comes after both SetEndPoint calls.
        connector->Reroute(false);
        doc->GetSpread(0)->AddObject(connector.Get());
        // Asked for now for the reason given in the base class's PlaceCurve: a centre fixed later,
        // by selecting, would make the archive forms differ without any command.
        connector->GetRotationCentre();
        return connector.Get();
    }

    // Hides the base class's PlaceText, which takes words and a point. This one always sets the
    // same words, takes a rectangle instead of an origin, and does not apply the document's object
    // defaults.
    CArtTextDo* PlaceText(const CRect& bounds)
    {
        Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
        // The text gets the document's story root before its words, the same order the base class
        // keeps.
        text->SetDocumentRoot(&doc->GetStoryRoot());
        text->SetText(L"Along the way");
        text->SetBounds(bounds);
        doc->GetSpread(0)->AddObject(text.Get());
        text->GetRotationCentre();
        return text.Get();
    }

    // Prepares a state through a command and forgets the step, so that the
    // state is where the command under test starts.
    void Prepared(QCCmd* pCmd)
    {
        // The command is handed over as a bare pointer from new and is not deleted here. Commands
        // that wrap an object put a new one in its place in the layer, which is why callers select
        // At(0) afresh afterwards.
        doc->DoCmd(pCmd);
        PumpMessages(theApp);
        // Cleared only after the messages are pumped, so that a step caused by a pending message
        // is forgotten as well.
        doc->ClearCmdStack();
    }

    // Selects nodes of the selected objects, as the node tool does.
    void SelectNodes(std::initializer_list<NodeRef> refs)
    {
        // Writes into the selection's own node list, without a command or a message. The last
        // number of a reference is a point index that counts the handles too: the nodes of Wave
        // are 0, 3 and 6, not 0, 1 and 2. An empty list leaves no node selected.
        NodeRefList& nodes = doc->GetSelection().GetSelectedNodes();
        nodes.Clear();
        for (const NodeRef& ref : refs)
            nodes.Add(ref);
    }

    // An open curve of two cubics with seven points: 0, 3 and 6 lie on the curve, 1, 2, 4 and 5
    // are handles. The ends are sharp and node 3 is smooth, so that both corner kinds are there to
    // be changed.
    static Q2DCurve Wave()
    {
        Q2DCurve curve;
        curve.StartCurve(CPoint(0, 50000), Q2DNK_SHARP);
        curve.AddCubic(CPoint(20000, 0), CPoint(40000, 0), CPoint(60000, 50000), Q2DNK_SHARP, Q2DNK_SMOOTH, FALSE);
        // The handles on either side of node 3 are truly in line: from (40000, 0) to (60000,
        // 50000) and on to (80000, 100000) is a step of (20000, 50000) twice. The smooth mark thus
        // agrees with the geometry.
        curve.AddCubic(CPoint(80000, 100000), CPoint(100000, 100000), CPoint(120000, 50000), Q2DNK_SMOOTH,
                       Q2DNK_SHARP, FALSE);
        return curve;
    }

    // Needs a CPolyCurveDo with at least one curve, since the cast is used directly. The result
    // refers to the object's own curve, so it is read at once and not kept across a command.
    static const Q2DCurve& FirstCurve(CBaseDo* pObject)
    {
        return *dynamic_cast<CPolyCurveDo*>(pObject)->GetEditCurves()->GetAt(0);
    }
};

// --- every command over undo and redo -------------------------------------------------------

TEST_F(ShapeEdit, EachCommandUndoesAndRedoesToTheSameArchiveForm)
{
    // One row is one command with its own starting drawing. The two functions hold what differs
    // between rows, and the loop at the end of the test holds what they share.
    struct Case {
        const char* what;
        UINT command;
        // Places the objects, selects them and answers the dialogs.
        std::function<void()> prepare;
        // Runs after the command and before Undo, so it sees the changed drawing.
        std::function<void()> check;
        // Null skips the comparison of the undo description. An empty text is still compared: the
        // step must then have no description, and that a step exists shows when Undo brings the
        // old form back.
        const wchar_t* undoText;
    };
    // The row's functions capture these by reference: prepare fills them and check reads them
    // later, so both must be declared before the table and outlive the loop. A check may read only
    // what its own prepare has set.
    CBaseDo* pSource = nullptr;
    CRect textBounds;
    // The diagonal of this square is about 141421 units, which gives the expected contour
    // distances: 2% is 2828 and 6% is 8485.
    const CRect square(100000, 100000, 200000, 200000);
    const Case cases[] = {
        { "an outside contour goes directly behind its object", ID_TOOLS_CREATE_CONTOUR,
          [&] {
              // One object below and one above the source tell "directly behind" from "at the
              // bottom". The expected order is small square, contour, source, other square, so the
              // contour is At(1) and the source moves up to At(2).
              Place(CRect(0, 0, 20000, 20000));
              pSource = Place(square);
              Place(CRect(300000, 0, 320000, 20000));
              Select({ pSource });
              AnswerContour(IDC_CONTOUR_SMALL, IDC_CONTOUR_OUTSIDE);
          },
          [&] {
              ASSERT_EQ(Layer()->GetCount(), 4);
              EXPECT_EQ(At(2), pSource);
              const CRect box = At(1)->GetBoundsRect(0);
              // 2% of the diagonal: 2828.4 units all round, corners mitred.
              EXPECT_NEAR(box.left, 100000 - 2828, 2);
              EXPECT_NEAR(box.bottom, 200000 + 2828, 2);
              ASSERT_EQ(doc->GetSelection().GetCount(), 1);
              // The new contour becomes the selection in place of its source.
              EXPECT_EQ(doc->GetSelection().GetItem(0), At(1));
          },
          L"Contour" },
        { "an inside contour goes directly in front of its object", ID_TOOLS_CREATE_CONTOUR,
          [&] {
              // The source is at the bottom here and another object lies above it, so a contour
              // put at the very top would be At(2) instead of At(1).
              pSource = Place(square);
              Place(CRect(300000, 0, 320000, 20000));
              Select({ pSource });
              AnswerContour(IDC_CONTOUR_LARGE, IDC_CONTOUR_INSIDE);
          },
          [&] {
              ASSERT_EQ(Layer()->GetCount(), 3);
              EXPECT_EQ(At(0), pSource);
              const CRect box = At(1)->GetBoundsRect(0);
              // Large inside is 6% of the diagonal, 8485 units, and moves each edge inwards: the
              // left one to 108485, the right one to 191515.
              EXPECT_NEAR(box.left, 100000 + 8485, 2);
              EXPECT_NEAR(box.right, 200000 - 8485, 2);
          },
          L"Contour" },
        { "direct connectors become right-angle ones", ID_CONNECTOR_RIGHT_ANGLE,
          [&] {
              pSource = PlaceConnector(CConnectorRouter::KindStraight, CPoint(0, 0), CPoint(50000, 30000));
              CBaseDo* pOther = PlaceConnector(CConnectorRouter::KindStraight, CPoint(0, 60000), CPoint(50000, 90000));
              Select({ pSource, pOther });
          },
          [&] {
              // The connectors keep their places in the layer; only the router object they hold is
              // of another class.
              for (int i = 0; i < 2; ++i) {
                  auto* pConnector = dynamic_cast<CConnectorDo*>(At(i));
                  ASSERT_NE(pConnector, nullptr);
                  EXPECT_NE(dynamic_cast<CConnectorRouterDogLeg*>(pConnector->GetRouter()), nullptr);
              }
          },
          L"Change Router" },
        { "obstructive object is set on every object when some are not", ID_CONNECTOR_OBSTRUCTIVE,
          [&] {
              pSource = Place(square);
              CBaseDo* pOther = Place(CRect(0, 0, 20000, 20000));
              // The selection must be mixed. With both objects already connectable the command
              // would clear the flag instead, as the toggle test further down shows.
              pOther->SetCanConnect(false);
              Select({ pSource, pOther });
          },
          [&] {
              EXPECT_TRUE(At(0)->CanConnect());
              EXPECT_TRUE(At(1)->CanConnect());
          },
          L"" },
        { "deleting a node of a square leaves a triangle", ID_NODE_DELETE,
          [&] {
              pSource = Place(square);
              Select({ pSource });
              // A closed square has five on-curve points, since the closing point repeats the
              // first. Taking corner 1 away leaves four.
              SelectNodes({ { 0, 0, 1 } });
          },
          [&] {
              ASSERT_EQ(Layer()->GetCount(), 1);
              EXPECT_EQ(FirstCurve(At(0)).GetOnCurveCount(), 4) << "three corners and the closing point";
          },
          L"Edit Curve" },
        { "close curve", ID_NODE_CLOSE_CURVE,
          [&] {
              // No node is picked here: closing works from the selected open curve alone.
              pSource = PlaceCurve(Wave());
              Select({ pSource });
          },
          [&] { EXPECT_TRUE(FirstCurve(At(0)).IsClosed()); }, L"Edit Curve" },
        { "break a closed curve at a node", ID_NODE_BREAK_CURVE,
          [&] {
              pSource = Place(square);
              Select({ pSource });
              // Point 3 of a rectangle is its lower left corner, (100000, 200000), as the order
              // runs clockwise from the upper left.
              SelectNodes({ { 0, 0, 3 } });
          },
          [&] {
              const Q2DCurve& curve = FirstCurve(At(0));
              // Breaking a closed curve cuts nothing in two: it stays one object, opened at the
              // node, which becomes both its start and its end.
              EXPECT_FALSE(curve.IsClosed());
              EXPECT_EQ(curve.GetPoint(0), CPoint(100000, 200000)) << "node 3 starts it";
              EXPECT_EQ(curve.GetPoint(curve.GetPointCount() - 1), CPoint(100000, 200000)) << "and ends it";
          },
          L"Edit Curve" },
        { "break an open curve at an inner node", ID_NODE_BREAK_CURVE,
          [&] {
              pSource = PlaceCurve(Wave());
              Select({ pSource });
              // Node 3 is the one inner node of Wave, at (60000, 50000). An open curve broken
              // there falls into two objects, unlike the closed one in the row before.
              SelectNodes({ { 0, 0, 3 } });
          },
          [&] {
              ASSERT_EQ(Layer()->GetCount(), 2);
              const Q2DCurve& first = FirstCurve(At(0));
              const Q2DCurve& second = FirstCurve(At(1));
              EXPECT_EQ(first.GetPoint(first.GetPointCount() - 1), CPoint(60000, 50000));
              EXPECT_EQ(second.GetPoint(0), CPoint(60000, 50000)) << "both share the node";
              EXPECT_EQ(doc->GetSelection().GetCount(), 2);
          },
          L"Edit Curve" },
        { "straighten the segment after a node", ID_NODE_STRAIGHTEN,
          [&] {
              pSource = PlaceCurve(Wave());
              Select({ pSource });
              SelectNodes({ { 0, 0, 0 } });
          },
          [&] {
              const Q2DCurve& curve = FirstCurve(At(0));
              // The segment from node 0 loses its two handles, so seven points become five and the
              // old node 3 moves to index 1. The second cubic keeps its handles.
              EXPECT_EQ(curve.GetPointCount(), 5);
              EXPECT_TRUE(curve.IsOnCurve(1));
          },
          L"Edit Curve" },
        { "smooth corners", ID_NODE_SMOOTH,
          [&] {
              pSource = PlaceCurve(Wave());
              Select({ pSource });
              // The two sharp ends are taken, not node 3: that one is smooth already, and a
              // command that changes nothing fails the comparison of the forms in the loop.
              SelectNodes({ { 0, 0, 0 }, { 0, 0, 6 } });
          },
          [&] {
              // Across these rows the answers stand for the corner kinds: 1 sharp, 2 smooth, 3
              // symmetric, 4 smart.
              EXPECT_EQ(FirstCurve(At(0)).GetPointMoveType(0), 2);
              EXPECT_EQ(FirstCurve(At(0)).GetPointMoveType(6), 2);
          },
          L"Edit Curve" },
        { "sharp corner", ID_NODE_SHARP,
          [&] {
              Select({ PlaceCurve(Wave()) });
              SelectNodes({ { 0, 0, 3 } });
          },
          [&] { EXPECT_EQ(FirstCurve(At(0)).GetPointMoveType(3), 1); }, L"Edit Curve" },
        { "symmetric corner", ID_NODE_SYMMETRIC,
          [&] {
              Select({ PlaceCurve(Wave()) });
              SelectNodes({ { 0, 0, 3 } });
          },
          [&] { EXPECT_EQ(FirstCurve(At(0)).GetPointMoveType(3), 3); }, L"Edit Curve" },
        { "smart corner", ID_NODE_SMART,
          [&] {
              Select({ PlaceCurve(Wave()) });
              SelectNodes({ { 0, 0, 3 } });
          },
          [&] { EXPECT_EQ(FirstCurve(At(0)).GetPointMoveType(3), 4); }, L"Edit Curve" },
        { "detach line makes a frame of the line and takes the line off", ID_DETACH_LINE,
          [&] {
              pSource = Place(square);
              pSource->SetLineStyle(QuarnGDI::CLineStyleSolid(2000), static_cast<unsigned long>(-1));
              Select({ pSource });
          },
          [&] {
              ASSERT_EQ(Layer()->GetCount(), 2);
              // An object without a line may hold no style at all or one that reports none; both
              // count.
              EXPECT_TRUE(At(0)->GetLineStyle() == nullptr || At(0)->GetLineStyle()->IsNone());
              auto* pFrame = dynamic_cast<CPolyCurveDo*>(At(1));
              ASSERT_NE(pFrame, nullptr);
              EXPECT_TRUE(pFrame->GetLineStyle() == nullptr || pFrame->GetLineStyle()->IsNone());
              const CRect box = pFrame->GetBoundsRect(0);
              // The line is 2000 wide and centred on the edge, so half of it lies outside: 100000
              // - 1000 = 99000 on the left and 200000 + 1000 = 201000 on the right.
              EXPECT_NEAR(box.left, 99000, 2);
              EXPECT_NEAR(box.right, 201000, 2);
              EXPECT_EQ(pFrame->GetCurveCount(), 2) << "the outer and the inner edge of the frame";
              ASSERT_EQ(doc->GetSelection().GetCount(), 1);
              EXPECT_EQ(doc->GetSelection().GetItem(0), pFrame);
          },
          L"Line as new object" },
        { "an envelope preset wraps the object", ID_ENVELOPE_PRESET_FIRST + 2,
          [&] {
              pSource = Place(square);
              Select({ pSource });
          },
          [&] {
              ASSERT_EQ(Layer()->GetCount(), 1);
              EXPECT_NE(dynamic_cast<CEnvelopeDo*>(At(0)), nullptr);
          },
          nullptr },
        { "a preset on an envelope changes its shape instead of nesting", ID_ENVELOPE_PRESET_FIRST + 4,
          [&] {
              Select({ Place(square) });
              // Puts the object into an envelope first and forgets the step, so that the row's
              // command meets an existing envelope and its Undo leads back to that envelope, not
              // to the bare square.
              Prepared(new CCmdEnvelope(CCmdEnvelope::Apply, 3));
              // The envelope has taken the square's place in the layer, so it is the object to
              // select now.
              Select({ At(0) });
          },
          [&] {
              ASSERT_EQ(Layer()->GetCount(), 1);
              auto* pEnvelope = dynamic_cast<CEnvelopeDo*>(At(0));
              ASSERT_NE(pEnvelope, nullptr);
              // The envelope must still hold the plain object directly. A nested result would also
              // have one member, so the class of that member is checked next.
              ASSERT_EQ(pEnvelope->GetContainer()->GetCount(), 1);
              EXPECT_EQ(dynamic_cast<CEnvelopeDo*>(pEnvelope->GetContainer()->GetAt(0)), nullptr);
          },
          nullptr },
        { "apply envelope wraps the selection", ID_ENVELOPE_APPLY,
          [&] { Select({ Place(square), Place(CRect(0, 0, 20000, 20000)) }); },
          [&] {
              ASSERT_EQ(Layer()->GetCount(), 1);
              auto* pEnvelope = dynamic_cast<CEnvelopeDo*>(At(0));
              ASSERT_NE(pEnvelope, nullptr);
              // Both objects go into one common envelope, not into one each, which also explains
              // the single object left in the layer.
              EXPECT_EQ(pEnvelope->GetContainer()->GetCount(), 2);
          },
          nullptr },
        { "remove envelope", ID_ENVELOPE_REMOVE,
          [&] {
              Select({ Place(square) });
              Prepared(new CCmdEnvelope(CCmdEnvelope::Apply, 3));
              Select({ At(0) });
          },
          [&] { EXPECT_NE(dynamic_cast<CPolyCurveDo*>(At(0)), nullptr); }, nullptr },
        { "a perspective preset", ID_PERSPECTIVE_PRESET_FIRST + 2,
          [&] { Select({ Place(square) }); },
          [&] { EXPECT_NE(dynamic_cast<CRotate3dDo*>(At(0)), nullptr); }, nullptr },
        { "the first perspective item removes the perspective", ID_PERSPECTIVE_PRESET_FIRST,
          [&] {
              Select({ Place(square) });
              Prepared(new CCmdPerspective(1, 2));
              Select({ At(0) });
          },
          [&] { EXPECT_NE(dynamic_cast<CPolyCurveDo*>(At(0)), nullptr); }, nullptr },
        { "a curve-text preset puts the text on a path", ID_CURVE_TEXT_PRESET_FIRST + 2,
          [&] {
              pSource = PlaceText(CRect(10000, 10000, 90000, 30000));
              // Measured before the command, since the check needs the place of the straight text
              // after it has been put on its path.
              textBounds = pSource->GetBoundsRect(0);
              Select({ pSource });
          },
          [&] {
              ASSERT_EQ(Layer()->GetCount(), 1);
              auto* pOnCurve = dynamic_cast<CCurveTextDo*>(At(0));
              ASSERT_NE(pOnCurve, nullptr);
              // The third menu item, first + 2, leads to path 1: item and path numbers are one
              // apart here.
              EXPECT_EQ(pOnCurve->GetPreset(), 1);
              EXPECT_TRUE(pOnCurve->IsPathHidden());
              // The path grows to the whole text, centred where the text was.
              const CRect bounds = pOnCurve->GetBoundsRect(0);
              EXPECT_GT(bounds.Width(), textBounds.Width() / 2);
              EXPECT_NEAR(bounds.CenterPoint().x, textBounds.CenterPoint().x, 2);
              EXPECT_NEAR(bounds.CenterPoint().y, textBounds.CenterPoint().y, 2);
          },
          L"Curve Text" },
        { "fit text to a drawn curve", ID_CURVE_TEXT_FIT,
          [&] {
              // The text and the drawn curve are selected together and merge into one object, so
              // the layer goes from two objects to one.
              CBaseDo* pText = PlaceText(CRect(10000, 10000, 90000, 30000));
              Q2DCurve arc;
              arc.StartCurve(CPoint(0, 100000));
              arc.AddCubic(CPoint(30000, 40000), CPoint(70000, 40000), CPoint(100000, 100000), Q2DNK_SMOOTH,
                           Q2DNK_SMOOTH, FALSE);
              Select({ pText, PlaceCurve(arc) });
          },
          [&] {
              ASSERT_EQ(Layer()->GetCount(), 1);
              auto* pOnCurve = dynamic_cast<CCurveTextDo*>(At(0));
              ASSERT_NE(pOnCurve, nullptr);
              EXPECT_FALSE(pOnCurve->IsPathHidden()) << "a drawn path stays visible";
          },
          L"Curve Text" },
        { "straighten text gives back the text and its drawn curve", ID_CURVE_TEXT_STRAIGHTEN,
          [&] {
              CBaseDo* pText = PlaceText(CRect(10000, 10000, 90000, 30000));
              Q2DCurve arc;
              arc.StartCurve(CPoint(0, 100000));
              arc.AddLine(CPoint(100000, 100000));
              Select({ pText, PlaceCurve(arc) });
              // The starting state comes from the fitting command itself. Its step is then
              // cleared, so that one Undo in the loop takes back only the straightening.
              Command(ID_CURVE_TEXT_FIT);
              doc->ClearCmdStack();
              Select({ At(0) });
          },
          [&] {
              // A drawn path was the user's own object, so it returns beside the text, with the
              // text below the curve. A preset path is not given back, as a later test shows.
              ASSERT_EQ(Layer()->GetCount(), 2);
              EXPECT_NE(dynamic_cast<CArtTextDo*>(At(0)), nullptr);
              EXPECT_NE(dynamic_cast<CPolyCurveDo*>(At(1)), nullptr);
          },
          L"Uncurve Text" },
        { "blend keeps both ends as the first and last members", ID_ARRANGE_BLEND,
          [&] {
              Select({ Place(CRect(0, 0, 20000, 20000)), Place(CRect(100000, 0, 140000, 60000)) });
              CAnsweredDialog::SetAnswer(IDD_BLEND_STEPS, [](CDialog& dialog) {
                  dialog.SetDlgItemTextW(IDC_BLEND_STEPS, L"3");
                  return IDOK;
              });
          },
          [&] {
              ASSERT_EQ(Layer()->GetCount(), 1);
              CDoContainer* pMembers = At(0)->GetContainer();
              ASSERT_NE(pMembers, nullptr);
              // Only the two ends are pinned, so the row does not depend on how the steps in
              // between are stored.
              ASSERT_GE(pMembers->GetCount(), 2);
              const CRect first = pMembers->GetAt(0)->GetBoundsRect(0);
              EXPECT_EQ(first, CRect(0, 0, 20000, 20000));
              EXPECT_EQ(pMembers->GetAt(pMembers->GetCount() - 1)->GetBoundsRect(0), CRect(100000, 0, 140000, 60000));
          },
          L"Blend" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // gtest calls SetUp once for a test, but each row needs its own empty drawing, selection
        // and undo stack, so the loop calls it again. Without it, At(0) and the layer counts would
        // include objects of the rows before.
        SetUp();
        c.prepare();
        // Taken after prepare and before the command: this is the form Undo must restore. Anything
        // placed after this line would be taken for an effect of the command.
        const std::string before = ArchiveForm();
        Command(c.command);
        // Both answers go at once, whichever of them the row used, so that none is left for the
        // following rows.
        CAnsweredDialog::SetAnswer(IDD_CREATE_CONTOUR, {});
        CAnsweredDialog::SetAnswer(IDD_BLEND_STEPS, {});
        const std::string after = ArchiveForm();
        // Without this a command that did nothing would pass, since the forms before, after,
        // undone and redone would be equal.
        EXPECT_NE(after, before) << "the command changed nothing";
        // An ASSERT inside check leaves only that function, so Undo and Redo are still tried for
        // the row and the loop goes on.
        c.check();
        if (c.undoText != nullptr) {
            EXPECT_EQ(UndoText(), CString(c.undoText));
        }
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "undo";
        // Redo must rebuild the same bytes, not just a drawing that looks alike. That includes
        // whatever the command stored in its new objects.
        Command(ID_EDIT_REDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), after)) << "redo";
    }
}

// --- Create Contour ---------------------------------------------------------------------------

TEST_F(ShapeEdit, ContourDistancesFollowTheObjectsDiagonalAndNeverFallBelowOneHundred)
{
    // The choices are 0 small, 1 medium, 2 large and 3 custom; the custom percentage matters in
    // the rows with choice 3.
    struct Case {
        CRect box;
        int choice;
        bool inside;
        int custom;
        double distance;
    };
    // The boxes make the diagonal easy to follow: 100000 square gives 141421, 300 x 400 gives 500
    // and 30000 x 40000 gives 50000, of which 12% is 6000. The same choice means different shares
    // on the two sides: medium is 5% outside but 4% inside.
    const Case cases[] = {
        { CRect(0, 0, 100000, 100000), 0, false, 0, 2828.4 },  // Small outside: 2%
        { CRect(0, 0, 100000, 100000), 2, true, 0, 8485.3 },   // Large inside: 6%
        { CRect(0, 0, 100000, 100000), 1, false, 0, 7071.1 },  // Medium outside: 5%
        { CRect(0, 0, 100000, 100000), 1, true, 0, 5656.9 },   // Medium inside: 4%
        { CRect(0, 0, 100000, 100000), 2, false, 0, 14142.1 }, // Large outside: 10%
        { CRect(0, 0, 100000, 100000), 3, false, 0, 100.0 },   // Custom 0 still offsets
        { CRect(0, 0, 300, 400), 2, false, 0, 100.0 },         // 10% of 500 is 50
        { CRect(0, 0, 30000, 40000), 3, true, 12, 6000.0 },
    };
    for (const Case& c : cases) {
        Q2DCurve curve;
        curve.AddRect(c.box);
        // The shape is never added to the drawing, as the distance follows from the object alone.
        const Kernel::CPtr<CPolyCurveDo> shape(new CPolyCurveDo(curve));
        const int percent = CCreateContourCt::GetPercent(c.choice, c.inside, c.custom);
        // The table gives one decimal, so the tolerance is half of its last digit.
        EXPECT_NEAR(CCreateContourCt::GetDistance(*shape, percent, c.inside), c.distance, 0.05)
            << c.choice << (c.inside ? " inside" : " outside");
    }
}

TEST_F(ShapeEdit, ATextsContourDistanceFollowsItsFontSizeWhateverItsBounds)
{
    // The text stays outside the drawing and gets no bounds here, so the distances below can come
    // only from its font size.
    Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
    text->SetDocumentRoot(&doc->GetStoryRoot());
    text->SetText(L"Contour");
    Kernel::CPtr<Story::CGlyphAttsDelta> size(new Story::CGlyphAttsDelta);
    size->SetInt(Story::GlyphIntSize, 24000);
    // The size is set on the glyphs through a delta, which changes just the attribute named in it.
    text->ApplyGlyphDelta(size);
    // Small outside: 24000 x 2 x 0.005; Large inside: 24000 x 6 x 0.002.
    EXPECT_NEAR(CCreateContourCt::GetDistance(*text, CCreateContourCt::GetPercent(0, false, 0), false), 240.0, 1e-9);
    // For a text the side changes the factor as well as the percentage: 0.005 of the size per
    // percent outside, 0.002 inside. Large inside is therefore 24000 x 6 x 0.002 = 288.
    EXPECT_NEAR(CCreateContourCt::GetDistance(*text, CCreateContourCt::GetPercent(2, true, 0), true), 288.0, 1e-9);
    // Small inside would be 96: never below 100.
    EXPECT_NEAR(CCreateContourCt::GetDistance(*text, CCreateContourCt::GetPercent(0, true, 0), true), 100.0, 1e-9);
}

TEST_F(ShapeEdit, ASharpTipGetsAnArcOfThirtyOnePointsOnTheOutsideOnly)
{
    // A triangle with a 20 degree tip at the origin, clockwise on the page.
    const double half = 10 * M_PI / 180, length = 100000;
    // The page's y axis points down, so the corner with the negative y is the upper one. Truncated
    // to whole units the two corners are (98480, -17364) and (98480, 17364). The order of the
    // corners matters, as the direction of a ring decides which side is outside.
    const CPoint tip(0, 0), upper(int(length * std::cos(half)), -int(length * std::sin(half))),
        lower(int(length * std::cos(half)), int(length * std::sin(half)));
    const double d = 2828.4;

    Q2DPolyPolygon outside = Ring({ tip, upper, lower });
    // Works on the ring in place; 1 offsets to the outside and -1 to the inside.
    CCreateContourCt::OffsetRings(outside, d, 1);
    ASSERT_EQ(outside.GetPolygonCount(), 1);
    const std::vector<CPoint> ring = Points(outside, 0);
    // Three vertices, the closing point and 32 more at the tip: the end of
    // the edge into it, then 31 on the arc.
    ASSERT_EQ(ring.size(), 36u);
    EXPECT_EQ(ring.front(), ring.back());
    // The tip is the origin, so the distance of a point from the tip is simply its length. The
    // loop leaves out the closing point, which would count one vertex twice.
    int onArc = 0;
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        if (std::abs(std::hypot(double(ring[i].x), double(ring[i].y)) - d) < 2)
            ++onArc;
    // The sum agrees with the size: 36 points less the closing one and the two mitred corners
    // leave 33.
    EXPECT_EQ(onArc, 33) << "31 arc points between the ends of the two offset edges";
    // The other corners (80 degrees) are mitred: nothing near them but the vertex.
    for (const CPoint& corner : { upper, lower }) {
        // A mitred 80 degree corner lies d / sin 40, about 4400 units, from the original one, well
        // within the 5 x d searched. The arc is some 100000 units away and cannot be counted by
        // mistake.
        int nearby = 0;
        for (size_t i = 0; i + 1 < ring.size(); ++i)
            if (std::hypot(double(ring[i].x - corner.x), double(ring[i].y - corner.y)) < 5 * d)
                ++nearby;
        EXPECT_EQ(nearby, 1);
    }

    Q2DPolyPolygon inside = Ring({ tip, upper, lower });
    CCreateContourCt::OffsetRings(inside, d, -1);
    // Four points are the three corners and the closing one: inside, even the sharp tip keeps a
    // single vertex.
    EXPECT_EQ(Points(inside, 0).size(), 4u) << "no arc on the inside";
}

TEST_F(ShapeEdit, ASquaresContourHasMitredCorners)
{
    Q2DPolyPolygon rings = Ring({ CPoint(0, 0), CPoint(100000, 0), CPoint(100000, 100000), CPoint(0, 100000) });
    CCreateContourCt::OffsetRings(rings, 2828.4, 1);
    // The offset corners are whole units, so 2828.4 becomes 2828. The whole list is compared,
    // which also pins the starting corner, the direction and the closing point.
    const std::vector<CPoint> expected { CPoint(-2828, -2828), CPoint(102828, -2828), CPoint(102828, 102828),
                                         CPoint(-2828, 102828), CPoint(-2828, -2828) };
    EXPECT_EQ(Points(rings, 0), expected);
}

TEST_F(ShapeEdit, EqualConsecutivePointsAreDroppedBeforeOffsetting)
{
    // A repeated corner (a zero-length edge) has no direction: it must not
    // give a vertex from a division by zero.
    const double d = 2828.4;
    // Both rings are built anew for each side, because OffsetRings replaces their points.
    for (int side : { 1, -1 }) {
        Q2DPolyPolygon clean = Ring({ CPoint(0, 0), CPoint(100000, 0), CPoint(100000, 100000), CPoint(0, 100000) });
        // One repeat lies in the middle of the ring, the other on the last corner just before the
        // closing point, so both places are covered.
        Q2DPolyPolygon repeated = Ring({ CPoint(0, 0), CPoint(100000, 0), CPoint(100000, 0), CPoint(100000, 100000),
                                         CPoint(0, 100000), CPoint(0, 100000) });
        CCreateContourCt::OffsetRings(clean, d, side);
        CCreateContourCt::OffsetRings(repeated, d, side);
        EXPECT_EQ(Points(repeated, 0), Points(clean, 0)) << "side " << side;
    }
    // A ring of one point repeated has nothing to offset and goes.
    Q2DPolyPolygon point = Ring({ CPoint(5, 5), CPoint(5, 5), CPoint(5, 5) });
    CCreateContourCt::OffsetRings(point, d, 1);
    EXPECT_EQ(point.GetPolygonCount(), 0);
}

TEST_F(ShapeEdit, AnInsideContourWiderThanTheObjectGivesNothingAndRecordsNothing)
{
    // 9% of the diagonal (about 9045 units) inside a strip 10000 units tall
    // turns the offset ring inside out, 8000 units tall: nothing is left
    // inside it.
    Q2DPolyPolygon source;
    CPolyCurveDo* pStrip = Place(CRect(0, 0, 100000, 10000));
    // The source rings are read once and serve both calls below, so the two results differ only by
    // the side.
    CCreateContourCt::GetSourceRings(*pStrip, source);
    Q2DPolyCurve curves;
    EXPECT_FALSE(CCreateContourCt::BuildContour(source, 9045, true, curves, 250, 7200));
    // A failed build leaves no curves behind, so a caller has nothing to add to the drawing.
    EXPECT_EQ(curves.GetSize(), 0);
    // Outside, the same strip has its contour.
    EXPECT_TRUE(CCreateContourCt::BuildContour(source, 9045, false, curves, 250, 7200));

    // The same case through the dialog: 9% typed as a custom inside contour comes to the same 9045
    // units.
    Select({ pStrip });
    AnswerContour(IDC_CONTOUR_CUSTOM, IDC_CONTOUR_INSIDE, L"9");
    const std::string before = ArchiveForm();
    Command(ID_TOOLS_CREATE_CONTOUR);
    EXPECT_EQ(ArchiveForm(), before);
    // Place goes past the undo stack and SetUp has emptied it, so any step found here would have
    // to come from the contour command.
    EXPECT_FALSE(doc->GetCmdStack().CanUndo(0));
}

TEST_F(ShapeEdit, ContourObjectsTakeAWhiteFillAndAHalfPointLineAndSmallRingsStayPolylines)
{
    // The diagonal is 4243 units and 2% of it only 85, so the distance is raised to the lower
    // limit of 100.
    CPolyCurveDo* pSmall = Place(CRect(0, 0, 3000, 3000));
    Select({ pSmall });
    AnswerContour(IDC_CONTOUR_SMALL, IDC_CONTOUR_OUTSIDE);
    Command(ID_TOOLS_CREATE_CONTOUR);
    ASSERT_EQ(Layer()->GetCount(), 2);
    // An outside contour goes behind its source, so it is At(0) and the square At(1).
    auto* pContour = dynamic_cast<CPolyCurveDo*>(At(0));
    ASSERT_NE(pContour, nullptr);
    const auto* pFill = dynamic_cast<const QuarnGDI::CFillSolid*>(&pContour->GetFill(false, false));
    ASSERT_NE(pFill, nullptr);
    EXPECT_EQ(pFill->GetColour()->GetRGB(), RGB(255, 255, 255));
    const auto* pLine = dynamic_cast<const QuarnGDI::CLineStyleSolid*>(pContour->GetLineStyle());
    ASSERT_NE(pLine, nullptr);
    // Half a point is 500 units, so one point is 1000 of the drawing's units.
    EXPECT_EQ(pLine->GetWidth(), 500);
    // 3000 + 2 * 100 units: below "Smooth Small Curves", so the ring stays a
    // polyline of its four corners.
    const Q2DCurve* pCurve = pContour->GetEditCurves()->GetAt(0);
    // Equal counts mean that each point lies on the curve: no handles were added by smoothing.
    // Five are the four corners and the closing point.
    EXPECT_EQ(pCurve->GetOnCurveCount(), 5);
    EXPECT_EQ(pCurve->GetPointCount(), 5);
}

TEST_F(ShapeEdit, CreateContourIsOfferedForOneClosedObjectOrGroup)
{
    // Three points joined by two lines and left without a closing point, so the object has no
    // inside.
    Q2DCurve open;
    open.StartCurve(CPoint(0, 0));
    open.AddLine(CPoint(50000, 0));
    open.AddLine(CPoint(50000, 50000));
    CPolyCurveDo* pOpen = PlaceCurve(open);
    CPolyCurveDo* pA = Place(CRect(0, 0, 10000, 10000));
    CPolyCurveDo* pB = Place(CRect(20000, 0, 30000, 10000));
    Select({ pOpen });
    EXPECT_FALSE(Enabled(ID_TOOLS_CREATE_CONTOUR)) << "an open curve";
    Select({ pA, pB });
    EXPECT_FALSE(Enabled(ID_TOOLS_CREATE_CONTOUR)) << "two objects";
    Select({ pA });
    EXPECT_TRUE(Enabled(ID_TOOLS_CREATE_CONTOUR));
    Select({ pA, pB });
    // The same two objects that were refused a moment ago are accepted once they are grouped,
    // since the group is then the single selected object.
    Command(ID_ARRANGE_GROUP_TOGGLE);
    ASSERT_EQ(doc->GetSelection().GetCount(), 1);
    EXPECT_TRUE(Enabled(ID_TOOLS_CREATE_CONTOUR)) << "a group";
    // Cancel changes nothing.
    const std::string before = ArchiveForm();
    // The box is opened and cancelled, unlike an item that is disabled: the command starts, and
    // must still leave the drawing as it was.
    CAnsweredDialog::SetAnswer(IDD_CREATE_CONTOUR, [](CDialog&) { return IDCANCEL; });
    Command(ID_TOOLS_CREATE_CONTOUR);
    EXPECT_EQ(ArchiveForm(), before);
}

// --- connectors -------------------------------------------------------------------------------

TEST_F(ShapeEdit, RouterItemsTickTheKindTheSelectionShares)
{
    // Two connectors of one kind and one of another, so that the same items can be asked about a
    // uniform and a mixed selection.
    CConnectorDo* pAutoA = PlaceConnector(CConnectorRouter::KindGraph, CPoint(0, 0), CPoint(50000, 30000));
    CConnectorDo* pAutoB = PlaceConnector(CConnectorRouter::KindGraph, CPoint(0, 40000), CPoint(50000, 70000));
    CConnectorDo* pDirect = PlaceConnector(CConnectorRouter::KindStraight, CPoint(0, 80000), CPoint(50000, 90000));
    const UINT items[] = { ID_CONNECTOR_AUTO, ID_CONNECTOR_CUSTOM, ID_CONNECTOR_DIRECT, ID_CONNECTOR_RIGHT_ANGLE };
    Select({ pAutoA, pAutoB });
    for (UINT id : items) {
        EXPECT_TRUE(Ui(id).enabled) << id;
        // Exactly one of the four items is ticked, the one for the kind both connectors share.
        EXPECT_EQ(Ui(id).check, id == ID_CONNECTOR_AUTO ? 1 : 0) << id;
    }
    Select({ pAutoA, pDirect });
    for (UINT id : items) {
        // A mixed selection keeps the items usable, since choosing one is how the kinds are made
        // equal.
        EXPECT_TRUE(Ui(id).enabled) << id;
        EXPECT_EQ(Ui(id).check, 0) << "a mix ticks nothing";
    }
    CPolyCurveDo* pShape = Place(CRect(0, 0, 10000, 10000));
    Select({ pShape });
    for (UINT id : items)
        EXPECT_FALSE(Ui(id).enabled) << "no connector";

    // Undo gives every connector its router back.
    Select({ pAutoA, pDirect });
    // The command gives both connectors one new kind, but Undo has to restore two different ones.
    // The checks below therefore look at each kind separately.
    Command(ID_CONNECTOR_CUSTOM);
    Command(ID_EDIT_UNDO);
    Select({ pAutoA, pAutoB });
    EXPECT_EQ(Ui(ID_CONNECTOR_AUTO).check, 1);
    Select({ pDirect });
    EXPECT_EQ(Ui(ID_CONNECTOR_DIRECT).check, 1);
}

TEST_F(ShapeEdit, ObstructiveObjectTogglesAndIsOfferedOnlyForWhatCanBeObstructive)
{
    CPolyCurveDo* pA = Place(CRect(0, 0, 10000, 10000));
    CPolyCurveDo* pB = Place(CRect(20000, 0, 30000, 10000));
    Select({ pA, pB });
    // The toggle below depends on this starting state: objects placed by the fixture can be
    // connected to.
    ASSERT_TRUE(pA->CanConnect());
    EXPECT_TRUE(Ui(ID_CONNECTOR_OBSTRUCTIVE).enabled);
    EXPECT_EQ(Ui(ID_CONNECTOR_OBSTRUCTIVE).check, 1);
    // With every selected object obstructive the command clears the flag; with a mix it would set
    // it on both, as the table row above shows.
    Command(ID_CONNECTOR_OBSTRUCTIVE);
    EXPECT_FALSE(pA->CanConnect()) << "all were obstructive: the command clears it";
    EXPECT_FALSE(pB->CanConnect());
    EXPECT_EQ(Ui(ID_CONNECTOR_OBSTRUCTIVE).check, 0);
    // Now none is obstructive, so the same command sets the flag again.
    Command(ID_CONNECTOR_OBSTRUCTIVE);
    EXPECT_TRUE(pA->CanConnect());

    CConnectorDo* pConnector = PlaceConnector(CConnectorRouter::KindStraight, CPoint(0, 0), CPoint(9000, 9000));
    Select({ pConnector });
    EXPECT_FALSE(Ui(ID_CONNECTOR_OBSTRUCTIVE).enabled) << "a connector cannot be obstructive";
}

// --- envelopes, curve text --------------------------------------------------------------------

TEST_F(ShapeEdit, TheUsersEnvelopeIsKeptUnderObjectDefaultsAndAMissingOneLeavesTheBuiltIn)
{
    // The styles are shared by the whole program and not part of the document, so SetUp does not
    // reset them. The last step of this test leaves the user's entry as the built-in one again.
    Q2DEnvelopeStyles& styles = Q2DGetDefaultEnvelopeStyles();
    // Envelopes are compared by the bytes they would be saved as, which takes in their whole
    // shape.
    auto form = [](const Q2DEnvelope* pEnvelope) {
        return TestSupport::Hex(TestSupport::StoreArchive(const_cast<Q2DEnvelope&>(*pEnvelope)));
    };
    const std::string builtIn = form(styles.GetAt(Q2DEnvelopeStyles::UserDefined));
    const std::string shaped = form(styles.GetAt(7));
    // The test proves something only if the two shapes differ. With equal ones the checks after
    // Save and Load would hold even if nothing were stored.
    ASSERT_NE(builtIn, shaped);

    CGroupCt target;
    // A copy of shape 7 goes into the user's entry, so entry 7 itself stays untouched.
    styles.SetAt(Q2DEnvelopeStyles::UserDefined, new Q2DEnvelope(*styles.GetAt(7)));
    EXPECT_EQ(target.GetKeyName(), CString(L"Object Defaults"));
    target.Save();
    // Puts the built-in shape back in memory, so that the shape found after Load can only have
    // come from what Save stored.
    styles.Reinit();
    EXPECT_EQ(form(styles.GetAt(Q2DEnvelopeStyles::UserDefined)), builtIn);
    target.Load();
    EXPECT_EQ(form(styles.GetAt(Q2DEnvelopeStyles::UserDefined)), shaped);

    // Nothing was saved under this key. Loading from it must bring back the built-in envelope and
    // not keep the shape loaded just before.
    target.LoadFrom(L"Object Defaults Elsewhere");
    EXPECT_EQ(form(styles.GetAt(Q2DEnvelopeStyles::UserDefined)), builtIn);
}

TEST_F(ShapeEdit, EnvelopePresetsNeedOneObjectAndCurveTextFollowsTheWizardSetting)
{
    CPolyCurveDo* pA = Place(CRect(0, 0, 10000, 10000));
    CPolyCurveDo* pB = Place(CRect(20000, 0, 30000, 10000));
    Select({ pA, pB });
    const std::string before = ArchiveForm();
    // Sent directly as a command, whatever the menu would show, so the refusal is tested where the
    // work is done.
    Command(ID_ENVELOPE_PRESET_FIRST + 3);
    EXPECT_EQ(ArchiveForm(), before) << "two objects take no preset";

    // Preferences outlive the test, so the old value is kept and put back in the last line. The
    // checks in between are EXPECTs, which do not leave the test, so a failed one does not skip
    // that line.
    const BOOL wizard = CPreferences::Wizards().IsCurveTextWizard();
    CPreferences::Wizards().SetCurveTextWizard(FALSE);
    EXPECT_FALSE(Enabled(ID_CURVE_TEXT_MENU)) << "two curves";
    Q2DCurve line;
    line.StartCurve(CPoint(0, 50000));
    line.AddLine(CPoint(90000, 50000));
    Select({ PlaceText(CRect(0, 0, 80000, 20000)), PlaceCurve(line) });
    EXPECT_TRUE(Enabled(ID_CURVE_TEXT_MENU)) << "a text and a curve";
    CPreferences::Wizards().SetCurveTextWizard(TRUE);
    // The same two curves that were refused with the wizard off.
    Select({ pA, pB });
    EXPECT_TRUE(Enabled(ID_CURVE_TEXT_MENU)) << "the wizard takes any selection";
    CPreferences::Wizards().SetCurveTextWizard(wizard);
}

TEST_F(ShapeEdit, TextOnAPathTakesTheBoundsItIsGiven)
{
    Select({ PlaceText(CRect(10000, 10000, 90000, 30000)) });
    // With a text alone and no curve selected, fitting uses a preset path, so the text needs no
    // drawn partner here.
    Command(ID_CURVE_TEXT_FIT);
    auto* pOnCurve = dynamic_cast<CCurveTextDo*>(At(0));
    ASSERT_NE(pOnCurve, nullptr);
    // Wanted is 60000 x 40000 while the text was placed as 80000 x 20000, so place and proportions
    // change together.
    const CRect wanted(200000, 100000, 260000, 140000);
    pOnCurve->SetBounds(wanted);
    const CRect bounds = pOnCurve->GetBoundsRect(0);
    // Compared edge by edge with room for rounding, because the bounds result from the path and
    // the text on it.
    for (const auto& [got, want] : { std::pair { bounds.left, wanted.left }, std::pair { bounds.top, wanted.top },
                                     std::pair { bounds.right, wanted.right }, std::pair { bounds.bottom, wanted.bottom } })
        EXPECT_NEAR(got, want, 2) << bounds.left << ' ' << bounds.top << ' ' << bounds.right << ' ' << bounds.bottom;
}

TEST_F(ShapeEdit, StraighteningTextOnAPresetPathGivesBackTheTextAlone)
{
    Select({ PlaceText(CRect(10000, 10000, 90000, 30000)) });
    Command(ID_CURVE_TEXT_FIT);
    ASSERT_NE(dynamic_cast<CCurveTextDo*>(At(0)), nullptr) << "one text goes onto preset path 1";
    EXPECT_EQ(dynamic_cast<CCurveTextDo*>(At(0))->GetPreset(), 1);
    Select({ At(0) });
    Command(ID_CURVE_TEXT_STRAIGHTEN);
    // Only the text returns. The preset path was never an object of the drawing, unlike the drawn
    // curve in the table row, which comes back as a second object.
    ASSERT_EQ(Layer()->GetCount(), 1);
    EXPECT_NE(dynamic_cast<CArtTextDo*>(At(0)), nullptr);
}

// The curve-text flyout of a selected text's context bar: an entry puts the
// text on that entry's preset path, the first straightens it again; each is
// one step.
TEST_F(ShapeEdit, TheCurveTextFlyoutPutsTextOnItsEntrysPathAndItsFirstEntryStraightens)
{
    // The bar is the pointer's, whatever tool an earlier test left current.
    Command(ID_TOOL_POINTER);
    // The context bar follows the selection as well as the tool, so a text is selected before the
    // bar is asked for its buttons.
    Select({ PlaceText(CRect(10000, 10000, 90000, 30000)) });
    QUIToolBar* pBar = Frame()->GetContextToolBar();
    ASSERT_NE(pBar, nullptr);
    // CommandToIndex gives a negative index for a command the bar does not hold.
    ASSERT_GE(pBar->CommandToIndex(ID_CURVE_TEXT_PRESETS), 0) << "the selected text's bar offers the flyout";
    EXPECT_TRUE(Ui(ID_CURVE_TEXT_PRESETS).enabled);
    // The answer must be set before TrackFlyout, which opens the flyout and returns the chosen
    // entry only when it has closed. It is removed straight after, so that no later flyout is
    // answered by it.
    const auto choose = [&](int entry) {
        QUIFlyout::SetAnswer([entry](QUIFlyout& flyout) { static_cast<QUIFlyoutBar&>(flyout).Choose(entry); });
        const int chosen = pBar->TrackFlyout(ID_CURVE_TEXT_PRESETS);
        QUIFlyout::SetAnswer(nullptr);
        PumpMessages(theApp);
        return chosen;
    };
    // Entry 8 is preset path 8 (the entries list paths 0 to 6, 8, 7, 13, 12, 10, 11, 9, 14).
    for (const auto& [entry, path] : { std::pair { 1, 0 }, std::pair { 8, 8 }, std::pair { 9, 7 }, std::pair { 15, 14 } }) {
        SCOPED_TRACE(entry);
        // The drawing is not emptied between passes: each adds one more text on top, so the object
        // under test is the last one, At(count - 1).
        Select({ PlaceText(CRect(10000, 10000, 90000, 30000)) });
        const int count = Layer()->GetCount();
        ASSERT_EQ(choose(entry), entry);
        // The curved text replaces the straight one in the same place of the layer, so the count
        // stays the same.
        ASSERT_EQ(Layer()->GetCount(), count);
        auto* pOnCurve = dynamic_cast<CCurveTextDo*>(At(count - 1));
        ASSERT_NE(pOnCurve, nullptr);
        EXPECT_EQ(pOnCurve->GetPreset(), path);
        // One Undo must be enough to have the plain text back, so choosing an entry may not leave
        // a second step behind.
        Command(ID_EDIT_UNDO);
        EXPECT_NE(dynamic_cast<CArtTextDo*>(At(count - 1)), nullptr) << "one step";
    }
    // Underlined, then curved: two undos give the text back as it was.
    {
        CArtTextDo* pText = PlaceText(CRect(10000, 10000, 90000, 30000));
        Select({ pText });
        // Empties the stack of what the passes above left, so that the two steps recorded next are
        // the only ones.
        doc->ClearCmdStack();
        const std::string before = ArchiveForm();
        Command(ID_CONTEXT_UNDERLINE);
        // Confirms that the underline really was set. Otherwise the two forms would be equal and
        // the first Undo below would prove nothing.
        ASSERT_EQ(pText->GetTextAtt()->GetStory()->GetGlyphAtts(0).GetInt(Story::GlyphIntUnderline), 1);
        const std::string underlined = ArchiveForm();
        ASSERT_EQ(choose(2), 2);
        // Takes back only the curving: the text has to return with its underline, not as it was
        // first placed.
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(ArchiveForm() == underlined) << "one undo gives the underlined text";
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(ArchiveForm() == before) << "two undos give the text as it was";
    }
    Select({ PlaceText(CRect(10000, 10000, 90000, 30000)) });
    const int count = Layer()->GetCount();
    ASSERT_EQ(choose(2), 2);
    ASSERT_NE(dynamic_cast<CCurveTextDo*>(At(count - 1)), nullptr);
    Select({ At(count - 1) });
    // The object selected is now of another class, so its bar has to offer the flyout too, or the
    // text could not be straightened from there.
    ASSERT_GE(pBar->CommandToIndex(ID_CURVE_TEXT_PRESETS), 0) << "curve text gets the same bar";
    ASSERT_EQ(choose(0), 0);
    EXPECT_NE(dynamic_cast<CArtTextDo*>(At(count - 1)), nullptr);
}

// The envelope and perspective tools' context bars: entry n of the envelope
// flyout is the envelope item 1440 + n (the user's own, the library's shapes
// 0 and 2 to 23, remove), entry n of the perspective flyout the item 1525 + n
// (remove, then presets 1 to 8); each entry is one step.
TEST_F(ShapeEdit, TheEnvelopeAndPerspectiveFlyoutsReachTheirItemsInOneStep)
{
    const int removed = -1;
    struct Case {
        UINT tool, button;
        int entry;
        int style;  // the envelope's style or the perspective's preset; removed: the plain object
    };
    // Rows are taken from both ends of each flyout and from where the numbering jumps: shape 1 of
    // the library is not listed, so entry 1 is shape 0 but entry 2 is shape 2.
    const Case cases[] = {
        { ID_ENVELOPE_TOOL, ID_ENVELOPE_PRESETS, 0, Q2DEnvelopeStyles::UserDefined },
        { ID_ENVELOPE_TOOL, ID_ENVELOPE_PRESETS, 1, 0 },
        { ID_ENVELOPE_TOOL, ID_ENVELOPE_PRESETS, 2, 2 },
        { ID_ENVELOPE_TOOL, ID_ENVELOPE_PRESETS, 23, 23 },
        { ID_ENVELOPE_TOOL, ID_ENVELOPE_PRESETS, 24, removed },
        { ID_PERSPECTIVE_TOOL, ID_PERSPECTIVE_PRESETS, 0, removed },
        { ID_PERSPECTIVE_TOOL, ID_PERSPECTIVE_PRESETS, 1, 1 },
        { ID_PERSPECTIVE_TOOL, ID_PERSPECTIVE_PRESETS, 4, 4 },
        { ID_PERSPECTIVE_TOOL, ID_PERSPECTIVE_PRESETS, 8, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flyout " << c.button << " entry " << c.entry);
        // Each row starts from its own empty drawing, so the object under test is At(0) and the
        // layer count is 1 throughout.
        SetUp();
        Select({ Place(CRect(100000, 100000, 200000, 200000)) });
        // The object is wrapped before the flyout is used, so that the remove entry has something
        // to take off and a preset has something to replace.
        if (c.tool == ID_ENVELOPE_TOOL)
            Prepared(new CCmdEnvelope(CCmdEnvelope::Apply, 3));
        else
            Prepared(new CCmdPerspective(1, 3));
        Select({ At(0) });
        Command(c.tool);
        // Cleared after the tool is chosen, so that the stack holds only what the flyout entry
        // records.
        doc->ClearCmdStack();
        // Asked for in each row, after the tool command, since the bar shown belongs to the
        // current tool.
        QUIToolBar* pBar = Frame()->GetContextToolBar();
        ASSERT_NE(pBar, nullptr);
        ASSERT_GE(pBar->CommandToIndex(c.button), 0) << "the tool's bar offers the flyout";
        EXPECT_TRUE(Ui(c.button).enabled);
        const std::string before = ArchiveForm();
        // Capturing by reference is enough, as the answer is removed again before the row ends.
        QUIFlyout::SetAnswer([&](QUIFlyout& flyout) {
            auto& bar = static_cast<QUIFlyoutBar&>(flyout);
            // Envelopes: the user's own, shape 0, the 22 shapes from 2 to 23 and remove make 25.
            // Perspectives: remove and eight presets make 9.
            EXPECT_EQ(bar.GetEntryCount(), c.tool == ID_ENVELOPE_TOOL ? 25 : 9) << "a picture for every item";
            bar.Choose(c.entry);
        });
        const int chosen = pBar->TrackFlyout(c.button);
        QUIFlyout::SetAnswer(nullptr);
        PumpMessages(theApp);
        ASSERT_EQ(chosen, c.entry);
        ASSERT_EQ(Layer()->GetCount(), 1);
        if (c.style == removed) {
            EXPECT_NE(dynamic_cast<CPolyCurveDo*>(At(0)), nullptr);
        } else if (c.tool == ID_ENVELOPE_TOOL) {
            auto* pEnvelope = dynamic_cast<CEnvelopeDo*>(At(0));
            ASSERT_NE(pEnvelope, nullptr);
            EXPECT_EQ(pEnvelope->GetStyleIndex(), c.style);
            EXPECT_EQ(pEnvelope->GetContainer()->GetCount(), 1);
            EXPECT_EQ(dynamic_cast<CEnvelopeDo*>(pEnvelope->GetContainer()->GetAt(0)), nullptr) << "not nested";
        } else {
            auto* pRotate = dynamic_cast<CRotate3dDo*>(At(0));
            ASSERT_NE(pRotate, nullptr);
            EXPECT_EQ(pRotate->GetPreset(), c.style);
        }
        const std::string after = ArchiveForm();
        // The wrapped object must have changed, or Undo and Redo below would compare equal forms.
        EXPECT_NE(after, before);
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(ArchiveForm() == before) << "one undo takes the entry back";
        Command(ID_EDIT_REDO);
        EXPECT_TRUE(ArchiveForm() == after);
    }
}

// --- curve nodes ------------------------------------------------------------------------------

TEST_F(ShapeEdit, DeletingNodesRemovesWhatCannotSurvive)
{
    // A triangle loses its only sub-curve with one node: the object goes.
    Q2DCurve triangle;
    // The smallest closed shape: without one of its three corners only two are left, which enclose
    // nothing. A square survives the same command as a triangle.
    triangle.StartCurve(CPoint(0, 0), Q2DNK_SHARP);
    triangle.AddLine(CPoint(50000, 0));
    triangle.AddLine(CPoint(25000, 40000));
    triangle.AddClose();
    Select({ PlaceCurve(triangle) });
    SelectNodes({ { 0, 0, 1 } });
    EXPECT_TRUE(Enabled(ID_NODE_DELETE));
    Command(ID_NODE_DELETE);
    EXPECT_EQ(Layer()->GetCount(), 0);
    Command(ID_EDIT_UNDO);
    // The object was taken out of the layer entirely, so Undo has to put back the object itself
    // and not only a node.
    EXPECT_EQ(Layer()->GetCount(), 1);

    // Every node of a text on a curve: the text stays as artistic text.
    SetUp();
    Select({ PlaceText(CRect(10000, 10000, 90000, 30000)) });
    Command(ID_CURVE_TEXT_FIT);
    auto* pOnCurve = dynamic_cast<CCurveTextDo*>(At(0));
    ASSERT_NE(pOnCurve, nullptr);
    Select({ pOnCurve });
    // The path is read from the object on the curve, and its points are only used to build the
    // node list before the command runs.
    const Q2DCurve* pPath = pOnCurve->GetEditCurves()->GetAt(0);
    NodeRefList& nodes = doc->GetSelection().GetSelectedNodes();
    nodes.Clear();
    // Only points on the curve are nodes; handles are skipped, since they are not deleted on their
    // own.
    for (INT_PTR i = 0; i < pPath->GetPointCount(); ++i)
        if (pPath->IsOnCurve(i))
            nodes.Add(NodeRef { 0, 0, static_cast<int>(i) });
    Command(ID_NODE_DELETE);
    ASSERT_EQ(Layer()->GetCount(), 1);
    EXPECT_NE(dynamic_cast<CArtTextDo*>(At(0)), nullptr);
}

TEST_F(ShapeEdit, CornerItemsShowMixedBeforeAndTickedAfter)
{
    Select({ PlaceCurve(Wave()) });
    SelectNodes({ { 0, 0, 3 }, { 0, 0, 6 } });
    // A check state of 2 is the mixed one: some selected nodes are of this kind, but not all.
    EXPECT_EQ(Ui(ID_NODE_SMOOTH).check, 2) << "node 3 is smooth, node 6 sharp";
    EXPECT_EQ(Ui(ID_NODE_SHARP).check, 2);
    // No selected node is symmetric, so the item is plainly unticked and not mixed.
    EXPECT_EQ(Ui(ID_NODE_SYMMETRIC).check, 0);
    Command(ID_NODE_SMOOTH);
    // The nodes stay selected after the command, so the item can show at once that both are smooth
    // now.
    EXPECT_EQ(Ui(ID_NODE_SMOOTH).check, 1);
    // The curve itself is still selected. The items go grey because they need nodes, not just an
    // object.
    SelectNodes({});
    EXPECT_FALSE(Ui(ID_NODE_SMOOTH).enabled);
    EXPECT_FALSE(Ui(ID_NODE_DELETE).enabled);
}

// --- detached lines ---------------------------------------------------------------------------

TEST_F(ShapeEdit, DetachLineIsOfferedForOneObjectWithALineAndGroupsThePiecesOfSeveral)
{
    CPolyCurveDo* pA = Place(CRect(0, 0, 50000, 50000));
    CPolyCurveDo* pB = Place(CRect(100000, 0, 150000, 50000));
    // The null style takes the line off, which gives the case where there is nothing to detach.
    pA->SetLineStyle(QuarnGDI::CLineStyle::GetNull(), static_cast<unsigned long>(-1));
    Select({ pA });
    EXPECT_FALSE(Enabled(ID_DETACH_LINE)) << "no line";
    pA->SetLineStyle(QuarnGDI::CLineStyleSolid(1000), static_cast<unsigned long>(-1));
    pB->SetLineStyle(QuarnGDI::CLineStyleSolid(1000), static_cast<unsigned long>(-1));
    // The selection has not changed since the check above; only the object's line has, so the
    // state must be worked out anew each time it is asked.
    EXPECT_TRUE(Enabled(ID_DETACH_LINE));
    Select({ pA, pB });
    EXPECT_FALSE(Enabled(ID_DETACH_LINE)) << "the menu takes one object";
    // The target is used directly, because the menu would refuse two objects. It needs its
    // document and view from Bind before it can build anything from the selection.
    CLineAsObjectCt target;
    target.Bind(doc, view);
    // The smart pointer owns the result, so the group looked at below lives as long as it does.
    const CBaseDoPtr lines = target.BuildLineObjects();
    auto* pGroup = dynamic_cast<CGroupDo*>(lines.Get());
    ASSERT_NE(pGroup, nullptr) << "several objects give one group";
    EXPECT_EQ(pGroup->GetCount(), 2);
}

TEST_F(ShapeEdit, StraighteningAnEnvelopesSegmentKeepsItCubicWithHandlesAtThirds)
{
    Select({ Place(CRect(0, 0, 90000, 60000)) });
    Prepared(new CCmdEnvelope(CCmdEnvelope::Apply, 5));
    auto* pEnvelope = dynamic_cast<CEnvelopeDo*>(At(0));
    ASSERT_NE(pEnvelope, nullptr);
    Select({ pEnvelope });
    // A copy, because the command changes the envelope's curves and the old point count is needed
    // afterwards.
    const Q2DCurve before = *pEnvelope->GetEditCurves()->GetAt(0);
    ASSERT_GT(before.GetPointCount(), 4);
    ASSERT_FALSE(before.IsOnCurve(1)) << "the first segment is cubic";
    SelectNodes({ { 0, 0, 0 } });
    Command(ID_NODE_STRAIGHTEN);
    const Q2DCurve& after = *pEnvelope->GetEditCurves()->GetAt(0);
    // A plain curve drops the two handles of a straightened segment and goes from seven points to
    // five. An envelope's edge keeps them, so its point count must not change.
    ASSERT_EQ(after.GetPointCount(), before.GetPointCount());
    const CPoint p = after.GetPoint(0), q = after.GetPoint(3);
    // MulDiv rounds to the nearest unit where integer division would cut off. Over a distance of
    // 100 the handles lie at 33 and 67, not 33 and 66, so the expected values use the same
    // function.
    EXPECT_EQ(after.GetPoint(1), CPoint(p.x + ::MulDiv(q.x - p.x, 1, 3), p.y + ::MulDiv(q.y - p.y, 1, 3)));
    EXPECT_EQ(after.GetPoint(2), CPoint(p.x + ::MulDiv(q.x - p.x, 2, 3), p.y + ::MulDiv(q.y - p.y, 2, 3)));
    EXPECT_EQ(UndoText(), CString(L"Edit Curve"));
}
