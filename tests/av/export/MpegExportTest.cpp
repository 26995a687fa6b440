// The MPEG exporter: the encoders' codes from the option set, and files of
// every MPEG type in both standards (Layer II sound, or LPCM through the
// video encoder and the multiplexer) that ffprobe describes and ffmpeg
// decodes into frames each nearest its own source.
#include "ExportTestSupport.h"
#include "ReadBack.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "export/CreateExporter.h"
#include "export/ExportConfig.h"
#include "export/Exporter.h"
#include "export/exporters/MpegExporter.h"
#include "export/options/GraphOptionIds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace QuarnAV;
using QuarnAV::DX::CMpegExporter;
namespace fs = std::filesystem;

namespace {

// These are static lookups that need no exporter instance. Where a table has no entry for the
// input, the expected answer is 0, as for 24.5 frames a second and for 225,000 bits a second.
TEST(MpegCodes, FrameRatesAspectsPresetsAndAudioIndexes)
{
    EXPECT_EQ(CMpegExporter::FrameRateCode(24000.0 / 1001.0), 1);
    // 24.5 lies between two known rates and still gives 0: a rate is matched, not rounded to its
    // neighbour, unlike the display aspect further down, which takes the nearest.
    EXPECT_EQ(CMpegExporter::FrameRateCode(24.5), 0);
    EXPECT_EQ(CMpegExporter::FrameRateCode(25.0), 3);
    // The rate comes as the decimal 29.97 while the exact one is 30000/1001, about 29.97003, so
    // the match has to allow a small difference.
    EXPECT_EQ(CMpegExporter::FrameRateCode(29.97), 4);
    EXPECT_EQ(CMpegExporter::FrameRateCode(59.94), 7);

    struct Aspect
    {
        double x;
        long standard, code;
    };
    for (const Aspect a : { Aspect { 1.0, 0, 1 }, Aspect { 59.0 / 54.0, 0, 8 }, Aspect { 118.0 / 81.0, 0, 3 },
                            Aspect { 10.0 / 11.0, 2, 12 }, Aspect { 40.0 / 33.0, 2, 6 }, Aspect { 1.5, 1, 2 } }) {
        SCOPED_TRACE(a.x);
        EXPECT_EQ(CMpegExporter::PelAspectCode(a.x, a.standard), a.code);
    }
    // 576 / (720 x 59/54) is about 0.7322: nearest 0.75.
    EXPECT_EQ(CMpegExporter::DisplayAspectCode(720, 576, 59.0 / 54.0), 2);
    // 576 / (720 x 118/81) is about 0.549, nearest to 9/16 = 0.5625, hence code 3.
    EXPECT_EQ(CMpegExporter::DisplayAspectCode(720, 576, 118.0 / 81.0), 3);
    EXPECT_EQ(CMpegExporter::DisplayAspectCode(640, 640, 1.0), 1);

    // Indexed by the exporter's video type. The mapping is no identity: types 1 and 2 swap to
    // presets 2 and 1, and type 5 jumps to 7.
    const long presets[] = { 0, 2, 1, 3, 4, 7 };
    for (long type = 0; type <= 5; ++type)
        EXPECT_EQ(CMpegExporter::PresetOf(type), presets[type]);
    EXPECT_EQ(CMpegExporter::AudioBitrateIndex(2, 224000), 11);
    EXPECT_EQ(CMpegExporter::AudioBitrateIndex(1, 224000), 7);
    EXPECT_EQ(CMpegExporter::AudioBitrateIndex(2, 225000), 0);
}

class MpegExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        exporttest::EnsureCom();
        // The process id keeps test processes that run side by side out of each other's directory;
        // the removal below clears what an earlier process with the same id may have left.
        m_dir = fs::temp_directory_path() / ("vn-mpeg-export-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_target = m_dir / "movie.mpg";
        m_video = new CVideoWarehouse;
        // The whole input is queued before an exporter exists to drain it, so the capacity must
        // hold a complete case.
        m_video->SetCapacity(1000);
        m_audio = new CAudioWarehouse;
        m_audio->SetCapacity(1000);
    }
    void TearDown() override
    {
        // The exporter goes first, since Windows does not delete a file that is still open. This
        // also cleans up after an ASSERT that left the test in the middle of a case.
        exporttest::StopAndRelease(m_exporter);
        fs::remove_all(m_dir);
    }

    fs::path m_dir, m_target;
    Kernel::CPtr<CVideoWarehouse> m_video;
    Kernel::CPtr<CAudioWarehouse> m_audio;
    Kernel::CPtr<CExporter> m_exporter;
    // Declared last and so destroyed before m_exporter, which was given its address. The exporter
    // therefore has to be stopped in TearDown, not left to the destructors.
    exporttest::DoneObserver m_observer;
};

TEST_F(MpegExport, EveryTypeInBothStandardsDescribesAndDecodesAsItsSource)
{
    struct Case
    {
        const char* name;
        long type;
        // 2 makes the case run at 29.97 frames a second, 0 at 25.
        long standard;
        LONG width, height;
        long samplesPerSecond;
        // 1 is expected to come out as Layer II sound (mp2), 2 as LPCM (pcm_dvd).
        long audioType;
        const char* format;
        const char* videoCodec;
        const char* audioCodec;
    };
    const Case cases[] = {
        { "MPEG-1, PAL", 0, 0, 352, 288, 44100, 1, "mpeg", "mpeg1video", "mp2" },
        { "MPEG-1, NTSC", 0, 2, 352, 240, 48000, 1, "mpeg", "mpeg1video", "mp2" },
        { "VCD, PAL", 2, 0, 352, 288, 44100, 1, "mpeg", "mpeg1video", "mp2" },
        { "VCD, NTSC", 2, 2, 352, 240, 44100, 1, "mpeg", "mpeg1video", "mp2" },
        { "MPEG-2, PAL", 1, 0, 720, 576, 48000, 1, "mpeg", "mpeg2video", "mp2" },
        { "MPEG-2, NTSC", 1, 2, 720, 480, 48000, 1, "mpeg", "mpeg2video", "mp2" },
        { "SVCD, PAL", 3, 0, 480, 576, 44100, 1, "mpeg", "mpeg2video", "mp2" },
        { "SVCD, NTSC", 3, 2, 480, 480, 44100, 1, "mpeg", "mpeg2video", "mp2" },
        { "DVD, PAL", 4, 0, 720, 576, 48000, 1, "mpeg", "mpeg2video", "mp2" },
        { "DVD, NTSC", 4, 2, 720, 480, 48000, 1, "mpeg", "mpeg2video", "mp2" },
        { "DVD with LPCM, PAL", 4, 0, 720, 576, 48000, 2, "mpeg", "mpeg2video", "pcm_dvd" },
    };
    constexpr int kFrames = 15;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double rate = c.standard == 2 ? 29.97 : 25.0;
        // The observer is shared by all cases; without the reset WaitDone could return on the
        // previous case's completion.
        m_observer.done = 0;
        m_video->Pause();
        m_audio->Pause();
        const std::vector<std::string> pictures = exporttest::PushPictures(*m_video, kFrames, c.width, c.height, rate);
        // Fifteen frames at 25 a second last 0.6 seconds, cut into ten blocks: 2,646 samples each
        // at 44,100 Hz and 2,880 at 48,000. At 29.97 the pictures last about 0.5 seconds, so there
        // the sound runs a little longer.
        const LONG perFrame = LONG(c.samplesPerSecond * kFrames / 25 / 10);
        const std::string sound = exporttest::PushSines(*m_audio, c.samplesPerSecond, 10, perFrame);
        // A push of null marks the end of the sound, which the export needs in order to finish.
        ASSERT_TRUE(m_audio->Push(nullptr, CTRange()));

        Kernel::CPtr<CExportConfig> config = new CExportConfig;
        config->CreateExportOptions(CExportOptions::FileType_Mpeg);
        CExportOptions* options = config->GetExportOptions();
        ASSERT_NE(options, nullptr);
        options->Set(GO_FileName, CString(m_target.wstring().c_str()));
        options->Set(GO_IncludeVideo, true);
        options->Set(GO_IncludeAudio, true);
        options->Set(GO_MpgVideoType, c.type);
        options->Set(GO_VideoStandard, c.standard);
        options->Set(GO_MpgAudioType, c.audioType);
        options->Set(GO_VideoSize, SIZE { c.width, c.height });
        options->Set(GO_FrameRate, rate);
        options->Set(GO_AudioSamplingRate, c.samplesPerSecond);
        options->Set(GO_AudioChannels, 2L);
        options->Set(GO_AudioBitdepth, 16L);
        CExporter* made = nullptr;
        ASSERT_TRUE(CreateExporter(options, &m_observer, made));
        m_exporter = made;
        ASSERT_TRUE(m_exporter->SetOptions(options));
        m_exporter->SetVideoWarehouse(m_video.Get());
        m_exporter->SetAudioWarehouse(m_audio.Get());
        // Pause alone sets the export going; no separate run call follows, and the end is reported
        // through the observer.
        ASSERT_TRUE(m_exporter->Pause());
        ASSERT_TRUE(m_observer.WaitDone(60000));
        EXPECT_EQ(m_observer.result.load(), S_OK);
        // Done before the file is opened by other programs, so that nothing is still being written
        // to it.
        exporttest::StopAndRelease(m_exporter);

        const std::string file = m_target.string();
        const std::string probe = exporttest::RunProgram(
            { "ffprobe", "-v", "error", "-show_entries",
              "format=format_name:stream=codec_name,width,height,r_frame_rate,sample_rate,channels", "-of",
              "default=nw=1", file });
        EXPECT_NE(probe.find(std::string("format_name=") + c.format), std::string::npos) << probe;
        EXPECT_NE(probe.find(std::string("codec_name=") + c.videoCodec), std::string::npos) << probe;
        EXPECT_NE(probe.find("width=" + std::to_string(c.width)), std::string::npos) << probe;
        EXPECT_NE(probe.find("height=" + std::to_string(c.height)), std::string::npos) << probe;
        // The option held the decimal 29.97, but the stream must carry the exact fraction.
        EXPECT_NE(probe.find(c.standard == 2 ? "r_frame_rate=30000/1001" : "r_frame_rate=25/1"), std::string::npos)
            << probe;
        EXPECT_NE(probe.find(std::string("codec_name=") + c.audioCodec), std::string::npos) << probe;
        EXPECT_NE(probe.find("sample_rate=" + std::to_string(c.samplesPerSecond)), std::string::npos) << probe;
        EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;

        // Raw frames arrive on standard output without headers, so their size alone divides them:
        // 352 x 288 x 3 = 304,128 bytes for a PAL VCD frame.
        const std::string decoded = exporttest::RunProgram(
            { "ffmpeg", "-v", "error", "-i", file, "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "bgr24", "-" });
        // MPEG is lossy, so a frame may differ from its source by up to this limit; the worst
        // value goes into the test report, where a drift shows before it fails.
        const double worst = exporttest::CheckFramesNearSources(decoded, pictures, c.width, c.height, 12.0);
        RecordProperty(c.name, std::to_string(worst));
        // And through the engine's own readers.
        const exporttest::ReadBack back = exporttest::ReadBackThroughTheReaders(file, kFrames, rate);
        EXPECT_TRUE(back.described);
        EXPECT_EQ(back.framesRead, 3);
        EXPECT_GE(back.worstPsnr, 35.0);
        RecordProperty(std::string(c.name) + " read back, worst PSNR", std::to_string(back.worstPsnr));
        EXPECT_GT(back.soundBytes, 0u);
        m_video->Stop();
        m_audio->Stop();
    }
}

} // namespace
