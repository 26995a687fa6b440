// Audio is read and cached in fixed, aligned blocks of 32 KiB of interleaved PCM, so
// that overlapping requests share blocks.
#pragma once

#include "engine/time/TRange.h"

#include <vector>

namespace QuarnAV {

// The bytes of one audio block.
LONG GetAudioBlockBytes();

// A sample frame (bits x channels) that is positive and fits in one block: the only
// formats a range can be cut for.
bool IsAudioBlockFormat(LONG bitsPerSample, LONG channels);

// Sample frames in one block of the format; 0 for a format that cannot be cut.
LONG GetAudioBlockLength(LONG bitsPerSample, LONG channels);

// Cuts [start, end) into the aligned blocks that cover it and answers the end of the
// last block (the rounded start when there is none). An empty range, or a format that
// cannot be cut, gives no block.
LONGLONG SplitAudioRange(const CTRange& range, LONG bitsPerSample, LONG channels, std::vector<CTRange>& blocks);

} // namespace QuarnAV
