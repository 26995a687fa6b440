// The alpha blend of a 720 x 576 layer at opacity 128 over a background, against
// QPainter drawing the same image at that opacity; and the transform scaling
// 720 x 576 to 1920 x 1080 bilinearly, against libswscale's bilinear scaler.
#include "Cmd/Video/blend/AlphaBlend.h"
#include "Cmd/Video/transform/TransformCmd.h"
#include "Cmd/Video/VideoConfig.h"
#include "Cmd/Video/VideoData.h"
#include "Cmd/core/Pin.h"

#include "engine/frames/VideoFrame.h"

#include <Q2DLtScale.h>

#include <QImage>
#include <QPainter>

extern "C" {
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

using namespace QuarnAV;
using namespace QuarnAV::Cmd::Video;

namespace {

// Times two video commands outside any graph, each beside a library doing the same job on pictures
// of the same size. Picture fills a frame with a colour pattern, and Place wraps a frame as data
// on one of a command's input pins. For a command, the output's configuration is set once, then
// every iteration fills the inputs, executes and clears the output. All four count pixels as
// items, so the rates within a pair compare directly.
constexpr LONG kWidth = 720, kHeight = 576;

// The loop writes four bytes per pixel, so the format must be a 32-bit one. Values wrap at 256: at
// x = 300 the first byte is 44. The row address is asked for anew on each line, so padding between
// rows does no harm.
Kernel::CPtr<CVideoFrame> Picture(LONG width, LONG height, Kernel::PixelFormat format, BYTE alpha)
{
    CBitmapPtr bitmap;
    CBitmapAllocator().CreateBitmap(bitmap, width, height, format, false, OriginType_TopDown);
    for (LONG y = 0; y < height; ++y) {
        BYTE* p = bitmap->GetBits(CPoint(0, y));
        for (LONG x = 0; x < width; ++x, p += 4) {
            p[0] = BYTE(x);
            p[1] = BYTE(y);
            p[2] = BYTE(x + y);
            p[3] = alpha;
        }
    }
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap);
    frame->SetLogicalRect(CRect(0, 0, width, height));
    frame->SetValidRect(CRect(0, 0, width, height));
    return frame;
}

void Place(Cmd::CCmd& cmd, int input, CVideoFrame* frame)
{
    Kernel::CPtr<CVideoData> item(new CVideoData(frame));
    cmd.GetInput(input)->SetData(item);
}

void AlphaBlend720x576(benchmark::State& state)
{
    Kernel::CPtr<CVideoFrame> layer = Picture(kWidth, kHeight, Kernel::PixelFormat_32Alpha, 200);
    Kernel::CPtr<CVideoFrame> back = Picture(kWidth, kHeight, Kernel::PixelFormat_32Opaque, 255);
    Kernel::CPtr<CAlphaBlend> blend(new CAlphaBlend);
    blend->SetOpacity(128);
    const CVideoConfig config(CRect(0, 0, kWidth, kHeight), 4);
    blend->GetOutput(0)->SetConfig(&config);
    for (auto _ : state) {
        // The background is drawn on in place, as in a graph where no one else holds it.
        Place(*blend, 0, back);
        Place(*blend, 1, layer);
        static_cast<Cmd::CCmd&>(*blend).Execute();
        // Clears the output pin, so that this run's result is not still there when the same
        // background goes in again.
        blend->GetOutput(0)->SetData(nullptr);
        benchmark::DoNotOptimize(back->GetBitmap()->GetBits());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(AlphaBlend720x576)->Unit(benchmark::kMillisecond);

void QPainterBlend720x576(benchmark::State& state)
{
    QImage layer(kWidth, kHeight, QImage::Format_ARGB32);
    QImage back(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Gives the same colours as Picture: x in blue, y in green, their sum in red, with
            // qRgba and qRgb keeping the low eight bits.
            layer.setPixel(x, y, qRgba(x + y, y, x, 200));
            back.setPixel(x, y, qRgb(x + y, y, x));
        }
    for (auto _ : state) {
        QPainter painter(&back);
        // Opacity 128 becomes about 0.502 on QPainter's scale of 0 to 1. Together with the layer's
        // alpha of 200, its pixels weigh about 200 * 128 / 255 = 100 out of 255.
        painter.setOpacity(128 / 255.0);
        painter.drawImage(0, 0, layer);
        painter.end();
        benchmark::DoNotOptimize(back.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(QPainterBlend720x576)->Unit(benchmark::kMillisecond);

void TransformTo1080Bilinear(benchmark::State& state)
{
    Kernel::CPtr<CVideoFrame> picture = Picture(kWidth, kHeight, Kernel::PixelFormat_32Opaque, 255);
    // The factors are about 2.667 across and 1.875 down, so the picture is stretched unevenly.
    // Floating-point literals matter here: integer division would give 2 and 1.
    const Q2DLtPlanar scale(Q2DLtScale(1920.0 / kWidth, 1080.0 / kHeight));
    // Resample 1: smoothed with the bilinear sampler.
    Kernel::CPtr<CTransformCmd> transform(new CTransformCmd(scale, 1));
    const CVideoConfig config(CRect(0, 0, 1920, 1080), 4);
    transform->GetOutput(0)->SetConfig(&config);
    for (auto _ : state) {
        Place(*transform, 0, picture);
        static_cast<Cmd::CCmd&>(*transform).Execute();
        transform->GetOutput(0)->SetData(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(TransformTo1080Bilinear)->Unit(benchmark::kMillisecond);

void SwscaleTo1080Bilinear(benchmark::State& state)
{
    Kernel::CPtr<CVideoFrame> picture = Picture(kWidth, kHeight, Kernel::PixelFormat_32Opaque, 255);
    // Made once outside the loop, so that setting up the scaler is not timed. Equal pixel formats
    // on both sides leave scaling as the only work.
    SwsContext* context = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGRA, 1920, 1080, AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                         nullptr, nullptr, nullptr);
    std::vector<uint8_t> out(size_t(1920) * 1080 * 4);
    // Points straight into the frame's bitmap, so the picture must stay alive until the loop is
    // done.
    const uint8_t* srcPlanes[1] = { picture->GetBitmap()->GetBits(CPoint(0, 0)) };
    const int srcStride[1] = { int(picture->GetBitmap()->GetRowByteInc()) };
    uint8_t* dstPlanes[1] = { out.data() };
    const int dstStride[1] = { 1920 * 4 };
    for (auto _ : state) {
        sws_scale(context, srcPlanes, srcStride, 0, kHeight, dstPlanes, dstStride);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(context);
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
}
BENCHMARK(SwscaleTo1080Bilinear)->Unit(benchmark::kMillisecond);

} // namespace
