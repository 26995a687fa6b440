// Stream descriptions through the mine: each file is described by the probes its
// extension selects, in their order, and names the reader of every stream.
#include "ReaderMine.h"
#include "RiffWriter.h"

#include "readers/MinerTypes.h"
#include "readers/probe/StreamInfoMiner.h"

#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/VideoStreamInfoArray.h"

#include <Common/PNGListFile.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <cstdio>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

using Bytes = std::vector<uint8_t>;
using Probe = CStreamInfoMiner::ProbeKind;

// Asks a mine for the stream descriptions of files and checks which reader, formats, sizes, rates
// and counts they name. Most files are made once by ffmpeg in a shared folder; others are copies
// under a new extension, patched copies, or AVIs put together by OneStreamAvi. Describe runs the
// request and checks status and result together, and several tests then ask the same mine for a
// frame with the description, to show that it can be read. Expected values come from tables, from
// ffprobe, or from the same file before it was patched.
class StreamProbe : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Comes before the search for ffmpeg, because SetUp calls Path in either case.
        folder = new TestSupport::TempFolder;
        if (!TestSupport::HasProgram("ffmpeg"))
            return;
        // The tail has to start with the lavfi source, which completes the closing "-i". Further
        // inputs and options follow it.
        auto make = [](const std::vector<std::string>& tail) {
            std::vector<std::string> args { "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i" };
            args.insert(args.end(), tail.begin(), tail.end());
            RunTool(args);
        };
        make({ "testsrc2=s=40x30", "-frames:v", "1", "-pix_fmt", "rgba", Path("still.png") });
        make({ "testsrc2=s=40x30", "-frames:v", "1", Path("photo.jpg") });
        // Writes list_1.png to list_3.png, which the list is put together from below.
        make({ "testsrc2=s=40x30:r=10", "-frames:v", "3", "-pix_fmt", "rgb24", Path("list_%d.png") });
        // Five seconds make 50 frames and, at 8000 Hz, 40000 samples; the test of header counts
        // relies on both.
        make({ "testsrc2=s=40x30:r=10", "-f", "lavfi", "-i", "sine=r=8000", "-t", "5", "-c:v", "mjpeg", "-c:a",
               "pcm_s16le", Path("mjpeg.avi") });
        // Files each of whose streams a probe must describe.
        make({ "testsrc2=s=64x48:r=25", "-f", "lavfi", "-i", "sine=r=44100", "-t", "2", "-c:v", "libx264", "-pix_fmt",
               "yuv420p", "-c:a", "aac", Path("h264.mp4") });
        make({ "testsrc2=s=40x30:r=10", "-f", "lavfi", "-i", "sine=r=8000", "-t", "1", "-c:v", "rawvideo", "-pix_fmt",
               "bgr24", "-c:a", "pcm_s16le", Path("raw.avi") });
        make({ "testsrc2=s=64x48:r=10", "-f", "lavfi", "-i", "sine=r=22050", "-t", "1", "-c:v", "mpeg4", "-c:a",
               "pcm_s16le", Path("mpeg4.mov") });
        for (const std::string system : { "pal", "ntsc" }) {
            const bool pal = system == "pal";
            const std::string source = std::string("testsrc2=s=") + (pal ? "720x576:r=25" : "720x480:r=30000/1001");
            // The part of the command that follows the picture source. The first "-i" takes the
            // picture and this one the sound, so the picture is stream 0 and the sound stream 1.
            const std::vector<std::string> dv { "-f", "lavfi", "-i", "sine=r=48000", "-frames:v", "3", "-c:v",
                                                "dvvideo", "-pix_fmt", pal ? "yuv420p" : "yuv411p", "-c:a",
                                                "pcm_s16le", "-ac", "2" };
            std::vector<std::string> avi { source };
            avi.insert(avi.end(), dv.begin(), dv.end());
            // The raw DV muxer wants sound for every frame it writes: three frames
            // by time, not by count.
            std::vector<std::string> rawDV { source, "-f", "lavfi", "-i", "sine=r=48000", "-t", pal ? "0.12" : "0.101",
                                             "-c:v", "dvvideo", "-pix_fmt", pal ? "yuv420p" : "yuv411p", "-c:a",
                                             "pcm_s16le", "-ac", "2", "-f", "dv", Path(system + ".dv") };
            avi.push_back(Path(system + ".avi"));
            make(avi);
            // 0.12 s is three frames at 25 a second. 0.101 s is just over three at 30000/1001,
            // which take 0.1001 s, and well short of a fourth.
            make(rawDV);
        }
        QCPNGListFile list;
        // The 10 is the rate that the description of the list must give back.
        if (list.WriteOpen(CString(Path("list.stv").c_str()), 10)) {
            for (int n = 1; n <= 3; ++n) {
                IMGBITMAPHANDLE image;
                // A picture that cannot be loaded ends the list early but still lets it be closed;
                // the expected count of three frames then fails in the test.
                if (ImgLoadFile(CString(Path("list_" + std::to_string(n) + ".png").c_str()), &image, 24,
                                IMG_ORDER_BGR, nullptr, nullptr) != IMG_SUCCESS)
                    break;
                list.ImageWrite(&image);
                ImgFreeBitmap(&image);
            }
            list.Close();
        }
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        // The one file looked for; tests whose other files depend on optional encoders check for
        // those themselves.
        if (!std::filesystem::exists(Path("pal.avi")))
            GTEST_SKIP() << "ffmpeg is not installed";
    }

    static std::string Path(const std::string& name) { return folder->Native(name); }
    // The bytes stay the same under the new name, so a different description can only come from
    // the name.
    static std::string Copy(const std::string& from, const std::string& to)
    {
        std::filesystem::copy_file(Path(from), Path(to), std::filesystem::copy_options::overwrite_existing);
        return Path(to);
    }
    // Also checks that a result is set exactly when the status is S_OK. Failures are recorded
    // without stopping the test, so a caller has to check the pointer before using it.
    static Kernel::CPtr<CMediaFileStreamsInfo> Describe(ReaderMine& mine, const std::string& path, LONG expected = S_OK)
    {
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        EXPECT_EQ(expected, mine.Formats(CString(path.c_str()), info)) << path;
        EXPECT_EQ(expected == S_OK, bool(info));
        return info;
    }
    // The reference points into the description, which the caller must keep alive. The stream must
    // be one with a picture: for others there may be no format array to look into.
    static const CVideoStreamInfo& Video(const CMediaFileStreamsInfo& info, int stream, int format)
    {
        return *info.GetVideoStream(stream)->GetVideoFormat(format);
    }

    static TestSupport::TempFolder* folder;
};

TestSupport::TempFolder* StreamProbe::folder = nullptr;

// None of these paths has to exist, and the fixture is not needed: the order follows from the text
// of the path.
TEST(StreamProbeOrder, ExtensionChoosesTheProbesInAnyCase)
{
    // The order for extensions without an entry of their own. PNG is among them and reaches the
    // image probe as the third.
    const std::vector<Probe> other { Probe::Probe_AviDV, Probe::Probe_WindowsMedia, Probe::Probe_Image,
                                     Probe::Probe_PngList, Probe::Probe_MediaDetector };
    const struct {
        const wchar_t* path;
        std::vector<Probe> order;
    } cases[] = {
        { L"/m/a.avi", { Probe::Probe_AviDV, Probe::Probe_MediaDetector } },
        { L"/m/a.MPG", { Probe::Probe_Mpeg, Probe::Probe_MediaDetector } },
        { L"/m/a.vob", { Probe::Probe_Mpeg, Probe::Probe_MediaDetector } },
        { L"/m/a.Img", { Probe::Probe_Mpeg, Probe::Probe_Image, Probe::Probe_MediaDetector } },
        { L"/m/a.mp3", { Probe::Probe_WindowsMedia, Probe::Probe_MediaDetector } },
        { L"/m/a.WAV", { Probe::Probe_MediaDetector } },
        { L"/m/a.stv", { Probe::Probe_PngList, Probe::Probe_MediaDetector } },
        { L"/m/a.MOV", { Probe::Probe_QuickTime } },
        { L"/m/a.jpeg", { Probe::Probe_Jpeg, Probe::Probe_Image } },
        { L"/m/a.png", other },
        { L"/m/a.d/noextension", other },
    };
    // In the last case the dot belongs to a folder's name, so the file counts as having no
    // extension.
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringA(c.path).GetString());
        EXPECT_EQ(c.order, CStreamInfoMiner::GetProbeOrder(c.path));
    }
}

// The upper-case copies show that the case of the extension does not matter, and the PNG named
// .jpg that the content has the last word: the JPEG probe turns it down and the image probe takes
// over.
TEST_F(StreamProbe, StillsListsAndJpegsAreDescribedByTheirOwnProbes)
{
    ReaderMine mine;
    const struct {
        std::string path;
        MinerType reader;
        // A JPEG is offered in four formats, the other kinds in one; the checks below look at the
        // first.
        int formats;
        LONG pixelFormat;
        double rate;
        LONG frames;
    } cases[] = {
        { Path("still.png"), Miner_Image, 1, 3, 0.0, 1 },
        { Copy("still.png", "STILL.PNG"), Miner_Image, 1, 3, 0.0, 1 },
        { Path("photo.jpg"), Miner_Jpeg, 4, 4, 0.0, 1 },
        { Copy("photo.jpg", "PHOTO.JPG"), Miner_Jpeg, 4, 4, 0.0, 1 },
        // Not a JPEG inside: the still probe after the JPEG probe.
        { Copy("still.png", "fake.jpg"), Miner_Image, 1, 3, 0.0, 1 },
        { Path("list.stv"), Miner_PngList, 1, 3, 10.0, 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto info = Describe(mine, c.path);
        if (!info)
            continue;
        EXPECT_EQ(CString(c.path.c_str()), info->GetFilePath());
        ASSERT_EQ(1, info->GetFileStreamCount());
        // Video dereferences the stream and format it is asked for, so their counts are asserted
        // first.
        ASSERT_EQ(c.formats, info->GetVideoStream(0)->GetFormatCount());
        const CVideoStreamInfo& video = Video(*info, 0, 0);
        EXPECT_EQ(c.reader, video.GetMinerType());
        EXPECT_EQ(CSize(40, 30), video.GetDIBFormat().GetFrameSize());
        EXPECT_EQ(Kernel::PixelFormat(c.pixelFormat), video.GetDIBFormat().GetPixelFormat());
        // Both rates in the table, 0 and 10, are exact as doubles, so they are compared without a
        // tolerance.
        EXPECT_EQ(c.rate, video.GetFrameRate());
        EXPECT_EQ(c.frames, video.GetSampleCount());
        // The description leads to a frame.
        EXPECT_EQ(S_OK, mine.Video(c.path, video, 0).status);
    }
}

TEST_F(StreamProbe, FilesNoProbeOfTheirExtensionReadsAreRefused)
{
    ReaderMine mine;
    // The extension is right and the content is not, so each probe in the order has to say no
    // before the file is refused.
    WriteBytes(Path("text.png"), Bytes(300, 'x'));
    WriteBytes(Path("empty.jpg"), {});
    // A picture named as a movie: the movie's probe alone runs.
    for (const std::string& path : { Copy("still.png", "still.mov"), Path("text.png"), Path("empty.jpg"),
                                      Path("missing.avi"), Copy("still.png", "still.stv") }) {
        SCOPED_TRACE(path);
        // With E_FAIL expected, Describe also makes sure that no result is left behind.
        Describe(mine, path, E_FAIL);
    }
}

TEST_F(StreamProbe, DVInAviByTheReadingChoice)
{
    // Three frames of each television system. The aspect is that of one pixel, not of the picture.
    const struct {
        const char* name;
        LONG height;
        double rate;
        double aspect;
    } systems[] = { { "pal.avi", 576, 25.0, 59.0 / 54.0 }, { "ntsc.avi", 480, 30000.0 / 1001.0, 10.0 / 11.0 } };
    // Choice 2 offers a single format, choice 3 three of them, in the order listed. The second of
    // choice 3 is the half-size one, which the row does not show.
    const struct {
        int choice;
        std::vector<std::pair<MinerType, LONG>> formats;  // reader, pixel format
    } choices[] = {
        { 2, { { Miner_IntelDV, 1 } } },
        { 3, { { Miner_DV, 4 }, { Miner_DV, 4 }, { Miner_DV, 8 } } },
    };
    for (const auto& s : systems) {
        for (const auto& c : choices) {
            SCOPED_TRACE(std::string(s.name) + " choice " + std::to_string(c.choice));
            // A new mine for each combination, so that nothing from an earlier choice can play a
            // part.
            ReaderMine mine;
            CMineOptions options;
            options.aviProbeMode = c.choice;
            // Has to come before Describe, as the choice decides which formats the probe lists.
            mine.SetOptions(options);
            auto info = Describe(mine, Path(s.name));
            if (!info)
                continue;
            ASSERT_EQ(2, info->GetFileStreamCount());
            const CVideoStreamInfoArray* video = info->GetVideoStream(0);
            ASSERT_TRUE(video);
            // The loop uses the same index for the table row and the description, so the counts
            // must agree.
            ASSERT_EQ(int(c.formats.size()), video->GetFormatCount());
            for (int f = 0; f < video->GetFormatCount(); ++f) {
                const CVideoStreamInfo& v = *video->GetVideoFormat(f);
                EXPECT_EQ(c.formats[size_t(f)].first, v.GetMinerType());
                EXPECT_EQ(Kernel::PixelFormat(c.formats[size_t(f)].second), v.GetDIBFormat().GetPixelFormat());
                // The second format of choice 3 halves both directions, 720 x 576 to 360 x 288,
                // and is described as progressive. Its pixels keep their aspect, since both sides
                // shrink alike.
                const bool half = c.choice == 3 && f == 1;
                EXPECT_EQ(CSize(half ? 360 : 720, half ? s.height / 2 : s.height), v.GetDIBFormat().GetFrameSize());
                EXPECT_EQ(half ? Interlace_Progressive : Interlace_Field1First, v.GetInterlacingType());
                EXPECT_NEAR(s.aspect, v.GetDIBFormat().GetPixelAspectRatio(), 1e-9);
                EXPECT_NEAR(s.rate, v.GetFrameRate(), 1e-9);
                EXPECT_EQ(3, v.GetSampleCount());
            }
            // The PCM stream beside the picture.
            const CAudioStreamInfoArray* audio = info->GetAudioStream(1);
            ASSERT_TRUE(audio);
            ASSERT_EQ(1, audio->GetFormatCount());
            const CAudioStreamInfo& a = *audio->GetAudioFormat(0);
            EXPECT_EQ(Miner_Avi, a.GetMinerType());
            EXPECT_EQ(48000, a.GetPCMFormat().GetSampleRate());
            EXPECT_EQ(16, a.GetPCMFormat().GetBitsPerSample());
            EXPECT_EQ(2, a.GetPCMFormat().GetChannelCount());
        }
    }
}

TEST_F(StreamProbe, InterleavedDVCarriesItsSoundAsASecondStream)
{
    for (const char* system : { "pal", "ntsc" }) {
        SCOPED_TRACE(system);
        const Bytes raw = ReadBytes(Path(std::string(system) + ".dv"));
        // The fixed size of a frame at 25 Mbit/s, for 625 lines and for 525.
        const size_t frameBytes = std::string(system) == "pal" ? 144000 : 120000;
        // The slices below cut the file at multiples of the frame size, so it must hold exactly
        // three frames.
        ASSERT_EQ(3 * frameBytes, raw.size());
        std::vector<Bytes> frames;
        for (size_t n = 0; n < 3; ++n)
            frames.emplace_back(raw.begin() + long(n * frameBytes), raw.begin() + long((n + 1) * frameBytes));
        const std::string path = Path(std::string(system) + "-type1.avi");
        // The AVI declares a single "iavs" stream. The second stream expected below must therefore
        // come from the sound inside the DV frames.
        WriteBytes(path, OneStreamAvi("iavs", "dvsd", frames));

        ReaderMine mine;
        auto info = Describe(mine, path);
        if (!info)
            continue;
        ASSERT_EQ(2, info->GetFileStreamCount());
        // The options are left at their defaults here, and these too give three DV formats.
        EXPECT_EQ(3, info->GetVideoStream(0)->GetFormatCount());
        EXPECT_EQ(Miner_DV, Video(*info, 0, 0).GetMinerType());
        const CAudioStreamInfo& audio = *info->GetAudioStream(1)->GetAudioFormat(0);
        EXPECT_EQ(Miner_DVAudio, audio.GetMinerType());
        EXPECT_EQ(48000, audio.GetPCMFormat().GetSampleRate());
        EXPECT_EQ(2, audio.GetPCMFormat().GetChannelCount());
        // 48 kHz over 25 or 29.97 frames a second, three frames.
        EXPECT_EQ(std::string(system) == "pal" ? 5760 : 4805, audio.GetSampleCount());
    }
}

// A copy of an AVI whose main header, OpenDML header and stream headers claim
// a billion frames and samples.
std::string ClaimingABillion(const std::string& from, const std::string& to)
{
    Bytes bytes = ReadBytes(from);
    // Overwrites four bytes with 1000000000, low byte first as RIFF stores numbers.
    auto put = [&](size_t at) {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(1000000000u >> (8 * i));
    };
    // Searches the bytes for a chunk's code without walking the RIFF structure. The loop below
    // adds 8 to skip code and size, because the field offsets count from the chunk's data, and
    // then searches on behind the match, so the headers of both streams are changed.
    auto find = [&](const char* code, size_t from) {
        const auto it = std::search(bytes.begin() + long(from), bytes.end(), code, code + 4);
        return it == bytes.end() ? std::string::npos : size_t(it - bytes.begin());
    };
    // avih: total frames at 16; dmlh: total frames at 0; strh: length at 32.
    for (const auto& [code, field] : { std::pair { "avih", 16 }, std::pair { "dmlh", 0 }, std::pair { "strh", 32 } })
        for (size_t at = find(code, 0); at != std::string::npos; at = find(code, at + 4))
            put(at + 8 + size_t(field));
    WriteBytes(to, bytes);
    return to;
}

TEST_F(StreamProbe, HeaderCountsAreBoundedByTheIndex)
{
    // DV by the engine's AVI parser; Motion JPEG by the media detector.
    for (const char* name : { "pal.avi", "mjpeg.avi" }) {
        SCOPED_TRACE(name);
        ReaderMine mine;
        auto truth = Describe(mine, Path(name));
        auto claimed = Describe(mine, ClaimingABillion(Path(name), Path(std::string("claimed_") + name)));
        // Both descriptions are needed from here on, so the test stops if either is missing.
        ASSERT_TRUE(truth && claimed);
        ASSERT_EQ(2, claimed->GetFileStreamCount());
        const CVideoStreamInfo& video = Video(*claimed, 0, 0);
        // The true numbers: three DV frames, and five seconds of Motion JPEG at ten a second.
        EXPECT_EQ(name == std::string("pal.avi") ? 3 : 50, video.GetSampleCount());
        EXPECT_EQ(Video(*truth, 0, 0).GetSampleCount(), video.GetSampleCount());
        // The duration must follow the corrected count; a billion frames would give years.
        EXPECT_NEAR(Video(*truth, 0, 0).GetDuration().GetSeconds(), video.GetDuration().GetSeconds(), 0.1);
        const CAudioStreamInfo& audio = *claimed->GetAudioStream(1)->GetAudioFormat(0);
        EXPECT_EQ(truth->GetAudioStream(1)->GetAudioFormat(0)->GetSampleCount(), audio.GetSampleCount());
        // An absolute limit beside the comparison, in case both descriptions were wrong alike: the
        // longer sound has 40000 samples.
        EXPECT_LT(audio.GetSampleCount(), 48000);
    }
}

// What ffprobe sees of a file's streams, in order: kind, width or sample
// rate, height or channels, frame rate (0 for sound), duration in seconds.
struct Seen {
    bool video;
    LONG sizeOrRate, heightOrChannels;
    double frameRate, seconds;
};

// Reads ffprobe's output as lines of key=value. With the section marks switched off, a codec_type
// line is what begins a new stream, and the values after it belong to the stream begun last.
std::vector<Seen> Ffprobe(const std::string& path)
{
    std::string text;
    EXPECT_TRUE(RunTool({ "ffprobe", "-v", "error", "-show_entries",
                          "stream=codec_type,width,height,sample_rate,channels,r_frame_rate,duration:format=duration",
                          "-of",
                          "default=nw=1", path },
                        &text));
    std::vector<Seen> streams;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "codec_type") {
            // The sizes, rate and duration start at zero, and zero later means "not given".
            streams.push_back({ value == "video", 0, 0, 0, 0 });
            continue;
        }
        // Values before the first stream have nowhere to go, and "N/A" is left at zero so that a
        // later duration can still fill it.
        if (streams.empty() || value == "N/A")
            continue;
        Seen& seen = streams.back();
        // The same two fields serve both kinds, so the key counts only for its own kind: a width
        // for a picture, a sample rate for sound.
        if ((key == "width" && seen.video) || (key == "sample_rate" && !seen.video))
            seen.sizeOrRate = std::stol(value);
        else if ((key == "height" && seen.video) || (key == "channels" && !seen.video))
            seen.heightOrChannels = std::stol(value);
        else if (key == "r_frame_rate" && seen.video) {
            // The rate comes as a fraction, such as 30000/1001 for 29.97. A number without a
            // denominator is divided by 1, and a zero denominator gives a rate of 0.
            long num = 0, den = 1;
            std::sscanf(value.c_str(), "%ld/%ld", &num, &den);
            seen.frameRate = den ? double(num) / double(den) : 0;
        } else if (key == "duration" && seen.seconds == 0) {
            // A stream without its own duration has the file's.
            seen.seconds = std::stod(value);
        }
    }
    return streams;
}

TEST_F(StreamProbe, EveryStreamIsDescribedAsFfprobeSeesIt)
{
    for (const char* name : { "h264.mp4", "raw.avi", "pal.dv", "ntsc.dv", "mpeg4.mov" }) {
        SCOPED_TRACE(name);
        // A file may be absent when ffmpeg was built without the encoder it needs, as with
        // libx264; its case is then passed over.
        if (!std::filesystem::exists(Path(name)))
            continue;
        const auto seen = Ffprobe(Path(name));
        ReaderMine mine;
        auto info = Describe(mine, Path(name));
        if (!info)
            continue;
        EXPECT_EQ(LONG(seen.size()), info->GetFileStreamCount());
        // A difference in the counts is reported above. The smaller one bounds the loop, so that
        // neither side is read past its end.
        for (size_t i = 0; i < std::min(seen.size(), size_t(info->GetFileStreamCount())); ++i) {
            SCOPED_TRACE(i);
            const Seen& s = seen[i];
            if (s.video) {
                const CVideoStreamInfoArray* formats = info->GetVideoStream(int(i));
                EXPECT_TRUE(formats && formats->GetFormatCount() > 0);
                // The expectation above has recorded the failure; leaving the round here avoids
                // reading a format that is not there, and the other streams are still checked.
                if (!formats || formats->GetFormatCount() == 0)
                    continue;
                const CVideoStreamInfo& v = *formats->GetVideoFormat(0);
                EXPECT_EQ(CSize(s.sizeOrRate, s.heightOrChannels), v.GetDIBFormat().GetFrameSize());
                // A movie's frames come at their own times.
                if (v.GetFrameRate() > 0) {
                    EXPECT_NEAR(s.frameRate, v.GetFrameRate(), 0.01);
                }
                // The tolerance is a little more than one frame at 25 a second, which lasts 0.04
                // s.
                EXPECT_NEAR(s.seconds, v.GetDuration().GetSeconds(), 0.05);
                // The described format is one its reader delivers.
                EXPECT_EQ(S_OK, mine.Video(Path(name), v, 0, LONG(i)).status);
            } else {
                const CAudioStreamInfoArray* formats = info->GetAudioStream(int(i));
                EXPECT_TRUE(formats && formats->GetFormatCount() > 0);
                if (!formats || formats->GetFormatCount() == 0)
                    continue;
                const CAudioStreamInfo& a = *formats->GetAudioFormat(0);
                EXPECT_EQ(s.sizeOrRate, a.GetPCMFormat().GetSampleRate());
                EXPECT_EQ(s.heightOrChannels, a.GetPCMFormat().GetChannelCount());
                // Samples per channel divided by the rate give seconds, so 22050 samples at 22050
                // Hz are one second.
                EXPECT_NEAR(s.seconds, double(a.GetSampleCount()) / s.sizeOrRate, 0.05);
            }
        }
    }
}

TEST_F(StreamProbe, DVWhoseFirstFrameHasNoDVSizeIsNotDescribedAsDV)
{
    const Bytes raw = ReadBytes(Path("pal.dv"));
    // One whole PAL frame is cut off the front below, so at least that much must be there.
    ASSERT_GE(raw.size(), size_t(144000));
    const Bytes frame(raw.begin(), raw.begin() + 144000);
    // The first frames have 143999, 144001 and 0 bytes, and a whole frame follows each of them. A
    // probe that looked further than the first frame would find DV.
    const struct {
        const char* name;
        std::string type;
        std::vector<Bytes> frames;
    } cases[] = {
        { "short.avi", "iavs", { Bytes(frame.begin(), frame.end() - 1), frame } },
        { "long.avi", "vids", { Bytes(144001, 7), frame } },
        { "empty frame.avi", "vids", { Bytes(), frame } },
    };
    ReaderMine mine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The odd sizes get a pad byte in the file, but chunk header and index keep the true size,
        // so the reader sees 143999 and not 144000.
        WriteBytes(Path(c.name), OneStreamAvi(c.type, "dvsd", c.frames));
        // Left to the media detector: whatever it describes is read through
        // the reading graphs, never by the DV readers.
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        // Called directly and not through Describe, because here a refusal is as good as a
        // description.
        if (mine.Formats(CString(Path(c.name).c_str()), info) != S_OK)
            continue;
        // Streams without a picture give no array and are passed over.
        for (int s = 0; s < info->GetFileStreamCount(); ++s)
            if (const CVideoStreamInfoArray* video = info->GetVideoStream(s)) {
                for (int f = 0; f < video->GetFormatCount(); ++f)
                    EXPECT_EQ(Miner_DirectShow, video->GetVideoFormat(f)->GetMinerType());
            }
    }
    // The same layout with a whole frame first is described.
    WriteBytes(Path("whole.avi"), OneStreamAvi("vids", "dvsd", { frame, frame }));
    // Shows that the cases above turn on the frame's size and not on the hand-made AVI, which is
    // accepted here.
    Describe(mine, Path("whole.avi"));
}

} // namespace
