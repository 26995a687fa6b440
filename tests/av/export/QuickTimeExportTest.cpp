// The QuickTime exporter: time scales by frame rate, codec names, and movies
// of each kind (plain, flattened, flattened with a compressed header, hinted)
// with each compressor and sound kind, which ffprobe describes and ffmpeg
// decodes near their sources; a run of equal frames is one stretched sample;
// no "_data." movie stays behind, and a failure leaves an existing target.
#include "ExportTestSupport.h"
#include "ReadBack.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "export/CreateExporter.h"
#include "export/ExportConfig.h"
#include "export/Exporter.h"
#include "export/exporters/QuickTimeExporter.h"
#include "export/options/GraphOptionIds.h"

#include <gtest/gtest.h>
#include <vnquicktime.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace QuarnAV;
namespace fs = std::filesystem;

namespace {

// Covers the static helpers, which need neither an exporter nor a file.
TEST(QuickTimeFunctions, TimeScalesAndCodecNames)
{
    struct Scale
    {
        double rate;
        bool ok;
        long scale, duration;
    };
    // The rate is the scale divided by the duration: 30000 / 1001 is 29.97, 600 / 80 is 7.5 and 25
    // / 2 is 12.5. At 0.0005 frames a second one frame would last 2,000 seconds, and the rate is
    // refused.
    for (const Scale s : { Scale { 29.97, true, 30000, 1001 }, Scale { 50.0, true, 50, 1 },
                           Scale { 7.5, true, 600, 80 }, Scale { 12.5, true, 25, 2 }, Scale { 0.0005, false, 0, 0 } }) {
        SCOPED_TRACE(s.rate);
        long scale = 0, duration = 0;
        EXPECT_EQ(CQuickTimeExporter::ChooseTimeScale(s.rate, scale, duration), s.ok);
        // After a refusal the two results mean nothing, so they are compared on success alone.
        if (s.ok) {
            EXPECT_EQ(scale, s.scale);
            EXPECT_EQ(duration, s.duration);
        }
    }
    // The first character goes into the highest byte: j, p, e, g are 0x6A, 0x70, 0x65, 0x67.
    EXPECT_EQ(QuickTime::String2CodecType(L"jpeg"), 0x6A706567u);
    // A code has exactly four characters, so a shorter name gives 0. This is why the export cases
    // below write "rle " and "png " with a trailing space.
    EXPECT_EQ(QuickTime::String2CodecType(L"rle"), 0u);
    EXPECT_EQ(QuickTime::String2CodecType(L""), 0u);
    EXPECT_TRUE(QuickTime::CodecType2String(0).IsEmpty());
    // The first character is above 127 and sets the top bit of the code; it must survive the way
    // there and back without a sign creeping in.
    EXPECT_EQ(QuickTime::CodecType2String(QuickTime::String2CodecType(L"\u00e9abc")), CString(L"\u00e9abc"));

    CList<QuarnQTColourDepth, QuarnQTColourDepth> depths;
    // The entry put in beforehand shows that the function appends to the list and does not clear
    // it.
    depths.AddTail(QuarnQTColourDepth_1);
    // Two bits are set in 0x60 and add two depths, 24 before 32, which makes three entries with
    // the one already there.
    QuickTime::GetAvailableColourDepths(0x60, depths);
    ASSERT_EQ(depths.GetCount(), 3);
    EXPECT_EQ(depths.GetAt(depths.FindIndex(1)), QuarnQTColourDepth_24);
    EXPECT_EQ(depths.GetTail(), QuarnQTColourDepth_32);
}

class QuickTimeExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("vn-qt-export-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_target = m_dir / "movie.mov";
        m_video = new CVideoWarehouse;
        m_video->SetCapacity(1000);
        m_audio = new CAudioWarehouse;
        m_audio->SetCapacity(1000);
    }
    void TearDown() override
    {
        exporttest::StopAndRelease(m_exporter);
        fs::remove_all(m_dir);
    }

    // Runs one export to its end and returns the result the observer received. The caller must
    // have paused and filled the warehouses and pushed the end of the sound, or the wait runs into
    // its 60 seconds. The checks are EXPECTs, since a gtest ASSERT cannot be used in a function
    // that returns a value.
    long Export(long kind, const wchar_t* video, const wchar_t* audio, LONG width, LONG height)
    {
        Kernel::CPtr<CExportConfig> config = new CExportConfig;
        config->CreateExportOptions(CExportOptions::FileType_QuickTime);
        CExportOptions* options = config->GetExportOptions();
        EXPECT_NE(options, nullptr);
        options->Set(GO_FileName, CString(m_target.wstring().c_str()));
        options->Set(GO_IncludeVideo, true);
        options->Set(GO_IncludeAudio, true);
        options->Set(GO_VideoSize, SIZE { width, height });
        options->Set(GO_FrameRate, 25.0);
        options->Set(GO_VideoCompressor, CString(video));
        options->Set(GO_AudioCompressor, CString(audio));
        options->Set(GO_Streaming, kind);
        options->Set(GO_AudioSamplingRate, 44100L);
        options->Set(GO_AudioChannels, 2L);
        options->Set(GO_AudioBitdepth, 16L);
        m_observer.done = 0;
        CExporter* made = nullptr;
        EXPECT_TRUE(CreateExporter(options, &m_observer, made));
        m_exporter = made;
        m_exporter->SetOptions(options);
        m_exporter->SetVideoWarehouse(m_video.Get());
        m_exporter->SetAudioWarehouse(m_audio.Get());
        EXPECT_TRUE(m_exporter->Pause());
        EXPECT_TRUE(m_observer.WaitDone(60000));
        // Lets go of the file before the caller reads it; the result stays available because it
        // lives in the observer.
        exporttest::StopAndRelease(m_exporter);
        return m_observer.result.load();
    }

    // Lists the whole directory, so a temporary movie left behind shows up beside the target
    // whatever its name.
    std::vector<std::string> Files()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path m_dir, m_target;
    Kernel::CPtr<CVideoWarehouse> m_video;
    Kernel::CPtr<CAudioWarehouse> m_audio;
    Kernel::CPtr<CExporter> m_exporter;
    exporttest::DoneObserver m_observer;
};

TEST_F(QuickTimeExport, EachKindAndCompressorDescribesAndDecodesAsItsSource)
{
    struct Case
    {
        const char* name;
        // 0 is plain, 1 flattened, 2 flattened with a compressed header and 3 hinted, as in the
        // rows' names.
        long kind;
        const wchar_t* video;
        const wchar_t* audio;
        const char* videoCodec;
        const char* audioCodec;
        // The limit for the difference from the source: wide for the lossy JPEG rows, near zero
        // for PNG and RLE, which lose nothing.
        double within;
    };
    const Case cases[] = {
        { "plain, JPEG, twos", 0, L"jpeg", L"", "mjpeg", "pcm_s16be", 8.0 },
        { "flattened, PNG, ima4", 1, L"png ", L"ima4", "png", "adpcm_ima_qt", 0.5 },
        { "compressed header, RLE, twos", 2, L"rle ", L"", "qtrle", "pcm_s16be", 0.5 },
        { "hinted, JPEG, twos", 3, L"jpeg", L"", "mjpeg", "pcm_s16be", 8.0 },
    };
    constexpr int kFrames = 12;
    constexpr LONG kWidth = 320, kHeight = 240;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_video->Pause();
        m_audio->Pause();
        const std::vector<std::string> pictures = exporttest::PushPictures(*m_video, kFrames, kWidth, kHeight, 25.0);
        // 1,764 samples are one frame's worth at 25 frames a second, so twelve blocks last exactly
        // as long as the twelve pictures.
        const std::string sound = exporttest::PushSines(*m_audio, 44100, 12, 1764);
        ASSERT_TRUE(m_audio->Push(nullptr, CTRange()));
        ASSERT_EQ(Export(c.kind, c.video, c.audio, kWidth, kHeight), S_OK);
        EXPECT_EQ(Files(), std::vector<std::string> { "movie.mov" });

        const std::string file = m_target.string();
        const std::string probe = exporttest::RunProgram(
            { "ffprobe", "-v", "error", "-show_entries",
              "format=format_name:stream=codec_name,width,height,sample_rate,channels", "-of", "default=nw=1", file });
        EXPECT_NE(probe.find("format_name=mov"), std::string::npos) << probe;
        EXPECT_NE(probe.find(std::string("codec_name=") + c.videoCodec), std::string::npos) << probe;
        EXPECT_NE(probe.find("width=320"), std::string::npos) << probe;
        EXPECT_NE(probe.find(std::string("codec_name=") + c.audioCodec), std::string::npos) << probe;
        EXPECT_NE(probe.find("sample_rate=44100"), std::string::npos) << probe;

        std::ifstream in(m_target, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The atoms are looked for by name in the raw bytes, first occurrence each, because
        // ffprobe's output here does not tell their order.
        const size_t moov = bytes.find("moov"), mdat = bytes.find("mdat");
        if (c.kind == 1 || c.kind == 2) {
            // With the header in front, a player can start before the whole file has arrived. A
            // missing moov gives npos, the largest value, and fails here as well.
            EXPECT_LT(moov, mdat) << "the movie comes before its data";
        }
        if (c.kind == 2) {
            // cmov is the atom that holds a compressed movie header.
            EXPECT_NE(bytes.find("cmov"), std::string::npos);
        }
        if (c.kind == 3) {
            EXPECT_NE(bytes.find("hint"), std::string::npos);
        }

        const std::string decoded = exporttest::RunProgram(
            { "ffmpeg", "-v", "error", "-i", file, "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "bgr24", "-" });
        exporttest::CheckFramesNearSources(decoded, pictures, kWidth, kHeight, c.within);
        const std::string samples = exporttest::RunProgram(
            { "ffmpeg", "-v", "error", "-i", file, "-map", "0:a", "-f", "s16le", "-c:a", "pcm_s16le", "-" });
        // The big-endian PCM loses nothing, so once decoded to little-endian it must equal the
        // pushed sound byte for byte; the plain comparison keeps a failure from printing it all.
        // IMA4 is lossy and works in packets of 64 samples: 21,168 samples fill 330.75 packets, so
        // 331 are written and the decoded sound may come out longer.
        if (std::string(c.audioCodec) == "pcm_s16be")
            EXPECT_TRUE(samples == sound) << samples.size() << " of " << sound.size();
        else
            EXPECT_GE(samples.size(), sound.size());
        const exporttest::ReadBack back = exporttest::ReadBackThroughTheReaders(file, kFrames, 25.0);
        EXPECT_TRUE(back.described);
        // The read-back takes three of the twelve frames.
        EXPECT_EQ(back.framesRead, 3);
        EXPECT_GE(back.worstPsnr, 35.0);
        RecordProperty(std::string(c.name) + " read back, worst PSNR", std::to_string(back.worstPsnr));
        EXPECT_GT(back.soundBytes, 0u);
        m_video->Stop();
        m_audio->Stop();
    }
}

TEST_F(QuickTimeExport, ARunOfEqualFramesIsOneStretchedSample)
{
    // Five frames; the second picture is shown three times.
    const std::vector<int> numbers { 0, 1, 1, 1, 2 };
    m_video->Pause();
    m_audio->Pause();
    // The numbers choose the picture for each frame, so frames 1 to 3 are pushed as separate but
    // equal pictures.
    const std::vector<std::string> pictures = exporttest::PushPictures(*m_video, 5, 64, 48, 25.0, numbers);
    // No sound block comes before the end mark: the export must also cope with an included sound
    // track that stays empty.
    ASSERT_TRUE(m_audio->Push(nullptr, CTRange()));
    ASSERT_EQ(Export(0, L"png ", L"", 64, 48), S_OK);
    const std::string file = m_target.string();
    const std::string probe = exporttest::RunProgram({ "ffprobe", "-v", "error", "-select_streams", "v:0",
                                                       "-show_entries", "stream=nb_frames,duration", "-of",
                                                       "default=nw=1", file });
    // The three samples last one, three and one frame, which makes five frames of 1/25 second, or
    // 0.2 seconds in all.
    EXPECT_NE(probe.find("nb_frames=3"), std::string::npos) << probe;
    EXPECT_NE(probe.find("duration=0.200000"), std::string::npos) << probe;
    // At 25 frames a second again, each frame is its picture.
    const std::string decoded = exporttest::RunProgram({ "ffmpeg", "-v", "error", "-i", file, "-map", "0:v",
                                                         "-fps_mode", "cfr", "-r", "25", "-f", "rawvideo",
                                                         "-pix_fmt", "bgr24", "-" });
    const size_t frameBytes = 64 * 48 * 3;
    // An ASSERT, because the loop cuts five frames of 9,216 bytes out of this string and must not
    // reach past its end.
    ASSERT_EQ(decoded.size(), frameBytes * 5);
    // ffmpeg writes the top row first, so the pushed pictures are turned to that order before they
    // are compared.
    for (size_t f = 0; f < 5; ++f)
        EXPECT_LT(exporttest::MeanDifference(decoded.substr(f * frameBytes, frameBytes),
                                             exporttest::TopDown(pictures[f], 64, 48)),
                  0.5)
            << "frame " << f;
    m_video->Stop();
    m_audio->Stop();
}

TEST_F(QuickTimeExport, AFailureOrACancelLeavesTheTargetAndNoOtherFile)
{
    struct Case
    {
        const char* name;
        long kind;
        const wchar_t* video;
        bool longName;
        bool cancel;
        // What the observer must receive: one of the exporter's own codes, or E_ABORT for the
        // cancel.
        long result;
    };
    const Case cases[] = {
        { "no such compressor", 1, L"none", false, false, CQuickTimeExporter::kVideoFailed },
        { "a name of 256 characters", 0, L"jpeg", true, false, CQuickTimeExporter::kNameTooLong },
        { "cancel in the middle", 2, L"jpeg", false, true, long(E_ABORT) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        { std::ofstream(m_target) << "keep me"; }
        m_video->Pause();
        m_audio->Pause();
        // Pictures stop coming half-way for the cancel: no end arrives.
        exporttest::PushPictures(*m_video, 3, 64, 48, 25.0);
        // Without the end mark the export cannot finish by itself, so the cancel is sure to meet
        // it while it is running.
        if (!c.cancel) {
            ASSERT_TRUE(m_audio->Push(nullptr, CTRange()));
        }
        // The name is filled up so that the whole path has 256 characters: the directory, one
        // separator, the n's and the four of ".mov". A directory path of 40 characters gets 211
        // n's, and 40 + 1 + 211 + 4 = 256.
        const fs::path requested = c.longName ? m_dir / (std::string(256 - m_dir.string().size() - 5, 'n') + ".mov")
                                              : m_target;
        // Guards the sum above, so that the case cannot pass with a path of some other length.
        ASSERT_EQ(requested.string().size(), c.longName ? 256u : m_target.string().size());
        Kernel::CPtr<CExportConfig> config = new CExportConfig;
        config->CreateExportOptions(CExportOptions::FileType_QuickTime);
        CExportOptions* options = config->GetExportOptions();
        options->Set(GO_FileName, CString(requested.wstring().c_str()));
        options->Set(GO_IncludeVideo, true);
        options->Set(GO_IncludeAudio, true);
        options->Set(GO_VideoSize, SIZE { 64, 48 });
        options->Set(GO_FrameRate, 25.0);
        options->Set(GO_VideoCompressor, CString(c.video));
        options->Set(GO_Streaming, c.kind);
        m_observer.done = 0;
        CExporter* made = nullptr;
        ASSERT_TRUE(CreateExporter(options, &m_observer, made));
        m_exporter = made;
        m_exporter->SetOptions(options);
        m_exporter->SetVideoWarehouse(m_video.Get());
        m_exporter->SetAudioWarehouse(m_audio.Get());
        ASSERT_TRUE(m_exporter->Pause());
        // The pause gives the export time to take in the three pictures before it is stopped.
        if (c.cancel) {
            ::Sleep(300);
            m_exporter->Stop();
        }
        // Waits before StopAndRelease, so the result comes from the case itself and not from the
        // stop in the clean-up.
        ASSERT_TRUE(m_observer.WaitDone());
        EXPECT_EQ(m_observer.result.load(), c.result);
        exporttest::StopAndRelease(m_exporter);
        std::ifstream in(m_target, std::ios::binary);
        // The old content must survive all three cases, also the cancel, which comes after writing
        // may have begun. The target is thus not to be touched until an export has succeeded.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
        // Neither a half-written movie nor the file with the long name may remain.
        EXPECT_EQ(Files(), std::vector<std::string> { "movie.mov" });
        m_video->Stop();
        m_audio->Stop();
    }
}

// The settings dialogs: the codec's quality, the sound compressor's rate and
// channels and the hint exporter's settings, answered as a person would, are
// kept by the exporter: the next dialog shows them and the exports use them
// until they are cleared.
TEST_F(QuickTimeExport, SettingsMadeInTheDialogsAreKeptAndUsed)
{
    // Static, so that the dialog answers below can reach it without a capture.
    static int shownQuality;
    Kernel::CPtr<CExportConfig> config = new CExportConfig;
    config->CreateExportOptions(CExportOptions::FileType_QuickTime);
    CExportOptions* options = config->GetExportOptions();
    ASSERT_NE(options, nullptr);
    options->Set(GO_FileName, CString(m_target.wstring().c_str()));
    options->Set(GO_IncludeVideo, true);
    options->Set(GO_IncludeAudio, true);
    options->Set(GO_VideoSize, SIZE { 160, 120 });
    options->Set(GO_FrameRate, 25.0);
    options->Set(GO_VideoCompressor, CString(L"jpeg"));
    options->Set(GO_AudioCompressor, CString(L""));
    options->Set(GO_Streaming, 0L);
    options->Set(GO_AudioSamplingRate, 44100L);
    options->Set(GO_AudioChannels, 2L);
    options->Set(GO_AudioBitdepth, 16L);
    CExporter* made = nullptr;
    ASSERT_TRUE(CreateExporter(options, &m_observer, made));
    m_exporter = made;
    ASSERT_TRUE(m_exporter->SetOptions(options));

    EXPECT_TRUE(m_exporter->CanShowCodecProperties(nullptr, true));
    // Uncompressed sound has no settings.
    EXPECT_FALSE(m_exporter->CanShowCodecProperties(nullptr, false));
    // There is no second SetOptions: the exporter looks at the same options object, so the change
    // counts at once.
    options->Set(GO_AudioCompressor, CString(L"ima4"));
    EXPECT_TRUE(m_exporter->CanShowCodecProperties(nullptr, false));

    // The answer is called with the dialog's window, fills in its controls and returns the button
    // that a person would have pressed. Control 101 is the quality.
    VnSetQuickTimeDialogAnswer([](void* hwnd) {
        SetDlgItemInt(static_cast<HWND>(hwnd), 101, 50, FALSE);
        return IDOK;
    });
    m_exporter->ShowCodecProperties(nullptr, true);
    // The second answer just reads the field and cancels, so the stored quality is not changed by
    // looking at it.
    VnSetQuickTimeDialogAnswer([](void* hwnd) {
        shownQuality = int(GetDlgItemInt(static_cast<HWND>(hwnd), 101, nullptr, FALSE));
        return IDCANCEL;
    });
    // No dialog can show this value, so the check below fails if the dialog never opens.
    shownQuality = -1;
    m_exporter->ShowCodecProperties(nullptr, true);
    EXPECT_EQ(shownQuality, 50);
    // Control 303 is the rate; 301 checked and 302 unchecked choose one channel, as the probe
    // below confirms.
    VnSetQuickTimeDialogAnswer([](void* hwnd) {
        SetDlgItemInt(static_cast<HWND>(hwnd), 303, 22050, FALSE);
        CheckDlgButton(static_cast<HWND>(hwnd), 301, BST_CHECKED);
        CheckDlgButton(static_cast<HWND>(hwnd), 302, BST_UNCHECKED);
        return IDOK;
    });
    m_exporter->ShowCodecProperties(nullptr, false);
    // Takes the answer away, so it is not applied to a later dialog.
    VnSetQuickTimeDialogAnswer(nullptr);

    // Exports with the one exporter that holds the settings, where Export makes a new one for each
    // run and would lose them. The warehouses are filled afresh for each run.
    auto exportAndProbe = [&] {
        m_video->Pause();
        m_audio->Pause();
        exporttest::PushPictures(*m_video, 6, 160, 120, 25.0);
        // The input stays at 44,100 Hz in stereo, so a file with 22,050 Hz and one channel can
        // have got them from the dialog alone.
        exporttest::PushSines(*m_audio, 44100, 6, 1764);
        EXPECT_TRUE(m_audio->Push(nullptr, CTRange()));
        m_observer.done = 0;
        m_exporter->SetVideoWarehouse(m_video.Get());
        m_exporter->SetAudioWarehouse(m_audio.Get());
        EXPECT_TRUE(m_exporter->Pause());
        EXPECT_TRUE(m_observer.WaitDone(60000));
        EXPECT_EQ(m_observer.result.load(), S_OK);
        m_exporter->Stop();
        // The threads must have ended before the warehouses are stopped and the same exporter is
        // started again.
        EXPECT_TRUE(m_exporter->WaitForThreadsEnded(30000));
        m_video->Stop();
        m_audio->Stop();
        return exporttest::RunProgram({ "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                        "stream=codec_name,sample_rate,channels", "-of", "default=nw=1",
                                        m_target.string() });
    };
    std::string probe = exportAndProbe();
    EXPECT_NE(probe.find("codec_name=adpcm_ima_qt"), std::string::npos) << probe;
    EXPECT_NE(probe.find("sample_rate=22050"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=1"), std::string::npos) << probe;

    // False means the sound, as in ShowCodecProperties. With its settings gone, the rate and
    // channels of the options apply again.
    m_exporter->ClearCodecProperties(false);
    probe = exportAndProbe();
    EXPECT_NE(probe.find("sample_rate=44100"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;

    // The hint exporter's "header first", turned over in its dialog, turns
    // the hinted movie's order over.
    options->Set(GO_AudioCompressor, CString(L""));
    options->Set(GO_Streaming, 3L);
    // Makes a new export at each call and tells whether the header stands before the media data in
    // it.
    auto movieFirst = [&] {
        exportAndProbe();
        std::ifstream in(m_target, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(bytes.find("hint"), std::string::npos);
        return bytes.find("moov") < bytes.find("mdat");
    };
    // The order is measured, not assumed, so the test does not depend on the hint exporter's
    // default.
    const bool before = movieFirst();
    // Turns the box to the opposite of whatever it shows, so the order must change in either case.
    VnSetQuickTimeDialogAnswer([](void* hwnd) {
        const bool checked = IsDlgButtonChecked(static_cast<HWND>(hwnd), 201) == BST_CHECKED;
        CheckDlgButton(static_cast<HWND>(hwnd), 201, checked ? BST_UNCHECKED : BST_CHECKED);
        return IDOK;
    });
    static_cast<CQuickTimeExporter*>(m_exporter.Get())->ShowQuickTimeHintDlg();
    VnSetQuickTimeDialogAnswer(nullptr);
    EXPECT_NE(movieFirst(), before);
}

} // namespace
