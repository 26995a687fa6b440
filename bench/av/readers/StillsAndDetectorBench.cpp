// Stills as an image sequence (25 PNG frames of 640 x 480 with alpha) loaded
// at 32 bits through the imaging toolkit that the still-image reader calls,
// against the ffmpeg program decoding the same sequence to 32-bit pixels; and
// a file's streams described by the media detector (the reading graphs over
// FFmpeg) against the ffprobe program describing it. The programs' runs
// include their start-up (BM_FFmpegStartUp in the JPEG benchmark measures it).
#include "readers/dshow/MineMediaDet.h"

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <objbase.h>
#include <vnimaging.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Makes 25 PNG stills and a ten-second AVI clip once, then times two pairs of benchmarks over
// them: loading the stills one by one against a single ffmpeg run over the sequence, and opening
// the clip in a media detector against an ffprobe run. The StillFiles object is shared, and each
// benchmark checks its made flag before its loop, which also keeps the making of the files out of
// the timed part.
constexpr int kStillFrames = 25;

struct StillMedia {
    TestSupport::TempFolder folder;
    // A pattern, not a file: ffmpeg fills in %d both when it writes the stills and when it reads
    // them back.
    std::string frames = folder.Native("frame_%d.png");
    std::string clip = folder.Native("clip.avi");
    bool made = false;

    StillMedia()
    {
        // -start_number 1 gives frame_1.png to frame_25.png, the range the loading loop counts
        // through. For the clip, -t 10 ends the video source, which has no length of its own.
        made = TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=640x480:r=25",
                                         "-frames:v", std::to_string(kStillFrames), "-pix_fmt", "rgba", "-start_number",
                                         "1", frames })
                   == 0
               && TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=320x240:r=25",
                                            "-f", "lavfi", "-i", "sine=r=44100:d=10", "-t", "10", "-c:v", "mjpeg",
                                            "-c:a", "pcm_s16le", clip })
                      == 0;
    }
    // Must build the same names as the pattern in frames, without leading zeros: Frame(7) is
    // frame_7.png.
    std::string Frame(int n) const { return folder.Native("frame_" + std::to_string(n) + ".png"); }
};

StillMedia& StillFiles()
{
    static StillMedia media;
    return media;
}

void BM_StillsThroughTheImagingToolkit(benchmark::State& state)
{
    if (!StillFiles().made)
        return state.SkipWithError("ffmpeg could not make the pictures");
    for (auto _ : state) {
        for (int n = 1; n <= kStillFrames; ++n) {
            IMGBITMAPHANDLE image;
            if (ImgLoadFile(CString(StillFiles().Frame(n).c_str()), &image, 32, IMG_ORDER_BGR, nullptr, nullptr) != IMG_SUCCESS)
                return state.SkipWithError("loading failed");
            benchmark::DoNotOptimize(image);
            // Each picture is freed before the next load reuses the handle, so no more than one is
            // held at a time and the freeing is part of the measured time.
            ImgFreeBitmap(&image);
        }
    }
}

void BM_StillsThroughFFmpeg(benchmark::State& state)
{
    if (!StillFiles().made)
        return state.SkipWithError("ffmpeg could not make the pictures");
    // One process decodes all 25 stills, so its start-up counts once per iteration and not once
    // per picture.
    for (auto _ : state)
        if (TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-threads", "1", "-i", StillFiles().frames, "-pix_fmt", "bgra",
                                      "-f", "null", "-" })
            != 0)
            return state.SkipWithError("ffmpeg failed");
}

void BM_DescribeThroughTheMediaDetector(benchmark::State& state)
{
    if (!StillFiles().made)
        return state.SkipWithError("ffmpeg could not make the clip");
    // COM is set up once, outside the loop, and has to outlive the detectors: each is destroyed at
    // the end of its iteration, before CoUninitialize.
    CoInitialize(nullptr);
    // Widens the path char by char, which is right for ASCII paths.
    const std::wstring path(StillFiles().clip.begin(), StillFiles().clip.end());
    for (auto _ : state) {
        // A new detector each time, so every iteration pays for opening the clip, as every ffprobe
        // run does.
        QuarnAV::CMineMediaDet detector;
        if (detector.Open(path.c_str()) != S_OK)
            return state.SkipWithError("the detector failed");
        LONG count = 0;
        detector.GetOutputStreamCount(&count);
        benchmark::DoNotOptimize(count);
    }
    CoUninitialize();
}

void BM_DescribeThroughFFprobe(benchmark::State& state)
{
    if (!StillFiles().made)
        return state.SkipWithError("ffmpeg could not make the clip");
    for (auto _ : state)
        if (TestSupport::RunProgram({ "ffprobe", "-v", "error", "-show_streams", StillFiles().clip }) != 0)
            return state.SkipWithError("ffprobe failed");
}

} // namespace

BENCHMARK(BM_StillsThroughTheImagingToolkit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StillsThroughFFmpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescribeThroughTheMediaDetector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescribeThroughFFprobe)->Unit(benchmark::kMillisecond);
