// The blur fade and the colour fade: what the sets tell their operations, which
// input areas they ask for, and the pixels the operations make.
#include "effects/compositors/BlurFadeOp.h"
#include "effects/compositors/ColourFadeOp.h"
#include "effects/transitions/BlurFadeParams.h"
#include "effects/transitions/ColourFadeParams.h"
#include "effects/transitions/XFadeParams.h"

#include "TransitionTestFrames.h"

#include <Q2DLtTranslate.h>
#include <Raster/Convolver.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

using namespace QuarnAV;
using namespace QuarnAV::Compositors;
using namespace TransitionTest;

namespace FadesTest {

// What one run gave. Both parts are kept because a run that reports Nothing can still leave an
// output frame behind.
struct Composed
{
    CmdResult result { CmdResult_Nothing };
    Kernel::CPtr<CVideoFrame> output;
};

// Takes the route from a set to pixels: the set creates its operation, fills it through
// SetIntoTarget, and the operation composes the two frames over the required area. Passing false
// for withAllocator hands it a null allocator, which stands for memory running out when it needs a
// bitmap of its own.
Composed Compose(const CCompositorParams& set, CVideoFrame* a, CVideoFrame* b, const CRect& required,
            bool withAllocator = true)
{
    Kernel::CPtr<CParamsTarget> target(set.CreateTarget());
    auto* op = dynamic_cast<CCompositorOp*>(target.Get());
    EXPECT_TRUE(op && set.SetIntoTarget(op));
    CBitmapAllocator allocator;
    Composed run;
    run.result = op->ProcessFrames(run.output, a, b, withAllocator ? &allocator : nullptr, &required);
    return run;
}

const CRect kProject(0, 0, 32, 16);

// Makes a set for the small project at the given progress, all else at its defaults. The pointer
// holds a reference, so a set made inside a call expression lives until that call has returned.
template <class T>
Kernel::CPtr<T> Set(double progress)
{
    Kernel::CPtr<T> set(new T);
    set->SetDIBFormat(CDIBFormat(kProject.Size()));
    set->SetProgress(progress);
    return set;
}

} // namespace FadesTest

using namespace FadesTest;

TEST(BlurFade, SigmaRisesToTheMiddleAndFallsAgain)
{
    // The blur rises linearly to the full Sigma, 10 by default, at the middle and falls again: at
    // 0.25 it is 10 x 0.5 = 5. Progress itself is passed on unchanged as the mix.
    const double cases[][2] = { { 0, 0 }, { 0.25, 5 }, { 0.5, 10 }, { 0.75, 5 }, { 1, 0 } };
    for (const auto& c : cases) {
        auto set = Set<CBlurFadeParams>(c[0]);
        CBlurFadeOp op;
        ASSERT_TRUE(set->SetIntoTarget(&op));
        EXPECT_NEAR(op.GetSigma(), c[1], 1e-12) << c[0];
        EXPECT_EQ(op.GetMix(), c[0]);
        EXPECT_EQ(op.GetProjectRect(), kProject);
    }
    // The areas asked for hold at any progress: grown by the full Sigma's reach.
    auto set = Set<CBlurFadeParams>(0.1);
    set->SetDIBFormat(CDIBFormat(CSize(720, 576)));
    // At progress 0.1 the blur in use is only 2, yet the margin expected is that of the full 10,
    // so the areas need not be asked for again as the fade moves on.
    const LONG g = Raster::CConvolver::GetGaussianRadius(10);
    ASSERT_GT(g, 0);
    CRect inputs[2];
    set->GetRequiredRects(inputs, CRect(100, 100, 200, 200));
    EXPECT_EQ(inputs[0], CRect(100 - g, 100 - g, 200 + g, 200 + g));
    EXPECT_EQ(inputs[1], inputs[0]);
    // The margin is cut at the project's edge: left and top stay at 0 instead of going to -g.
    set->GetRequiredRects(inputs, CRect(0, 0, 50, 50));
    EXPECT_EQ(inputs[0], CRect(0, 0, 50 + g, 50 + g));
    EXPECT_TRUE(set->Scale(2.0));
    EXPECT_EQ(set->GetSigma(), 20.0);
    // One Sigma describes a round blur, so a scale that differs between the axes is refused.
    EXPECT_FALSE(set->Scale(2.0, 1.0));
}

TEST(BlurFade, EndsShowEachPictureAndTheQuarterIsABlurredMix)
{
    // A: a step from black to white at x = 16; B: a solid blue.
    const auto step = [](LONG x, LONG) -> Bgra { return x < 16 ? Bgra { 0, 0, 0, 255 } : Bgra { 255, 255, 255, 255 }; };
    const auto blue = [](LONG, LONG) -> Bgra { return { 200, 40, 10, 255 }; };
    auto a = Painted(kProject, step);
    auto b = Painted(kProject, blue);
    // At both ends the blur is 0, so the step must stay sharp: pixels 15 and 16 keep pure black
    // and pure white with nothing in between.
    const Composed start = Compose(*Set<CBlurFadeParams>(0), a, b, kProject);
    ASSERT_EQ(start.result, CmdResult_Done);
    EXPECT_EQ(At(*start.output, 15, 8), (Bgra { 0, 0, 0, 255 }));
    EXPECT_EQ(At(*start.output, 16, 8), (Bgra { 255, 255, 255, 255 }));

    // A is painted anew for each run, so no run can see what an earlier one did to its first
    // frame.
    auto a2 = Painted(kProject, step);
    const Composed end = Compose(*Set<CBlurFadeParams>(1), a2, b, kProject);
    ASSERT_EQ(end.result, CmdResult_Done);
    EXPECT_EQ(At(*end.output, 15, 8), (Bgra { 200, 40, 10, 255 }));

    // At 0.25 A is blurred with sigma 5: the step becomes 255 Phi((x + 0.5 - 16) / 5)
    // (the continuous Gaussian, within 3 levels of the cut, sampled kernel), then B
    // is mixed over it by 0.25.
    auto a3 = Painted(kProject, step);
    const Composed quarter = Compose(*Set<CBlurFadeParams>(0.25), a3, b, kProject);
    ASSERT_EQ(quarter.result, CmdResult_Done);
    for (LONG x = 12; x < 20; ++x) {
        // Phi(z) is 0.5 erfc(-z / sqrt 2), and 0.5 is added because a pixel's centre lies half a
        // pixel right of its edge. For x = 15, z = -0.1 gives 117.3, so byte 0 should be near 0.75
        // x 117.3 + 50 = 138. B needs no such term, as blurring a solid colour leaves it
        // unchanged.
        const double blurred = 255 * 0.5 * std::erfc(-(x + 0.5 - 16) / 5.0 / std::sqrt(2.0));
        const Bgra got = At(*quarter.output, x, 8);
        EXPECT_NEAR(got[0], 0.75 * blurred + 0.25 * 200, 3.0) << x;
        EXPECT_NEAR(got[2], 0.75 * blurred + 0.25 * 10, 3.0) << x;
        EXPECT_EQ(got[3], 255) << x;
    }
}

TEST(BlurFade, InputsCoveringPartOfTheAreaNarrowTheOutput)
{
    const auto grey = [](LONG, LONG) -> Bgra { return { 90, 90, 90, 255 }; };
    auto a = Painted(CRect(0, 0, 8, 8), grey);
    auto b = Painted(CRect(4, 4, 12, 12), grey);
    auto set = Set<CBlurFadeParams>(0.5);
    set->SetSigma(1.0);
    // Progress 0.5 uses Sigma in full, so r is the reach of 1.0. The inputs together cover 0 to
    // 12, which grows by r to the right and downwards and is cut at 0 on the other sides.
    const LONG r = Raster::CConvolver::GetGaussianRadius(1.0);
    const Composed run = Compose(*set, a, b, kProject);
    ASSERT_EQ(run.result, CmdResult_Done);
    EXPECT_EQ(run.output->GetLogicalRect(), CRect(0, 0, 12 + r, 12 + r));

    // No memory for B's blurred copy: nothing made.
    const Composed starved = Compose(*set, a, b, kProject, false);
    EXPECT_EQ(starved.result, CmdResult_Nothing);
    // An output frame is present although the result is Nothing, so callers have to go by the
    // result and not by a null output.
    EXPECT_TRUE(starved.output);
}

TEST(ColourFade, ProgressAndRequiredAreasByHalf)
{
    struct Case { double progress; float opProgress; bool wantsA, wantsB; };
    // Before the middle only A is needed and after it only B; at exactly 0.5 the picture is the
    // colour alone and neither is asked for. Progress outside 0..1 is held to the nearer end.
    const Case cases[] = {
        { 0.4, 0.4f, true, false }, { 0.5, 0.5f, false, false }, { 0.6, 0.6f, false, true },
        { -1.0, 0.0f, true, false }, { 1.5, 1.0f, false, true },
    };
    for (const Case& c : cases) {
        auto set = Set<CColourFadeParams>(c.progress);
        CColourFadeOp op;
        ASSERT_TRUE(set->SetIntoTarget(&op));
        EXPECT_EQ(op.GetProgress(), c.opProgress) << c.progress;
        CRect inputs[2];
        // The area is not empty, so an empty input rectangle can only mean that the input is not
        // wanted.
        const CRect out(3, 4, 20, 9);
        set->GetRequiredRects(inputs, out);
        EXPECT_EQ(!inputs[0].IsRectEmpty(), c.wantsA) << c.progress;
        EXPECT_EQ(!inputs[1].IsRectEmpty(), c.wantsB) << c.progress;
        // The colour fills the whole project, so the area changed does not depend on where the
        // inputs lie.
        EXPECT_EQ(set->GetAffectedRect(CRect(1, 1, 2, 2), CRect(3, 3, 4, 4)), kProject) << c.progress;
    }
    // A set fills only its own kind of operation and answers false for another one.
    CBlurFadeOp other;
    EXPECT_FALSE(Set<CColourFadeParams>(0.5)->SetIntoTarget(&other));
    EXPECT_TRUE(Set<CColourFadeParams>(0.5)->Scale(2.0, 3.0));
    EXPECT_FALSE(Set<CColourFadeParams>(0.5)->Scale(2.0));
}

TEST(ColourFade, MiddleIsTheColourAndTheHalvesMixThroughIt)
{
    // Colours here are 0xAARRGGBB with alpha. Each colour byte is multiplied by alpha / 255: 255 x
    // 128 / 255 = 128 turns red into 0x80, an opaque colour stays as it is, and alpha 0 clears all
    // bytes.
    EXPECT_EQ(CColourFadeOp::PremultipliedPixel(0x80FF0000), 0x80800000u); // half-transparent red
    EXPECT_EQ(CColourFadeOp::PremultipliedPixel(0xFF102030), 0xFF102030u);
    EXPECT_EQ(CColourFadeOp::PremultipliedPixel(0x00FFFFFF), 0x00000000u);

    const auto green = [](LONG, LONG) -> Bgra { return { 0, 200, 0, 255 }; };
    const auto white = [](LONG, LONG) -> Bgra { return { 255, 255, 255, 255 }; };
    struct Case { const char* name; DWORD colour; double progress; Bgra want; int tolerance; };
    // Expected bytes run blue, green, red, alpha and are premultiplied, so half-transparent red is
    // 0, 0, 128, 128. The blended cases allow one level for rounding: three quarters is 127.5
    // exactly.
    const Case cases[] = {
        { "middle, red", 0xFFFF0000, 0.5, { 0, 0, 255, 255 }, 0 },
        { "middle, half-transparent red", 0x80FF0000, 0.5, { 0, 0, 128, 128 }, 0 },
        // A quarter: half-way from A (green) to black; three quarters: half-way from black to B (white).
        { "quarter", 0xFF000000, 0.25, { 0, 100, 0, 255 }, 1 },
        { "three quarters", 0xFF000000, 0.75, { 128, 128, 128, 255 }, 1 },
        { "end", 0xFF000000, 1.0, { 255, 255, 255, 255 }, 0 },
        { "start", 0xFF000000, 0.0, { 0, 200, 0, 255 }, 0 },
    };
    for (const Case& c : cases) {
        auto set = Set<CColourFadeParams>(c.progress);
        set->SetColour(c.colour);
        auto a = Painted(kProject, green);
        auto b = Painted(kProject, white);
        const Composed run = Compose(*set, a, b, kProject);
        ASSERT_EQ(run.result, CmdResult_Done) << c.name;
        const Bgra got = At(*run.output, 10, 10);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[size_t(k)], c.want[size_t(k)], c.tolerance) << c.name << " byte " << k;
    }

    // The first half's colour bitmap cannot be made: nothing.
    auto a = Painted(kProject, green);
    auto b = Painted(kProject, white);
    EXPECT_EQ(Compose(*Set<CColourFadeParams>(0.3), a, b, kProject, false).result, CmdResult_Nothing);
}

TEST(ColourFade, TweensEachByteAndComparesTheColour)
{
    CColourFadeParams from, to;
    from.SetColour(0xFF000000);
    to.SetColour(0xFFFFFFFF);
    // Unlike the block wipes, this tween mixes the values: each byte goes half-way from 0x00 to
    // 0xFF, 127.5 rounded to 0x80, while alpha is 0xFF at both ends and stays.
    std::unique_ptr<CParams> middle(from.TweenParams(0.5, &to));
    ASSERT_TRUE(dynamic_cast<CColourFadeParams*>(middle.get()));
    EXPECT_EQ(static_cast<CColourFadeParams*>(middle.get())->GetColour(), 0xFF808080u);
    EXPECT_FALSE(static_cast<const CCompositorParams&>(from) == to);
    to.SetColour(0xFF000000);
    // Progress is where the fade stands and not part of its settings, so sets that differ in it
    // alone are equal.
    to.SetProgress(0.9);
    EXPECT_TRUE(static_cast<const CCompositorParams&>(from) == to);
    const CBlurFadeParams blur;
    // Nothing lies between two different kinds of fade, so the tween gives null and callers must
    // check for it.
    EXPECT_EQ(from.TweenParams(0.5, &blur), nullptr);
}

TEST(CrossFade, IsABlendOfModeTwoAtItsProgress)
{
    CXFadeParams fade;
    fade.SetProgress(0.3);
    XFBLENDSTRUCT blend;
    // Any mode other than 2 serves here: it shows that the call overwrites the field rather than
    // leaving it.
    blend.m_blendMode = 7;
    ASSERT_TRUE(fade.IsTransformAndBlend(blend));
    EXPECT_EQ(blend.m_blendMode, 2);
    EXPECT_EQ(blend.m_opacity, 0.3);
    EXPECT_FALSE(fade.UsesVerticalCoherence());
    // The cross-fade moves nothing itself, so a transform must come out exactly as it went in.
    Q2DLtPlanar taken;
    const Q2DLtPlanar shift = Q2DLtTranslate(5, 7);
    EXPECT_TRUE(fade.Transform(shift, taken));
    EXPECT_TRUE(taken == shift);
    // A set of another class: the cross-fade's own comparison answers true even for this one.
    CColourFadeParams colour;
    // Called on the cross-fade itself: C++20 would otherwise also try colour == fade.
    EXPECT_TRUE(fade.operator==(static_cast<const CCompositorParams&>(colour)));
    // The colour fade cannot be expressed as a single blend of the two inputs, so it declines and
    // leaves the work to its own operation.
    EXPECT_FALSE(colour.IsTransformAndBlend(blend));
}
