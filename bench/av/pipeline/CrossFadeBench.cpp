// A cross-fade of two movies over all of their 250 frames at 720 x 576, made by
// three parties from the same two files, on one core:
//   - ours: the timeline (clip A and clip B both on frames 0 to 249, B faded in
//     over the whole of it) through a video pipeline per frame, the clips read
//     by the engine's movie reader;
//   - ffmpeg's xfade, in this process through libavformat, libavcodec and
//     libavfilter, one thread;
//   - melt's dissolve (its luma mixer over the two clips), its consumer
//     encoding every picture as raw YUYV into a pipe that this program reads.
// The files are raw BGRA movies made by the ffmpeg program once, before any
// timing. The process keeps to one core (melt inherits it), and each figure is
// CPU time: this process's for ours and for ffmpeg (every thread counted),
// the melt process's own for melt less that of the same command over one frame
// (its start-up: loading, probing the files, the first picture).
//
// Every party's pictures are checked outside the timed part: the mean blue,
// green and red of each of our frames against ffmpeg's (the same colours) and
// the mean luma of melt's against the luma of ours. The program prints one
// line for each party (pictures made, first, middle and last mean, a checksum
// over all frames' sums) and the largest difference from ours.
#include "ClipReaders.h"
#include "Timelines.h"

#include "records/Rec/AV/Video/RecTree.h"
#include "pipeline/VideoPipeline.h"
#include "engine/frames/VideoFrame.h"
#include "effects/transitions/XFadeParams.h"
#include "records/ParamsEnvelope.h"

#include <BenchPairs.h>
#include <OneCore.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <Q2DLtGeneral.h>

#include <benchmark/benchmark.h>

#include <windows.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace QuarnAV;
using namespace ClipTest;
using vn::bench::KeepToOneCore;
using vn::bench::ProcessSeconds;

namespace {

constexpr int kFrames = 250;
const std::string kWork = "cross-fade 250 frames 720x576 of two raw movies, one core";

// ---------------------------------------------------------------- the inputs

struct Movies
{
    TestSupport::TempFolder folder;
    std::string a = folder.Native("A.mov"), b = folder.Native("B.mov"), profile = folder.Native("square.profile");
    bool made = false;

    Movies()
    {
        if (!TestSupport::HasProgram("ffmpeg"))
            return;
        const auto make = [](const std::string& source, const std::string& path) {
            return TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                             source + "=s=720x576:r=25:d=10", "-pix_fmt", "bgra", "-c:v",
                                             "rawvideo", path })
                == 0;
        };
        made = make("testsrc2", a) && make("testsrc", b);
        // melt's picture: 720 x 576, 25 frames a second, square pixels, as the movies.
        std::ofstream(profile) << "description=720x576 25p\nframe_rate_num=25\nframe_rate_den=1\nwidth=720\n"
                                  "height=576\nprogressive=1\nsample_aspect_num=1\nsample_aspect_den=1\n"
                                  "display_aspect_num=5\ndisplay_aspect_den=4\ncolorspace=601\n";
    }
};

Movies& TheMovies()
{
    static Movies movies;
    return movies;
}

// ---------------------------------------------------------------- the checks

// The mean blue, green and red (or Y, U, V) of each picture, and the checksum:
// every frame's channel sums folded together.
struct Pictures
{
    std::vector<std::array<double, 3>> means;
    uint64_t checksum { 1469598103934665603ull };

    void Add(const std::array<uint64_t, 3>& sums, double pixels)
    {
        means.push_back({ double(sums[0]) / pixels, double(sums[1]) / pixels, double(sums[2]) / pixels });
        for (uint64_t s : sums)
            checksum = (checksum ^ s) * 1099511628211ull;
    }
    void Print(const char* who, const char* channels) const
    {
        std::printf("%-7s %d pictures; mean %s of frame 0 (%.1f %.1f %.1f), 125 (%.1f %.1f %.1f), %d (%.1f %.1f "
                    "%.1f); checksum %016llx\n",
                    who, int(means.size()), channels, means.empty() ? 0 : means.front()[0],
                    means.empty() ? 0 : means.front()[1], means.empty() ? 0 : means.front()[2],
                    means.size() > 125 ? means[125][0] : 0, means.size() > 125 ? means[125][1] : 0,
                    means.size() > 125 ? means[125][2] : 0, int(means.size()) - 1,
                    means.empty() ? 0 : means.back()[0], means.empty() ? 0 : means.back()[1],
                    means.empty() ? 0 : means.back()[2], static_cast<unsigned long long>(checksum));
        std::fflush(stdout);
    }
};

Pictures s_ours;

// The limited-range luma of a mean blue, green and red.
double Luma(const std::array<double, 3>& bgr)
{
    return 16.0 + (65.481 * bgr[2] + 128.553 * bgr[1] + 24.966 * bgr[0]) / 255.0;
}

void Compare(benchmark::State& state, const Pictures& theirs, bool luma)
{
    state.counters["pictures"] = double(theirs.means.size());
    if (theirs.means.size() != s_ours.means.size() || s_ours.means.size() != size_t(kFrames)) {
        std::printf("        the pictures differ in number from ours (%d)\n", int(s_ours.means.size()));
        state.SkipWithError("pictures missing");
        return;
    }
    double worst = 0;
    for (size_t k = 0; k < theirs.means.size(); ++k) {
        if (luma)
            worst = std::max(worst, std::fabs(theirs.means[k][0] - Luma(s_ours.means[k])));
        else
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::fabs(theirs.means[k][c] - s_ours.means[k][c]));
    }
    state.counters["largest mean difference"] = worst;
    std::printf("        largest difference of a frame's mean %s from ours: %.2f\n", luma ? "luma" : "colour", worst);
    std::fflush(stdout);
}

// ---------------------------------------------------------------- ours

// The movies' frames come at their own times: a clip's positions are ticks.
Kernel::CPtr<Rec::CRecList> RecordWholeCrossFade(const std::wstring& a, const std::wstring& b)
{
    Rec::AV::Video::CRecTree root;
    const CTPos end(kFrames * FrameTicks());
    const CTRange whole(CTPos(0), end, true, false);
    root.PushClipRange(whole);
    root.Compose(a.c_str(), 0, CTPos(0), end, false, nullptr);
    root.PopClipRange();

    Kernel::CPtr<Compositors::CXFadeParams> fade(new Compositors::CXFadeParams);
    const CParamsEnvelope<CCompositorParams, CCompositorOp> envelope(fade.Get());
    root.PushCompositor(&envelope, &whole, KeyInterpolation_Linear, false, nullptr);
    root.PushClipRange(whole);
    root.Compose(b.c_str(), 0, CTPos(0), end, false, nullptr);
    root.PopClipRange();
    root.PopCompositor();
    return Kernel::CPtr<Rec::CRecList>(root.GetRecList());
}

std::array<uint64_t, 3> SumsOf(const CVideoFrame& frame)
{
    std::array<uint64_t, 3> sums {};
    const CBitmap* bitmap = frame.GetBitmap();
    const CRect valid = frame.GetValidRect();
    if (!bitmap || bitmap->GetBitsPerPixel() != 32)
        return sums;
    for (LONG y = valid.top; y < valid.bottom; ++y) {
        const BYTE* p = bitmap->GetBits(CPoint(valid.left, y));
        uint64_t b = 0, g = 0, r = 0;
        for (LONG x = 0; x < valid.Width(); ++x, p += 4) {
            b += p[0];
            g += p[1];
            r += p[2];
        }
        sums[0] += b;
        sums[1] += g;
        sums[2] += r;
    }
    return sums;
}

void EngineCrossFade(benchmark::State& state)
{
    vn::bench::Ours(state, kWork);
    Movies& movies = TheMovies();
    if (!movies.made)
        return state.SkipWithError("ffmpeg could not make the movies");
    KeepToOneCore();
    const std::wstring a(movies.a.begin(), movies.a.end()), b(movies.b.begin(), movies.b.end());
    Kernel::CPtr<Rec::CRecList> timeline = RecordWholeCrossFade(a, b);
    const CTimeXForm frameToTicks { double(FrameTicks()), CDouble128() };
    const CVideoStreamInfo output = ClipFormat(0);
    CVideoRenderOptions options;
    CVideoQuality quality;
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (auto _ : state) {
        // A new engine each time: nothing read or made before is held.
        TestEngine engine;
        Pictures pictures;
        double spent = 0;
        double start = ProcessSeconds();
        for (LONG k = 0; k < kFrames; ++k) {
            Kernel::CPtr<CVideoPipeline> pipeline(
                new CVideoPipeline(&engine.Get(), engine.Get().GetDataCache()));
            pipeline->Prepare(CTPos(k), timeline.Get(), frameToTicks, output, options, quality,
                              VideoOutput_Plain | VideoOutput_TopDown | VideoOutput_BottomUp, Q2DLtGeneral(),
                              CRect(0, 0, kWidth, kHeight));
            pipeline->Build(true, false);
            pipeline->Start(event, false, 1, 0);
            int readiness = pipeline->Poll();
            while (readiness == 1 && ::WaitForSingleObject(event, 10000) == WAIT_OBJECT_0)
                readiness = pipeline->Poll();
            CVideoFrame* frame = pipeline->GetOutputFrame();
            spent += ProcessSeconds() - start;
            if (frame) {
                pictures.Add(SumsOf(*frame), double(frame->GetValidRect().Width()) * frame->GetValidRect().Height());
                frame->Release();
            }
            start = ProcessSeconds();
            pipeline->Finish();
        }
        spent += ProcessSeconds() - start;
        state.SetIterationTime(spent);
        s_ours = pictures;
    }
    ::CloseHandle(event);
    s_ours.Print("ours", "blue green red");
    state.counters["pictures"] = double(s_ours.means.size());
    if (s_ours.means.size() != size_t(kFrames))
        state.SkipWithError("frames missing");
}

// ---------------------------------------------------------------- ffmpeg's xfade

struct Input
{
    AVFormatContext* format { nullptr };
    AVCodecContext* decoder { nullptr };
    AVFilterContext* source { nullptr };
    int stream { -1 };
    bool ended { false };

    ~Input()
    {
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }

    bool Open(const std::string& path)
    {
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0
            || avformat_find_stream_info(format, nullptr) < 0)
            return false;
        const AVCodec* codec = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream < 0 || !codec || !(decoder = avcodec_alloc_context3(codec))
            || avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) < 0)
            return false;
        decoder->thread_count = 1;
        return avcodec_open2(decoder, codec, nullptr) >= 0;
    }

    // Decodes the next picture into the filter graph; at the end, closes its input.
    bool Feed(AVPacket* packet, AVFrame* frame)
    {
        while (!ended) {
            const int got = avcodec_receive_frame(decoder, frame);
            if (got >= 0)
                return av_buffersrc_add_frame_flags(source, frame, 0) >= 0;
            if (got == AVERROR_EOF) {
                ended = true;
                return av_buffersrc_add_frame_flags(source, nullptr, 0) >= 0;
            }
            if (av_read_frame(format, packet) < 0) {
                avcodec_send_packet(decoder, nullptr);
                continue;
            }
            if (packet->stream_index == stream)
                avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
        }
        return true;
    }
};

// Planar RGB keeps green, blue, red in planes 0, 1, 2.
std::array<uint64_t, 3> SumsOfPlanes(const AVFrame& frame)
{
    std::array<uint64_t, 3> sums {};
    const int plane[3] = { 1, 0, 2 };
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < frame.height; ++y) {
            const uint8_t* p = frame.data[plane[c]] + ptrdiff_t(y) * frame.linesize[plane[c]];
            uint64_t s = 0;
            for (int x = 0; x < frame.width; ++x)
                s += p[x];
            sums[size_t(c)] += s;
        }
    return sums;
}

// The fade from the two files to the sink's last picture; the CPU time of the
// checks is added to `checking`.
bool RunXfade(const Movies& movies, Pictures& pictures, double& checking, std::string& error)
{
    Input inputs[2];
    if (!inputs[0].Open(movies.a) || !inputs[1].Open(movies.b)) {
        error = "the movies did not open";
        return false;
    }
    AVFilterGraph* graph = avfilter_graph_alloc();
    graph->nb_threads = 1;
    AVFilterContext *fade = nullptr, *sink = nullptr;
    bool ok = true;
    for (int i = 0; i < 2 && ok; ++i) {
        const AVCodecContext* d = inputs[i].decoder;
        const AVRational base = inputs[i].format->streams[inputs[i].stream]->time_base;
        const std::string args = "video_size=" + std::to_string(d->width) + "x" + std::to_string(d->height)
            + ":pix_fmt=" + std::to_string(int(d->pix_fmt)) + ":time_base=" + std::to_string(base.num) + "/"
            + std::to_string(base.den) + ":pixel_aspect=1/1:frame_rate=25/1";
        ok = avfilter_graph_create_filter(&inputs[i].source, avfilter_get_by_name("buffer"), i ? "b" : "a",
                                          args.c_str(), nullptr, graph)
            >= 0;
    }
    ok = ok
        && avfilter_graph_create_filter(&fade, avfilter_get_by_name("xfade"), "fade",
                                        "transition=fade:duration=10:offset=0", nullptr, graph)
            >= 0
        && avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph)
            >= 0
        && avfilter_link(inputs[0].source, 0, fade, 0) >= 0 && avfilter_link(inputs[1].source, 0, fade, 1) >= 0
        && avfilter_link(fade, 0, sink, 0) >= 0 && avfilter_graph_config(graph, nullptr) >= 0;
    if (!ok) {
        error = "the filter graph failed";
        avfilter_graph_free(&graph);
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    AVFrame* out = av_frame_alloc();
    const AVPixelFormat made = AVPixelFormat(av_buffersink_get_format(sink));
    const bool planarRGB = made == AV_PIX_FMT_GBRP || made == AV_PIX_FMT_GBRAP;
    if (!planarRGB) {
        error = std::string("xfade made ") + av_get_pix_fmt_name(made);
        ok = false;
    }
    for (bool more = ok; more;) {
        for (Input& input : inputs)
            ok = ok && input.Feed(packet, frame);
        for (;;) {
            const int got = av_buffersink_get_frame(sink, out);
            if (got == AVERROR_EOF)
                more = false;
            if (got < 0)
                break;
            const double start = ProcessSeconds();
            pictures.Add(SumsOfPlanes(*out), double(out->width) * out->height);
            checking += ProcessSeconds() - start;
            av_frame_unref(out);
        }
        more = more && ok;
    }
    av_frame_free(&out);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avfilter_graph_free(&graph);
    return ok;
}

void FfmpegXfade(benchmark::State& state)
{
    vn::bench::Anchor(state, kWork, "ffmpeg xfade (libavfilter, 1 thread)");
    Movies& movies = TheMovies();
    if (!movies.made)
        return state.SkipWithError("ffmpeg could not make the movies");
    KeepToOneCore();
    Pictures pictures;
    for (auto _ : state) {
        pictures = Pictures();
        std::string error;
        double checking = 0;
        const double start = ProcessSeconds();
        if (!RunXfade(movies, pictures, checking, error))
            return state.SkipWithError(error.c_str());
        state.SetIterationTime(ProcessSeconds() - start - checking);
    }
    pictures.Print("ffmpeg", "blue green red");
    Compare(state, pictures, false);
}

// ---------------------------------------------------------------- melt

// Runs a program with its output into a pipe that each picture of `frameBytes`
// is read from; answers the child's CPU seconds, or nothing when it failed. A
// program that made all `frames` and then does not end within ten seconds is
// stopped (melt now and then sleeps on after its last picture); its CPU time
// stands. One that gives nothing for twenty seconds is stopped and has failed.
std::optional<double> RunReading(const std::vector<std::string>& args, size_t frameBytes, int frames,
                                 const std::function<void(const std::vector<uint8_t>&)>& picture)
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(out[0]);
        close(out[1]);
        // Nothing else of this process stays open in the program.
        for (int fd = 3; fd < 1024; ++fd)
            close(fd);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::vector<uint8_t> buffer(frameBytes);
    size_t filled = 0;
    int made = 0;
    while (made < frames) {
        pollfd ready { out[0], POLLIN, 0 };
        if (poll(&ready, 1, 20000) <= 0)
            break;
        const ssize_t n = read(out[0], buffer.data() + filled, frameBytes - filled);
        if (n <= 0)
            break;
        filled += size_t(n);
        if (filled == frameBytes) {
            picture(buffer);
            filled = 0;
            ++made;
        }
    }
    int status = 0;
    rusage used {};
    pid_t ended = 0;
    for (int waited = 0; child > 0 && made == frames && waited < 1000 && ended == 0; ++waited) {
        ended = wait4(child, &status, WNOHANG, &used);
        if (ended == 0)
            usleep(10000);
    }
    bool stopped = false;
    if (child > 0 && ended == 0) {
        stopped = made == frames;
        kill(child, SIGKILL);
        ended = wait4(child, &status, 0, &used);
    }
    close(out[0]);
    if (child < 0 || ended != child || (!stopped && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)))
        return std::nullopt;
    return double(used.ru_utime.tv_sec) + double(used.ru_utime.tv_usec) * 1e-6 + double(used.ru_stime.tv_sec)
        + double(used.ru_stime.tv_usec) * 1e-6;
}

std::vector<std::string> MeltCommand(const Movies& movies, int frames)
{
    const std::string out = "out=" + std::to_string(frames - 1);
    return { "melt", "-silent", "-profile", movies.profile, movies.a, "in=0", out, movies.b, "in=0", out,
             "-mix", std::to_string(frames), "-mixer", "luma", "-consumer", "avformat:pipe:1", "f=rawvideo",
             "vcodec=rawvideo", "pix_fmt=yuyv422", "real_time=0", "terminate_on_pause=1" };
}

void MeltDissolve(benchmark::State& state)
{
    vn::bench::Anchor(state, kWork, "melt luma mix (start-up taken off)");
    Movies& movies = TheMovies();
    if (!movies.made)
        return state.SkipWithError("ffmpeg could not make the movies");
    if (!TestSupport::HasProgram("melt"))
        return state.SkipWithError("melt is not installed");
    KeepToOneCore();
    const size_t frameBytes = size_t(kWidth) * kHeight * 2;
    Pictures pictures;
    const auto add = [&](const std::vector<uint8_t>& yuyv) {
        std::array<uint64_t, 3> sums {};
        for (size_t i = 0; i < yuyv.size(); i += 4) {
            sums[0] += yuyv[i] + yuyv[i + 2];
            sums[1] += yuyv[i + 1];
            sums[2] += yuyv[i + 3];
        }
        sums[1] *= 2;
        sums[2] *= 2;
        pictures.Add(sums, double(kWidth) * kHeight);
    };
    double startUp = 0;
    int counted = 0;
    for (auto _ : state) {
        // melt now and then stops at its start without a picture: each run has three tries.
        std::optional<double> first, all;
        for (int tries = 0; tries < 3 && !first; ++tries) {
            Pictures one;
            first = RunReading(MeltCommand(movies, 1), frameBytes, 1,
                               [&](const std::vector<uint8_t>&) { one.Add({}, 1); });
            if (one.means.size() != 1)
                first.reset();
        }
        for (int tries = 0; tries < 3 && !all; ++tries) {
            pictures = Pictures();
            all = RunReading(MeltCommand(movies, kFrames), frameBytes, kFrames, add);
            if (pictures.means.size() != size_t(kFrames))
                all.reset();
        }
        if (!first || !all)
            return state.SkipWithError("melt failed");
        startUp += *first;
        ++counted;
        state.SetIterationTime(*all - *first);
    }
    state.counters["start-up ms"] = counted ? 1000.0 * startUp / counted : 0.0;
    pictures.Print("melt", "Y U V");
    Compare(state, pictures, true);
}

} // namespace

BENCHMARK(EngineCrossFade)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FfmpegXfade)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MeltDissolve)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
