/*
 * Does the arithmetic that cuts audio into fixed blocks. The format check guards the block length,
 * and the length guards the split, so a format that does not fit never leads to a division by
 * zero.
 */
#include "readers/mine/caches/AudioBlocks.h"

namespace QuarnAV {

namespace {
constexpr LONG BlockBytes = 32768;
constexpr LONGLONG BlockBits = LONGLONG(BlockBytes) * 8;
} // namespace

LONG GetAudioBlockBytes()
{
    return BlockBytes;
}

bool IsAudioBlockFormat(LONG bitsPerSample, LONG channels)
{
    if (bitsPerSample <= 0 || channels <= 0)
        return false;
    // Widened first, as the product of two LONG values can overflow.
    return LONGLONG(bitsPerSample) * channels <= BlockBits;
}

LONG GetAudioBlockLength(LONG bitsPerSample, LONG channels)
{
    if (!IsAudioBlockFormat(bitsPerSample, channels))
        return 0;
    // For 16-bit stereo this is 262144 / 32 = 8192 sample frames.
    return LONG(BlockBits / (LONGLONG(bitsPerSample) * channels));
}

LONGLONG SplitAudioRange(const CTRange& range, LONG bitsPerSample, LONG channels, std::vector<CTRange>& blocks)
{
    blocks.clear();
    const LONGLONG length = GetAudioBlockLength(bitsPerSample, channels);
    const LONGLONG start = range.GetLeft().Ticks();
    if (length == 0)
        return start;
    const LONGLONG end = range.GetRight().Ticks();
    // With blocks of 8192, the range 10000 to 20000 starts at 8192, gives the blocks at 8192 and
    // 16384, and returns 24576.
    LONGLONG p = (start / length) * length;
    // An empty range reads nothing, not the block around its start.
    if (end <= start)
        return p;
    for (; p < end; p += length)
        blocks.emplace_back(CTPos(p), CTPos(p + length), true, false);
    return p;
}

} // namespace QuarnAV
