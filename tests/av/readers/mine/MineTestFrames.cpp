#include "MineTestFrames.h"

namespace MineTest {

using namespace QuarnAV;

// PROVISIONAL until the engine's frames land: the tags live in the frames' fields.

CAudioFrame* MakeAudioBlock(const CTRange& range, LONG channels)
{
    auto* block = new CAudioFrame;
    block->SetLogicalRange(range);
    block->m_size = LONG(range.GetRight().Ticks() - range.GetLeft().Ticks()) * channels * 2;
    return block;
}

LONGLONG FirstPositionOf(const CAudioFrame& block)
{
    return block.GetLogicalRange().GetLeft().Ticks();
}

ULONG FileTag(const std::wstring& path)
{
    ULONG hash = 2166136261u;
    for (wchar_t c : path)
        hash = (hash ^ ULONG(c)) * 16777619u;
    return hash & 0x7FFFFFFF;
}

CVideoFrame* MakeVideoFrame(const std::wstring& path, LONG frame, LONG width, LONG height)
{
    auto* video = new CVideoFrame;
    video->m_size = width * height * 4;
    video->m_tag = frame;
    video->m_fileTag = FileTag(path);
    return video;
}

LONG FrameNumberOf(const CVideoFrame& frame)
{
    return frame.m_tag;
}

ULONG FileTagOf(const CVideoFrame& frame)
{
    return frame.m_fileTag;
}

} // namespace MineTest
