/*
 * Builds roughened rectangles and checks the outline, amplitude, fill and stored record that come
 * out of them. Most tests get their container from Roughened, read its outline as a list of points
 * through RoughPoints, and compare those lists before and after a change such as a save, a scale
 * or a new fill. The displacement comes from a table of random numbers kept in the object, so
 * equal lists mean that the table was kept and not drawn afresh. The damaged-record test writes
 * its bytes by hand instead, and the last test uses a container with no child.
 */
#include "ContainersTestSupport.h"

#include "model/objects/containers/RoughenDo.h"

#include <Common/FF.h>
#include <Q2DLtScale.h>

using namespace ContainersTest;

namespace {

// The child goes in before the amplitude is set, because the amplitude is clamped against the
// child's size. For a 20000 x 10000 rectangle the limit is 15000, so 2000 is stored unchanged.
Kernel::CPtr<CRoughenDo> Roughened(CBaseDo* pChild, double amplitude)
{
    Kernel::CPtr<CRoughenDo> rough = new CRoughenDo;
    rough->Add(pChild);
    rough->OnChildrenChanged();
    rough->SetAmplitude(amplitude);
    return rough;
}

std::vector<CPoint> RoughPoints(const CRoughenDo& rough)
{
    return CurvePoints(rough);
}

} // namespace

TEST(Roughen, TheSameOutlineAfterSavingLoadingAndDrawingAgain)
{
    Kernel::CPtr<CRoughenDo> rough = Roughened(MakeRect(CRect(0, 0, 20000, 10000)).Get(), 2000);
    const std::vector<CPoint> before = RoughPoints(*rough);
    ASSERT_GT(before.size(), 40u) << "the outline was densified";
    // GetAt(0) is the child itself, whose outline stays unroughened inside the container.
    EXPECT_NE(before, CurvePoints(*rough->GetAt(0))) << "and roughened";
    EXPECT_EQ(RoughPoints(*rough), before) << "a second update changes nothing";
    // The table holds one entry for each point of the densified outline.
    EXPECT_EQ(rough->GetRandomTable().GetSize(), static_cast<INT_PTR>(before.size()));

    Kernel::CPtr<CRoughenDo> loaded = RoundTrip(rough.Get());
    ASSERT_TRUE(loaded);
    // A loaded object starts out invalid, so the equality below shows that the outline can be
    // rebuilt from what the record holds.
    EXPECT_FALSE(loaded->IsValid());
    EXPECT_EQ(RoughPoints(*loaded), before);
    EXPECT_EQ(loaded->GetBoundsRect(0), rough->GetBoundsRect(0));

    // A uniform scale roughens the scaled shape the same way, saved or not.
    loaded->Transform(Q2DLtGeneral(2, 0, 0, 0, 2, 0));
    // The amplitude follows the scale: 2000 * 2 = 4000.
    EXPECT_DOUBLE_EQ(loaded->GetAmplitude(), 4000);
    const std::vector<CPoint> scaled = RoughPoints(*loaded);
    EXPECT_EQ(RoughPoints(*RoundTrip(loaded.Get())), scaled);
    ASSERT_EQ(scaled.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        // Points have integer coordinates, so rounding before the doubling and rounding after it
        // can differ slightly; hence the tolerance of 2.
        EXPECT_NEAR(scaled[i].x, 2 * before[i].x, 2);
        EXPECT_NEAR(scaled[i].y, 2 * before[i].y, 2);
    }
}

TEST(Roughen, AmplitudeIsClampedAndScalesWithTheObject)
{
    struct Case {
        double asked, stored;
    };
    // The child's smaller side is 10000: at most 15000 either way.
    const Case cases[] = { { 500, 500 }, { 20000, 15000 }, { -20000, -15000 }, { -300, -300 } };
    Kernel::CPtr<CRoughenDo> rough = Roughened(MakeRect(CRect(0, 0, 20000, 10000)).Get(), 0);
    // The limit is 1.5 times the smaller side, 1.5 * 10000 = 15000, and the sign survives the
    // clamp: -20000 becomes -15000. The pending amplitude follows the same rule.
    for (const Case& c : cases) {
        rough->SetAmplitude(c.asked);
        EXPECT_EQ(rough->GetAmplitude(), c.stored) << c.asked;
        rough->SetPendingAmplitude(c.asked);
        EXPECT_EQ(rough->GetPendingAmplitude(), c.stored);
    }
    struct Scale {
        double sx, sy, factor;
    };
    // The expected factor is the square root of |sx * sy|: 4 x 1 gives 2, and a mirror, -1 x 1,
    // gives 1 and leaves the sign of the amplitude alone.
    for (const Scale& s : { Scale { 2, 2, 2 }, Scale { 4, 1, 2 }, Scale { -1, 1, 1 } }) {
        // The transforms add up on the same object, so the amplitude is set back to 1000 before
        // each one.
        rough->SetAmplitude(1000);
        rough->Transform(Q2DLtGeneral(s.sx, 0, 0, 0, s.sy, 0));
        EXPECT_DOUBLE_EQ(rough->GetAmplitude(), 1000 * s.factor) << s.sx << " x " << s.sy;
    }
}

TEST(Roughen, VerticalStepsAndClosedCurvesAreHandled)
{
    // A tall thin rectangle: its sides are vertical (dx = 0).
    Kernel::CPtr<CRoughenDo> rough = Roughened(MakeRect(CRect(0, 0, 4000, 40000)).Get(), 3000);
    rough->Update();
    ASSERT_FALSE(rough->GetRoughCurves().empty());
    const Q2DPolyCurve* pCurves = rough->GetRoughCurves()[0]->GetEditCurves();
    ASSERT_EQ(pCurves->GetSize(), 1);
    const Q2DCurve& ring = *pCurves->GetAt(0);
    EXPECT_TRUE(ring.IsClosed());
    // The closing point repeats the first, so both need the same displacement or the ring would
    // come apart.
    EXPECT_EQ(ring.GetPoint(0), ring.GetPoint(ring.GetPointCount() - 1));
    for (INT_PTR i = 0; i < ring.GetPointCount(); ++i) {
        // The sides lie at x = 0 and x = 4000, so an amplitude of 3000 keeps the points between
        // -3000 and 7000.
        EXPECT_GT(ring.GetPoint(i).x, -3000);
        EXPECT_LT(ring.GetPoint(i).x, 7000);
    }
    // The feedback outline at another amplitude leaves the stored one alone.
    rough->SetPendingAmplitude(100);
    Q2DOutline feedback;
    rough->GetFeedbackOutline(&feedback, 1);
    EXPECT_FALSE(feedback.IsEmpty());
    EXPECT_EQ(rough->GetAmplitude(), 3000);
}

TEST(Roughen, EditingTheFillKeepsTheShapeAndTakesTheColour)
{
    Kernel::CPtr<CRoughenDo> rough = Roughened(MakeRect(CRect(0, 0, 20000, 10000)).Get(), 2000);
    const std::vector<CPoint> before = RoughPoints(*rough);
    rough->SetFill(QuarnGDI::CFillSolid(RGB(0, 90, 0)), false, true);
    EXPECT_EQ(RoughPoints(*rough), before);
    EXPECT_EQ(rough->GetRoughCurves()[0]->GetFill(false, true), QuarnGDI::CFillSolid(RGB(0, 90, 0)));
    CCanvas canvas(CRect(-5000, -5000, 25000, 15000));
    rough->RenderEffects(&canvas.stack);
    // The middle of the rectangle is 5000 from the nearest side, out of reach of an amplitude of
    // 2000, so it shows the fill whatever the random table holds.
    EXPECT_EQ(canvas.At(10000, 5000), RGB(0, 90, 0));
}

TEST(Roughen, AShortOrDamagedRandomTableIsNeverReadPastItsEnd)
{
    Kernel::CPtr<CRoughenDo> rough = Roughened(MakeRect(CRect(0, 0, 20000, 10000)).Get(), 2000);
    rough->Update();
    // A record whose table claims far more entries than bytes follow.
    for (DWORD claimed : { DWORD(1000), DWORD(0x7FFFFFFF) }) {
        const TestSupport::Bytes damaged = TestSupport::StoreArchive([&](CArchive& ar) {
            Persist::CPtrMapsSession maps(ar);
            int schema = 12;
            QCFF::SerializeSchema(ar, schema);
            // The group stands in for the container's own children part of the record; the table's
            // count follows it.
            ObjectsTest::MakeGroup({ MakeRect(CRect(0, 0, 10, 10)).Get() })->Serialize(ar);
            ar.WriteCount(claimed);
            for (int i = 0; i < 5; ++i)
                ar << i;
        });
        CRoughenDo read;
        // Reading has to stop with endOfFile once the five entries are used up, whatever count was
        // claimed.
        EXPECT_EQ(TestSupport::LoadCause(damaged,
                                         [&](CArchive& ar) {
                                             Persist::CPtrMapsSession maps(ar);
                                             read.Serialize(ar);
                                         }),
                  CArchiveException::endOfFile)
            << claimed;
    }

    // A table of fewer entries than points: the points beyond it stay put.
    Kernel::CPtr<CRoughenDo> shortTable = RoundTrip(rough.Get());
    ASSERT_TRUE(shortTable);
    CArray<int, int>& table = const_cast<CArray<int, int>&>(shortTable->GetRandomTable());
    table.SetSize(3);
    // Without this the outline computed from the full table could still be returned.
    shortTable->Invalidate();
    const std::vector<CPoint> points = RoughPoints(*shortTable);
    const std::vector<CPoint> base = CurvePoints(*shortTable->GetBaseCurves()[0]);
    ASSERT_EQ(points.size(), base.size());
    // The first three points have entries and may move. The last is left out too, because it
    // closes the ring and so follows the first point.
    EXPECT_EQ(std::vector<CPoint>(points.begin() + 3, points.end() - 1), std::vector<CPoint>(base.begin() + 3, base.end() - 1));
}

TEST(Roughen, AnEmptyRoughenMeasuresLikeAnEmptyGroup)
{
    Kernel::CPtr<CRoughenDo> rough = new CRoughenDo;
    rough->SetAmplitude(500);
    // With no child to measure, the amplitude is stored as asked.
    EXPECT_EQ(rough->GetAmplitude(), 500);
    EXPECT_EQ(rough->GetBoundsRect(2), ObjectsTest::MakeGroup({})->GetBoundsRect(2));
    CCanvas canvas(CRect(0, 0, 1000, 1000));
    rough->RenderEffects(&canvas.stack);
    CBaseDoVector curves;
    rough->ConvertToCurves(curves);
    EXPECT_TRUE(curves.empty());
    Q2DOutline outline;
    rough->GetFeedbackOutline(&outline, 1);
    EXPECT_TRUE(outline.IsEmpty());
}
