// Reading every frame of a movie through the bridge into a graphics world,
// against ffmpeg decoding the same file to 32-bit pixels (process start
// included, a few milliseconds).
#include "MovieTools.h"
#include <QuarnQuickTime.h>
#include <TestSupport/TempFolder.h>
#include <benchmark/benchmark.h>

namespace {

// Makes one test movie on first use and times two ways of decoding it. The bridge benchmark opens
// the file in each iteration, creates a world the size of the movie box and draws at one media
// sample time after another. The ffmpeg benchmark decodes the same file in a child process and
// discards the pixels. Both ask for the path before their loops, so making the movie is not timed.
const std::string &MoviePath()
{
    static TestSupport::TempFolder folder;
    static const std::string path = [] {
        std::string p = folder.Native("bench.mov");
        MovieTools::MakeMovie(p, {"mjpeg", 640, 480, 100, 25, false});
        return p;
    }();
    return path;
}

void BridgeDrawsEveryFrame(benchmark::State &state)
{
    // Started in this order and shut down in reverse after the loop.
    QQT_InitializeQTML(0);
    QQT_EnterMovies();
    const std::string &path = MoviePath();
    int frames = 0;
    for (auto _ : state) {
        FSSpec spec;
        QQT_NativePathNameToFSSpec(path.c_str(), &spec, 0);
        SInt16 ref = 0, resId = 0;
        Movie movie = nullptr;
        if (QQT_OpenMovieFile(&spec, &ref, fsRdPerm) != noErr ||
            QQT_NewMovieFromFile(&movie, ref, &resId, nullptr, newMovieActive, nullptr) != noErr) {
            state.SkipWithError("the movie does not open");
            // Breaks instead of returning, so that the shutdown calls after the loop still run.
            break;
        }
        Rect box;
        QQT_GetMovieBox(movie, &box);
        GWorldPtr world = nullptr;
        QQT_QTNewGWorld(&world, k32BGRAPixelFormat, &box, nullptr, nullptr, 0);
        QQT_LockPixels(QQT_GetGWorldPixMap(world));
        QQT_SetMovieGWorld(movie, world, nullptr);
        OSType eyes = VisualMediaCharacteristic;
        frames = 0;
        // The search for the next sample writes its result back into t, and -1 means that no later
        // sample exists.
        for (TimeValue t = 0; t != -1;) {
            QQT_SetMovieTimeValue(movie, t);
            RgnHandle saved = QQT_NewRgn();
            {
                // The lock covers saving, changing and restoring the clip, since that is state of
                // the current port and not of the movie. UpdateMovie marks the picture as needing
                // a redraw, which MoviesTask then performs.
                CLockQuickTime lock;
                QQT_GetClip(saved);
                QQT_ClipRect(&box);
                QQT_UpdateMovie(movie);
                QQT_MoviesTask(movie, 0);
                QQT_SetClip(saved);
                QQT_DisposeRgn(saved);
            }
            ++frames;
            QQT_GetMovieNextInterestingTime(movie, nextTimeMediaSample, 1, &eyes, t, 0x10000, &t, nullptr);
        }
        QQT_DisposeGWorld(world);
        QQT_DisposeMovie(movie);
        QQT_CloseMovieFile(ref);
    }
    // Holds the count of the last iteration, as frames restarts from 0 in each.
    state.counters["frames"] = frames;
    QQT_ExitMovies();
    QQT_TerminateQTML();
}
BENCHMARK(BridgeDrawsEveryFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void FfmpegDecodesEveryFrame(benchmark::State &state)
{
    const std::string &path = MoviePath();
    for (auto _ : state)
        if (MovieTools::Run("ffmpeg", {"-v", "error", "-threads", "1", "-i", path, "-f", "rawvideo", "-pix_fmt", "bgra", "-y", "/dev/null"}) != 0)
            state.SkipWithError("ffmpeg failed");
}
BENCHMARK(FfmpegDecodesEveryFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
