// The DV device preview on the synthetic DV device: the file the device
// writes, read back by ffprobe and ffmpeg, carries the pictures and the sound
// sent, with the sample counts of each system.
#include "ExportTestSupport.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/clock/Clock.h"
#include "engine/frames/AudioBuffer.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/VideoFrame.h"
#include "engine/preview/AVPreview.h"
#include "engine/preview/dv/DVSourceCallback.h"
#include "engine/preview/dv/VideoPreviewDV.h"

#include <TestSupport/Files.h>
#include <TestSupport/Sandbox.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

using namespace QuarnAV;
using QuarnAV::DShow::CDVSourceCallback;
using QuarnAV::DShow::CVideoPreviewDV;

namespace DVPreviewTests {

// The value divides evenly by the rates used here: 183750 ticks for a sample at 48 kHz and
// 352800000 for a frame at 25 fps.
constexpr LONGLONG kTicksPerSecond = 8820000000LL;

// A 625 frame lasts 1/25 s, so its count is constant: 48000 / 25 = 1920. A 525 frame lasts
// 1001/30000 s, which gives 1601.6 samples at 48 kHz, so whole counts have to vary from frame to
// frame. The last case expects 0 for 22050 Hz, a rate with no pattern.
TEST(DVSound, SamplesPerFrameFollowTheSystemsPattern)
{
    struct Case
    {
        LONG rate;
        bool is625;
        std::vector<int> first;
    };
    for (const Case& c : { Case { 48000, true, { 1920, 1920, 1920 } },
                           Case { 48000, false, { 1600, 1602, 1602, 1602, 1602, 1600, 1602 } },
                           Case { 44100, true, { 1764, 1764 } },
                           Case { 44100, false, { 1471, 1471, 1471, 1472, 1471 } },
                           Case { 32000, false, { 1066, 1068, 1068, 1068, 1068, 1068, 1068, 1066, 1068 } },
                           Case { 22050, true, { 0 } } }) {
        SCOPED_TRACE(testing::Message() << c.rate << (c.is625 ? " 625" : " 525"));
        for (size_t n = 0; n < c.first.size(); ++n)
            EXPECT_EQ(CDVSourceCallback::SamplesInFrame(LONG(n), c.rate, c.is625), c.first[n]) << n;
    }
    // Five 525 frames at 48 kHz hold exactly their share of time.
    LONG sum = 0;
    // 1600 + 4 * 1602 = 8008, and five frames last 5 * 1001 / 30000 s, which at 48 kHz is 8008
    // samples too. Sound and picture therefore meet again after every five frames.
    for (LONG n = 0; n < 5; ++n)
        sum += CDVSourceCallback::SamplesInFrame(n, 48000, false);
    EXPECT_EQ(sum, 8008);
}

TEST(DVSound, ShuffledSamplesFillTheAudioBlocksWithoutOverlap)
{
    for (const bool is625 : { true, false }) {
        // A block has 72 bytes of sound, or 36 samples of 16 bits. 1944 / 36 = 54 blocks is nine
        // in each of six sequences, and 1620 / 36 = 45 is nine in each of five.
        const LONG samples = is625 ? 1944 : 1620;  // 36 slots of every block
        std::set<size_t> offsets;
        for (LONG s = 0; s < samples; ++s) {
            const size_t at = CDVSourceCallback::SampleOffset(s, is625);
            // A DIF sequence is 150 blocks of 80 bytes, hence 12000. The remainder is the place
            // within the sequence, and the quotient checked below is the sequence number.
            const size_t inSequence = at % 12000;
            const size_t block = inSequence / 80;
            // Audio blocks sit at 6, 22, 38 and so on up to 134. For a block below 6 the unsigned
            // subtraction wraps, but the remainder by 16 stays right, so block 0 gives 10 and
            // fails.
            EXPECT_EQ((block - 6) % 16, 0u) << s;   // an audio block
            EXPECT_GE(inSequence % 80, 8u) << s;    // past its header and pack
            EXPECT_LT(at / 12000, size_t(is625 ? 6 : 5)) << s;
            offsets.insert(at);
        }
        // The set drops duplicates, so two samples placed at the same offset would leave it
        // smaller than the number of samples.
        EXPECT_EQ(offsets.size(), size_t(samples));
    }
}

// Makes a picture that differs by place and by frame: blue rises with the column, green with the
// row, and red with n. Red wraps past 255, so frame 28 has 252 and frame 29 has 261 - 256 = 5. The
// checks on creation are EXPECT, because ASSERT needs a function returning void.
Kernel::CPtr<CVideoFrame> Bars(LONG width, LONG height, int n)
{
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    EXPECT_TRUE(bitmap->CreateEx(width, height, Kernel::PixelFormat_24, false, true));
    // Rows are addressed by their full length, padding included; with width * 3 alone, padded rows
    // would come out skewed.
    const LONG stride = width * 3 + bitmap->GetScanlinePadding();
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            BYTE* p = bitmap->GetBits() + size_t(y) * stride + size_t(x) * 3;
            p[0] = BYTE(x * 255 / width);
            p[1] = BYTE(y * 255 / height);
            p[2] = BYTE(n * 9);
        }
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap.Get());
    frame->SetLogicalRect(CRect(0, 0, width, height));
    frame->SetHighResRect(CRect(0, 0, width, height));
    frame->SetValidRect(CRect(0, 0, width, height));
    return frame;
}

// The two ramps identify a sample by its index. Left starts at -15000 and repeats after 30000
// samples, Right starts at 12000 and repeats after 24000, so the pair repeats only after 120000.
// That is more than the test sends, so a lost, repeated or swapped sample shows up as a mismatch.
short Left(LONG i) { return short((i * 37) % 30000 - 15000); }
short Right(LONG i) { return short(12000 - (i * 11) % 24000); }

struct SystemCase
{
    const char* name;
    bool is625;
};

// GoogleTest finds this by name and prints the system's name for a parameter instead of its raw
// bytes.
void PrintTo(const SystemCase& c, std::ostream* os) { *os << c.name; }

class DVOutput : public ::testing::TestWithParam<SystemCase>
{
protected:
    void SetUp() override
    {
        exporttest::EnsureCom();
        // The environment belongs to the whole process, so it is set before the test body makes
        // its preview and cleared in TearDown, or later tests would find the device too.
        SetEnvironmentVariableW(L"VN_MEDIA_DV_DEVICE", L"synthetic");
        SetEnvironmentVariableW(L"VN_MEDIA_DV_FILE", m_file.wstring().c_str());
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"VN_MEDIA_DV_DEVICE", nullptr);
        SetEnvironmentVariableW(L"VN_MEDIA_DV_FILE", nullptr);
    }
    TestSupport::Sandbox m_sandbox;
    // Initialised from m_sandbox, so it must stay declared after it.
    std::filesystem::path m_file { m_sandbox.Root() / "preview.dv" };
};

TEST_P(DVOutput, DisplayMode3WithSoundWritesDVThatFFmpegReadsBack)
{
    const bool is625 = GetParam().is625;
    const LONG height = is625 ? 576 : 480;
    const double rate = is625 ? 25.0 : 30000.0 / 1001.0;
    const LONG frames = 30;
    // 30 frames at 25 fps are 57600 samples, and at 30000/1001 about 48048. Both match the sum of
    // the per-frame counts, so the sound is used up only with the thirtieth frame.
    const LONG totalSamples = LONG(48000 * frames / rate);

    CVideoStreamInfo video;
    video.GetDIBFormat() = CDIBFormat(CSize(720, height));
    video.SetFrameRate(rate);
    CAudioStreamInfo sound;
    sound.GetPCMFormat() = CPCMFormat(48000, 16, 2);

    // The engine preview in display mode 3 with the sound to the device.
    Kernel::CPtr<CVideoWarehouse> pictures(new CVideoWarehouse);
    // The device cannot wait for late sound: a frame whose samples have not
    // arrived goes out with fewer. All the sound is queued before play, so a
    // busy machine cannot starve the frames this test counts.
    const LONG soundBlock = 1000;
    Kernel::CPtr<CAudioWarehouse> samples(new CAudioWarehouse);
    // Rounds the number of blocks up and adds one spare: 57600 samples need 58 blocks, so the
    // capacity is 59. With less room the sound thread would block in PushWait while the test waits
    // in join, before anything plays.
    samples->SetCapacity(int((totalSamples + soundBlock - 1) / soundBlock) + 1);
    Kernel::CPtr<CClock> clock(new CClock(nullptr));
    Kernel::CPtr<CAVPreview> preview(new CAVPreview(nullptr));
    preview->SetVideoWarehouse(pictures.Get());
    preview->SetAudioWarehouse(samples.Get());
    preview->SetClock(clock.Get());
    preview->SetVideoFormat(video);
    preview->SetAudioFormat(sound.GetPCMFormat());
    preview->SetPreviewOptions(CPreviewOptions { 3, 1, 120, 0 });
    // A borrowed pointer to an object the preview holds, valid only until the preview is released
    // below.
    CVideoPreviewDV* dv = preview->GetDVPreview();
    ASSERT_NE(dv, nullptr);
    ASSERT_TRUE(dv->HasGraph());
    EXPECT_EQ(preview->GetAudioThread(), nullptr) << "the device plays the sound";
    EXPECT_EQ(preview->GetClock(), clock.Get());

    pictures->Pause();
    samples->Pause();
    // Unlike the sound, the pictures are fed while the preview plays: PushWait waits when the
    // warehouse is full, and a failed push ends the thread.
    std::thread feedPictures([&] {
        const LONGLONG ticks = LONGLONG(kTicksPerSecond / rate);
        for (LONG n = 0; n < frames; ++n)
            if (!pictures->PushWait(Bars(720, height, n).Get(),
                                    CTRange(CTPos(n * ticks), CTPos((n + 1) * ticks), true, false), 30000))
                return;
    });
    std::thread feedSound([&] {
        const LONG block = soundBlock;
        for (LONG first = 0; first < totalSamples; first += block) {
            // The last block takes what is left; for 57600 samples that is 600.
            const LONG count = std::min(block, totalSamples - first);
            Kernel::CPtr<CAudioBuffer> buffer(new CAudioBuffer);
            ASSERT_TRUE(buffer->Create(DWORD(count), 2, AudioSample_Int16, AudioLayout_Interleaved, false));
            short* data = reinterpret_cast<short*>(buffer->GetInterleavedData(0));
            for (LONG i = 0; i < count; ++i) {
                // The index runs on across blocks through first + i, so the ramps have no break at
                // a block's edge.
                data[2 * i] = Left(first + i);
                data[2 * i + 1] = Right(first + i);
            }
            Kernel::CPtr<CAudioFrame> frame(new CAudioFrame);
            frame->SetBuffer(buffer.Get());
            frame->SetSampleRate(48000);
            frame->SetValidRange(Kernel::CInterval<LONG>(0, count));
            // Multiplying before dividing keeps the times exact, and the cast to 64 bits is needed
            // because the product does not fit a LONG. Each block ends on the tick where the next
            // one starts.
            const CTRange range(CTPos(LONGLONG(first) * kTicksPerSecond / 48000),
                                CTPos(LONGLONG(first + count) * kTicksPerSecond / 48000), true, false);
            if (!samples->PushWait(frame.Get(), range, 30000))
                return;
        }
    });
    // The join is what ensures all the sound is queued before play. The clock is started last,
    // when the preview has already been told to play.
    feedSound.join();
    clock->Pause();
    ASSERT_TRUE(preview->Pause());
    ASSERT_TRUE(preview->Play());
    clock->Play();
    ASSERT_TRUE(exporttest::PumpUntil(
        [&] {
            // Adds up the samples placed so far, so the wait ends when the sound is used up and
            // not at a fixed number of frames.
            const std::vector<int> counts = dv->GetCallback()->GetSamplesPerFrame();
            LONG placed = 0;
            for (int n : counts)
                placed += n;
            return placed >= totalSamples;
        },
        60000));
    // Every change passes through pause.
    preview->Pause();
    clock->Pause();
    EXPECT_TRUE(preview->WaitForState(PlayState_Pause, 10000));
    preview->Stop();
    EXPECT_TRUE(preview->WaitForState(PlayState_Stop, 10000));
    // Compared only after the stop has been waited for, so neither counter is still moving.
    EXPECT_EQ(preview->GetRenderedFrames(), dv->GetCallback()->GetFramesSent()) << "mode 3 counts frames sent";
    EXPECT_GT(preview->GetRenderedFrames(), 0);
    clock->Stop();
    pictures->Stop();
    samples->Stop();
    // Joined after the warehouse has stopped, since the thread ends either with its last frame or
    // with a failed push.
    feedPictures.join();

    // Every frame carries its system's count until the sound runs out.
    std::vector<int> counts = dv->GetCallback()->GetSamplesPerFrame();
    LONG placed = 0;
    size_t used = 0;
    // Finds the frame that took the last sample and cuts off the frames sent after the sound ran
    // out. The loop below leaves out the last frame kept, which may hold fewer samples than its
    // system's count.
    while (used < counts.size() && placed < totalSamples)
        placed += counts[used++];
    ASSERT_GT(used, 2u);
    counts.resize(used);
    for (size_t n = 0; n + 1 < counts.size(); ++n)
        EXPECT_EQ(counts[n], CDVSourceCallback::SamplesInFrame(LONG(n), 48000, is625)) << n;
    // Lets go of the preview before ffprobe opens the file. dv must not be used from here on;
    // counts is a copy and stays valid.
    preview = nullptr;

    const std::string probe = exporttest::RunProgram(
        { "ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height,r_frame_rate,sample_rate,channels",
          "-of", "default=nw=1", m_file.string() });
    EXPECT_NE(probe.find("codec_name=dvvideo"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=720"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=" + std::to_string(height)), std::string::npos) << probe;
    EXPECT_NE(probe.find(is625 ? "r_frame_rate=25/1" : "r_frame_rate=30000/1001"), std::string::npos) << probe;
    EXPECT_NE(probe.find("sample_rate=48000"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;

    // The sound ffmpeg decodes holds the samples sent, in order, unchanged.
    const std::filesystem::path raw = m_sandbox.Root() / "sound.raw";
    exporttest::RunProgram({ "ffmpeg", "-v", "error", "-y", "-i", m_file.string(), "-vn", "-f", "s16le", "-c:a",
                             "pcm_s16le", raw.string() });
    const std::string bytes = TestSupport::ReadFileBytes(raw);
    const auto* decoded = reinterpret_cast<const short*>(bytes.data());
    // Raw 16-bit stereo has no header and takes 4 bytes for each left and right pair.
    const size_t decodedSamples = bytes.size() / 4;
    size_t start = 0;
    // Skips whatever precedes the first pair sent, -15000 and 12000. No later pair sent equals it,
    // so the match cannot land in the middle of the sound.
    while (start < decodedSamples && !(decoded[2 * start] == Left(0) && decoded[2 * start + 1] == Right(0)))
        ++start;
    ASSERT_LT(start, decodedSamples) << "the first sample sent is not in the file";
    // The last frame's slots beyond the sound hold nothing sent.
    const LONG compared = totalSamples - counts.back();
    ASSERT_GE(decodedSamples - start, size_t(compared));
    // Counted and reported once, so a shift by one sample does not print a failure for every pair.
    LONG mismatches = 0;
    for (LONG i = 0; i < compared; ++i)
        if (decoded[2 * (start + i)] != Left(i) || decoded[2 * (start + i) + 1] != Right(i))
            ++mismatches;
    EXPECT_EQ(mismatches, 0) << "of " << compared;
}

INSTANTIATE_TEST_SUITE_P(Systems, DVOutput,
                         ::testing::Values(SystemCase { "PAL", true }, SystemCase { "NTSC", false }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DVOutputAbsent, WithoutADeviceThePreviewHasNoGraphAndShowsNothing)
{
    exporttest::EnsureCom();
    SetEnvironmentVariableW(L"VN_MEDIA_DV_DEVICE", nullptr);
    Kernel::CPtr<CAVPreview> preview(new CAVPreview(nullptr));
    CVideoStreamInfo video;
    video.GetDIBFormat() = CDIBFormat(CSize(720, 576));
    video.SetFrameRate(25.0);
    preview->SetVideoFormat(video);
    EXPECT_EQ(preview->SetPreviewOptions(CPreviewOptions { 3, 0, 0, 0 }) != nullptr, true);
    // Mode 3 makes the DV output object even without a device; HasGraph is what tells whether
    // there is something to play to. Waiting for output must then succeed at once, as no frame is
    // on its way.
    ASSERT_NE(preview->GetDVPreview(), nullptr);
    EXPECT_FALSE(preview->GetDVPreview()->HasGraph());
    EXPECT_NE(preview->GetAudioThread(), nullptr) << "the sound card plays the sound";
    EXPECT_EQ(preview->GetRenderedFrames(), 0);
    EXPECT_TRUE(preview->WaitForOutput(0));
    // Back to the window: the sound thread is there, the DV output gone.
    preview->SetPreviewOptions(CPreviewOptions { 0, 0, 0, 0 });
    EXPECT_EQ(preview->GetDVPreview(), nullptr);
    EXPECT_NE(preview->GetVideoThread(), nullptr);
}

} // namespace DVPreviewTests
