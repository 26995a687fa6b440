// Frames for the mine's tests: frames of a chosen data size, audio blocks and video
// frames that carry what they were read for.
#pragma once

#include "readers/mine/MineFrames.h"

#include <string>

namespace MineTest {

// A frame whose data size is what the test says.
class SizedFrame : public QuarnAV::CMediaFrame
{
public:
    explicit SizedFrame(LONG size) : m_size(size) {}
    QuarnAV::CMediaFrame* Clone() const override { return new SizedFrame(m_size); }
    LONG GetDataSize() const override { return m_size; }

private:
    LONG m_size;
};

// A block of 16-bit PCM whose samples ramp with their stream position: at position p
// channel 0 holds p mod 16384 and the other channels p / 16384.
QuarnAV::CAudioFrame* MakeAudioBlock(const QuarnAV::CTRange& range, LONG channels = 2);
// The stream position the block's first sample stands for, read from its samples.
LONGLONG FirstPositionOf(const QuarnAV::CAudioFrame& block);

// A frame whose pixels carry a hash of the file and the frame number.
// Drawn by the allocator when there is one (as readers draw into the engine's bitmaps).
QuarnAV::CVideoFrame* MakeVideoFrame(const std::wstring& path, LONG frame, LONG width = 64, LONG height = 48,
                                     const QuarnAV::CBitmapAllocator* allocator = nullptr);
LONG FrameNumberOf(const QuarnAV::CVideoFrame& frame);
ULONG FileTagOf(const QuarnAV::CVideoFrame& frame);
ULONG FileTag(const std::wstring& path);

} // namespace MineTest
