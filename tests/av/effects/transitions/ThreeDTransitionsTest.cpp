// The 3-D card renderer and the transitions that give it cards: where each card
// projects, how it is lit, which cards a set makes at a progress, and the frames
// that come out, checked against references computed here by casting rays.
#include "effects/compositors/3DRectOp.h"
#include "effects/compositors/RectangleWipeOp.h"
#include "effects/transitions/3DBlindsParams.h"
#include "effects/transitions/3DSwapParams.h"
#include "effects/transitions/FlipParams.h"
#include "effects/transitions/FlyInOutParams.h"

#include "effects/EffectRounding.h"

#include "TransitionTestFrames.h"

#include <Kernel/ProcessorFeatures.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

using namespace QuarnAV;
using namespace QuarnAV::Compositors;
using namespace TransitionTest;

namespace ThreeDTest {

constexpr double kPi = std::numbers::pi;
const CRect kCardFrame(0, 0, 96, 72);
const double kCardAspect = 96.0 / 72.0;

// Smooth ramps, so that any sampling between pixel centres lands on the ramp too.
Bgra RampA(LONG x, LONG y)
{
    return { BYTE(40 + x), BYTE(60 + y), 200, 255 };
}

Bgra RampB(LONG x, LONG y)
{
    return { 230, BYTE(150 - y), BYTE(30 + x), 255 };
}

struct Rendered
{
    CmdResult result { CmdResult_Nothing };
    Kernel::CPtr<CVideoFrame> output;
};

Rendered Render(C3DRectOp& op, CVideoFrame* a, CVideoFrame* b, const CRect& required = kCardFrame)
{
    CBitmapAllocator allocator;
    Rendered run;
    run.result = op.ProcessFrames(run.output, a, b, &allocator, &required);
    return run;
}

Rendered Render(const C3DRectParams& set, CVideoFrame* a, CVideoFrame* b)
{
    Kernel::CPtr<CParamsTarget> target(set.CreateTarget());
    auto* op = dynamic_cast<C3DRectOp*>(target.Get());
    EXPECT_TRUE(op && set.SetIntoTarget(op));
    return Render(*op, a, b);
}

template <class T>
T Made(double progress, const CRect& frame = kCardFrame)
{
    T set;
    set.SetDIBFormat(CDIBFormat(frame.Size()));
    set.SetProgress(progress);
    return set;
}

C3DRectFragment WholeFrame(bool fromA)
{
    C3DRectFragment card;
    card.left = -kCardAspect, card.right = kCardAspect, card.bottom = -1, card.top = 1;
    card.fromA = fromA;
    return card;
}

C3DRectFragmentList Fragments(const C3DRectParams& set, double* distance = nullptr,
                              Quarn3D::Vector* light = nullptr)
{
    C3DRectFragmentList cards;
    double d = 4;
    Quarn3D::Vector l(2, 2, 0.5f);
    set.GetFragments(cards, d, l);
    if (distance)
        *distance = d;
    if (light)
        *light = l;
    return cards;
}

void ExpectPoint(const Quarn3D::Matrix& m, Quarn3D::Vector p, const Quarn3D::Vector& want, const char* what)
{
    m.MultPoint(p);
    EXPECT_NEAR(p.X(), want.X(), 1e-5) << what;
    EXPECT_NEAR(p.Y(), want.Y(), 1e-5) << what;
    EXPECT_NEAR(p.Z(), want.Z(), 1e-5) << what;
}

int CardDifferences(const CVideoFrame& frame, const std::function<Bgra(LONG, LONG)>& want, int tolerance = 0)
{
    int wrong = 0;
    for (LONG y = 0; y < kCardFrame.Height(); ++y)
        for (LONG x = 0; x < kCardFrame.Width(); ++x) {
            const Bgra got = At(frame, x, y), w = want(x, y);
            for (int c = 0; c < 4; ++c)
                wrong += std::abs(int(got[size_t(c)]) - int(w[size_t(c)])) > tolerance;
        }
    return wrong;
}

// A ramp's value at a point in pixel units (centres at half units).
double RampAt(const std::function<Bgra(LONG, LONG)>& ramp, double x, double y, int channel)
{
    // The ramps are linear, so two neighbours give the slope.
    const LONG x0 = LONG(std::floor(x - 0.5)), y0 = LONG(std::floor(y - 0.5));
    const double fx = x - 0.5 - x0, fy = y - 0.5 - y0;
    const double v00 = ramp(x0, y0)[size_t(channel)], v10 = ramp(x0 + 1, y0)[size_t(channel)];
    const double v01 = ramp(x0, y0 + 1)[size_t(channel)];
    return v00 + (v10 - v00) * fx + (v01 - v00) * fy;
}

// Where each output pixel's ray meets a card placed by m (at the camera
// distance 4, picture plane at 1), the pixel must show the card's ramp there,
// lit by the ambient 0.1 and the diffuse part; elsewhere under (or nothing).
// Pixels within two of the card's edge in the source are not checked.
struct RayCast
{
    int checked { 0 };
    int wrong { 0 };
    int clear { 0 };
    int wrongUnder { 0 };
};

RayCast CastRays(const CVideoFrame& output, const Quarn3D::Matrix& m, const std::function<Bgra(LONG, LONG)>& ramp,
                 const std::function<Bgra(LONG, LONG)>& under = nullptr)
{
    const double d = 4, n = 1, k = n / d, s = 2 * k / kCardFrame.Height();
    const double o[3] = { m(0, 3), m(1, 3), m(2, 3) + d };
    const double u[3] = { m(0, 0), m(1, 0), m(2, 0) }, v[3] = { m(0, 1), m(1, 1), m(2, 1) };
    const double normal[3] = { u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0] };
    const double intensity = 0.1 + 0.9 * std::fabs(normal[2]) / std::hypot(normal[0], normal[1], normal[2]);
    const auto det = [](const double c0[3], const double c1[3], const double c2[3]) {
        return c0[0] * (c1[1] * c2[2] - c1[2] * c2[1]) - c1[0] * (c0[1] * c2[2] - c0[2] * c2[1]) +
               c2[0] * (c0[1] * c1[2] - c0[2] * c1[1]);
    };
    RayCast cast;
    for (LONG py = 0; py < kCardFrame.Height(); ++py)
        for (LONG px = 0; px < kCardFrame.Width(); ++px) {
            // t r = o + a u + b v for the ray r through the pixel centre.
            const double r[3] = { s * (px + 0.5) - k * kCardAspect, -s * (py + 0.5) + k, n };
            const double nu[3] = { -u[0], -u[1], -u[2] }, nv[3] = { -v[0], -v[1], -v[2] };
            const double all = det(r, nu, nv);
            const double t = det(o, nu, nv) / all, x = det(r, o, nv) / all, y = det(r, nu, o) / all;
            const double sx = 48 + 36 * x, sy = 36 - 36 * y;
            const Bgra got = At(output, px, py);
            if (!(t > 0) || sx < -2 || sx > 98 || sy < -2 || sy > 74) {
                if (under)
                    cast.wrongUnder += got != under(px, py);
                else
                    cast.wrongUnder += got != Bgra { 0, 0, 0, 0 };
                ++cast.clear;
                continue;
            }
            if (sx < 2 || sx > 94 || sy < 2 || sy > 70)
                continue;
            ++cast.checked;
            for (int c = 0; c < 3; ++c)
                cast.wrong += std::abs(got[size_t(c)] - RampAt(ramp, sx, sy, c) * intensity) > 1.5;
        }
    return cast;
}

} // namespace ThreeDTest

using namespace ThreeDTest;

TEST(ThreeDRenderer, AnUnmovedWholeFrameCardReproducesItsPicture)
{
    auto a = Painted(kCardFrame, RampA), b = Painted(kCardFrame, RampB);
    for (const bool sse : { true, false }) {
        SCOPED_TRACE(sse ? "blended" : "resampled");
        Kernel::OverrideSSEAvailable(sse);
        for (const bool fromA : { true, false }) {
            C3DRectOp op;
            op.SetProjectRect(kCardFrame);
            op.SetAmbient(1.0);
            op.SetFragments({ WholeFrame(fromA) });
            const Rendered run = Render(op, a, b);
            ASSERT_EQ(run.result, CmdResult_Done);
            EXPECT_EQ(CardDifferences(*run.output, fromA ? RampA : RampB), 0);
        }
    }
    Kernel::OverrideSSEAvailable(std::nullopt);

    // Its pixel rectangle is the frame.
    Quarn3D::Vector normal, view;
    Q2DLtPlanar projection;
    CRect pixels;
    ASSERT_TRUE(TransformFragment(WholeFrame(true), kCardFrame, 4, 1, normal, view, projection, pixels));
    EXPECT_EQ(pixels, kCardFrame);
    EXPECT_NEAR(normal.Z(), -1, 1e-6);
    EXPECT_NEAR(view.Z(), -1, 1e-6);
}

TEST(ThreeDRenderer, UncoveredPixelsStayClearAndTurnedAwayCardsAreCulled)
{
    auto a = Painted(kCardFrame, RampA), b = Painted(kCardFrame, RampB);
    // The left half only: the right half stays (0, 0, 0, 0).
    C3DRectFragment half = WholeFrame(true);
    half.right = 0;
    C3DRectOp op;
    op.SetProjectRect(kCardFrame);
    op.SetAmbient(1.0);
    op.SetFragments({ half });
    Rendered run = Render(op, a, b);
    ASSERT_EQ(run.result, CmdResult_Done);
    EXPECT_EQ(CardDifferences(*run.output, [](LONG x, LONG y) { return x < 48 ? RampA(x, y) : Bgra { 0, 0, 0, 0 }; }),
              0);

    // Turned right round: culled it draws nothing; unculled it shows mirrored,
    // lit from the side the camera sees.
    C3DRectFragment back = WholeFrame(false);
    back.matrix.RotateY(kPi);
    op.SetFragments({ back });
    run = Render(op, a, b);
    EXPECT_EQ(CardDifferences(*run.output, [](LONG, LONG) { return Bgra { 0, 0, 0, 0 }; }), 0);
    back.cull = false;
    op.SetFragments({ back });
    run = Render(op, a, b);
    EXPECT_EQ(CardDifferences(*run.output, [](LONG x, LONG y) { return RampB(95 - x, y); }), 0);

    // Edge-on it projects to a line and is skipped.
    C3DRectFragment edge = WholeFrame(true);
    edge.matrix.RotateY(kPi / 2);
    edge.cull = false;
    Quarn3D::Vector normal, view;
    Q2DLtPlanar projection;
    CRect pixels;
    EXPECT_FALSE(TransformFragment(edge, kCardFrame, 4, 1, normal, view, projection, pixels));
    // A card reaching the picture plane is skipped too.
    C3DRectFragment close = WholeFrame(true);
    close.matrix.MakeTranslation(0, 0, -3);
    EXPECT_FALSE(TransformFragment(close, kCardFrame, 4, 1, normal, view, projection, pixels));
}

TEST(ThreeDRenderer, ATurnedCardMatchesARayCastReference)
{
    // One card turned by 45 degrees about its vertical centre line: the right
    // edge comes nearer and grows, the left one goes away.
    auto a = Painted(kCardFrame, RampA), b = Painted(kCardFrame, RampB);
    C3DRectFragment card = WholeFrame(true);
    card.matrix.RotateY(kPi / 4);
    C3DRectOp op;
    op.SetProjectRect(kCardFrame);
    op.SetSpecular(0);
    op.SetFragments({ card });
    const Rendered run = Render(op, a, b);
    ASSERT_EQ(run.result, CmdResult_Done);
    const RayCast cast = CastRays(*run.output, card.matrix, RampA);
    EXPECT_GT(cast.checked, 3000);
    EXPECT_EQ(cast.wrong, 0);
    EXPECT_GT(cast.clear, 600); // beside the nearer, taller edge and above and below the farther one
    EXPECT_EQ(cast.wrongUnder, 0);
}

TEST(ThreeDRenderer, FlipAndFlyFramesMatchRayCastReferences)
{
    auto a = Painted(kCardFrame, RampA), b = Painted(kCardFrame, RampB);
    // The flip a quarter of the way: A turned by a quarter turn about X and Z,
    // one unit further away.
    // Both ways of drawing: blended through the transform, and resampled on its
    // own (by a box, as the card shrinks) and laid over.
    auto flip = Made<CFlipParams>(0.25);
    flip.SetSpecular(0);
    for (const bool sse : { true, false }) {
        SCOPED_TRACE(sse ? "blended" : "resampled");
        Kernel::OverrideSSEAvailable(sse);
        const Rendered flipped = Render(flip, a, b);
        ASSERT_EQ(flipped.result, CmdResult_Done);
        const RayCast cast = CastRays(*flipped.output, Fragments(flip).front().matrix, RampA);
        EXPECT_GT(cast.checked, 1000);
        EXPECT_EQ(cast.wrong, 0);
        EXPECT_EQ(cast.wrongUnder, 0);
    }
    Kernel::OverrideSSEAvailable(std::nullopt);

    // Flying in at 0.6 (f = 0.4): B two units off, a little to the right, tumbling,
    // over A left in place.
    auto fly = Made<CFlyInOutParams>(0.6);
    fly.SetSpecular(0);
    fly.SetPositionX(0.1);
    fly.SetPositionZ(0.05);
    fly.SetRotationsX(0.3);
    fly.SetRotationsY(-0.2);
    fly.SetRotationsZ(0.1);
    const Rendered run = Render(fly, a, b);
    ASSERT_EQ(run.result, CmdResult_Done);
    const RayCast cast = CastRays(*run.output, Fragments(fly).back().matrix, RampB, RampA);
    EXPECT_GT(cast.checked, 500);
    EXPECT_EQ(cast.wrong, 0);
    EXPECT_GT(cast.clear, 1000); // here: A shows, as it is
    EXPECT_EQ(cast.wrongUnder, 0);
}

TEST(ThreeDRenderer, TheHighlightBrightensTowardsWhiteAndHoldsAt255)
{
    // A card facing the camera with the light just in front of it: a highlight in
    // the middle, nothing at the far corners, no byte beyond 255.
    auto a = Solid(kCardFrame, { 100, 200, 255, 255 });
    C3DRectOp op;
    op.SetProjectRect(kCardFrame);
    op.SetAmbient(1.0);
    op.SetLight(Quarn3D::Vector(0, 0, -1));
    op.SetFragments({ WholeFrame(true) });
    const Rendered run = Render(op, a, a);
    ASSERT_EQ(run.result, CmdResult_Done);
    const Bgra middle = At(*run.output, 48, 36), corner = At(*run.output, 0, 0);
    EXPECT_GT(middle[0], 100);
    EXPECT_GT(middle[1], 200);
    EXPECT_EQ(middle[2], 255);
    EXPECT_EQ(middle[3], 255);
    EXPECT_LT(corner[0], middle[0]);
    // With no specular part the card is its picture again.
    op.SetSpecular(0);
    EXPECT_EQ(CardDifferences(*Render(op, a, a).output, [](LONG, LONG) { return Bgra { 100, 200, 255, 255 }; }), 0);
}

TEST(ThreeDRenderer, ASourceOfOtherDepthOrNoRoomGivesNothing)
{
    auto a = Painted(kCardFrame, RampA);
    Kernel::CPtr<QuarnAV::CBitmap> bitmap(new QuarnAV::CBitmap);
    ASSERT_TRUE(bitmap->CreateEx(96, 72, Kernel::PixelFormat_24, true, true));
    auto b24 = EffectTest::FrameOf(bitmap, kCardFrame, kCardFrame);
    C3DRectOp op;
    op.SetProjectRect(kCardFrame);
    op.SetFragments({ WholeFrame(true), WholeFrame(false) });
    EXPECT_EQ(Render(op, a, b24).result, CmdResult_Nothing);
    // Cards drawn before it stay in the output frame.
    op.SetFragments({ WholeFrame(true) });
    EXPECT_EQ(Render(op, a, b24).result, CmdResult_Done);
}

TEST(ThreeDBlinds, SlatsTurnOverInTheirOrderOnWholePixelEdges)
{
    // 720 wide in 7 slats: right edges on whole pixels.
    auto blinds = Made<C3DBlindsParams>(0, CRect(0, 0, 720, 576));
    blinds.SetBlindCount(7);
    double distance = 0;
    Quarn3D::Vector light;
    const C3DRectFragmentList cards = Fragments(blinds, &distance, &light);
    ASSERT_EQ(cards.size(), 14u);
    EXPECT_EQ(distance, 4.0);
    EXPECT_EQ(light, Quarn3D::Vector(2, 0.5f, 0.5f));
    std::vector<LONG> rights;
    for (const C3DRectFragment& card : cards)
        if (card.fromA)
            rights.push_back(QuarnAV::Effects::RoundHalfUp(360 + 288 * card.right));
    EXPECT_EQ(rights, (std::vector<LONG> { 103, 206, 309, 411, 514, 617, 720 }));

    // Staggered by one turning time over three slats (span 3): at 0.5 the first
    // slat (the right one for direction 3) is done, the middle one half turned,
    // the last not started. Front faces turn by +kPi for 3, -kPi for 2.
    struct Case { LONG direction; double want[3]; };
    const Case cases[] = { { 3, { 0, kPi / 2, kPi } }, { 2, { -kPi, -kPi / 2, 0 } } };
    for (const Case& c : cases) {
        auto staggered = Made<C3DBlindsParams>(0.5);
        staggered.SetBlindCount(3);
        staggered.SetStagger(1);
        staggered.SetDirection(c.direction);
        const C3DRectFragmentList slats = Fragments(staggered);
        int i = 0;
        for (const C3DRectFragment& card : slats) {
            if (!card.fromA)
                continue;
            // The slat's centre line stays; its right edge turns about it.
            const double centre = (card.left + card.right) / 2, half = (card.right - card.left) / 2;
            const double phi = c.want[i++];
            ExpectPoint(card.matrix, Quarn3D::Vector(float(centre), 0.5f, 0), Quarn3D::Vector(float(centre), 0.5f, 0),
                        "centre line");
            ExpectPoint(card.matrix, Quarn3D::Vector(float(card.right), 0, 0),
                        Quarn3D::Vector(float(centre + half * std::cos(phi)), 0, float(-half * std::sin(phi))),
                        "right edge");
        }
    }

    // Horizontal slats stack from the bottom; direction 0 starts with the top one.
    auto rows = Made<C3DBlindsParams>(0.25);
    rows.SetDirection(0);
    rows.SetBlindCount(2);
    rows.SetStagger(1); // span 2: the top slat turns over the first half
    const C3DRectFragmentList two = Fragments(rows);
    ASSERT_EQ(two.size(), 4u);
    const C3DRectFragment& bottom = two.front();
    const C3DRectFragment& top = *std::next(two.begin(), 2);
    EXPECT_EQ(bottom.bottom, -1);
    EXPECT_EQ(top.top, 1);
    ExpectPoint(bottom.matrix, Quarn3D::Vector(0, float(bottom.top), 0), Quarn3D::Vector(0, float(bottom.top), 0),
                "bottom slat unturned");
    ExpectPoint(top.matrix, Quarn3D::Vector(0, 1, 0), Quarn3D::Vector(0, 0.5f, -0.5f), "top slat a quarter over");
}

TEST(ThreeDBlinds, StartsOnAAndEndsOnBAndShowsStripsAtHalfTime)
{
    auto a = Painted(kCardFrame, RampA), b = Painted(kCardFrame, RampB);
    for (LONG direction : { 0, 1, 2, 3 }) {
        SCOPED_TRACE(direction);
        auto blinds = Made<C3DBlindsParams>(0);
        blinds.SetBlindCount(5);
        blinds.SetDirection(direction);
        EXPECT_EQ(CardDifferences(*Render(blinds, a, b).output, RampA), 0);
        blinds.SetProgress(1);
        EXPECT_EQ(CardDifferences(*Render(blinds, a, b).output, RampB), 0);
        // Without stagger every slat stands across the frame at half time: the
        // camera sees only the slats off its own axis, obliquely, as thin strips.
        blinds.SetProgress(0.5);
        const auto clear = [](LONG, LONG) { return Bgra { 0, 0, 0, 0 }; };
        const int shown = CardDifferences(*Render(blinds, a, b).output, clear);
        EXPECT_GT(shown, 0);
        EXPECT_LT(shown, 96 * 72 * 4 / 5);
        // One slat, on the axis, is edge-on: nothing shows.
        blinds.SetBlindCount(1);
        EXPECT_EQ(CardDifferences(*Render(blinds, a, b).output, clear), 0);
    }
    // The slats ask for the pixels of the faces the camera sees: their fronts
    // (A) up to half time, their backs (B) after.
    auto blinds = Made<C3DBlindsParams>(0.3);
    blinds.SetBlindCount(4);
    CRect inputs[2];
    blinds.GetRequiredRects(inputs, CRect(10, 10, 20, 20));
    EXPECT_EQ(inputs[0], kCardFrame);
    EXPECT_TRUE(inputs[1].IsRectEmpty());
    blinds.SetProgress(0.7);
    blinds.GetRequiredRects(inputs, CRect(10, 10, 20, 20));
    EXPECT_TRUE(inputs[0].IsRectEmpty());
    EXPECT_EQ(inputs[1], kCardFrame);
    EXPECT_EQ(blinds.GetAffectedRect(CRect(0, 0, 1, 1), CRect(0, 0, 1, 1)), kCardFrame);
}

TEST(ThreeDBlinds, DamagedCountsGiveNoCardsAndOddValuesNoCrash)
{
    auto a = Painted(kCardFrame, RampA), b = Painted(kCardFrame, RampB);
    for (LONG count : { 0, -3, C3DBlindsParams::s_maxBlinds + 1, 0x7FFFFFFF }) {
        auto blinds = Made<C3DBlindsParams>(0.4);
        blinds.SetBlindCount(count);
        EXPECT_TRUE(Fragments(blinds).empty()) << count;
        EXPECT_EQ(Render(blinds, a, b).result, CmdResult_Done);
    }
    // More slats than pixels, and a stagger that is not a number: some slats have
    // no width or no angle and are skipped.
    auto blinds = Made<C3DBlindsParams>(0.4);
    blinds.SetBlindCount(C3DBlindsParams::s_maxBlinds);
    blinds.SetSpins(0x7FFFFFFF);
    EXPECT_EQ(Render(blinds, a, b).result, CmdResult_Done);
    blinds.SetStagger(std::nan(""));
    EXPECT_EQ(Render(blinds, a, b).result, CmdResult_Done);
}

TEST(ThreeDSwap, ThePicturesChangePlacesInDepth)
{
    auto a = Painted(kCardFrame, RampA), b = Painted(kCardFrame, RampB);
    // At the ends both are unmoved at depths 0 and 1, the nearer drawn last.
    for (const double t : { 0.0, 1.0 }) {
        auto swap = Made<C3DSwapParams>(t);
        const C3DRectFragmentList cards = Fragments(swap);
        ASSERT_EQ(cards.size(), 2u);
        EXPECT_EQ(cards.back().fromA, t == 0);
        ExpectPoint(cards.front().matrix, Quarn3D::Vector(1, 1, 0), Quarn3D::Vector(1, 1, 1), "farther");
        ExpectPoint(cards.back().matrix, Quarn3D::Vector(1, 1, 0), Quarn3D::Vector(1, 1, 0), "nearer");
        EXPECT_EQ(CardDifferences(*Render(swap, a, b).output, t == 0 ? RampA : RampB), 0);
    }
    // Half time: A moved right and up by (a, 0.4), B left and down, both at depth
    // 0.5, tilted; B is drawn last.
    auto swap = Made<C3DSwapParams>(0.5);
    const C3DRectFragmentList cards = Fragments(swap);
    EXPECT_TRUE(cards.front().fromA);
    ExpectPoint(cards.front().matrix, Quarn3D::Vector(), Quarn3D::Vector(float(kCardAspect), 0.4f, 0.5f), "A's centre");
    ExpectPoint(cards.back().matrix, Quarn3D::Vector(), Quarn3D::Vector(float(-kCardAspect), -0.4f, 0.5f), "B's centre");
}

TEST(Flip, TheCardTurnsOverAndMovesAway)
{
    // At 0 the front faces the camera and the back is culled.
    auto flip = Made<CFlipParams>(0);
    double distance = 0;
    Quarn3D::Vector light;
    C3DRectFragmentList cards = Fragments(flip, &distance, &light);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards.front().matrix, Quarn3D::Matrix());
    EXPECT_TRUE(cards.front().fromA);
    EXPECT_FALSE(cards.back().fromA);
    EXPECT_EQ(distance, 4.0);
    EXPECT_EQ(light, Quarn3D::Vector(0.5f, 2, 0.5f));
    // At 0.5 it is edge-on, turned by -kPi/2 about X and Z, 2 units further.
    flip.SetProgress(0.5);
    cards = Fragments(flip);
    ExpectPoint(cards.front().matrix, Quarn3D::Vector(), Quarn3D::Vector(0, 0, 2), "centre");
    ExpectPoint(cards.front().matrix, Quarn3D::Vector(1, 0, 0), Quarn3D::Vector(0, 0, 3), "x axis");
    ExpectPoint(cards.front().matrix, Quarn3D::Vector(0, 1, 0), Quarn3D::Vector(1, 0, 2), "y axis");

    auto a = Painted(kCardFrame, RampA), b = Painted(kCardFrame, RampB);
    flip.SetProgress(0);
    EXPECT_EQ(CardDifferences(*Render(flip, a, b).output, RampA), 0);
    flip.SetProgress(0.5);
    EXPECT_EQ(CardDifferences(*Render(flip, a, b).output, [](LONG, LONG) { return Bgra { 0, 0, 0, 0 }; }), 0);
    // At 1 the back faces the camera: turned by kPi about X, Z and Y it is B upright.
    flip.SetProgress(1);
    EXPECT_EQ(CardDifferences(*Render(flip, a, b).output, RampB), 0);
}

TEST(FlyInOut, TheFlyingCardsPlaceAndOpacity)
{
    // Flying in with the defaults: B at z = 20, clear, from the start.
    auto fly = Made<CFlyInOutParams>(0);
    double distance = 0;
    Quarn3D::Vector light;
    C3DRectFragmentList cards = Fragments(fly, &distance, &light);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(distance, 4.0);
    EXPECT_NEAR(light.X(), 0.5625 * kCardAspect, 1e-6);
    EXPECT_NEAR(light.Y(), 1.35, 1e-6);
    EXPECT_TRUE(cards.front().fromA);
    EXPECT_EQ(cards.front().matrix, Quarn3D::Matrix());
    const C3DRectFragment& flying = cards.back();
    EXPECT_FALSE(flying.fromA);
    EXPECT_FALSE(flying.cull);
    EXPECT_EQ(flying.opacity, 0.0f);
    ExpectPoint(flying.matrix, Quarn3D::Vector(), Quarn3D::Vector(0, 0, 20), "far away");

    struct Case { LONG direction; double progress; float opacity; };
    const Case cases[] = { { 0, 0.25, 1.0f }, { 0, 1, 1.0f }, { 1, 0.9, 0.4f }, { 1, 0.5, 1.0f } };
    for (const Case& c : cases) {
        fly.SetDirection(c.direction);
        fly.SetProgress(c.progress);
        cards = Fragments(fly);
        EXPECT_EQ(cards.back().fromA, c.direction == 1);
        EXPECT_EQ(cards.back().opacity, c.opacity) << c.progress;
    }
    // Landed: in place, unturned.
    fly.SetDirection(0);
    fly.SetProgress(1);
    EXPECT_EQ(Fragments(fly).back().matrix, Quarn3D::Matrix());
    // PositionX 1 half-way: z = 10, b = 2.5, x = 2.5 aspect.
    fly.SetPositionX(1);
    fly.SetProgress(0.5);
    ExpectPoint(Fragments(fly).back().matrix, Quarn3D::Vector(), Quarn3D::Vector(float(2.5 * kCardAspect), 0, 10),
                "moved across");
}

TEST(FlyInOut, AHalfWayCardIsTwoThirdsTheSizeOverTheBackground)
{
    // Without turns and at z = 2 the card is seen from 6 in place of 4: two
    // thirds of the frame, centred, over A.
    auto a = Painted(kCardFrame, RampA), b = Painted(kCardFrame, RampB);
    auto fly = Made<CFlyInOutParams>(0.5);
    fly.SetPositionZ(0.04);
    fly.SetRotationsX(0);
    fly.SetRotationsY(0);
    fly.SetSpecular(0);
    const Rendered run = Render(fly, a, b);
    ASSERT_EQ(run.result, CmdResult_Done);
    int wrong = 0;
    for (LONG y = 0; y < 72; ++y)
        for (LONG x = 0; x < 96; ++x) {
            const double cx = x + 0.5 - 48, cy = y + 0.5 - 36;
            const Bgra got = At(*run.output, x, y);
            if (std::fabs(cx) > 32.5 || std::fabs(cy) > 24.5) {
                wrong += got != RampA(x, y);
            } else if (std::fabs(cx) < 31 && std::fabs(cy) < 23) {
                for (int c = 0; c < 3; ++c)
                    wrong += std::abs(got[size_t(c)] - RampAt(RampB, 48 + 1.5 * cx, 36 + 1.5 * cy, c)) > 1.5;
            }
        }
    EXPECT_EQ(wrong, 0);
    // The ends: A at the start, B at the end (and A again when flying out at 1).
    fly.SetProgress(0);
    EXPECT_EQ(CardDifferences(*Render(fly, a, b).output, RampA), 0);
    fly.SetProgress(1);
    EXPECT_EQ(CardDifferences(*Render(fly, a, b).output, RampB), 0);
    fly.SetDirection(1);
    EXPECT_EQ(CardDifferences(*Render(fly, a, b).output, RampB), 0);
    fly.SetProgress(0);
    EXPECT_EQ(CardDifferences(*Render(fly, a, b).output, RampA), 0);
}

TEST(ThreeDSets, TweensEqualityCopiesAndTargets)
{
    C3DBlindsParams from, to;
    from.SetBlindCount(2);
    to.SetBlindCount(5);
    to.SetDirection(0);
    to.SetStagger(1);
    to.SetAmbient(0.5);
    to.SetSpins(3);
    std::unique_ptr<CParams> tween(from.TweenParams(0.5, &to));
    auto* mid = dynamic_cast<C3DBlindsParams*>(tween.get());
    ASSERT_TRUE(mid);
    EXPECT_EQ(mid->GetBlindCount(), 4); // 2 + rnd(1.5)
    EXPECT_EQ(mid->GetSpins(), 2);      // 0 + rnd(1.5)
    EXPECT_EQ(mid->GetDirection(), 0);
    EXPECT_DOUBLE_EQ(mid->GetStagger(), 0.5);
    EXPECT_DOUBLE_EQ(mid->GetAmbient(), 0.3);
    EXPECT_EQ(mid->GetProgress(), -1);
    std::unique_ptr<CParams> early(from.TweenParams(0.49, &to));
    EXPECT_EQ(static_cast<C3DBlindsParams*>(early.get())->GetDirection(), 2);

    CFlyInOutParams fa, fb;
    fb.SetPositionX(2);
    fb.SetRotationsZ(-4);
    fb.SetDirection(1);
    std::unique_ptr<CParams> fly(fa.TweenParams(0.25, &fb));
    auto* f = dynamic_cast<CFlyInOutParams*>(fly.get());
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(f->GetPositionX(), 0.5);
    EXPECT_DOUBLE_EQ(f->GetRotationsZ(), -1);
    EXPECT_EQ(f->GetDirection(), 0);
    // Another class tweens to nothing.
    CFlipParams flip;
    C3DSwapParams swap;
    EXPECT_EQ(flip.TweenParams(0.5, &swap), nullptr);
    EXPECT_EQ(swap.TweenParams(0.5, &fa), nullptr);

    // Equality: lighting and fields within a millionth, never the progress.
    CFlipParams flip2;
    flip2.SetProgress(0.7);
    flip2.SetSpecular(1 + 5e-7);
    EXPECT_TRUE(flip == flip2);
    flip2.SetSpecular(1.1);
    EXPECT_FALSE(flip == flip2);
    EXPECT_FALSE(flip == static_cast<const CCompositorParams&>(swap));
    EXPECT_FALSE(from == to);
    C3DBlindsParams copy(from);
    copy.SetStagger(1e-7);
    EXPECT_TRUE(from == copy);

    // Clones keep the progress; the operation takes the lighting and the frame.
    auto blinds = Made<C3DBlindsParams>(0.3);
    blinds.SetSpecularExponent(9);
    std::unique_ptr<C3DBlindsParams> clone(blinds.Clone());
    EXPECT_EQ(clone->GetProgress(), 0.3);
    EXPECT_TRUE(*clone == blinds);
    C3DRectOp op;
    ASSERT_TRUE(blinds.SetIntoTarget(&op));
    EXPECT_EQ(op.GetSpecularExponent(), 9);
    EXPECT_EQ(op.GetProjectRect(), kCardFrame);
    EXPECT_EQ(op.GetFragments().size(), 2u);
    EXPECT_EQ(op.GetLight(), Quarn3D::Vector(2, 0.5f, 0.5f));
    CRectangleWipeOp wipe;
    EXPECT_FALSE(blinds.SetIntoTarget(&wipe));
    EXPECT_TRUE(blinds.Scale(2, 3));
    EXPECT_FALSE(blinds.Scale(2));
}
