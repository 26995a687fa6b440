// The AVI exporter end to end: numbered pictures and sines from the
// warehouses through the push sources, the AVI multiplexer and the File
// Writer into files that ffprobe describes and ffmpeg decodes back to the
// source: uncompressed pictures byte for byte, DV pictures each nearest its
// own source, the sound sample for sample.
#include "ExportTestSupport.h"
#include "ReadBack.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/bitmaps/Bitmap.h"
#include "engine/frames/VideoFrame.h"
#include "export/CreateExporter.h"
#include "export/ExportConfig.h"
#include "export/Exporter.h"
#include "export/options/GraphOptionIds.h"
#include "readers/avi/AviFile.h"

#include <vnavimux.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <csignal>

using namespace QuarnAV;
namespace fs = std::filesystem;

namespace {

// Each test pushes its sources into paused warehouses, builds options, calls Start, waits on the
// observer and releases the exporter before it looks at the target. Tests that loop stop and pause
// the warehouses again between rounds, so that every round starts from the state SetUp leaves.
class AviExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        exporttest::EnsureCom();
        // The process id keeps test processes running side by side out of each other's folder. A
        // forked child inherits the path as it is and so works in its parent's folder.
        m_dir = fs::temp_directory_path() / ("vn-avi-export-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_target = m_dir / "movie.avi";
        m_video = new CVideoWarehouse;
        // Room for everything a test pushes, since the pushes come before Start, when nothing
        // takes pictures out yet.
        m_video->SetCapacity(1000);
        m_video->Pause();
        m_audio = new CAudioWarehouse;
        m_audio->SetCapacity(1000);
        m_audio->Pause();
    }
    void TearDown() override
    {
        // The exporter goes first, while the warehouses it reads are still there. Tests have
        // mostly released it already, so the helper must bear a second call.
        exporttest::StopAndRelease(m_exporter);
        m_video->Stop();
        m_audio->Stop();
        fs::remove_all(m_dir);
    }

    // The strings hold the rows in the order an uncompressed AVI stores them: they match raw
    // chunks as they are, but need TopDown before a comparison with ffmpeg's output.
    std::vector<std::string> PushPictures(int frames, LONG width, LONG height, double rate)
    {
        return exporttest::PushPictures(*m_video, frames, width, height, rate);
    }

    // Creates the exporter for the options, hands it only the warehouses it asks for, and sets it
    // going with Pause. An ASSERT that fails here ends Start, not the test.
    void Start(CExportOptions* options)
    {
        CExporter* made = nullptr;
        ASSERT_TRUE(CreateExporter(options, &m_observer, made));
        m_exporter = made;
        ASSERT_TRUE(m_exporter->SetOptions(options));
        if (m_exporter->HasVideo())
            m_exporter->SetVideoWarehouse(m_video.Get());
        if (m_exporter->HasAudio())
            m_exporter->SetAudioWarehouse(m_audio.Get());
        // Must succeed even when the export is bound to fail: the unknown compressor is reported
        // through the observer, not by this call.
        ASSERT_TRUE(m_exporter->Pause());
    }

    // Fills in everything but the audio compressor and the index choice, which the tests that need
    // them set afterwards. The configuration stays in m_config, and the next call replaces it.
    Kernel::CPtr<CExportOptions> Options(LONG width, LONG height, double rate, double aspect, const wchar_t* compressor,
                                         bool type1, bool audio)
    {
        m_config = new CExportConfig;
        m_config->CreateExportOptions(CExportOptions::FileType_Avi);
        CExportOptions* options = m_config->GetExportOptions();
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_NE(options, nullptr);
        options->Set(GO_FileName, CString(m_target.wstring().c_str()));
        options->Set(GO_IncludeVideo, true);
        options->Set(GO_VideoSize, SIZE { width, height });
        options->Set(GO_FrameRate, rate);
        options->Set(GO_PixelAspectRatio, aspect);
        options->Set(GO_VideoCompressor, CString(compressor));
        options->Set(GO_Type1DV, type1);
        options->Set(GO_IncludeAudio, audio);
        options->Set(GO_AudioSamplingRate, 48000L);
        options->Set(GO_AudioChannels, 2L);
        options->Set(GO_AudioBitdepth, 16L);
        return options;
    }

    // Anything in the folder besides the target counts, so a working file under any name is found.
    std::vector<std::string> Leftovers()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            if (entry.path() != m_target)
                names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path m_dir, m_target;
    Kernel::CPtr<CVideoWarehouse> m_video;
    Kernel::CPtr<CAudioWarehouse> m_audio;
    Kernel::CPtr<CExportConfig> m_config;
    Kernel::CPtr<CExporter> m_exporter;
    // The exporter is given this object's address, so it has to be released before the fixture
    // goes; TearDown sees to that.
    exporttest::DoneObserver m_observer;
};

TEST_F(AviExport, FilesOfEachKindDescribeAndDecodeAsTheirSources)
{
    // One row is one export: what goes into the options, and the text ffprobe must print for it.
    // The two audio compressor fields have defaults, so only the ADPCM row names them.
    struct Case
    {
        const char* name;
        LONG width, height;
        double rate, aspect;
        const wchar_t* compressor;
        const char* codec;
        const char* rate_text;
        const char* display_aspect;
        bool audio;
        bool type1;
        const wchar_t* audioCompressor = L"";
        const char* audioCodec = "pcm_s16le";
    };
    // The pixel aspects do not give the display aspect exactly: 720 x 59/54 over 576 is about
    // 1.366, and 720 x 40/33 over 480 about 1.818. The DV rows expect the nearer of 4:3 and 16:9.
    // A rate of 29.97 must come out as the exact 30000/1001.
    const Case cases[] = {
        { "RGB24 with PCM", 320, 240, 25.0, 1.0, L"", "rawvideo", "25/1", "4:3", true, false },
        { "RGB24 alone", 160, 120, 29.97, 1.0, L"", "rawvideo", "30000/1001", "4:3", false, false },
        { "DV type 2, PAL 4:3", 720, 576, 25.0, 59.0 / 54.0, L"DV Video Encoder", "dvvideo", "25/1", "4:3", true,
          false },
        { "DV type 2, NTSC 16:9", 720, 480, 29.97, 40.0 / 33.0, L"DV Video Encoder", "dvvideo", "30000/1001", "16:9",
          true, false },
        { "DV type 1, PAL 16:9", 720, 576, 25.0, 118.0 / 81.0, L"DV Video Encoder", "dvvideo", "25/1", "16:9", true,
          true },
        { "DV type 1, NTSC 4:3", 720, 480, 29.97, 10.0 / 11.0, L"DV Video Encoder", "dvvideo", "30000/1001", "4:3",
          true, true },
        { "MJPEG with IMA ADPCM", 320, 240, 25.0, 1.0, L"MJPEG Compressor", "mjpeg", "25/1", "4:3", true, false,
          L"IMA ADPCM", "adpcm_ima_wav" },
    };
    // The sound is cut for 25 pictures a second: ten blocks of 2304 samples, 0.48 s. At 29.97
    // twelve pictures last only about 0.4 s, so there the sound runs past the last picture.
    constexpr int kFrames = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        { std::ofstream(m_target) << "old"; }
        m_observer.done = 0;
        // Below any position reported, so the check after the export cannot pass on a value left
        // from the row before.
        m_observer.last = -1;
        const std::vector<std::string> pictures = PushPictures(kFrames, c.width, c.height, c.rate);
        std::string sound;
        if (c.audio) {
            sound = exporttest::PushSines(*m_audio, 48000, 10, 48000 * kFrames / 25 / 10);
            // The sound needs its own end mark, or the export would wait for more.
            ASSERT_TRUE(m_audio->Push(nullptr, CTRange()));
        }
        Kernel::CPtr<CExportOptions> options = Options(c.width, c.height, c.rate, c.aspect, c.compressor, c.type1, c.audio);
        options->Set(GO_AudioCompressor, CString(c.audioCompressor));
        Start(options.Get());
        ASSERT_TRUE(m_observer.WaitDone(60000));
        EXPECT_EQ(m_observer.result.load(), S_OK);
        // Both streams report; the last report is the end of a stream.
        EXPECT_GT(m_observer.last.load(), 0);
        // Released before the folder and the file are looked at, so that nothing of the export
        // still has them open.
        exporttest::StopAndRelease(m_exporter);
        EXPECT_TRUE(Leftovers().empty());

        const std::string file = m_target.string();
        // ffprobe prints plain key=value lines in an order of its own, so each value is searched
        // for by itself.
        const std::string video = exporttest::RunProgram(
            { "ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
              "format=format_name:stream=codec_name,width,height,nb_frames,r_frame_rate,display_aspect_ratio", "-of",
              "default=nw=1", file });
        EXPECT_NE(video.find("format_name=avi"), std::string::npos) << video;
        EXPECT_NE(video.find(std::string("codec_name=") + c.codec), std::string::npos) << video;
        EXPECT_NE(video.find("width=" + std::to_string(c.width)), std::string::npos) << video;
        EXPECT_NE(video.find("height=" + std::to_string(c.height)), std::string::npos) << video;
        // One interleaved DV stream has no frame count of its own.
        if (!c.type1) {
            EXPECT_NE(video.find("nb_frames=" + std::to_string(kFrames)), std::string::npos) << video;
        }
        EXPECT_NE(video.find(std::string("r_frame_rate=") + c.rate_text), std::string::npos) << video;
        if (std::string(c.codec) == "dvvideo") {
            EXPECT_NE(video.find(std::string("display_aspect_ratio=") + c.display_aspect), std::string::npos) << video;
        }

        // Decoded to 24-bit BGR, the byte order of the source pictures; ffmpeg writes the top row
        // first, hence TopDown below.
        const std::string decoded = exporttest::RunProgram(
            { "ffmpeg", "-v", "error", "-i", file, "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "bgr24", "-" });
        if (std::string(c.codec) == "rawvideo") {
            std::string all;
            for (const std::string& picture : pictures)
                all += exporttest::TopDown(picture, c.width, c.height);
            // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a failure,
            // 2.7 MB each for 320 x 240.
            EXPECT_TRUE(decoded == all);
        } else {
            // Compressed: each frame nearer its own source than any other.
            exporttest::CheckFramesNearSources(decoded, pictures, c.width, c.height, 8.0);
        }
        // And through the engine's own readers.
        const exporttest::ReadBack back = exporttest::ReadBackThroughTheReaders(file, kFrames, c.rate);
        EXPECT_TRUE(back.described);
        EXPECT_EQ(back.framesRead, 3);
        EXPECT_GE(back.worstPsnr, 35.0);
        RecordProperty(std::string(c.name) + " read back, worst PSNR", std::to_string(back.worstPsnr));
        if (c.audio && std::string(c.audioCodec) == "pcm_s16le")
            EXPECT_TRUE(back.soundEqual) << back.soundBytes;
        else if (c.audio) {
            // ADPCM loses detail, so equality cannot be asked for here; the noise is measured on
            // ffmpeg's output further down.
            EXPECT_GT(back.soundBytes, 0u);
        }
        if (c.audio) {
            const std::string audio = exporttest::RunProgram(
                { "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                  "stream=codec_name,sample_rate,channels,bits_per_sample", "-of", "default=nw=1", file });
            EXPECT_NE(audio.find(std::string("codec_name=") + c.audioCodec), std::string::npos) << audio;
            EXPECT_NE(audio.find("sample_rate=48000"), std::string::npos) << audio;
            EXPECT_NE(audio.find("channels=2"), std::string::npos) << audio;
            // Whatever the codec, the sound comes back as 16-bit samples, so its size compares
            // with the source in bytes.
            const std::string samples = exporttest::RunProgram(
                { "ffmpeg", "-v", "error", "-i", file, "-map", "0:a", "-f", "s16le", "-c:a", "pcm_s16le", "-" });
            if (std::string(c.audioCodec) != "pcm_s16le") {
                // Compressed: the whole sound, near its source (the last block
                // is made up with silence).
                ASSERT_GE(samples.size(), sound.size());
                // Sums the energy of the source and of the difference over the length of the
                // source; the made-up samples at the end are left out.
                double signal = 0, noise = 0;
                for (size_t i = 0; i + 1 < sound.size(); i += 2) {
                    // Puts a little-endian sample together. The BYTE casts stop a negative char
                    // from spreading its sign: 0x18 and 0xFC give 0xFC18, which as a short is
                    // -1000.
                    const double want = short(BYTE(sound[i]) | BYTE(sound[i + 1]) << 8);
                    const double got = short(BYTE(samples[i]) | BYTE(samples[i + 1]) << 8);
                    signal += want * want;
                    noise += (got - want) * (got - want);
                }
                // 25 dB means the signal has over 316 times the energy of the noise. The floor of
                // 1 avoids a division by zero when the two are equal.
                EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), 25.0);
            } else {
                // DV frames carry the sound of their own time: what is past
                // the last frame is dropped.
                const size_t frameSamples = c.rate == 25.0 ? 1920 * kFrames : 1600 * 3 + 1602 * (kFrames - 3);
                // Type 2 and the other files keep the sound as a stream of its own, so there
                // nothing is cut.
                EXPECT_EQ(samples.size(), c.type1 ? std::min(sound.size(), frameSamples * 4) : sound.size());
                // Compares as much of the source as came back; the line before has settled how
                // much that must be.
                EXPECT_TRUE(sound.compare(0, samples.size(), samples) == 0);
            }
        }
        m_video->Stop();
        m_video->Pause();
        m_audio->Stop();
        m_audio->Pause();
    }
}

TEST_F(AviExport, AFailureToBuildOrACancelLeavesTheTargetAndNoWorkingFile)
{
    struct Case
    {
        const char* name;
        const wchar_t* compressor;
        long result;
    };
    // The first case fails by itself while the graph is built; the second runs until it is
    // stopped.
    for (const Case c : { Case { "an unknown compressor", L"No Such Compressor", long(0x80040002) },
                          Case { "cancel in the middle", L"", long(E_ABORT) } }) {
        SCOPED_TRACE(c.name);
        { std::ofstream(m_target) << "keep me"; }
        m_observer.done = 0;
        // Pictures stop coming half-way; no end arrives.
        for (int f = 0; f < 3; ++f) {
            // A picture lasts 352,800,000 ticks, 0.04 s, which fits the 25 a second in the
            // options. The pictures are blank, as no file is to come of them.
            Kernel::CPtr<CBitmap> bitmap(new CBitmap);
            ASSERT_TRUE(bitmap->CreateEx(64, 48, Kernel::PixelFormat_24, true, false));
            Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
            frame->SetBitmap(bitmap.Get());
            ASSERT_TRUE(m_video->Push(frame.Get(), CTRange(CTPos(f * 352800000LL), CTPos((f + 1) * 352800000LL))));
        }
        Start(Options(64, 48, 25.0, 1.0, c.compressor, false, false).Get());
        if (c.result == long(E_ABORT)) {
            ::Sleep(200);
            // With no end pushed the export cannot complete, so after 200 ms it is certain to be
            // unfinished, and the stop has to count as a cancel.
            m_exporter->Stop();
        }
        ASSERT_TRUE(m_observer.WaitDone());
        EXPECT_EQ(m_observer.result.load(), c.result);
        exporttest::StopAndRelease(m_exporter);
        std::ifstream in(m_target, std::ios::binary);
        // The old text is still there only if the export writes elsewhere and replaces the target
        // on success alone.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
        EXPECT_TRUE(Leftovers().empty());
        // The next case pushes pictures with the same times, so the warehouse is started afresh.
        m_video->Stop();
        m_video->Pause();
    }
}

// Pictures and PCM sound stopped at random moments, from before the first
// sample to after the end: each run reports once, complete (a file that
// begins as a RIFF) or cancelled (the old file as it was), and no working
// file is left. The sanitizer builds run it too.
TEST_F(AviExport, StopsAtRandomPointsLeaveACompleteFileOrTheOldOne)
{
    // A fixed seed gives the same delays on each run with the same library, though where they hit
    // the export still depends on the machine.
    std::mt19937 random(20261215);
    // A whole export takes about a tenth of a second here.
    std::uniform_int_distribution<int> delay(0, 120);
    int cancelled = 0;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        { std::ofstream(m_target) << "keep me"; }
        m_observer.done = 0;
        // Neither S_OK nor E_ABORT, so a run that reports without a result fails below.
        m_observer.result = 1;
        // Four seconds of each.
        PushPictures(100, 320, 240, 25.0);
        // 40 blocks of 4800 samples last 4 s, as long as 100 pictures at 25 a second.
        exporttest::PushSines(*m_audio, 48000, 40, 48000 / 10);
        ASSERT_TRUE(m_audio->Push(nullptr, CTRange()));
        Start(Options(320, 240, 25.0, 1.0, L"", false, true).Get());
        if (const int wait = delay(random); wait > 0)
            ::Sleep(DWORD(wait));
        // May come before the first sample, in the middle or after the end; the report is due in
        // each case, so the wait below needs no condition.
        m_exporter->Stop();
        ASSERT_TRUE(m_observer.WaitDone(60000));
        const long result = m_observer.result.load();
        // Released before the reports are counted, so that a second report sent during the
        // shutdown is counted too.
        exporttest::StopAndRelease(m_exporter);
        EXPECT_EQ(m_observer.done.load(), 1);
        EXPECT_TRUE(Leftovers().empty());
        std::ifstream in(m_target, std::ios::binary);
        const std::string kept(std::istreambuf_iterator<char>(in), {});
        // The result decides what the target must hold: after a cancel the old text untouched,
        // otherwise a new file.
        if (result == long(E_ABORT)) {
            ++cancelled;
            EXPECT_EQ(kept, "keep me");
        } else {
            EXPECT_EQ(result, S_OK);
            EXPECT_EQ(kept.substr(0, 4), "RIFF");
        }
        m_video->Stop();
        m_video->Pause();
        m_audio->Stop();
        m_audio->Pause();
    }
    // The moments chosen reach both ends.
    EXPECT_GT(cancelled, 0);
}

// Past its RIFF limit (made small here in place of 1 GiB) a file goes on in
// RIFF 'AVIX' extensions with super and standard indexes: ffmpeg and the
// engine's own AVI parser read every frame and sample back, the first RIFF
// keeps the old index of its own chunks. Asked for the old index alone, the
// file stays one RIFF.
TEST_F(AviExport, PastTheRiffLimitTheMovieGoesOnInExtensionsThatReadBack)
{
    // What the walk below keeps of one RIFF: its form type and the names of its chunks in file
    // order.
    struct Riff
    {
        std::string form;
        std::vector<std::string> chunks;
    };
    // The top-level RIFFs and the chunks directly inside each (lists by type).
    auto riffs = [](const std::string& bytes) {
        // Reads a little-endian DWORD. The top byte is widened before its shift, since a value of
        // 128 or more shifted by 24 does not fit an int.
        auto at = [&](size_t i) { return DWORD(BYTE(bytes[i]) | BYTE(bytes[i + 1]) << 8 | BYTE(bytes[i + 2]) << 16 | DWORD(BYTE(bytes[i + 3])) << 24); };
        std::vector<Riff> found;
        // A RIFF header takes 12 bytes: the mark, the size and the form type. The walk ends at the
        // first place without one.
        for (size_t pos = 0; pos + 12 <= bytes.size();) {
            if (bytes.compare(pos, 4, "RIFF") != 0)
                break;
            // The size leaves out the mark and the size field themselves, hence the 8: a size of
            // 400 at position 0 ends at 408.
            const size_t end = pos + 8 + at(pos + 4);
            Riff riff { bytes.substr(pos + 8, 4), {} };
            // The smaller bound keeps the walk inside the string when a size points past the end.
            // Chunks of odd size are followed by a pad byte: 5 bytes of data move on by 8 + 5 + 1
            // = 14.
            for (size_t in = pos + 12; in + 8 <= std::min(end, bytes.size());) {
                const std::string id = bytes.substr(in, 4);
                riff.chunks.push_back(id == "LIST" ? bytes.substr(in + 8, 4) : id);
                in += 8 + at(in + 4) + (at(in + 4) & 1);
            }
            found.push_back(riff);
            pos = end + (end & 1);
        }
        return found;
    };
    // A picture has 160 x 120 x 3 = 57,600 bytes, 40 of them 2,304,000, and the sound adds
    // 307,200. At 400,000 bytes a RIFF that needs at least seven. Changing the size or the count
    // changes the number expected below.
    constexpr int kFrames = 40;
    constexpr LONG kWidth = 160, kHeight = 120;
    // The call returns the limit it replaces, which goes back after the loop for the tests that
    // follow.
    const ULONGLONG before = VnSetAviRiffLimit(400000);
    for (const bool old : { false, true }) {
        SCOPED_TRACE(old ? "old index alone" : "extended indexes");
        m_observer.done = 0;
        const std::vector<std::string> pictures = PushPictures(kFrames, kWidth, kHeight, 25.0);
        // 1920 samples at 48000 last 0.04 s, so there is one block of sound to each picture.
        const std::string sound = exporttest::PushSines(*m_audio, 48000, kFrames, 1920);
        ASSERT_TRUE(m_audio->Push(nullptr, CTRange()));
        Kernel::CPtr<CExportOptions> options = Options(kWidth, kHeight, 25.0, 1.0, L"", false, true);
        options->Set(GO_CompatibleAvi, old);
        Start(options.Get());
        ASSERT_TRUE(m_observer.WaitDone(60000));
        EXPECT_EQ(m_observer.result.load(), S_OK);
        exporttest::StopAndRelease(m_exporter);

        const std::string file = m_target.string();
        std::ifstream in(m_target, std::ios::binary);
        // The extra brackets keep this from being read as the declaration of a function.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::vector<Riff> found = riffs(bytes);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[0].form, "AVI ");
        // Holds in both rounds: extended indexes come in addition to the old one, not in its
        // place.
        EXPECT_EQ(found[0].chunks.back(), "idx1");
        // 2.6 MB of pictures and sound in RIFFs of 400,000 bytes at most.
        EXPECT_TRUE(old ? found.size() == 1 : found.size() >= 7) << found.size() << " RIFFs";
        // Extensions carry only the movie data, without headers or an old index. With the old
        // index alone there is one RIFF and the loop does not run.
        for (size_t i = 1; i < found.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(found[i].form, "AVIX");
            EXPECT_EQ(found[i].chunks, std::vector<std::string> { "movi" });
        }
        // With -count_frames ffprobe reads the streams to their end and counts, so the number does
        // not rest on what the headers claim.
        const std::string probe = exporttest::RunProgram(
            { "ffprobe", "-v", "error", "-count_frames", "-show_entries", "stream=codec_name,nb_read_frames", "-of",
              "default=nw=1", file });
        EXPECT_NE(probe.find("nb_read_frames=" + std::to_string(kFrames)), std::string::npos) << probe;
        std::string all;
        for (const std::string& picture : pictures)
            all += exporttest::TopDown(picture, kWidth, kHeight);
        EXPECT_TRUE(exporttest::RunProgram({ "ffmpeg", "-v", "error", "-i", file, "-map", "0:v", "-f", "rawvideo",
                                             "-pix_fmt", "bgr24", "-" })
                    == all);
        EXPECT_TRUE(exporttest::RunProgram({ "ffmpeg", "-v", "error", "-i", file, "-map", "0:a", "-f", "s16le", "-" })
                    == sound);

        // The engine's parser finds every chunk through the file's indexes.
        CAviFile avi;
        ASSERT_TRUE(avi.Open(m_target.wstring().c_str()));
        EXPECT_EQ(avi.IsLegacyIndex(), old);
        EXPECT_EQ(avi.GetTotalFrames(), DWORD(kFrames));
        // A row of 160 pixels is 480 bytes, a multiple of 4, so the stored rows have no padding
        // and the buffer is the exact chunk size. Another width may need it.
        std::vector<BYTE> chunk(kWidth * kHeight * 3);
        std::string read, heard;
        for (LONG f = 0; f < kFrames; ++f) {
            DWORD size = 0;
            ASSERT_TRUE(avi.GetFrameSize(0, f, size)) << f;
            // Checked before the read, which fills a buffer of exactly this size.
            ASSERT_EQ(size, chunk.size());
            ASSERT_TRUE(avi.ReadFrame(0, f, chunk.data(), DWORD(chunk.size()))) << f;
            read.append(reinterpret_cast<const char*>(chunk.data()), size);
        }
        DWORD size = 0;
        // Frames count from 0, so kFrames is the first number past the end.
        EXPECT_FALSE(avi.GetFrameSize(0, kFrames, size));
        // How the sound is cut into chunks is left to the multiplexer, so the loop asks for sizes
        // until one is refused.
        for (LONG n = 0; avi.GetFrameSize(1, n, size); ++n) {
            std::vector<BYTE> block(size);
            ASSERT_TRUE(avi.ReadFrame(1, n, block.data(), size)) << n;
            heard.append(reinterpret_cast<const char*>(block.data()), size);
        }
        // The parser hands out the rows as stored, so here the pictures are joined without
        // TopDown.
        std::string rows;
        for (const std::string& picture : pictures)
            rows += picture;
        EXPECT_TRUE(read == rows);
        EXPECT_TRUE(heard == sound);
        // The next round exports to the same path, so the file must not stay open.
        avi.Close();
        m_video->Stop();
        m_video->Pause();
        m_audio->Stop();
        m_audio->Pause();
    }
    VnSetAviRiffLimit(before);
}

// A write the file system refuses (in a child whose files may not grow past
// 1 MB), whether in the first RIFF or in an extension: the export fails with
// an error abort, the working file goes and the target stays as it was.
TEST_F(AviExport, AWriteTheFileSystemRefusesFailsTheExportAndLeavesTheTarget)
{
    // With 300,000 the file is already in an extension when it reaches 1,000,000 bytes. The movie
    // has 2.6 MB, so it reaches that size in both rounds.
    for (const ULONGLONG riffLimit : { ULONGLONG(0), ULONGLONG(300000) }) {
        SCOPED_TRACE(riffLimit);
        { std::ofstream(m_target) << "keep me"; }
        // The file size limit holds for a whole process and, once its hard part is lowered, cannot
        // simply be raised again. A child keeps it away from the other tests.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // By default this signal ends the process; ignored, the write returns an error
            // instead, which is what the exporter has to handle.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit { 1000000, 1000000 };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            VnSetAviRiffLimit(riffLimit);
            PushPictures(40, 160, 120, 25.0);
            exporttest::PushSines(*m_audio, 48000, 40, 1920);
            m_audio->Push(nullptr, CTRange());
            Start(Options(160, 120, 25.0, 1.0, L"", false, true).Get());
            // A gtest failure in the child would not reach the parent, so the findings go into the
            // exit code: 0 if all hold, otherwise 1 plus 1, 2 and 4 for those that do. A code of 4
            // means only the kept target is missing.
            const bool done = m_observer.WaitDone(60000);
            const bool failed = m_observer.result.load() == long(0x80040005);
            exporttest::StopAndRelease(m_exporter);
            std::ifstream in(m_target, std::ios::binary);
            // The child leaves through _exit, so no TearDown runs there and the folder shared with
            // the parent survives.
            const bool kept = std::string(std::istreambuf_iterator<char>(in), {}) == "keep me" && Leftovers().empty();
            ::_exit(done && failed && kept ? 0 : 1 + done + 2 * failed + 4 * kept);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // False if a signal killed the child, in which case there is no exit code to read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // Looked at again from the parent, now that the child and all it held open are gone.
        std::ifstream in(m_target, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
        EXPECT_TRUE(Leftovers().empty());
    }
}

} // namespace
