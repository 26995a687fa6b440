// Playing a sine in real time: on the null device paced by the monotonic
// clock, and through ALSA into alsa-lib's own "null" PCM (no sound card; it
// takes samples as fast as they come).
#include "SoundTestSupport.h"

#include <cmath>
#include <cstdio>
#include <memory>

using namespace soundtest;

namespace {

// The playing tests end at 20 * 4410 = 88200 frames, so a change to any of these three moves both
// that total and the run time.
constexpr DWORD kRate = 44100;
constexpr DWORD kBufferFrames = 4410;  // 100 ms
constexpr int kBuffers = 20;           // two seconds

// Each buffer sits in its own heap block, so its header keeps its address while the vector grows.
// The device is handed those addresses, and the first test compares them with the ones reported
// back.
std::vector<std::unique_ptr<Buffer>> Sine()
{
    std::vector<std::unique_ptr<Buffer>> buffers;
    for (int b = 0; b < kBuffers; ++b) {
        auto buffer = std::make_unique<Buffer>(kBufferFrames);
        for (DWORD i = 0; i < kBufferFrames; ++i) {
            // The frame index runs on from buffer to buffer, so the wave has no jump at a seam:
            // buffer 1 starts at frame 4410, which is t = 0.1 s.
            const double t = double(b * kBufferFrames + i) / kRate;
            const auto value = int16_t(std::lround(12000 * std::sin(2 * M_PI * 440 * t)));
            buffer->samples[2 * i] = buffer->samples[2 * i + 1] = value;
        }
        buffers.push_back(std::move(buffer));
    }
    return buffers;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

TEST(RealTimeNullDevice, TwoSecondsOfSineFollowTheMonotonicClock)
{
    Devices("synthetic");
    // With the stepped clock off, the position has to move by itself while the test sleeps;
    // nothing here steps it.
    VnSoundUseSteppedClock(FALSE);
    // The device gets this object's address as its callback instance, so the recorder has to live
    // until waveOutClose.
    Recorder recorder;
    WAVEFORMATEX format = Stereo16(kRate);
    HWAVEOUT device = nullptr;
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Recorder::Proc),
                          reinterpret_cast<DWORD_PTR>(&recorder), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    auto buffers = Sine();
    // Taken before the first write, so the elapsed time also holds the time spent queueing all the
    // buffers.
    const auto start = std::chrono::steady_clock::now();
    for (auto &buffer : buffers) {
        ASSERT_EQ(waveOutPrepareHeader(device, &buffer->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(device, &buffer->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    // Samples heard against the clock, a few times a second; reported, not
    // asserted, since a loaded machine may be late to look.
    std::printf("real-time null device, %u Hz:\n", unsigned(kRate));
    DWORD last = 0;
    // Eight sleeps of at least 250 ms reach the two-second end of the sound or go past it.
    for (int look = 0; look < 8; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const double elapsed = Seconds(start);
        const DWORD position = Position(device);
        // A negative offset means the device lags: 22050 samples at 0.510 s, where the clock says
        // 22491, are 441 short, or -10.0 ms.
        std::printf("  %.3f s: %u samples (clock says %.0f, off by %+.1f ms)\n", elapsed, unsigned(position),
                    elapsed * kRate, (position - elapsed * kRate) * 1000.0 / kRate);
        EXPECT_GE(position, last);
        last = position;
    }
    // The headers and samples must stay untouched until this returns, since the device may still
    // be reading them.
    ASSERT_TRUE(recorder.WaitDone(kBuffers));
    std::printf("  all %d buffers done after %.3f s\n", kBuffers, Seconds(start));
    // The position counts frames, not single channel values: 88200, not 176400.
    EXPECT_EQ(Position(device), DWORD(kBuffers * kBufferFrames));
    auto done = recorder.Done();
    // Done() keeps the order in which messages came, so matching by index checks that buffers
    // finish in the order they were written.
    for (int b = 0; b < kBuffers; ++b)
        EXPECT_EQ(done[size_t(b)], &buffers[size_t(b)]->header);
    for (auto &buffer : buffers)
        EXPECT_EQ(waveOutUnprepareHeader(device, &buffer->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

TEST(AlsaDevice, PlaysIntoTheNullPcmWithBuffersCompletingAndPositionsAdvancing)
{
    Devices("system", "null");
    Recorder recorder;
    WAVEFORMATEX format = Stereo16(kRate);
    HWAVEOUT device = nullptr;
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Recorder::Proc),
                          reinterpret_cast<DWORD_PTR>(&recorder), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    auto buffers = Sine();
    DWORD last = Position(device);
    EXPECT_EQ(last, 0u);
    for (int b = 0; b < kBuffers; ++b) {
        auto &buffer = buffers[size_t(b)];
        ASSERT_EQ(waveOutPrepareHeader(device, &buffer->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(device, &buffer->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        // The recorder's count adds up over the whole run, so buffer b is finished once b + 1
        // headers are done.
        ASSERT_TRUE(recorder.WaitDone(size_t(b + 1)));
        const DWORD position = Position(device);
        // A finished buffer has to be counted in full: at least 4410 after the first, 8820 after
        // the second.
        EXPECT_GE(position, last + kBufferFrames);
        last = position;
    }
    // Twenty steps of at least 4410 that add up to exactly 88200 leave no room for a step that was
    // larger.
    EXPECT_EQ(last, DWORD(kBuffers * kBufferFrames));
    for (auto &buffer : buffers) {
        EXPECT_TRUE(buffer->header.dwFlags & WHDR_DONE);
        EXPECT_EQ(waveOutUnprepareHeader(device, &buffer->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    EXPECT_EQ(Position(device), 0u);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

TEST(AlsaDevice, AMissingPcmIsNoDriver)
{
    Devices("system", "null");
    // The count goes from 1 to 0 within one process, so the device choice has to be read again
    // after the environment changes, not kept from the first use.
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
    Devices("system", "vn_no_such_pcm");
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    WAVEFORMATEX format = Stereo16(kRate);
    HWAVEOUT device = nullptr;
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMRESULT(MMSYSERR_NODRIVER));
}

} // namespace
