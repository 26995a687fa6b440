// libcdio's reading of drives and bin/cue images, kept to this file (its
// headers define names that the platform's meet in a unity file).
#include "CdDisc.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>

namespace vn::mci {
namespace {

// libcdio's warnings about a damaged sheet or a missing disc would go to the
// standard error of the program; what matters reaches MCI's answers.
void Quiet(cdio_log_level_t, const char *) {}

// Case is ignored, so "DISC.CUE" matches ".cue". The length test must come first: with a text
// shorter than the tail, the subtraction would point before the text's start.
bool EndsWith(const std::string &text, const char *tail)
{
    const size_t length = std::strlen(tail);
    return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, tail) == 0;
}

class CdioDisc final : public CdDisc {
public:
    // Takes ownership of the handle, which the destructor frees; after this the caller must not
    // destroy it.
    explicit CdioDisc(CdIo_t *cdio) : m_cdio(cdio) {}
    ~CdioDisc() override { cdio_destroy(m_cdio); }

    // Copies libcdio's table into a TocAnswer and leaves the judging to BuildDiscTracks. An
    // address libcdio cannot give comes back negative and is refused there.
    bool Load()
    {
        TocAnswer answer;
        const track_t first = cdio_get_first_track_num(m_cdio);
        const track_t count = cdio_get_num_tracks(m_cdio);
        if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK)
            return false;
        answer.first = first;
        answer.count = count;
        // With first 98 and count 5 only tracks 98 and 99 are asked for; BuildDiscTracks then
        // refuses the table, since it would end at 102.
        for (int i = 0; i < answer.count && first + i <= 99; ++i) {
            const track_t track = track_t(first + i);
            answer.starts.push_back(cdio_get_track_lsn(m_cdio, track));
            answer.audio.push_back(cdio_get_track_format(m_cdio, track) == TRACK_FORMAT_AUDIO);
        }
        answer.leadOut = cdio_get_track_lsn(m_cdio, CDIO_CDROM_LEADOUT_TRACK);
        return BuildDiscTracks(answer, m_tracks);
    }

    bool Read(uint32_t sector, uint32_t count, uint8_t *out) override
    {
        // Silence goes in first, so data tracks and sectors outside every track need no further
        // work.
        std::memset(out, 0, size_t(count) * kBytesPerSector);
        bool any = false;
        for (const DiscTrack &track : m_tracks) {
            // Sectors 90 to 109 against a track starting at 100 with 50 sectors give from 100 and
            // to 110, written 10 sectors into the buffer.
            const uint32_t from = std::max(sector, track.start);
            const uint32_t to = std::min(sector + count, track.start + track.sectors);
            if (from >= to || !track.audio)
                continue;
            uint8_t *at = out + size_t(from - sector) * kBytesPerSector;
            if (cdio_read_audio_sectors(m_cdio, at, lsn_t(from), to - from) == DRIVER_OP_SUCCESS) {
                any = true;
            } else {
                // A sector at a time, so one bad sector is all that is lost.
                for (uint32_t s = from; s < to; ++s, at += kBytesPerSector)
                    if (cdio_read_audio_sectors(m_cdio, at, lsn_t(s), 1) == DRIVER_OP_SUCCESS)
                        any = true;
                    else
                        std::memset(at, 0, kBytesPerSector);
            }
        }
        // One good sector is enough for success, and an empty request succeeds too.
        return any || count == 0;
    }

    // Errors come back as other values than 1, so a failed query does not count as a new disc.
    bool MediaChanged() override { return cdio_get_media_changed(m_cdio) == 1; }

private:
    CdIo_t *m_cdio;
};

} // namespace

bool CdDisc::IsDeviceNode(const std::string &source)
{
    // stat follows links, so a link to a drive's node counts as the drive.
    struct stat st;
    return stat(source.c_str(), &st) == 0 && S_ISBLK(st.st_mode);
}

std::unique_ptr<CdDisc> CdDisc::Open(const std::string &source)
{
    // The log handler is shared by the whole process, so it is set once, before the first open.
    static std::once_flag quiet;
    std::call_once(quiet, [] { cdio_log_set_handler(&Quiet); });
    CdIo_t *cdio = nullptr;
    if (IsDeviceNode(source)) {
        cdio = cdio_open(source.c_str(), DRIVER_DEVICE);
    } else if (EndsWith(source, ".cue")) {
        struct stat st;
        if (stat(source.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            cdio = cdio_open_cue(source.c_str());
    }
    if (!cdio)
        return nullptr;
    auto disc = std::make_unique<CdioDisc>(cdio);
    // Leaving here destroys the disc and, with it, the libcdio handle.
    if (!disc->Load())
        return nullptr;
    return disc;
}

bool CdDisc::MoveTray(const std::string &source, bool open)
{
    if (!IsDeviceNode(source))
        return false;
    if (open) {
        CdIo_t *cdio = cdio_open(source.c_str(), DRIVER_DEVICE);
        if (!cdio)
            return false;
        // Passed by address because libcdio nulls the pointer when it frees the handle.
        const bool ejected = cdio_eject_media(&cdio) == DRIVER_OP_SUCCESS;
        if (cdio)  // freed only when it went out
            cdio_destroy(cdio);
        return ejected;
    }
    driver_id_t driver = DRIVER_DEVICE;
    return cdio_close_tray(source.c_str(), &driver) == DRIVER_OP_SUCCESS;
}

} // namespace vn::mci
