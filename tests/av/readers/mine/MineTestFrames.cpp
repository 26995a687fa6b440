/*
 * Builds audio blocks and video frames that record in their own samples and pixels what was asked
 * for, and reads that record back. A test can thus tell from a fetched frame alone which file,
 * frame or position it belongs to. Writer and reader must change together: MakeAudioBlock pairs
 * with FirstPositionOf, and MakeVideoFrame with FrameNumberOf and FileTagOf, which share PixelOf.
 */
#include "MineTestFrames.h"

#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/frames/AudioBuffer.h"

#include <Kernel/Ptr.h>

namespace MineTest {

using namespace QuarnAV;

CAudioFrame* MakeAudioBlock(const CTRange& range, LONG channels)
{
    const LONGLONG start = range.GetLeft().Ticks();
    const DWORD samples = DWORD(range.GetRight().Ticks() - start);
    Kernel::CPtr<CAudioBuffer> buffer(new CAudioBuffer);
    if (!buffer->Create(samples, channels, AudioSample_Int16, AudioLayout_Interleaved, false))
        return nullptr;
    for (DWORD i = 0; i < samples; ++i) {
        const LONGLONG position = start + LONGLONG(i);
        // Both parts fit a 16-bit sample: position 20000 gives 3616 in channel 0 and 1 in the
        // others, which FirstPositionOf turns back into 1 * 16384 + 3616.
        for (LONG c = 0; c < channels; ++c)
            *buffer->GetData16i(c, i) = short(c == 0 ? position % 16384 : (position / 16384) & 0x7FFF);
    }
    auto* block = new CAudioFrame;
    block->SetBuffer(buffer.Get());
    block->SetSampleRate(48000);
    block->SetValidRange(Kernel::CInterval<LONG>(0, LONG(samples)));
    block->SetLogicalRange(range);
    return block;
}

LONGLONG FirstPositionOf(const CAudioFrame& block)
{
    const CAudioBuffer* buffer = block.GetBuffer();
    if (!buffer || !buffer->IsData())
        return -1;
    // A mono block has no high part, so only the position modulo 16384 comes back.
    const LONGLONG high = buffer->GetChannelCount() > 1 ? *buffer->GetData16i(1, 0) : 0;
    return high * 16384 + *buffer->GetData16i(0, 0);
}

ULONG FileTag(const std::wstring& path)
{
    ULONG hash = 2166136261u;
    for (wchar_t c : path)
        hash = (hash ^ ULONG(c)) * 16777619u;
    // Clearing the top bit keeps a tag from ever equalling the ULONG(-1) that PixelOf returns when
    // there is no usable bitmap.
    return hash & 0x7FFFFFFF;
}

// The first pixel row holds the file's tag, the second the frame number, each as
// 32-bit pixels repeated across the row.
CVideoFrame* MakeVideoFrame(const std::wstring& path, LONG frame, LONG width, LONG height,
                            const CBitmapAllocator* allocator)
{
    CBitmapPtr bitmap;
    if (allocator) {
        if (!allocator->CreateBitmap(bitmap, width, height, Kernel::PixelFormat_32, true, OriginType_TopDown))
            return nullptr;
    } else {
        bitmap = new CBitmap;
        if (!bitmap->CreateEx(width, height, Kernel::PixelFormat_32, true, true))
            return nullptr;
    }
    const ULONG values[2] = { FileTag(path), ULONG(frame) };
    // Rows 0 and 1 are written unchecked, so height must be at least 2.
    for (int row = 0; row < 2; ++row)
        for (LONG x = 0; x < width; ++x)
            *reinterpret_cast<ULONG*>(bitmap->GetBits(CPoint(x, row))) = values[row];
    auto* video = new CVideoFrame;
    video->SetBitmap(bitmap.Get());
    video->SetValidRect(CRect(0, 0, width, height));
    video->SetLogicalRect(CRect(0, 0, width, height));
    return video;
}

namespace {

ULONG PixelOf(const CVideoFrame& frame, int row)
{
    const CBitmap* bitmap = frame.GetBitmap();
    if (!bitmap || bitmap->Height() < 2)
        return ULONG(-1);
    return *reinterpret_cast<const ULONG*>(bitmap->GetBits(CPoint(bitmap->Width() - 1, row)));
}

} // namespace

LONG FrameNumberOf(const CVideoFrame& frame)
{
    return LONG(PixelOf(frame, 1));
}

ULONG FileTagOf(const CVideoFrame& frame)
{
    return PixelOf(frame, 0);
}

} // namespace MineTest
