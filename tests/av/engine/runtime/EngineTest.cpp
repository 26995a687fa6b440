// The render engine's thread: merged requests, state changes through pause,
// seeks, rates and the playback-to-timeline map, recorders, formats and exit.
#include "engine/RenderEngine.h"

#include "pipeline/AudioManufactureThread.h"
#include "pipeline/VideoManufactureThread.h"
#include "Cmd/core/DataCache.h"
#include "Cmd/warehouses/AudioWarehouse.h"
#include "engine/clock/Clock.h"
#include "engine/frames/AudioFrame.h"
#include "engine/module/MessageSink.h"
#include "records/Rec/AV/Audio/RecTree.h"
#include "records/Rec/AV/Video/RecTree.h"
#include "records/Rec/RecList.h"
#include "TestExporter.h"
#include "export/ExportConfig.h"

#include <gtest/gtest.h>
#include <vnsound.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using namespace QuarnAV;

namespace EngineTests {

// Waits are bounded only so that a fault ends the test instead of hanging it.
constexpr auto kPatience = std::chrono::seconds(30);

CTPos Frames(LONGLONG count)
{
    // A count of frames at 25 per second, the rate SetUp gives the engine, so Frames(25) is one
    // second.
    CTPos position(count);
    position.SetToStandardRate(25.0);
    return position;
}

// Keeps the messages that would be shown to the user. The lock lets a message arrive on another
// thread while the test reads, and Texts hands out a copy for the same reason.
class SinkRecorder : public CMessageSink
{
public:
    void ShowMessage(const CString& text, UINT) override
    {
        std::lock_guard lock(m_lock);
        m_texts.push_back(text);
    }
    std::vector<CString> Texts()
    {
        std::lock_guard lock(m_lock);
        return m_texts;
    }

private:
    std::mutex m_lock;
    std::vector<CString> m_texts;
};

// Runs a real render engine on synthetic devices and records its notifications. Tests wait on
// m_changed for a notification, or hold the engine thread inside a seek to let requests pile up;
// m_lock guards the notes and both hold flags.
class Engine : public ::testing::Test
{
protected:
    struct Note
    {
        NotifyMsg msg;
        LONGLONG parameter;
    };

    void SetUp() override
    {
        setenv("VN_MEDIA_DEVICES", "synthetic", 1);
        VnSoundUseSteppedClock(TRUE);
        m_engine = new CRenderEngine;
        // Added before Init, so that nothing the engine notifies while starting is missed.
        m_engine->AddObserver(&Engine::Observe, reinterpret_cast<DWORD_PTR>(this));
        ASSERT_TRUE(m_engine->Init(true));
        CVideoStreamInfo video;
        video.SetDIBFormat(CDIBFormat(CSize(64, 48)));
        video.SetFrameRate(25.0);
        CAudioStreamInfo audio;
        audio.GetPCMFormat() = CPCMFormat(44100, 16, 2);
        // Sets the 25 frames per second that Frames assumes, and causes the one
        // Notify_FormatsChanged that the refused-format test still finds.
        ASSERT_TRUE(m_engine->SetFormats(&audio, &video));
    }
    void TearDown() override
    {
        // Lets go an engine thread that a failed test left held in Observe; otherwise Exit would
        // wait for it in vain.
        Release();
        ASSERT_TRUE(m_engine->Exit(30000));
        EXPECT_FALSE(m_engine->IsThreadRunning());
        // The thread has ended by now, so no notification can still be using the fixture.
        m_engine->RemoveObserver(&Engine::Observe, reinterpret_cast<DWORD_PTR>(this));
        m_engine = nullptr;
        VnSoundUseSteppedClock(FALSE);
        // With the engine gone, no seek record may be left, whether it was carried out, replaced
        // or still queued.
        EXPECT_EQ(SEEKSTRUCT::GetLiveCount(), 0);
    }

    static void Observe(CPlayable*, NotifyMsg msg, LONGLONG parameter, DWORD_PTR cookie)
    {
        auto* self = reinterpret_cast<Engine*>(cookie);
        std::unique_lock lock(self->m_lock);
        self->m_notes.push_back({ msg, parameter });
        self->m_changed.notify_all();
        // Holds the engine thread inside its first seek while the test queues more.
        if (msg == Notify_SeekBegins && self->m_holdSeek) {
            // Cleared before waiting, so only one seek is held and later ones run straight
            // through.
            self->m_holdSeek = false;
            self->m_held = true;
            self->m_changed.notify_all();
            // The wait gives up m_lock, so the test can read the notes and queue requests while
            // the engine thread stands here. It goes on once Release clears m_held.
            self->m_changed.wait(lock, [self] { return !self->m_held; });
        }
    }
    // Waits for the count of notifications of that kind (and parameter, when given).
    bool WaitFor(NotifyMsg msg, size_t count, LONGLONG parameter = -1)
    {
        std::unique_lock lock(m_lock);
        // Counts the notes recorded so far, not just new ones, so a notification that came before
        // the call is not missed.
        return m_changed.wait_for(lock, kPatience, [&] { return Count(msg, parameter) >= count; });
    }
    // Takes no lock itself, because WaitFor calls it with m_lock held and a std::mutex cannot be
    // locked twice by one thread. A negative parameter matches any.
    size_t Count(NotifyMsg msg, LONGLONG parameter = -1)
    {
        size_t n = 0;
        for (const Note& note : m_notes)
            n += note.msg == msg && (parameter < 0 || note.parameter == parameter);
        return n;
    }
    std::vector<LONGLONG> Parameters(NotifyMsg msg)
    {
        std::lock_guard lock(m_lock);
        std::vector<LONGLONG> values;
        for (const Note& note : m_notes)
            if (note.msg == msg)
                values.push_back(note.parameter);
        return values;
    }
    void Release()
    {
        std::lock_guard lock(m_lock);
        // Does no harm when nothing is held, so TearDown can call it every time.
        m_held = false;
        m_changed.notify_all();
    }
    bool WaitHeld()
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, kPatience, [&] { return m_held; });
    }
    // Polls for values the engine changes without a notification, such as the play rate or the
    // thread's tree.
    template <typename Condition>
    static bool Eventually(Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    Kernel::CPtr<CRenderEngine> m_engine;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Note> m_notes;
    bool m_holdSeek { false };
    bool m_held { false };
};

TEST_F(Engine, PlayFromStopPassesThroughPauseAndNotifiesOnceARepeatIsIgnored)
{
    m_engine->Play();
    ASSERT_TRUE(WaitFor(Notify_StateReached, 1));
    // The pause on the way from stop to play is not notified; only the state asked for is.
    EXPECT_EQ(Parameters(Notify_StateReached), std::vector<LONGLONG>({ PlayState_Play }));
    EXPECT_TRUE(m_engine->IsPlay());
    EXPECT_TRUE(m_engine->GetClock()->IsPlay());
    EXPECT_TRUE(m_engine->GetAudioThread()->IsPlay());

    m_engine->Pause();
    ASSERT_TRUE(WaitFor(Notify_StateReached, 1, PlayState_Pause));
    // The repeat is ignored; the seek after it is held on the engine thread
    // while a burst of requests queues up, of which the last wins.
    {
        std::lock_guard lock(m_lock);
        m_holdSeek = true;
    }
    m_engine->Pause();
    // The seek comes after the repeated Pause, so once it is held the repeat has been dealt with,
    // and the list below shows that it notified nothing.
    m_engine->Seek(Frames(1));
    ASSERT_TRUE(WaitHeld());
    EXPECT_EQ(Parameters(Notify_StateReached), std::vector<LONGLONG>({ PlayState_Play, PlayState_Pause }));
    // The engine thread is held, so these three requests meet in the queue. Only Stop is carried
    // out and notified; no second Play or Pause appears.
    m_engine->Play();
    m_engine->Pause();
    m_engine->Stop();
    Release();
    ASSERT_TRUE(WaitFor(Notify_StateReached, 1, PlayState_Stop));
    EXPECT_EQ(Parameters(Notify_StateReached),
              std::vector<LONGLONG>({ PlayState_Play, PlayState_Pause, PlayState_Stop }));
    EXPECT_FALSE(m_engine->GetAudioThread()->IsExecuting());
}

// Holds a first seek, queues three more and a frame step behind it, and then checks both the
// merged target and that no seek record leaks.
TEST_F(Engine, QueuedSeeksAndAFrameStepMergeIntoOneSeekFreeingTheReplacedRecords)
{
    m_engine->Pause();
    ASSERT_TRUE(WaitFor(Notify_StateReached, 1, PlayState_Pause));
    {
        std::lock_guard lock(m_lock);
        m_holdSeek = true;
    }
    m_engine->Seek(Frames(5));
    ASSERT_TRUE(WaitHeld());
    m_engine->Seek(Frames(10));
    m_engine->Seek(Frames(20));
    m_engine->Seek(Frames(30));
    m_engine->SeekFrames(2);
    // Four records are alive: the held seek to 5 and the queued ones to 10, 20 and 30. The frame
    // step adds none.
    EXPECT_EQ(SEEKSTRUCT::GetLiveCount(), 4);
    Release();
    // Handled after the merged seek, so reaching Stop means that the seek is over and its record
    // freed.
    m_engine->Stop();
    ASSERT_TRUE(WaitFor(Notify_StateReached, 1, PlayState_Stop));
    // The last queued seek wins and the step is added to it: 30 + 2 = 32. The seeks to 10 and 20
    // never begin.
    EXPECT_EQ(Parameters(Notify_SeekBegins), std::vector<LONGLONG>({ Frames(5).Ticks(), Frames(32).Ticks() }));
    EXPECT_EQ(SEEKSTRUCT::GetLiveCount(), 0);
}

// Stepping by frames has no effect during play. The Pause requested afterwards acts as a marker:
// once it is reached, a seek posted before it would have been seen.
TEST_F(Engine, SeekFramesWhilePlayingPostsNothing)
{
    m_engine->Play();
    ASSERT_TRUE(WaitFor(Notify_StateReached, 1, PlayState_Play));
    m_engine->SeekFrames(3);
    m_engine->Pause();
    ASSERT_TRUE(WaitFor(Notify_StateReached, 1, PlayState_Pause));
    EXPECT_TRUE(Parameters(Notify_SeekBegins).empty());
}

TEST_F(Engine, SeekFramePositionsAtTheOutputRate)
{
    struct Case
    {
        LONGLONG from;
        int frames;
        LONGLONG to;
    };
    // The step is counted in output frames and stops at the start: 10 + 2 gives 12, while 4 - 5
    // gives 0 and not -1.
    for (const Case& c : { Case { 0, -3, 0 }, Case { 10, 2, 12 }, Case { 10, -10, 0 }, Case { 4, -5, 0 } })
        EXPECT_EQ(m_engine->GetSeekFramePos(Frames(c.from), c.frames), Frames(c.to)) << c.from << " " << c.frames;
}

// Changes the rate twenty times during play to overfill the playback-to-timeline map, then once
// while paused, where the change has to go through a seek.
TEST_F(Engine, RateChangesWhilePlayingKeepSixteenMapEntriesAndAPausedOneReseeks)
{
    m_engine->Play();
    ASSERT_TRUE(WaitFor(Notify_StateReached, 1, PlayState_Play));
    CAudioManufactureThread* audio = m_engine->GetAudioThread();
    for (int i = 1; i <= 20; ++i) {
        // Each change waits until the next playback start has moved on, so that no two changes
        // fall on the same playback position.
        const CTPos before = audio->GetNextPlaybackStartPos();
        // The sound device plays on as the test moves its clock, which frees
        // warehouse room for the next block.
        ASSERT_TRUE(Eventually([&] {
            VnSoundStepClock(20000);
            return audio->GetNextPlaybackStartPos() != before;
        }));
        const double rate = 1.0 + i / 100.0;
        m_engine->SetPlayRate(rate);
        // The rate is taken over on the engine's side some time after the call. The exact
        // comparison works because the same double comes back.
        ASSERT_TRUE(Eventually([&] { return m_engine->GetPlayRate() == rate; }));
    }
    // Twenty changes on top of the identity entry overrun the limit, so the oldest entries are
    // dropped and the size stays at it.
    EXPECT_EQ(m_engine->GetPlaybackMapSize(), CRenderEngine::MapLimit);
    // The identity entry went first: playback 0 now maps through the earliest change kept.
    CTimeXForm first;
    m_engine->GetPlaybackToTimelineTransform(first, CTPos());
    // The rates set run from 1.01 to 1.20, so a scale above 1 shows that the identity entry is
    // gone.
    EXPECT_GT(first.GetScale(), 1.0);

    m_engine->Pause();
    ASSERT_TRUE(WaitFor(Notify_StateReached, 1, PlayState_Pause));
    // A paused engine has no running playback to attach the new rate to, so it seeks, and that
    // seek is what the test waits for.
    m_engine->SetPlayRate(0.5);
    ASSERT_TRUE(WaitFor(Notify_SeekBegins, 1));
    ASSERT_TRUE(Eventually([&] { return m_engine->GetPlayRate() == 0.5; }));
    m_engine->Stop();
    ASSERT_TRUE(WaitFor(Notify_StateReached, 1, PlayState_Stop));
    // After the seek and the stop, a single entry is left, and playback 0 maps at the new rate.
    EXPECT_EQ(m_engine->GetPlaybackMapSize(), 1u);
    m_engine->GetPlaybackToTimelineTransform(first, CTPos());
    EXPECT_EQ(first.GetScale(), 0.5);
}

TEST_F(Engine, CloseAndSeekWhilePlayingSwapsTheTimelineWithoutASeekWhilePausedItSeeks)
{
    struct Case
    {
        PlayState state;
        bool seeks;
    };
    for (const Case& c : { Case { PlayState_Play, false }, Case { PlayState_Pause, true } }) {
        {
            // Each case starts with an empty list, so the counts below do not include the previous
            // case.
            std::lock_guard lock(m_lock);
            m_notes.clear();
        }
        m_engine->SetState(c.state);
        ASSERT_TRUE(WaitFor(Notify_StateReached, 1, c.state));
        auto* video = static_cast<Rec::AV::Video::CRecTree*>(m_engine->OpenVideoRender());
        auto* audio = static_cast<Rec::AV::Audio::CRecTree*>(m_engine->OpenAudioRender());
        // References to the record lists are taken before CloseAndSeek is given the trees, so they
        // can still be compared afterwards.
        Kernel::CPtr<Rec::CRecList> videoList = video->GetRecList();
        Kernel::CPtr<Rec::CRecList> audioList = audio->GetRecList();
        m_engine->CloseAndSeek(audio, video, Frames(7), nullptr);
        ASSERT_TRUE(Eventually([&] { return m_engine->GetAudioThread()->GetPlayTree() == audioList; }));
        // Checked without waiting, which relies on the video thread getting its list no later than
        // the audio thread.
        EXPECT_EQ(m_engine->GetVideoThread()->GetPlayTree(), videoList);
        // A state request after the seek tells when the engine thread has handled it.
        const PlayState next = c.state == PlayState_Play ? PlayState_Pause : PlayState_Play;
        m_engine->SetState(next);
        ASSERT_TRUE(WaitFor(Notify_StateReached, 1, next));
        // During play the timeline is swapped with no seek begun; while paused exactly one seek
        // begins.
        EXPECT_EQ(Parameters(Notify_SeekBegins).size(), c.seeks ? 1u : 0u);
        m_engine->Stop();
        ASSERT_TRUE(WaitFor(Notify_StateReached, 1, PlayState_Stop));
    }
}

TEST_F(Engine, RefusedSoundFormatIsReportedOnceAndLeavesTheVideoFormatUnapplied)
{
    auto sink = std::make_shared<SinkRecorder>();
    auto previous = SetMessageSink(sink);
    CAudioStreamInfo audio;
    // No channels, which no device can play. The video format passed along with it is usable, so
    // only the sound can cause the refusal.
    audio.GetPCMFormat() = CPCMFormat(44100, 16, 0);
    CVideoStreamInfo video;
    video.SetDIBFormat(CDIBFormat(CSize(32, 24)));
    video.SetFrameRate(30.0);
    EXPECT_FALSE(m_engine->SetFormats(&audio, &video));
    // The earlier sink is put back before the checks, so a failing one cannot leave the recorder
    // installed.
    SetMessageSink(previous);
    ASSERT_EQ(sink->Texts().size(), 1u);
    EXPECT_NE(sink->Texts()[0].Find(L"No suitable audio device"), -1);
    // Still the rate from SetUp and not 30: a refused sound format stops the call before the video
    // part is applied.
    EXPECT_EQ(m_engine->GetOutputFrameRate(), 25.0);
    // This one came from SetUp; the refused call notifies no change.
    EXPECT_EQ(Count(Notify_FormatsChanged), 1u);
}

TEST_F(Engine, EndOfStreamIsNotifiedOnceBothStreamsEnded)
{
    // The call does not say which stream ended, so the engine can only count: the first is silent
    // and the second completes the pair.
    m_engine->NotifyEndOfStream();
    EXPECT_EQ(Count(Notify_StreamsEnded), 0u);
    m_engine->NotifyEndOfStream();
    EXPECT_EQ(Count(Notify_StreamsEnded), 1u);
    // Installed before the options are created, since they are made for the exporter's type.
    ExportTest::MemoryExporter::Install();
    CExportConfig config;
    config.CreateExportOptions(ExportTest::MemoryExporter::kType);
    // Only sound is included, so this export has one stream and a single end completes it. That
    // brings the total from 1 to 2.
    config.GetExportOptions()->Set(GO_IncludeAudio, true);
    config.GetExportOptions()->Set(GO_AudioSamplingRate, 44100L);
    m_engine->EnterExportMode();
    ASSERT_TRUE(m_engine->ConfigureExport(&config, config.GetExportOptions()));
    m_engine->NotifyEndOfStream();
    EXPECT_EQ(Count(Notify_StreamsEnded), 2u);
    m_engine->LeaveExportMode();
    // Leaving export mode brings back the video thread, which this sound-only export had no use
    // for.
    EXPECT_NE(m_engine->GetVideoThread(), nullptr);
    ExportTest::MemoryExporter::Uninstall();
}

TEST_F(Engine, TheResultCacheKeepsAtMostFiveEntries)
{
    Cmd::CDataCache* cache = m_engine->GetDataCache();
    // The sixth insert exceeds the limit of five, and trimming goes down to three quarters: 3.75,
    // cut to 3. The three oldest entries go in one sweep.
    for (DWORD key = 1; key <= 6; ++key) {
        cache->Insert(Cmd::CDataCacheItem(), key, 1);
        EXPECT_LE(cache->GetCount(), 5);
    }
    // Over the limit, the oldest go until three quarters of it remain.
    EXPECT_EQ(cache->GetCount(), 3);
}

// Exports video only, so the engine has no audio thread to ask where playback goes on. The paused
// seek and rate change must work from the video thread instead.
TEST_F(Engine, SoundlessExportTakesTheNextStartFromTheVideoThread)
{
    ExportTest::MemoryExporter::Install();
    CExportConfig config;
    config.CreateExportOptions(ExportTest::MemoryExporter::kType);
    // Sound is never switched on in the options, which is why GetAudioThread returns null below.
    config.GetExportOptions()->Set(GO_IncludeVideo, true);
    m_engine->EnterExportMode();
    ASSERT_TRUE(m_engine->ConfigureExport(&config, config.GetExportOptions()));
    ExportTest::MemoryExporter::Uninstall();
    EXPECT_EQ(m_engine->GetAudioThread(), nullptr);
    m_engine->Pause();
    ASSERT_TRUE(WaitFor(Notify_StateReached, 1, PlayState_Pause));
    m_engine->Seek(Frames(3));
    // Changing the rate needs the next playback start, so this call would fail here if the engine
    // still relied on an audio thread.
    m_engine->SetPlayRate(2.0);
    ASSERT_TRUE(Eventually([&] { return m_engine->GetPlayRate() == 2.0; }));
    m_engine->Stop();
    ASSERT_TRUE(WaitFor(Notify_StateReached, 1, PlayState_Stop));
    m_engine->LeaveExportMode();
    // The audio thread is back after the export, so normal playback can follow.
    EXPECT_NE(m_engine->GetAudioThread(), nullptr);
}

} // namespace EngineTests
