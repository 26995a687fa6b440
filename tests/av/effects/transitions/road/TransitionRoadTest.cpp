// Each transition recorded between two test cards and made by the video
// manufacture thread: progress 0 shows A, 1 shows B, and the frames between are
// checked where the transition's own geometry says what shows; every run leaves
// a contact sheet of progress 0, 0.25, 0.5, 0.75 and 1.
#include "ClipReaders.h"
#include "Timelines.h"

#include "Cmd/warehouses/VideoWarehouse.h"
#include "effects/transitions/3DBlindsParams.h"
#include "effects/transitions/3DSwapParams.h"
#include "effects/transitions/BandsParams.h"
#include "effects/transitions/BlindsParams.h"
#include "effects/transitions/BlurFadeParams.h"
#include "effects/transitions/CheckerBoardParams.h"
#include "effects/transitions/ClockWipeParams.h"
#include "effects/transitions/ColourFadeParams.h"
#include "effects/transitions/FlipParams.h"
#include "effects/transitions/FlyInOutParams.h"
#include "effects/transitions/IrisParams.h"
#include "effects/transitions/LinearWipeParams.h"
#include "effects/transitions/CrossZoomParams.h"
#include "effects/transitions/PushParams.h"
#include "effects/transitions/SlideParams.h"
#include "effects/transitions/SpinParams.h"
#include "effects/transitions/SpiralParams.h"
#include "effects/transitions/SqueezeParams.h"
#include "effects/transitions/RandomBlocksParams.h"
#include "effects/transitions/SpiralBlocksParams.h"
#include "effects/transitions/XFadeParams.h"
#include "effects/transitions/ZigZagBlocksParams.h"
#include "engine/RenderEngine.h"
#include "pipeline/VideoManufactureThread.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <filesystem>
#include <functional>
#include <map>
#include <numbers>

using namespace QuarnAV;
using namespace QuarnAV::Compositors;
using namespace ClipTest;

namespace {

constexpr LONG kSteps = 5; // progress 0, 0.25, 0.5, 0.75, 1

QGuiApplication& App()
{
    static int argc = 1;
    static char name[] = "transitions";
    static char* argv[] = { name, nullptr };
    static QGuiApplication app(argc, argv);
    return app;
}

// A card: a plain ground, a grid every 48 pixels, an arrow and a large label.
QImage Card(QColor ground, QColor ink, double arrowAngle, const QString& label)
{
    App();
    QImage card(kWidth, kHeight, QImage::Format_RGB32);
    card.fill(ground);
    QPainter painter(&card);
    painter.setPen(QPen(ink, 2));
    for (int x = 0; x <= kWidth; x += 48)
        painter.drawLine(x, 0, x, kHeight);
    for (int y = 0; y <= kHeight; y += 48)
        painter.drawLine(0, y, kWidth, y);
    painter.save();
    painter.translate(kWidth / 2.0, kHeight / 2.0);
    painter.rotate(arrowAngle);
    QPainterPath arrow;
    arrow.moveTo(-150, -30);
    arrow.lineTo(60, -30);
    arrow.lineTo(60, -80);
    arrow.lineTo(170, 0);
    arrow.lineTo(60, 80);
    arrow.lineTo(60, 30);
    arrow.lineTo(-150, 30);
    arrow.closeSubpath();
    painter.fillPath(arrow, ink);
    painter.restore();
    QFont font;
    font.setPixelSize(120);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRect(20, 10, 240, 160), Qt::AlignLeft | Qt::AlignTop, label);
    return card;
}

QRgb CardPixel(const QImage& card, LONG x, LONG y)
{
    return card.pixel(int(x), int(y)) | 0xFF000000u;
}

QRgb FramePixel(const CVideoFrame& frame, LONG x, LONG y)
{
    const Pixel p = PixelAt(frame, x, y);
    return qRgb(p.r, p.g, p.b);
}

class TransitionRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_cardA = Card(QColor(230, 200, 60), QColor(40, 40, 120), 0, "A");
        m_cardB = Card(QColor(60, 140, 210), QColor(250, 250, 250), -90, "B");
        m_a = m_clips.AddPicture("A.clip", m_cardA, kSteps);
        m_b = m_clips.AddPicture("B.clip", m_cardB, kSteps);
    }

    // The frames at progress k / (kSteps - 1), by k.
    std::map<LONG, Kernel::CPtr<CVideoFrame>> Manufacture(CCompositorParams* transition)
    {
        CRenderEngine& engine = m_engine.Get();
        engine.SetVideoFormat(ClipFormat(0));
        Kernel::CPtr<Rec::CRecList> timeline = RecordTransition(m_a, m_b, transition, kSteps);
        engine.SetPlayTree(timeline.Get());
        CVideoManufactureThread* thread = engine.GetVideoThread();
        thread->SetFullRange(CTRange(CTPos(0), CTPos(kSteps * FrameTicks()), true, false));
        CVideoWarehouse* warehouse = engine.GetVideoWarehouse();
        warehouse->Pause();
        thread->Pause();
        std::map<LONG, Kernel::CPtr<CVideoFrame>> frames;
        for (;;) {
            Kernel::CPtr<CVideoFrame> frame;
            CTRange range;
            if (!warehouse->GetFrame(frame, &range, 20000))
                break;
            warehouse->Remove(frame.Get());
            if (!frame)
                break;
            frames[LONG(range.GetLeft().Ticks() / FrameTicks())] = frame;
        }
        thread->Stop();
        thread->WaitForState(PlayState_Stop, 5000);
        warehouse->Stop();
        return frames;
    }

    // The five frames side by side at half size, under the picture folder.
    void WriteContactSheet(const std::map<LONG, Kernel::CPtr<CVideoFrame>>& frames, const std::string& name)
    {
        const int w = kWidth / 2, h = kHeight / 2, gap = 6;
        QImage sheet(kSteps * w + (kSteps - 1) * gap, h, QImage::Format_RGB32);
        sheet.fill(Qt::black);
        QPainter painter(&sheet);
        for (const auto& [k, frame] : frames) {
            QImage full(kWidth, kHeight, QImage::Format_RGB32);
            for (LONG y = 0; y < kHeight; ++y)
                for (LONG x = 0; x < kWidth; ++x)
                    full.setPixel(int(x), int(y), FramePixel(*frame, x, y));
            painter.drawImage(QRect(int(k) * (w + gap), 0, w, h), full);
        }
        painter.end();
        std::filesystem::create_directories(VN_TEST_OUTPUT);
        sheet.save(QString::fromStdString(std::string(VN_TEST_OUTPUT) + "/" + name), "PNG");
    }

    // Every pixel of a 9-pixel lattice over the frame equals the card's.
    void ExpectCard(const CVideoFrame& frame, const QImage& card, const char* what)
    {
        int wrong = 0;
        for (LONG y = 3; y < kHeight; y += 9)
            for (LONG x = 3; x < kWidth; x += 9)
                wrong += FramePixel(frame, x, y) != CardPixel(card, x, y);
        EXPECT_EQ(wrong, 0) << what;
    }

    // Runs the transition, checks its ends, and leaves its sheet.
    std::map<LONG, Kernel::CPtr<CVideoFrame>> RunEnds(CCompositorParams* transition, const std::string& sheet)
    {
        auto frames = Manufacture(transition);
        EXPECT_EQ(frames.size(), size_t(kSteps));
        if (frames.size() != size_t(kSteps))
            return frames;
        ExpectCard(*frames.at(0), m_cardA, "progress 0 shows A");
        ExpectCard(*frames.at(kSteps - 1), m_cardB, "progress 1 shows B");
        WriteContactSheet(frames, sheet);
        return frames;
    }

    ClipLibrary m_clips;
    TestEngine m_engine;
    QImage m_cardA, m_cardB;
    std::wstring m_a, m_b;
};

} // namespace

TEST_F(TransitionRoad, CrossFadeMixesByProgress)
{
    Kernel::CPtr<CXFadeParams> fade(new CXFadeParams);
    const auto frames = RunEnds(fade, "crossfade.png");
    ASSERT_EQ(frames.size(), size_t(kSteps));
    // Progress 0.5: level 128 of 255, within one step per channel.
    const CVideoFrame& middle = *frames.at(2);
    for (LONG y = 5; y < kHeight; y += 61)
        for (LONG x = 5; x < kWidth; x += 67) {
            const QRgb a = CardPixel(m_cardA, x, y), b = CardPixel(m_cardB, x, y), got = FramePixel(middle, x, y);
            const auto mix = [](int p, int q) { return (p * 127 + q * 128) / 255.0; };
            EXPECT_NEAR(qRed(got), mix(qRed(a), qRed(b)), 1.0) << x << "," << y;
            EXPECT_NEAR(qGreen(got), mix(qGreen(a), qGreen(b)), 1.0) << x << "," << y;
            EXPECT_NEAR(qBlue(got), mix(qBlue(a), qBlue(b)), 1.0) << x << "," << y;
        }
}

TEST_F(TransitionRoad, BlockWipesRevealWholeCellsInTheirOrder)
{
    // The cell centres of each grid: B in a revealed cell, A elsewhere.
    struct Case
    {
        const char* sheet;
        std::function<CBlockWipeParams*()> make;
        LONG step;
        std::function<bool(LONG row, LONG column)> revealed;
    };
    const Case cases[] = {
        // 8 x 6, row by row: at 0.5 exactly the 24 cells of the even class.
        { "checkerboard.png", [] { return new CCheckerBoardParams; }, 2,
          [](LONG r, LONG c) { return (r + c) % 2 == 0; } },
        // 20 x 15 rows, alternately: at 0.25, 75 cells: rows 0 to 2 and the first 15 of row 3
        // (row 3 runs right to left).
        { "zigzag.png", [] { return new CZigZagBlocksParams; }, 1,
          [](LONG r, LONG c) { return r < 3 || (r == 3 && c >= 5); } },
        // 20 x 15 clockwise from the top left: at 0.25, 75 cells: the top row (20), the
        // right column below it (14), the bottom row from the right (19), the left column
        // upward (13), then 9 of row 1 from column 1.
        { "spiral_blocks.png", [] { return new CSpiralBlocksParams; }, 1,
          [](LONG r, LONG c) {
              return r == 0 || c == 19 || r == 14 || (c == 0 && r >= 1) || (r == 1 && c >= 1 && c <= 9);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        Kernel::CPtr<CBlockWipeParams> wipe(c.make());
        const auto frames = RunEnds(wipe, c.sheet);
        ASSERT_EQ(frames.size(), size_t(kSteps));
        const LONG rows = wipe->GetRows(), columns = wipe->GetColumns();
        const CVideoFrame& frame = *frames.at(c.step);
        for (LONG r = 0; r < rows; ++r)
            for (LONG k = 0; k < columns; ++k) {
                // A point inside the cell, off the cards' grid lines.
                const LONG x = (2 * k + 1) * kWidth / (2 * columns) + 3;
                const LONG y = (2 * r + 1) * kHeight / (2 * rows) + 3;
                const QImage& want = c.revealed(r, k) ? m_cardB : m_cardA;
                EXPECT_EQ(FramePixel(frame, x, y), CardPixel(want, x, y)) << "cell " << r << "," << k;
            }
    }
}

TEST_F(TransitionRoad, RandomBlocksAndFeatheredWipesEndOnTheirCards)
{
    Kernel::CPtr<CRandomBlocksParams> random(new CRandomBlocksParams);
    RunEnds(random, "random_blocks.png");
    Kernel::CPtr<CCheckerBoardParams> feathered(new CCheckerBoardParams);
    feathered->SetFeather(4.0);
    const auto frames = RunEnds(feathered, "checkerboard_feather4.png");
    ASSERT_EQ(frames.size(), size_t(kSteps));
    // At 0.5 a cell edge mixes the two cards; cell centres stay themselves.
    const LONG edgeX = kWidth / 8, y = kHeight / 12 + 3;
    const QRgb a = CardPixel(m_cardA, edgeX, y), b = CardPixel(m_cardB, edgeX, y);
    const QRgb got = FramePixel(*frames.at(2), edgeX, y);
    EXPECT_GT(qBlue(got), std::min(qBlue(a), qBlue(b)));
    EXPECT_LT(qBlue(got), std::max(qBlue(a), qBlue(b)));
    EXPECT_EQ(FramePixel(*frames.at(2), kWidth / 16 + 3, y), CardPixel(m_cardB, kWidth / 16 + 3, y));
}

TEST_F(TransitionRoad, FadesThroughAColourAndThroughABlur)
{
    // At the middle the colour fade asks neither clip for pixels and shows the colour alone.
    Kernel::CPtr<CColourFadeParams> colour(new CColourFadeParams);
    colour->SetColour(0xFFC03020);
    const auto frames = RunEnds(colour, "colour_fade.png");
    ASSERT_EQ(frames.size(), size_t(kSteps));
    int wrong = 0;
    for (LONG y = 1; y < kHeight; y += 23)
        for (LONG x = 1; x < kWidth; x += 29)
            wrong += FramePixel(*frames.at(2), x, y) != qRgb(0xC0, 0x30, 0x20);
    EXPECT_EQ(wrong, 0);
    // A quarter of the way: half-way from A to the colour, within a level.
    const QRgb a = CardPixel(m_cardA, 300, 200), got = FramePixel(*frames.at(1), 300, 200);
    EXPECT_NEAR(qRed(got), (qRed(a) + 0xC0) / 2.0, 1.0);
    EXPECT_NEAR(qGreen(got), (qGreen(a) + 0x30) / 2.0, 1.0);

    // The blur fade: the middle is soft, the card's grid lines spread into their cells.
    Kernel::CPtr<CBlurFadeParams> blur(new CBlurFadeParams);
    const auto blurred = RunEnds(blur, "blur_fade.png");
    ASSERT_EQ(blurred.size(), size_t(kSteps));
    const QRgb line = FramePixel(*blurred.at(2), 480, 300), beside = FramePixel(*blurred.at(2), 483, 300);
    EXPECT_LE(std::abs(qRed(line) - qRed(beside)), 12);
}

TEST_F(TransitionRoad, BandsAndBlindsCoverTheFrameByTheEnd)
{
    // Four horizontal bands at 0.25: even bands from the left over a quarter of the
    // width, odd ones from the right.
    Kernel::CPtr<CBandsParams> bands(new CBandsParams);
    bands->SetBandCount(4);
    const auto frames = RunEnds(bands, "bands.png");
    ASSERT_EQ(frames.size(), size_t(kSteps));
    struct Probe { LONG x, y; bool b; };
    const Probe probes[] = {
        { 100, 70, true }, { 260, 70, false }, { 700, 70, false },   // band 0: B from the left to x = 180
        { 100, 210, false }, { 620, 210, true }, { 500, 210, false }, // band 1: B from x = 540 on
        { 170, 360, true }, { 190, 360, false }, { 600, 500, true }, { 500, 500, false },
    };
    for (const Probe& p : probes)
        EXPECT_EQ(FramePixel(*frames.at(1), p.x, p.y), CardPixel(p.b ? m_cardB : m_cardA, p.x, p.y)) << p.x << "," << p.y;

    Kernel::CPtr<CBandsParams> tilted(new CBandsParams);
    tilted->SetBandCount(5);
    tilted->SetAngle(0.5);
    tilted->SetFeather(4);
    RunEnds(tilted, "bands_angle_feather4.png");

    Kernel::CPtr<CBlindsParams> blinds(new CBlindsParams);
    blinds->SetBlindCount(6);
    RunEnds(blinds, "blinds.png");
    Kernel::CPtr<CBlindsParams> slanted(new CBlindsParams);
    slanted->SetBlindCount(5);
    slanted->SetAngle(std::numbers::pi / 3);
    slanted->SetFeather(4);
    RunEnds(slanted, "blinds_angle_feather4.png");
}

TEST_F(TransitionRoad, MovesTurnsAndZoomsDrawnByTheBlendNodes)
{
    // Push right at 0.25: A moved right by 180, B's right edge at x = 180.
    Kernel::CPtr<CPushParams> push(new CPushParams);
    const auto pushed = RunEnds(push, "push.png");
    ASSERT_EQ(pushed.size(), size_t(kSteps));
    for (LONG x : { 200L, 400L, 700L })
        EXPECT_EQ(FramePixel(*pushed.at(1), x, 301), CardPixel(m_cardA, x - 180, 301)) << x;
    for (LONG x : { 10L, 100L, 170L })
        EXPECT_EQ(FramePixel(*pushed.at(1), x, 301), CardPixel(m_cardB, x + 540, 301)) << x;

    // Slide from the left at 0.5: B over the left half, A still in place on the right.
    Kernel::CPtr<CSlideParams> slide(new CSlideParams);
    const auto slid = RunEnds(slide, "slide.png");
    ASSERT_EQ(slid.size(), size_t(kSteps));
    EXPECT_EQ(FramePixel(*slid.at(2), 100, 301), CardPixel(m_cardB, 460, 301));
    EXPECT_EQ(FramePixel(*slid.at(2), 500, 301), CardPixel(m_cardA, 500, 301));

    Kernel::CPtr<CSqueezeParams> squeeze(new CSqueezeParams);
    RunEnds(squeeze, "squeeze.png");
    Kernel::CPtr<CCrossZoomParams> zoom(new CCrossZoomParams);
    RunEnds(zoom, "cross_zoom.png");
    Kernel::CPtr<CSpiralParams> spiral(new CSpiralParams);
    RunEnds(spiral, "spiral.png");

    // Spin: at 0 B is a point at the centre, so A shows everywhere else.
    Kernel::CPtr<CSpinParams> spin(new CSpinParams);
    spin->SetRevolutions(1.25);
    const auto spun = Manufacture(spin);
    ASSERT_EQ(spun.size(), size_t(kSteps));
    EXPECT_EQ(FramePixel(*spun.at(0), 100, 100), CardPixel(m_cardA, 100, 100));
    ExpectCard(*spun.at(kSteps - 1), m_cardB, "spin ends on B");
    WriteContactSheet(spun, "spin.png");
}

TEST_F(TransitionRoad, ClockLinearAndIrisWipes)
{
    // Clock, anticlockwise from twelve: at 0.25 the top-left quarter is B.
    Kernel::CPtr<CClockWipeParams> clock(new CClockWipeParams);
    const auto clocked = RunEnds(clock, "clock_wipe.png");
    ASSERT_EQ(clocked.size(), size_t(kSteps));
    EXPECT_EQ(FramePixel(*clocked.at(1), 100, 100), CardPixel(m_cardB, 100, 100));
    EXPECT_EQ(FramePixel(*clocked.at(1), 600, 100), CardPixel(m_cardA, 600, 100));
    EXPECT_EQ(FramePixel(*clocked.at(1), 100, 400), CardPixel(m_cardA, 100, 400));
    Kernel::CPtr<CClockWipeParams> clockwise(new CClockWipeParams);
    clockwise->SetClockwise(true);
    clockwise->SetFeather(4);
    RunEnds(clockwise, "clock_wipe_clockwise_feather4.png");

    // The edge moving down: at 0.5 the top half is B.
    Kernel::CPtr<CLinearWipeParams> linear(new CLinearWipeParams);
    const auto wiped = RunEnds(linear, "linear_wipe.png");
    ASSERT_EQ(wiped.size(), size_t(kSteps));
    EXPECT_EQ(FramePixel(*wiped.at(2), 300, 280), CardPixel(m_cardB, 300, 280));
    EXPECT_EQ(FramePixel(*wiped.at(2), 300, 296), CardPixel(m_cardA, 300, 296));
    Kernel::CPtr<CLinearWipeParams> slanted(new CLinearWipeParams);
    slanted->SetAngle(2.2);
    slanted->SetFeather(4);
    RunEnds(slanted, "linear_wipe_angle_feather4.png");

    // The iris at 0.5: the box (180, 144)-(540, 432) on this 720 x 576 frame is B.
    Kernel::CPtr<CIrisParams> iris(new CIrisParams);
    const auto opened = RunEnds(iris, "iris.png");
    ASSERT_EQ(opened.size(), size_t(kSteps));
    EXPECT_EQ(FramePixel(*opened.at(2), 185, 150), CardPixel(m_cardB, 185, 150));
    EXPECT_EQ(FramePixel(*opened.at(2), 175, 150), CardPixel(m_cardA, 175, 150));
    EXPECT_EQ(FramePixel(*opened.at(2), 535, 427), CardPixel(m_cardB, 535, 427));
    Kernel::CPtr<CIrisParams> circles(new CIrisParams);
    circles->SetShape(CIrisParams::Shape_Ellipse);
    circles->SetRepeatX(3);
    circles->SetRepeatY(2);
    RunEnds(circles, "iris_ellipses_3x2.png");
    Kernel::CPtr<CIrisParams> boxes(new CIrisParams);
    boxes->SetRepeatX(3);
    boxes->SetRepeatY(2);
    boxes->SetFeather(4);
    RunEnds(boxes, "iris_3x2_feather4.png");
}

TEST_F(TransitionRoad, ThreeDCardsTurnSwapAndFly)
{
    // The flip at half time is edge-on to the camera: nothing of either card,
    // the cleared output shows black.
    Kernel::CPtr<CFlipParams> flip(new CFlipParams);
    const auto flipped = RunEnds(flip, "flip.png");
    ASSERT_EQ(flipped.size(), size_t(kSteps));
    for (LONG x : { 10L, 360L, 700L })
        EXPECT_EQ(FramePixel(*flipped.at(2), x, 100), qRgb(0, 0, 0)) << x;

    Kernel::CPtr<C3DBlindsParams> blinds(new C3DBlindsParams);
    blinds->SetBlindCount(6);
    RunEnds(blinds, "3d_blinds.png");
    Kernel::CPtr<C3DBlindsParams> rows(new C3DBlindsParams);
    rows->SetDirection(1);
    rows->SetBlindCount(4);
    rows->SetStagger(0.5);
    rows->SetSpins(1);
    RunEnds(rows, "3d_blinds_rows_staggered_spins1.png");

    Kernel::CPtr<C3DSwapParams> swap(new C3DSwapParams);
    RunEnds(swap, "3d_swap.png");

    Kernel::CPtr<CFlyInOutParams> flyIn(new CFlyInOutParams);
    const auto flown = RunEnds(flyIn, "fly_in.png");
    ASSERT_EQ(flown.size(), size_t(kSteps));
    // At a quarter the card is still far off and small: A shows at the frame's edges.
    for (const auto& [x, y] : { std::pair { 20L, 20L }, std::pair { 700L, 560L } })
        EXPECT_EQ(FramePixel(*flown.at(1), x, y), CardPixel(m_cardA, x, y));
    Kernel::CPtr<CFlyInOutParams> flyOut(new CFlyInOutParams);
    flyOut->SetDirection(1);
    flyOut->SetPositionX(1);
    flyOut->SetPositionY(-0.5);
    flyOut->SetRotationsZ(1);
    RunEnds(flyOut, "fly_out.png");
}
