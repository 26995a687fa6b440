// What the wave-out tests share: a chosen device, a completion function that
// records what it is told, and 16-bit stereo buffers.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <vnsound.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace soundtest {

// Starting from zeroes leaves cbSize at 0, as plain PCM carries no extra bytes.
inline WAVEFORMATEX Stereo16(DWORD rate = 44100)
{
    WAVEFORMATEX format {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    // Two channels of 16 bits make 4 bytes a frame, hence 44100 * 4 = 176400 bytes a second.
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = rate * 4;
    return format;
}

struct Reported {
    UINT message;
    WAVEHDR *header;
    std::thread::id thread;
};

// Records every message of one device; optionally runs a probe inside the
// completion function.
class Recorder {
public:
    // Static, to fit the wave-out callback signature; the recorder comes back through the instance
    // value given to waveOutOpen.
    static void CALLBACK Proc(HWAVEOUT hwo, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
    {
        auto *self = reinterpret_cast<Recorder *>(instance);
        // Runs before the lock is taken, so a probe may call Done() or All() without blocking on
        // the mutex, and it does not yet find the current message there.
        if (self->probe)
            self->probe(hwo, message);
        std::lock_guard guard(self->m_lock);
        self->m_reported.push_back({ message, reinterpret_cast<WAVEHDR *>(param1), std::this_thread::get_id() });
        self->m_changed.notify_all();
    }

    std::vector<WAVEHDR *> Done()
    {
        std::lock_guard guard(m_lock);
        std::vector<WAVEHDR *> done;
        for (const Reported &r : m_reported)
            if (r.message == WOM_DONE)
                done.push_back(r.header);
        return done;
    }
    std::vector<Reported> All()
    {
        std::lock_guard guard(m_lock);
        return m_reported;
    }
    // For the real-time devices: waits until count headers are done.
    bool WaitDone(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        // Recounts the list at each wake-up, returns at once if enough are already done, and gives
        // false when the limit passes first.
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, limit, [&] {
            size_t done = 0;
            for (const Reported &r : m_reported)
                done += r.message == WOM_DONE;
            return done >= count;
        });
    }

    // Read without the lock, so set it before messages can arrive.
    std::function<void(HWAVEOUT, UINT)> probe;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Reported> m_reported;
};

// A prepared header over its own samples.
struct Buffer {
    // The length is in bytes: 4410 frames are 8820 values, or 17640 bytes. The header points into
    // this object's own samples, so a copied Buffer would still point at the first one's.
    explicit Buffer(size_t frames, int16_t value = 0) : samples(frames * 2, value)
    {
        header.lpData = reinterpret_cast<LPSTR>(samples.data());
        header.dwBufferLength = DWORD(samples.size() * sizeof(int16_t));
    }
    std::vector<int16_t> samples;
    WAVEHDR header {};
};

inline DWORD Position(HWAVEOUT device)
{
    MMTIME time {};
    // The wanted unit is an input to waveOutGetPosition and has to be set before the call.
    time.wType = TIME_SAMPLES;
    EXPECT_EQ(waveOutGetPosition(device, &time, sizeof time), MMSYSERR_NOERROR);
    return time.u.sample;
}

// Without a PCM name the variable is removed, so one set by an earlier test in the same process
// does not carry over.
inline void Devices(const char *devices, const char *pcm = nullptr)
{
    setenv("VN_MEDIA_DEVICES", devices, 1);
    if (pcm)
        setenv("VN_SOUND_PCM", pcm, 1);
    else
        unsetenv("VN_SOUND_PCM");
}

} // namespace soundtest
