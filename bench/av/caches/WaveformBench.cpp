// The waveform file of a 10-minute 48 kHz stereo WAV file: the writer decoding
// the sound through the engine's mine and writing the peaks of both levels,
// beside ffmpeg's programs reading the same file to the same end: astats
// measuring every sample's level, and showwavespic drawing the whole file.
// Ours runs in this process; each anchor is a process of its own, start-up
// included, on one thread.
#include "caches/waveforms/WaveformFileWriter.h"
#include "readers/mine/Mine.h"

#include <BenchPairs.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <vnpath.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kWork = "waveform of a 10-minute 48 kHz 16-bit stereo WAV";

struct Sound {
    TestSupport::TempFolder folder;
    std::string path = folder.Native("ten-minutes.wav");
    bool made = false;

    Sound()
    {
        made = TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                         "aevalsrc=sin(440*2*PI*t)*0.5|sin(330*2*PI*t)*0.3:s=48000:d=600", "-c:a",
                                         "pcm_s16le", path })
               == 0;
    }
};

Sound& TheSound()
{
    static Sound sound;
    return sound;
}

class Owner : public QuarnAV::IWaveformFileOwner
{
public:
    explicit Owner(const std::string& folder) : m_target(VnFromNativePath(folder + "/peaks.mwf").c_str())
    {
        m_mine->AddRef();
        m_mine->StartUp();
    }
    ~Owner()
    {
        m_mine->Shutdown();
        m_mine->Release();
    }
    QuarnAV::CMine* GetMine() override { return m_mine; }
    CString GetWaveformFilePath(const CString&, LONG) override { return m_target; }
    void NotifyCreatedFile(const CString&, bool) override {}

private:
    CString m_target;
    QuarnAV::CMine* m_mine { new QuarnAV::CMine };
};

void BM_WaveformFileOurs(benchmark::State& state)
{
    vn::bench::Ours(state, kWork);
    Sound& sound = TheSound();
    if (!sound.made)
        return state.SkipWithError("ffmpeg could not make the sound");
    Owner owner(sound.folder.Root().string());
    QuarnAV::CWaveformFileWriter writer(&owner);
    const CString media(VnFromNativePath(sound.path).c_str());
    for (auto _ : state)
        if (!writer.WriteFile(media))
            return state.SkipWithError("the writer failed");
}

void BM_WaveformAstats(benchmark::State& state)
{
    vn::bench::Anchor(state, kWork, "ffmpeg -af astats");
    Sound& sound = TheSound();
    if (!sound.made)
        return state.SkipWithError("no sound");
    for (auto _ : state)
        if (TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-threads", "1", "-i", sound.path, "-af",
                                      "astats=metadata=0:reset=0", "-f", "null", "-" })
            != 0)
            return state.SkipWithError("ffmpeg failed");
}

void BM_WaveformShowwavespic(benchmark::State& state)
{
    vn::bench::Anchor(state, kWork, "ffmpeg showwavespic");
    Sound& sound = TheSound();
    if (!sound.made)
        return state.SkipWithError("no sound");
    const std::string picture = sound.folder.Native("waves.png");
    for (auto _ : state)
        if (TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-y", "-threads", "1", "-i", sound.path,
                                      "-filter_complex", "showwavespic=s=1024x240", "-frames:v", "1", picture })
            != 0)
            return state.SkipWithError("ffmpeg failed");
}

} // namespace

BENCHMARK(BM_WaveformFileOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WaveformAstats)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WaveformShowwavespic)->Unit(benchmark::kMillisecond)->UseRealTime();
