/*
 * Exercises the envelope container, which draws its children through a closed curved outline, and
 * the outline type itself. Bulge builds a test shape over a box of 1000 units and Enveloped wraps
 * children in a container that uses it. Many of the expected numbers rest on one rule: a cubic
 * side whose two controls are lifted by the same amount rises three quarters of that amount at its
 * middle. The tests go from mapping single points to fitting, moving, converting, editing and
 * drawing, and end with childless containers and a record in an older layout.
 */
#include "ContainersTestSupport.h"

#include "../pictures/PicturesTestSupport.h"
#include "model/objects/OldEnvelope.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/containers/Rotate3dDo.h"
#include "model/objects/containers/RoughenDo.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/tables/legacy/ConvertOldGeometry.h"

#include <Common/FF.h>
#include <TestSupport/ArchiveBytes.h>

#include <Q2DEnvelope.h>

using namespace ContainersTest;

namespace {

// A shape over (0, 0, 1000, 1000) whose top side bulges up by lift.
Q2DEnvelope Bulge(int lift)
{
    Q2DEnvelope shape;
    shape.SetUndistortedBBox(CRect(0, 0, 1000, 1000));
    // Corners run clockwise from the top left, and controls holds two points for each side in the
    // same order: top, right, bottom, left. Y grows downwards, so the top pair at -lift pulls that
    // side up while the other three sides stay straight. With lift 0 the shape is the plain
    // square.
    const Q2DDblPoint corners[4] = { { 0, 0 }, { 1000, 0 }, { 1000, 1000 }, { 0, 1000 } };
    const Q2DDblPoint controls[8] = { { 333, double(-lift) }, { 667, double(-lift) }, { 1000, 333 }, { 1000, 667 },
                                      { 667, 1000 },          { 333, 1000 },          { 0, 667 },    { 0, 333 } };
    shape.SetShape(corners, controls);
    return shape;
}

// The children go in and OnChildrenChanged runs before the shape is set, so that SetEnvelope has
// their final box to fit it to. Over a rectangle of 10000 units the lift of 400 grows tenfold to
// 4000, and the top side then peaks at -3000.
Kernel::CPtr<CEnvelopeDo> Enveloped(std::initializer_list<CBaseDo*> children, int lift)
{
    Kernel::CPtr<CEnvelopeDo> envelope = new CEnvelopeDo;
    for (CBaseDo* child : children)
        envelope->Add(child);
    envelope->OnChildrenChanged();
    envelope->SetEnvelope(Bulge(lift));
    return envelope;
}

} // namespace

TEST(Envelope, TheShapeMapsTheBoxCornersAndBendsLinesInside)
{
    const Q2DEnvelope flat = Bulge(0);
    struct Case {
        Q2DDblPoint in, flatOut, bulgedOut;
    };
    // The bulge of 400 lifts the top side's middle by three quarters of it.
    const Case cases[] = {
        { { 0, 0 }, { 0, 0 }, { 0, 0 } },
        { { 1000, 1000 }, { 1000, 1000 }, { 1000, 1000 } },
        { { 500, 0 }, { 500, 0 }, { 500, -300 } },
        { { 500, 500 }, { 500, 500 }, { 500, 350 } },
        { { 500, 1000 }, { 500, 1000 }, { 500, 1000 } },
    };
    // Inside the box a point moves in proportion to its height: the centre lands halfway between
    // the raised top at -300 and the bottom at 1000, which is 350. The bottom side itself does not
    // move.
    const Q2DEnvelope bulged = Bulge(400);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y);
        EXPECT_NEAR(flat.Map(c.in).x, c.flatOut.x, 1);
        EXPECT_NEAR(flat.Map(c.in).y, c.flatOut.y, 1);
        EXPECT_NEAR(bulged.Map(c.in).x, c.bulgedOut.x, 1);
        EXPECT_NEAR(bulged.Map(c.in).y, c.bulgedOut.y, 1);
    }
    // A straight top edge becomes a curve of many points within the tolerance.
    Q2DArrayPoint edge, mapped;
    edge.Add(CPoint(0, 0));
    edge.Add(CPoint(1000, 0));
    // The input has just two points, so more than four in the result show that the line was split
    // on the way, here with a tolerance of 5. Both ends are corners of the shape and have to come
    // out exactly.
    bulged.ApplyToExpand(edge, mapped, 5, FALSE);
    EXPECT_GT(mapped.GetSize(), 4);
    EXPECT_EQ(mapped[0], CPoint(0, 0));
    EXPECT_EQ(mapped[mapped.GetSize() - 1], CPoint(1000, 0));
    // A new envelope with no box changes nothing.
    EXPECT_EQ(Q2DEnvelope().Map({ 123, 456 }).x, 123);
}

TEST(Envelope, MovingMovesTheShapeAndReleasingBakesTheMoveIntoTheChild)
{
    Kernel::CPtr<CPolyCurveDo> child = MakeRect(CRect(0, 0, 10000, 10000));
    Kernel::CPtr<CEnvelopeDo> envelope = Enveloped({ child.Get() }, 400);
    // The shape was fitted to the child's box: the bulge scales with it.
    EXPECT_EQ(envelope->GetEnvelope().GetUndistortedBBox(), CRect(0, 0, 10000, 10000));
    EXPECT_EQ(envelope->GetBoundsRect(0), CRect(0, -3000, 10000, 10000));

    // The third and sixth values are the shift: 5000 to the right and 1000 down. The container
    // keeps it as its own transform, so the bulged top goes from -3000 to -2000 while the child
    // stays where it was.
    envelope->Transform(Q2DLtGeneral(1, 0, 5000, 0, 1, 1000));
    EXPECT_EQ(child->GetBoundsRect(0), CRect(0, 0, 10000, 10000)) << "the child's own geometry stays";
    EXPECT_EQ(envelope->GetBoundsRect(0), CRect(5000, -2000, 15000, 11000));

    // Saved and read back, the move is still known.
    Kernel::CPtr<CEnvelopeDo> loaded = RoundTrip(envelope.Get());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetBoundsRect(0), envelope->GetBoundsRect(0));
    EXPECT_EQ(loaded->GetEnvelopeTransform().GetM13(), 5000);

    // Nor does a change of line forget it.
    envelope->SetLineStyle(QuarnGDI::CLineStyle(200), QuarnGDI::CLineStyle::MaskAll);
    EXPECT_EQ(envelope->GetEnvelopeTransform().GetM13(), 5000);

    Kernel::CPtr<CGroupDo> layer = ObjectsTest::MakeGroup({});
    // Both the original and the copy read from the archive are released, which shows that a stored
    // move is baked in just as a live one is.
    for (CEnvelopeDo* released : { envelope.Get(), loaded.Get() }) {
        // The child is fetched before its container is emptied; afterwards it could no longer be
        // reached through GetAt.
        CBaseDoPtr first = released->GetAt(0);
        layer->TakeAccepted(*released, false);
        // Only the move is baked in, not the distortion: the top is 1000, the child's own 0 plus
        // the shift, and not the -2000 that the bulged container measured.
        EXPECT_EQ(first->GetBoundsRect(0), CRect(5000, 1000, 15000, 11000));
    }
}

TEST(Envelope, PerspectiveChildrenBecomeCurvesAndTextLikeShapesAreDistorted)
{
    Kernel::CPtr<CRotate3dDo> turned = new CRotate3dDo;
    turned->Add(MakeRect(CRect(0, 0, 1000, 1000)).Get());
    turned->OnChildrenChanged();
    turned->SetAngles(0, 30, 0);
    // The lift is 0, so the shape distorts nothing and the change of type comes from the container
    // alone: the perspective child that went in is found replaced by a plain curve object.
    Kernel::CPtr<CEnvelopeDo> envelope = Enveloped({ turned.Get() }, 0);
    ASSERT_EQ(envelope->GetCount(), 1);
    EXPECT_NE(dynamic_cast<CPolyCurveDo*>(envelope->GetAt(0)), nullptr);

    // Conversion gives distorted curves with the child's attributes.
    Kernel::CPtr<CEnvelopeDo> bulged = Enveloped({ MakeRect(CRect(0, 0, 10000, 10000)).Get() }, 400);
    CBaseDoVector curves;
    bulged->ConvertToCurves(curves);
    ASSERT_EQ(curves.size(), 1u);
    // The converted curve carries the bulge in its own geometry, with its top at -3000, whereas
    // the child inside the container keeps its undistorted box.
    EXPECT_EQ(curves[0]->GetBoundsRect(0).top, -3000);
    EXPECT_EQ(static_cast<CFilledDo*>(curves[0].Get())->GetFill(false, true),
              static_cast<CFilledDo*>(bulged->GetAt(0))->GetFill(false, true));
}

TEST(Envelope, ShapesWithNodesAddedKeepTheirSidesAndTooFewSegmentsChangeNothing)
{
    // The bulged shape with its top side split in two at its middle, as a
    // node added there leaves it: every point maps as before.
    const Q2DEnvelope four = Bulge(400);
    Q2DEnvelope five;
    five.SetUndistortedBBox(CRect(0, 0, 1000, 1000));
    auto* pCurve = new Q2DCurve;
    pCurve->StartCurve(CPoint(0, 0));
    // These points come from halving the cubic (0, 0), (333, -400), (667, -400), (1000, 0) at its
    // middle: the first control is halfway to (333, -400), and the halves meet at (500, -300).
    // Coordinates are rounded to whole units, which is why the comparison below allows a
    // difference of 2.
    pCurve->AddCubic(CPoint(167, -200), CPoint(333, -300), CPoint(500, -300));
    pCurve->AddCubic(CPoint(667, -300), CPoint(833, -200), CPoint(1000, 0));
    pCurve->AddCubic(CPoint(1000, 333), CPoint(1000, 667), CPoint(1000, 1000));
    pCurve->AddCubic(CPoint(667, 1000), CPoint(333, 1000), CPoint(0, 1000));
    pCurve->AddCubic(CPoint(0, 667), CPoint(0, 333), CPoint(0, 0));
    pCurve->SetIsClosed(TRUE);
    // The shape's present curves are cleared first so that the new outline is the only one.
    // UnlockCurves closes the edit before the shape is asked whether it is valid or used for
    // mapping.
    five.GetCurvesForEdit().DeleteAll();
    five.GetCurvesForEdit().Add(pCurve);
    five.UnlockCurves();
    ASSERT_TRUE(five.IsValid());
    for (const Q2DDblPoint in : { Q2DDblPoint(0, 0), Q2DDblPoint(250, 0), Q2DDblPoint(500, 500), Q2DDblPoint(800, 100),
                                  Q2DDblPoint(1000, 1000), Q2DDblPoint(100, 900) }) {
        SCOPED_TRACE(testing::Message() << in.x << "," << in.y);
        EXPECT_NEAR(five.Map(in).x, four.Map(in).x, 2);
        EXPECT_NEAR(five.Map(in).y, four.Map(in).y, 2);
    }

    // Three segments make no envelope: points stay.
    Q2DEnvelope three;
    three.SetUndistortedBBox(CRect(0, 0, 1000, 1000));
    auto* pTriangle = new Q2DCurve;
    pTriangle->StartCurve(CPoint(0, 0));
    pTriangle->AddLine(CPoint(1000, 0));
    pTriangle->AddLine(CPoint(500, 1000));
    pTriangle->AddLine(CPoint(0, 0));
    pTriangle->SetIsClosed(TRUE);
    three.GetCurvesForEdit().DeleteAll();
    three.GetCurvesForEdit().Add(pTriangle);
    three.UnlockCurves();
    // An outline needs at least four segments, one for each side of the box. With fewer, Map hands
    // the point back unchanged, so callers get undistorted output rather than an error.
    EXPECT_FALSE(three.IsValid());
    EXPECT_EQ(three.Map({ 300, 700 }).x, 300);
    EXPECT_EQ(three.Map({ 300, 700 }).y, 700);
}

TEST(Envelope, EditingTheNodesSetsTheStyleIndex)
{
    Kernel::CPtr<CEnvelopeDo> envelope = Enveloped({ MakeRect(CRect(0, 0, 10000, 10000)).Get() }, 0);
    // Any value other than 1 will do here; it makes the change of index at EndCurveEdit visible.
    envelope->SetStyleIndex(7);
    Q2DPolyCurve* pCurves = envelope->BeginCurveEdit();
    ASSERT_NE(pCurves, nullptr);
    // Lift the top side's controls: the shape bulges.
    pCurves->GetAt(0)->GetPoints()[1].y = -4000;
    // Point 0 is the top left corner, so points 1 and 2 are the top side's two controls. The
    // curves are edited in the units of the fitted box, hence -4000 here where Bulge would take a
    // lift of 400.
    pCurves->GetAt(0)->GetPoints()[2].y = -4000;
    envelope->EndCurveEdit();
    EXPECT_EQ(envelope->GetStyleIndex(), 1);
    EXPECT_EQ(envelope->GetBoundsRect(0).top, -3000);
}

TEST(Envelope, DrawsItsChildrenThroughTheShape)
{
    Kernel::CPtr<CEnvelopeDo> envelope = Enveloped({ MakeRect(CRect(0, 0, 10000, 10000)).Get() }, 400);
    CCanvas canvas(CRect(-1000, -5000, 11000, 11000));
    envelope->RenderEffects(&canvas.stack);
    EXPECT_EQ(canvas.At(5000, -2000), RGB(200, 40, 40)) << "the bulge above the child's own top";
    // The top side has risen only about 570 units at x = 500, so y = -2000 is still outside the
    // shape there, although it is well inside at the middle.
    EXPECT_EQ(canvas.At(500, -2000), RGB(255, 255, 255)) << "beside the bulge";
    EXPECT_EQ(canvas.At(5000, 9000), RGB(200, 40, 40));
}

TEST(Envelope, APictureFirstGivesEveryChildItsPictureAsFill)
{
    // A picture has no fill of its own; under a distorting container it is
    // drawn as its outline filled with its picture.
    auto picture = [] {
        // The bytes 1E, 64 and C8 are 30, 100 and 200, the colour looked for on the canvas below.
        Kernel::CPtr<CNewBitmapDo> p = new CNewBitmapDo(PicturesTest::MakeResource(20, 20, 0xFF1E64C8).Get());
        p->SetBounds(CRect(0, 0, 10000, 10000));
        return p;
    };
    Kernel::CPtr<CNewBitmapDo> first = picture();
    Kernel::CPtr<CPolyCurveDo> beside = Coloured(CRect(2000, 2000, 3000, 3000), RGB(10, 200, 10));
    ASSERT_TRUE(first->GetFill(false, false).IsNone());
    Kernel::CPtr<CEnvelopeDo> envelope = Enveloped({ first.Get(), beside.Get() }, 400);
    EXPECT_FALSE(first->GetFill(false, false).IsNone());
    // The neighbour loses its own green: the first child's picture becomes the fill of the other
    // children too.
    EXPECT_EQ(beside->GetFill(false, false), first->GetFill(false, false));
    CCanvas canvas(CRect(-1000, -5000, 11000, 11000));
    envelope->RenderEffects(&canvas.stack);
    EXPECT_EQ(canvas.At(5000, -2000), RGB(30, 100, 200)) << "the picture drawn up into the bulge";
    EXPECT_EQ(canvas.At(500, -2000), RGB(255, 255, 255));

    // The perspective and roughen containers do the same; a picture that is
    // not first leaves the fills alone.
    Kernel::CPtr<CNewBitmapDo> turnedPicture = picture();
    Kernel::CPtr<CRotate3dDo> turned = new CRotate3dDo;
    turned->Add(turnedPicture.Get());
    // No angles are set on this container, so the fill is in place after OnChildrenChanged,
    // without waiting for a distortion or a drawing.
    turned->OnChildrenChanged();
    EXPECT_FALSE(turnedPicture->GetFill(false, false).IsNone());
    Kernel::CPtr<CNewBitmapDo> roughPicture = picture();
    Kernel::CPtr<CRoughenDo> rough = new CRoughenDo;
    rough->Add(roughPicture.Get());
    rough->OnChildrenChanged();
    EXPECT_FALSE(roughPicture->GetFill(false, false).IsNone());
    Kernel::CPtr<CNewBitmapDo> second = picture();
    Kernel::CPtr<CPolyCurveDo> shape = Coloured(CRect(0, 0, 1000, 1000), RGB(10, 200, 10));
    // The returned container is dropped at once. Both children are held by their own pointers, so
    // their fills can still be checked afterwards.
    Enveloped({ shape.Get(), second.Get() }, 0);
    EXPECT_TRUE(second->GetFill(false, false).IsNone());
    EXPECT_EQ(shape->GetFill(false, false), QuarnGDI::CFillSolid(RGB(10, 200, 10)));
}

TEST(Envelope, EmptyContainersMeasureLikeAnEmptyGroupAndDrawNothing)
{
    // Every effect container without children is measured and drawn
    // without reaching for a child.
    Kernel::CPtr<CGroupDo> group = ObjectsTest::MakeGroup({});
    Kernel::CPtr<CEnvelopeDo> envelope = new CEnvelopeDo;
    // Setting a shape must also work when there is no children's box to fit it to.
    envelope->SetEnvelope(Bulge(300));
    CCanvas canvas(CRect(0, 0, 2000, 2000));
    envelope->RenderEffects(&canvas.stack);
    // The expected rectangle is taken from an empty group rather than written out, so the two
    // kinds of container have to agree whatever that rectangle is.
    EXPECT_EQ(envelope->GetBoundsRect(2), group->GetBoundsRect(2));
    CBaseDoVector curves;
    envelope->ConvertToCurves(curves);
    EXPECT_TRUE(curves.empty());
    EXPECT_EQ(canvas.At(1000, 1000), RGB(255, 255, 255));
    Kernel::CPtr<CEnvelopeDo> loaded = RoundTrip(envelope.Get());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetCount(), 0);
}

TEST(Envelope, AnOlderEnvelopeRecordIsReadInDrawingUnits)
{
    // Schema 12: the container, an envelope record of the older library in
    // 1/1440 inch with its top side bulging, the transform and the style index.
    Kernel::CPtr<CEnvelopeDo> source = Enveloped({ MakeRect(CRect(0, 0, 5000, 5000)) }, 0);
    CEnvelope older;
    older.SetBounds(CRect(0, 0, 100, 100));
    // Only the first control of the top side is moved, so the one point to follow through the
    // conversion is number 1.
    older.GetCurves().GetAt(0)->MovePoint(1, 33, -30);
    older.BuildEdges();
    const Q2DLtGeneral transform;
    const TestSupport::Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) {
        ar << 12;
        // The qualified call writes the base container's part alone. The envelope's own Serialize
        // would write its current layout, and the older fields are put in by hand around this
        // part.
        source->CContainerDo::Serialize(ar);
        ar << static_cast<CObject*>(&older);
        QCFF::Serialize(ar, const_cast<CObject&>(static_cast<const CObject&>(transform)));
        ar << static_cast<WORD>(1);
    });
    Kernel::CPtr<CEnvelopeDo> read = new CEnvelopeDo;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { read->Serialize(ar); });
    const Q2DEnvelope& shape = read->GetEnvelope();
    EXPECT_EQ(shape.GetUndistortedBBox(), CRect(0, 0, 5000, 5000));
    ASSERT_EQ(shape.GetCurves().GetSize(), 1);
    const Q2DCurve& curve = *shape.GetCurves().GetAt(0);
    // A closed outline of four cubics has one start point and three more for each side, 13 in all,
    // with corners at 0, 3, 6, 9 and 12. The box grows from 100 to 5000, a factor of 50, so the
    // moved control (33, -30) becomes (1650, -1500).
    EXPECT_EQ(curve.GetPointCount(), 13);
    EXPECT_EQ(curve.GetPoint(1), CPoint(1650, -1500));
    EXPECT_EQ(curve.GetPoint(6), CPoint(5000, 5000));
    EXPECT_TRUE(curve.IsClosed());

    // The same record named twice by the archive is damage, not a second reading.
    const TestSupport::Bytes twice = TestSupport::StoreArchive([&](CArchive& ar) {
        ar << static_cast<CObject*>(&older);
        // CArchive remembers the objects it has written, so the second insertion stores a
        // reference to the first instead of another record. The second ReadOldEnvelope has to
        // refuse it with badIndex.
        ar << static_cast<CObject*>(&older);
    });
    EXPECT_EQ(TestSupport::LoadCause(twice, [](CArchive& ar) {
                  Kernel::CPtr<Q2DEnvelope> first;
                  ReadOldEnvelope(ar, first);
                  ReadOldEnvelope(ar, first);
              }),
              CArchiveException::badIndex);
}
