// DV encoding and decoding of 720 x 576 frames through our entries, against
// the ffmpeg program doing the same to the same frames in the same run. The
// program's runs include its start-up, spread over FrameCount frames, and
// BM_FFmpegOneFrame measures that start-up with the reading of one frame; it
// runs with one thread, as our entries do. Compare items_per_second (wall
// time).
#include <dvcodec.h>

#include <TestSupport/Files.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Times single DV frames through DVCodecEncode and DVCodecDecode in this process, and whole ffmpeg
// runs on the same material. All benchmarks draw on one shared Frames object, which holds the
// pictures and their DV form in memory and as files. The in-process loops cycle through the
// vectors, while the program reads the files. Item counts are set so that items_per_second means
// frames per second on both sides.
constexpr int Width = 720;
constexpr int Height = 576;
constexpr int FrameCount = 100;

// The frames every benchmark works on: moving ramps as 24-bit rows, their DV
// frames from our encoder, and both as files for the program.
struct Frames {
    // The program's output files go here too, beside its inputs.
    TestSupport::TempFolder folder;
    std::vector<std::vector<BYTE>> pictures;
    std::vector<std::vector<BYTE>> dv;
    std::string rawPath, dvPath;

    Frames()
    {
        std::string raw, stream;
        for (int f = 0; f < FrameCount; ++f) {
            std::vector<BYTE> bgr(size_t(Width) * Height * 3);
            for (int y = 0; y < Height; ++y)
                for (int x = 0; x < Width; ++x) {
                    BYTE* p = &bgr[(size_t(y) * Width + x) * 3];
                    // The casts wrap the ramps: x = 300 in frame 10 gives 340, stored as 84, and y
                    // = 0 in frame 1 gives -3, stored as 253.
                    p[0] = BYTE(x + 4 * f);
                    p[1] = BYTE(y - 3 * f);
                    // A checkerboard of 45 x 48 pixel cells that drifts sideways: at x = 90, y =
                    // 48 in frame 0 the sum is 2 + 1 = 3, odd, so 220.
                    p[2] = BYTE(((x + 2 * f) / 45 + y / 48) % 2 ? 220 : 40);
                }
            std::vector<BYTE> frame(DVCODEC_FRAME_BYTES_625);
            const int bytes = DVCodecEncode(bgr.data(), Width * 3, Width, Height, DVCODEC_FOURCC_BGR3, 0, frame.data(),
                                            DWORD(frame.size()));
            // A result of zero or less leaves an empty entry, so dv keeps one entry per picture.
            frame.resize(size_t(bytes > 0 ? bytes : 0));
            // Both appends have to come before the moves below, which empty the vectors.
            raw.append(reinterpret_cast<const char*>(bgr.data()), bgr.size());
            stream.append(reinterpret_cast<const char*>(frame.data()), frame.size());
            pictures.push_back(std::move(bgr));
            dv.push_back(std::move(frame));
        }
        rawPath = folder.Native("frames.bgr");
        dvPath = folder.Native("frames.dv");
        TestSupport::WriteFileBytes(rawPath, raw);
        TestSupport::WriteFileBytes(dvPath, stream);
    }
};

Frames& SharedFrames()
{
    // Built by whichever benchmark asks first. They all ask before their timed loop, so the
    // encoding and file writing are not measured.
    static Frames frames;
    return frames;
}

void BM_OurEncode(benchmark::State& state)
{
    Frames& frames = SharedFrames();
    std::vector<BYTE> out(DVCODEC_FRAME_BYTES_625);
    size_t i = 0;
    for (auto _ : state) {
        // The index wraps, so the number of iterations need not match FrameCount.
        const std::vector<BYTE>& picture = frames.pictures[i++ % FrameCount];
        benchmark::DoNotOptimize(DVCodecEncode(picture.data(), Width * 3, Width, Height, DVCODEC_FOURCC_BGR3, 0,
                                               out.data(), DWORD(out.size())));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OurEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OurDecode(benchmark::State& state)
{
    Frames& frames = SharedFrames();
    std::vector<BYTE> pixels(size_t(Width) * Height * 4);
    size_t i = 0;
    for (auto _ : state) {
        const std::vector<BYTE>& frame = frames.dv[i++ % FrameCount];
        benchmark::DoNotOptimize(DVCodecDecode(frame.data(), DWORD(frame.size()), pixels.data(), Width * 4, Width,
                                               Height, 0, DVCODEC_FOURCC_BGRA, nullptr, 0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OurDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs the command once per iteration; args[0] is the program's name, so the list must not be
// empty. Each run is counted as FrameCount items.
void RunProgram(benchmark::State& state, const std::vector<std::string>& args)
{
    if (!TestSupport::HasProgram(args[0])) {
        state.SkipWithError("ffmpeg is missing");
        return;
    }
    for (auto _ : state)
        if (TestSupport::RunProgram(args) != 0) {
            state.SkipWithError("ffmpeg failed");
            // Leaves the loop at once, as the benchmark library requires after SkipWithError.
            return;
        }
    state.SetItemsProcessed(state.iterations() * FrameCount);
}

void BM_FFmpegEncode(benchmark::State& state)
{
    Frames& frames = SharedFrames();
    // Raw video has no header, so the options before -i must state the layout that Frames wrote:
    // size, pixel order and rate. -y lets each run overwrite the last one's output.
    RunProgram(state, { "ffmpeg", "-v", "error", "-y", "-threads", "1", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s",
                        "720x576", "-r", "25", "-i", frames.rawPath, "-threads", "1", "-c:v", "dvvideo", "-pix_fmt",
                        "yuv420p", "-f", "dv", frames.folder.Native("out.dv") });
}
// Real time is needed because the work happens in a child process, whose processor time is not in
// this thread's.
BENCHMARK(BM_FFmpegEncode)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_FFmpegDecode(benchmark::State& state)
{
    Frames& frames = SharedFrames();
    // The first -threads applies to the input's decoder, the second to the output's encoder.
    RunProgram(state, { "ffmpeg", "-v", "error", "-y", "-threads", "1", "-i", frames.dvPath, "-threads", "1", "-f",
                        "rawvideo", "-pix_fmt", "bgra", frames.folder.Native("out.bgra") });
}
BENCHMARK(BM_FFmpegDecode)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_FFmpegOneFrame(benchmark::State& state)
{
    Frames& frames = SharedFrames();
    RunProgram(state, { "ffmpeg", "-v", "error", "-y", "-threads", "1", "-i", frames.dvPath, "-threads", "1",
                        "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgra", frames.folder.Native("one.bgra") });
    // Replaces the count set by RunProgram, which assumes FrameCount frames a run; here each run
    // decodes one. It has to come after that call.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FFmpegOneFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
