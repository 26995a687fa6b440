// The WAV exporter end to end: sound from a warehouse through the push
// source, the WAV multiplexer and the File Writer into a file that ffprobe
// and ffmpeg read back sample for sample, with the header the multiplexer
// writes. A cancel or a failing stream leaves an existing target as it was
// and no working file behind.
#include "ExportTestSupport.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "engine/frames/AudioFrame.h"
#include "export/CreateExporter.h"
#include "export/ExportConfig.h"
#include "export/ExportObserver.h"
#include "export/Exporter.h"
#include "export/options/GraphOptionIds.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace QuarnAV;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode, so no byte is translated. A file that cannot be opened gives an empty
// string, which makes a missing target fail the comparisons with its old content.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts four bytes together, lowest first: 00 EE 02 00 in hexadecimal gives 192000. Going through
// BYTE keeps a char of 0x80 or more from being sign-extended over the higher bytes. The caller
// makes sure that at + 3 is inside the string.
DWORD LongAt(const std::string& bytes, size_t at)
{
    DWORD v = 0;
    for (int i = 0; i < 4; ++i)
        v |= DWORD(BYTE(bytes[at + i])) << (8 * i);
    return v;
}

// The tests push their sound first and then call Start, which makes an exporter that reads it. The
// observer tells them when the export is over and with what result.
class WavExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        exporttest::EnsureCom();
        m_dir = fs::temp_directory_path() / ("vn-wav-export-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_target = m_dir / "sound.wav";
        m_warehouse = new CAudioWarehouse;
        // Everything is pushed before there is a reader, up to 100 frames and the end marker, so
        // the warehouse needs room for more than that.
        m_warehouse->SetCapacity(1000);
        m_warehouse->Pause();
    }
    void TearDown() override
    {
        // Null when a test ended before Start made an exporter. The exporter goes before the
        // warehouse it reads and the folder it writes to.
        if (m_exporter)
            exporttest::StopAndRelease(m_exporter);
        m_warehouse->Stop();
        fs::remove_all(m_dir);
    }

    std::string PushSines(LONG rate, int frames, LONG samples)
    {
        return exporttest::PushSines(*m_warehouse, rate, frames, samples);
    }
    void PushEnd() { ASSERT_TRUE(m_warehouse->Push(nullptr, CTRange())); }

    // Options and warehouse are handed over before Pause, which sets the export going; no other
    // call is needed before WaitDone. A failed ASSERT leaves only this function, so the test goes
    // on and its WaitDone then runs out of time.
    void Start(LONG rate)
    {
        m_config = new CExportConfig;
        m_config->CreateExportOptions(CExportOptions::FileType_Wav);
        CExportOptions* options = m_config->GetExportOptions();
        ASSERT_NE(options, nullptr);
        options->Set(GO_FileName, CString(m_target.wstring().c_str()));
        options->Set(GO_IncludeAudio, true);
        options->Set(GO_AudioSamplingRate, long(rate));
        options->Set(GO_AudioChannels, 2L);
        options->Set(GO_AudioBitdepth, 16L);
        CExporter* made = nullptr;
        ASSERT_TRUE(CreateExporter(options, &m_observer, made));
        m_exporter = made;
        ASSERT_TRUE(m_exporter->SetOptions(options));
        m_exporter->SetAudioWarehouse(m_warehouse.Get());
        ASSERT_TRUE(m_exporter->Pause());
    }
    // Looks every 10 ms, so the default allows about 20 seconds. It wants a count of exactly 1:
    // running out of time gives false, and so does a second report already made by then.
    bool WaitDone(int ms = 20000)
    {
        for (int i = 0; i < ms / 10 && m_observer.done.load() == 0; ++i)
            ::Sleep(10);
        return m_observer.done.load() == 1;
    }
    // Whatever is in the folder besides the target.
    std::vector<std::string> Leftovers()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            if (entry.path() != m_target)
                names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path m_dir, m_target;
    Kernel::CPtr<CAudioWarehouse> m_warehouse;
    Kernel::CPtr<CExportConfig> m_config;
    Kernel::CPtr<CExporter> m_exporter;
    exporttest::DoneObserver m_observer;
};

TEST_F(WavExport, SoundReadsBackSampleForSampleWithTheMultiplexersHeader)
{
    // Four seconds of 48 kHz stereo in frames of 1920 samples (one 25 fps
    // frame each), over an existing file the export replaces.
    { std::ofstream(m_target) << "old"; }
    // 100 frames of 1920 samples are 192000 samples, or 768000 bytes at 4 bytes each. The returned
    // bytes are what the file's data must equal.
    const std::string sound = PushSines(48000, 100, 1920);
    PushEnd();
    Start(48000);
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(m_observer.result.load(), S_OK);
    EXPECT_FALSE(m_observer.backwards.load());
    m_exporter->Stop();
    EXPECT_TRUE(Leftovers().empty());

    const std::string file = ReadAll(m_target);
    // An ASSERT, because the header checks below index into the first 46 bytes and would go out of
    // range in a shorter file.
    ASSERT_EQ(file.size(), 46 + sound.size());
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    // The RIFF size counts everything after its own field: 768000 + 46 - 8 = 768038.
    EXPECT_EQ(LongAt(file, 4), sound.size() + 38);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(LongAt(file, 16), 18u);
    // The four bytes at 20 hold two 16-bit fields, the format tag and then the channel count; the
    // mask keeps the tag.
    EXPECT_EQ(LongAt(file, 20) & 0xFFFF, 1u);                   // PCM
    EXPECT_EQ(LongAt(file, 24), 48000u);                        // rate
    EXPECT_EQ(LongAt(file, 28), 48000u * 4);                    // bytes a second
    // The data chunk follows 12 bytes of RIFF header, 8 of chunk header and the 18 of the format:
    // 12 + 8 + 18 = 38.
    EXPECT_EQ(file.substr(38, 4), "data");
    EXPECT_EQ(LongAt(file, 42), sound.size());
    // Compared inside EXPECT_TRUE so that a difference does not print hundreds of kilobytes of
    // sound.
    EXPECT_TRUE(file.compare(46, std::string::npos, sound) == 0);

    const std::string probe = exporttest::RunProgram({ "ffprobe", "-v", "error", "-show_entries",
                                                       "stream=codec_name,sample_rate,channels,bits_per_sample,duration_ts",
                                                       "-of", "default=nw=1", m_target.string() });
    EXPECT_NE(probe.find("codec_name=pcm_s16le"), std::string::npos) << probe;
    EXPECT_NE(probe.find("sample_rate=48000"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;
    EXPECT_NE(probe.find("bits_per_sample=16"), std::string::npos) << probe;
    EXPECT_NE(probe.find("duration_ts=192000"), std::string::npos) << probe;
    const std::string decoded = exporttest::RunProgram(
        { "ffmpeg", "-v", "error", "-i", m_target.string(), "-f", "s16le", "-c:a", "pcm_s16le", "-" });
    EXPECT_EQ(decoded.size(), sound.size());
    EXPECT_TRUE(decoded == sound);
}

// Both rounds start with a target that already has content, and it must still be there after the
// export was cancelled or failed.
TEST_F(WavExport, ACancelOrAFailingStreamLeavesTheTargetAndNoWorkingFile)
{
    struct Case
    {
        const char* name;
        bool badFrame;
        long result;
    };
    for (const Case c : { Case { "cancel in the middle", false, long(E_ABORT) },
                          Case { "a frame in another form", true, long(0x80040005) } }) {
        SCOPED_TRACE(c.name);
        { std::ofstream(m_target) << "keep me"; }
        // The observer serves both rounds, and WaitDone needs the count to start from zero.
        m_observer.done = 0;
        // 20 frames of 4410 samples are 88200 samples, two seconds. No end marker follows, so the
        // exporter cannot finish by itself before it is cancelled.
        PushSines(44100, 20, 4410);
        if (c.badFrame) {
            Kernel::CPtr<CAudioBuffer> buffer = new CAudioBuffer(nullptr);
            // Planar floating-point sound, while the options ask for 16 bits.
            ASSERT_TRUE(buffer->Create(100, 2, AudioSample_Float32, AudioLayout_Planar, true));
            Kernel::CPtr<CAudioFrame> frame = new CAudioFrame;
            frame->SetBuffer(buffer.Get());
            frame->SetSampleRate(44100);
            frame->SetValidRange(Kernel::CInterval<LONG>(0, 100));
            CTDur at;
            // 88200 samples at 44100 Hz are two seconds, so the odd frame comes right after the
            // last of the sines.
            at.SetSamplesAtRate(88200, 44100);
            ASSERT_TRUE(m_warehouse->Push(frame.Get(), CTRange(CTPos(0) + at, CTPos(0) + at + CTDur(1000))));
        }
        Start(44100);
        // Only the cancel needs a push from outside. With the odd frame the exporter has to report
        // the failure without being stopped.
        if (!c.badFrame) {
            // The sound stops coming half-way; the user cancels.
            ::Sleep(200);
            m_exporter->Stop();
        }
        ASSERT_TRUE(WaitDone());
        EXPECT_EQ(m_observer.result.load(), c.result);
        exporttest::StopAndRelease(m_exporter);
        EXPECT_TRUE(ReadAll(m_target) == "keep me");
        EXPECT_TRUE(Leftovers().empty());
        // SetUp runs once for both rounds, so the warehouse is stopped and paused again here for
        // the next one.
        m_warehouse->Stop();
        m_warehouse->Pause();
    }
}

TEST_F(WavExport, AWriteTheFileSystemRefusesFailsTheExportAndLeavesTheTarget)
{
    { std::ofstream(m_target) << "keep me"; }
    // In a child process whose files may not grow past 64 KiB.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored the write fails with an error instead, which is the case to be tested.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 65536, 65536 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Ten seconds of sound are 1764000 bytes, far over the limit of 65536.
        PushSines(44100, 10, 44100);
        PushEnd();
        Start(44100);
        const bool done = WaitDone();
        const bool failed = m_observer.result.load() == long(0x80040005);
        exporttest::StopAndRelease(m_exporter);
        // The exit code tells the parent which check failed: 0 when all hold, otherwise 1 plus 1,
        // 2 and 4 for those that did. Done and failed but not kept gives 4. Leaving by _exit skips
        // TearDown, so the folder is still there for the parent to look at.
        const bool kept = ReadAll(m_target) == "keep me" && Leftovers().empty();
        ::_exit(done && failed && kept ? 0 : 1 + done + 2 * failed + 4 * kept);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this is settled before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Checked again from the parent once the child is gone, so nothing the child did while exiting
    // can be missed.
    EXPECT_TRUE(ReadAll(m_target) == "keep me");
    EXPECT_TRUE(Leftovers().empty());
}

} // namespace
