// The synthetic microphone through the toolkit: its input lines as the
// capture set's input source, its format set with the buffers it is asked
// for, and a recording through the capture callback into a WAV file whose
// samples are exactly the recorded line's sine.
#include "ExportTestSupport.h"
#include "TestCaptureGraphs.h"
#include "AVPreview/NotifyWindows.h"
#include "Cmd/warehouses/DXWarehouse.h"
#include "engine/devices/DXAllocatorProperties.h"
#include "export/capture/CaptureRendererCallback.h"
#include "export/capture/DXStreamConfigVisitor.h"
#include "export/exporters/WavExporter.h"
#include "export/graph/DXCreateCaptureFilter.h"
#include "export/graph/DXFilterGraph.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include <gtest/gtest.h>
#include <atlbase.h>
#include <dshow.h>
#include <mmreg.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::DX;

namespace SyntheticMicrophoneTests {

using SoundGraph = CaptureTest::TestCaptureGraph<CWavCaptureOptions>;

// The test wires the microphone to a renderer whose callback fills a warehouse, and a WAV writer
// empties that warehouse into the file. The decoded file is then compared with the sine computed
// by formula. Where in the sine the recording began is not known beforehand, so the start is
// searched for first and every later sample is judged from it.
TEST(SyntheticMicrophone, RecordsTheChosenLineSampleForSampleIntoAWavFile)
{
    namespace fs = std::filesystem;
    exporttest::ScopedEnvironment env;
    env.Set("VN_MEDIA_CAPTURE_DEVICES", "synthetic");
    exporttest::EnsureCom();
    InstallNotifyWindows();
    // The process id keeps test processes running side by side off each other's file, and the
    // removal clears one left by an earlier process with the same id.
    const fs::path target = fs::temp_directory_path() / ("vn-microphone-" + std::to_string(::GetCurrentProcessId()) + ".wav");
    fs::remove(target);

    CDXFilterGraphNotifyHandler handler;
    Kernel::CPtr<SoundGraph> graph(new SoundGraph(&handler));
    ASSERT_EQ(graph->Init(L"sound"), S_OK);
    ASSERT_EQ(graph->BuildGraph(), S_OK);
    Kernel::CPtr<CDXCreateAudioCaptureFilter> microphone(new CDXCreateAudioCaptureFilter(L"Synthetic Microphone"));
    ASSERT_EQ(microphone->Create(), S_OK);
    ASSERT_EQ(graph->AddToGraph(microphone), S_OK);
    CGraphOptions* options = graph->GetOptions();

    CStringList lines;
    ASSERT_EQ(options->GetList(GO_AudioInputSource, lines), S_OK);
    ASSERT_EQ(lines.GetCount(), 3);
    CString line;
    ASSERT_EQ(options->Get(GO_AudioInputSource, line), S_OK);
    EXPECT_EQ(std::wstring(line), L"Microphone");
    double level = 0;
    ASSERT_EQ(options->Get(GO_MixLevel, level), S_OK);
    EXPECT_EQ(level, 1.0);
    // The line is changed before the format is set and the pins are connected. The sine expected
    // at the end is this line's, so a Set that returned S_OK but did not change the sound would
    // show up in the samples.
    ASSERT_EQ(options->Set(GO_AudioInputSource, L"LINE IN"), S_OK);
    options->Get(GO_AudioInputSource, line);
    EXPECT_EQ(std::wstring(line), L"LINE IN");

    // 48 kHz stereo with the buffers the format asks for.
    CComPtr<IPin> pin;
    ASSERT_TRUE(SUCCEEDED(microphone->GetOutputPin(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, &pin)));
    CComPtr<IAMStreamConfig> config;
    pin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config));
    // Two channels of 16 bits at 48000 Hz, the same form as the WAVEFORMATEX further down. The
    // check wants exactly 2, which SUCCEEDED would not tell from other success codes.
    ASSERT_EQ(CDXSetAudioFormat::StaticSet(config, 2, 16, 48000), 2);

    Kernel::CPtr<CDXCreateMinerRendererFilter> renderer(new CDXCreateMinerRendererFilter);
    CDXFilter rendererFilter;
    renderer->GetFilter(rendererFilter);
    CComPtr<IMinerRenderer> miner;
    rendererFilter->QueryInterface(IID_IMinerRenderer, reinterpret_cast<void**>(&miner));
    miner->ConfigureForCapture();
    auto* callback = new CCaptureRendererCallback;
    // This is the test's own reference. It keeps the callback usable through the raw pointer until
    // the release at the end, after the miner has been told to drop it.
    callback->NonDelegatingAddRef();
    Kernel::CPtr<CDXWarehouse> warehouse(new CDXWarehouse);
    warehouse->SetCapacity(100);
    warehouse->Pause();
    callback->SetWarehouse(warehouse);
    miner->SetCallback(callback);
    ASSERT_EQ(graph->Connect(microphone, renderer.Get(), &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio), S_OK);
    ASSERT_TRUE(callback->AttachRenderer(miner));
    miner->NotifyMinerReady(true);

    // The derived fields have to agree with the rest: 2 channels of 16 bits make a block of 4
    // bytes, and 48000 blocks a second make 192000 bytes.
    WAVEFORMATEX wave { WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0 };
    const DX::CDXAllocatorProperties asked(wave, 50);
    CComPtr<IAMBufferNegotiation> negotiation;
    pin->QueryInterface(IID_IAMBufferNegotiation, reinterpret_cast<void**>(&negotiation));
    ALLOCATOR_PROPERTIES agreed {};
    // Asked only after Connect, since a pin's allocator is settled while it is being connected.
    ASSERT_EQ(negotiation->GetAllocatorProperties(&agreed), S_OK);
    EXPECT_EQ(agreed.cBuffers, asked.cBuffers);
    EXPECT_EQ(agreed.cbBuffer, asked.cbBuffer);

    CDXMediaType soundType;
    long bufferSize = 0;
    callback->GetMediaType(soundType, &bufferSize);
    Kernel::CPtr<CExportOptions> fileOptions(new CWavCaptureOptions);
    fileOptions->Set(GO_FileName, CString(target.wstring().c_str()));
    fileOptions->Set(GO_IncludeAudio, true);
    exporttest::DoneObserver observer;
    Kernel::CPtr<DX::CWavExporter> writer(new DX::CWavExporter);
    writer->SetupFromWarehouses(fileOptions.Get(), warehouse.Get(), soundType, bufferSize);
    writer->SetObserver(&observer);
    // The writer is set up and paused before the graph runs and before recording is enabled, so
    // there is already a reader when the first sound reaches the warehouse.
    ASSERT_TRUE(writer->Pause());

    ASSERT_TRUE(SUCCEEDED(graph->SetState(QuarnGraphState_Running)));
    // The graph runs for a while before recording is enabled, so the first recorded sample need
    // not be sample 0 of the sine.
    Sleep(120);
    callback->Enable(true, true);
    Sleep(500);
    // Recording ends while the graph is still running, and the writer's result is awaited before
    // writer and graph are stopped. The file must therefore be finished by the end of the
    // recording, not by Stop.
    callback->Enable(false, false);
    ASSERT_TRUE(observer.WaitDone());
    EXPECT_EQ(observer.result.load(), S_OK);
    writer->Stop();
    graph->SetState(QuarnGraphState_Stopped);

    const std::string bytes =
        exporttest::RunProgram({ "ffmpeg", "-v", "error", "-i", target.string(), "-f", "s16le", "-" });
    const size_t frames = bytes.size() / 4;
    // At least two buffers are required, so that an empty or very short recording cannot pass.
    ASSERT_GE(frames, size_t(asked.cbBuffer / 4) * 2);
    std::vector<int16_t> samples(frames * 2);
    std::memcpy(samples.data(), bytes.data(), frames * 4);
    // The expected value of frame k at half of full scale: frame 0 gives 0, and frame 1 gives 0.5
    // * sin(0.0864) * 32767 = 1413.7, rounded to 1414.
    auto expected = [](LONGLONG k) {
        return int16_t(std::lround(0.5 * std::sin(2.0 * 3.14159265358979323846 * 660.0 * double(k) / 48000.0) * 32767.0));
    };
    // The recording began at a buffer's start: find which, then every sample
    // of both channels is the line's sine from there.
    const LONGLONG perBuffer = asked.cbBuffer / 4;
    // Stays at -1 when no buffer start fits. The sine repeats every 800 frames (11 cycles), so the
    // first match may lie before the true start, but it predicts the same samples.
    LONGLONG origin = -1;
    for (LONGLONG b = 0; b < 2000 && origin < 0; ++b) {
        bool same = true;
        for (LONGLONG i = 0; i < 64 && same; ++i)
            same = samples[size_t(i) * 2] == expected(b * perBuffer + i);
        if (same)
            origin = b * perBuffer;
    }
    ASSERT_GE(origin, 0);
    size_t wrong = 0;
    // One origin serves the whole recording, so a gap that shifts the sine is counted here. The
    // search looked at the left channel only; the right one is checked by comparing it with the
    // left.
    for (size_t i = 0; i < frames; ++i)
        wrong += samples[i * 2] != expected(origin + LONGLONG(i)) || samples[i * 2 + 1] != samples[i * 2];
    EXPECT_EQ(wrong, 0u);

    // The miner lets go of the callback before the test gives up its own reference.
    miner->SetCallback(nullptr);
    warehouse->Stop();
    graph->Terminate();
    callback->NonDelegatingRelease();
    fs::remove(target);
}

} // namespace SyntheticMicrophoneTests
