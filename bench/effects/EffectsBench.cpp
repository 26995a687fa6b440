// Effects on a 1920 x 1080 32-bit frame, each beside ffmpeg's filter of the same
// definition run in-process through libavfilter on the same picture.
//
// How each figure is made: the program keeps to the core it starts on, and the
// filter graphs run one thread (nb_threads 1) with automatic format conversion
// turned off, so no hidden scaler runs inside a graph. Before each iteration,
// outside the time, a fresh copy of the picture is made: for the engine a
// 32-bit frame that only the benchmark holds (so in-place effects work in place,
// as in a pipeline), for ffmpeg a writable frame already in the filter's pixel
// format (converted once, before the runs). The time is then the thread's
// processor time around the work alone: CEffectOp::ProcessFrame for the engine,
// pushing the frame into the graph and pulling the result for ffmpeg; releasing
// the results is outside it.
#include <cstdint>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "effects/EffectOp.h"
#include "effects/adjustments/BrightnessContrastParams.h"
#include "effects/adjustments/GradientMapParams.h"
#include "effects/adjustments/InvertParams.h"
#include "effects/blur/GaussianBlurParams.h"
#include "effects/blur/UnsharpMaskParams.h"
#include "effects/channels/ChannelMixerParams.h"
#include "effects/channels/HSLParams.h"
#include "effects/areas/FrameParams.h"
#include "effects/areas/LayerEffectsParams.h"
#include "effects/areas/MosaicParams.h"
#include "effects/keys/ChromaKeyParams.h"
#include "effects/keys/MaskParams.h"
#include "effects/stylize/DiffuseGlowParams.h"
#include "effects/stylize/EmbossParams.h"
#include "engine/formats/DIBFormat.h"

#include <BenchPairs.h>
#include <Raster/Convolver.h>
#include <Raster/DropShadowEffect.h>

#include <benchmark/benchmark.h>

#include <sched.h>
#include <time.h>

#include <cstring>
#include <functional>
#include <string>

using namespace QuarnAV;
using namespace QuarnAV::Effects;

namespace {

constexpr LONG W = 1920, H = 1080;
const std::string Size = ", 1920x1080";

// One core for the whole program, the one it starts on.
const bool s_pinned = [] {
    const int cpu = sched_getcpu();
    if (cpu < 0)
        return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}();

BYTE Sample(LONG x, LONG y, int c)
{
    const LONG i = x * 4 + c;
    return BYTE(i * 7 + y * 3 + (i * y) / 97);
}

Kernel::CPtr<CVideoFrame> Frame()
{
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    bitmap->CreateEx(W, H, Kernel::PixelFormat_32, false, true);
    for (LONG y = 0; y < H; ++y) {
        BYTE* p = bitmap->GetBits(CPoint(0, y));
        for (LONG x = 0; x < W; ++x)
            for (int c = 0; c < 4; ++c)
                p[x * 4 + c] = Sample(x, y, c);
    }
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap);
    frame->SetValidRect(CRect(0, 0, W, H));
    frame->SetLogicalRect(CRect(0, 0, W, H));
    return frame;
}

// The thread's own processor time: both sides run on this thread alone, and the
// figure holds on a machine that is busy with other work.
double Now()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// With setEachFrame the set is put into its operation again for every frame,
// inside the time (what a set that changes along the timeline costs).
void RunSet(benchmark::State& state, CEffectParams& set, const std::string& work, bool setEachFrame = false)
{
    set.SetDIBFormat(CDIBFormat(CSize(W, H)));
    const Kernel::CPtr<CVideoFrame> pristine = Frame();
    Kernel::CPtr<CParamsTarget> target(set.CreateTarget());
    auto* op = dynamic_cast<CEffectOp*>(target.Get());
    set.SetIntoTarget(op);
    CBitmapAllocator allocator;
    Kernel::CPtr<CVideoFrame> frame = Frame();
    for (auto _ : state) {
        for (LONG y = 0; y < H; ++y)
            std::memcpy(frame->GetBitmap()->GetBits(CPoint(0, y)), pristine->GetBitmap()->GetBits(CPoint(0, y)),
                        size_t(W) * 4);
        frame->SetValidRect(CRect(0, 0, W, H));
        frame->SetLogicalRect(CRect(0, 0, W, H));
        Kernel::CPtr<CVideoFrame> out;
        const double start = Now();
        if (setEachFrame)
            set.SetIntoTarget(op);
        benchmark::DoNotOptimize(op->ProcessFrame(out, frame, &allocator, CRect(0, 0, W, H)));
        state.SetIterationTime(Now() - start);
    }
    state.SetItemsProcessed(state.iterations() * W * H);
    vn::bench::Ours(state, work + Size);
}

// The benchmark's picture in a pixel format of ffmpeg's, converted by swscale
// (or copied, for 32-bit BGRA itself).
AVFrame* Picture(AVPixelFormat format)
{
    const Kernel::CPtr<CVideoFrame> frame = Frame();
    AVFrame* bgra = av_frame_alloc();
    bgra->format = AV_PIX_FMT_BGRA;
    bgra->width = W;
    bgra->height = H;
    av_frame_get_buffer(bgra, 0);
    for (LONG y = 0; y < H; ++y)
        std::memcpy(bgra->data[0] + y * bgra->linesize[0], frame->GetBitmap()->GetBits(CPoint(0, y)),
                    size_t(W) * 4);
    if (format == AV_PIX_FMT_BGRA)
        return bgra;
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

// A one-thread graph: buffer -> the filter chain -> buffersink, in one pixel format.
struct Graph
{
    AVFilterGraph* graph { avfilter_graph_alloc() };
    AVFilterContext* source { nullptr };
    AVFilterContext* sink { nullptr };
    std::string error;

    Graph(const std::string& filters, AVPixelFormat format)
    {
        graph->nb_threads = 1;
        avfilter_graph_set_auto_convert(graph, AVFILTER_AUTO_CONVERT_NONE);
        const std::string args = "video_size=1920x1080:pix_fmt=" + std::to_string(int(format)) +
                                 ":time_base=1/25:pixel_aspect=1/1";
        if (avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args.c_str(), nullptr,
                                         graph) < 0 ||
            avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                         graph) < 0) {
            error = "cannot make the graph's ends";
            return;
        }
        const int formats[] = { int(format), -1 };
        av_opt_set_int_list(sink, "pix_fmts", formats, -1, AV_OPT_SEARCH_CHILDREN);
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        if (avfilter_graph_parse_ptr(graph, filters.c_str(), &inputs, &outputs, nullptr) < 0)
            error = "cannot parse " + filters;
        else if (avfilter_graph_config(graph, nullptr) < 0)
            error = filters + " does not take " + av_get_pix_fmt_name(format);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
    }
    ~Graph() { avfilter_graph_free(&graph); }
};

void RunFilter(benchmark::State& state, const std::string& work, const std::string& filters, AVPixelFormat format)
{
    av_log_set_level(AV_LOG_ERROR);
    Graph graph(filters, format);
    if (!graph.error.empty()) {
        state.SkipWithError(graph.error.c_str());
        return;
    }
    AVFrame* pristine = Picture(format);
    AVFrame* result = av_frame_alloc();
    int64_t pts = 0;
    for (auto _ : state) {
        AVFrame* input = av_frame_alloc();
        input->format = format;
        input->width = W;
        input->height = H;
        av_frame_get_buffer(input, 0);
        av_frame_copy(input, pristine);
        input->pts = pts++;
        const double start = Now();
        if (av_buffersrc_add_frame_flags(graph.source, input, 0) < 0 ||
            av_buffersink_get_frame(graph.sink, result) < 0) {
            state.SkipWithError("the graph made no frame");
            av_frame_free(&input);
            break;
        }
        state.SetIterationTime(Now() - start);
        av_frame_free(&input);
        av_frame_unref(result);
    }
    av_frame_free(&result);
    av_frame_free(&pristine);
    state.SetItemsProcessed(state.iterations() * W * H);
    vn::bench::Anchor(state, work + Size, "ffmpeg " + filters.substr(0, filters.find('=')));
}

// Every byte of the four channels blurred on its own: gblur on planar GBRA.
void GaussianBlur(benchmark::State& state)
{
    CGaussianBlurParams set;
    set.SetBlur(double(state.range(0)));
    RunSet(state, set, "Gaussian blur sigma " + std::to_string(state.range(0)));
}

void GaussianBlurFfmpeg(benchmark::State& state)
{
    RunFilter(state, "Gaussian blur sigma " + std::to_string(state.range(0)),
              "gblur=sigma=" + std::to_string(state.range(0)), AV_PIX_FMT_GBRAP);
}

// The blur of a frame that does not cover the project: colours weighted by
// alpha, through the convolver as the effect calls it. The direct form of the
// same kernel beside it (tap by tap, as every radius was before large ones
// slid) has no anchor of its own.
void AlphaWeightedBlurWith(benchmark::State& state, bool direct)
{
    const Kernel::CPtr<CVideoFrame> pristine = Frame();
    Kernel::CPtr<CVideoFrame> frame = Frame();
    Raster::CConvolver convolver;
    convolver.SetGaussian(double(state.range(0)));
    convolver.SetAlphaMode(Raster::CConvolver::Alpha_Weighted);
    if (direct)
        convolver.SetSlidingRadius(Raster::CConvolver::s_nMaxRadius + 1);
    CBitmap* bitmap = frame->GetBitmap();
    const CRect whole(0, 0, W, H);
    for (auto _ : state) {
        for (LONG y = 0; y < H; ++y)
            std::memcpy(bitmap->GetBits(CPoint(0, y)), pristine->GetBitmap()->GetBits(CPoint(0, y)), size_t(W) * 4);
        const double start = Now();
        benchmark::DoNotOptimize(convolver.Convolve(bitmap, bitmap, whole, whole.TopLeft()));
        state.SetIterationTime(Now() - start);
    }
    state.SetItemsProcessed(state.iterations() * W * H);
    vn::bench::Ours(state, "Gaussian blur sigma " + std::to_string(state.range(0)) + " weighted by alpha" +
                               (direct ? ", direct form" : "") + Size);
}

void AlphaWeightedBlur(benchmark::State& state) { AlphaWeightedBlurWith(state, false); }
void AlphaWeightedBlurDirect(benchmark::State& state) { AlphaWeightedBlurWith(state, true); }

void AlphaWeightedBlurFfmpeg(benchmark::State& state)
{
    RunFilter(state, "Gaussian blur sigma " + std::to_string(state.range(0)) + " weighted by alpha",
              "gblur=sigma=" + std::to_string(state.range(0)), AV_PIX_FMT_GBRAP);
}

// Hue turned 54 degrees, saturation raised: ffmpeg's hue works on the chroma
// planes of full-resolution YUV.
void HueSaturation(benchmark::State& state)
{
    CHSLParams set;
    set.SetHue(0.3);
    set.SetSaturation(0.2);
    RunSet(state, set, "hue 54 degrees, saturation up");
}

void HueSaturationFfmpeg(benchmark::State& state)
{
    RunFilter(state, "hue 54 degrees, saturation up", "hue=h=54:s=1.2", AV_PIX_FMT_YUV444P);
}

// Three channels sharpened against a blur of radius 6 (sigma 2 here, a 13 x 13
// matrix there), amount 1.
void UnsharpMask(benchmark::State& state)
{
    CUnsharpMaskParams set;
    set.SetBlur(2.0);
    set.SetAmount(1.0);
    RunSet(state, set, "unsharp mask, radius 6, amount 1");
}

void UnsharpMaskFfmpeg(benchmark::State& state)
{
    RunFilter(state, "unsharp mask, radius 6, amount 1", "unsharp=13:13:1.0:13:13:1.0", AV_PIX_FMT_YUV444P);
}

// A flat opaque border 108 pixels deep on every side, written into the frame.
void FrameBorder(benchmark::State& state)
{
    CFrameParams set;
    const double x = 108.0 / W;
    set.SetFrameRect(Q2DDblRect(x, 1.0 - x, 0.1, 0.9));
    set.SetARGB(0xFF204060);
    RunSet(state, set, "frame border 108 pixels");
}

void FrameBorderFfmpeg(benchmark::State& state)
{
    RunFilter(state, "frame border 108 pixels", "drawbox=x=0:y=0:w=1920:h=1080:color=0x204060@1.0:t=108",
              AV_PIX_FMT_BGRA);
}

// Alpha from the distance to a blue key, similarity 0.3, no feather (ffmpeg's
// chromakey measures it on the chroma planes of YUV with alpha).
void ChromaKey(benchmark::State& state)
{
    CChromaKeyParams set;
    set.SetHigh(0.3);
    set.SetFeather(double(state.range(0)) / 2);
    RunSet(state, set, state.range(0) ? "chroma key 0.3, feather 1.5" : "chroma key 0.3");
}

void ChromaKeyFfmpeg(benchmark::State& state)
{
    RunFilter(state, "chroma key 0.3", "chromakey=color=0x1847F1:similarity=0.3:blend=0", AV_PIX_FMT_YUVA444P);
}

// Cells of 10 x 10 pixels averaged.
void Mosaic(benchmark::State& state)
{
    CMosaicParams set;
    set.SetXSize(10);
    set.SetYSize(10);
    RunSet(state, set, "mosaic 10 x 10");
}

void MosaicFfmpeg(benchmark::State& state)
{
    RunFilter(state, "mosaic 10 x 10", "pixelize=w=10:h=10", AV_PIX_FMT_GBRAP);
}

// 30 percent of red into blue.
void ChannelMixer(benchmark::State& state)
{
    CChannelMixerParams set;
    set.SetPercentage(0, 2, 30);
    RunSet(state, set, "channel mixer");
}

void ChannelMixerFfmpeg(benchmark::State& state)
{
    RunFilter(state, "channel mixer", "colorchannelmixer=bb=1:br=0.3", AV_PIX_FMT_BGRA);
}

void Invert(benchmark::State& state)
{
    CInvertParams set;
    RunSet(state, set, "invert colours");
}

void InvertFfmpeg(benchmark::State& state)
{
    RunFilter(state, "invert colours", "negate", AV_PIX_FMT_BGRA);
}

void BrightnessContrast(benchmark::State& state)
{
    CBrightnessContrastParams set;
    set.SetBrightness(0.1);
    set.SetContrast(0.3);
    RunSet(state, set, "brightness and contrast");
}

void BrightnessContrastFfmpeg(benchmark::State& state)
{
    RunFilter(state, "brightness and contrast", "eq=brightness=0.1:contrast=1.3", AV_PIX_FMT_YUV444P);
}

// Each pixel the colour a two-colour gradient holds at its luminance; ffmpeg
// takes the luminance into every channel and then draws each channel's line.
void GradientMap(benchmark::State& state)
{
    CGradientMapParams set;
    const Kernel::CGradientSolid gradient(0xff1040c0u, 0xff20f0ffu);
    set.SetGradient(&gradient);
    RunSet(state, set, state.range(0) ? "gradient map, its table made for each frame" : "gradient map", state.range(0) != 0);
}

void GradientMapFfmpeg(benchmark::State& state)
{
    RunFilter(state, "gradient map",
              "colorchannelmixer=rr=0.299:rg=0.587:rb=0.114:gr=0.299:gg=0.587:gb=0.114:br=0.299:bg=0.587:bb=0.114,"
              "lutrgb=r='192+val*63/255':g='64+val*176/255':b='16+val*16/255'",
              AV_PIX_FMT_BGRA);
}

// Relief along a light from the upper left, every channel.
void Emboss(benchmark::State& state)
{
    CEmbossParams set;
    set.SetBlendSource(0);
    RunSet(state, set, "emboss");
}

void EmbossFfmpeg(benchmark::State& state)
{
    const std::string m = "-2 -1 0 -1 1 1 0 1 2";
    RunFilter(state, "emboss", "convolution=" + m + ":" + m + ":" + m + ":" + m, AV_PIX_FMT_GBRAP);
}

// Effects that ffmpeg has no filter of the same definition for.
void DiffuseGlow(benchmark::State& state)
{
    CDiffuseGlowParams set;
    set.SetBlur(double(state.range(0)));
    RunSet(state, set, "diffuse glow blur " + std::to_string(state.range(0)));
}

void Mask(benchmark::State& state)
{
    CMaskParams set;
    RunSet(state, set, "luminance mask");
}

void DropShadow(benchmark::State& state)
{
    Raster::CLayerEffects effects;
    Raster::CDropShadowEffect shadow;
    shadow.SetEnabled(true);
    shadow.SetBlur(double(state.range(0)));
    effects.SetEffect(shadow);
    CLayerEffectsParams set;
    set.SetLayerEffects(effects);
    RunSet(state, set, "drop shadow blur " + std::to_string(state.range(0)));
}

} // namespace

#define VN_EFFECT(f) BENCHMARK(f)->UseManualTime()->Unit(benchmark::kMillisecond)

VN_EFFECT(GaussianBlur)->Arg(2)->Arg(5)->Arg(20);
VN_EFFECT(GaussianBlurFfmpeg)->Arg(2)->Arg(5)->Arg(20);
VN_EFFECT(AlphaWeightedBlur)->Arg(2)->Arg(5)->Arg(20);
VN_EFFECT(AlphaWeightedBlurDirect)->Arg(20);
VN_EFFECT(AlphaWeightedBlurFfmpeg)->Arg(2)->Arg(5)->Arg(20);
VN_EFFECT(HueSaturation);
VN_EFFECT(HueSaturationFfmpeg);
VN_EFFECT(UnsharpMask);
VN_EFFECT(UnsharpMaskFfmpeg);
VN_EFFECT(FrameBorder);
VN_EFFECT(FrameBorderFfmpeg);
VN_EFFECT(ChromaKey)->Arg(0)->Arg(3);
VN_EFFECT(ChromaKeyFfmpeg);
VN_EFFECT(Mosaic);
VN_EFFECT(MosaicFfmpeg);
VN_EFFECT(ChannelMixer);
VN_EFFECT(ChannelMixerFfmpeg);
VN_EFFECT(Invert);
VN_EFFECT(InvertFfmpeg);
VN_EFFECT(BrightnessContrast);
VN_EFFECT(BrightnessContrastFfmpeg);
VN_EFFECT(GradientMap)->Arg(0)->Arg(1);
VN_EFFECT(GradientMapFfmpeg);
VN_EFFECT(Emboss);
VN_EFFECT(EmbossFfmpeg);
VN_EFFECT(DiffuseGlow)->Arg(3)->Arg(10);
VN_EFFECT(Mask);
VN_EFFECT(DropShadow)->Arg(5);
