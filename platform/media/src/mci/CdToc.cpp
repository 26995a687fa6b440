/*
 * Turns a table of contents into tracks with a start and a length, refusing it whole unless the
 * starts rise strictly up to the lead-out.
 */
#include "mci/CdToc.h"

namespace vn::mci {

bool BuildDiscTracks(const TocAnswer &answer, std::vector<DiscTrack> &tracks)
{
    tracks.clear();
    if (answer.count < 1 || answer.count > 99 || answer.first < 1 || answer.first + answer.count - 1 > 99)
        return false;
    const size_t count = size_t(answer.count);
    if (answer.starts.size() != count || answer.audio.size() != count)
        return false;
    if (answer.leadOut <= 0 || uint32_t(answer.leadOut) > kMaxSectors)
        return false;
    // Built aside, so a refusal halfway leaves the caller's list empty, not partly filled.
    std::vector<DiscTrack> built(count);
    for (size_t i = 0; i < count; ++i) {
        const int32_t start = answer.starts[i];
        // Starts 0 and 1000 with lead-out 2500 give lengths 1000 and 1500.
        const int32_t next = i + 1 < count ? answer.starts[i + 1] : answer.leadOut;
        if (start < 0 || next <= start)
            return false;
        built[i] = { uint32_t(start), uint32_t(next - start), bool(answer.audio[i]) };
    }
    tracks = std::move(built);
    return true;
}

} // namespace vn::mci
