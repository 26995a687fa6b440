#include "EffectTestFrames.h"
#include "RunEffect.h"

#include "effects/blur/GaussianBlurParams.h"
#include "effects/blur/UnsharpMaskParams.h"

#include "engine/formats/DIBFormat.h"

#include <Kernel/ProcessorFeatures.h>
#include <Raster/Convolver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::Effects;
using EffectTest::RunEffect;

namespace {

Kernel::CPtr<CVideoFrame> RandomFrame(LONG width, LONG height, unsigned seed, const CPoint& at = CPoint(0, 0))
{
    std::mt19937 random(seed);
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    bitmap->CreateEx(width, height, Kernel::PixelFormat_32, true, true);
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                bitmap->GetBits(CPoint(x, y))[c] = BYTE(random());
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap);
    frame->SetValidRect(CRect(0, 0, width, height));
    frame->SetLogicalRect(CRect(at, CSize(width, height)));
    return frame;
}

Kernel::CPtr<CBitmap> CopyOf(const CBitmap& bitmap)
{
    return Kernel::CPtr<CBitmap>(static_cast<CBitmap*>(bitmap.Clone()));
}

// The blur in doubles: the same Gaussian, renormalised over the pixels that exist.
double Reference(const CBitmap& source, const CRect& readable, LONG x, LONG y, int c, double blur)
{
    const int r = Raster::CConvolver::GetGaussianRadius(blur);
    const auto weight = [&](int d) { return std::exp(-double(d) * d / (2 * blur * blur)); };
    double across[2 * Raster::CConvolver::s_nMaxRadius + 1] = {};
    double sumY = 0, result = 0;
    for (int dy = -r; dy <= r; ++dy) {
        if (y + dy < readable.top || y + dy >= readable.bottom)
            continue;
        double sumX = 0, row = 0;
        for (int dx = -r; dx <= r; ++dx) {
            if (x + dx < readable.left || x + dx >= readable.right)
                continue;
            sumX += weight(dx);
            row += weight(dx) * source.GetBits(CPoint(x + dx, y + dy))[c];
        }
        across[dy + r] = row / sumX;
        sumY += weight(dy);
        result += weight(dy) * across[dy + r];
    }
    return result / sumY;
}

// Runs the convolution once down each path: plain loops, SSE2, AVX2 and
// AVX-512, as far as the processor has them.
template <class Run>
void OnEachPath(Run run)
{
    for (int path : { 0, 1, 2, 3 }) {
        Kernel::OverrideSSEAvailable(path > 0);
        Kernel::OverrideAVX2Available(path > 1);
        Kernel::OverrideAVX512VBMIAvailable(path > 2);
        run(path);
    }
    Kernel::OverrideSSEAvailable(std::nullopt);
    Kernel::OverrideAVX2Available(std::nullopt);
    Kernel::OverrideAVX512VBMIAvailable(std::nullopt);
}

// A frame of noise and hard-edged blocks blurred whole (so every edge
// renormalises) beside the definition in doubles, at each depth; the vector
// paths and the plain one give the same bytes where the kernel is applied tap
// by tap, and each stays within 1 where it slides.
void ExpectTheDefinitionOnAWholeFrame(LONG w, LONG h)
{
    SCOPED_TRACE(w);
    const CRect all(0, 0, w, h);
    auto frame = RandomFrame(w, h, 5);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
            if ((x * 6 / w + y * 4 / h) % 3 == 0)
                std::fill_n(frame->GetBitmap()->GetBits(CPoint(x, y)), 4, BYTE((x * 6 / w) % 2 ? 255 : 0));
    const Kernel::CPtr<CBitmap> before = CopyOf(*frame->GetBitmap());
    for (double blur : { 2.0, 5.0, 20.0 }) {
        SCOPED_TRACE(blur);
        const int r = Raster::CConvolver::GetGaussianRadius(blur);
        std::vector<double> weight(size_t(r) + 1);
        for (int d = 0; d <= r; ++d)
            weight[size_t(d)] = std::exp(-double(d) * d / (2 * blur * blur));
        // Across, then down, each renormalised over the pixels that exist.
        std::vector<double> across(size_t(w) * h * 4), want(size_t(w) * h * 4);
        for (int pass = 0; pass < 2; ++pass)
            for (LONG y = 0; y < h; ++y)
                for (LONG x = 0; x < w; ++x)
                    for (int c = 0; c < 4; ++c) {
                        double sum = 0, total = 0;
                        for (int d = -r; d <= r; ++d) {
                            const LONG at = (pass ? y : x) + d;
                            if (at < 0 || at >= (pass ? h : w))
                                continue;
                            const double v = pass ? across[(size_t(at) * w + size_t(x)) * 4 + size_t(c)]
                                                  : before->GetBits(CPoint(at, y))[c];
                            sum += weight[size_t(std::abs(d))] * v;
                            total += weight[size_t(std::abs(d))];
                        }
                        (pass ? want : across)[(size_t(y) * w + size_t(x)) * 4 + size_t(c)] = sum / total;
                    }
        // Each depth holds the first bytes of the same pixels.
        for (const auto& depth : { std::pair(Kernel::PixelFormat_32, 4), std::pair(Kernel::PixelFormat_24, 3),
                                   std::pair(Kernel::PixelFormat_8, 1) }) {
            // Named copies: a lambda may not capture a structured binding before C++20.
            const auto format = depth.first;
            const int n = depth.second;
            SCOPED_TRACE(n);
            Kernel::CPtr<CBitmap> made[4];
            OnEachPath([&](int path) {
                made[path] = new CBitmap;
                made[path]->CreateEx(w, h, format, false, true);
                for (LONG y = 0; y < h; ++y)
                    for (LONG x = 0; x < w; ++x)
                        std::copy_n(before->GetBits(CPoint(x, y)), n, made[path]->GetBits(CPoint(x, y)));
                Raster::CConvolver convolver;
                ASSERT_TRUE(convolver.SetGaussian(blur));
                ASSERT_TRUE(convolver.Convolve(made[path], made[path], all, CPoint(0, 0)));
            });
            const bool sliding =
                r >= (n == 1 ? Raster::CConvolver::s_nSlidingRadius8 : Raster::CConvolver::s_nSlidingRadius);
            double worst = 0;
            for (LONG y = 0; y < h; ++y)
                for (LONG x = 0; x < w; ++x)
                    for (int c = 0; c < n; ++c)
                        for (int path = 0; path < 4; ++path) {
                            const int got = made[path]->GetBits(CPoint(x, y))[c];
                            if (!sliding) {
                                ASSERT_EQ(got, made[0]->GetBits(CPoint(x, y))[c]) << x << ", " << y;
                            }
                            worst = std::max(worst,
                                             std::fabs(got - want[(size_t(y) * w + size_t(x)) * 4 + size_t(c)]));
                        }
            EXPECT_LE(worst, 1.0);
        }
    }
}

} // namespace

TEST(GaussianBlur, StaysWithinOneOfTheDoubleConvolution)
{
    for (double blur : { 0.7, 1.5, 3.2 }) {
        SCOPED_TRACE(blur);
        auto frame = RandomFrame(23, 17, unsigned(blur * 10));
        const Kernel::CPtr<CBitmap> before = CopyOf(*frame->GetBitmap());
        CGaussianBlurParams set;
        set.SetBlur(blur);
        set.SetDIBFormat(CDIBFormat(CSize(23, 17)));
        const auto run = RunEffect(set, frame, CRect(0, 0, 23, 17));
        ASSERT_EQ(run.result, CmdResult_Done);
        ASSERT_EQ(run.output->GetLogicalRect(), CRect(0, 0, 23, 17));
        int worst = 0;
        for (LONG y = 0; y < 17; ++y)
            for (LONG x = 0; x < 23; ++x)
                for (int c = 0; c < 4; ++c) {
                    const double want = Reference(*before, CRect(0, 0, 23, 17), x, y, c, blur);
                    const int got = EffectTest::PixelAt(*run.output, CPoint(x, y))[c];
                    worst = std::max(worst, int(std::ceil(std::fabs(got - want))));
                }
        EXPECT_LE(worst, 1);
    }
}

// Odd sizes, at the amounts the effects use most; the small frame is narrower
// than the kernels, so that some of their taps fall outside on both sides, and
// the wide one is wider than the strips of columns the convolution works down.
TEST(GaussianBlur, MatchesTheDefinitionOnAWholeFrame)
{
    ExpectTheDefinitionOnAWholeFrame(211, 143);
    ExpectTheDefinitionOnAWholeFrame(9, 5);
    ExpectTheDefinitionOnAWholeFrame(301, 37);
}

// Large kernels slide; on noise, straight and diagonal edges, a bright square
// as wide as the kernel and a single bright pixel, with the rectangle the whole
// bitmap and one inside it, every byte stays within 1 of the kernel applied tap
// by tap, down every path.
TEST(GaussianBlur, SlidingSumsStayWithinOneOfTheDirectForm)
{
    constexpr LONG w = 263, h = 181;
    const auto frameOf = [&](int kind, double blur) {
        auto frame = RandomFrame(w, h, unsigned(kind + 1));
        const LONG side = LONG(6 * blur);
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x) {
                BYTE* p = frame->GetBitmap()->GetBits(CPoint(x, y));
                bool on = false;
                switch (kind) {
                case 0:
                    continue;
                case 1:
                    on = x >= w / 3;
                    break;
                case 2:
                    on = x + 2 * y >= w;
                    break;
                case 3:
                    on = std::abs(x - w / 2) <= side / 2 && std::abs(y - h / 2) <= side / 2;
                    break;
                default:
                    on = x == w / 2 && y == h / 2;
                }
                std::fill_n(p, 4, BYTE(on ? 255 : 0));
            }
        return frame;
    };
    const int kinds = 5;
    for (double blur : { 6.7, 9.5, 20.0, 33.3 }) {
        for (int kind = 0; kind < kinds; ++kind)
            for (const CRect& rect : { CRect(0, 0, w, h), CRect(31, 17, 240, 150) }) {
                SCOPED_TRACE(testing::Message() << "blur " << blur << ", image " << kind << ", rect " << rect.left);
                const auto frame = frameOf(kind, blur);
                Raster::CConvolver convolver, tapped;
                ASSERT_TRUE(convolver.SetGaussian(blur));
                ASSERT_TRUE(tapped.SetGaussian(blur));
                ASSERT_GE(convolver.GetRadius(), Raster::CConvolver::s_nSlidingRadius);
                const Kernel::CPtr<CBitmap> direct = CopyOf(*frame->GetBitmap());
                tapped.SetSlidingRadius(Raster::CConvolver::s_nMaxRadius + 1);
                ASSERT_TRUE(tapped.Convolve(direct, direct, rect, rect.TopLeft()));
                OnEachPath([&](int path) {
                    SCOPED_TRACE(path);
                    const Kernel::CPtr<CBitmap> slid = CopyOf(*frame->GetBitmap());
                    ASSERT_TRUE(convolver.Convolve(slid, slid, rect, rect.TopLeft()));
                    int worst = 0;
                    for (LONG y = 0; y < h; ++y)
                        for (LONG x = 0; x < w; ++x)
                            for (int c = 0; c < 4; ++c)
                                worst = std::max(worst, std::abs(slid->GetBits(CPoint(x, y))[c] -
                                                                 direct->GetBits(CPoint(x, y))[c]));
                    EXPECT_LE(worst, 1);
                });
            }
    }
}

// A rectangle inside the bitmap is blurred from the pixels around it that the
// readable rectangle holds (the kernel renormalised where that ends), written
// in place, and nothing outside it changes.
TEST(GaussianBlur, ARectangleReadsOnlyTheReadablePixelsAroundIt)
{
    constexpr LONG w = 97, h = 61;
    auto frame = RandomFrame(w, h, 21);
    CBitmap& bitmap = *frame->GetBitmap();
    const Kernel::CPtr<CBitmap> before = CopyOf(bitmap);
    const CRect rect(20, 12, 81, 50), readable(9, 3, 90, 55);
    const double blur = 4.0;
    Raster::CConvolver convolver;
    ASSERT_TRUE(convolver.SetGaussian(blur));
    ASSERT_TRUE(convolver.Convolve(&bitmap, &bitmap, rect, rect.TopLeft(), &readable));
    double worst = 0;
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                const int got = bitmap.GetBits(CPoint(x, y))[c];
                if (rect.PtInRect(CPoint(x, y)))
                    worst = std::max(worst, std::fabs(got - Reference(*before, readable, x, y, c, blur)));
                else
                    ASSERT_EQ(got, before->GetBits(CPoint(x, y))[c]) << x << ", " << y;
            }
    EXPECT_LE(worst, 1.0);
}

// Weighted by alpha, a colour is the alpha-weighted mean of its neighbours'
// colours and the alpha blurred on its own: transparent pixels lend no colour,
// and a pixel with no alpha near it keeps none. Down every path, against the
// definition in doubles, on noise with a transparent margin and holes, a clear
// frame, opaque noise and one opaque pixel; radius 1, frames narrower than the
// kernel and widths that end inside a vector; a rectangle inside a readable
// area inside the bitmap, written in place with nothing outside it changed.
TEST(GaussianBlur, AlphaWeightedColoursComeFromTheOpaqueNeighbours)
{
    enum Picture { Holes, Clear, Opaque, OnePixel };
    struct Case
    {
        Picture picture;
        LONG w, h;
        double blur;
        CRect rect, readable;
    };
    const Case cases[] = {
        { Holes, 61, 37, 1.5, CRect(0, 0, 61, 37), CRect(0, 0, 61, 37) },
        { Holes, 61, 37, 0.4, CRect(0, 0, 61, 37), CRect(0, 0, 61, 37) },
        { Holes, 61, 37, 5.0, CRect(7, 5, 50, 30), CRect(3, 2, 58, 35) },
        { Clear, 23, 17, 2.0, CRect(0, 0, 23, 17), CRect(0, 0, 23, 17) },
        { Opaque, 40, 30, 3.2, CRect(0, 0, 40, 30), CRect(0, 0, 40, 30) },
        { OnePixel, 31, 21, 2.5, CRect(0, 0, 31, 21), CRect(0, 0, 31, 21) },
        { Holes, 9, 5, 2.0, CRect(0, 0, 9, 5), CRect(0, 0, 9, 5) },
        { Opaque, 3, 40, 4.0, CRect(0, 0, 3, 40), CRect(0, 0, 3, 40) },
        { OnePixel, 1, 1, 2.0, CRect(0, 0, 1, 1), CRect(0, 0, 1, 1) },
    };
    for (const Case& test : cases) {
        const LONG w = test.w, h = test.h;
        auto frame = RandomFrame(w, h, 9);
        CBitmap& bitmap = *frame->GetBitmap();
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x) {
                BYTE& alpha = bitmap.GetBits(CPoint(x, y))[3];
                if (test.picture == Clear || (test.picture == Holes && (x < w / 5 || (x / 7 + y / 5) % 4 == 0)))
                    alpha = 0;
                else if (test.picture == Opaque)
                    alpha = 255;
                else if (test.picture == OnePixel)
                    alpha = x == w / 2 && y == h / 2 ? 255 : 0;
            }
        const Kernel::CPtr<CBitmap> before = CopyOf(bitmap);
        const double blur = test.blur;
        const int r = Raster::CConvolver::GetGaussianRadius(blur);
        ASSERT_GE(r, 1);
        Raster::CConvolver convolver;
        ASSERT_TRUE(convolver.SetGaussian(blur));
        convolver.SetAlphaMode(Raster::CConvolver::Alpha_Weighted);
        // Tap by tap at every radius (the sliding sums are held to this form below).
        convolver.SetSlidingRadius(Raster::CConvolver::s_nMaxRadius + 1);
        OnEachPath([&](int path) {
            SCOPED_TRACE(testing::Message() << "picture " << test.picture << ", " << w << " x " << h << ", blur "
                                            << blur << ", path " << path);
            const Kernel::CPtr<CBitmap> made = CopyOf(*before);
            ASSERT_TRUE(convolver.Convolve(made, made, test.rect, test.rect.TopLeft(), &test.readable));
            double worstAlpha = 0, worstColour = 0;
            for (LONG y = 0; y < h; ++y)
                for (LONG x = 0; x < w; ++x) {
                    const BYTE* got = made->GetBits(CPoint(x, y));
                    if (!test.rect.PtInRect(CPoint(x, y))) {
                        ASSERT_TRUE(std::equal(got, got + 4, before->GetBits(CPoint(x, y)))) << x << ", " << y;
                        continue;
                    }
                    double total = 0, alpha = 0, colour[3] = {};
                    for (int dy = -r; dy <= r; ++dy)
                        for (int dx = -r; dx <= r; ++dx) {
                            if (!test.readable.PtInRect(CPoint(x + dx, y + dy)))
                                continue;
                            const double k = std::exp(-double(dx * dx + dy * dy) / (2 * blur * blur));
                            const BYTE* p = before->GetBits(CPoint(x + dx, y + dy));
                            total += k;
                            alpha += k * p[3];
                            for (int c = 0; c < 3; ++c)
                                colour[c] += k * p[c] * p[3];
                        }
                    worstAlpha = std::max(worstAlpha, std::fabs(got[3] - alpha / total));
                    for (int c = 0; c < 3; ++c) {
                        if (alpha == 0)
                            ASSERT_EQ(got[c], 0) << x << ", " << y;
                        else
                            worstColour = std::max(worstColour, std::fabs(got[c] - colour[c] / alpha));
                    }
                }
            EXPECT_LE(worstAlpha, 1.0);
            EXPECT_LE(worstColour, 1.0);
        });
    }
}

// Kernels weighted by alpha slide from their own sliding radius, as the large
// plain ones do, down every path: the alpha within 1 of the direct form
// everywhere, the colours within 1 wherever the alpha is more than a few
// units, and no colour where no alpha reaches.
// The pictures: noise with a transparent margin, transparent holes and faint
// stripes; a clear frame whose colours are bright; opaque noise; one opaque
// pixel in a clear frame; an opaque half beside a clear one of another colour.
// Rectangles: the whole bitmap, one inside it, one along its edges; frames
// narrower and shorter than the kernel too.
TEST(GaussianBlur, AlphaWeightedSlidingStaysWithinOneOfTheDirectForm)
{
    enum Picture { Holes, Clear, Opaque, OnePixel, HalfAndHalf };
    struct Case
    {
        Picture picture;
        LONG w, h;
        double blur;
        CRect rect;
    };
    const Case cases[] = {
        { Holes, 211, 163, 6.7, CRect(0, 0, 211, 163) },   { Holes, 211, 163, 6.7, CRect(23, 19, 190, 140) },
        { Holes, 211, 163, 20.0, CRect(0, 0, 211, 163) },  { Holes, 211, 163, 20.0, CRect(23, 19, 190, 140) },
        { Holes, 211, 163, 6.7, CRect(0, 40, 211, 163) },  { Holes, 211, 163, 20.0, CRect(150, 0, 211, 30) },
        { Clear, 67, 45, 6.7, CRect(0, 0, 67, 45) },       { Opaque, 131, 97, 6.7, CRect(0, 0, 131, 97) },
        { Opaque, 131, 97, 20.0, CRect(9, 5, 120, 90) },   { OnePixel, 131, 97, 6.7, CRect(0, 0, 131, 97) },
        { OnePixel, 131, 97, 20.0, CRect(0, 0, 131, 97) }, { HalfAndHalf, 131, 97, 9.5, CRect(0, 0, 131, 97) },
        { Holes, 211, 163, 2.7, CRect(0, 0, 211, 163) },   { HalfAndHalf, 131, 97, 3.0, CRect(5, 7, 131, 97) },
        { Holes, 9, 5, 6.7, CRect(0, 0, 9, 5) },           { Opaque, 7, 30, 20.0, CRect(0, 0, 7, 30) },
        { OnePixel, 33, 3, 6.7, CRect(0, 0, 33, 3) },      { Holes, 37, 29, 20.0, CRect(3, 2, 30, 27) },
    };
    for (const Case& test : cases) {
        const LONG w = test.w, h = test.h;
        auto frame = RandomFrame(w, h, 5);
        CBitmap& bitmap = *frame->GetBitmap();
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x) {
                BYTE* p = bitmap.GetBits(CPoint(x, y));
                switch (test.picture) {
                case Holes:
                    if (x < w * 2 / 5 || (x / 9 + y / 11) % 3 == 0)
                        p[3] = 0;
                    else if (y % 17 == 0)
                        p[3] = 3;
                    break;
                case Clear:
                    p[3] = 0;
                    break;
                case Opaque:
                    p[3] = 255;
                    break;
                case OnePixel:
                    p[3] = x == w / 2 && y == h / 2 ? 255 : 0;
                    break;
                case HalfAndHalf:
                    std::fill_n(p, 4, BYTE(x < w / 2 ? 255 : 0));
                    p[1] = x < w / 2 ? 0 : 255;
                    break;
                }
            }
        Raster::CConvolver convolver, tapped;
        ASSERT_TRUE(convolver.SetGaussian(test.blur));
        ASSERT_TRUE(tapped.SetGaussian(test.blur));
        ASSERT_GE(convolver.GetRadius(), Raster::CConvolver::s_nSlidingRadiusWeighted);
        convolver.SetAlphaMode(Raster::CConvolver::Alpha_Weighted);
        tapped.SetAlphaMode(Raster::CConvolver::Alpha_Weighted);
        tapped.SetSlidingRadius(Raster::CConvolver::s_nMaxRadius + 1);
        const Kernel::CPtr<CBitmap> direct = CopyOf(bitmap);
        ASSERT_TRUE(tapped.Convolve(direct, direct, test.rect, test.rect.TopLeft()));
        OnEachPath([&](int path) {
            SCOPED_TRACE(testing::Message() << "picture " << test.picture << ", " << w << " x " << h << ", blur "
                                            << test.blur << ", rect " << test.rect.left << ", "
                                            << test.rect.top << ", path " << path);
            const Kernel::CPtr<CBitmap> slid = CopyOf(bitmap);
            ASSERT_TRUE(convolver.Convolve(slid, slid, test.rect, test.rect.TopLeft()));
            int worstAlpha = 0, worstColour = 0, clear = 0;
            for (LONG y = 0; y < h; ++y)
                for (LONG x = 0; x < w; ++x) {
                    const BYTE* want = direct->GetBits(CPoint(x, y));
                    const BYTE* got = slid->GetBits(CPoint(x, y));
                    if (!test.rect.PtInRect(CPoint(x, y))) {
                        ASSERT_TRUE(std::equal(got, got + 4, bitmap.GetBits(CPoint(x, y)))) << x << ", " << y;
                        continue;
                    }
                    worstAlpha = std::max(worstAlpha, std::abs(got[3] - want[3]));
                    const bool none = want[0] == 0 && want[1] == 0 && want[2] == 0 && want[3] == 0;
                    clear += none ? 1 : 0;
                    for (int c = 0; c < 3; ++c) {
                        if (none) {
                            ASSERT_EQ(got[c], 0) << x << ", " << y;
                        } else if (want[3] > 4) {
                            worstColour = std::max(worstColour, std::abs(got[c] - want[c]));
                        }
                    }
                }
            EXPECT_LE(worstAlpha, 1);
            EXPECT_LE(worstColour, 1);
            // Where nothing is opaque nothing is coloured; the margin is wider
            // than the smaller kernel's reach.
            if (test.picture == Clear) {
                EXPECT_EQ(clear, test.rect.Width() * test.rect.Height());
            }
            if (test.picture == Holes && test.blur < 10 && test.rect.left == 0 && w > 100) {
                EXPECT_GT(clear, 0);
            }
        });
    }
}

TEST(GaussianBlur, WritesOnlyInsideTheProjectFrame)
{
    auto frame = RandomFrame(20, 10, 7, CPoint(-5, 0));
    CGaussianBlurParams set;
    set.SetBlur(2.0);
    set.SetDIBFormat(CDIBFormat(CSize(12, 10))); // the project frame is (0, 0, 12, 10)
    const auto run = RunEffect(set, frame, CRect(-5, 0, 15, 10));
    ASSERT_EQ(run.result, CmdResult_Done);
    const CRect got = run.output->GetLogicalRect();
    EXPECT_EQ(got, CRect(0, 0, 12, 10)) << got.left << " " << got.top << " " << got.right << " " << got.bottom;
}

TEST(GaussianBlur, RectanglesIdentityAndTween)
{
    CGaussianBlurParams set;
    set.SetDIBFormat(CDIBFormat(CSize(100, 50)));
    EXPECT_EQ(set.IsIdentity(), Raster::CConvolver::GetGaussianRadius(0.5) < 2);
    set.SetBlur(1.0); // radius 3
    EXPECT_FALSE(set.IsIdentity());
    EXPECT_EQ(set.GetRequiredRect(CRect(10, 10, 20, 20)), CRect(7, 7, 23, 23));
    EXPECT_EQ(set.GetAffectedRect(CRect(-10, 10, 20, 20)), CRect(0, 7, 23, 23));
    EXPECT_TRUE(set.Scale(2.0));
    EXPECT_DOUBLE_EQ(set.GetBlur(), 2.0);
    EXPECT_FALSE(set.Scale(2.0, 3.0));
    CGaussianBlurParams other;
    other.SetBlur(4.0);
    // Not limited: t = 2 goes past the later key.
    Kernel::CPtr<CEffectParams> past(set.TweenParams(2.0, &other));
    EXPECT_DOUBLE_EQ(dynamic_cast<CGaussianBlurParams&>(*past).GetBlur(), 6.0);
}

TEST(UnsharpMask, SharpensByTheStatedArithmetic)
{
    // One channel of o = 200 beside a darker surround: with amount 1 and
    // threshold 0 the sharpened value passes 255 and is limited to it.
    CUnsharpMaskOp op;
    op.m_amount = 1.0;
    op.m_threshold = 0.0;
    op.m_blur = 1.0;
    CBitmap channel;
    channel.CreateEx(7, 7, Kernel::PixelFormat_8, true, true);
    for (LONG y = 0; y < 7; ++y)
        for (LONG x = 0; x < 7; ++x)
            *channel.GetBits(CPoint(x, y)) = 100;
    *channel.GetBits(CPoint(3, 3)) = 200;
    ASSERT_TRUE(op.SharpenChannel(channel, CRect(0, 0, 7, 7)));
    EXPECT_EQ(*channel.GetBits(CPoint(3, 3)), 255);
    EXPECT_LT(*channel.GetBits(CPoint(2, 3)), 100);

    // Threshold 1 (255) with an amount of at most 1 never changes a pixel;
    // neither does amount 0.
    for (const auto& [amount, threshold] : { std::pair(1.0, 1.0), std::pair(0.0, 0.0) }) {
        auto frame = RandomFrame(16, 9, 3);
        const Kernel::CPtr<CBitmap> before = CopyOf(*frame->GetBitmap());
        CUnsharpMaskParams set;
        set.SetBlur(1.5);
        set.SetAmount(amount);
        set.SetThreshold(threshold);
        const auto run = RunEffect(set, frame, CRect(0, 0, 16, 9));
        ASSERT_EQ(run.result, CmdResult_Done);
        for (LONG y = 0; y < 9; ++y)
            for (LONG x = 0; x < 16; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(EffectTest::PixelAt(*run.output, CPoint(x, y))[c], before->GetBits(CPoint(x, y))[c]);
    }
}

TEST(UnsharpMask, ReturnsOnlyTheCoveredPartAndKeepsAlpha)
{
    auto frame = RandomFrame(10, 6, 11, CPoint(2, 2));
    const Kernel::CPtr<CBitmap> before = CopyOf(*frame->GetBitmap());
    CUnsharpMaskParams set;
    set.SetBlur(1.0);
    set.SetAmount(2.0);
    const auto run = RunEffect(set, frame, CRect(0, 0, 8, 8));
    ASSERT_EQ(run.result, CmdResult_Done);
    EXPECT_EQ(run.output->GetLogicalRect(), CRect(2, 2, 8, 8));
    bool changed = false;
    for (LONG y = 2; y < 8; ++y)
        for (LONG x = 2; x < 8; ++x) {
            const BYTE* got = EffectTest::PixelAt(*run.output, CPoint(x, y));
            const BYTE* was = before->GetBits(CPoint(x - 2, y - 2));
            EXPECT_EQ(got[3], was[3]);
            changed = changed || got[0] != was[0];
        }
    EXPECT_TRUE(changed);
}

TEST(UnsharpMask, ParameterBehaviour)
{
    CUnsharpMaskParams set;
    set.SetBlur(3.0);
    set.SetAmount(0.0);
    EXPECT_TRUE(set.IsIdentity());
    set.SetAmount(0.5);
    EXPECT_FALSE(set.IsIdentity());
    const CRect r(10, 10, 20, 20);
    EXPECT_EQ(set.GetAffectedRect(r), r);
    EXPECT_EQ(set.GetRequiredRect(r), CRect(1, 1, 29, 29));
    CGaussianBlurParams plain;
    plain.SetBlur(1.0);
    Kernel::CPtr<CEffectParams> tween(set.TweenParams(0.5, &plain));
    EXPECT_EQ(typeid(*tween), typeid(CGaussianBlurParams));
    EXPECT_DOUBLE_EQ(dynamic_cast<CGaussianBlurParams&>(*tween).GetBlur(), 2.0);
    CUnsharpMaskParams other;
    other.SetAmount(1.5);
    Kernel::CPtr<CEffectParams> both(set.TweenParams(0.5, &other));
    EXPECT_EQ(typeid(*both), typeid(CUnsharpMaskParams));
    EXPECT_DOUBLE_EQ(dynamic_cast<CUnsharpMaskParams&>(*both).GetAmount(), 1.0);
}
