// The perspective tool turns a 3-D rotation object by dragging on it
// (vertical movement about the horizontal axis, horizontal about the
// vertical one, Ctrl about the axis out of the page; Shift in 30-degree
// steps, negative angles towards zero) and sets its perspective by the
// slider above it, each release one undo step.
#include "../shapes/ShapeToolsFixture.h"

#include "Vectrine/EffectToolsRes.h"
#include "model/document/Spread.h"
#include "model/objects/containers/Rotate3dDo.h"
#include "tools/effects/PerspectiveMt.h"

#include <TestSupport/ArchiveBytes.h>

using namespace ShapeToolsTest;

namespace {

// Most of these tests start from Rotated(), which makes a rotation object through the command and
// gives it known angles, and then drag in window pixels. Each drag is judged by the object's
// angles or perspective, by the undo count, and by whether undo restores the serialised spread.
// The snapping rule is tested by itself as a plain function, and the Shift drags then rely on it.
class PerspectiveToolTest : public ShapeToolsFixture
{
protected:
    std::string Form() const
    {
        return TestSupport::Hex(TestSupport::StoreArchive([&](CArchive& ar) { doc->GetSpread(0)->Serialize(ar); }));
    }

    // A rectangle turned into a 3-D rotation by the Perspective Tool
    // command, set to 30 degrees about each axis.
    CRotate3dDo* Rotated()
    {
        auto object = ViewTest::Place(*doc, 0, CRect(144000, 144000, 360000, 360000));
        view->SelectObject(object.Get(), 0, true);
        Pump();
        Command(ID_PERSPECTIVE_TOOL);
        auto* pRotated = Selection().GetCount() == 1 ? dynamic_cast<CRotate3dDo*>(Selection().GetItem(0)) : nullptr;
        if (pRotated != nullptr) {
            // The committed and the pending angles are set alike, so a drag starts from 30 degrees
            // with no difference left between them. They are set directly on the object and not
            // through a command, so undoing a drag comes back to 30 and not to the command's own
            // angles.
            pRotated->SetAngles(30, 30, 30);
            pRotated->SetPendingAngles(30, 30, 30);
        }
        return pRotated;
    }

    // The bounds are in document units, while DragWindow takes window pixels, hence the
    // conversion.
    CPoint Centre(const CBaseDo* pObject) const { return Window(pObject->GetBoundsRect(0).CenterPoint()); }
};

} // namespace

TEST_F(PerspectiveToolTest, SnappingTakesWholeDegreesTowardsZeroThenTheNearestStep)
{
    // 44.9 counts as 44 and gives 30, while 45 is half way and gives 60. Below zero the result
    // leans towards zero: -50 gives -30 although -60 is nearer, and -45 gives -30 too.
    const std::pair<double, double> cases[] = { { -20, 0 }, { -50, -30 }, { 14, 0 }, { 15, 30 },
                                                { 44.9, 30 }, { 45, 60 }, { -15.5, 0 }, { -45, -30 }, { 0, 0 } };
    for (const auto& [angle, snapped] : cases)
        EXPECT_EQ(CRotate3dMt::SnapAngle(angle), snapped) << angle;
}

TEST_F(PerspectiveToolTest, TheCommandTurnsAPlainObjectIntoARotationAndTheToolTakesIt)
{
    auto object = ViewTest::Place(*doc, 0, CRect(144000, 144000, 360000, 360000));
    view->SelectObject(object.Get(), 0, true);
    Pump();
    const std::string before = Form();
    const int steps = UndoCount();
    Command(ID_PERSPECTIVE_TOOL);
    ASSERT_EQ(Selection().GetCount(), 1);
    EXPECT_NE(dynamic_cast<CRotate3dDo*>(Selection().GetItem(0)), nullptr);
    EXPECT_NE(dynamic_cast<CPerspectiveMt*>(Tool()), nullptr);
    EXPECT_EQ(UndoCount(), steps + 1);
    doc->GetCmdStack().Undo();
    EXPECT_EQ(Form(), before);
}

TEST_F(PerspectiveToolTest, DragsTurnAboutTheirAxesAndUndoGivesTheObjectBack)
{
    struct Case {
        const char* name;
        CSize move;
        UINT flags;
        CRotationVector expected;
    };
    // Half a degree goes with each pixel: 20 down takes 30 to 40, and 30 to the right takes 30 to
    // 45. With Shift, 50 down makes 55, which snaps to 60.
    const Case cases[] = {
        { "down turns about the horizontal axis", CSize(0, 20), 0, { 40, 30, 30 } },
        { "right turns about the vertical axis", CSize(30, 0), 0, { 30, 45, 30 } },
        { "Ctrl and up turns in the page", CSize(0, -20), MK_CONTROL, { 30, 30, 40 } },
        { "Shift shows and commits whole steps", CSize(0, 50), MK_SHIFT, { 60, 30, 30 } },
    };
    CRotate3dDo* pRotated = Rotated();
    ASSERT_NE(pRotated, nullptr);
    ASSERT_NE(dynamic_cast<CPerspectiveMt*>(Tool()), nullptr);
    for (const Case& c : cases) {
        const std::string before = Form();
        const int steps = UndoCount();
        const CPoint from = Centre(pRotated);
        DragWindow(from, from + c.move, c.flags);
        const CRotationVector angles = pRotated->GetAngles();
        EXPECT_DOUBLE_EQ(angles.x, c.expected.x) << c.name;
        EXPECT_DOUBLE_EQ(angles.y, c.expected.y) << c.name;
        EXPECT_DOUBLE_EQ(angles.z, c.expected.z) << c.name;
        EXPECT_EQ(UndoCount(), steps + 1) << c.name;
        // Undoing inside the loop brings the object back to 30 degrees about each axis, which the
        // expected angles of the next case build on.
        doc->GetCmdStack().Undo();
        EXPECT_EQ(Form(), before) << c.name;
    }
    // A Shift drag that snaps back to where it started records nothing.
    const int steps = UndoCount();
    const CPoint from = Centre(pRotated);
    // Eight pixels add 4 degrees about both axes, and 34 snaps back to 30, so there is nothing to
    // commit.
    DragWindow(from, from + CSize(8, 8), MK_SHIFT);
    EXPECT_EQ(UndoCount(), steps);
}

TEST_F(PerspectiveToolTest, TheSliderSetsTheStrengthClampedToOne)
{
    CRotate3dDo* pRotated = Rotated();
    ASSERT_NE(pRotated, nullptr);
    auto* pTool = dynamic_cast<CPerspectiveMt*>(Tool());
    ASSERT_NE(pTool, nullptr);
    // Brings the slider to its place for the current object before the knob's position is read; a
    // stale position would make the drag miss the knob.
    pTool->PlaceSlider();
    const double before = pRotated->GetPerspective();
    // There must be room to grow, or ending at 1 would not show that the drag had done anything.
    ASSERT_LT(before, 1.0);
    const std::string form = Form();
    const CPoint knob = view->LayoutToWindow(pTool->GetSlider().GetKnobPoint());
    // The drag runs far to the right and also 40 pixels off the line of the slider; the strength
    // still ends at exactly 1.
    DragWindow(knob, knob + CSize(600, 40));
    EXPECT_EQ(pRotated->GetPerspective(), 1.0);
    doc->GetCmdStack().Undo();
    EXPECT_EQ(pRotated->GetPerspective(), before);
    EXPECT_EQ(Form(), form);
}
