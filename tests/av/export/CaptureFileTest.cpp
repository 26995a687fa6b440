// The AVI and WAV exporters set up directly for a capture: DirectShow
// samples from warehouses of captured samples go into the file the capture
// names (no working file), and ffmpeg reads back exactly what was captured.
#include "ExportTestSupport.h"

#include "Cmd/warehouses/DXWarehouse.h"
#include "engine/dshow/DXMediaFrame.h"
#include "export/exporters/AviExporter.h"
#include "export/exporters/WavExporter.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"
#include "export/push/VideoSourceCallback.h"

#include <gtest/gtest.h>
#include <mmreg.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace QuarnAV;
namespace fs = std::filesystem;

namespace {

// A row is 64 * 3 = 192 bytes, already a multiple of four, so frames have no padding and take 64 *
// 48 * 3 = 9216 bytes. A width that needs padding would break this formula.
constexpr LONG kWidth = 64, kHeight = 48, kFrameBytes = kWidth * kHeight * 3;
// 44100 * 0.04 = 1764 sample frames of 4 bytes each, 7056 bytes in all, the same 40 ms that the
// feeder gives each sample.
constexpr LONG kAudioBytes = 1764 * 4; // 40 ms of 44.1 kHz stereo

// Two channels of 16 bits make a block of 4 bytes and 176,400 bytes a second. These match the
// s16le output asked of ffmpeg below, so the sound can be compared without conversion.
CMediaType PcmType()
{
    CMediaType type;
    type.InitMediaType();
    type.SetType(&MEDIATYPE_Audio);
    type.SetSubtype(&MEDIASUBTYPE_PCM);
    type.SetFormatType(&FORMAT_WaveFormatEx);
    auto* wave = reinterpret_cast<WAVEFORMATEX*>(type.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    *wave = WAVEFORMATEX { WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0 };
    type.SetSampleSize(4);
    return type;
}

// Feeds captured samples of the given sizes (one each 40 ms) and then the end.
class Feeder
{
public:
    // The whole pattern is computed before the thread starts and only read afterwards, which lets
    // Bytes() be used from the test's thread without a lock. The warehouse is captured by
    // reference and must outlive the feeder.
    Feeder(CDXWarehouse& warehouse, LONG bytes, int count, BYTE seed)
        : m_allocator(new ::CMemAllocator(L"capture", nullptr, &m_hr))
    {
        // A base class object starts with a count of zero; this reference is the one the
        // destructor releases.
        m_allocator->AddRef();
        // As many buffers as samples: GetBuffer never has to wait for the exporter to give one
        // back, even if it keeps them all.
        ALLOCATOR_PROPERTIES want { count, bytes, 1, 0 }, got {};
        m_allocator->SetProperties(&want, &got);
        m_allocator->Commit();
        // Byte i of sample n is seed + 3n + 7i, cut to eight bits: with seed 1, n = 2 and i = 5 it
        // is 1 + 6 + 35 = 42. Neighbouring bytes and successive samples differ, so a shifted,
        // repeated or swapped sample shows up in the comparison.
        for (int n = 0; n < count; ++n)
            for (LONG i = 0; i < bytes; ++i)
                m_bytes.push_back(BYTE(seed + n * 3 + i * 7));
        m_thread = std::thread([this, &warehouse, bytes, count] {
            for (int n = 0; n < count; ++n) {
                IMediaSample* sample = nullptr;
                m_allocator->GetBuffer(&sample, nullptr, nullptr, 0);
                BYTE* p = nullptr;
                sample->GetPointer(&p);
                std::copy_n(m_bytes.begin() + std::ptrdiff_t(n) * bytes, bytes, p);
                sample->SetActualDataLength(bytes);
                // 400,000 units of 100 ns are 40 ms: sample 3 lasts from 1,200,000 to 1,600,000.
                REFERENCE_TIME start = n * 400000LL, stop = (n + 1) * 400000LL;
                sample->SetTime(&start, &stop);
                sample->SetSyncPoint(TRUE);
                Kernel::CPtr<CDXMediaFrame> frame = new CDXMediaFrame;
                frame->SetIMediaSample(sample);
                // The reference from GetBuffer is dropped once the frame has the sample; keeping
                // it would hold the buffer out of the allocator for good.
                sample->Release();
                // One 100 ns unit is 882 ticks, so each sample covers 400,000 * 882 = 352,800,000
                // ticks and begins where the one before it ended.
                warehouse.PushWait(frame.Get(), CTRange(CTPos(start * 882), CTPos(stop * 882)), INFINITE);
            }
            // A null frame with an empty range is the end of the stream, and the exporter's cue
            // that no more samples follow.
            warehouse.PushWait(nullptr, CTRange(), INFINITE);
        });
    }
    ~Feeder()
    {
        // Joining comes first: the thread uses the allocator and m_bytes, and GetBuffer would fail
        // on a decommitted allocator. The destructor therefore waits until the end marker is in
        // the warehouse.
        m_thread.join();
        m_allocator->Decommit();
        m_allocator->Release();
    }
    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    // Declared before the allocator, whose constructor receives its address; in the other order
    // this initialiser would overwrite a result stored there.
    HRESULT m_hr { S_OK };
    ::CMemAllocator* m_allocator;
    std::vector<BYTE> m_bytes;
    std::thread m_thread;
};

TEST(CaptureFile, CapturedSamplesGoIntoTheNamedFileAsTheyCame)
{
    exporttest::EnsureCom();
    // The process id keeps test programs running at the same time apart. The directory is emptied
    // first because an id can come round again.
    const fs::path dir = fs::temp_directory_path() / ("vn-capture-" + std::to_string(::GetCurrentProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const bool avi : { true, false }) {
        SCOPED_TRACE(avi ? "AVI with sound" : "WAV");
        const fs::path target = dir / (avi ? "capture.avi" : "capture.wav");
        Kernel::CPtr<CExportOptions> options = avi ? static_cast<CExportOptions*>(new CAviExportOptions)
                                                   : static_cast<CExportOptions*>(new CWavExportOptions);
        options->Set(GO_FileName, CString(target.wstring().c_str()));
        options->Set(GO_IncludeVideo, avi);
        options->Set(GO_IncludeAudio, true);
        // Both warehouses are made in either pass, though the WAV pass feeds and reads the sound
        // alone.
        Kernel::CPtr<CDXWarehouse> pictures = new CDXWarehouse, sound = new CDXWarehouse;
        pictures->Pause();
        sound->Pause();
        CMediaType videoType, audioType = PcmType();
        ASSERT_TRUE(CVideoSourceCallback::MakeVideoType(videoType, kWidth, kHeight, true, 24, false));
        exporttest::DoneObserver observer;
        Kernel::CPtr<CExporter> exporter;
        if (avi) {
            auto* made = new DX::CAviExporter;
            made->SetupFromWarehouses(options.Get(), pictures.Get(), &videoType, kFrameBytes, sound.Get(), &audioType,
                                      kAudioBytes);
            exporter = made;
        } else {
            auto* made = new DX::CWavExporter;
            made->SetupFromWarehouses(options.Get(), sound.Get(), &audioType, kAudioBytes);
            exporter = made;
        }
        // The observer is set before the exporter starts, so a completion cannot come before
        // anyone listens for it.
        exporter->SetObserver(&observer);
        // Pause is the only start call here; the feeders begin after it and supply everything the
        // exporter waits for.
        ASSERT_TRUE(exporter->Pause());
        {
            // The feeders live in this inner block so that their threads are joined before the
            // warehouses are stopped and released. The WAV pass has no video feeder, and the
            // different seeds keep sound and pictures apart.
            std::unique_ptr<Feeder> video = avi ? std::make_unique<Feeder>(*pictures, kFrameBytes, 10, 1) : nullptr;
            Feeder audio(*sound, kAudioBytes, 10, 5);
            ASSERT_TRUE(observer.WaitDone());
            EXPECT_EQ(observer.result.load(), S_OK);
            // Stopped before ffmpeg opens the file, so that the reader does not meet a file still
            // being written.
            exporter->Stop();
            const std::string file = target.string();
            // Ten samples of 7056 bytes, 70,560 bytes in all. The comparison is exact, so one
            // lost, added or altered byte fails it.
            const std::string sent(audio.Bytes().begin(), audio.Bytes().end());
            EXPECT_TRUE(exporttest::RunProgram({ "ffmpeg", "-v", "error", "-i", file, "-map", "0:a", "-f", "s16le", "-" })
                        == sent);
            if (video) {
                std::string pictured;
                // Bottom-up rows come out from the top.
                for (int n = 0; n < 10; ++n)
                    pictured += exporttest::TopDown(
                        std::string(video->Bytes().begin() + std::ptrdiff_t(n) * kFrameBytes,
                                    video->Bytes().begin() + std::ptrdiff_t(n + 1) * kFrameBytes),
                        kWidth, kHeight);
                // bgr24 is the byte order of the frames as fed, so ffmpeg only unpacks them and
                // the 92,160 bytes must be equal.
                EXPECT_TRUE(exporttest::RunProgram({ "ffmpeg", "-v", "error", "-i", file, "-map", "0:v", "-f",
                                                     "rawvideo", "-pix_fmt", "bgr24", "-" })
                            == pictured);
            }
        }
        pictures->Stop();
        sound->Stop();
        // The directory may hold the target and nothing else; a working file left behind would
        // appear as a second name.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string> { target.filename().string() });
        // The next pass lists the same directory, so this pass's file has to go first.
        fs::remove(target);
    }
    fs::remove_all(dir);
}

// A capture whose pictures the DV Video Encoder compresses: the encoder is
// told the option set's television system and the file is DV in AVI.
TEST(CaptureFile, PicturesCompressedByTheDVEncoderMakeADVFile)
{
    exporttest::EnsureCom();
    const fs::path dir = fs::temp_directory_path() / ("vn-capture-dv-" + std::to_string(::GetCurrentProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "capture.avi";
    // 720 * 3 = 2160 bytes a row needs no padding, and a frame takes 1,244,160 bytes.
    constexpr LONG kDVWidth = 720, kDVHeight = 576, kDVFrameBytes = kDVWidth * kDVHeight * 3;
    Kernel::CPtr<CExportOptions> options = new CAviExportOptions;
    options->Set(GO_FileName, CString(target.wstring().c_str()));
    options->Set(GO_IncludeVideo, true);
    options->Set(GO_IncludeAudio, false);
    options->Set(GO_VideoCompressor, CString(L"DV Video Encoder"));
    // Standard 0 goes with the 576-line, 25/1 frames that the probe expects below.
    options->Set(GO_VideoStandard, 0L);
    Kernel::CPtr<CDXWarehouse> pictures = new CDXWarehouse;
    pictures->Pause();
    CMediaType videoType;
    ASSERT_TRUE(CVideoSourceCallback::MakeVideoType(videoType, kDVWidth, kDVHeight, true, 24, false));
    exporttest::DoneObserver observer;
    auto* made = new DX::CAviExporter;
    made->SetupFromWarehouses(options.Get(), pictures.Get(), &videoType, kDVFrameBytes, nullptr, nullptr, 0);
    Kernel::CPtr<CExporter> exporter = made;
    exporter->SetObserver(&observer);
    // Prepare makes the output's properties available for the two questions that follow. Teardown
    // then undoes it, and the export proper starts from Pause.
    ASSERT_TRUE(exporter->Prepare());
    EXPECT_TRUE(exporter->IsDVOutput());
    EXPECT_EQ(exporter->GetBitRate(), 28886480);
    exporter->Teardown();
    ASSERT_TRUE(exporter->Pause());
    {
        Feeder video(*pictures, kDVFrameBytes, 10, 1);
        ASSERT_TRUE(observer.WaitDone());
        EXPECT_EQ(observer.result.load(), S_OK);
        // The exporter is let go altogether before ffprobe reads the file, and while the feeder is
        // still in scope.
        exporttest::StopAndRelease(exporter);
    }
    pictures->Stop();
    // With -count_frames ffprobe reads the stream through, so nb_read_frames is the number of
    // pictures really found rather than a figure from a header.
    const std::string probe = exporttest::RunProgram({ "ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                                       "stream=codec_name,width,height,nb_read_frames,r_frame_rate",
                                                       "-of", "default=nw=1", target.string() });
    // DV compression loses detail, so the stream's properties are checked instead of its bytes.
    for (const std::string want : { "codec_name=dvvideo", "width=720", "height=576", "nb_read_frames=10",
                                    "r_frame_rate=25/1" })
        EXPECT_NE(probe.find(want), std::string::npos) << want << "\n" << probe;
    fs::remove_all(dir);
}

} // namespace
