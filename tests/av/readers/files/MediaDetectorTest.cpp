// The reading graphs and the media detector: files made by ffmpeg are opened
// through the file source, the splitters and decoders the rule table names,
// and described by the detector and by the media-detector probe.
#include "ReaderMine.h"
#include "RiffWriter.h"

#include "engine/module/MediaSwitches.h"
#include "engine/dshow/MinerRenderer.h"
#include "readers/MinerTypes.h"
#include "readers/dshow/MineMediaDet.h"

#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/VideoStreamInfoArray.h"

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <atlbase.h>
#include <dshow.h>
#include <mmreg.h>
#include <objbase.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

// Widens byte by byte, so it is right for ASCII names only; a UTF-8 name would come out as one
// wide character for each of its bytes.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// What ffprobe counts of a file's first video ("v") or audio ("a") stream:
// frames decoded, or samples as the sum of its packets' durations.
LONG ProbeCountOnce(const std::string& path, const std::string& kind)
{
    std::string out;
    if (kind == "v") {
        RunTool({ "ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                  "stream=nb_read_frames", "-of", "csv=p=0", path },
                &out);
        // Reads the leading digits and ignores what follows them. With no digits at all std::stol
        // throws, and the test fails there.
        return std::stol(out);
    }
    RunTool({ "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=sample_rate,time_base", "-of",
              "csv=p=0", path },
            &out);
    // The output is one line such as "22050,1/90000": the sample rate, then the time base as a
    // fraction. The denominator starts at 1 so that a line that cannot be read gives a count of 0
    // and no division by zero.
    long rate = 0, num = 0, den = 1;
    std::sscanf(out.c_str(), "%ld,%ld/%ld", &rate, &num, &den);
    out.clear();
    RunTool({ "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "packet=duration", "-of", "csv=p=0",
              path },
            &out);
    long long ticks = 0;
    // One packet duration stands on each line. atoll stops at the line's end, and a line that is
    // no number adds 0. A last line without a newline ends the loop too.
    for (size_t at = 0; at < out.size();) {
        ticks += std::atoll(out.c_str() + at);
        const size_t end = out.find('\n', at);
        at = end == std::string::npos ? out.size() : end + 1;
    }
    // Ticks times the time base are seconds, and seconds times the rate are samples: 90000 ticks
    // of 1/90000 at 22050 Hz are 22050 samples. The sum is made in double and rounded once at the
    // end, so that single packets add no rounding errors.
    return LONG(std::llround(double(ticks) * num * rate / den));
}

// Keeps each count for the whole run, since two tests ask about the same clips and each answer
// costs one or two runs of ffprobe. The key is kind and path, so a file must not be rewritten with
// other content once it has been counted.
LONG ProbeCount(const std::string& path, const std::string& kind)
{
    static std::map<std::string, LONG> known;
    const std::string key = kind + path;
    auto it = known.find(key);
    return it != known.end() ? it->second : (known[key] = ProbeCountOnce(path, kind));
}

// The clips are made once for the suite, and the tests find them by name through Path. Tests add
// files of their own to the same folder, so a new file's name must not be one that another test
// reads.
class MediaDetector : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Made before the look for ffmpeg, because SetUp calls Path, which needs the folder even
        // when there are no clips.
        folder = new TestSupport::TempFolder;
        if (!TestSupport::HasProgram("ffmpeg"))
            return;
        auto make = [](const std::vector<std::string>& args) {
            std::vector<std::string> all { "ffmpeg", "-v", "error", "-y" };
            all.insert(all.end(), args.begin(), args.end());
            RunTool(all);
        };
        // The picture source has no end, so every clip that uses it must limit its length. The
        // sound ends by itself after one second, so clip.avi has half a second of picture, 5
        // frames at 10 a second, beside a full second of sound.
        const std::vector<std::string> picture { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=10" };
        const std::vector<std::string> sound { "-f", "lavfi", "-i", "sine=r=22050:d=1" };
        // Both inputs go before the tail, since ffmpeg applies options to the file named after
        // them: put earlier, the codec options would choose decoders for the inputs.
        auto both = [&](std::vector<std::string> tail) {
            std::vector<std::string> args = picture;
            args.insert(args.end(), sound.begin(), sound.end());
            args.insert(args.end(), tail.begin(), tail.end());
            make(args);
        };
        make({ "-f", "lavfi", "-i", "sine=r=44100:d=1", "-c:a", "pcm_s16le", Path("tone.wav") });
        both({ "-frames:v", "5", "-c:v", "mjpeg", "-c:a", "pcm_s16le", "-ac", "2", Path("clip.avi") });
        // MPEG has no rate of 10 frames a second.
        both({ "-frames:v", "5", "-r", "25", "-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg", Path("clip.mpg") });
        both({ "-frames:v", "5", "-r", "25", "-s", "720x576", "-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob",
               Path("clip.vob") });
        make({ "-f", "lavfi", "-i", "sine=r=44100:d=1", "-c:a", "libmp3lame", Path("tone.mp3") });
        make({ "-f", "lavfi", "-i", "testsrc2=s=720x576:r=25", "-frames:v", "3", "-c:v", "dvvideo", "-pix_fmt",
               "yuv420p", Path("dv.avi") });
        // Raw DV with its sound, three frames by time.
        make({ "-f", "lavfi", "-i", "testsrc2=s=720x576:r=25", "-f", "lavfi", "-i", "sine=r=48000", "-t", "0.12", "-c:v",
               "dvvideo", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-ac", "2", "-f", "dv", Path("pal.dv") });
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        // clip.avi stands for the whole set: without ffmpeg nothing is made and it is missing.
        if (!std::filesystem::exists(Path("clip.avi")))
            GTEST_SKIP() << "ffmpeg is not installed";
        // COM has to be up on this thread before a test creates a detector. TearDown runs after
        // the test body's locals are gone, so the detectors are released before COM is.
        CoInitialize(nullptr);
    }
    void TearDown() override { CoUninitialize(); }

    static std::string Path(const std::string& name) { return folder->Native(name); }
    static TestSupport::TempFolder* folder;
};

TestSupport::TempFolder* MediaDetector::folder = nullptr;

// One row for each stream, in the order in which the detector numbers them. Width and height are
// read for video rows only, channels for sound rows only; rate serves both. The connection is the
// subtype with which the stream reached its renderer, so it is the decoded format and not the one
// in the file.
struct Expected {
    bool video;
    GUID connection;
    LONG width, height;  // video
    double rate;         // frames a second or samples a second
    LONG slack;          // how far the count may be from ffprobe's (MPEG's lengths are estimates)
    WORD channels;
};

TEST_F(MediaDetector, RecordsEveryStreamThatReachesARenderer)
{
    const struct {
        std::string file;
        std::vector<Expected> streams;
    } cases[] = {
        { "tone.wav", { { false, MEDIASUBTYPE_PCM, 0, 0, 44100, 0, 1 } } },
        { "clip.avi",
          { { true, MEDIASUBTYPE_RGB32, 64, 48, 10, 0, 0 }, { false, MEDIASUBTYPE_PCM, 0, 0, 22050, 0, 2 } } },
        { "clip.mpg",
          { { true, MEDIASUBTYPE_RGB32, 64, 48, 25, 1, 0 }, { false, MEDIASUBTYPE_PCM, 0, 0, 22050, 1152, 1 } } },
        { "clip.vob",
          { { true, MEDIASUBTYPE_RGB32, 720, 576, 25, 1, 0 }, { false, MEDIASUBTYPE_PCM, 0, 0, 22050, 1152, 1 } } },
        // MP3 decoding is off: its output leads nowhere.
        { "tone.mp3", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A new detector for each file, because one opens only once.
        CMineMediaDet detector;
        ASSERT_EQ(S_OK, detector.Open(Wide(Path(c.file)).c_str()));
        LONG count = -1;
        ASSERT_EQ(S_OK, detector.GetOutputStreamCount(&count));
        // Must stop the test on a mismatch, since the count bounds the index into the expected
        // rows. For tone.mp3 it also shows that a file may open well and yet have no streams.
        ASSERT_EQ(LONG(c.streams.size()), count);
        for (LONG i = 0; i < count; ++i) {
            const Expected& e = c.streams[size_t(i)];
            ASSERT_EQ(S_OK, detector.SetCurrentStream(i));
            GUID major {};
            ASSERT_EQ(S_OK, detector.GetStreamType(&major));
            EXPECT_TRUE(major == (e.video ? MEDIATYPE_Video : MEDIATYPE_Audio));
            // Records are numbered as the streams are, so the index given to SetCurrentStream
            // finds the same stream here.
            const auto& record = detector.GetRecords()[size_t(i)];
            EXPECT_TRUE(*record.connectionType.Subtype() == e.connection);
            ULONG types = 0;
            ASSERT_EQ(S_OK, detector.GetMediaTypeCount(&types));
            EXPECT_GE(types, 1u);
            double seconds = 0;
            EXPECT_EQ(S_OK, detector.GetStreamLength(&seconds));
            if (e.video) {
                double rate = 0;
                EXPECT_EQ(S_OK, detector.GetFrameRate(&rate));
                EXPECT_NEAR(e.rate, rate, 1e-9);
                LONG frames = 0;
                EXPECT_EQ(S_OK, detector.GetFrameCount(&frames));
                // ProbeCount decodes the stream and counts its frames. The AVI has a slack of 0
                // and must match exactly; the MPEG files may be one frame out.
                EXPECT_NEAR(ProbeCount(Path(c.file), "v"), frames, e.slack);
                const VIDEOINFOHEADER* vih = VnVideoInfo(&record.connectionType);
                ASSERT_TRUE(vih);
                EXPECT_EQ(e.width, vih->bmiHeader.biWidth);
                // The height of a bitmap header is negative for rows stored top down, so either
                // direction passes.
                EXPECT_EQ(e.height, std::abs(vih->bmiHeader.biHeight));
                LONG samples = 0;
                // Each kind refuses the other's question, but with different codes: E_FAIL for
                // samples of a video stream, VFW_E_INVALIDMEDIATYPE for the frame rate of a sound
                // stream.
                EXPECT_EQ(E_FAIL, detector.GetSampleCount(&samples));
            } else {
                const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(record.connectionType.Format());
                EXPECT_EQ(DWORD(e.rate), wfx->nSamplesPerSec);
                EXPECT_EQ(e.channels, wfx->nChannels);
                EXPECT_EQ(16, wfx->wBitsPerSample);
                LONG samples = 0;
                EXPECT_EQ(S_OK, detector.GetSampleCount(&samples));
                const LONG expected = ProbeCount(Path(c.file), "a");
                // With a slack of 1152, a probed count of 22050 lets 20898 to 23202 pass. The WAVE
                // and AVI rows have a slack of 0.
                EXPECT_NEAR(expected, samples, e.slack);
                // The length is checked against the probed samples and not against the detector's
                // own count, so a wrong count cannot hide a wrong length: 44100 samples at 44100
                // Hz must give 1 second, give or take 0.05.
                EXPECT_NEAR(double(expected) / e.rate, seconds, 0.05);
                double rate = 0;
                EXPECT_EQ(VFW_E_INVALIDMEDIATYPE, detector.GetFrameRate(&rate));
            }
        }
    }
}

TEST_F(MediaDetector, QueriesAnswerByTheirOrderAndBounds)
{
    CMineMediaDet detector;
    LONG count = 0;
    GUID major {};
    double value = 7;
    LONG frames = 0;
    // Before Open.
    EXPECT_EQ(E_INVALIDARG, detector.GetOutputStreamCount(&count));
    // The null pointer is reported even though no file is open, so that check comes before the one
    // for an open file.
    EXPECT_EQ(E_POINTER, detector.GetOutputStreamCount(nullptr));
    // An empty name does not use up the detector's one opening: the next Open succeeds. A file
    // that was tried and failed does use it up, as the end of this test shows.
    EXPECT_EQ(E_FAIL, detector.Open(L""));
    ASSERT_EQ(S_OK, detector.Open(Wide(Path("clip.avi")).c_str()));
    EXPECT_EQ(E_FAIL, detector.Open(Wide(Path("tone.wav")).c_str()));
    // Before a stream is chosen.
    EXPECT_EQ(E_FAIL, detector.GetStreamType(&major));
    // The codes differ by query while no stream is chosen: the stream type gives E_FAIL, the frame
    // rate and frame count E_INVALIDARG.
    EXPECT_EQ(E_INVALIDARG, detector.GetFrameRate(&value));
    EXPECT_EQ(E_INVALIDARG, detector.GetFrameCount(&frames));
    // The clip has streams 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(E_INVALIDARG, detector.SetCurrentStream(2));
    EXPECT_EQ(E_INVALIDARG, detector.SetCurrentStream(-1));
    ASSERT_EQ(S_OK, detector.SetCurrentStream(0));
    EXPECT_EQ(E_POINTER, detector.GetFrameRate(nullptr));
    ULONG types = 0;
    ASSERT_EQ(S_OK, detector.GetMediaTypeCount(&types));
    ASSERT_GE(types, 1u);
    // One slot more than there are types, so that the array is as long as the too large request
    // below claims.
    std::vector<AM_MEDIA_TYPE*> copies(types + 1, nullptr);
    // The range must lie within the types and its start must be an existing type, even for a count
    // of 0. In the third call 1 + 0xFFFFFFFF wraps to 0 in 32 bits, so a check that only adds the
    // two would let it through.
    EXPECT_EQ(E_INVALIDARG, detector.GetMediaTypes(0, types + 1, copies.data()));
    EXPECT_EQ(E_INVALIDARG, detector.GetMediaTypes(types, 0, copies.data()));
    EXPECT_EQ(E_INVALIDARG, detector.GetMediaTypes(1, 0xFFFFFFFFu, copies.data()));
    ASSERT_EQ(S_OK, detector.GetMediaTypes(0, types, copies.data()));
    for (ULONG i = 0; i < types; ++i) {
        EXPECT_TRUE(copies[i]->majortype == MEDIATYPE_Video);
        // The caller owns the copies. DeleteMediaType frees the format block as well as the
        // structure; the spare last slot stays null and is left alone.
        DeleteMediaType(copies[i]);
    }
    // A file no filter reads, and one that is not there.
    CMineMediaDet text;
    // The name ends like a wave file's but the content is plain text, so the extension alone must
    // not get it opened.
    WriteBytes(Path("text.wav"), std::vector<uint8_t>(300, 'x'));
    EXPECT_TRUE(FAILED(text.Open(Wide(Path("text.wav")).c_str())));
    EXPECT_EQ(E_FAIL, text.Open(Wide(Path("tone.wav")).c_str()));  // opened once, even after a failure
    CMineMediaDet missing;
    EXPECT_TRUE(FAILED(missing.Open(Wide(Path("missing.avi")).c_str())));
}

TEST_F(MediaDetector, MP3IsDecodedOnlyWhileTheSwitchIsOn)
{
    EnableMP3(true);
    CMineMediaDet detector;
    const HRESULT opened = detector.Open(Wide(Path("tone.mp3")).c_str());
    // The switch matters while the graph is built in Open. It goes off before the result is
    // checked, so that a failing ASSERT cannot leave it on for the tests that expect no MP3
    // streams.
    EnableMP3(false);
    ASSERT_EQ(S_OK, opened);
    LONG count = 0;
    ASSERT_EQ(S_OK, detector.GetOutputStreamCount(&count));
    EXPECT_EQ(1, count);
}

TEST_F(MediaDetector, DVVideoIsDecodedWithItsInterlacedPicture)
{
    CMineMediaDet detector;
    ASSERT_EQ(S_OK, detector.Open(Wide(Path("dv.avi")).c_str()));
    LONG count = 0;
    ASSERT_EQ(S_OK, detector.GetOutputStreamCount(&count));
    ASSERT_EQ(1, count);
    const CMediaType& type = detector.GetRecords()[0].connectionType;
    // The format block may be read as a VIDEOINFOHEADER2 only after this check, and only that
    // header carries the interlace flags.
    ASSERT_TRUE(*type.FormatType() == FORMAT_VideoInfo2);
    const auto* vih = reinterpret_cast<const VIDEOINFOHEADER2*>(type.Format());
    EXPECT_EQ(720, vih->bmiHeader.biWidth);
    EXPECT_EQ(576, std::abs(vih->bmiHeader.biHeight));
    // The mask keeps the IsInterlaced and Field1First bits. Being equal to IsInterlaced alone
    // means that the picture is interlaced and that its first field is not the one shown first.
    EXPECT_EQ(DWORD(AMINTERLACE_IsInterlaced), vih->dwInterlaceFlags & 5);
    EXPECT_EQ(3, detector.GetRecords()[0].frameCount);
}

// An AVI of one interleaved DV stream ("iavs") holding the frames, with the DV
// format block given.
std::vector<uint8_t> InterleavedDVAvi(const std::vector<std::vector<uint8_t>>& frames, const std::vector<uint8_t>& dvinfo)
{
    // Begin hands back a mark that End takes to close the chunk, so chunks must be closed from the
    // inside out: strf, strl, hdrl. The index lies beside the movi list, and the RIFF chunk closes
    // last, around everything.
    RiffWriter w;
    const size_t riff = w.Begin("RIFF", "AVI ");
    const size_t hdrl = w.Begin("LIST", "hdrl");
    MainHeader(w, 1, uint32_t(frames.size()));
    const size_t strl = w.Begin("LIST", "strl");
    StreamHeader(w, "iavs", "dvsd", uint32_t(frames.size()), 25, 1);
    // For an interleaved stream the format chunk holds the DV format block in place of a bitmap
    // header, and the splitter learns the picture's shape from it.
    const size_t strf = w.Begin("strf");
    w.Raw(dvinfo);
    w.End(strf);
    w.End(strl);
    w.End(hdrl);
    const size_t movi = w.Begin("LIST", "movi");
    std::vector<std::pair<uint32_t, uint32_t>> index;
    for (const auto& frame : frames) {
        // Taken before the chunk is written, so that the offset points at the chunk's header and
        // not past it. It counts from the movi list, not from the start of the file, and the size
        // leaves out the chunk header.
        index.emplace_back(uint32_t(w.Position() - movi - 8), uint32_t(frame.size()));
        w.Chunk("00dc", frame);
    }
    w.End(movi);
    const size_t idx1 = w.Begin("idx1");
    // An entry is four 32-bit fields in a fixed order: code, flags, offset, size. The entries
    // follow the order of the frames.
    for (const auto& [offset, size] : index) {
        w.Code("00dc");
        w.U32(0x10);
        w.U32(offset);
        w.U32(size);
    }
    w.End(idx1);
    w.End(riff);
    return w.Bytes();
}

TEST_F(MediaDetector, InterleavedDVIsReadAtFourResolutionsWithItsPictureAspect)
{
    const std::vector<uint8_t> raw = ReadBytes(Path("pal.dv"));
    // Raw DV has no container, so frame n simply starts at n * 144000. The check comes before the
    // cutting, which would otherwise run past the end of a shorter file.
    ASSERT_EQ(3u * 144000u, raw.size());
    std::vector<std::vector<uint8_t>> frames;
    for (size_t n = 0; n < 3; ++n)
        frames.emplace_back(raw.begin() + long(n * 144000), raw.begin() + long((n + 1) * 144000));
    for (const bool wide : { false, true }) {
        SCOPED_TRACE(wide ? "16:9" : "4:3");
        std::vector<uint8_t> dvinfo(32, 0);
        // This byte is all that differs between the two files. The frames are the same, so a
        // different aspect ratio in the result can only come from the format block.
        if (wide)
            dvinfo[21] = 0x02;  // the video auxiliary control's display mode
        const std::string path = Path(wide ? "wide.avi" : "normal.avi");
        WriteBytes(path, InterleavedDVAvi(frames, dvinfo));

        CMineMediaDet detector;
        ASSERT_EQ(S_OK, detector.Open(Wide(path).c_str()));
        ASSERT_TRUE(detector.HasInterleavedDV());
        const auto& records = detector.GetRecords();
        // The file has one stream but gives two records, because the DV splitter parts it into
        // picture and sound, picture first.
        ASSERT_EQ(2u, records.size());
        const auto& video = records[0];
        ASSERT_TRUE(*video.connectionType.Type() == MEDIATYPE_Video);
        ASSERT_TRUE(video.dvDecoder);
        EXPECT_EQ(3, video.frameCount);
        // Each size halves the one before, largest first, from 720 x 576 down to 90 x 72. The
        // order of the offered types is part of what is checked.
        const std::vector<std::pair<LONG, LONG>> sizes { { 720, 576 }, { 360, 288 }, { 180, 144 }, { 90, 72 } };
        ASSERT_EQ(sizes.size(), video.offeredTypes.size());
        size_t i = 0;
        for (const CMediaType& type : video.offeredTypes) {
            ASSERT_TRUE(*type.FormatType() == FORMAT_VideoInfo2);
            const auto* vih = reinterpret_cast<const VIDEOINFOHEADER2*>(type.Format());
            EXPECT_EQ(sizes[i].first, vih->bmiHeader.biWidth);
            EXPECT_EQ(sizes[i].second, std::abs(vih->bmiHeader.biHeight));
            ++i;
        }
        const auto* connected = reinterpret_cast<const VIDEOINFOHEADER2*>(video.connectionType.Format());
        // The frame size is the same for both shapes, so only these two fields tell a 16:9 picture
        // from a 4:3 one.
        EXPECT_EQ(wide ? 16u : 4u, connected->dwPictAspectRatioX);
        EXPECT_EQ(wide ? 9u : 3u, connected->dwPictAspectRatioY);

        const auto& audio = records[1];
        ASSERT_TRUE(*audio.connectionType.Type() == MEDIATYPE_Audio);
        const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(audio.connectionType.Format());
        EXPECT_EQ(48000u, wfx->nSamplesPerSec);
        EXPECT_EQ(2, wfx->nChannels);
        EXPECT_EQ(5760, audio.sampleCount);  // 0.12 s at 48 kHz
    }
}

// Asks the rule table alone, without a graph, a file or COM, so it needs neither the fixture nor
// ffmpeg.
TEST(ReadingGraphRules, PreferredFiltersByType)
{
    // Sets only the major type and the subtype, so a rule is found by these two alone. The rest is
    // zero, with no format block to free.
    auto type = [](const GUID& major, const GUID& sub) {
        AM_MEDIA_TYPE mt {};
        mt.majortype = major;
        mt.subtype = sub;
        return mt;
    };
    const GUID mp3 = VnFourCCSubtype(0x55);
    const GUID wma = VnFourCCSubtype(0x161);
    const GUID mjpg = VnFourCCSubtype(0x47504A4D);
    const GUID cvid = VnFourCCSubtype(0x64697663);
    const GUID avc1 = VnFourCCSubtype(0x31637661);
    const GUID mp4v = VnFourCCSubtype(0x7634706D);
    // The filters of a row stand in the order in which they are named and are compared place by
    // place. An empty list means that the table names none for the type.
    const struct {
        const char* name;
        AM_MEDIA_TYPE mt;
        bool mp3On;
        std::vector<CLSID> filters;
    } cases[] = {
        { "avi", type(MEDIATYPE_Stream, MEDIASUBTYPE_Avi), false, { CLSID_AviSplitter } },
        { "raw dv", type(MEDIATYPE_Stream, MEDIASUBTYPE_dvsd), false, { CLSID_AviSplitter } },
        { "mpeg-1 system", type(MEDIATYPE_Stream, MEDIASUBTYPE_MPEG1System), false, { CLSID_MCMpegSplitter, CLSID_MPEG1Splitter } },
        { "mpeg-2 program", type(MEDIATYPE_Stream, MEDIASUBTYPE_MPEG2_PROGRAM), false, { CLSID_MCMpegSplitter } },
        { "mp3 file", type(MEDIATYPE_Stream, MEDIASUBTYPE_MPEG1Audio), false, { CLSID_MCMpegAudioDecoder, CLSID_MPEG1Splitter } },
        { "wave", type(MEDIATYPE_Stream, MEDIASUBTYPE_WAVE), false, { CLSID_WAVEParser } },
        { "unknown stream", type(MEDIATYPE_Stream, GUID_NULL), false, {} },
        { "interleaved dv", type(MEDIATYPE_Interleaved, MEDIASUBTYPE_dvsd), false, { CLSID_DVSplitter } },
        { "mp3 off", type(MEDIATYPE_Audio, mp3), false, {} },
        { "mp3 on", type(MEDIATYPE_Audio, mp3), true, { CLSID_MP3Decoder } },
        { "mpeg audio", type(MEDIATYPE_Audio, MEDIASUBTYPE_MPEG1AudioPayload), false, { CLSID_MCMpegAudioDecoder, CLSID_CMpegAudioCodec } },
        { "no subtype", type(MEDIATYPE_Audio, GUID_NULL), false, { CLSID_ACMWrapper, CLSID_MCMpegAudioDecoder, CLSID_CMpegAudioCodec } },
        { "rgb", type(MEDIATYPE_Video, MEDIASUBTYPE_RGB32), false, { CLSID_Colour2 } },
        { "dv video", type(MEDIATYPE_Video, MEDIASUBTYPE_dvsd), false, { CLSID_DVVideoCodec } },
        { "mjpeg", type(MEDIATYPE_Video, mjpg), false, { CLSID_MjpegDec } },
        // Not from an AVI splitter: nothing.
        { "other video", type(MEDIATYPE_Video, cvid), false, {} },
        { "h.264", type(MEDIATYPE_Video, avc1), false, { CLSID_FFDShow } },
        { "mpeg-4 part 2", type(MEDIATYPE_Video, mp4v), false, { CLSID_FFDShow } },
        { "pes audio", type(MEDIATYPE_MPEG2_PES, MEDIASUBTYPE_MPEG2_AUDIO), false, { CLSID_MCMpegAudioDecoder } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each row, because "mp3 off" and "mp3 on" have the same media type and
        // differ only in the switch.
        EnableMP3(c.mp3On);
        CMineGraphBuilder::FilterList filters;
        CMineGraphBuilder::GetPreferredFilters(nullptr, c.mt, filters);
        // Both lists are indexed together below, so a different length has to end the test here.
        ASSERT_EQ(c.filters.size(), filters.size());
        for (size_t i = 0; i < filters.size(); ++i)
            EXPECT_TRUE(filters[i].first == c.filters[i]);
    }
    EnableMP3(false);

    // Windows Media sound is looked up by a query of its own, which answers with media objects and
    // not with filters.
    std::vector<std::pair<CLSID, GUID>> dmos;
    CMineGraphBuilder::GetDmoCandidates(type(MEDIATYPE_Audio, wma), dmos);
    ASSERT_EQ(1u, dmos.size());
    EXPECT_TRUE(dmos[0].first == CLSID_CWMADecMediaObject);
    // The vector still holds the answer for Windows Media sound, so finding it empty shows that
    // the call clears it first.
    CMineGraphBuilder::GetDmoCandidates(type(MEDIATYPE_Audio, mp3), dmos);
    EXPECT_TRUE(dmos.empty());
}

TEST_F(MediaDetector, ProbeDescribesFilesNoOtherProbeReads)
{
    ReaderMine mine;
    CMineOptions options;
    options.mpegProbeMode = 1;
    mine.SetOptions(options);
    // The same content under an upper-case name: both rows expect the same answer, so the case of
    // the extension must not matter.
    std::filesystem::copy_file(Path("tone.wav"), Path("TONE.WAV"), std::filesystem::copy_options::overwrite_existing);
    // widthOrRate is the picture's width for video and the sample rate for sound. frameRate is
    // read for video only.
    struct Stream {
        bool video;
        LONG widthOrRate;
        double frameRate;
        LONG slack;  // from ffprobe's count
    };
    const struct {
        std::string file;
        std::vector<Stream> streams;
    } cases[] = {
        { "tone.wav", { { false, 44100, 0, 0 } } },
        { "TONE.WAV", { { false, 44100, 0, 0 } } },
        { "clip.avi", { { true, 64, 10, 0 }, { false, 22050, 0, 0 } } },
        { "clip.mpg", { { true, 64, 25, 1 }, { false, 22050, 0, 1152 } } },
        { "clip.vob", { { true, 720, 25, 1 }, { false, 22050, 0, 1152 } } },
        { "tone.mp3", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        // A file without readable streams is still described: tone.mp3 gives S_OK and an info
        // object with a stream count of 0, since MP3 decoding is off here.
        ASSERT_EQ(S_OK, mine.Formats(CString(Path(c.file).c_str()), info));
        ASSERT_TRUE(info);
        ASSERT_EQ(int(c.streams.size()), info->GetFileStreamCount());
        for (size_t i = 0; i < c.streams.size(); ++i) {
            const Stream& e = c.streams[i];
            if (e.video) {
                // Video and sound share one numbering, the file's. The sound of clip.avi is
                // GetAudioStream(1), not number 0 among the sound streams.
                const CVideoStreamInfoArray* formats = info->GetVideoStream(int(i));
                ASSERT_TRUE(formats);
                ASSERT_EQ(1, formats->GetFormatCount());
                const CVideoStreamInfo& v = *formats->GetVideoFormat(0);
                EXPECT_EQ(Miner_DirectShow, v.GetMinerType());
                EXPECT_EQ(e.widthOrRate, v.GetDIBFormat().GetFrameSize().cx);
                EXPECT_EQ(Kernel::PixelFormat(4), v.GetDIBFormat().GetPixelFormat());
                EXPECT_NEAR(e.frameRate, v.GetFrameRate(), 1e-9);
                // The counts come from ProbeCount again, so clips that an earlier test has asked
                // about are not probed twice. The slack is the same as in the detector's test.
                EXPECT_NEAR(ProbeCount(Path(c.file), "v"), v.GetSampleCount(), e.slack);
                EXPECT_EQ(Interlace_Progressive, v.GetInterlacingType());
            } else {
                const CAudioStreamInfoArray* formats = info->GetAudioStream(int(i));
                ASSERT_TRUE(formats);
                ASSERT_EQ(1, formats->GetFormatCount());
                const CAudioStreamInfo& a = *formats->GetAudioFormat(0);
                EXPECT_EQ(Miner_DirectShow, a.GetMinerType());
                EXPECT_EQ(e.widthOrRate, a.GetPCMFormat().GetSampleRate());
                EXPECT_EQ(16, a.GetPCMFormat().GetBitsPerSample());
                EXPECT_NEAR(ProbeCount(Path(c.file), "a"), a.GetSampleCount(), e.slack);
            }
        }
    }
}

} // namespace
