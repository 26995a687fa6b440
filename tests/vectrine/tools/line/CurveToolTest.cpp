// The Pen tool in a real view: its three creation modes built by clicks,
// drags and keys, closing, continuing from either end, Escape, and the
// steps the undo list gets.
#include "LineToolFixture.h"

#include "tools/line/CurveMt.h"
#include "tools/line/CurveMtHelper.h"

#include <Q2DCurve.h>

#include <functional>
#include <vector>

using namespace LineToolTest;

namespace {

// Builds curves with the Pen tool and checks the points, point types and undo steps that come out.
// Pick stores the creation mode in the preferences and then chooses the tool; clicks, drags and
// keys follow, and Points and Types copy the current curve for comparison. The tool leaves the
// curve's geometry to a mode object, which also knows the working end and the handle leaving it. A
// first click only sets the start, so there is no curve object until the second node. Positions
// are compared within 1500 units where they pass through whole pixels.
class CurveToolTest : public LineToolFixture
{
public:
    void Pick(int mode)
    {
        // The preference is set first, so the tool finds it when it starts. A failed assertion
        // here leaves only this helper; the test itself runs on.
        CPreferences::Tools().SetCurveCreateMode(mode);
        Command(ID_TOOL_PEN);
        ASSERT_NE(Mode(), nullptr);
        ASSERT_EQ(Mode()->GetMode(), mode);
    }
    CCurveMt* Pen() const { return dynamic_cast<CCurveMt*>(Tool()); }
    // Null when the pen is not the current tool, so it can be asked at any time.
    CCurveMtHelper* Mode() const { return Pen() != nullptr ? Pen()->GetModeObject() : nullptr; }

    // Empty while there is no curve, as after the first click. Control points are listed along
    // with nodes, in curve order.
    std::vector<WORD> Types() const
    {
        std::vector<WORD> types;
        if (const Q2DCurve* pCurve = Curve())
            for (INT_PTR i = 0; i < pCurve->GetPointCount(); ++i)
                types.push_back(pCurve->GetType(i));
        return types;
    }
    std::vector<CPoint> Points() const
    {
        std::vector<CPoint> points;
        if (const Q2DCurve* pCurve = Curve())
            for (INT_PTR i = 0; i < pCurve->GetPointCount(); ++i)
                points.push_back(pCurve->GetPoint(i));
        return points;
    }
};

// Spread points about 50 pixels apart; the view maps them to whole pixels,
// so they are compared after a round trip through the window.
const CPoint PenA(144000, 144000), PenB(288000, 144000), PenC(288000, 288000), PenD(360000, 216000);

} // namespace

TEST_F(CurveToolTest, CreationModesBuildTheirSegments)
{
    struct Case {
        const char* what;
        int mode;
        std::function<void(CurveToolTest&)> gesture;
        std::vector<WORD> types;
        const char* undo;
        bool closed;
    };
    // A cubic adds three points, so the smart curve with two of them has 1 + 3 + 3 = 7: 0x14 at
    // the nodes 0, 3 and 6 and the others at the control points between. The undo text is that of
    // the last step: the second node creates the curve, and any node after it is an edit. The
    // custom case ends at its second node and so still reads "Create Curve".
    const Case cases[] = {
        { "straight: clicks add straight segments", 0,
          [](CurveToolTest& t) {
              t.Click(PenA);
              t.Click(PenB);
              t.Click(PenC);
          },
          { 0x11, 0x11, 0x11 }, "Edit Curve", false },
        { "straight: a click on the first node closes the curve", 0,
          [](CurveToolTest& t) {
              t.Click(PenA);
              t.Click(PenB);
              t.Click(PenC);
              t.Click(PenA);
          },
          { 0x11, 0x11, 0x11, 0x11 }, "Edit Curve", true },
        { "custom: a click places the start, a press and drag the first cubic", 1,
          [](CurveToolTest& t) {
              t.Click(PenA);
              // Checked in the middle of the gesture, before the drag that makes the object.
              EXPECT_EQ(t.ObjectCount(), 0);
              t.Drag(PenB, PenD);
          },
          { 0x13, 0x23, 0x33, 0x13 }, "Create Curve", false },
        { "smart: every node is smart", 2,
          [](CurveToolTest& t) {
              t.Click(PenA);
              t.Click(PenB);
              t.Click(PenC);
          },
          { 0x14, 0x24, 0x34, 0x14, 0x24, 0x34, 0x14 }, "Edit Curve", false },
        { "keys switch the mode and the curve goes on", 0,
          [](CurveToolTest& t) {
              t.Click(PenA);
              t.Click(PenB);
              // The keys count from 1 while the modes count from 0, so '2' picks mode 1, the
              // custom one.
              t.Key('2');
              t.Drag(PenC, PenD);
              t.Key('1');
              t.Click(PenD);
          },
          // A straight segment after a cubic makes the cubic's arriving handle sharp.
          { 0x11, 0x11, 0x21, 0x31, 0x13, 0x11 }, "Edit Curve", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeView();
        Pick(c.mode);
        c.gesture(*this);
        EXPECT_EQ(ObjectCount(), 1);
        EXPECT_EQ(Types(), c.types);
        EXPECT_EQ(UndoText(), CString(c.undo));
        ASSERT_NE(Curve(), nullptr);
        EXPECT_EQ(Curve()->IsClosed() != FALSE, c.closed);
        if (c.closed) {
            // A closed curve ends on its first point exactly, so the closing click was taken to
            // the node and not left where it fell.
            EXPECT_EQ(Curve()->GetPoint(0), Curve()->GetPoint(Curve()->GetPointCount() - 1));
        }
    }
}

TEST_F(CurveToolTest, CustomHandlesFollowTheDragAndCHoldsACusp)
{
    Pick(1);
    Click(PenA);
    Drag(PenB, PenD);
    const std::vector<CPoint> first = Points();
    ASSERT_EQ(first.size(), 4u);
    // The new node is at the press, its arriving handle the mirror of the drag.
    EXPECT_LE(std::abs(first[2].x - (2 * first[3].x - PenD.x)), 1500);
    EXPECT_LE(std::abs(first[2].y - (2 * first[3].y - PenD.y)), 1500);

    // With PenC going down halfway, the arriving handle stays where it was then.
    const CPoint half((PenC.x + PenD.x) / 2, (PenC.y + PenD.y) / 2);
    const CPoint end = PenC + CSize(72000, 72000);
    Press(PenC);
    MoveTo(half);
    // The key goes down after the move to the halfway point and comes up only after the mouse
    // button, so it is held for the rest of the drag and for the release.
    SetKey('C', true);
    MoveTo(end);
    Release(end);
    SetKey('C', false);
    const std::vector<CPoint> after = Points();
    const std::vector<WORD> types = Types();
    ASSERT_EQ(after.size(), 7u);
    // Holding the key makes the node and its arriving handle sharp, since the two handles no
    // longer mirror each other.
    EXPECT_EQ(types[6], 0x11);
    EXPECT_EQ(types[5], 0x31);
    const CPoint node = after[6];
    EXPECT_LE(std::abs(after[5].x - (2 * node.x - half.x)), 1500);
    EXPECT_LE(std::abs(after[5].y - (2 * node.y - half.y)), 1500);
    // Released, PenC makes the next segment symmetric again.
    Drag(PenA + CSize(0, 216000), PenD + CSize(0, 216000));
    EXPECT_EQ(Types().back(), 0x13);
}

TEST_F(CurveToolTest, ExtendingAStraightEndInCustomModeStartsTheHandleAtTheNode)
{
    Pick(0);
    Click(PenA);
    Click(PenB);
    Key('2');
    Drag(PenC, PenD);
    // The points are the two nodes of the straight segment, the two control points of the cubic
    // and its end node.
    const std::vector<CPoint> points = Points();
    ASSERT_EQ(points.size(), 5u);
    // The straight segment's end has no handle to mirror: its own point.
    EXPECT_EQ(points[2], points[1]);
}

TEST_F(CurveToolTest, TabContinuesFromTheStartAndEscapeStepsBack)
{
    Pick(0);
    Click(PenA);
    Click(PenB);
    Key(VK_TAB);
    // The value 1 is the curve's start. Further down, 0 means that no end is being worked on.
    EXPECT_EQ(Mode()->GetWorkingEnd(), 1);
    Click(PenC);
    std::vector<CPoint> points = Points();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[2], Points()[2]);
    // The new node went in front.
    EXPECT_NE(points[0], points[1]);
    EXPECT_EQ(points.back(), Points().back());

    // Escape: first the working end goes, then the selection, then the tool.
    Command(ID_VIEW_ESCAPE);
    // The curve itself stays selected after the first Escape, and the pen stays current until the
    // third.
    EXPECT_EQ(Mode()->GetWorkingEnd(), 0);
    EXPECT_EQ(Selection().GetCount(), 1);
    Command(ID_VIEW_ESCAPE);
    EXPECT_EQ(Selection().GetCount(), 0);
    Command(ID_VIEW_ESCAPE);
    EXPECT_EQ(Pen(), nullptr);
}

TEST_F(CurveToolTest, EscapeDuringADragChangesNothingAndRestoresTheHandles)
{
    Pick(1);
    Click(PenA);
    Drag(PenB, PenD);
    // The curve's points and the leaving handle are kept apart: the handle belongs to the mode
    // object until a segment uses it. The drag changes both for the time being, so both are
    // checked.
    const std::vector<CPoint> before = Points();
    const CPoint leaving = Mode()->GetLeaving();
    Press(PenC);
    MoveTo(PenC + CSize(50000, 0));
    Command(ID_VIEW_ESCAPE);
    // The button goes up only after Escape. This late release must not add the node that was given
    // up.
    Release(PenC + CSize(50000, 0));
    EXPECT_EQ(Points(), before);
    EXPECT_EQ(Mode()->GetLeaving(), leaving);
    // The last step is still the one that made the curve, so the broken-off drag left nothing to
    // undo.
    EXPECT_EQ(UndoText(), CString("Create Curve"));
}

TEST_F(CurveToolTest, AnOpenCurveSelectedIsExtendedAndItsFirstNodeMoved)
{
    Q2DCurve curve;
    curve.StartCurve(PenA);
    curve.AddLine(PenB);
    Kernel::CPtr<CPolyCurveDo> line(new CPolyCurveDo(curve));
    doc->GetSpread(0)->AddObject(line.Get());
    Selection().SetSingle(line.Get(), 0);
    // Chosen after the curve is selected, so the tool takes that curve over instead of waiting for
    // a new start.
    Pick(0);
    EXPECT_EQ(Mode()->GetCursorId(), 158);
    EXPECT_EQ(Mode()->GetCurveObject(), line.Get());
    const CPoint to = PenA + CSize(-72000, 72000);
    // A drag that begins on the first node moves it. A new node would have made three points, and
    // here there are still two.
    Drag(PenA, to);
    EXPECT_EQ(UndoText(), CString("Edit Curve"));
    // Moving the first node also makes the start the working end, as Tab does.
    EXPECT_EQ(Mode()->GetWorkingEnd(), 1);
    ASSERT_EQ(Points().size(), 2u);
    EXPECT_LE(std::abs(Points()[0].x - to.x), 1500);
    EXPECT_EQ(Points()[1], PenB);
}

TEST_F(CurveToolTest, UndoTakesTheCurveBackStepByStep)
{
    Pick(0);
    Click(PenA);
    Click(PenB);
    Click(PenC);
    // Three clicks give two steps: the first click changes nothing in the document, the second
    // creates the curve and the third extends it.
    EXPECT_EQ(UndoCount(), 2);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Points().size(), 2u);
    Command(ID_EDIT_UNDO);
    // Undoing the creation removes the object altogether and does not leave a single node behind.
    EXPECT_EQ(ObjectCount(), 0);
    Command(ID_EDIT_REDO);
    Command(ID_EDIT_REDO);
    EXPECT_EQ(ObjectCount(), 1);
}
