// A disc's table of contents as the audio CD device keeps it: what the disc
// reader answered (first track, track count, each track's first sector and
// format, the lead-out) checked and turned into tracks numbered from 1, with
// sector counts that tile the disc up to the lead-out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vn::mci {

// Red Book audio: 75 sectors a second, each 588 stereo frames of 16 bits.
constexpr uint32_t kSectorsPerSecond = 75;
constexpr uint32_t kFramesPerSector = 588;
constexpr uint32_t kBytesPerSector = kFramesPerSector * 4;
constexpr uint32_t kSampleRate = kSectorsPerSecond * kFramesPerSector;
// The longest disc the time formats can name (99:59:74).
constexpr uint32_t kMaxSectors = (99 * 60 + 59) * kSectorsPerSecond + 75;

struct TocAnswer {
    int first = 0;  // the reader's number of the first track
    int count = 0;
    std::vector<int32_t> starts;  // each track's first sector, count of them
    std::vector<bool> audio;      // each track's format
    int32_t leadOut = 0;          // the sector after the last track
};

struct DiscTrack {
    uint32_t start = 0;    // sector
    uint32_t sectors = 0;
    bool audio = false;
};

// The tracks, or false (and none) when the answer cannot be a disc: no track
// or more than 99, numbers past 99, starts that are negative or do not rise,
// a lead-out not after the last start or past the longest disc.
bool BuildDiscTracks(const TocAnswer &answer, std::vector<DiscTrack> &tracks);

// Milliseconds from the disc's first sector, rounded down; whole sectors or
// frames in, so that track starts plus lengths add up.
inline uint32_t SectorToMs(uint64_t sector) { return uint32_t(sector * 1000 / kSectorsPerSecond); }
inline uint64_t MsToFrame(uint64_t ms) { return ms * kSampleRate / 1000; }
inline uint32_t FrameToMs(uint64_t frame) { return uint32_t(frame * 1000 / kSampleRate); }

} // namespace vn::mci
