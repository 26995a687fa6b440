// DV in AVI files: pictures through the DV codec library at full and half size
// and as the frames themselves, against ffmpeg's decoding of the same files;
// the sound interleaved in type-1 DV against ffmpeg's samples; 12-bit 32 kHz
// sound written by the test into frames, read at its rate and resampled; and
// frames whose sound or size cannot be read.
#include "ReaderMine.h"
#include "RiffWriter.h"

#include "readers/Miner.h"
#include "readers/MinerTypes.h"
#include "readers/dv/DVAudio.h"

#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/VideoStreamInfoArray.h"

#include <Common/FileName.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace QuarnAV;
using namespace ReaderTest;

namespace {

using Bytes = std::vector<uint8_t>;
// The raw files' durations are chosen to give the same count: 0.2 seconds at 25 frames a second,
// and 0.1668 seconds at 30000/1001, just short of where a sixth frame would begin.
constexpr int Frames = 5;

// A DV frame has a fixed size made of sequences of 12,000 bytes: twelve for PAL give 144,000 and
// ten for NTSC give 120,000. Slicing files into frames relies on this.
struct System {
    const char* name;
    LONG height;
    size_t frameBytes;
};
const System Pal { "pal", 576, 144000 };
const System Ntsc { "ntsc", 480, 120000 };

// Each system gets an AVI with pictures only and a raw DV file with sound. Tests that need type-1
// files or damaged sound wrap copies of the raw frames under file names of their own.
class DVReader : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new TestSupport::TempFolder;
        if (!TestSupport::HasProgram("ffmpeg"))
            return;
        for (const System& s : { Pal, Ntsc }) {
            const bool pal = std::string(s.name) == "pal";
            const std::string source = std::string("testsrc2=s=") + (pal ? "720x576:r=25" : "720x480:r=30000/1001");
            // NTSC with interlaced DCT, so that 2-4-8 blocks occur.
            std::vector<std::string> args { "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source,
                                            "-frames:v", std::to_string(Frames), "-c:v", "dvvideo", "-pix_fmt",
                                            pal ? "yuv420p" : "yuv411p" };
            if (!pal)
                args.insert(args.end(), { "-flags", "+ildct" });
            args.push_back(Path(std::string(s.name) + ".avi"));
            RunTool(args);
            // Raw DV with its sound, for the type-1 file the tests wrap.
            RunTool({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-f", "lavfi", "-i",
                      "aevalsrc=0.5*sin(2*PI*440*t)|0.3*sin(2*PI*1234*t):s=48000", "-t", pal ? "0.2" : "0.1668",
                      "-c:v", "dvvideo", "-pix_fmt", pal ? "yuv420p" : "yuv411p", "-c:a", "pcm_s16le",
                      "-f", "dv", Path(std::string(s.name) + ".dv") });
        }
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        // The NTSC raw file is the last one the suite setup writes, so its presence means that the
        // ffmpeg runs got to the end.
        if (!std::filesystem::exists(Path("ntsc.dv")))
            GTEST_SKIP() << "ffmpeg is not installed";
    }

    static std::string Path(const std::string& name) { return folder->Native(name); }
    static CString Name(const std::string& name) { return CString(Path(name).c_str()); }

    // Gives ffmpeg's stdout as bytes. With "-c:v copy" that is the stored frames, otherwise
    // decoded pictures or samples.
    static Bytes Ffmpeg(const std::string& name, const std::vector<std::string>& output)
    {
        std::vector<std::string> args { "ffmpeg", "-v", "error", "-i", Path(name) };
        args.insert(args.end(), output.begin(), output.end());
        args.push_back("-");
        std::string raw;
        EXPECT_TRUE(RunTool(args, &raw));
        return Bytes(raw.begin(), raw.end());
    }

    // The raw DV file's frames.
    static std::vector<Bytes> DVFrames(const System& s)
    {
        const Bytes all = ReadBytes(Path(std::string(s.name) + ".dv"));
        std::vector<Bytes> frames;
        // Cuts at the fixed frame size; an incomplete frame at the end is left out.
        for (size_t at = 0; at + s.frameBytes <= all.size(); at += s.frameBytes)
            frames.emplace_back(all.begin() + long(at), all.begin() + long(at + s.frameBytes));
        return frames;
    }

    // Describes the sound by hand instead of asking the mine for formats. The caller can thus name
    // a rate other than the recorded one, which is how the test below asks for resampling.
    static CAudioStreamInfo SoundOf(const std::string& name, LONG rate, LONG samples)
    {
        CAudioStreamInfo audio;
        audio.SetMinerType(Miner_DVAudio);
        CPCMFormat pcm;
        pcm.SetSampleRate(rate);
        pcm.SetBitsPerSample(16);
        pcm.SetChannelCount(2);
        audio.SetPCMFormat(pcm);
        audio.SetSampleCount(samples);
        // The write time is taken from the file itself, so SoundOf must be called after the file
        // has been written.
        FILETIME created {}, accessed {}, written {};
        EXPECT_TRUE(QCFileName::GetFileTime(Name(name), &created, &accessed, &written));
        audio.SetModifiedTime(written);
        return audio;
    }

    static TestSupport::TempFolder* folder;
};

TestSupport::TempFolder* DVReader::folder = nullptr;

TEST_F(DVReader, PicturesAreThoseFfmpegDecodesAtFullAndHalfSizeAndAsFrames)
{
    for (const System& s : { Pal, Ntsc }) {
        SCOPED_TRACE(s.name);
        const std::string file = std::string(s.name) + ".avi";
        ReaderMine mine;
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        ASSERT_EQ(S_OK, mine.Formats(Name(file), info));
        const CVideoStreamInfoArray& formats = *info->GetVideoStream(0);
        // The three formats are addressed by position below: 0 is the full picture, 1 the half
        // size and 2 the undecoded DV frame.
        ASSERT_EQ(3, formats.GetFormatCount());
        const Bytes full = Ffmpeg(file, { "-pix_fmt", "bgra", "-f", "rawvideo" });
        const Bytes half = Ffmpeg(file, { "-vf", "scale=360:" + std::to_string(s.height / 2), "-pix_fmt", "bgra",
                                          "-f", "rawvideo" });
        // Copied without decoding, so these are the exact bytes stored in the AVI.
        const Bytes raw = Ffmpeg(file, { "-c:v", "copy", "-f", "rawvideo" });
        ASSERT_EQ(Frames * s.frameBytes, raw.size());
        // Starts in the middle, goes back to the beginning and then jumps to the last frame, so no
        // request simply follows the one before it.
        for (int n : { 3, 0, 4 }) {
            SCOPED_TRACE(n);
            const CVideoStreamInfo& fullFormat = *formats.GetVideoFormat(0);
            VideoAnswer answer = mine.Video(Path(file), fullFormat, n);
            ASSERT_EQ(S_OK, answer.status);
            // A full picture has 4 bytes a pixel: 720 x 576 x 4 = 1,658,880 bytes for PAL.
            const size_t fullBytes = size_t(720) * s.height * 4;
            const Bytes expected(full.begin() + long(n * fullBytes), full.begin() + long((n + 1) * fullBytes));
            const double psnr = PsnrBGR(FramePixels(*answer.frame.Get()), expected);
            EXPECT_GE(psnr, 45.0);
            RecordProperty(std::string(s.name) + "_full_psnr", std::to_string(psnr));

            answer = mine.Video(Path(file), *formats.GetVideoFormat(1), n);
            ASSERT_EQ(S_OK, answer.status);
            const size_t halfBytes = size_t(360) * (s.height / 2) * 4;
            const Bytes halfExpected(half.begin() + long(n * halfBytes), half.begin() + long((n + 1) * halfBytes));
            // The limit is lower than at full size because ffmpeg decodes the whole picture and
            // scales it down, which need not give the same pixels as the codec's own half size.
            EXPECT_GE(PsnrBGR(FramePixels(*answer.frame.Get()), halfExpected), 30.0);

            answer = mine.Video(Path(file), *formats.GetVideoFormat(2), n);
            ASSERT_EQ(S_OK, answer.status);
            const BYTE* bits = answer.frame->GetBitmap()->GetBits();
            ASSERT_TRUE(bits);
            // Format 2 must be the stored frame byte for byte, so it is compared directly and not
            // by PSNR. Only the frame's own length is looked at.
            EXPECT_TRUE(std::equal(bits, bits + s.frameBytes, raw.begin() + long(n * s.frameBytes)));
        }
    }
}

TEST_F(DVReader, InterleavedSoundIsTheSamplesFfmpegDecodes)
{
    for (const System& s : { Pal, Ntsc }) {
        SCOPED_TRACE(s.name);
        const std::string file = std::string(s.name) + "_type1.avi";
        // One interleaved stream holds both picture and sound. The mine reports it as two streams,
        // which is why the sound is asked for as stream 1 below.
        WriteBytes(Path(file), OneStreamAvi("iavs", "dvsd", DVFrames(s)));
        // The reference sound comes from the raw DV file, whose frames are the ones wrapped in the
        // AVI.
        const Bytes all = Ffmpeg(std::string(s.name) + ".dv", { "-map", "0:a", "-f", "s16le" });
        const LONGLONG total = LONGLONG(all.size() / 4);
        ReaderMine mine;
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        ASSERT_EQ(S_OK, mine.Formats(Name(file), info));
        ASSERT_EQ(2, info->GetFileStreamCount());
        const CAudioStreamInfo& audio = *info->GetAudioStream(1)->GetAudioFormat(0);
        ASSERT_EQ(Miner_DVAudio, audio.GetMinerType());
        ASSERT_EQ(total, audio.GetSampleCount());
        // A PAL frame holds 1,920 samples at 48 kHz, so 100 to 2000 crosses from the first frame
        // into the second, and 2000 to 5000 crosses again. The range that ends at total + 100 must
        // be cut to the ten samples that exist and still succeed.
        for (const auto& [start, end] : std::vector<std::pair<LONGLONG, LONGLONG>> {
                 { 0, total }, { 100, 2000 }, { 2000, 5000 }, { total - 10, total + 100 }, { 10, 20 } }) {
            SCOPED_TRACE(start);
            Bytes ours;
            ASSERT_EQ(S_OK, mine.Audio(Name(file), audio, start, end, ours, 1));
            const Bytes expected(all.begin() + long(start * 4), all.begin() + long(std::min(end, total) * 4));
            EXPECT_TRUE(ours == expected) << ours.size() << " bytes, " << expected.size() << " expected";
        }
    }
}

// Type-1 DV through a reading graph (the AVI splitter keeps the interleaved
// stream whole, the DV splitter parts picture and sound): the pictures are
// those ffmpeg decodes and the sound its samples, as through the DV readers.
TEST_F(DVReader, InterleavedDVReadsThroughTheGraphsAsThroughTheDVReaders)
{
    for (const System& s : { Pal, Ntsc }) {
        SCOPED_TRACE(s.name);
        const std::string file = std::string(s.name) + "_graph_type1.avi";
        WriteBytes(Path(file), OneStreamAvi("iavs", "dvsd", DVFrames(s)));
        ReaderMine mine;
        Kernel::CPtr<CMediaFileStreamsInfo> info;
        ASSERT_EQ(S_OK, mine.Formats(Name(file), info));
        // Copies, not references, because their miner type is changed next and the formats inside
        // info should stay as reported.
        CVideoStreamInfo video = *info->GetVideoStream(0)->GetVideoFormat(0);
        CAudioStreamInfo audio = *info->GetAudioStream(1)->GetAudioFormat(0);
        // Naming the DirectShow reader in the description sends the requests through a graph,
        // although the mine itself would pick the DV readers for the sound.
        video.SetMinerType(Miner_DirectShow);
        audio.SetMinerType(Miner_DirectShow);
        const Bytes pictures = Ffmpeg(std::string(s.name) + ".dv", { "-pix_fmt", "bgra", "-f", "rawvideo" });
        const size_t bytes = size_t(720) * s.height * 4;
        const int frames = int(pictures.size() / bytes);
        // The request list below uses frames 1 and 2 outright, so at least three must exist.
        ASSERT_GT(frames, 2);
        auto theirs = [&](int n) { return Bytes(pictures.begin() + long(n * bytes), pictures.begin() + long((n + 1) * bytes)); };
        for (int n : { 0, 1, frames - 1, 2 }) {
            SCOPED_TRACE(n);
            VideoAnswer answer = mine.Video(Path(file), video, n, 0);
            ASSERT_EQ(S_OK, answer.status);
            const Bytes ours = FramePixels(*answer.frame.Get());
            const double psnr = PsnrBGR(ours, theirs(n));
            EXPECT_GE(psnr, 35.0);
            RecordProperty(std::string(s.name) + "_graph_psnr_" + std::to_string(n), std::to_string(psnr));
            // A picture one frame late could still pass the PSNR limit, so the match must also be
            // better than with the frame before.
            if (n > 0) {
                EXPECT_GT(psnr, PsnrBGR(ours, theirs(n - 1)));
            }
        }
        const Bytes all = Ffmpeg(std::string(s.name) + ".dv", { "-map", "0:a", "-f", "s16le" });
        const LONGLONG total = LONGLONG(all.size() / 4);
        for (const auto& [start, end] : std::vector<std::pair<LONGLONG, LONGLONG>> { { 0, total }, { 100, 2000 } }) {
            SCOPED_TRACE(start);
            Bytes ours;
            ASSERT_EQ(S_OK, mine.Audio(Name(file), audio, start, end, ours, 1));
            const Bytes expected(all.begin() + long(start * 4), all.begin() + long(std::min(end, total) * 4));
            EXPECT_TRUE(ours == expected) << ours.size() << " bytes, " << expected.size() << " expected";
        }
    }
}

// Writes 12-bit sound into every frame: AF SIZE, the 12-bit layout with the
// half given, 32 kHz, and the codes of the samples given into that half's
// audio blocks (sample frame j of frame f is samples[f * 1280 + j]).
void WriteTwelveBitSound(std::vector<Bytes>& frames, const std::vector<std::pair<short, short>>& samples, bool second)
{
    // A PAL frame lasts 1/25 second, which is 1,280 samples at 32 kHz.
    constexpr int PerFrame = 1280;
    for (size_t f = 0; f < frames.size(); ++f) {
        Bytes& frame = frames[f];
        // Audio block 3 of the first sequence starts at 480 + 3 * 1280 = 4320, so this and the
        // next two lines set its bytes 4, 5 and 7. The low six bits hold the count above 1264,
        // here 16; the top two bits are set.
        frame[4324] = BYTE(0xC0 | (PerFrame - 1264));
        frame[4325] = BYTE(0x20 | (second ? 1 : 0));
        frame[4327] = BYTE(2 << 3);
        // The same byte as 4325 but six sequences, or 72,000 bytes, further on, where the second
        // half of the frame begins.
        frame[76325] = BYTE(0x20 | 1);
        // Each half of a PAL frame is six sequences: 0 to 5 or 6 to 11.
        for (int s = second ? 6 : 0; s < (second ? 12 : 6); ++s) {
            for (int b = 0; b < 9; ++b) {
                // Skips the 480 bytes at the head of the sequence, then steps 1,280 bytes from one
                // audio block to the next, then passes the block's first 8 bytes. Sequence 1,
                // block 2 gives 12000 + 480 + 2560 + 8 = 15048.
                BYTE* data = frame.data() + s * 12000 + 480 + b * 1280 + 8;
                // The shuffle comes from the reader's own function, so the writer and the reader
                // agree on it by construction.
                const int n = DVAudio::BaseSampleFrame(true, s, b);
                // The 72 bytes left in a block hold 24 sample frames of 3 bytes. Neighbours within
                // a block lie 54 apart in time, since 6 sequences of 9 blocks share the sound.
                for (int k = 0; k < 24; ++k) {
                    const int j = n + 54 * k;
                    // The half has 54 * 24 = 1,296 places for 1,280 samples; the places left over
                    // are filled with zeros.
                    const auto [l, r] = j < PerFrame ? samples[f * PerFrame + size_t(j)] : std::pair<short, short>();
                    // Small samples have linear codes: the code is the value's low 12 bits.
                    const int x1 = l & 0xFFF, x2 = r & 0xFFF;
                    // Two 12-bit codes share 3 bytes: the high eight bits of each, then both low
                    // nibbles. With 400 (0x190) on the left and -300 (0xED4) on the right the
                    // bytes are 0x19, 0xED and 0x04.
                    data[3 * k] = BYTE(x1 >> 4);
                    data[3 * k + 1] = BYTE(x2 >> 4);
                    data[3 * k + 2] = BYTE((x1 & 15) << 4 | (x2 & 15));
                }
            }
        }
    }
}

TEST_F(DVReader, TwelveBitSoundIsReadAtItsRateAndResampledToAnother)
{
    std::vector<Bytes> frames = DVFrames(Pal);
    ASSERT_EQ(5u, frames.size());
    const LONGLONG total32 = 5 * 1280;
    // Amplitudes of 400 and 300 stay within -512 to 511, where a 12-bit code equals its sample.
    // WriteTwelveBitSound stores codes without compressing them, so louder tones would come back
    // wrong.
    std::vector<std::pair<short, short>> samples;
    for (LONGLONG j = 0; j < total32; ++j)
        samples.emplace_back(short(std::lround(400 * std::sin(2 * M_PI * 500 * double(j) / 32000))),
                             short(std::lround(-300 * std::sin(2 * M_PI * 1000 * double(j) / 32000))));
    for (bool second : { false, true }) {
        SCOPED_TRACE(second ? "second half" : "first half");
        WriteTwelveBitSound(frames, samples, second);
        const std::string file = second ? "twelve2.avi" : "twelve1.avi";
        WriteBytes(Path(file), OneStreamAvi("iavs", "dvsd", frames));
        ReaderMine mine;
        Bytes ours;
        // The description names the recorded rate, so no resampling is involved and every sample
        // must come back exactly.
        ASSERT_EQ(S_OK, mine.Audio(Name(file), SoundOf(file, 32000, LONG(total32)), 0, total32, ours, 1));
        ASSERT_EQ(size_t(total32) * 4, ours.size());
        const auto* read = reinterpret_cast<const short*>(ours.data());
        for (LONGLONG j = 0; j < total32; ++j) {
            ASSERT_EQ(samples[size_t(j)].first, read[2 * j]) << j;
            ASSERT_EQ(samples[size_t(j)].second, read[2 * j + 1]) << j;
        }
    }
    // At 48 kHz: 1,920 samples a frame, the same tones at the new rate.
    const LONGLONG total48 = 5 * 1920;
    ReaderMine mine;
    Bytes ours;
    // The same file described at 48 kHz makes the reader resample by 3/2, turning 1,280 samples a
    // frame into 1,920.
    ASSERT_EQ(S_OK, mine.Audio(Name("twelve1.avi"), SoundOf("twelve1.avi", 48000, LONG(total48)), 0, total48, ours, 1));
    ASSERT_EQ(size_t(total48) * 4, ours.size());
    const auto* read = reinterpret_cast<const short*>(ours.data());
    double error = 0.0, signal = 0.0;
    // The first and last 100 samples are left out, because interpolation has no neighbours beyond
    // the ends of the sound.
    for (LONGLONG j = 100; j < total48 - 100; ++j) {
        // The expected values come from the tone's formula at the new rate, so the result does not
        // depend on another resampler.
        const double l = 400 * std::sin(2 * M_PI * 500 * double(j) / 48000);
        const double r = -300 * std::sin(2 * M_PI * 1000 * double(j) / 48000);
        error += (read[2 * j] - l) * (read[2 * j] - l) + (read[2 * j + 1] - r) * (read[2 * j + 1] - r);
        signal += l * l + r * r;
    }
    const double snr = 10 * std::log10(signal / error);
    RecordProperty("resampled_snr", std::to_string(snr));
    // 30 dB means that the error holds less than a thousandth of the signal's energy.
    EXPECT_GT(snr, 30.0);
}

TEST(DVAudio, TwelveBitCodesWidenByTheirSegment)
{
    // The codes sit at the edges of segments, where a wrong shift or offset would show as a jump:
    // 511 gives 511 and 512 gives 512, while 0xDFF gives -513 and 0xE00 gives -512. The extremes
    // are 32704 for 0x7FF and -32705 for 0x800.
    const struct {
        int code;
        int sample;
    } cases[] = { { 0, 0 }, { 511, 511 }, { 512, 512 * 2 - 512 }, { 0x7FF, 64 * 0x7FF - 98304 },
                  { 0x800, 64 * -2048 + 98367 }, { 0xDFF, 2 * (0xDFF - 4096) + 513 }, { 0xE00, 0xE00 - 4096 },
                  { 0xFFF, -1 }, { 0x300, 4 * 0x300 - 2048 } };
    for (const auto& c : cases)
        EXPECT_EQ(c.sample, DVAudio::Widen12(c.code)) << c.code;
}

// Frames whose sound cannot be read give silence in their place; the next
// frame's sound follows at its place.
TEST_F(DVReader, FramesWithoutReadableSoundGiveSilence)
{
    const Bytes all = Ffmpeg("pal.dv", { "-map", "0:a", "-f", "s16le" });
    // Each case spoils one frame in place through a plain function pointer, so the lambdas cannot
    // capture anything.
    const struct {
        const char* what;
        void (*damage)(Bytes& frame);
    } cases[] = {
        // 63 + 1896 = 1959 samples: more than a frame's buffer.
        { "AF SIZE 63", [](Bytes& f) { f[4324] = BYTE((f[4324] & 0xC0) | 63); } },
        { "SMP 7", [](Bytes& f) { f[4327] = BYTE(f[4327] | (7 << 3)); } },
        { "no audio in either half", [](Bytes& f) { f[4325] |= 15, f[76325] |= 15; } },
        { "a frame of neither size", [](Bytes& f) { f.resize(130000); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew for every case, so that damage from one does not carry over into the next.
        std::vector<Bytes> frames = DVFrames(Pal);
        c.damage(frames[1]);
        WriteBytes(Path("damaged.avi"), OneStreamAvi("iavs", "dvsd", frames));
        ReaderMine mine;
        Bytes ours;
        // All 9,600 samples are asked for in one request, which must succeed in spite of the
        // damaged frame.
        ASSERT_EQ(S_OK, mine.Audio(Name("damaged.avi"), SoundOf("damaged.avi", 48000, 5 * 1920), 0, 5 * 1920, ours, 1));
        ASSERT_EQ(all.size(), ours.size());
        // A frame's sound takes 1920 * 4 = 7,680 bytes. Bytes 0 to 7679 must match ffmpeg, the
        // next 7,680 must be zero, and from 15,360 on the sound must match again, so the damaged
        // frame neither shortens nor shifts what follows.
        EXPECT_TRUE(std::equal(ours.begin(), ours.begin() + 1920 * 4, all.begin()));
        EXPECT_TRUE(std::all_of(ours.begin() + 1920 * 4, ours.begin() + 2 * 1920 * 4, [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(std::equal(ours.begin() + 2 * 1920 * 4, ours.end(), all.begin() + 2 * 1920 * 4));
    }
}

TEST_F(DVReader, AVideoFrameOfNeitherDVSizeIsRefused)
{
    std::vector<Bytes> frames = DVFrames(Pal);
    // 130,000 bytes lies between the NTSC size and the PAL size and equals neither.
    frames[1].resize(130000);
    WriteBytes(Path("short.avi"), OneStreamAvi("vids", "dvsd", frames));
    ReaderMine mine;
    Kernel::CPtr<CMediaFileStreamsInfo> info;
    ASSERT_EQ(S_OK, mine.Formats(Name("short.avi"), info));
    const CVideoStreamInfo& full = *info->GetVideoStream(0)->GetVideoFormat(0);
    EXPECT_EQ(S_OK, mine.Video(Path("short.avi"), full, 0).status);
    // Only the request for the bad frame fails; asking for frame 2 afterwards shows that the
    // failure does not stick to the reader.
    EXPECT_EQ(LONG(E_FAIL), mine.Video(Path("short.avi"), full, 1).status);
    EXPECT_EQ(S_OK, mine.Video(Path("short.avi"), full, 2).status);
}

} // namespace
