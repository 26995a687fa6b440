// The fill evaluators: stops, equality, geometry, painting and their archive
// form, including a stream written by hand and streams that must be refused.
#include "../RasterTestSupport.h"

#include "model/base/LtGeneral.h"
#include "model/colour/RefColour.h"
#include "model/fills/WinDEFillBitmap.h"
#include "model/fills/WinDEFillBlend.h"
#include "model/fills/colourcurve/WinDEFillColourCurveBitmap.h"
#include "model/fills/WinDEFillFourColour.h"
#include "model/fills/WinDEFillFractal.h"
#include "model/fills/WinDEFillThreeColour.h"
#include "model/fills/colourcurve/WinDEFillColourCurveConical.h"
#include "model/fills/colourcurve/WinDEFillColourCurveEllipse.h"
#include "model/fills/colourcurve/WinDEFillColourCurveLinear.h"
#include "model/fills/colourcurve/WinDEFillColourCurveRadial.h"
#include "model/fills/colourcurve/WinDEFillColourCurveSquare.h"
#include "model/fills/WinDEFillConical.h"
#include "model/fills/WinDEFillEllipse.h"
#include "model/fills/WinDEFillLinear.h"
#include "model/fills/WinDEFillNone.h"
#include "model/fills/WinDEFillRadial.h"
#include "model/fills/WinDEFillSolid.h"
#include "model/fills/WinDEFillSquare.h"
#include "model/fills/ColourCurve.h"
#include "model/fills/ColourRamp.h"

#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/PrintCString.h>
#include <gtest/gtest.h>
#include <afxarchive.h>

#include <functional>
#include <memory>

using RasterTest::MakeBitmap;
using RasterTest::Pixel;
using TestSupport::Bytes;

namespace {

// Every kind of these evaluators, made with something set beyond its defaults.
std::vector<std::pair<const char*, std::function<WinDEFill*()>>> Kinds()
{
    // Sets a shade, a named stop and points that are negative or beyond the usual range, so that a
    // loaded fill cannot equal this one by defaults alone. It returns the base type, hence the
    // casts where a kind sets more.
    auto graded = [](WinDEFillGradient* fill) {
        fill->SetShade(-30);
        fill->RemoveAllStops();
        fill->AddStop(CRefColour(RGB(250, 10, 10), _T("Sunset")), 0);
        fill->AddStop(CRefColour(RGB(10, 250, 10), nullptr), 35);
        fill->AddStop(CRefColour(RGB(10, 10, 250), nullptr), 100);
        fill->SetPoints(CPoint(-5, 7), CPoint(300, -20), CPoint(40, 4000));
        return fill;
    };
    // The same for the colour-curve fills: the second stop has a squared curve and a handle
    // changed by hand, and both have to come through the archive.
    auto curved = [](WinDEFillColourCurve* fill) {
        fill->RemoveAllStops();
        CColourCurve first, second;
        first.SetSamples(0, 0, [](int) { return 0; });
        second.SetSamples(0, 100, [](int x) { return x * x / 100; });
        second.m_first = Grabba(40, 5);
        fill->AddStop(CRefColour(RGB(0, 0, 90), nullptr), first);
        fill->AddStop(CRefColour(RGB(255, 200, 0), _T("Gold")), second);
        fill->SetPoints(CPoint(1, 2), CPoint(300, 4), CPoint(5, 600));
        fill->SetShade(12);
        return fill;
    };
    // The makers capture by copy, because they are called after this function and its local
    // lambdas are gone. Each call makes a new fill that the caller owns.
    return {
        { "none", [] { return new WinDEFillNone; } },
        { "solid", [] {
             auto* solid = new WinDEFillSolid(CRefColour(RGB(1, 2, 3), _T("Ink")));
             solid->SetShade(40);
             return solid;
         } },
        { "linear", [=] { return graded(new WinDEFillLinear); } },
        { "radial", [=] { return graded(new WinDEFillRadial); } },
        { "ellipse", [=] { return graded(new WinDEFillEllipse); } },
        { "conical", [=] { return graded(new WinDEFillConical); } },
        { "square", [=] { return graded(new WinDEFillSquare); } },
        { "curve linear", [=] { return curved(new WinDEFillColourCurveLinear); } },
        { "curve radial", [=] { return curved(new WinDEFillColourCurveRadial); } },
        { "curve ellipse", [=] { return curved(new WinDEFillColourCurveEllipse); } },
        { "curve conical", [=] { return curved(new WinDEFillColourCurveConical); } },
        { "curve square", [=] { return curved(new WinDEFillColourCurveSquare); } },
        { "bitmap", [=] {
             auto* fill = static_cast<WinDEFillBitmap*>(graded(new WinDEFillBitmap));
             fill->SetBitmapName(_T("/pictures/brick.png"));
             fill->SetColourise(true);
             fill->SetInvertedTiling(true);
             return fill;
         } },
        { "curve bitmap", [=] {
             auto* fill = static_cast<WinDEFillColourCurveBitmap*>(curved(new WinDEFillColourCurveBitmap));
             fill->SetBitmapName(_T("/pictures/brick.png"));
             fill->SetInvertedTiling(true);
             return fill;
         } },
        { "fractal", [=] {
             auto* fill = static_cast<WinDEFillFractal*>(graded(new WinDEFillFractal));
             fill->SetSeed(31337);
             fill->SetRoughness(90);
             fill->SetResolution(64);
             fill->SetInvertedTiling(true);
             return fill;
         } },
        { "four colour", [=] {
             auto* fill = static_cast<WinDEFillFourColour*>(graded(new WinDEFillFourColour));
             fill->SetCorners(CPoint(1, 2), CPoint(30, 4), CPoint(5, 60), CPoint(70, 80));
             fill->SetInvertedTiling(true);
             return fill;
         } },
        { "three colour", [=] {
             auto* fill = static_cast<WinDEFillThreeColour*>(graded(new WinDEFillThreeColour));
             fill->SetInvertedTiling(true);
             return fill;
         } },
        { "blend", [=] {
             // The blend holds clones, so both sources may end here. This entry has to stay the
             // last one, as the archive test takes the blend from the back of the list.
             std::unique_ptr<WinDEFill> a(graded(new WinDEFillRadial));
             WinDEFillSolid b(CRefColour(RGB(9, 9, 9), nullptr));
             return a->BlendWith(b, 65);
         } },
    };
}

// WriteObject puts the class in front of the data, which lets the loader create the right kind
// without being told.
Bytes StoreFill(const WinDEFill* fill)
{
    return TestSupport::StoreArchive([&](CArchive& ar) { ar.WriteObject(fill); });
}

// The result stays null if nothing was read; otherwise the caller owns the fill.
std::unique_ptr<WinDEFill> LoadFill(const Bytes& bytes)
{
    WinDEFill* fill = nullptr;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { fill = ReadFillObject(ar); });
    return std::unique_ptr<WinDEFill>(fill);
}

// Sends each kind through the archive and compares class, kind, version, shade and equality. One
// pixel is compared as well, to catch a loaded fill that calls itself equal but paints
// differently.
TEST(FillArchive, EveryKindSavesAndLoadsEqual)
{
    for (auto& [name, make] : Kinds()) {
        std::unique_ptr<WinDEFill> fill(make());
        const auto loaded = LoadFill(StoreFill(fill.get()));
        ASSERT_TRUE(loaded) << name;
        EXPECT_EQ(loaded->GetRuntimeClass(), fill->GetRuntimeClass()) << name;
        EXPECT_EQ(loaded->GetKind(), fill->GetKind()) << name;
        EXPECT_EQ(loaded->GetVersion(), 11) << name;
        EXPECT_TRUE(loaded->IsEqual(*fill)) << name;
        EXPECT_EQ(loaded->GetShade(), fill->GetShade()) << name;
        // Painted alike.
        auto a = MakeBitmap(40, 30), b = MakeBitmap(40, 30);
        fill->Render(a.get(), false, false, false);
        loaded->Render(b.get(), false, false, false);
        EXPECT_EQ(Pixel(*a, 33, 11), Pixel(*b, 33, 11)) << name;
        // And a clone is equal too.
        std::unique_ptr<WinDEFill> clone(fill->Clone());
        EXPECT_TRUE(clone->IsEqual(*fill)) << name;
    }
    // IsEqual alone would not show which parts a blend has, so they are checked by kind here.
    std::unique_ptr<WinDEFill> blend(Kinds().back().second());
    const auto loaded = LoadFill(StoreFill(blend.get()));
    const auto* parts = dynamic_cast<const WinDEFillBlend*>(loaded.get());
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->GetAmount(), 65);
    EXPECT_EQ(parts->GetFirst()->GetKind(), FillKind_Radial);
    EXPECT_EQ(parts->GetSecond()->GetKind(), FillKind_Solid);
}

// Spells out the layout: version and shade, the count of colours and the colours, the count of
// positions and the positions, then two points. Negative numbers are stored as 32-bit values in
// two's complement.
TEST(FillArchive, HandWrittenLinearFillLoadsAsStated)
{
    Bytes bytes;
    bytes.NewClass(10, "WinDEFillLinear").Dword(11).Dword(DWORD(-25));
    // Two colour objects: the second names the colour class by its index.
    bytes.Word(2).NewClass(0, "CRefColour").WideString(u"Sky").WideString(u"").Dword(RGB(0, 128, 255)).Dword(20);
    // Classes and objects share one numbering in an archive: the fill's class is 1, the fill 2,
    // the colour class 3 and the first colour 4. The high bit marks a class, so 0x8003 means
    // another object of class 3.
    bytes.Word(0x8003).WideString(u"").WideString(u"").Dword(RGB(255, 255, 0)).Dword(0);
    bytes.Word(2).Word(0).Word(100);
    bytes.Dword(100).Dword(200).Dword(DWORD(-300)).Dword(400);

    const auto fill = LoadFill(bytes);
    const auto* linear = dynamic_cast<const WinDEFillLinear*>(fill.get());
    ASSERT_TRUE(linear);
    EXPECT_EQ(linear->GetShade(), -25);
    ASSERT_EQ(linear->GetStopCount(), 2);
    EXPECT_EQ(linear->GetStopColour(0).GetName(), CString(_T("Sky")));
    EXPECT_EQ(linear->GetStopColour(0).GetTint(), 20);
    EXPECT_EQ(linear->GetStopColour(1).GetColour(), RGB(255, 255, 0));
    EXPECT_EQ(linear->GetPosition(1), 100);
    EXPECT_EQ(linear->GetPoint(0), CPoint(100, 200));
    EXPECT_EQ(linear->GetPoint(1), CPoint(-300, 400));
    // Written back, the same bytes.
    EXPECT_EQ(TestSupport::Hex(StoreFill(fill.get())), TestSupport::Hex(bytes));
}

// Each case spoils one thing and names the archive exception it must raise. Checking the cause,
// and not just the failure, shows that the stream was refused for the intended reason.
TEST(FillArchive, DamagedStreamsAreRefused)
{
    WinDEFillLinear linear;
    const Bytes good = StoreFill(&linear);
    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
    };
    std::vector<Case> cases;
    {
        Bytes b = good;
        // The version follows the class entry: 2 bytes of tag, 2 of schema, 2 of name length and
        // the 15 letters of the name. Byte 21 is therefore its low byte.
        b[2 + 2 + 2 + 15] = 12;  // version 12 is newer than this program
        cases.push_back({ "newer version", b, CArchiveException::badSchema });
    }
    {
        Bytes b;
        // One colour is followed by two positions; the counts have to agree.
        b.NewClass(10, "WinDEFillLinear").Dword(11).Dword(0).Word(1).NewClass(0, "CRefColour");
        b.WideString(u"").WideString(u"").Dword(0).Dword(0).Word(2).Word(0).Word(100).Dword(0).Dword(0).Dword(0).Dword(0);
        cases.push_back({ "positions without colours", b, CArchiveException::badIndex });
    }
    {
        Bytes b;
        b.NewClass(10, "WinDEFillLinear").Dword(11).Dword(0).Word(0).Word(0).Dword(0).Dword(0).Dword(0).Dword(0);
        cases.push_back({ "no stops", b, CArchiveException::badIndex });
    }
    {
        Bytes b;
        // A colour object stands where the first part should be. It is a known class but not a
        // fill.
        b.NewClass(10, "WinDEFillBlend").Dword(11).Dword(0).NewClass(0, "CRefColour");
        b.WideString(u"").WideString(u"").Dword(0).Dword(0);
        cases.push_back({ "blend part not a fill", b, CArchiveException::badClass });
    }
    {
        Bytes b = good;
        b.resize(b.size() - 3);
        cases.push_back({ "cut short", b, CArchiveException::endOfFile });
    }
    for (const Case& c : cases) {
        // The delete runs only if a stream is accepted by mistake, so that the fill does not leak.
        const int cause = TestSupport::LoadCause(c.bytes, [](CArchive& ar) { delete ReadFillObject(ar); });
        EXPECT_EQ(cause, c.cause) << c.what;
    }
}

// An archive registers an object before reading its contents, so a blend can name itself while it
// is still being read. Such a part is replaced by an empty fill; kept, it would make the blend own
// itself.
TEST(FillArchive, ABlendNamedAsItsOwnPartGetsEmptyParts)
{
    Bytes self;  // both parts name the blend being read (object index 2)
    self.NewClass(10, "WinDEFillBlend").Dword(11).Dword(0).Word(2).Word(2).Dword(50);
    const auto fill = LoadFill(self);
    const auto* blend = dynamic_cast<const WinDEFillBlend*>(fill.get());
    ASSERT_TRUE(blend);
    EXPECT_EQ(blend->GetFirst()->GetKind(), FillKind_None);
    EXPECT_EQ(blend->GetSecond()->GetKind(), FillKind_None);
    EXPECT_EQ(blend->GetAmount(), 50);
    // Cut short after naming itself: refused, and the blend freed (not twice).
    Bytes cut(self.begin(), self.end() - 2);
    EXPECT_EQ(TestSupport::LoadCause(cut, [](CArchive& ar) { delete ReadFillObject(ar); }), CArchiveException::endOfFile);

    Bytes nested;  // the inner blend's first part names the outer one
    nested.NewClass(10, "WinDEFillBlend").Dword(11).Dword(0);
    // The inner blend is of class 1 again and becomes object 3. Its first part is object 2, the
    // outer blend, its second a new empty fill, and its amount 20. The empty fill's class takes
    // number 4, which 0x8004 uses for the outer blend's second part.
    nested.Word(0x8001).Dword(11).Dword(0).Word(2).NewClass(10, "WinDEFillNone").Dword(11).Dword(0).Dword(20);
    nested.Word(0x8004).Dword(11).Dword(0).Dword(70);
    const auto outer = LoadFill(nested);
    const auto* parts = dynamic_cast<const WinDEFillBlend*>(outer.get());
    ASSERT_TRUE(parts);
    const auto* inner = dynamic_cast<const WinDEFillBlend*>(parts->GetFirst());
    ASSERT_TRUE(inner);
    // The loop is cut at the inner part, while the outer blend keeps its inner one and its amount.
    EXPECT_NE(inner->GetFirst(), outer.get());
    EXPECT_EQ(inner->GetFirst()->GetKind(), FillKind_None);
    EXPECT_EQ(parts->GetAmount(), 70);
}

TEST(FillStops, DefaultsResetAndMoves)
{
    // Before its start point the start colour, past its end the end colour.
    WinDEFillLinear fill;
    // The ramp covers x from 10 to 90 only, which leaves pixels 5 and 95 outside it on either
    // side.
    fill.SetPoints(CPoint(10, 0), CPoint(90, 0), CPoint());
    auto bitmap = MakeBitmap(100, 4);
    fill.Render(bitmap.get(), false, true, false);
    EXPECT_EQ(Pixel(*bitmap, 5, 1), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(*bitmap, 95, 1), RGB(0, 0, 0));
    // A new gradient runs from white to black; ResetStops turns that round to black to white.
    fill.ResetStops();
    fill.Render(bitmap.get(), false, true, false);
    EXPECT_EQ(Pixel(*bitmap, 5, 1), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(*bitmap, 95, 1), RGB(255, 255, 255));

    // There is already a stop at 100 from the reset. The new red one is placed behind it, as stop
    // 2.
    fill.AddStop(CRefColour(RGB(255, 0, 0), nullptr), 100);
    // Stop 1 onto the occupied 100: nothing moves.
    EXPECT_EQ(fill.MoveStop(1, 100), 1);
    EXPECT_EQ(fill.GetPosition(1), 100);
    // MoveStop returns the index after the move. Red goes from 100 to 40, passes the white stop
    // and becomes stop 1.
    EXPECT_EQ(fill.MoveStop(2, 40), 1);
    EXPECT_EQ(fill.GetStopColour(1).GetColour(), RGB(255, 0, 0));
    EXPECT_EQ(fill.GetPosition(1), 40);
}

// One step of blue is enough to make two solids differ, and so is a different shade on the same
// colour. The shade is kept beside the colour and applied only when the shaded colour is asked
// for.
TEST(FillEquality, SolidsCompareTheirColour)
{
    WinDEFillSolid a(CRefColour(RGB(10, 20, 30), nullptr)), b(CRefColour(RGB(10, 20, 31), nullptr));
    EXPECT_FALSE(a.IsEqual(b));
    b.SetColour(CRefColour(RGB(10, 20, 30), nullptr));
    EXPECT_TRUE(a.IsEqual(b));
    b.SetShade(5);
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_EQ(a.GetShadedSolidColour(), RGB(10, 20, 30));
    EXPECT_EQ(b.GetShadedSolidColour(), ShadeColour(RGB(10, 20, 30), 5));
}

// Relative points are thousandths of the box, here 73000 x 9727 units, so a round trip may lose up
// to one step in each direction.
TEST(FillGeometry, RelativeAndBackReturnsThePointsWithinAUnit)
{
    WinDEFillEllipse fill;
    const CRect box(-1000, 250, 72000, 9977);
    fill.SetPoints(CPoint(-1000, 250), CPoint(35123, 7001), CPoint(71999, 9977));
    fill.ToRelative(box);
    CPoint p1, p2, p3;
    fill.GetPoints(p1, p2, p3);
    EXPECT_EQ(p1, CPoint(0, 0));
    // The x is one unit short of the right edge: 72999 * 1000 / 73000 is 999.99, and 999 shows
    // that the rest is dropped. The y lies on the bottom edge and gives the full 1000.
    EXPECT_EQ(p3, CPoint(999, 1000));
    fill.FromRelative(box);
    fill.GetPoints(p1, p2, p3);
    // The middle point has 36123 * 1000 / 73000 = 494 and comes back as 494 * 73 - 1000 = 35062,
    // which is 61 units off.
    EXPECT_LE(std::abs(p2.x - 35123), 73);  // a per-mille step of the box is 73 units
    EXPECT_LE(std::abs(p2.y - 7001), 10);

    WinDEFillLinear linear;
    // A linear fill runs from the middle of the left edge to the middle of the right one. Its
    // third point has no place of its own and repeats the first.
    linear.SetFromRect(CRect(0, 0, 200, 100));
    linear.GetPoints(p1, p2, p3);
    EXPECT_EQ(p1, CPoint(0, 50));
    EXPECT_EQ(p2, CPoint(200, 50));
    EXPECT_EQ(p3, p1);
    // The matrix doubles x and adds 10, and takes 5 from y: (200, 50) becomes (410, 45).
    linear.Transform(CLtGeneral(2, 0, 10, 0, 1, -5));
    linear.GetPoints(p1, p2, p3);
    EXPECT_EQ(p2, CPoint(410, 45));
}

TEST(FillColours, NamesAreFoundReplacedAndUnlinked)
{
    WinDEFillLinear fill;
    fill.RemoveAllStops();
    CRefColour named(RGB(100, 100, 100), _T("Slate"));
    named.SetTint(50);
    fill.AddStop(named, 0);
    fill.AddStop(CRefColour(RGB(1, 1, 1), nullptr), 100);
    EXPECT_TRUE(fill.UsesColour(_T("Slate")));
    EXPECT_FALSE(fill.UsesColour(_T("Other")));
    // The stop is found by name; the black passed in does not reach the result. Unlinking works
    // the tint into the colour and clears it: 50 per cent from 100 towards 255 is 177.5, rounded
    // to 178. Without clearing, the tint would apply twice.
    fill.UnlinkColour(CRefColour(RGB(0, 0, 0), _T("Slate")));
    EXPECT_FALSE(fill.UsesColour(_T("Slate")));
    EXPECT_EQ(fill.GetStopColour(0).GetColour(), RGB(178, 178, 178));
    EXPECT_EQ(fill.GetStopColour(0).GetTint(), 0);
    EXPECT_FALSE(WinDEFillNone().UsesColour(_T("")));
}

TEST(FillRender, ShadeAndStripAndSwatchGeometry)
{
    WinDEFillRadial fill;
    fill.ResetStops();
    auto bitmap = MakeBitmap(60, 40);
    fill.Render(bitmap.get(), false, false, false);
    // The radius is half the shorter side: the middle of the bottom edge is on the rim.
    EXPECT_EQ(Pixel(*bitmap, 30, 20), RGB(0, 0, 0));
    // The centre is (30, 20) and the radius 20, so a pixel 29 away lies outside the rim and has
    // the end colour.
    EXPECT_EQ(Pixel(*bitmap, 59, 20), RGB(255, 255, 255));
    // Full positive shade turns even the black centre white; the solid below shows the opposite,
    // where -100 turns blue black.
    fill.SetShade(100);
    fill.Render(bitmap.get(), false, false, false);
    EXPECT_EQ(Pixel(*bitmap, 30, 20), RGB(255, 255, 255));
    fill.SetShade(0);
    // With the second argument true the gradient is painted as a strip from left to right,
    // whatever its kind. Both left corners show the start colour, and x = 45 of 60 is about three
    // quarters of the way to white.
    fill.Render(bitmap.get(), true, false, false);
    EXPECT_EQ(Pixel(*bitmap, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(*bitmap, 0, 39), RGB(0, 0, 0));
    EXPECT_GT(GetRValue(Pixel(*bitmap, 45, 10)), 150);

    WinDEFillSolid solid(CRefColour(RGB(0, 0, 255), nullptr));
    solid.SetShade(-100);
    solid.Render(bitmap.get(), false, false, false);
    EXPECT_EQ(Pixel(*bitmap, 3, 3), RGB(0, 0, 0));
    // An empty fill paints white over what was there, here the black of the solid.
    WinDEFillNone().Render(bitmap.get(), false, false, false);
    EXPECT_EQ(Pixel(*bitmap, 3, 3), RGB(255, 255, 255));
}

// The blend owns copies of both fills, so the sources stay as they were. Colour names, shade and
// transforms are passed on to the parts.
TEST(FillBlend, PartsAreClonesThatFollowShadeAndTransform)
{
    WinDEFillLinear linear;
    WinDEFillSolid solid(CRefColour(RGB(5, 5, 5), _T("Dark")));
    std::unique_ptr<WinDEFill> blend(linear.BlendWith(solid, 30));
    const auto* parts = dynamic_cast<const WinDEFillBlend*>(blend.get());
    ASSERT_TRUE(parts);
    EXPECT_NE(parts->GetFirst(), &linear);
    EXPECT_TRUE(blend->UsesColour(_T("Dark")));
    blend->SetShade(20);
    EXPECT_EQ(parts->GetFirst()->GetShade(), 20);
    // The shade is stored in the parts alone. If the blend kept it too, there would be two places
    // to hold in step.
    EXPECT_EQ(blend->GetShade(), 0);
    // Moves by 7 in x only, so the first part's start point goes from (0, 500) to (7, 500).
    blend->Transform(CLtGeneral(1, 0, 7, 0, 1, 0));
    CPoint p1, p2, p3;
    parts->GetFirst()->GetPoints(p1, p2, p3);
    EXPECT_EQ(p1, CPoint(7, 500));
}

} // namespace
