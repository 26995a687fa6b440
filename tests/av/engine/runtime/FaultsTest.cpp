// The engine when parts of it misbehave: a child that does not report a state
// change in time, and a service whose thread will not end at exit.
#include "TestExporter.h"

#include "engine/RenderEngine.h"

#include "caches/posters/PosterServer.h"
#include "caches/WaveformServer.h"
#include "caches/waveforms/WaveformFileWriter.h"
#include "engine/module/NotifyWnd.h"
#include "engine/module/MessageSink.h"
#include "export/AVExport.h"
#include "export/ExportConfig.h"

#include <gtest/gtest.h>
#include <vnsound.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <list>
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


// A client window that never takes a message: each bounded send waits out
// its time and fails.
BOOL NeverTaken(HWND, UINT, WPARAM, LPARAM, UINT timeout)
{
    ::Sleep(timeout);
    return FALSE;
}

// An hour of 48 kHz stereo sound in a sparse file: long enough that the
// waveform writer is still reading it when the engine ends.
void WriteLongSilence(const std::filesystem::path& file)
{
    const uint32_t dataBytes = 3600u * 48000u * 4u;
    std::ofstream out(file, std::ios::binary);
    auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    put32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(2);
    put32(48000);
    put32(48000 * 4);
    put16(4);
    put16(16);
    out.write("data", 4);
    put32(dataBytes);
    out.close();
    std::filesystem::resize_file(file, 44u + dataBytes);
}

// The whole engine, started with its servers, ends within its limits while
// the waveform writer is part way through a file and a client window does
// not pump: the writer stops between steps, its unfinished file goes and
// nothing is reported as hung.
TEST(EngineFaults, ExitEndsWithinItsLimitsWhileTheWaveformWriterIsMidFile)
{
    setenv("VN_MEDIA_DEVICES", "synthetic", 1);
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("vn-engine-exit-" + std::to_string(::GetCurrentProcessId()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path media = folder / "long.wav";
    WriteLongSilence(media);
    CNotifyWindowServices services;
    services.sendMessageTimeout = &NeverTaken;
    SetNotifyWindowServices(services);
    auto sink = std::make_shared<SinkRecorder>();
    auto previous = SetMessageSink(sink);

    Kernel::CPtr<CRenderEngine> engine(new CRenderEngine);
    ASSERT_TRUE(engine->Init(false));
    CWaveformServer* waveforms = engine->GetWaveformServer();
    ASSERT_NE(waveforms, nullptr);
    waveforms->Initialise(CString((folder / "waveforms").wstring().c_str()), 0);
    std::list<Kernel::CPtr<CWaveform>> tiles;
    LONG id = -1;
    ASSERT_TRUE(waveforms->Order(tiles, media.wstring().c_str(), 0, 0, 512.0, 0, 300, true,
                                 reinterpret_cast<HWND>(intptr_t(0x1234)), 0, &id));
    CWaveformFileWriterProgress* progress = waveforms->GetFileWriterProgress();
    ASSERT_TRUE(Eventually([&] {
        CString path;
        int percent = 0;
        progress->GetProgress(path, percent);
        return !path.IsEmpty() && percent >= 1;
    }));
    CString path;
    int percent = 0;
    progress->GetProgress(path, percent);
    EXPECT_LT(percent, 100);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(engine->Exit(30000));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_FALSE(engine->IsThreadRunning());
    EXPECT_FALSE(sink->Saw(L"did not end"));
    engine = nullptr;
    // The writer's unfinished file went, with its temporary.
    size_t left = 0;
    for (const auto& entry : fs::directory_iterator(folder / "waveforms"))
        ++left, ADD_FAILURE() << entry.path();
    EXPECT_EQ(left, 0u);
    SetMessageSink(previous);
    SetNotifyWindowServices(CNotifyWindowServices());
    fs::remove_all(folder);
}

} // namespace FaultsTests
