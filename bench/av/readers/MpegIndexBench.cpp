// The MPEG indexer program indexing a file (every picture's position and the
// counts, written to an index file and entered in a new map) beside FFmpeg's
// programs reading every packet of the same file: ffprobe listing each video
// packet's time, position and flags, and ffmpeg copying every packet to
// nothing. Each side is a process of its own, start-up included, on one
// thread.
#include <BenchPairs.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

const std::string kWork = "MPEG-2 program stream, 750 frames of 720 x 576 with MP2 sound: index every picture";

struct File {
    TestSupport::TempFolder folder;
    std::string path = folder.Native("clip.mpg");
    std::string cache = folder.Native("cache");
    bool made = false;

    File()
    {
        made = TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=720x576:r=25",
                                         "-f", "lavfi", "-i", "sine=r=48000", "-frames:v", "750", "-c:v",
                                         "mpeg2video", "-b:v", "6M", "-g", "12", "-bf", "2", "-c:a", "mp2", "-ac",
                                         "2", "-shortest", "-f", "mpeg", path })
               == 0;
    }
};

File& TheFile()
{
    static File file;
    return file;
}

std::string Indexer()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "MpegIndexer").string();
}

void BM_IndexerOurs(benchmark::State& state)
{
    vn::bench::Ours(state, kWork);
    File& file = TheFile();
    const std::string indexer = Indexer();
    if (!file.made || !std::filesystem::exists(indexer))
        return state.SkipWithError("no file or no indexer");
    for (auto _ : state) {
        // Each run indexes anew into an empty folder.
        state.PauseTiming();
        std::filesystem::remove_all(file.cache);
        std::filesystem::create_directory(file.cache);
        state.ResumeTiming();
        if (TestSupport::RunProgram({ indexer, file.path, file.cache, "MpegIndex.map" }) != 0)
            return state.SkipWithError("the indexer failed");
    }
}

void BM_IndexerFFprobe(benchmark::State& state)
{
    vn::bench::Anchor(state, kWork, "ffprobe -show_entries packet");
    File& file = TheFile();
    if (!file.made || !TestSupport::HasProgram("ffprobe"))
        return state.SkipWithError("no file or no ffprobe");
    std::string listing;
    for (auto _ : state)
        if (TestSupport::RunProgram({ "ffprobe", "-v", "error", "-threads", "1", "-select_streams", "v",
                                      "-show_entries", "packet=pts,pos,flags", "-of", "csv=p=0", file.path },
                                    &listing)
            != 0)
            return state.SkipWithError("ffprobe failed");
}

void BM_IndexerFFmpeg(benchmark::State& state)
{
    vn::bench::Anchor(state, kWork, "ffmpeg -c copy -f null");
    File& file = TheFile();
    if (!file.made)
        return state.SkipWithError("no file");
    for (auto _ : state)
        if (TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-threads", "1", "-i", file.path, "-map", "0", "-c",
                                      "copy", "-f", "null", "-" })
            != 0)
            return state.SkipWithError("ffmpeg failed");
}

} // namespace

BENCHMARK(BM_IndexerOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IndexerFFprobe)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IndexerFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
