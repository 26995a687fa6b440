// A 1920 x 1080 JPEG decoded at 1/1, 1/2, 1/4 and 1/8 through the JPEG reader's
// decoder, against the ffmpeg program decoding the same file to 32-bit pixels at
// the same reduction (-lowres) in the same run. The program's runs include its
// start-up; BM_FFmpegStartUp measures that start-up with the decoding of an 8 x 8
// picture. Both decode on one thread. Compare the times per iteration.
#include "engine/bitmaps/Bitmap.h"
#include "readers/jpeg/JPEGDecoder.h"

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <afxfile.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct Pictures {
    TestSupport::TempFolder folder;
    std::string big = folder.Native("big.jpg");
    std::string tiny = folder.Native("tiny.jpg");
    bool made = false;

    Pictures()
    {
        made = TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=1920x1080",
                                         "-frames:v", "1", "-q:v", "2", big })
                == 0
            && TestSupport::RunProgram(
                   { "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=8x8", "-frames:v", "1", tiny })
                == 0;
    }
};

Pictures& Files()
{
    static Pictures pictures;
    return pictures;
}

void BM_OurDecoder(benchmark::State& state)
{
    if (!Files().made)
        return state.SkipWithError("ffmpeg could not make the picture");
    QuarnAV::CJPEGDecoder decoder;
    decoder.SetScaleDenominator(UINT(state.range(0)));
    for (auto _ : state) {
        CFile file(CString(Files().big.c_str()), CFile::modeRead | CFile::shareDenyNone);
        Kernel::CPtr<QuarnAV::CBitmap> bitmap(new QuarnAV::CBitmap);
        if (!decoder.Decode(bitmap.Get(), &file))
            return state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(bitmap->GetBits());
    }
}

void BM_FFmpeg(benchmark::State& state)
{
    if (!Files().made)
        return state.SkipWithError("ffmpeg could not make the picture");
    const int lowres = state.range(0) == 8 ? 3 : state.range(0) == 4 ? 2 : state.range(0) == 2 ? 1 : 0;
    for (auto _ : state)
        if (TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-threads", "1", "-lowres", std::to_string(lowres),
                                      "-i", Files().big, "-pix_fmt", "bgra", "-f", "null", "-" })
            != 0)
            return state.SkipWithError("ffmpeg failed");
}

void BM_FFmpegStartUp(benchmark::State& state)
{
    if (!Files().made)
        return state.SkipWithError("ffmpeg could not make the picture");
    for (auto _ : state)
        TestSupport::RunProgram(
            { "ffmpeg", "-v", "error", "-threads", "1", "-i", Files().tiny, "-pix_fmt", "bgra", "-f", "null", "-" });
}

} // namespace

BENCHMARK(BM_OurDecoder)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpeg)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpegStartUp)->Unit(benchmark::kMillisecond);
