// Transitions on two 1920 x 1080 32-bit frames half way through, each beside
// the nearest transition of ffmpeg's xfade filter run in-process through
// libavfilter on the same two pictures.
//
// How each figure is made (as for the effects beside it): one core, one-thread
// graphs without automatic format conversion, the pictures converted to the
// filter's pixel format once before the runs; each iteration's time is the
// thread's processor time around the work alone. For the engine that is the
// operation's frame entry on a fresh copy of A that only the benchmark holds
// (so it works in place, as in a pipeline); the cross-fade, which the engine
// draws as a blend rather than an operation, is the raster library's mix of B
// over A, and the moves, turns and zooms, which it draws as transformed blends,
// are the raster library's blends the blend nodes run for them: the outgoing
// picture moved into a cleared frame when it moves, then the incoming one drawn
// over it, at a whole-pixel offset when it is only shifted by whole pixels, else
// through its transform with bilinear sampling. The 3-D transitions have no
// peer in xfade and stand alone. For ffmpeg it is pushing one frame into each input and pulling the
// result; xfade's progress is held at one half by pushing the frames close
// together at the middle of its transition.
#include <cstdint>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "effects/CompositorOp.h"
#include "effects/transitions/3DBlindsParams.h"
#include "effects/transitions/BandsParams.h"
#include "effects/transitions/BlindsParams.h"
#include "effects/transitions/BlurFadeParams.h"
#include "effects/transitions/CheckerBoardParams.h"
#include "effects/transitions/ClockWipeParams.h"
#include "effects/transitions/ColourFadeParams.h"
#include "effects/transitions/CrossZoomParams.h"
#include "effects/transitions/FlipParams.h"
#include "effects/transitions/FlyInOutParams.h"
#include "effects/transitions/IrisParams.h"
#include "effects/transitions/PushParams.h"
#include "effects/transitions/SlideParams.h"
#include "effects/transitions/SpinParams.h"
#include "effects/transitions/SpiralParams.h"
#include "effects/transitions/SqueezeParams.h"
#include "engine/formats/DIBFormat.h"

#include <BenchPairs.h>
#include <Raster/Texture.h>

#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

using namespace QuarnAV;
using namespace QuarnAV::Compositors;

namespace TransitionBench {

constexpr LONG W = 1920, H = 1080;
const std::string kAt = " half way, 1920x1080";

double ThreadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Two different opaque pictures: gradients crossed with stripes.
BYTE Sample(bool b, LONG x, LONG y, int c)
{
    if (c == 3)
        return 255;
    return b ? BYTE((x / 3 + c * 50 + ((y / 40) % 2) * 90) & 255) : BYTE((y / 2 + c * 70 + ((x / 64) % 2) * 60) & 255);
}

Kernel::CPtr<CVideoFrame> Picture(bool b)
{
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    bitmap->CreateEx(W, H, Kernel::PixelFormat_32Opaque, false, true);
    for (LONG y = 0; y < H; ++y) {
        BYTE* p = bitmap->GetBits(CPoint(0, y));
        for (LONG x = 0; x < W; ++x)
            for (int c = 0; c < 4; ++c)
                p[x * 4 + c] = Sample(b, x, y, c);
    }
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap);
    frame->SetValidRect(CRect(0, 0, W, H));
    frame->SetLogicalRect(CRect(0, 0, W, H));
    return frame;
}

void CopyPixels(CVideoFrame& to, const CVideoFrame& from)
{
    for (LONG y = 0; y < H; ++y)
        std::memcpy(to.GetBitmap()->GetBits(CPoint(0, y)), from.GetBitmap()->GetBits(CPoint(0, y)), size_t(W) * 4);
}

// The engine: the set's operation on a fresh copy of A and on B.
void RunOurs(benchmark::State& state, CCompositorParams& set, double progress, const std::string& work)
{
    set.SetDIBFormat(CDIBFormat(CSize(W, H)));
    set.SetProgress(progress);
    const Kernel::CPtr<CVideoFrame> a = Picture(false), b = Picture(true);
    Kernel::CPtr<CParamsTarget> target(set.CreateTarget());
    auto* op = dynamic_cast<CCompositorOp*>(target.Get());
    set.SetIntoTarget(op);
    CBitmapAllocator allocator;
    Kernel::CPtr<CVideoFrame> work_ = Picture(false);
    const CRect whole(0, 0, W, H);
    for (auto _ : state) {
        CopyPixels(*work_, *a);
        work_->GetBitmap()->SetPixelFormat(Kernel::PixelFormat_32Opaque);
        Kernel::CPtr<CVideoFrame> out;
        const double start = ThreadSeconds();
        benchmark::DoNotOptimize(op->ProcessFrames(out, work_, b, &allocator, &whole));
        state.SetIterationTime(ThreadSeconds() - start);
    }
    state.SetItemsProcessed(state.iterations() * W * H);
    vn::bench::Ours(state, work + kAt);
}

AVFrame* ToFormat(const CVideoFrame& frame, AVPixelFormat format)
{
    AVFrame* bgra = av_frame_alloc();
    bgra->format = AV_PIX_FMT_BGRA;
    bgra->width = W;
    bgra->height = H;
    av_frame_get_buffer(bgra, 0);
    for (LONG y = 0; y < H; ++y)
        std::memcpy(bgra->data[0] + y * bgra->linesize[0], frame.GetBitmap()->GetBits(CPoint(0, y)), size_t(W) * 4);
    AVFrame* out = av_frame_alloc();
    out->format = format;
    out->width = W;
    out->height = H;
    av_frame_get_buffer(out, 0);
    SwsContext* sws = sws_getContext(W, H, AV_PIX_FMT_BGRA, W, H, format, SWS_POINT, nullptr, nullptr, nullptr);
    sws_scale(sws, bgra->data, bgra->linesize, 0, H, out->data, out->linesize);
    sws_freeContext(sws);
    av_frame_free(&bgra);
    return out;
}

// a and b -> xfade -> sink, one thread, in one pixel format.
struct XfadeGraph
{
    AVFilterGraph* graph { avfilter_graph_alloc() };
    AVFilterContext* a { nullptr };
    AVFilterContext* b { nullptr };
    AVFilterContext* sink { nullptr };
    std::string error;

    XfadeGraph(const std::string& transition, AVPixelFormat format, double seconds)
    {
        graph->nb_threads = 1;
        avfilter_graph_set_auto_convert(graph, AVFILTER_AUTO_CONVERT_NONE);
        const std::string args = "video_size=1920x1080:pix_fmt=" + std::to_string(int(format)) +
                                 ":time_base=1/25000:pixel_aspect=1/1:frame_rate=25/1";
        const std::string fade = "transition=" + transition + ":duration=" + std::to_string(seconds) + ":offset=0";
        AVFilterContext* xfade = nullptr;
        if (avfilter_graph_create_filter(&a, avfilter_get_by_name("buffer"), "a", args.c_str(), nullptr, graph) < 0 ||
            avfilter_graph_create_filter(&b, avfilter_get_by_name("buffer"), "b", args.c_str(), nullptr, graph) < 0 ||
            avfilter_graph_create_filter(&xfade, avfilter_get_by_name("xfade"), "xfade", fade.c_str(), nullptr,
                                         graph) < 0 ||
            avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                         graph) < 0 ||
            avfilter_link(a, 0, xfade, 0) < 0 || avfilter_link(b, 0, xfade, 1) < 0 ||
            avfilter_link(xfade, 0, sink, 0) < 0 || avfilter_graph_config(graph, nullptr) < 0)
            error = "cannot make xfade " + transition;
    }
    ~XfadeGraph() { avfilter_graph_free(&graph); }
};

// A picture drawn over dst as a blend node draws a moved layer.
void DrawMoved(CBitmap& dst, const CBitmap& src, const Q2DLtPlanar& placed, int mode, float opacity)
{
    const CRect whole(0, 0, W, H);
    const Q2DMatrix3x3& m = placed.Matrix();
    const bool shift = placed.IsScaleOrTranslate() && m(0, 0) == 1 && m(1, 1) == 1 &&
                       m(0, 2) == std::floor(m(0, 2)) && m(1, 2) == std::floor(m(1, 2));
    if (shift)
        Texture::Blend(dst, src, whole, CPoint(LONG(m(0, 2)), LONG(m(1, 2))), whole, Texture::Blender(mode), opacity);
    else {
        // As the blend command does: over only where the moved picture lies,
        // the blenders that act on the whole area over all of it.
        CRect area = whole;
        if (mode == Texture::Blender_Over) {
            CRect reach = whole;
            placed.ApplyToMaxRect(reach);
            area &= reach;
        }
        Texture::XfBlend(dst, src, placed.GetInverse(), area, whole, Texture::Blender(mode), opacity, true,
                         Texture::Sampler_Bilinear);
    }
}

// The engine's transform and blend at the progress: A (moved when it moves),
// then B over it.
void RunMove(benchmark::State& state, CCompositorParams& set, double progress, const std::string& work)
{
    set.SetDIBFormat(CDIBFormat(CSize(W, H)));
    set.SetProgress(progress);
    XFBLENDSTRUCT x;
    if (!set.IsTransformAndBlend(x)) {
        state.SkipWithError("not a transform and blend");
        return;
    }
    const Kernel::CPtr<CVideoFrame> a = Picture(false), b = Picture(true);
    Kernel::CPtr<CVideoFrame> work_ = Picture(false);
    CBitmap& out = *work_->GetBitmap();
    const bool moveA = !x.m_bgTransform.IsIdentity();
    const float opacity = float(std::floor(x.m_opacity * 255 + 0.5) / 255);
    for (auto _ : state) {
        if (!moveA)
            CopyPixels(*work_, *a);
        const double start = ThreadSeconds();
        if (moveA) {
            for (LONG y = 0; y < H; ++y)
                std::memset(out.GetBits(CPoint(0, y)), 0, size_t(W) * 4);
            DrawMoved(out, *a->GetBitmap(), x.m_bgTransform, 1, 1.0f);
        }
        DrawMoved(out, *b->GetBitmap(), x.m_srcTransform, x.m_blendMode, opacity);
        state.SetIterationTime(ThreadSeconds() - start);
    }
    state.SetItemsProcessed(state.iterations() * W * H);
    vn::bench::Ours(state, work + kAt);
}

void RunXfade(benchmark::State& state, const std::string& work, const std::string& transition)
{
    av_log_set_level(AV_LOG_ERROR);
    // The longest transition xfade takes; its frames are pushed at its middle, a
    // 25000th of a second apart, so that all are at one half.
    constexpr double kSeconds = 60;
    const AVPixelFormat format = AV_PIX_FMT_GBRAP;
    XfadeGraph graph(transition, format, kSeconds);
    if (!graph.error.empty()) {
        state.SkipWithError(graph.error.c_str());
        return;
    }
    AVFrame* pictures[2] = { ToFormat(*Picture(false), format), ToFormat(*Picture(true), format) };
    AVFrame* result = av_frame_alloc();
    const auto push = [&](int64_t pts) {
        for (int i = 0; i < 2; ++i) {
            AVFrame* input = av_frame_alloc();
            av_frame_ref(input, pictures[i]);
            input->pts = pts;
            if (av_buffersrc_add_frame_flags(i ? graph.b : graph.a, input, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
                av_frame_free(&input);
                return false;
            }
            av_frame_free(&input);
        }
        return true;
    };
    // The first pair starts the transition; the rest go to its middle.
    bool ok = push(0) && av_buffersink_get_frame(graph.sink, result) >= 0;
    av_frame_unref(result);
    int64_t pts = int64_t(kSeconds * 25000 / 2);
    for (auto _ : state) {
        if (!ok)
            break;
        const double start = ThreadSeconds();
        ok = push(pts++) && av_buffersink_get_frame(graph.sink, result) >= 0;
        state.SetIterationTime(ThreadSeconds() - start);
        av_frame_unref(result);
    }
    if (!ok)
        state.SkipWithError("xfade made no frame");
    av_frame_free(&result);
    av_frame_free(&pictures[0]);
    av_frame_free(&pictures[1]);
    state.SetItemsProcessed(state.iterations() * W * H);
    vn::bench::Anchor(state, work + kAt, "ffmpeg xfade " + transition);
}

// The cross-fade as the engine draws it: B mixed over A at one half.
void CrossFade(benchmark::State& state)
{
    const Kernel::CPtr<CVideoFrame> a = Picture(false), b = Picture(true);
    Kernel::CPtr<CVideoFrame> work_ = Picture(false);
    const CRect whole(0, 0, W, H);
    for (auto _ : state) {
        CopyPixels(*work_, *a);
        const double start = ThreadSeconds();
        benchmark::DoNotOptimize(Texture::Blend(*work_->GetBitmap(), *b->GetBitmap(), whole, CPoint(0, 0), whole,
                                                Texture::Blender_Mix, 0.5f));
        state.SetIterationTime(ThreadSeconds() - start);
    }
    state.SetItemsProcessed(state.iterations() * W * H);
    vn::bench::Ours(state, "cross-fade" + kAt);
}

void CrossFadeFfmpeg(benchmark::State& state) { RunXfade(state, "cross-fade", "fade"); }

void ColourFade(benchmark::State& state)
{
    CColourFadeParams set;
    RunOurs(state, set, 0.25, "fade through black");
}
void ColourFadeFfmpeg(benchmark::State& state) { RunXfade(state, "fade through black", "fadeblack"); }

void BlurFade(benchmark::State& state)
{
    CBlurFadeParams set;
    set.SetSigma(5);
    RunOurs(state, set, 0.5, "blur fade");
}
void BlurFadeFfmpeg(benchmark::State& state) { RunXfade(state, "blur fade", "hblur"); }

void CheckerBoard(benchmark::State& state)
{
    CCheckerBoardParams set;
    RunOurs(state, set, 0.5, "block wipe (checkerboard 8x6)");
}
void CheckerBoardFfmpeg(benchmark::State& state) { RunXfade(state, "block wipe (checkerboard 8x6)", "wipeleft"); }

void Bands(benchmark::State& state)
{
    CBandsParams set;
    set.SetBandCount(4);
    RunOurs(state, set, 0.5, "bands (4)");
}
void BandsFfmpeg(benchmark::State& state) { RunXfade(state, "bands (4)", "wipeleft"); }

void Blinds(benchmark::State& state)
{
    CBlindsParams set;
    set.SetBlindCount(6);
    set.SetAngle(0.5);
    RunOurs(state, set, 0.5, "blinds (6, slanted)");
}
void BlindsFfmpeg(benchmark::State& state) { RunXfade(state, "blinds (6, slanted)", "wipeleft"); }

void Push(benchmark::State& state)
{
    CPushParams set;
    RunMove(state, set, 0.5, "push");
}
void PushFfmpeg(benchmark::State& state) { RunXfade(state, "push", "slideleft"); }

void Slide(benchmark::State& state)
{
    CSlideParams set;
    RunMove(state, set, 0.5, "slide");
}
void SlideFfmpeg(benchmark::State& state) { RunXfade(state, "slide", "slideleft"); }

void Squeeze(benchmark::State& state)
{
    CSqueezeParams set;
    RunMove(state, set, 0.5, "squeeze");
}
void SqueezeFfmpeg(benchmark::State& state) { RunXfade(state, "squeeze", "squeezeh"); }

void CrossZoom(benchmark::State& state)
{
    CCrossZoomParams set;
    RunMove(state, set, 0.5, "cross zoom");
}
void CrossZoomFfmpeg(benchmark::State& state) { RunXfade(state, "cross zoom", "zoomin"); }

void Spin(benchmark::State& state)
{
    CSpinParams set;
    set.SetRevolutions(1.25);
    RunMove(state, set, 0.5, "spin (1.25 turns)");
}
void SpinFfmpeg(benchmark::State& state) { RunXfade(state, "spin (1.25 turns)", "zoomin"); }

void Spiral(benchmark::State& state)
{
    CSpiralParams set;
    RunMove(state, set, 0.5, "spiral");
}
void SpiralFfmpeg(benchmark::State& state) { RunXfade(state, "spiral", "zoomin"); }

void ClockWipe(benchmark::State& state)
{
    CClockWipeParams set;
    RunOurs(state, set, 0.5, "clock wipe");
}
void ClockWipeFfmpeg(benchmark::State& state) { RunXfade(state, "clock wipe", "radial"); }

void IrisCircle(benchmark::State& state)
{
    CIrisParams set;
    set.SetShape(CIrisParams::Shape_Ellipse);
    RunOurs(state, set, 0.5, "iris (circle)");
}
void IrisCircleFfmpeg(benchmark::State& state) { RunXfade(state, "iris (circle)", "circleopen"); }

void Flip(benchmark::State& state)
{
    CFlipParams set;
    RunOurs(state, set, 0.25, "flip at a quarter");
}

void Blinds3D(benchmark::State& state)
{
    C3DBlindsParams set;
    set.SetBlindCount(6);
    RunOurs(state, set, 0.25, "3-D blinds (6) at a quarter");
}

void FlyIn(benchmark::State& state)
{
    CFlyInOutParams set;
    RunOurs(state, set, 0.9, "fly-in, nine tenths");
}

} // namespace TransitionBench

BENCHMARK(TransitionBench::CrossFade)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::CrossFadeFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::ColourFade)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::ColourFadeFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::BlurFade)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::BlurFadeFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::CheckerBoard)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::CheckerBoardFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::Bands)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::BandsFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::Blinds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::BlindsFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::Push)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::PushFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::Slide)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::SlideFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::Squeeze)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::SqueezeFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::CrossZoom)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::CrossZoomFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::Spin)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::SpinFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::Spiral)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::SpiralFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::ClockWipe)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::ClockWipeFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::IrisCircle)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::IrisCircleFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::Flip)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::Blinds3D)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransitionBench::FlyIn)->UseManualTime()->Unit(benchmark::kMillisecond);
