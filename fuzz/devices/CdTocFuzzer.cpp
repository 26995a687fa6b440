// A disc reader's answers about a table of contents, every one from outside:
// the first track, the count, each start and format, the lead-out. What is
// built must tile the disc: tracks that start where the one before ended,
// none empty, none past the longest disc.
#include "mci/CdToc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

int32_t Take32(const uint8_t*& data, size_t& size)
{
    int32_t value = 0;
    const size_t n = size < 4 ? size : 4;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    vn::mci::TocAnswer answer;
    answer.first = int8_t(data[0]);
    answer.count = int8_t(data[1]);
    // Now and then a list whose length disagrees with the count.
    const bool mismatched = (data[2] & 0x80) != 0;
    data += 3;
    size -= 3;
    answer.leadOut = Take32(data, size);
    const int listed = answer.count > 0 && answer.count <= 120 ? answer.count + (mismatched ? 1 : 0) : 0;
    for (int i = 0; i < listed && size > 0; ++i) {
        answer.starts.push_back(Take32(data, size));
        answer.audio.push_back(size > 0 && (*data & 1));
    }
    std::vector<vn::mci::DiscTrack> tracks;
    if (!vn::mci::BuildDiscTracks(answer, tracks)) {
        if (!tracks.empty())
            std::abort();
        return 0;
    }
    if (tracks.empty() || tracks.size() > 99)
        std::abort();
    uint64_t end = tracks.front().start;
    for (const auto& track : tracks) {
        if (track.sectors == 0 || track.start != end)
            std::abort();
        end += track.sectors;
    }
    if (end != uint64_t(answer.leadOut) || end > vn::mci::kMaxSectors)
        std::abort();
    return 0;
}
