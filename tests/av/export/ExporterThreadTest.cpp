// The exporter base: the stream descriptions an option set gives (and the
// defaults of what it lacks), and an exporter on its own thread, which runs
// its export once, reports the result once and keeps its thread until the
// export is stopped.
#include "export/ExportConfig.h"
#include "export/ExportObserver.h"
#include "export/Exporter.h"
#include "export/options/GraphOptionIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace QuarnAV;

namespace {

// Runs an exporter whose export returns a fixed result, and checks it from the test's thread. The
// option test reads the stream descriptions without starting an export. The thread test starts one
// with Pause, polls the observer's count until the report has come, then calls Stop and waits for
// the threads to end. Counts and results cross between threads, so they are atomic.
struct Observer : CExportObserver
{
    std::atomic<int> done { 0 };
    std::atomic<long> result { 1 };
    void OnExportDone(long r) override
    {
        // Stored before the count goes up, so a test that has seen the count reach 1 reads the
        // reported value and not the initial 1.
        result = r;
        ++done;
    }
};

class ThreadExporter : public CExporter
{
public:
    explicit ThreadExporter(long result) : CExporter(Kind::OwnThread), m_result(result) {}
    std::atomic<int> exports { 0 };
    std::atomic<int> aborts { 0 };

protected:
    long Export() override
    {
        ++exports;
        return m_result;
    }
    void OnAbort() override { ++aborts; }

private:
    long m_result;
};

bool WaitFor(const std::atomic<int>& value, int want)
{
    // Up to 500 rounds of 10 ms, so five seconds or a little more. The count is read once more
    // afterwards, so a report during the last sleep still counts.
    for (int i = 0; i < 500 && value.load() < want; ++i)
        ::Sleep(10);
    return value.load() >= want;
}

TEST(ExporterBase, StreamDescriptionsFromTheOptionsWithDefaultsForWhatIsMissing)
{
    Kernel::CPtr<ThreadExporter> exporter = new ThreadExporter(S_OK);
    EXPECT_FALSE(exporter->HasVideo());
    EXPECT_FALSE(exporter->HasAudio());
    EXPECT_EQ(exporter->GetBitRate(), -1);

    CExportConfig config;
    config.CreateExportOptions(CExportOptions::FileType_Wav);
    CExportOptions* options = config.GetExportOptions();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(exporter->SetOptions(options));
    const CVideoStreamInfo& video = exporter->GetVideoStreamInfo();
    EXPECT_EQ(video.GetDIBFormat().GetWidth(), 320);
    EXPECT_EQ(video.GetDIBFormat().GetHeight(), 240);
    EXPECT_EQ(video.GetDIBFormat().GetPixelFormat(), PixelFormat(1));
    EXPECT_EQ(video.GetFrameRate(), 25.0);
    const CPCMFormat& pcm = exporter->GetAudioStreamInfo().GetPCMFormat();
    EXPECT_EQ(pcm, CPCMFormat(44100, 16, 2));

    options->Set(GO_AudioSamplingRate, 48000L);
    options->Set(GO_AudioChannels, 1L);
    options->Set(GO_VideoSize, SIZE { 720, 576 });
    options->Set(GO_IncludeAudio, true);
    ASSERT_TRUE(exporter->SetOptions(options));
    EXPECT_EQ(exporter->GetAudioStreamInfo().GetPCMFormat(), CPCMFormat(48000, 16, 1));
    EXPECT_EQ(exporter->GetVideoStreamInfo().GetDIBFormat().GetWidth(), 720);
    EXPECT_TRUE(exporter->HasAudio());
}

TEST(ExporterBase, AnExportOnItsOwnThreadReportsOnceAndEndsWhenStopped)
{
    for (const long result : { long(S_OK), long(E_ABORT), long(0x80040005) }) {
        SCOPED_TRACE(result);
        // Declared before the exporter, which gets only its address, so it is destroyed after the
        // exporter pointer has let go.
        Observer observer;
        Kernel::CPtr<ThreadExporter> exporter = new ThreadExporter(result);
        exporter->SetObserver(&observer);
        ASSERT_TRUE(exporter->Pause());
        ASSERT_TRUE(WaitFor(observer.done, 1));
        EXPECT_EQ(observer.result.load(), result);
        // The thread keeps the result until the export is stopped.
        ::Sleep(30);
        EXPECT_EQ(exporter->exports.load(), 1);
        EXPECT_EQ(exporter->aborts.load(), 0);
        exporter->Stop();
        EXPECT_EQ(exporter->aborts.load(), 1);
        // Stopping calls the abort hook once but must not bring a second report.
        EXPECT_EQ(observer.done.load(), 1);
        EXPECT_TRUE(exporter->WaitForThreadsEnded(30000));
    }
}

} // namespace
