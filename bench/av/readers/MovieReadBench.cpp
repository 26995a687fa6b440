// A QuickTime movie (50 frames of 320 x 240, qtrle) decoded frame by frame
// through the mine's QuickTime video reader, against the ffmpeg program
// decoding the same movie to 32-bit pixels in the same run (its run includes
// its start-up; BM_FFmpegStartUp in the JPEG benchmark measures that).
#include "ReaderMine.h"

#include "engine/formats/VideoStreamInfoArray.h"

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <objbase.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kMovieFrames = 50;

struct Movie {
    TestSupport::TempFolder folder;
    std::string path = folder.Native("clip.mov");
    bool made = false;

    Movie()
    {
        made = TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=320x240:r=25",
                                         "-frames:v", std::to_string(kMovieFrames), "-c:v", "qtrle", path })
            == 0;
    }
};

Movie& MovieFile()
{
    static Movie movie;
    return movie;
}

void BM_MovieThroughOurReader(benchmark::State& state)
{
    if (!MovieFile().made)
        return state.SkipWithError("ffmpeg could not make the movie");
    const CString name(MovieFile().path.c_str());
    // A new mine each time: its readers and frames start cold, as a movie
    // opened for the first time does (and as the ffmpeg run does).
    for (auto _ : state) {
        ReaderTest::ReaderMine mine;
        Kernel::CPtr<QuarnAV::CMediaFileStreamsInfo> info;
        if (mine.Formats(name, info) != S_OK || !info)
            return state.SkipWithError("the movie was not described");
        QuarnAV::CVideoStreamInfo video = *info->GetVideoStream(0)->GetVideoFormat(0);
        video.SetFrameRate(25.0);
        for (int n = 0; n < kMovieFrames; ++n) {
            ReaderTest::VideoAnswer answer = mine.Video(name, video, n);
            if (answer.status != S_OK)
                return state.SkipWithError("a frame failed");
            benchmark::DoNotOptimize(answer.frame.Get());
        }
    }
}

void BM_MovieThroughFFmpeg(benchmark::State& state)
{
    if (!MovieFile().made)
        return state.SkipWithError("ffmpeg could not make the movie");
    for (auto _ : state)
        if (TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-threads", "1", "-i", MovieFile().path, "-pix_fmt",
                                      "bgra", "-f", "null", "-" })
            != 0)
            return state.SkipWithError("ffmpeg failed");
}

} // namespace

BENCHMARK(BM_MovieThroughOurReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovieThroughFFmpeg)->Unit(benchmark::kMillisecond);
