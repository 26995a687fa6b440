// Export mode: a recorded timeline made into every frame and every sound
// block once, in order, handed to an exporter through the export driver; the
// engine's notifications; and the preview and formats coming back after.
#include "ClipReaders.h"
#include "TestExporter.h"
#include "Timelines.h"

#include "engine/RenderEngine.h"

#include "pipeline/AudioManufactureThread.h"
#include "pipeline/VideoManufactureThread.h"
#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/bitmaps/Bitmap.h"
#include "engine/clock/Clock.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/VideoFrame.h"
#include "engine/preview/AVPreview.h"
#include "export/AVExport.h"
#include "export/ExportConfig.h"
#include "export/options/ExportOptions.h"

#include <gtest/gtest.h>
#include <vnsound.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

using namespace QuarnAV;
using namespace ClipTest;
using namespace ExportTest;

namespace ExportModeTests {

// An upper bound on every WaitFor, not a delay: a condition that comes true ends the wait at once,
// and an export that hangs fails its test after two minutes instead of blocking the run.
constexpr auto kPatience = std::chrono::seconds(120);

// Gives the position of a frame boundary at 25 frames a second, the rate every export here is made
// at. Frames(100) is four seconds, so it also serves as the end of 4 * 44100 samples of sound.
CTPos Frames(LONGLONG count)
{
    CTPos position(count);
    position.SetToStandardRate(25.0);
    return position;
}

// The engine reports to Observe, which files each note under m_lock and wakes WaitFor; the tests
// then judge what was counted. A test that exports twice has to clear m_notes and m_stopped in
// between, because the waits are met by any note already there.
class ExportMode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the engine is created, so that the engine finds it from its first call on;
        // the last argument overwrites a value inherited from the shell.
        setenv("VN_MEDIA_DEVICES", "synthetic", 1);
        VnSoundUseSteppedClock(FALSE);
        MemoryExporter::Install();
        // A has 75 frames and B has 100. As the first test reads them back, B's frame 0 lies at
        // timeline frame 50, so the fade covers frames 50 to 74 and B alone follows from 75.
        m_a = m_clips.Add("A.clip", 1, 75);
        m_b = m_clips.Add("B.clip", 2, 100);
        m_sa = m_clips.AddAudio("A.sound", kAL, kAR, LONG(kALength));
        m_sb = m_clips.AddAudio("B.sound", kBL, kBR, LONG(kBLength));
        m_engine = new CRenderEngine;
        // Registered before Init, so notes sent during start-up are kept too. The fixture's
        // address travels as the cookie, and TearDown must pass the same function and cookie to
        // take the observer off again.
        m_engine->AddObserver(&ExportMode::Observe, reinterpret_cast<DWORD_PTR>(this));
        // A fatal failure here makes googletest skip the test body, so the tests can count on an
        // initialised engine; TearDown still runs.
        ASSERT_TRUE(m_engine->Init(true));
        // 16 bits and two channels make 4 bytes per sample position, the factor used wherever the
        // tests copy sound out of a buffer.
        m_clientAudio.GetPCMFormat() = CPCMFormat(44100, 16, 2);
        m_clientVideo = ClipFormat(0);
        m_clientVideo.SetFrameRate(25.0);
        ASSERT_TRUE(m_engine->SetFormats(&m_clientAudio, &m_clientVideo));
        m_engine->GetVideoThread()->SetPlayTree(RecordCrossFade(m_a, m_b).Get());
        m_engine->GetAudioThread()->SetPlayTree(RecordTwoClips(m_sa, m_sb).Get());
    }
    // The engine is made to exit before the observer is taken off, so notes sent while it shuts
    // down still find a living fixture behind the cookie.
    void TearDown() override
    {
        ASSERT_TRUE(m_engine->Exit(30000));
        EXPECT_FALSE(m_engine->IsThreadRunning());
        m_engine->RemoveObserver(&ExportMode::Observe, reinterpret_cast<DWORD_PTR>(this));
        m_engine = nullptr;
        // Some tests have already uninstalled the exporter in order to reach the real AVI one, so
        // this call has to bear being repeated.
        MemoryExporter::Uninstall();
    }

    // An option set for the memory exporter at half the client's frame size.
    Kernel::CPtr<CExportConfig> MakeConfig(bool video, bool audio)
    {
        // The configuration is handed back in a CPtr, and the callers keep that pointer in a local
        // variable for as long as the export runs.
        Kernel::CPtr<CExportConfig> config(new CExportConfig);
        config->CreateExportOptions(MemoryExporter::kType);
        CExportOptions* options = config->GetExportOptions();
        options->Set(GO_IncludeVideo, video);
        options->Set(GO_IncludeAudio, audio);
        // Half the client's size makes a change of format visible: production at 360 by 288 can
        // only come from the export's options, and the full size only from the client's format.
        options->Set(GO_VideoSize, SIZE { kWidth / 2, kHeight / 2 });
        options->Set(GO_FrameRate, 25.0);
        options->Set(GO_AudioSamplingRate, 44100L);
        options->Set(GO_AudioChannels, 2L);
        options->Set(GO_AudioBitdepth, 16L);
        return config;
    }
    // Valid only between a successful ConfigureExport and LeaveExportMode, since GetExport is null
    // outside that span. The cast gives null when the driver holds another kind of exporter. The
    // pointer is borrowed, so whatever a test wants from it must be copied out before leaving
    // export mode.
    MemoryExporter* Exporter() { return dynamic_cast<MemoryExporter*>(m_engine->GetExport()->GetExporter()); }

    // Plays the export until it is done and the engine has stopped.
    void RunExport()
    {
        // The fatal checks below return from this helper only, not from the test that called it,
        // so a caller goes on after a failed wait and its own checks must cope with an incomplete
        // export.
        m_engine->Play();
        // The two notes are awaited together, as nothing here relies on which of them comes first.
        // Both conditions are "more than none", so notes left over from an earlier export would
        // end the wait at once.
        ASSERT_TRUE(WaitFor([&] { return Count(Notify_ExportDone) > 0 && Count(Notify_StreamsEnded) > 0; }));
        // Whatever comes after the end is not a second end.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Stop is only a request; the stopped state is reported later through Observe. Waiting for
        // it keeps a test from reading results or leaving export mode while the engine is still
        // winding down.
        m_engine->Stop();
        ASSERT_TRUE(WaitFor([&] { return m_stopped; }));
    }

    // Static because the engine takes a plain function and a cookie, which is turned back into the
    // fixture here. It may run on a thread other than the test's, hence the lock around everything
    // it touches.
    static void Observe(CPlayable*, NotifyMsg msg, LONGLONG parameter, DWORD_PTR cookie)
    {
        auto* self = reinterpret_cast<ExportMode*>(cookie);
        std::lock_guard lock(self->m_lock);
        self->m_notes.emplace_back(msg, parameter);
        // The flag follows the latest state reached, so reaching another state after a stop clears
        // it again. Other messages leave it alone.
        if (msg == Notify_StateReached)
            self->m_stopped = parameter == PlayState_Stop;
        self->m_changed.notify_all();
    }
    // Returns true as soon as the condition holds, also when it held before the call, and false if
    // it still fails when kPatience runs out. The condition is evaluated with m_lock held, so it
    // may read m_notes and m_stopped directly but must not call Parameters, which would lock the
    // same mutex again.
    bool WaitFor(const std::function<bool()>& condition)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, kPatience, condition);
    }
    // Takes no lock itself, because the conditions given to WaitFor call it with m_lock already
    // held and a std::mutex cannot be locked twice by one thread.
    size_t Count(NotifyMsg msg)
    {
        size_t n = 0;
        for (const auto& note : m_notes)
            n += note.first == msg;
        return n;
    }
    // Collects the parameters of one kind of note in order of arrival, so a comparison with a
    // whole vector checks number, values and order at once. Unlike Count it locks for itself and
    // is therefore for use outside WaitFor's conditions.
    std::vector<LONGLONG> Parameters(NotifyMsg msg)
    {
        std::lock_guard lock(m_lock);
        std::vector<LONGLONG> values;
        for (const auto& note : m_notes)
            if (note.first == msg)
                values.push_back(note.second);
        return values;
    }

    // Declared ahead of m_engine and so destroyed after it: members go in reverse order, and the
    // library outlasts the fixture's hold on the engine.
    ClipLibrary m_clips;
    std::wstring m_a, m_b, m_sa, m_sb;
    Kernel::CPtr<CRenderEngine> m_engine;
    CAudioStreamInfo m_clientAudio;
    CVideoStreamInfo m_clientVideo;
    // Guards m_notes and m_stopped, which the engine's notifications write and the test's thread
    // reads.
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Each message with its parameter, oldest first. For Notify_ExportDone the parameter is the
    // result of the export, 0 meaning success.
    std::vector<std::pair<NotifyMsg, LONGLONG>> m_notes;
    bool m_stopped { false };
};

TEST_F(ExportMode, EveryFrameAndBlockOfFourSecondsReachesTheExporterOnceInOrder)
{
    // The end cuts the timeline short: B would run on to frame 150, but only its first 50 frames
    // fall before frame 100.
    m_engine->SetEndTime(Frames(100));
    m_engine->EnterExportMode();
    Kernel::CPtr<CExportConfig> config = MakeConfig(true, true);
    ASSERT_TRUE(m_engine->ConfigureExport(config.Get(), config->GetExportOptions()));
    EXPECT_TRUE(m_engine->IsExportMode());
    // Production follows the file's format; the preview is fed by the export.
    EXPECT_EQ(m_engine->GetFrameSize(), CSize(kWidth / 2, kHeight / 2));
    // In export mode the preview draws from the warehouse the export fills, not from the engine's
    // own, and has no clock: it shows pictures as they are passed on instead of pacing them.
    EXPECT_EQ(m_engine->GetPreview()->GetVideoWarehouse(), m_engine->GetExportVideoWarehouse());
    EXPECT_EQ(m_engine->GetPreview()->GetClock(), nullptr);
    // Fetched after ConfigureExport, which supplies the exporter, and used after the run. That
    // works because this test does not leave export mode before its last check.
    MemoryExporter* exporter = Exporter();
    ASSERT_NE(exporter, nullptr);

    RunExport();
    EXPECT_EQ(Count(Notify_ExportDone), 1u);
    EXPECT_EQ(Parameters(Notify_ExportDone), std::vector<LONGLONG>{ 0 });
    EXPECT_EQ(Count(Notify_StreamsEnded), 1u);
    EXPECT_EQ(exporter->Begins(), 1);
    EXPECT_EQ(exporter->Ends(), 1);
    // The progress is back at the start once the export has ended and the engine has stopped.
    EXPECT_EQ(m_engine->GetExportProgress(), CTPos());

    const auto video = exporter->Video();
    ASSERT_EQ(video.size(), 100u);
    // Frame i must cover exactly the span from i to i + 1, so a gap, a repeat or a swap shows at
    // the first frame it touches.
    for (size_t i = 0; i < video.size(); ++i) {
        const auto& item = video[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(item.range.GetLeft(), Frames(LONGLONG(i)));
        EXPECT_EQ(item.range.GetRight(), Frames(LONGLONG(i + 1)));
        // The exporter keeps hold of the frames it was given, so two neighbours sharing one object
        // would mean that a picture was overwritten after being handed over.
        if (i > 0) {
            EXPECT_NE(item.frame.Get(), video[i - 1].frame.Get());
        }
        // One corner pixel is enough to tell clip and frame number apart. Frames 50 to 74 are a
        // mixture of both clips and are left unchecked here; only their ranges are tested.
        const Pixel p = PixelAt(static_cast<const CVideoFrame&>(*item.frame), 0, 0);
        // Clip A alone before the fade, clip B alone after it; the clips
        // carry their tag in green and their frame number times 3 in blue.
        if (i < 50) {
            EXPECT_EQ(p.g, 1);
            EXPECT_EQ(p.b, int(3 * i) & 255);
        } else if (i >= 75) {
            // Timeline frame 75 shows B's frame 25, blue 75, and frame 99 shows B's frame 49, blue
            // 147. The mask to 8 bits does not bite at these lengths, but longer clips would wrap
            // from frame 86 on, where 3 * 86 is 258.
            EXPECT_EQ(p.g, 2);
            EXPECT_EQ(p.b, int(3 * (i - 50)) & 255);
        }
    }

    const auto audio = exporter->Audio();
    ASSERT_FALSE(audio.empty());
    LONGLONG samples = 0;
    // Starts at zero and then holds the end of the block before, so the sound must begin at the
    // start, run on without gap or overlap and, by the last check, end at frame 100.
    CTPos next;
    for (size_t i = 0; i < audio.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(audio[i].range.GetLeft(), next);
        next = audio[i].range.GetRight();
        // Every pair is compared, not just neighbours, so a buffer that came round again after
        // several blocks would be noticed as well.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(audio[i].frame.Get(), audio[j].frame.Get());
        // A block may hold room for more samples than it uses, so only its valid range counts.
        // Together the blocks must come to 176400 sample positions, whatever size each one has.
        const auto valid = static_cast<CAudioFrame&>(*audio[i].frame).GetValidRange();
        samples += valid.GetRight() - valid.GetLeft();
    }
    EXPECT_EQ(samples, 4 * 44100);
    EXPECT_EQ(next, Frames(100));
    // The preview showed what the exporter passed on.
    EXPECT_GT(m_engine->GetRenderedFrames(), 0);
}

// No export is run here: the engine is only configured for one and then taken back out, and its
// state is compared with the state before.
TEST_F(ExportMode, LeavingRestoresThePreviewAndTheClientsFormats)
{
    // Remembered so that the later check can tell the same preview object from a newly made one.
    CAVPreview* preview = m_engine->GetPreview();
    m_engine->EnterExportMode();
    Kernel::CPtr<CExportConfig> config = MakeConfig(true, false);
    ASSERT_TRUE(m_engine->ConfigureExport(config.Get(), config->GetExportOptions()));
    // Without sound in the options the engine drops its audio thread altogether; leaving export
    // mode must bring one back.
    EXPECT_EQ(m_engine->GetAudioThread(), nullptr);
    EXPECT_EQ(m_engine->GetFrameSize(), CSize(kWidth / 2, kHeight / 2));
    // Counted after configuring, which may send notes of its own, so that the check after leaving
    // sees just the notes of the way back: exactly one.
    const size_t changes = Count(Notify_FormatsChanged);

    m_engine->LeaveExportMode();
    EXPECT_FALSE(m_engine->IsExportMode());
    EXPECT_EQ(m_engine->GetExport(), nullptr);
    EXPECT_EQ(m_engine->GetExportVideoWarehouse(), nullptr);
    EXPECT_NE(m_engine->GetAudioThread(), nullptr);
    EXPECT_EQ(m_engine->GetPreview(), preview);
    EXPECT_EQ(preview->GetVideoWarehouse(), m_engine->GetVideoWarehouse());
    EXPECT_EQ(preview->GetAudioWarehouse(), m_engine->GetAudioWarehouse());
    EXPECT_EQ(preview->GetClock(), m_engine->GetClock());
    EXPECT_EQ(m_engine->GetFrameSize(), CSize(kWidth, kHeight));
    // The engine's frame size alone would not show whether the preview was told of the change, so
    // its own picture and sound formats are read back too.
    CVideoStreamInfo shown;
    preview->GetVideoFormat(shown);
    EXPECT_EQ(shown.GetDIBFormat().GetWidth(), kWidth);
    EXPECT_EQ(preview->GetAudioFormat(), m_clientAudio.GetPCMFormat());
    EXPECT_EQ(Count(Notify_FormatsChanged), changes + 1);

    // The restored preview plays the timeline again, paced by the clock.
    m_engine->SetEndTime(Frames(5));
    // Five frames last a fifth of a second at the clock's pace. The streams must end by
    // themselves, and no export note may appear, since this is ordinary playback.
    m_engine->Play();
    ASSERT_TRUE(WaitFor([&] { return Count(Notify_StreamsEnded) > 0; }));
    EXPECT_GT(m_engine->GetRenderedFrames(), 0);
    EXPECT_EQ(Count(Notify_ExportDone), 0u);
    m_engine->Stop();
    ASSERT_TRUE(WaitFor([&] { return m_stopped; }));
}

// 25 frames are one second, so exactly 44100 samples must arrive. With no video there is neither a
// video thread nor a preview, and the export has to end without waiting for pictures.
TEST_F(ExportMode, SoundOnlyExportEndsOnceWithoutVideo)
{
    m_engine->SetEndTime(Frames(25));
    m_engine->EnterExportMode();
    Kernel::CPtr<CExportConfig> config = MakeConfig(false, true);
    ASSERT_TRUE(m_engine->ConfigureExport(config.Get(), config->GetExportOptions()));
    EXPECT_EQ(m_engine->GetVideoThread(), nullptr);
    EXPECT_EQ(m_engine->GetPreview(), nullptr);
    // Its results are read before LeaveExportMode further down, because the driver that holds the
    // exporter is gone afterwards.
    MemoryExporter* exporter = Exporter();
    RunExport();
    EXPECT_EQ(Count(Notify_ExportDone), 1u);
    EXPECT_EQ(Count(Notify_StreamsEnded), 1u);
    EXPECT_TRUE(exporter->Video().empty());
    EXPECT_EQ(exporter->SampleCount(), 44100);
    m_engine->LeaveExportMode();
    EXPECT_NE(m_engine->GetVideoThread(), nullptr);
    EXPECT_NE(m_engine->GetPreview(), nullptr);
}

// A refused ConfigureExport must leave both threads and the client's frame size as they were,
// although export mode has already been entered; leaving it is still the caller's task.
TEST_F(ExportMode, AnOptionSetThatCannotStartChangesNothing)
{
    m_engine->EnterExportMode();
    Kernel::CPtr<CExportConfig> config(new CExportConfig);
    // A Windows Media set without a profile: its exporter cannot start.
    config->CreateExportOptions(CExportOptions::FileType_WindowsMedia);
    // Tried once directly, to show that the option set itself is at fault, and once through the
    // engine, which must pass the refusal on.
    EXPECT_FALSE(config->Start());
    EXPECT_FALSE(m_engine->ConfigureExport(config.Get(), config->GetExportOptions()));
    EXPECT_NE(m_engine->GetVideoThread(), nullptr);
    EXPECT_NE(m_engine->GetAudioThread(), nullptr);
    EXPECT_EQ(m_engine->GetFrameSize(), CSize(kWidth, kHeight));
    // No export, no progress.
    EXPECT_EQ(m_engine->GetExportProgress(), CTPos());
    m_engine->LeaveExportMode();
}

// The driver is built without an engine, so these rules are tested apart from any playback.
TEST(ExportDriver, ProgressNeverMovesBackAndNullWarehousesChangeNothing)
{
    Kernel::CPtr<CAVExport> driver(new CAVExport(nullptr));
    // Reports may arrive out of order: after 10 the report of 4 is ignored and the progress stays
    // at 10.
    driver->OnExportProgress(Frames(10));
    driver->OnExportProgress(Frames(4));
    EXPECT_EQ(driver->GetProgress(), Frames(10));
    Kernel::CPtr<CVideoWarehouse> warehouse(new CVideoWarehouse);
    // Passing null keeps the warehouse set before instead of clearing it.
    driver->SetVideoWarehouse(warehouse.Get());
    driver->SetVideoWarehouse(nullptr);
    EXPECT_EQ(driver->GetVideoWarehouse(), warehouse.Get());
    // Without an exporter it writes nothing.
    EXPECT_FALSE(driver->HasVideo());
    EXPECT_FALSE(driver->HasAudio());
    EXPECT_EQ(driver->GetChildObjectCount(), 0);
}

// Start and Stop are counted. The second Start must hand back the exporter made by the first, and
// the count returns to 0 only after two Stops.
TEST(ExportConfigTest, NestedStartsPrepareOnceAndAConfigurationKeepsItsExporter)
{
    MemoryExporter::Install();
    CExportConfig config;
    config.CreateExportOptions(MemoryExporter::kType);
    config.GetExportOptions()->Set(GO_IncludeVideo, true);
    ASSERT_TRUE(config.Start());
    CExporter* exporter = config.GetExporter();
    ASSERT_NE(exporter, nullptr);
    ASSERT_TRUE(config.Start());
    EXPECT_EQ(config.GetExporter(), exporter);
    config.Stop();
    config.Stop();
    // Even at a count of 0 the exporter stays, so a later Start can use the same one; only a new
    // option set discards it.
    EXPECT_EQ(config.GetStartCount(), 0);
    EXPECT_EQ(config.GetExporter(), exporter);
    // A new option set discards the exporter made for the old one.
    config.CreateExportOptions(CExportOptions::FileType(4));
    // No option set is made for this file type, so the old options are gone as well as the old
    // exporter, and both getters give null.
    EXPECT_EQ(config.GetExportOptions(), nullptr);
    EXPECT_EQ(config.GetExporter(), nullptr);
    MemoryExporter::Uninstall();
}


namespace {

// Runs a command through the shell and returns what it writes to standard output, byte for byte.
// The exit status is not looked at and a pipe that cannot be opened gives an empty string, so a
// missing tool shows up as a failed comparison in the caller.
std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        // Appending by length instead of as a C string keeps zero bytes, which decoded pictures
        // and sound are full of. The loop ends when a read returns nothing.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

} // namespace

// The timeline's sound exported to a WAV file through the engine's export
// mode: the file holds, sample for sample, what the same export hands to an
// exporter in memory, and ffprobe and ffmpeg read it so.
TEST_F(ExportMode, TheTimelinesSoundExportsToAWavFileSampleForSample)
{
    // The same sound is exported twice: first into memory, to obtain the expected bytes, then to
    // the file that is compared with them.
    m_engine->SetEndTime(Frames(100));
    m_engine->EnterExportMode();
    Kernel::CPtr<CExportConfig> memory = MakeConfig(false, true);
    ASSERT_TRUE(m_engine->ConfigureExport(memory.Get(), memory->GetExportOptions()));
    RunExport();
    // Copied into a string of its own, because the exporter and its blocks cannot be reached once
    // export mode has been left.
    std::string expected;
    for (const auto& item : Exporter()->Audio()) {
        const auto& frame = static_cast<const CAudioFrame&>(*item.frame);
        const CAudioBuffer* buffer = frame.GetBuffer();
        // The copy below treats a block as one run of 16-bit stereo pairs; planar sound or another
        // depth would make its 4 bytes per sample position wrong.
        ASSERT_EQ(buffer->GetChannelLayout(), AudioLayout_Interleaved);
        ASSERT_EQ(buffer->GetBitsPerSample(), 16);
        const auto valid = frame.GetValidRange();
        expected.append(reinterpret_cast<const char*>(buffer->GetInterleavedData(DWORD(valid.GetLeft()))),
                        size_t(valid.GetRight() - valid.GetLeft()) * 4);
    }
    m_engine->LeaveExportMode();
    // 4 seconds * 44100 samples * 4 bytes are 705600 bytes.
    ASSERT_EQ(expected.size(), 4u * 44100 * 4);

    // The process id keeps test processes running side by side out of each other's files.
    const std::filesystem::path file
        = std::filesystem::temp_directory_path() / ("vn-export-mode-" + std::to_string(::getpid()) + ".wav");
    std::filesystem::remove(file);
    {
        // The first run left its end notes and m_stopped set. Without this reset the second
        // RunExport would find its conditions already met and return before the file was written.
        std::lock_guard lock(m_lock);
        m_notes.clear();
        m_stopped = false;
    }
    m_engine->EnterExportMode();
    Kernel::CPtr<CExportConfig> config(new CExportConfig);
    config->CreateExportOptions(CExportOptions::FileType_Wav);
    CExportOptions* options = config->GetExportOptions();
    options->Set(GO_IncludeAudio, true);
    options->Set(GO_AudioSamplingRate, 44100L);
    options->Set(GO_AudioChannels, 2L);
    options->Set(GO_AudioBitdepth, 16L);
    options->Set(GO_FileName, CString(file.wstring().c_str()));
    ASSERT_TRUE(m_engine->ConfigureExport(config.Get(), options));
    RunExport();
    EXPECT_EQ(Parameters(Notify_ExportDone), std::vector<LONGLONG> { 0 });
    m_engine->LeaveExportMode();

    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 46 bytes stand before the samples, so the file must be 46 + 705600 = 705646 bytes long, with
    // nothing after the sound.
    ASSERT_EQ(written.size(), 46 + expected.size());
    // Compared inside EXPECT_TRUE, so a mismatch reports a plain false and does not print hundreds
    // of kilobytes of samples.
    EXPECT_TRUE(written.compare(46, std::string::npos, expected) == 0);
    const std::string probe = Output("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,duration_ts -of "
                                     "default=nw=1 '" + file.string() + "'");
    EXPECT_NE(probe.find("codec_name=pcm_s16le"), std::string::npos) << probe;
    EXPECT_NE(probe.find("sample_rate=44100"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;
    // ffprobe counts the duration in samples here: 4 * 44100 = 176400.
    EXPECT_NE(probe.find("duration_ts=176400"), std::string::npos) << probe;
    EXPECT_TRUE(Output("ffmpeg -v error -i '" + file.string() + "' -f s16le -") == expected);
    std::filesystem::remove(file);
}

// The cross-fade timeline with its sound exported to an uncompressed AVI file
// through the engine's export mode: ffprobe describes it, and its pictures
// and sound decode to what the same export hands to an exporter in memory.
TEST_F(ExportMode, TheTimelineExportsToAnAviFileFrameForFrame)
{
    m_engine->SetEndTime(Frames(100));
    m_engine->EnterExportMode();
    Kernel::CPtr<CExportConfig> memory = MakeConfig(true, true);
    ASSERT_TRUE(m_engine->ConfigureExport(memory.Get(), memory->GetExportOptions()));
    RunExport();
    // 360 by 288. A row of 24-bit pixels is then 1080 bytes, a multiple of 4, so the bitmap's rows
    // carry no padding and can be copied at a fixed step of width * 3.
    const LONG width = kWidth / 2, height = kHeight / 2;
    std::string pictures, sound;
    for (const auto& item : Exporter()->Video()) {
        const CBitmap* bitmap = static_cast<const CVideoFrame&>(*item.frame).GetBitmap();
        ASSERT_EQ(bitmap->GetBitsPerPixel(), 24);
        ASSERT_EQ(bitmap->Width(), width);
        // The decoder gives the rows from the top.
        const size_t row = size_t(width) * 3;
        for (LONG y = 0; y < height; ++y) {
            // In a bottom-up bitmap the last row is stored first: for y = 0 the copy starts at
            // stored row 287, for y = 287 at row 0.
            const LONG from = bitmap->IsBottomUp() ? height - 1 - y : y;
            pictures.append(reinterpret_cast<const char*>(bitmap->GetBits()) + size_t(from) * row, row);
        }
    }
    for (const auto& item : Exporter()->Audio()) {
        const auto& frame = static_cast<const CAudioFrame&>(*item.frame);
        const auto valid = frame.GetValidRange();
        sound.append(reinterpret_cast<const char*>(frame.GetBuffer()->GetInterleavedData(DWORD(valid.GetLeft()))),
                     size_t(valid.GetRight() - valid.GetLeft()) * 4);
    }
    m_engine->LeaveExportMode();
    // 360 * 288 * 3 bytes are 311040 a picture, 31104000 for all 100. A missing picture is caught
    // here, before it could be taken for a fault of the file.
    ASSERT_EQ(pictures.size(), size_t(width) * height * 3 * 100);
    // From here AVI is the AVI exporter's again.
    MemoryExporter::Uninstall();

    const std::filesystem::path file
        = std::filesystem::temp_directory_path() / ("vn-export-mode-" + std::to_string(::getpid()) + ".avi");
    std::filesystem::remove(file);
    {
        // Clears the notes of the export into memory, which would otherwise satisfy the waits of
        // the export to the file.
        std::lock_guard lock(m_lock);
        m_notes.clear();
        m_stopped = false;
    }
    m_engine->EnterExportMode();
    Kernel::CPtr<CExportConfig> config(new CExportConfig);
    config->CreateExportOptions(CExportOptions::FileType_Avi);
    CExportOptions* options = config->GetExportOptions();
    options->Set(GO_IncludeVideo, true);
    options->Set(GO_IncludeAudio, true);
    options->Set(GO_VideoSize, SIZE { width, height });
    options->Set(GO_FrameRate, 25.0);
    options->Set(GO_AudioSamplingRate, 44100L);
    options->Set(GO_AudioChannels, 2L);
    options->Set(GO_AudioBitdepth, 16L);
    options->Set(GO_FileName, CString(file.wstring().c_str()));
    ASSERT_TRUE(m_engine->ConfigureExport(config.Get(), options));
    RunExport();
    EXPECT_EQ(Parameters(Notify_ExportDone), std::vector<LONGLONG> { 0 });
    EXPECT_EQ(Count(Notify_StreamsEnded), 1u);
    m_engine->LeaveExportMode();

    const std::string probe = Output("ffprobe -v error -show_entries format=format_name:stream=codec_name,width,height,"
                                     "nb_frames,r_frame_rate,sample_rate,channels -of default=nw=1 '"
                                     + file.string() + "'");
    // ffprobe lists the entries of both streams in one text, and each wanted entry only has to
    // occur somewhere in it.
    for (const std::string want : { "format_name=avi", "codec_name=rawvideo", "width=360", "height=288",
                                    "nb_frames=100", "r_frame_rate=25/1", "codec_name=pcm_s16le",
                                    "sample_rate=44100", "channels=2" })
        EXPECT_NE(probe.find(want), std::string::npos) << want << "\n" << probe;
    // The AVI is uncompressed, so the comparison is exact. bgr24 is the byte order of the bitmaps
    // in memory, and the map option picks the picture stream alone.
    EXPECT_TRUE(Output("ffmpeg -v error -i '" + file.string() + "' -map 0:v -f rawvideo -pix_fmt bgr24 -") == pictures);
    EXPECT_TRUE(Output("ffmpeg -v error -i '" + file.string() + "' -map 0:a -f s16le -") == sound);
    std::filesystem::remove(file);
}

// The cross-fade timeline with its sound exported through the engine's export
// mode to a Windows Media file in two passes: after the first pass the
// engine is sought back to the start, as the export dialog does, and the
// file holds every frame of the production near what an exporter in memory
// gets of the same export.
TEST_F(ExportMode, TheTimelineExportsToAWindowsMediaFileInTwoPasses)
{
    const LONG width = kWidth / 2, height = kHeight / 2;
    m_engine->SetEndTime(Frames(100));
    m_engine->EnterExportMode();
    Kernel::CPtr<CExportConfig> memory = MakeConfig(true, true);
    ASSERT_TRUE(m_engine->ConfigureExport(memory.Get(), memory->GetExportOptions()));
    RunExport();
    // Kept one string per picture, unlike in the AVI test, because a lossy codec calls for a
    // comparison frame by frame.
    std::vector<std::string> pictures;
    for (const auto& item : Exporter()->Video()) {
        const CBitmap* bitmap = static_cast<const CVideoFrame&>(*item.frame).GetBitmap();
        const size_t row = size_t(width) * 3;
        std::string picture;
        for (LONG y = 0; y < height; ++y) {
            const LONG from = bitmap->IsBottomUp() ? height - 1 - y : y;
            picture.append(reinterpret_cast<const char*>(bitmap->GetBits()) + size_t(from) * row, row);
        }
        pictures.push_back(std::move(picture));
    }
    m_engine->LeaveExportMode();
    ASSERT_EQ(pictures.size(), 100u);

    const std::filesystem::path file
        = std::filesystem::temp_directory_path() / ("vn-export-mode-" + std::to_string(::getpid()) + ".wmv");
    std::filesystem::remove(file);
    {
        std::lock_guard lock(m_lock);
        m_notes.clear();
        m_stopped = false;
    }
    m_engine->EnterExportMode();
    Kernel::CPtr<CExportConfig> config(new CExportConfig);
    config->CreateExportOptions(CExportOptions::FileType_WindowsMedia);
    CExportOptions* options = config->GetExportOptions();
    // Describes a sound stream and a picture stream. A frame time of 400000 units of 100 ns is 40
    // ms, or 25 frames a second, and the picture is 360 by 288, the size of the reference
    // pictures. The test sets no size, rate or include options for this export, so the profile has
    // to supply them.
    const std::wstring profile = L"<profile version=\"589824\" name=\"Half\" description=\"\"><streamconfig "
        L"majortype=\"{73647561-0000-0010-8000-00AA00389B71}\" streamnumber=\"1\" bitrate=\"128000\"><wmmediatype "
        L"subtype=\"{00000161-0000-0010-8000-00AA00389B71}\"><waveformatex wFormatTag=\"353\" nChannels=\"2\" "
        L"nSamplesPerSec=\"44100\" nAvgBytesPerSec=\"16000\" nBlockAlign=\"742\" wBitsPerSample=\"16\"/>"
        L"</wmmediatype></streamconfig><streamconfig majortype=\"{73646976-0000-0010-8000-00AA00389B71}\" "
        L"streamnumber=\"2\" bitrate=\"2000000\"><wmmediatype subtype=\"{32564D57-0000-0010-8000-00AA00389B71}\">"
        L"<videoinfoheader avgtimeperframe=\"400000\"><bitmapinfoheader biwidth=\"360\" biheight=\"288\" "
        L"bicompression=\"WMV2\"/></videoinfoheader></wmmediatype></streamconfig></profile>";
    options->Set(GO_WmProfile, CString(profile.c_str()));
    options->Set(GO_TwoPassVideo, true);
    options->Set(GO_FileName, CString(file.wstring().c_str()));
    ASSERT_TRUE(m_engine->ConfigureExport(config.Get(), options));
    // RunExport will not do here, since it stops the engine after the first end; between the
    // passes the engine must stay as it is and only be sought back.
    m_engine->Play();
    ASSERT_TRUE(WaitFor([&] { return Count(Notify_ExportDone) > 0; }));
    // The end of the first pass carries this value instead of 0, which tells the listener that the
    // export wants to be played once more.
    EXPECT_EQ(Parameters(Notify_ExportDone), std::vector<LONGLONG> { 0x00040001 });
    m_engine->Seek(CTPos(), false);
    m_engine->Play();
    // The notes are not cleared between the passes, so the second end is awaited as a count above
    // 1, and the check after it sees both results in order.
    ASSERT_TRUE(WaitFor([&] { return Count(Notify_ExportDone) > 1; }));
    EXPECT_EQ(Parameters(Notify_ExportDone), (std::vector<LONGLONG> { 0x00040001, 0 }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    m_engine->Stop();
    ASSERT_TRUE(WaitFor([&] { return m_stopped; }));
    m_engine->LeaveExportMode();

    const std::string probe = Output("ffprobe -v error -show_entries format=format_name:stream=codec_name,width,height,"
                                     "sample_rate,channels -of default=nw=1 '" + file.string() + "'");
    for (const std::string want : { "format_name=asf", "codec_name=wmv2", "width=360", "height=288",
                                    "codec_name=wmav2", "sample_rate=44100", "channels=2" })
        EXPECT_NE(probe.find(want), std::string::npos) << want << "\n" << probe;
    // With passthrough ffmpeg neither repeats nor drops frames to even out the time stamps, so
    // decoded picture n belongs to source picture n.
    const std::string decoded = Output("ffmpeg -v error -i '" + file.string()
                                       + "' -map 0:v -fps_mode passthrough -f rawvideo -pix_fmt bgr24 -");
    const size_t bytes = size_t(width) * height * 3;
    // Fatal, because the comparison below indexes the decoded bytes without checking their length.
    ASSERT_EQ(decoded.size(), bytes * pictures.size());
    // The mean absolute difference per colour byte, on a scale of 0 to 255. The casts to BYTE
    // matter where char is signed: a level of 200 would otherwise be read as -56.
    auto difference = [&](size_t frame, size_t source) {
        double sum = 0;
        for (size_t i = 0; i < bytes; ++i)
            sum += std::abs(int(BYTE(decoded[frame * bytes + i])) - int(BYTE(pictures[source][i])));
        return sum / double(bytes);
    };
    double worst = 0;
    for (size_t f = 0; f < pictures.size(); ++f) {
        const double own = difference(f, f);
        worst = std::max(worst, own);
        // A bound on the average would not show swapped pictures, since neighbours are much alike.
        // Five frames apart the clips' blue has moved by 15 levels, enough to stand out from the
        // loss of the codec.
        EXPECT_LT(own, 6.0) << "frame " << f;
        // Each frame is nearer its own source than one five frames away
        // (where the timeline shows another picture there).
        if (f >= 5 && pictures[f - 5] != pictures[f]) {
            EXPECT_LT(own, difference(f, f - 5)) << "frame " << f;
        }
        if (f + 5 < pictures.size() && pictures[f + 5] != pictures[f]) {
            EXPECT_LT(own, difference(f, f + 5)) << "frame " << f;
        }
    }
    // Puts the figure into googletest's XML report, so a slow drift towards the limit can be
    // followed while the test still passes.
    RecordProperty("worst_mean_difference", std::to_string(worst));
    std::filesystem::remove(file);
}

// The cross-fade timeline with its sound, four seconds at 25 frames a second,
// through the engine's export mode into a file of each kind the exporters
// write: each ends once with success, ffprobe describes it as asked, and its
// decoded pictures come near what the same export hands to an exporter in
// memory (each nearer its own than its neighbours where the codec allows).
TEST_F(ExportMode, TheTimelineExportsThroughEveryKindOfFile)
{
    constexpr int kFrames = 100;
    // The settings shared by all kinds of file. Each case applies its own changes afterwards and
    // may override them: the WAV case turns the pictures off again and has a size of 0 by 0.
    const auto make = [](CExportOptions::FileType fileType, LONG width, LONG height, long audioRate) {
        Kernel::CPtr<CExportConfig> config(new CExportConfig);
        config->CreateExportOptions(fileType);
        CExportOptions* options = config->GetExportOptions();
        options->Set(GO_IncludeVideo, true);
        options->Set(GO_IncludeAudio, true);
        options->Set(GO_VideoSize, SIZE { width, height });
        options->Set(GO_FrameRate, 25.0);
        options->Set(GO_AudioSamplingRate, audioRate);
        options->Set(GO_AudioChannels, 2L);
        options->Set(GO_AudioBitdepth, 16L);
        return config;
    };
    m_engine->SetEndTime(Frames(kFrames));
    // The files' exporters, not the one in memory.
    MemoryExporter::Uninstall();
    // What an exporter in memory receives at a size and pixel aspect ratio
    // (the engine fits the square-pixel timeline into pixels of another shape).
    std::map<std::tuple<LONG, LONG, double>, std::vector<std::string>> references;
    // Runs an export into memory the first time a size and aspect ratio are asked for and returns
    // the stored pictures after that, so the seven cases need just four such runs. The returned
    // reference stays good as more are added, because a std::map does not move its elements.
    const auto reference = [&](LONG width, LONG height, double aspect) -> const std::vector<std::string>& {
        // The ratio is compared exactly as a double, which works because the cases spell it with
        // the same constant expression. The sound rate is no part of the key, as only pictures are
        // kept.
        const auto key = std::make_tuple(width, height, aspect);
        auto found = references.find(key);
        if (found != references.end())
            return found->second;
        {
            // An export to a file may have gone before this one, and its notes would end the wait
            // in RunExport too early.
            std::lock_guard lock(m_lock);
            m_notes.clear();
            m_stopped = false;
        }
        // Installed just for this export and removed again below, since the memory exporter stands
        // in for the AVI exporter while it is installed.
        MemoryExporter::Install();
        m_engine->EnterExportMode();
        Kernel::CPtr<CExportConfig> memory = make(MemoryExporter::kType, width, height, 48000L);
        memory->GetExportOptions()->Set(GO_PixelAspectRatio, aspect);
        // A fatal check is not possible here: googletest's ASSERT macros return without a value,
        // and this lambda has to return one. The caller checks the number of pictures instead.
        EXPECT_TRUE(m_engine->ConfigureExport(memory.Get(), memory->GetExportOptions()));
        RunExport();
        std::vector<std::string> pictures;
        for (const auto& item : Exporter()->Video()) {
            const CBitmap* bitmap = static_cast<const CVideoFrame&>(*item.frame).GetBitmap();
            EXPECT_EQ(bitmap->GetBitsPerPixel(), 24);
            const size_t row = size_t(width) * 3;
            std::string picture;
            for (LONG y = 0; y < height; ++y) {
                const LONG from = bitmap->IsBottomUp() ? height - 1 - y : y;
                picture.append(reinterpret_cast<const char*>(bitmap->GetBits()) + size_t(from) * row, row);
            }
            pictures.push_back(std::move(picture));
        }
        m_engine->LeaveExportMode();
        // From here AVI is the AVI exporter's again.
        MemoryExporter::Uninstall();
        return references[key] = std::move(pictures);
    };

    // One row of the table below: what to export, how to set it up, what ffprobe should report and
    // how near the pictures must come.
    struct Case
    {
        const char* name;
        CExportOptions::FileType fileType;
        const char* extension;
        LONG width, height;
        long audioRate;
        // Called after the shared options and the file name are set, so what it sets is what
        // counts.
        std::function<void(CExportOptions*)> set;
        const char* format;
        // Null marks a case of sound alone: no reference is made and no picture is decoded.
        const char* videoCodec;
        const char* audioCodec;
        // The pixel aspect ratio used for the reference pictures only. A case with other than
        // square pixels must also set the same ratio in its options, or file and reference would
        // be fitted differently.
        double aspect;
        // The worst mean difference of a picture from its source; and whether
        // each is nearer its own source than the neighbouring ones, which
        // differ in blue by 3 levels only. DV comes out about as much darker
        // in blue (ffmpeg's own DV round trip of these pictures too) and the
        // MPEG encoder lets so slow and even a fade lag in its predicted
        // pictures: their order is checked from the warehouses, with pictures
        // far apart.
        double within;
        bool nearest;
    };
    // The last three values of each row are the aspect ratio, the largest mean difference allowed
    // and whether the neighbour test applies. The compressors are chosen by name.
    const Case cases[] = {
        { "AVI, MJPEG with IMA ADPCM", CExportOptions::FileType_Avi, "avi", kWidth, kHeight, 48000,
          [](CExportOptions* o) {
              o->Set(GO_VideoCompressor, CString(L"MJPEG Compressor"));
              o->Set(GO_AudioCompressor, CString(L"IMA ADPCM"));
          },
          "avi", "mjpeg", "adpcm_ima_wav", 1.0, 2.0, true },
        { "AVI, DV type 2", CExportOptions::FileType_Avi, "avi", kWidth, kHeight, 48000,
          [](CExportOptions* o) {
              o->Set(GO_VideoCompressor, CString(L"DV Video Encoder"));
              o->Set(GO_PixelAspectRatio, 59.0 / 54.0);
          },
          "avi", "dvvideo", "pcm_s16le", 59.0 / 54.0, 4.0, false },
        { "AVI, DV type 1, 16:9", CExportOptions::FileType_Avi, "avi", kWidth, kHeight, 48000,
          [](CExportOptions* o) {
              o->Set(GO_VideoCompressor, CString(L"DV Video Encoder"));
              o->Set(GO_PixelAspectRatio, 118.0 / 81.0);
              o->Set(GO_Type1DV, true);
          },
          "avi", "dvvideo", "pcm_s16le", 118.0 / 81.0, 4.0, false },
        { "MPEG, DVD", CExportOptions::FileType_Mpeg, "mpg", kWidth, kHeight, 48000,
          [](CExportOptions* o) {
              o->Set(GO_MpgVideoType, 4L);
              o->Set(GO_VideoStandard, 0L);
              o->Set(GO_MpgAudioType, 1L);
          },
          "mpeg", "mpeg2video", "mp2", 1.0, 10.0, false },
        { "MPEG, VCD", CExportOptions::FileType_Mpeg, "mpg", 352, 288, 44100,
          [](CExportOptions* o) {
              o->Set(GO_MpgVideoType, 2L);
              o->Set(GO_VideoStandard, 0L);
              o->Set(GO_MpgAudioType, 1L);
          },
          "mpeg", "mpeg1video", "mp2", 1.0, 10.0, false },
        { "QuickTime, JPEG with twos", CExportOptions::FileType_QuickTime, "mov", kWidth, kHeight, 48000,
          [](CExportOptions* o) {
              o->Set(GO_VideoCompressor, CString(L"jpeg"));
              o->Set(GO_AudioCompressor, CString(L""));
              o->Set(GO_Streaming, 1L);
          },
          "mov", "mjpeg", "pcm_s16be", 1.0, 2.0, true },
        { "WAV through IMA ADPCM", CExportOptions::FileType_Wav, "wav", 0, 0, 48000,
          [](CExportOptions* o) {
              o->Set(GO_IncludeVideo, false);
              o->Set(GO_AudioCompressor, CString(L"IMA ADPCM"));
          },
          "wav", nullptr, "adpcm_ima_wav", 1.0, 0.0, false },
    };
    // Compares up to the shorter length and divides by the length of the first, taken as at least
    // 1, so empty input gives 0 and not a division by zero.
    const auto difference = [](const std::string& a, const std::string& b) {
        double sum = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            sum += std::abs(int(BYTE(a[i])) - int(BYTE(b[i])));
        return sum / double(std::max<size_t>(a.size(), 1));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A named empty vector gives both branches of the choice below an object that lives on, so
        // the reference binds to it without a copy.
        static const std::vector<std::string> none;
        const std::vector<std::string>& pictures = c.videoCodec ? reference(c.width, c.height, c.aspect) : none;
        // Guards the indexing of pictures further down, and stops the test when the reference
        // export fell short.
        ASSERT_EQ(pictures.size(), c.videoCodec ? size_t(kFrames) : 0u);
        const std::filesystem::path file = std::filesystem::temp_directory_path()
            / ("vn-export-road-" + std::to_string(::getpid()) + "." + c.extension);
        std::filesystem::remove(file);
        {
            // Has to come after the reference is fetched, because that may have run an export and
            // left its own notes behind.
            std::lock_guard lock(m_lock);
            m_notes.clear();
            m_stopped = false;
        }
        m_engine->EnterExportMode();
        Kernel::CPtr<CExportConfig> config = make(c.fileType, c.width, c.height, c.audioRate);
        CExportOptions* options = config->GetExportOptions();
        options->Set(GO_FileName, CString(file.wstring().c_str()));
        // Applied last, so that a case can override the shared options, yet before ConfigureExport
        // reads them.
        c.set(options);
        ASSERT_TRUE(m_engine->ConfigureExport(config.Get(), options));
        RunExport();
        EXPECT_EQ(Parameters(Notify_ExportDone), std::vector<LONGLONG> { 0 });
        EXPECT_EQ(Count(Notify_StreamsEnded), 1u);
        m_engine->LeaveExportMode();

        const std::string name = "'" + file.string() + "'";
        const std::string probe = Output("ffprobe -v error -show_entries format=format_name:stream=codec_name,width,"
                                         "height,sample_rate,channels -of default=nw=1 " + name);
        std::vector<std::string> wants { std::string("format_name=") + c.format,
                                         std::string("codec_name=") + c.audioCodec,
                                         "sample_rate=" + std::to_string(c.audioRate), "channels=2" };
        if (c.videoCodec)
            wants.insert(wants.end(), { std::string("codec_name=") + c.videoCodec, "width=" + std::to_string(c.width),
                                        "height=" + std::to_string(c.height) });
        for (const std::string& want : wants)
            EXPECT_NE(probe.find(want), std::string::npos) << want << "\n" << probe;
        // Sound alone ends here, once ffprobe has confirmed format, codec, rate and channels.
        if (!c.videoCodec) {
            std::filesystem::remove(file);
            continue;
        }
        const std::string decoded
            = Output("ffmpeg -v error -i " + name + " -map 0:v -f rawvideo -pix_fmt bgr24 -");
        const size_t bytes = size_t(c.width) * size_t(c.height) * 3;
        EXPECT_EQ(decoded.size(), bytes * kFrames);
        double worst = 0;
        // The length check above is not fatal, so the loop takes only pictures that are there in
        // full: the frame's last byte, at (f + 1) * bytes, must lie within the decoded data.
        for (int f = 0; f < kFrames && (f + 1) * bytes <= decoded.size(); ++f) {
            const std::string ours = decoded.substr(f * bytes, bytes);
            const double own = difference(ours, pictures[size_t(f)]);
            worst = std::max(worst, own);
            EXPECT_LT(own, c.within) << "frame " << f;
            // For the other codecs the limit on the difference is the only check of the picture.
            if (!c.nearest)
                continue;
            // Equal pictures side by side (the timeline holds some) are no test.
            if (f > 0 && pictures[size_t(f - 1)] != pictures[size_t(f)]) {
                EXPECT_LT(own, difference(ours, pictures[size_t(f - 1)])) << "frame " << f;
            }
            // The last frame has no follower, just as the first has no forerunner, so those two
            // are tested on one side only.
            if (f + 1 < kFrames && pictures[size_t(f + 1)] != pictures[size_t(f)]) {
                EXPECT_LT(own, difference(ours, pictures[size_t(f + 1)])) << "frame " << f;
            }
        }
        // The case's name is part of the key, so the figures of the different kinds stand side by
        // side in the report.
        RecordProperty(std::string(c.name) + " worst mean difference", std::to_string(worst));
        std::filesystem::remove(file);
    }
}

} // namespace ExportModeTests
