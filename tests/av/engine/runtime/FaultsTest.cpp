// The engine when parts of it misbehave: a child that does not report a state
// change in time, and a service whose thread will not end at exit.
#include "TestExporter.h"

#include "engine/RenderEngine.h"

#include "caches/posters/PosterServer.h"
#include "caches/WaveformServer.h"
#include "engine/module/MessageSink.h"
#include "export/AVExport.h"
#include "export/ExportConfig.h"

#include <gtest/gtest.h>
#include <vnsound.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using namespace QuarnAV;

namespace FaultsTests {

constexpr auto kPatience = std::chrono::seconds(60);

class SinkRecorder : public CMessageSink
{
public:
    void ShowMessage(const CString& text, UINT) override
    {
        std::lock_guard lock(m_lock);
        m_texts.push_back(text);
    }
    bool Saw(const wchar_t* part)
    {
        std::lock_guard lock(m_lock);
        for (const CString& text : m_texts)
            if (text.Find(part) != -1)
                return true;
        return false;
    }

private:
    std::mutex m_lock;
    std::vector<CString> m_texts;
};

template <typename Condition>
bool Eventually(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A poster service whose thread ignores the request to end until let go.
class HangingPoster : public CPosterServer
{
public:
    HangingPoster(CRenderEngine* engine, std::atomic<bool>* freed)
        : CPosterServer(engine), m_freed(freed), m_letGo(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
    }
    ~HangingPoster() override
    {
        GetThread().WaitUntilFinished(INFINITE);
        ::CloseHandle(m_letGo);
        *m_freed = true;
    }
    void LetGo() { ::SetEvent(m_letGo); }

protected:
    void Serve(HANDLE) override { ::WaitForSingleObject(m_letGo, INFINITE); }

private:
    std::atomic<bool>* m_freed;
    HANDLE m_letGo;
};

TEST(EngineFaults, AServiceThatHangsAtExitIsReportedAndFreedOnlyOnceItEnds)
{
    setenv("VN_MEDIA_DEVICES", "synthetic", 1);
    auto sink = std::make_shared<SinkRecorder>();
    auto previous = SetMessageSink(sink);
    std::atomic<bool> freed { false };
    Kernel::CPtr<CRenderEngine> engine(new CRenderEngine);
    Kernel::CPtr<HangingPoster> poster(new HangingPoster(engine.Get(), &freed));
    engine->SetServers(poster.Get(), new CWaveformServer(engine.Get()));
    engine->SetServerWait(100);
    ASSERT_TRUE(engine->Init(false));
    ASSERT_TRUE(Eventually([&] { return poster->GetThread().IsExecuting() != FALSE; }));

    // Exit ends although the service does not.
    EXPECT_TRUE(engine->Exit(30000));
    EXPECT_FALSE(engine->IsThreadRunning());
    EXPECT_TRUE(sink->Saw(L"poster service did not end in time"));
    EXPECT_FALSE(sink->Saw(L"waveform"));
    EXPECT_EQ(engine->GetPosterServer(), nullptr);
    engine = nullptr;
    HangingPoster* running = poster.Get();
    poster = nullptr;
    // Still running, so still there; freed once its thread has ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(freed.load());
    running->LetGo();
    EXPECT_TRUE(Eventually([&] { return freed.load(); }));
    SetMessageSink(previous);
}

// An exporter whose pumps do not start, so it never reports pause, until let go.
class StuckExporter : public ExportTest::MemoryExporter
{
public:
    static CExporter* Make() { return new StuckExporter; }
    void LetGo()
    {
        m_stuck = false;
        ExportTest::MemoryExporter::StopToPause();
    }

protected:
    bool StopToPause() override { return m_stuck ? true : ExportTest::MemoryExporter::StopToPause(); }

private:
    std::atomic<bool> m_stuck { true };
};

TEST(EngineFaults, AFailedStateChangeLetsTheSameRequestTryAgain)
{
    setenv("VN_MEDIA_DEVICES", "synthetic", 1);
    VnSoundUseSteppedClock(TRUE);
    std::mutex lock;
    std::vector<PlayState> reached;
    auto observe = [](CPlayable*, NotifyMsg msg, LONGLONG parameter, DWORD_PTR cookie) {
        auto* pair = reinterpret_cast<std::pair<std::mutex*, std::vector<PlayState>*>*>(cookie);
        if (msg != Notify_StateReached)
            return;
        std::lock_guard guard(*pair->first);
        pair->second->push_back(PlayState(parameter));
    };
    std::pair<std::mutex*, std::vector<PlayState>*> cookie { &lock, &reached };
    auto count = [&](PlayState state) {
        std::lock_guard guard(lock);
        return std::count(reached.begin(), reached.end(), state);
    };

    Kernel::CPtr<CRenderEngine> engine(new CRenderEngine);
    engine->AddObserver(observe, reinterpret_cast<DWORD_PTR>(&cookie));
    ASSERT_TRUE(engine->Init(true));
    const ExporterMaker previous = RegisterExporter(ExportTest::MemoryExporter::kType, &StuckExporter::Make);
    CExportConfig config;
    config.CreateExportOptions(ExportTest::MemoryExporter::kType);
    config.GetExportOptions()->Set(GO_IncludeVideo, true);
    engine->EnterExportMode();
    ASSERT_TRUE(engine->ConfigureExport(&config, config.GetExportOptions()));
    RegisterExporter(ExportTest::MemoryExporter::kType, previous);
    auto* exporter = dynamic_cast<StuckExporter*>(engine->GetExport()->GetExporter());
    ASSERT_NE(exporter, nullptr);

    // The exporter does not report within the engine's wait: no pause is announced.
    engine->Pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(CRenderEngine::StateWait + 1500));
    EXPECT_EQ(count(PlayState_Pause), 0);
    // Once it reports, asking again is not taken for a request already met.
    exporter->LetGo();
    engine->Pause();
    EXPECT_TRUE(Eventually([&] { return count(PlayState_Pause) == 1; }));

    engine->Stop();
    EXPECT_TRUE(Eventually([&] { return count(PlayState_Stop) == 1; }));
    engine->LeaveExportMode();
    ASSERT_TRUE(engine->Exit(30000));
    engine->RemoveObserver(observe, reinterpret_cast<DWORD_PTR>(&cookie));
    VnSoundUseSteppedClock(FALSE);
}

} // namespace FaultsTests
