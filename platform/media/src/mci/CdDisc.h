// The disc in a CD drive as the audio CD device reads it, through libcdio: a
// system drive's device node or a bin/cue image (the .cue sheet names its
// files). Not thread-safe: its device reads it under its own lock.
#pragma once

#include "mci/CdToc.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vn::mci {

class CdDisc {
public:
    virtual ~CdDisc() = default;

    // The disc there, or null when none can be read (no disc, a folder, a
    // damaged sheet, a table of contents that cannot be a disc's).
    static std::unique_ptr<CdDisc> Open(const std::string &source);
    // Opens or closes a system drive's tray; false for an image.
    static bool MoveTray(const std::string &source, bool open);
    static bool IsDeviceNode(const std::string &source);

    const std::vector<DiscTrack> &Tracks() const { return m_tracks; }
    uint32_t LeadOut() const { return m_tracks.empty() ? 0 : m_tracks.back().start + m_tracks.back().sectors; }
    // Sectors of stereo 16-bit samples; data sectors and unreadable ones
    // come back silent. False when the disc cannot be read at all.
    virtual bool Read(uint32_t sector, uint32_t count, uint8_t *out) = 0;
    // Whether the system drive reports another disc since it was opened.
    virtual bool MediaChanged() { return false; }

protected:
    std::vector<DiscTrack> m_tracks;
};

} // namespace vn::mci
