// What the real-time playback tests share: the cross-fade timeline with its
// two sound clips installed in a started engine, output devices that keep
// what they were given, and the order and completeness checks. Only order and
// completeness are checked, never speed.
#pragma once

#include "ClipReaders.h"
#include "Timelines.h"

#include "pipeline/AudioManufactureThread.h"
#include "pipeline/VideoManufactureThread.h"
#include "engine/RenderEngine.h"
#include "engine/devices/AudioWaveDevice.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/VideoFrame.h"

#include <gtest/gtest.h>
#include <vnsound.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace RealTimeSupport {

// A device that keeps every frame it is given, in order.
template <class Device, class Frame, class... Extra>
class CRecording : public Device
{
public:
    bool Render(Frame* frame, Extra... extra) override
    {
        {
            std::lock_guard lock(m_lock);
            m_frames.push_back(frame);
        }
        return Device::Render(frame, extra...);
    }
    std::vector<Kernel::CPtr<Frame>> Frames()
    {
        std::lock_guard lock(m_lock);
        return m_frames;
    }

private:
    std::mutex m_lock;
    std::vector<Kernel::CPtr<Frame>> m_frames;
};

template <class Device>
using CRecordingVideo = CRecording<Device, QuarnAV::CVideoFrame>;
using CRecordingAudio = CRecording<QuarnAV::CAudioWaveDevice, QuarnAV::CAudioFrame, HANDLE>;

// The clips of the timeline, on the real-time paced null sound device.
struct CrossFadeClips
{
    CrossFadeClips()
    {
        setenv("VN_MEDIA_DEVICES", "synthetic", 1);
        VnSoundUseSteppedClock(FALSE);
        a = library.Add("A.clip", 1, 75);
        b = library.Add("B.clip", 2, 100);
        sa = library.AddAudio("A.sound", ClipTest::kAL, ClipTest::kAR, LONG(ClipTest::kALength));
        sb = library.AddAudio("B.sound", ClipTest::kBL, ClipTest::kBR, LONG(ClipTest::kBLength));
    }

    // Starts the engine with 44.1 kHz stereo and the clips' picture at 25
    // frames a second, and installs the cross-fade and the two sound clips.
    bool Install(QuarnAV::CRenderEngine& engine) const
    {
        if (!engine.Init(true))
            return false;
        QuarnAV::CAudioStreamInfo audio;
        audio.GetPCMFormat() = QuarnAV::CPCMFormat(44100, 16, 2);
        QuarnAV::CVideoStreamInfo video = ClipTest::ClipFormat(0);
        video.SetFrameRate(25.0);
        if (!engine.SetFormats(&audio, &video))
            return false;
        engine.GetVideoThread()->SetPlayTree(ClipTest::RecordCrossFade(a, b).Get());
        engine.GetAudioThread()->SetPlayTree(ClipTest::RecordTwoClips(sa, sb).Get());
        return true;
    }

    ClipTest::ClipLibrary library;
    std::wstring a, b, sa, sb;
};

// Clip A's frames carry their number in blue (frame x 3): each frame shown is
// later than the one before, and none lies past the last frame.
inline void ExpectFramesInOrder(const std::vector<Kernel::CPtr<QuarnAV::CVideoFrame>>& shown, LONG lastFrame)
{
    ASSERT_FALSE(shown.empty());
    LONG last = -1;
    for (const auto& frame : shown) {
        const LONG number = ClipTest::PixelAt(*frame, 0, 0).b / 3;
        EXPECT_GT(number, last);
        last = number;
    }
    EXPECT_LE(last, lastFrame);
}

// Every block played once, and together exactly the samples of the range.
inline void ExpectBlocksOnceEach(const std::vector<Kernel::CPtr<QuarnAV::CAudioFrame>>& played, LONGLONG samples)
{
    LONGLONG total = 0;
    for (size_t i = 0; i < played.size(); ++i) {
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(played[i].Get(), played[j].Get()) << "block " << i << " played twice";
        const auto valid = played[i]->GetValidRange();
        total += valid.GetRight() - valid.GetLeft();
    }
    EXPECT_EQ(total, samples);
}

} // namespace RealTimeSupport
