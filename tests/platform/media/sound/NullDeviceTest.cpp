// The wave-out calls on the null device with the stepped clock: every figure
// is exact, because the device hears samples only as the test moves time.
#include "SoundTestSupport.h"

using namespace soundtest;

namespace {

// Opens the null device on the stepped clock for each test, with the recorder as its callback.
// Buffers are locals of the test bodies and are gone before TearDown runs, so a body must see its
// buffers done, or reset the device, before it ends.
class NullDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The device and the clock are chosen before the open, so that no real time enters the
        // figures.
        Devices("synthetic");
        VnSoundUseSteppedClock(TRUE);
        WAVEFORMATEX format = Stereo16();
        // The recorder travels as the callback's instance value. It is a member, so it outlives
        // the close in TearDown, which still reports to it.
        ASSERT_EQ(waveOutOpen(&m_device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Recorder::Proc),
                              reinterpret_cast<DWORD_PTR>(&m_recorder), CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
    }
    void TearDown() override
    {
        // The handle is null when a test has closed the device itself or the open failed.
        // Otherwise the reset comes first, because a close with headers still queued is refused.
        if (m_device) {
            waveOutReset(m_device);
            EXPECT_EQ(waveOutClose(m_device), MMSYSERR_NOERROR);
        }
        VnSoundUseSteppedClock(FALSE);
    }
    void Play(Buffer &buffer)
    {
        ASSERT_EQ(waveOutPrepareHeader(m_device, &buffer.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(m_device, &buffer.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    // The clock is stepped in microseconds.
    static void StepMs(DWORD ms) { VnSoundStepClock(ms * 1000); }

    HWAVEOUT m_device = nullptr;
    Recorder m_recorder;
};

TEST_F(NullDevice, BuffersFinishInOrderAtTheSampleRateOnTheCompletionThread)
{
    Buffer first(441), second(441);  // 10 ms each
    Play(first);
    Play(second);
    StepMs(5);
    // 5 ms at 44100 Hz are 220.5 frames; the position counts only whole ones.
    EXPECT_EQ(Position(m_device), 220u);
    EXPECT_TRUE(m_recorder.Done().empty());
    EXPECT_TRUE(first.header.dwFlags & WHDR_INQUEUE);
    StepMs(5);
    EXPECT_EQ(Position(m_device), 441u);
    EXPECT_EQ(m_recorder.Done(), std::vector<WAVEHDR *>({ &first.header }));
    // Finishing swaps the queued flag for the done flag; the header stays prepared until it is
    // unprepared.
    EXPECT_EQ(first.header.dwFlags & (WHDR_DONE | WHDR_INQUEUE | WHDR_PREPARED), DWORD(WHDR_DONE | WHDR_PREPARED));
    StepMs(10);
    EXPECT_EQ(Position(m_device), 882u);
    EXPECT_EQ(m_recorder.Done(), std::vector<WAVEHDR *>({ &first.header, &second.header }));

    auto all = m_recorder.All();
    ASSERT_EQ(all.front().message, UINT(WOM_OPEN));
    // The open message is among these too, so it must not arrive on the calling thread either.
    for (const Reported &r : all)
        EXPECT_NE(r.thread, std::this_thread::get_id());
}

TEST_F(NullDevice, PauseHoldsThePositionAndRestartGoesOn)
{
    Buffer buffer(4410);  // 100 ms
    Play(buffer);
    StepMs(20);
    ASSERT_EQ(waveOutPause(m_device), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutPause(m_device), MMSYSERR_NOERROR);  // pausing twice is still one pause
    // Time that passes during a pause is not heard: the position stays at the 882 frames of the
    // first 20 ms.
    StepMs(500);
    EXPECT_EQ(Position(m_device), 882u);
    EXPECT_TRUE(m_recorder.Done().empty());
    ASSERT_EQ(waveOutRestart(m_device), MMSYSERR_NOERROR);
    // 20 + 79 = 99 ms are 4365.9 frames, seen as 4365 = 882 + 3483. The buffer's 4410 frames need
    // the last millisecond as well.
    StepMs(79);
    EXPECT_EQ(Position(m_device), 882u + 3483u);
    EXPECT_TRUE(m_recorder.Done().empty());
    StepMs(1);
    EXPECT_EQ(m_recorder.Done().size(), 1u);
}

TEST_F(NullDevice, AWriteWhilePausedWaitsForRestart)
{
    ASSERT_EQ(waveOutPause(m_device), MMSYSERR_NOERROR);
    Buffer buffer(441);
    Play(buffer);
    StepMs(50);
    EXPECT_EQ(Position(m_device), 0u);
    ASSERT_EQ(waveOutRestart(m_device), MMSYSERR_NOERROR);
    StepMs(10);
    EXPECT_EQ(m_recorder.Done().size(), 1u);
}

TEST_F(NullDevice, ResetReturnsEveryHeaderBeforeItReturnsUnpausesAndZeroesThePosition)
{
    Buffer a(4410), b(4410), c(4410);
    Play(a);
    Play(b);
    Play(c);
    // At 30 ms only the first buffer has begun, yet the reset must return all three, in the order
    // they were written and without a further clock step.
    StepMs(30);
    ASSERT_EQ(waveOutPause(m_device), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutReset(m_device), MMSYSERR_NOERROR);
    EXPECT_EQ(m_recorder.Done(), std::vector<WAVEHDR *>({ &a.header, &b.header, &c.header }));
    EXPECT_EQ(Position(m_device), 0u);
    for (Buffer *buffer : { &a, &b, &c })
        EXPECT_EQ(waveOutUnprepareHeader(m_device, &buffer->header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);

    Buffer next(441);
    Play(next);
    StepMs(10);
    EXPECT_EQ(Position(m_device), 441u);  // no longer paused
    // Three headers came back from the reset and the fourth is the one just played.
    EXPECT_EQ(m_recorder.Done().size(), 4u);
}

TEST_F(NullDevice, AnUnderrunPlaysTheNextBufferFromItsWrite)
{
    Buffer first(441);
    Play(first);
    // The buffer lasts 10 ms; the other 90 ms are silence and do not move the position.
    StepMs(100);
    EXPECT_EQ(Position(m_device), 441u);
    Buffer second(441);
    Play(second);
    // The second buffer's 10 ms count from its write. Had the idle time been credited to it, it
    // would be done already.
    StepMs(9);
    EXPECT_EQ(m_recorder.Done().size(), 1u);
    StepMs(1);
    EXPECT_EQ(Position(m_device), 882u);
    EXPECT_EQ(m_recorder.Done().size(), 2u);
}

TEST_F(NullDevice, ALoopedHeaderPlaysItsLoopsBeforeItIsDone)
{
    Buffer buffer(441);
    // Both flags on one header make it a loop of its own. dwLoops is the total number of plays,
    // not the extra ones: 3 * 441 = 1323 frames, or 30 ms.
    buffer.header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    buffer.header.dwLoops = 3;
    Play(buffer);
    StepMs(29);
    EXPECT_TRUE(m_recorder.Done().empty());
    StepMs(1);
    EXPECT_EQ(Position(m_device), 1323u);
    EXPECT_EQ(m_recorder.Done().size(), 1u);
}

TEST_F(NullDevice, HeadersAreCheckedAsTheServiceDoes)
{
    Buffer buffer(441);
    EXPECT_EQ(waveOutWrite(m_device, &buffer.header, sizeof(WAVEHDR)), MMRESULT(WAVERR_UNPREPARED));
    // A size smaller than the structure is refused, and the header stays unprepared for Play to
    // prepare.
    EXPECT_EQ(waveOutPrepareHeader(m_device, &buffer.header, sizeof(WAVEHDR) - 1), MMSYSERR_INVALPARAM);
    Play(buffer);
    // While the header is queued, writing it again, unprepared it or closing the device are all
    // refused with the same code.
    EXPECT_EQ(waveOutWrite(m_device, &buffer.header, sizeof(WAVEHDR)), MMRESULT(WAVERR_STILLPLAYING));
    EXPECT_EQ(waveOutUnprepareHeader(m_device, &buffer.header, sizeof(WAVEHDR)), MMRESULT(WAVERR_STILLPLAYING));
    EXPECT_EQ(waveOutClose(m_device), MMRESULT(WAVERR_STILLPLAYING));
    StepMs(10);
    EXPECT_EQ(waveOutUnprepareHeader(m_device, &buffer.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_FALSE(buffer.header.dwFlags & WHDR_PREPARED);
    // A pointer to something else is not taken for a device.
    EXPECT_EQ(waveOutPause(reinterpret_cast<HWAVEOUT>(&buffer)), MMSYSERR_INVALHANDLE);
}

TEST_F(NullDevice, PositionsInOtherUnits)
{
    Buffer buffer(4410);
    Play(buffer);
    StepMs(50);
    MMTIME time {};
    time.wType = TIME_MS;
    ASSERT_EQ(waveOutGetPosition(m_device, &time, sizeof time), MMSYSERR_NOERROR);
    EXPECT_EQ(time.u.ms, 50u);
    // The device does not count in SMPTE, so it answers in bytes and says so in wType: 50 ms are
    // 2205 frames of 4 bytes, 8820 in all.
    time.wType = TIME_SMPTE;
    ASSERT_EQ(waveOutGetPosition(m_device, &time, sizeof time), MMSYSERR_NOERROR);
    EXPECT_EQ(time.wType, UINT(TIME_BYTES));
    EXPECT_EQ(time.u.cb, 2205u * 4);
    // Half of it is still queued: the device gives it back before it goes.
    EXPECT_EQ(waveOutReset(m_device), MMSYSERR_NOERROR);
}

TEST_F(NullDevice, WaveOutCallsFromTheCompletionFunctionFail)
{
    std::vector<MMRESULT> results;
    // The function runs inside the callback, where wave-out calls must return an error and not
    // wait on the device that is calling.
    m_recorder.probe = [&](HWAVEOUT hwo, UINT message) {
        if (message == WOM_DONE) {
            results.push_back(waveOutPause(hwo));
            MMTIME time { TIME_SAMPLES, {} };
            results.push_back(waveOutGetPosition(hwo, &time, sizeof time));
        }
    };
    Buffer buffer(441);
    Play(buffer);
    StepMs(10);
    EXPECT_EQ(results, std::vector<MMRESULT>({ MMSYSERR_ERROR, MMSYSERR_ERROR }));
    // The lambda refers to the local results, and the close in TearDown still reports to the
    // recorder, so the lambda is taken out before the body ends.
    m_recorder.probe = nullptr;
}

TEST_F(NullDevice, CloseIsReportedBeforeItReturns)
{
    ASSERT_EQ(waveOutClose(m_device), MMSYSERR_NOERROR);
    EXPECT_EQ(m_recorder.All().back().message, UINT(WOM_CLOSE));
    EXPECT_EQ(waveOutClose(m_device), MMSYSERR_INVALHANDLE);
    // Keeps TearDown from closing the device again.
    m_device = nullptr;
}

TEST(WaveOutOpen, FormatsAndCallbacks)
{
    Devices("synthetic");
    struct Case {
        const char *what;
        WORD tag, channels, bits, align;
        DWORD flags;
        MMRESULT expected;
    };
    const Case cases[] = {
        { "16-bit stereo query", WAVE_FORMAT_PCM, 2, 16, 4, WAVE_FORMAT_QUERY, MMSYSERR_NOERROR },
        { "8-bit mono query", WAVE_FORMAT_PCM, 1, 8, 1, WAVE_FORMAT_QUERY, MMSYSERR_NOERROR },
        { "float stereo query", WAVE_FORMAT_IEEE_FLOAT, 2, 32, 8, WAVE_FORMAT_QUERY, MMSYSERR_NOERROR },
        { "12-bit samples", WAVE_FORMAT_PCM, 2, 12, 3, WAVE_FORMAT_QUERY, WAVERR_BADFORMAT },
        { "no channels", WAVE_FORMAT_PCM, 0, 16, 0, WAVE_FORMAT_QUERY, WAVERR_BADFORMAT },
        { "block align off", WAVE_FORMAT_PCM, 2, 16, 2, WAVE_FORMAT_QUERY, WAVERR_BADFORMAT },
        { "compressed", 0x55, 2, 16, 4, WAVE_FORMAT_QUERY, WAVERR_BADFORMAT },
        { "window callback", WAVE_FORMAT_PCM, 2, 16, 4, CALLBACK_WINDOW, MMSYSERR_NOTSUPPORTED },
    };
    for (const Case &c : cases) {
        WAVEFORMATEX format = Stereo16();
        format.wFormatTag = c.tag;
        format.nChannels = c.channels;
        format.wBitsPerSample = c.bits;
        format.nBlockAlign = c.align;
        HWAVEOUT device = nullptr;
        // The 1 only fills the callback argument for the window case. A query opens nothing, so
        // device stays null even where the format is accepted.
        EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 1, 0, c.flags), c.expected) << c.what;
        EXPECT_EQ(device, nullptr) << c.what;
    }
    WAVEFORMATEX format = Stereo16();
    HWAVEOUT device = nullptr;
    // Index 7 names no device, as the synthetic setting offers one.
    EXPECT_EQ(waveOutOpen(&device, 7, &format, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
}

TEST(WaveOutOpen, AnEventCallbackIsSetForEachMessage)
{
    Devices("synthetic");
    VnSoundUseSteppedClock(TRUE);
    // The event resets itself, so each successful wait uses up one signal and the next wait needs
    // a new message.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    WAVEFORMATEX format = Stereo16();
    HWAVEOUT device = nullptr;
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT),
              MMSYSERR_NOERROR);
    // The open message may come from another thread, hence the time allowed.
    EXPECT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);  // open
    Buffer buffer(441);
    ASSERT_EQ(waveOutPrepareHeader(device, &buffer.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &buffer.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    // Writing a buffer sends no message; only its completion does.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    // 10000 microseconds are the buffer's 441 frames. The wait of 0 that follows requires the
    // event to be set by the time the step returns.
    VnSoundStepClock(10000);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    CloseHandle(event);
    VnSoundUseSteppedClock(FALSE);
}

} // namespace
