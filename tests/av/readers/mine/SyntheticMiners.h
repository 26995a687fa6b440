// Synthetic readers registered with the reader factory for the mine's tests: a probe
// that describes any existing file (stream 0 video, stream 1 audio), a video reader
// whose frames carry their file and frame number, and an audio reader of PCM ramps.
// Each has a settable delay and failure, and logs what it reads.
#pragma once

#include "MineTestFrames.h"

#include "readers/Miner.h"
#include "readers/mine/MineForward.h"

#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/VideoStreamInfo.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace MineTest {

struct ReaderSettings {
    std::atomic<int> delayMs { 0 };
    // A further delay of up to this many milliseconds, at random.
    std::atomic<int> randomDelayMs { 0 };
    // Every read fails with this code when it is negative...
    std::atomic<LONG> failure { 0 };
    // ... or one read in this many, at random.
    std::atomic<int> failOneIn { 0 };
    // Reads wait while the gate is closed.
    std::atomic<bool> gateClosed { false };
    // The delay and the gate ignore the reader's abort: a stuck decoder.
    std::atomic<bool> stuck { false };

    void Reset();
};

class Synthetic
{
public:
    static ReaderSettings probe, video, audio;

    static void Register();
    static void Unregister();
    static void Reset();

    // What was read, in order: "F path", "V path #n", "A path [s, e)".
    static std::vector<std::wstring> Reads();
    static size_t ReadCount();
    // Readers made, by kind ("F", "V", "A"), and destroyed, by the first thing each
    // read.
    static std::vector<std::wstring> Made();
    static std::vector<std::wstring> Destroyed();
    // Readers reading now.
    static int Busy();

    static QuarnAV::CVideoStreamInfo VideoInfo();
    static QuarnAV::CAudioStreamInfo AudioInfo();

    static void Log(const std::wstring& read);
    static void LogMade(const std::wstring& reader);
    static void LogDestroyed(const std::wstring& reader);
    static std::atomic<int> busy;

private:
    static std::mutex s_mutex;
    static std::vector<std::wstring> s_reads, s_made, s_destroyed;
};

// Waits until the predicate holds, up to the time limit; answers whether it held.
template <class Predicate>
bool WaitFor(Predicate predicate, int ms = 5000)
{
    for (int waited = 0; waited < ms; ++waited) {
        if (predicate())
            return true;
        ::Sleep(1);
    }
    return predicate();
}

} // namespace MineTest
