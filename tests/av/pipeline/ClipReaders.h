// Synthetic 720 x 576 clips at 25 frames a second, read through the engine's mine:
// a probe that describes each clip made here, and a video reader whose 32-bit
// pixels carry the clip and the frame number: blue = frame x 3 (mod 256),
// green = the clip's tag, red = a ramp across the width. Audio clips are 16-bit
// stereo at 44100 Hz with one constant level per channel.
#pragma once

#include "engine/RenderEngine.h"
#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/VideoStreamInfo.h"
#include "engine/frames/VideoFrame.h"

#include <TestSupport/TempFolder.h>

#include <QImage>

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace ClipTest {

constexpr LONG kWidth = 720;
constexpr LONG kHeight = 576;

struct Pixel
{
    int b, g, r, a;
};

// The pixel of a clip's frame.
Pixel ClipPixel(int tag, LONG frame, LONG x);
// The pixel of a frame at frame coordinates; (-1, ...) outside its picture.
Pixel PixelAt(const QuarnAV::CVideoFrame& frame, LONG x, LONG y);
QuarnAV::CVideoStreamInfo ClipFormat(LONG frames, LONG interlacing = 0);
QuarnAV::CAudioStreamInfo AudioClipFormat(LONG samples);
// Writes the frame's picture as a PNG under the test's picture folder; answers the path.
std::string WritePicture(const QuarnAV::CVideoFrame& frame, const std::string& name);

// Registers the readers while it lives; clips are files in a folder of its own.
class ClipLibrary
{
public:
    ClipLibrary();
    ~ClipLibrary();

    std::wstring Add(const std::string& name, int tag, LONG frames, LONG interlacing = 0);
    // A clip whose every frame is the picture (720 x 576, drawn by the test).
    std::wstring AddPicture(const std::string& name, const QImage& picture, LONG frames);
    std::wstring AddAudio(const std::string& name, short left, short right, LONG samples);

    // Video reads wait this long; a stuck reader never answers until released.
    static std::atomic<int> s_delayMs;
    static std::atomic<bool> s_stuck;
    static std::atomic<int> s_reads;
    static std::atomic<int> s_probes;
    static std::atomic<int> s_audioReads;

private:
    TestSupport::TempFolder m_folder;
};

// An engine with its mine running, the video format set, and a short data wait.
class TestEngine
{
public:
    TestEngine();
    ~TestEngine();
    QuarnAV::CRenderEngine& Get() { return *m_engine; }

private:
    std::unique_ptr<QuarnAV::CRenderEngine> m_engine;
};

} // namespace ClipTest
