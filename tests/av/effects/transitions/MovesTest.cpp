// The transitions the render tree draws as a transform and a blend: where each
// picture lands at a progress, the mix, and their older archive forms.
#include "effects/transitions/CrossZoomParams.h"
#include "effects/transitions/PushParams.h"
#include "effects/transitions/SlideParams.h"
#include "effects/transitions/SpinParams.h"
#include "effects/transitions/SpiralParams.h"
#include "effects/transitions/SqueezeParams.h"
#include "engine/archive/PersistRef.h"

#include <Q2DDblPoint.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace QuarnAV;
using namespace QuarnAV::Compositors;
using namespace TestSupport;

namespace MoveTest {

// Where a transform takes a point.
Q2DDblPoint Map(const Q2DLtPlanar& t, double x, double y)
{
    Q2DDblPoint p(x, y);
    t.ApplyTo(p);
    return p;
}

// Sizes the set to 768 x 576, moves it to the progress and returns what IsTransformAndBlend fills
// in. A null CreateTarget is part of the check: these transitions are drawn from the blend alone.
// Other fields stay as they are, so a test can change one and call again.
XFBLENDSTRUCT Blend(CCompositorParams& set, double progress)
{
    set.SetDIBFormat(CDIBFormat(CSize(768, 576)));
    set.SetProgress(progress);
    XFBLENDSTRUCT blend;
    EXPECT_TRUE(set.IsTransformAndBlend(blend));
    EXPECT_EQ(set.CreateTarget(), nullptr);
    return blend;
}

void ExpectAt(const Q2DLtPlanar& t, double x, double y, double wantX, double wantY, const char* what)
{
    const Q2DDblPoint p = Map(t, x, y);
    EXPECT_NEAR(p.x, wantX, 1e-9) << what;
    EXPECT_NEAR(p.y, wantY, 1e-9) << what;
}

} // namespace MoveTest

using namespace MoveTest;

TEST(Moves, CrossZoomScalesBothAboutTheCentreAndMixes)
{
    struct Case { double progress, scaleA, scaleB, mix; };
    // Half way both scales are 2, which is 4^0.5; a straight line from 1 to 4 would give 2.5. The
    // mix simply equals the progress.
    const Case cases[] = { { 0, 1, 4, 0 }, { 0.5, 2, 2, 0.5 }, { 1, 4, 1, 1 } };
    for (const Case& c : cases) {
        CCrossZoomParams zoom;
        const XFBLENDSTRUCT blend = Blend(zoom, c.progress);
        // A point 10 to the right of the centre lands 10 s to the right.
        ExpectAt(blend.m_bgTransform, 394, 288, 384 + 10 * c.scaleA, 288, "A");
        ExpectAt(blend.m_srcTransform, 394, 298, 384 + 10 * c.scaleB, 288 + 10 * c.scaleB, "B");
        EXPECT_EQ(blend.m_blendMode, 2);
        EXPECT_NEAR(blend.m_opacity, c.mix, 1e-12);
    }
    // A corner alignment zooms about that corner.
    CCrossZoomParams corner;
    corner.SetAlignmentDst(4);
    // (758, 566) lies 10 left of and 10 above the corner (768, 576), which stays put; at scale 4
    // it lands 40 away on both axes, at (728, 536).
    ExpectAt(Blend(corner, 1).m_bgTransform, 758, 566, 768 - 40, 576 - 40, "about the bottom right");
    // The initial scale is held to 1 ... 1000 by its setter.
    corner.SetInitialScale(0.2);
    EXPECT_EQ(corner.GetInitialScale(), 1.0);
    corner.SetInitialScale(5000);
    EXPECT_EQ(corner.GetInitialScale(), 1000.0);
}

TEST(Moves, PushAndSlideOffsets)
{
    CPushParams push;
    const XFBLENDSTRUCT pushed = Blend(push, 0.25);
    // A moves by 0.25 of the width, 192, and B follows at 192 - 768 = -576, so the two pictures
    // stay edge to edge.
    ExpectAt(pushed.m_bgTransform, 0, 0, 192, 0, "push A");
    ExpectAt(pushed.m_srcTransform, 0, 0, -576, 0, "push B");
    EXPECT_EQ(pushed.m_blendMode, 1);
    EXPECT_EQ(pushed.m_opacity, 1.0);
    struct Case { LONG direction; double ax, ay, bx, by; };
    // Up and down go by the height: 0.25 of 576 is 144, and B stands a whole height behind A, 576
    // - 144 = 432. Direction 7 moves neither picture.
    const Case cases[] = {
        { 0, 0, -144, 0, 432 }, { 1, 0, 144, 0, -432 }, { 2, -192, 0, 576, 0 }, { 7, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        push.SetDirection(c.direction);
        const XFBLENDSTRUCT b = Blend(push, 0.25);
        ExpectAt(b.m_bgTransform, 0, 0, c.ax, c.ay, "push A");
        ExpectAt(b.m_srcTransform, 0, 0, c.bx, c.by, "push B");
    }

    CSlideParams slide;
    const XFBLENDSTRUCT slid = Blend(slide, 0.25);
    EXPECT_TRUE(slid.m_bgTransform.IsIdentity());
    const Q2DDblPoint b = Map(slid.m_srcTransform, 0, 0);
    EXPECT_NEAR(b.x, -576, 1e-9);
    EXPECT_LT(std::fabs(b.y), 1e-12);
    // At 45 degrees B starts one full width and one full height away, not with the equal x and y
    // that a 45 degree line in pixels would give.
    slide.SetAngle(std::numbers::pi / 4);
    const Q2DDblPoint diagonal = Map(Blend(slide, 0).m_srcTransform, 0, 0);
    EXPECT_EQ(diagonal.x, 768);
    EXPECT_NEAR(diagonal.y, 576, 1e-9);
    // Three quarters of a turn brings B in from above: half way it is still 0.5 * 576 = 288 too
    // high. The cosine of a rounded 3 pi / 2 is not quite zero, so x gets the wider tolerance.
    slide.SetAngle(3 * std::numbers::pi / 2);
    const Q2DDblPoint above = Map(Blend(slide, 0.5).m_srcTransform, 0, 0);
    EXPECT_NEAR(above.x, 0, 1e-6);
    EXPECT_NEAR(above.y, -288, 1e-9);
}

TEST(Moves, SpinAndSpiralAtTheirEnds)
{
    CSpinParams spin;
    spin.SetRevolutions(2.5);
    const XFBLENDSTRUCT start = Blend(spin, 0);
    ExpectAt(start.m_srcTransform, 0, 0, 384, 288, "spin collapses to the centre");
    ExpectAt(start.m_srcTransform, 700, 100, 384, 288, "spin collapses to the centre");
    EXPECT_EQ(start.m_blendMode, 1);
    const XFBLENDSTRUCT end = Blend(spin, 1);
    // A turn that counted up to 2.5 revolutions would leave the picture upside down here, so the
    // rotation has to be used up by progress 1.
    ExpectAt(end.m_srcTransform, 700, 100, 700, 100, "spin ends in place");
    spin.SetAlignment(2);
    ExpectAt(Blend(spin, 0).m_srcTransform, 10, 10, 768, 0, "spin from the top right");

    CSpiralParams spiral;
    const XFBLENDSTRUCT out = Blend(spiral, 0);
    // Half size, its centre at (384 - 576, 288): its right edge touches x = 0.
    ExpectAt(out.m_srcTransform, 384, 288, 384 - 576, 288, "spiral centre");
    ExpectAt(out.m_srcTransform, 768, 288, 0, 288, "spiral right edge");
    ExpectAt(Blend(spiral, 1).m_srcTransform, 100, 50, 100, 50, "spiral ends in place");
}

TEST(Moves, SqueezeBands)
{
    CSqueezeParams squeeze;
    const XFBLENDSTRUCT b = Blend(squeeze, 0.25);
    // B's whole width is pressed into 0 ... 192 and A's into 192 ... 768, so the two meet at 0.25
    // of the width with no gap or overlap.
    ExpectAt(b.m_srcTransform, 0, 0, 0, 0, "B left");
    ExpectAt(b.m_srcTransform, 768, 576, 192, 576, "B right");
    ExpectAt(b.m_bgTransform, 0, 0, 192, 0, "A left");
    ExpectAt(b.m_bgTransform, 768, 576, 768, 576, "A right");
    squeeze.SetDirection(0);
    squeeze.SetSqueezeA(false);
    const XFBLENDSTRUCT up = Blend(squeeze, 0.25);
    EXPECT_TRUE(up.m_bgTransform.IsIdentity());
    ExpectAt(up.m_srcTransform, 768, 0, 768, 432, "B from the bottom");
    EXPECT_EQ(up.m_blendMode, 1);
}

TEST(Moves, TweensStepsAndCopies)
{
    CSpinParams spin;
    CPushParams push;
    EXPECT_EQ(spin.TweenParams(0.5, &push), nullptr);
    CSpinParams to;
    to.SetRevolutions(-4);
    to.SetDirection(0);
    // The caller owns the set that TweenParams returns.
    std::unique_ptr<CParams> half(spin.TweenParams(0.5, &to));
    auto* tweened = dynamic_cast<CSpinParams*>(half.get());
    ASSERT_TRUE(tweened);
    EXPECT_EQ(tweened->GetRevolutions(), 0.0); // held to 0 and above
    EXPECT_EQ(tweened->GetDirection(), 0);

    CCrossZoomParams zoom;
    zoom.SetProgress(0.3);
    std::unique_ptr<CCrossZoomParams> copy(zoom.Clone());
    EXPECT_EQ(copy->GetProgress(), -1.0); // a copy of a cross effect starts afresh
    // The copy's progress is -1 and the original's 0.3, yet they compare equal: progress is not
    // part of equality.
    EXPECT_TRUE(copy->operator==(static_cast<const CCompositorParams&>(zoom)));
    CSlideParams slide;
    slide.SetProgress(0.3);
    std::unique_ptr<CSlideParams> slideCopy(slide.Clone());
    EXPECT_EQ(slideCopy->GetProgress(), 0.3);
}

TEST(Moves, OlderSchemasKeepTheDefaultsOfWhatTheyLack)
{
    // The compositor part at schema 11 with progress 0.5, as the current form writes it.
    const Bytes part = Bytes().Dword(11).Dword(12).Dword(10).Dword(1).Double(0.5);
    {
        CSpinParams spin;
        spin.SetDirection(0);
        spin.SetDirection(1);
        // The old form is the schema, the compositor part, then alignment 3 and revolutions 2. It
        // holds no direction, so the 1 checked below does not come from the stream.
        const Bytes old = Concat({ Bytes().Dword(10), part, Bytes().Dword(3).Double(2.0) });
        // LoadCause gives -1 for a load that went through; the ASSERT keeps the checks below from
        // reading a set that was only partly filled.
        ASSERT_EQ(LoadCause(old, [&](CArchive& ar) { spin.Serialize(ar); }), -1);
        EXPECT_EQ(spin.GetAlignment(), 3);
        EXPECT_EQ(spin.GetDirection(), 1);
        EXPECT_EQ(spin.GetRevolutions(), 2.0);
        EXPECT_EQ(spin.GetProgress(), 0.5);
        EXPECT_EQ(LoadCause(Concat({ Bytes().Dword(12), part }), [&](CArchive& ar) { spin.Serialize(ar); }), 7);
    }
    {
        CSpiralParams spiral;
        // Direction, alignment and revolutions all differ, so a swapped read would show. The
        // initial scale is not in the stream and stays 0.5, the half size the spiral starts from.
        const Bytes old = Concat({ Bytes().Dword(10), part, Bytes().Dword(0).Dword(2).Double(3.0) });
        ASSERT_EQ(LoadCause(old, [&](CArchive& ar) { spiral.Serialize(ar); }), -1);
        EXPECT_EQ(spiral.GetDirection(), 0);
        EXPECT_EQ(spiral.GetAlignment(), 2);
        EXPECT_EQ(spiral.GetRevolutions(), 3.0);
        EXPECT_EQ(spiral.GetInitialScale(), 0.5);
    }
    {
        CCrossZoomParams zoom;
        const Bytes old = Concat({ Bytes().Dword(10), part, Bytes().Dword(1).Dword(4).Double(6.0) });
        ASSERT_EQ(LoadCause(old, [&](CArchive& ar) { zoom.Serialize(ar); }), -1);
        EXPECT_EQ(zoom.GetAffectedSources(), 2);
        EXPECT_EQ(zoom.GetBlendWidth(), 1.0);
        EXPECT_EQ(zoom.GetAlignmentSrc(), 1);
        EXPECT_EQ(zoom.GetAlignmentDst(), 4);
        EXPECT_EQ(zoom.GetInitialScale(), 6.0);
        // Stored again: schema 11 with the cross part before the fields.
        const Bytes stored = StoreArchive([&](CArchive& ar) { zoom.Serialize(ar); });
        // The old form had the compositor part straight after the schema. Now it sits in a cross
        // part with its own schema 10, which ends in affected sources 2 and blend width 1.0, so
        // the defaults taken on loading are written out.
        EXPECT_EQ(Hex(stored), Hex(Concat({ Bytes().Dword(11).Dword(10), part,
                                            Bytes().Dword(2).Double(1.0).Dword(1).Dword(4).Double(6.0) })));
    }
}
