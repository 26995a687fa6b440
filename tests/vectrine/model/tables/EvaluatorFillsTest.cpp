// Fills and transparencies of the older evaluator family become the
// rendering library's: points, stops, eases and the kinds' settings, and the
// older gallery layouts read through them.
#include "../CoreTestSupport.h"

#include "model/colour/RefColour.h"
#include "model/fills/ColourCurve.h"
#include "model/fills/WinDEFillLinear.h"
#include "model/fills/WinDEFillMesh.h"
#include "model/mesh/FillMesh.h"
#include "model/mesh/MeshNet.h"
#include "model/mesh/MeshNode.h"
#include "model/fills/WinDEFillSolid.h"
#include "model/fills/WinDEFillThreeColour.h"
#include "model/fills/colourcurve/WinDEFillColourCurveLinear.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/legacy/ConvertEvaluatorFills.h"
#include "model/transparency/WinDETransBlend.h"
#include "model/transparency/WinDETransLinear.h"
#include "model/transparency/WinDETransSolid.h"

#include <Kernel/PtrMapsSession.h>
#include <QuarnGDI/colour/ColourIntPair.h>
#include <QuarnGDI/colour/ColourIntPairs.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/fills/FillDiscreteMesh.h>
#include <QuarnGDI/fills/FillGradient.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/fills/FillThreeColour.h>
#include <QuarnGDI/transparency/TransparencyLinear.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using QuarnGDI::CFill;

// Builds fills and transparencies of the older classes, passes them through ConvertEvaluatorFill
// or ConvertEvaluatorTransparency, and compares the control points, stops and colours of the
// library object that comes back. The second argument of both functions decides whether points
// keep their numbers or are multiplied by 50 into document units. Controls and Positions read a
// result back for comparison, and OldLinear supplies a three-stop ramp that serves both direct
// conversion and a gallery archive. The last test writes older table layouts to byte archives and
// loads them into the gallery tables, where points must arrive unscaled.
std::vector<Q2DDblPoint> Controls(const CFill& fill)
{
    QuarnGDI::CDblPoints points;
    fill.GetControls(points);
    return points;
}

// Lists the stop positions in order. The cast is to a reference, so a fill that is no gradient
// throws std::bad_cast and fails the test instead of giving an empty list.
std::vector<int> Positions(const CFill& fill)
{
    std::vector<int> positions;
    const auto& stops = dynamic_cast<const QuarnGDI::CFillGradient&>(fill).GetColourIntPairs();
    for (INT_PTR i = 0; i < stops.GetSize(); ++i)
        positions.push_back(stops[i].GetPosition());
    return positions;
}

// A ramp from black through red to white, with stops in whole percent and a horizontal line from
// (10, 20) to (100, 20). The caller owns it.
std::unique_ptr<WinDEFillLinear> OldLinear()
{
    auto old = std::make_unique<WinDEFillLinear>();
    // Clears whatever stops the fill starts with, so the position checks see exactly the three
    // added here.
    old->RemoveAllStops();
    old->AddStop(CRefColour(RGB(0, 0, 0), nullptr), 0);
    old->AddStop(CRefColour(RGB(255, 0, 0), nullptr), 50);
    old->AddStop(CRefColour(RGB(255, 255, 255), nullptr), 100);
    old->SetPoint(0, CPoint(10, 20));
    old->SetPoint(1, CPoint(100, 20));
    return old;
}

class EvaluatorFillsTest : public CoreTest
{
};

TEST_F(EvaluatorFillsTest, PointsScaleUnlessKeptAndStopsBecomeHundredthsOfAPercent)
{
    const std::unique_ptr<WinDEFillLinear> old = OldLinear();
    std::unique_ptr<CFill> document(ConvertEvaluatorFill(old.get(), false));
    std::unique_ptr<CFill> gallery(ConvertEvaluatorFill(old.get(), true));
    ASSERT_NE(dynamic_cast<QuarnGDI::CFillLinear*>(document.get()), nullptr);
    // Without keeping, each coordinate is multiplied by 50: (10, 20) becomes (500, 1000) and (100,
    // 20) becomes (5000, 1000).
    EXPECT_EQ(Controls(*document), (std::vector<Q2DDblPoint> { { 500, 1000 }, { 5000, 1000 } }));
    EXPECT_EQ(Controls(*gallery), (std::vector<Q2DDblPoint> { { 10, 20 }, { 100, 20 } }));
    // Whole percent times 100 gives the library's positions, so the middle stop at 50 becomes
    // 5000.
    EXPECT_EQ(Positions(*document), (std::vector<int> { 0, 5000, 10000 }));

    // Null gives null; a class the conversion does not know gives a plain solid fill.
    EXPECT_EQ(ConvertEvaluatorFill(nullptr, false), nullptr);
    // An instance of the base class itself stands for a kind that matches none of the known fills.
    WinDEFill unknown;
    std::unique_ptr<CFill> solid(ConvertEvaluatorFill(&unknown, false));
    EXPECT_NE(dynamic_cast<QuarnGDI::CFillSolid*>(solid.get()), nullptr);
}

TEST_F(EvaluatorFillsTest, ColourCurvesEaseAStopOnlyOffTheStraightLine)
{
    // Curve controls are in percent of a unit square. (30, 30) and (70, 70) both lie on the
    // diagonal, which is the straight line, so that case expects no ease; (25, 75) lies off it and
    // must come through as (0.25, 0.75).
    const struct {
        BYTE x1, y1, x2, y2;
        bool eased;
    } cases[] = { { 30, 30, 70, 70, false }, { 25, 75, 25, 75, true } };
    for (const auto& c : cases) {
        WinDEFillColourCurveLinear old;
        old.RemoveAllStops();
        CColourCurve straight;
        CColourCurve curve;
        curve.m_first = Grabba(c.x1, c.y1);
        curve.m_second = Grabba(c.x2, c.y2);
        // Both curves are sampled with the identity function in both cases, so the cases differ in
        // their control points only.
        curve.SetSamples(0, 100, [](int x) { return x; });
        straight.SetSamples(0, 0, [](int x) { return x; });
        old.AddStop(CRefColour(RGB(0, 0, 0), nullptr), straight);
        old.AddStop(CRefColour(RGB(255, 255, 255), nullptr), curve);
        std::unique_ptr<CFill> fill(ConvertEvaluatorFill(&old, false));
        const auto& stops = dynamic_cast<const QuarnGDI::CFillGradient&>(*fill).GetColourIntPairs();
        ASSERT_EQ(stops.GetSize(), 2);
        Q2DDblPoint p1, p2;
        // The eased curve was added with the second older stop, yet it is read from the first
        // pair: the library keeps the ease with the stop a span leaves, the older fill with the
        // stop it reaches.
        stops[0].GetBezier(p1, p2);
        if (c.eased) {
            EXPECT_EQ(p1, Q2DDblPoint(0.25, 0.75));
            EXPECT_EQ(p2, Q2DDblPoint(0.25, 0.75));
        } else {
            Q2DDblPoint d1, d2;
            // A pair made by default supplies the expected controls, so the test does not depend
            // on which numbers the library uses for no ease.
            QuarnGDI::CColourIntPair().GetBezier(d1, d2);
            EXPECT_EQ(p1, d1);
            EXPECT_EQ(p2, d2);
        }
    }
}

TEST_F(EvaluatorFillsTest, FlaggedThreeColourFillRotatesItsStopPositions)
{
    WinDEFillThreeColour old;
    old.RemoveAllStops();
    old.AddStop(CRefColour(RGB(255, 0, 0), nullptr), 0);
    old.AddStop(CRefColour(RGB(0, 255, 0), nullptr), 50);
    old.AddStop(CRefColour(RGB(0, 0, 255), nullptr), 100);
    // This flag sets off the rotation. The stops were added as red 0, green 50 and blue 100.
    old.SetInvertedTiling(true);
    std::unique_ptr<CFill> fill(ConvertEvaluatorFill(&old, false));
    // The positions read the same before and after, because the stops come back in ascending
    // order; only the colours below can show that a rotation took place.
    EXPECT_EQ(Positions(*fill), (std::vector<int> { 0, 5000, 10000 }));
    const auto& stops = dynamic_cast<const QuarnGDI::CFillGradient&>(*fill).GetColourIntPairs();
    // Green now starts, blue is in the middle and red ends.
    EXPECT_EQ(stops[0].GetColour()->GetRGB(), RGB(0, 255, 0));
    EXPECT_EQ(stops[1].GetColour()->GetRGB(), RGB(0, 0, 255));
    EXPECT_EQ(stops[2].GetColour()->GetRGB(), RGB(255, 0, 0));
}

TEST_F(EvaluatorFillsTest, SolidFillCombinesItsShadeWithTheColoursTint)
{
    // The tint sits on the colour and the shade on the fill. They are given different values, 20
    // and 50, and the library's fill has to carry both in the single tint of its colour.
    CRefColour colour(RGB(200, 100, 50), nullptr);
    colour.SetTint(20);
    WinDEFillSolid old(colour);
    old.SetShade(50);
    std::unique_ptr<CFill> fill(ConvertEvaluatorFill(&old, false));
    const auto* solid = dynamic_cast<QuarnGDI::CFillSolid*>(fill.get());
    ASSERT_NE(solid, nullptr);
    ASSERT_NE(solid->GetColour(), nullptr);
    // The expected number comes from the library's own CombineTints, tint first and shade second,
    // so the test fixes how the two are combined and not a rounded literal.
    EXPECT_DOUBLE_EQ(solid->GetColour()->GetTint(), QuarnGDI::CColour::CombineTints(20, 50));
}

TEST_F(EvaluatorFillsTest, TransparenciesDegenerateAndBlends)
{
    WinDETransLinear old;
    old.RemoveAllStops();
    old.AddStop(10, 0);
    old.AddStop(90, 100);
    // Both ends fall on one point, so the ramp has no length and no direction.
    old.SetPoint(0, CPoint(40, 40));
    old.SetPoint(1, CPoint(40, 40));
    std::unique_ptr<CFill> linear(ConvertEvaluatorTransparency(&old, false));
    ASSERT_NE(dynamic_cast<QuarnGDI::CTransparencyLinear*>(linear.get()), nullptr);
    const auto& stops = dynamic_cast<const QuarnGDI::CFillGradient&>(*linear).GetColourIntPairs();
    ASSERT_EQ(stops.GetSize(), 2);
    EXPECT_EQ(stops[0].GetPosition(), 0);
    EXPECT_EQ(stops[1].GetPosition(), 10000);
    // The older stops differ, 10 against 90, but a ramp without length can show one level only:
    // both stops stay, at 0 and 10000, with the same colour.
    EXPECT_EQ(stops[0].GetColour()->GetRGB(), stops[1].GetColour()->GetRGB());

    // Two ends of 255 leave nothing transparent, so the blend collapses to the library's class for
    // no transparency instead of a blended one.
    WinDETransBlend opaque(WinDETransSolid(255), WinDETransSolid(255), 50);
    std::unique_ptr<CFill> none(ConvertEvaluatorTransparency(&opaque, false));
    EXPECT_NE(dynamic_cast<QuarnGDI::CTransparencyNone*>(none.get()), nullptr);
    // One end of 100 is enough to need a real transparency. The test leaves its class open and
    // asks only that it is neither null nor the none class.
    WinDETransBlend mixed(WinDETransSolid(255), WinDETransSolid(100), 50);
    std::unique_ptr<CFill> tween(ConvertEvaluatorTransparency(&mixed, false));
    ASSERT_NE(tween, nullptr);
    EXPECT_EQ(dynamic_cast<QuarnGDI::CTransparencyNone*>(tween.get()), nullptr);
}

// An older mesh's junctions become the library net's nodes row by row,
// placed by the mesh's rectangle (in document units unless kept), with
// their colours.
TEST_F(EvaluatorFillsTest, MeshJunctionsBecomeTheNetsNodes)
{
    auto* mesh = new CFillMesh;
    mesh->Create(1, 2); // one row of two patches: 3 x 2 junctions
    mesh->SetRect(CRect(0, 0, 200, 100));
    // Two steps east from the first junction lead to the end of the top row. Counted row by row
    // that is node 2, which the colour check below relies on.
    CMesh_Node* corner = mesh->GetNet().GetFirst()->NextJunction(MESH_EAST)->NextJunction(MESH_EAST);
    ASSERT_NE(corner, nullptr);
    mesh->SetNodeColour(corner, CRefColour(RGB(255, 0, 0), nullptr));
    WinDEFillMesh old;
    old.SetMesh(mesh);
    // The same older fill is converted twice, so the first pass must leave it unchanged for the
    // second.
    for (const bool keep : { false, true }) {
        SCOPED_TRACE(keep);
        std::unique_ptr<CFill> fill(ConvertEvaluatorFill(&old, keep));
        const auto* discrete = dynamic_cast<const QuarnGDI::CFillDiscreteMesh*>(fill.get());
        ASSERT_NE(discrete, nullptr);
        const QuarnGDI::CMeshNet& net = discrete->GetNet();
        ASSERT_EQ(net.GetAcross(), 3);
        ASSERT_EQ(net.GetDown(), 2);
        const double scale = keep ? 1 : 50;
        // A node's index is its column plus three times its row. Node 2 is column 2 of row 0, at
        // (200, 0); node 4 is column 1 of row 1, at (100, 100), or (5000, 5000) in document units.
        EXPECT_EQ(net.GetNodePosition(2), Q2DDblPoint(200 * scale, 0));
        EXPECT_EQ(net.GetNodePosition(4), Q2DDblPoint(100 * scale, 100 * scale));
        ASSERT_NE(net.GetNodeColour(2), nullptr);
        EXPECT_EQ(net.GetNodeColour(2)->GetRGB(), RGB(255, 0, 0));
        // A junction without a colour is black.
        ASSERT_NE(net.GetNodeColour(0), nullptr);
        EXPECT_EQ(net.GetNodeColour(0)->GetRGB(), RGB(0, 0, 0));
    }
}

// The older gallery layouts: the class schema, an object array of older
// objects, then the names. Gallery points stay in their own units, for
// transparencies as for fills.
TEST_F(EvaluatorFillsTest, OlderGalleryTablesKeepTheirPoints)
{
    WinDETransLinear transparency;
    transparency.SetPoint(0, CPoint(10, 20));
    transparency.SetPoint(1, CPoint(100, 20));
    const TestSupport::Bytes transBytes = TestSupport::StoreArchive([&](CArchive& ar) {
        // The transparency table reads the class schema itself, so it comes first in these bytes.
        ar << 10;
        ar.WriteCount(1);
        ar.WriteObject(&transparency);
        CStringArray names;
        names.Add(L"Old ramp");
        names.Serialize(ar);
    });
    CTransTable transTable;
    TestSupport::LoadArchive(transBytes, transTable);
    ASSERT_EQ(transTable.GetCount(), 1);
    EXPECT_EQ(transTable.GetEntryName(0), CString(L"Old ramp"));
    EXPECT_EQ(Controls(*transTable.GetAt(0)), (std::vector<Q2DDblPoint> { { 10, 20 }, { 100, 20 } }));

    const std::unique_ptr<WinDEFillLinear> fill = OldLinear();
    const TestSupport::Bytes fillBytes = TestSupport::StoreArchive([&](CArchive& ar) {
        // No schema number is written here, because ReadOldTable is called directly and starts at
        // the object count.
        ar.WriteCount(1);
        ar.WriteObject(fill.get());
        CStringArray names;
        names.Add(L"Sunset");
        names.Serialize(ar);
    });
    CFillTable fillTable;
    TestSupport::LoadArchive(fillBytes, [&](CArchive& ar) { fillTable.ReadOldTable(ar); });
    ASSERT_EQ(fillTable.GetCount(), 1);
    EXPECT_EQ(fillTable.GetEntryName(0), CString(L"Sunset"));
    EXPECT_EQ(Controls(*fillTable.GetAt(0)), (std::vector<Q2DDblPoint> { { 10, 20 }, { 100, 20 } }));

    // A names array that does not match leaves the table as it was; so does
    // a count beyond the bytes left.
    const TestSupport::Bytes mismatched = TestSupport::StoreArchive([&](CArchive& ar) {
        ar << 10;
        ar.WriteCount(1);
        ar.WriteObject(&transparency);
        CStringArray names;
        // An empty names array is stored against one object, so the two counts disagree.
        names.Serialize(ar);
    });
    EXPECT_EQ(TestSupport::ArchiveCause([&] { TestSupport::LoadArchive(mismatched, transTable); }),
              CArchiveException::badIndex);
    // The table still holds the one entry of the first load. A load must therefore be complete
    // before it replaces what the table had.
    EXPECT_EQ(transTable.GetCount(), 1);
    const TestSupport::Bytes huge = TestSupport::StoreArchive([&](CArchive& ar) {
        ar << 10;
        // The archive ends right after this count, so not even the first object could be read.
        ar.WriteCount(0x7FFFFFF0);
    });
    EXPECT_EQ(TestSupport::ArchiveCause([&] { TestSupport::LoadArchive(huge, transTable); }), CArchiveException::endOfFile);
    EXPECT_EQ(transTable.GetCount(), 1);
}

} // namespace
