// The instant 3-D effect of objects and groups: on and off, shown and
// hidden, parameters kept while off, the archive part, and the extruded
// drawing with its box.
#include "../objects/ObjectsTestSupport.h"
#include "../objects/quickshapes/QuickShapesTestSupport.h"

#include "model/effects/Do3dEffects.h"
#include "model/effects/Do3dGroupEffects.h"

#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <Quarn3dApplet/Effects.h>
#include <Quarn3dApplet/Group.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

Q3dApplet::Parameters Deep()
{
    Q3dApplet::Parameters p;
    p.SetDepth(36000);
    p.SetDirection(315.0); // down and to the right
    p.SetLight(45.0, 30.0); // from the upper right
    p.SetAmbient(0.25);
    return p;
}

} // namespace

TEST(InstantThreeD, OnByteDecidesTheAppletAndParametersRoundTrip)
{
    for (const BYTE on : { BYTE(0), BYTE(1) }) {
        CDo3dEffects effects;
        effects.SetParameters(Deep());
        if (on)
            effects.SetOn(true);
        const Bytes stored = StoreArchive([&](CArchive& ar) { effects.Serialize(ar); });
        // Schema 10, the on byte, then the parameter record.
        EXPECT_EQ(stored[4], on);
        CDo3dEffects loaded;
        LoadArchive(stored, [&](CArchive& ar) { loaded.Serialize(ar); });
        EXPECT_EQ(loaded.IsPresent(), on != 0);
        EXPECT_EQ(loaded.IsEnabled(), on != 0);
        EXPECT_TRUE(loaded.GetParameters() == Deep());
        if (on) {
            EXPECT_TRUE(loaded.GetApplet()->GetParameters() == Deep());
        }
        EXPECT_EQ(Hex(StoreArchive([&](CArchive& ar) { loaded.Serialize(ar); })), Hex(stored));
    }
    // A damaged parameter record is refused: another schema, a depth that is
    // not a number or out of range, an ambient above 1.
    const auto record = [](LONG schema, double depth, double ambient) {
        return Bytes().Dword(10).Byte(1).Dword(DWORD(schema)).Double(depth).Double(0).Double(0).Double(0).Double(ambient);
    };
    const auto read = [](CArchive& ar) { CDo3dGroupEffects().Serialize(ar); };
    EXPECT_EQ(LoadCause(record(1, 100, 0.5), read), -1);
    EXPECT_GT(LoadCause(record(2, 100, 0.5), read), 0);
    EXPECT_GT(LoadCause(record(1, std::nan(""), 0.5), read), 0);
    EXPECT_GT(LoadCause(record(1, -1, 0.5), read), 0);
    EXPECT_GT(LoadCause(record(1, 1e12, 0.5), read), 0);
    EXPECT_GT(LoadCause(record(1, 100, 1.5), read), 0);
}

TEST(InstantThreeD, StatesAsTheObjectsUseThem)
{
    CDo3dEffects effects;
    // Off: nothing to enable, parameters kept for later.
    EXPECT_FALSE(effects.SetEnabled(true));
    EXPECT_EQ(effects.SetParameters(Deep()), nullptr);
    effects.SetOn(true);
    EXPECT_TRUE(effects.GetApplet()->GetParameters() == Deep());
    // Hidden: no box and no drawing, but it is still stored as on.
    Q2DPolyPolyCurve outline;
    outline.AddRect(CRect(0, 0, 72000, 72000));
    effects.SetOutline(outline, CRect(0, 0, 72000, 72000));
    CRect box;
    EXPECT_TRUE(effects.GetBoundingBox(true, box));
    EXPECT_TRUE(effects.SetEnabled(false));
    EXPECT_FALSE(effects.GetBoundingBox(true, box));
    EXPECT_EQ(StoreArchive([&](CArchive& ar) { effects.Serialize(ar); })[4], 1);
    // A copy takes the parameters and the state, not the applet.
    CDo3dEffects copy;
    copy.CopyFrom(effects);
    EXPECT_TRUE(copy.IsEnabled());
    EXPECT_FALSE(copy.IsPresent());
    copy.CopyApplet(effects);
    EXPECT_TRUE(copy.IsPresent());
    EXPECT_NE(copy.GetApplet(), effects.GetApplet());

    Q2DPolyPolyCurve open;
    open.AddRect(CRect(0, 0, 10, 10));
    Q2DCurve line;
    line.StartCurve(CPoint(0, 0));
    line.AddLine(CPoint(5, 5));
    Q2DPolyCurve curves;
    curves.Add(new Q2DCurve(line));
    EXPECT_TRUE(CDo3dBaseEffects::AllCurvesClosed(open));
    EXPECT_TRUE(CDo3dBaseEffects::AllCurvesClosed(Q2DPolyPolyCurve()));
    open.Add(new Q2DPolyCurve(curves));
    EXPECT_FALSE(CDo3dBaseEffects::AllCurvesClosed(open));
}

TEST(InstantThreeD, ExtrudedRectangleShowsLitSidesBeyondItsFront)
{
    Kernel::CPtr<CPolyCurveDo> object = ObjectsTest::MakeRect(CRect(72000, 72000, 144000, 144000));
    object->Set3dEffectsEnabled(true);
    object->Get3dEffects()->SetParameters(Deep());
    object->InvalidateCaches();
    // The box reaches the extrusion: half an inch deep at 315 degrees.
    const CRect bounds = object->GetBoundsRect(2);
    EXPECT_NEAR(bounds.right, 144000 + 25456, 2);
    EXPECT_NEAR(bounds.bottom, 144000 + 25456, 2);
    EXPECT_EQ(bounds.left, 72000);

    const CRect area(0, 0, 288000, 288000);
    QuarnGDI::CBitmapRC target;
    ASSERT_TRUE(target.Create(288, 288, &area));
    target.Clear(RGB(255, 255, 255));
    target.SetRasterDpi(72);
    QuarnGDI::CRenderContextStack stack(&target);
    object->RenderEffects(&stack);
    const auto at = [&](int x, int y) { return target.GetPixel(x / 1000, y / 1000) & 0xFFFFFF; };
    EXPECT_EQ(at(100000, 100000), 0xC82828u);         // the front in its fill
    const DWORD right = at(155000, 120000), below = at(120000, 155000);
    EXPECT_NE(right, 0xFFFFFFu);                      // the sides show
    EXPECT_NE(below, 0xFFFFFFu);
    // Lit from the upper right: the bottom side faces away and is the darker.
    EXPECT_GT((right >> 16) & 0xFF, (below >> 16) & 0xFF);
    EXPECT_EQ(at(60000, 100000), 0xFFFFFFu);          // nothing to the left

    // Through the object's archive the effect comes back on, with its parameters.
    const CBaseDoPtr loaded = QuickShapesTest::LoadObject(QuickShapesTest::StoreObject(object));
    ASSERT_TRUE(loaded && loaded->Has3dEffects());
    EXPECT_TRUE(loaded->Get3dEffects()->GetParameters() == Deep());
    EXPECT_EQ(loaded->GetBoundsRect(2), bounds);
}

TEST(InstantThreeD, GroupDrawsItsMembersAndForgetsOnesThatGo)
{
    Q2DPolyPolyCurve a, b;
    a.AddRect(CRect(0, 0, 7200, 7200));
    b.AddRect(CRect(14400, 0, 21600, 7200));
    auto first = std::make_unique<Q3dApplet::Effects>();
    auto second = std::make_unique<Q3dApplet::Effects>();
    first->SetOutline(a, CRect(0, 0, 7200, 7200));
    second->SetOutline(b, CRect(14400, 0, 21600, 7200));
    Q3dApplet::Group group;
    group.AddEffects(first.get());
    group.AddEffects(second.get());
    group.AddEffects(first.get());
    EXPECT_EQ(group.GetCount(), 2);
    EXPECT_EQ(group.GetBBox().left, 0);
    EXPECT_GT(group.GetBBox().right, 21600);
    EXPECT_NE(group.Draw(72).Get(), nullptr);
    second.reset();
    EXPECT_EQ(group.GetCount(), 1);
    EXPECT_EQ(group.GetBBox(), first->GetBBox());
}

TEST(InstantThreeD, AGroupsEffectDrawsItsMembersExtruded)
{
    Kernel::CPtr<CGroupDo> group = ObjectsTest::MakeGroup({ ObjectsTest::MakeRect(CRect(72000, 72000, 108000, 108000)).Get(),
                                                            ObjectsTest::MakeRect(CRect(144000, 72000, 180000, 108000)).Get() });
    group->Set3dEffectsEnabled(true);
    ASSERT_TRUE(group->Has3dEffects());
    EXPECT_EQ(static_cast<CDo3dGroupEffects*>(group->Get3dEffects())->GetMemberCount(), 2);
    group->InvalidateCaches();
    // Each member extrudes by the default depth, a fifth of an inch at 315 degrees.
    const CRect bounds = group->GetBoundsRect(2);
    EXPECT_NEAR(bounds.right, 180000 + 10182, 2);
    EXPECT_NEAR(bounds.bottom, 108000 + 10182, 2);

    const CRect area(0, 0, 288000, 288000);
    QuarnGDI::CBitmapRC target;
    ASSERT_TRUE(target.Create(288, 288, &area));
    target.Clear(RGB(255, 255, 255));
    target.SetRasterDpi(72);
    QuarnGDI::CRenderContextStack stack(&target);
    group->RenderEffects(&stack);
    const auto at = [&](int x, int y) { return target.GetPixel(x / 1000, y / 1000) & 0xFFFFFF; };
    EXPECT_EQ(at(90000, 90000), 0xC82828u);
    EXPECT_EQ(at(160000, 90000), 0xC82828u);
    EXPECT_NE(at(112000, 100000), 0xFFFFFFu); // the first member's side
    EXPECT_EQ(at(126000, 90000), 0xFFFFFFu);  // between the two

    // Through the archive the group and its members come back on.
    const CBaseDoPtr loaded = QuickShapesTest::LoadObject(QuickShapesTest::StoreObject(group));
    ASSERT_TRUE(loaded && loaded->Has3dEffects());
    EXPECT_EQ(static_cast<const CDo3dGroupEffects*>(loaded->Get3dEffects())->GetMemberCount(), 2);
    EXPECT_EQ(loaded->GetBoundsRect(2), bounds);
}

TEST(InstantThreeD, AnOutlineAtTheCoordinateEdgeKeepsItsBoxInRange)
{
    // An outline read from a damaged record may reach the edge of the
    // coordinate range: its extruded box stops there instead of wrapping round.
    const CRect edge(INT_MAX - 1000, INT_MAX - 1000, INT_MAX, INT_MAX);
    Q2DPolyPolyCurve outline;
    outline.AddRect(edge);
    Q3dApplet::Effects effects;
    effects.SetParameters(Deep());
    effects.SetOutline(outline, edge);
    const CRect box = effects.GetBBox();
    EXPECT_EQ(box.right, INT_MAX);
    EXPECT_EQ(box.bottom, INT_MAX);
    EXPECT_EQ(box.left, edge.left);
    EXPECT_EQ(box.top, edge.top);
}
