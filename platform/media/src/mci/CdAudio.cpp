// The MCI audio CD device (cdaudio): one device per MCI_OPEN on a CD-ROM drive
// letter, playing the disc's sectors through wave-out. A player thread keeps
// a few buffers queued; the commands run on the caller's thread under the
// device's lock. Completion notices go to the command's window as
// MM_MCINOTIFY; a disc coming or going is broadcast as the volume's
// WM_DEVICECHANGE.
#include "CdDisc.h"
#include "dshow/WindowPost.h"

#include <dbt.h>
#include <mmsystem.h>
#include <vncdaudio.h>
#include <vndrives.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vn::mci {
namespace {

// Four buffers of ten sectors are 40 sectors, a little over half a second at 75 sectors a second.
// That is how late the player thread may be before the sound breaks off.
constexpr int kBuffers = 4;
constexpr uint32_t kSectorsPerBuffer = 10;

// Maps a letter of either case to 0 to 25, so L'd' and L'D' both give 3; other characters give -1.
int DriveIndex(wchar_t letter)
{
    if (letter >= L'a' && letter <= L'z')
        return letter - L'a';
    if (letter >= L'A' && letter <= L'Z')
        return letter - L'A';
    return -1;
}

// Discs taken out of drives by VnSetDriveDiscPresent.
std::array<std::atomic<bool>, 26> g_discOut {};

// The address travels in a posted message and is read after the sender has returned, so the
// records are static. Each unit mask has the drive's bit set: drive 3 gives 8.
const DEV_BROADCAST_VOLUME *VolumeRecord(int drive)
{
    static const std::array<DEV_BROADCAST_VOLUME, 26> records = [] {
        std::array<DEV_BROADCAST_VOLUME, 26> all {};
        for (int i = 0; i < 26; ++i)
            all[size_t(i)] = { sizeof(DEV_BROADCAST_VOLUME), DBT_DEVTYP_VOLUME, 0, 1u << i, DBTF_MEDIA };
        return all;
    }();
    return &records[size_t(drive)];
}

// One open device. m_lock guards the disc and playing state; m_wakeLock guards only m_done and
// m_quit. Where both are held, m_lock is taken first. Positions are kept as sample frames (one
// left and one right sample), not as the CD frames of the MCI formats, which are called sectors
// here.
class CdAudioDevice {
public:
    CdAudioDevice(MCIDEVICEID id, int drive, bool shareable)
        : m_id(id), m_drive(drive), m_shareable(shareable), m_player([this] { PlayerLoop(); })
    {
        std::lock_guard guard(m_lock);
        LoadDisc();
    }

    // Play is ended first, so the notice goes out and the wave device is closed. The join must run
    // without m_lock, because the player thread may be waiting for it.
    ~CdAudioDevice()
    {
        {
            std::lock_guard guard(m_lock);
            StopPlaying(MCI_NOTIFY_ABORTED);
        }
        {
            std::lock_guard wake(m_wakeLock);
            m_quit = true;
        }
        m_wake.notify_all();
        m_player.join();
    }

    int Drive() const { return m_drive; }
    bool Shareable() const { return m_shareable; }

    // Runs one command under m_lock. A failed command sends no notice. A successful one posts its
    // notice at once, except MCI_PLAY, whose notice waits in m_notify until the play ends.
    MCIERROR Command(UINT message, DWORD_PTR flags, DWORD_PTR param)
    {
        std::unique_lock guard(m_lock);
        // Every MCI parameter block starts with dwCallback, so the generic block can be read
        // before the command is known.
        const HWND notify = (flags & MCI_NOTIFY) && param
            ? reinterpret_cast<HWND>(reinterpret_cast<MCI_GENERIC_PARMS *>(param)->dwCallback)
            : nullptr;
        MCIERROR error = 0;
        switch (message) {
        case MCI_PLAY: error = Play(flags, reinterpret_cast<MCI_PLAY_PARMS *>(param), notify); break;
        case MCI_PAUSE: error = Pause(); break;
        case MCI_RESUME: error = Resume(); break;
        case MCI_STOP: error = Stop(); break;
        case MCI_SEEK: error = Seek(flags, reinterpret_cast<MCI_SEEK_PARMS *>(param)); break;
        case MCI_STATUS: error = Status(flags, reinterpret_cast<MCI_STATUS_PARMS *>(param)); break;
        case MCI_SET: error = Set(flags, reinterpret_cast<MCI_SET_PARMS *>(param)); break;
        case MCI_CLOSE: StopPlaying(MCI_NOTIFY_ABORTED); break;
        default: return MCIERR_UNRECOGNIZED_COMMAND;
        }
        if (error)
            return error;
        if (message == MCI_PLAY) {
            // The wait lets go of m_lock while it sleeps, so the player thread can keep feeding
            // and other threads can send commands.
            if (flags & MCI_WAIT)
                m_ended.wait(guard, [&] { return m_mode != MCI_MODE_PLAY; });
        } else if (notify) {
            Post(notify, MCI_NOTIFY_SUCCESSFUL);
        }
        return 0;
    }

    // The drive's disc came or went.
    void Reload()
    {
        std::lock_guard guard(m_lock);
        // Feed reads from m_disc while playing, so play must end before LoadDisc drops the disc.
        StopPlaying(MCI_NOTIFY_ABORTED);
        LoadDisc();
    }

private:
    // The caller holds m_lock. With the disc marked out, no source for the drive or a failed open,
    // m_disc stays null and the position 0; otherwise the position is the start of the first
    // track.
    void LoadDisc()
    {
        m_disc.reset();
        m_position = 0;
        if (g_discOut[size_t(m_drive)].load())
            return;
        const std::string source = VnDriveDisc(wchar_t(L'A' + m_drive));
        if (!source.empty())
            m_disc = CdDisc::Open(source);
        if (m_disc)
            m_position = uint64_t(m_disc->Tracks().front().start) * kFramesPerSector;
    }

    void Post(HWND window, WPARAM what) { vn::dshow::PostToWindow(window, MM_MCINOTIFY, what, LPARAM(m_id)); }

    // One past the last playable frame, or 0 without a disc.
    uint64_t EndFrame() const { return m_disc ? uint64_t(m_disc->LeadOut()) * kFramesPerSector : 0; }

    // The track (from 1) holding a frame, 0 for none.
    uint32_t TrackAt(uint64_t frame) const
    {
        if (!m_disc)
            return 0;
        const uint64_t sector = frame / kFramesPerSector;
        const auto &tracks = m_disc->Tracks();
        for (size_t i = 0; i < tracks.size(); ++i)
            if (sector >= tracks[i].start && sector < uint64_t(tracks[i].start) + tracks[i].sectors)
                return uint32_t(i + 1);
        // A position at or past the lead-out counts as the last track, so a disc played to its end
        // still reports a track. A sector in no track before that gives 0.
        return sector >= m_disc->LeadOut() ? uint32_t(tracks.size()) : 0;
    }

    // A time of the current format as a frame; false when it names no place
    // on the disc.
    bool ToFrame(DWORD value, uint64_t &frame) const
    {
        // Callers must have checked m_disc, which the TMSF case and EndFrame's limit rely on. The
        // value is widened to 64 bits before multiplying.
        switch (m_format) {
        case MCI_FORMAT_MILLISECONDS: frame = MsToFrame(value); break;
        case MCI_FORMAT_FRAMES: frame = uint64_t(value) * kFramesPerSector; break;
        case MCI_FORMAT_MSF:
            if (MCI_MSF_SECOND(value) > 59 || MCI_MSF_FRAME(value) > 74)
                return false;
            // 2:03:10 is 2 * 4500 + 3 * 75 + 10 = 9235 sectors, then scaled to sample frames.
            frame = (uint64_t(MCI_MSF_MINUTE(value)) * 60 * 75 + MCI_MSF_SECOND(value) * 75 + MCI_MSF_FRAME(value))
                    * kFramesPerSector;
            break;
        case MCI_FORMAT_TMSF: {
            const uint32_t track = MCI_TMSF_TRACK(value);
            // The track number is checked before it is used as an index. The time counts from that
            // track's start, so track 2 starting at sector 20000 with 0:02:00 gives sector 20150.
            // A time longer than the track is held back only by the disc's end.
            if (track < 1 || track > m_disc->Tracks().size() || MCI_TMSF_SECOND(value) > 59
                || MCI_TMSF_FRAME(value) > 74)
                return false;
            frame = (uint64_t(m_disc->Tracks()[track - 1].start) + uint64_t(MCI_TMSF_MINUTE(value)) * 60 * 75
                     + MCI_TMSF_SECOND(value) * 75 + MCI_TMSF_FRAME(value))
                    * kFramesPerSector;
            break;
        }
        default: return false;
        }
        // The end itself is accepted, since it is a valid place to play to or seek to.
        return frame <= EndFrame();
    }

    static DWORD Msf(uint64_t sector)
    {
        // The reverse of the MSF case in ToFrame: sector 9235 gives 2 minutes, 123 % 60 = 3
        // seconds and 9235 % 75 = 10 frames.
        return MCI_MAKE_MSF(sector / (60 * 75), (sector / 75) % 60, sector % 75);
    }

    // A place on the disc (positions) or a span (lengths) in the current format.
    DWORD FromFrame(uint64_t frame, bool span) const
    {
        const uint64_t sector = frame / kFramesPerSector;
        switch (m_format) {
        case MCI_FORMAT_MILLISECONDS: return FrameToMs(frame);
        case MCI_FORMAT_FRAMES: return DWORD(sector);
        case MCI_FORMAT_TMSF:
            // A span belongs to no track, so in TMSF its length is given as plain MSF below.
            if (!span) {
                const uint32_t track = TrackAt(frame);
                if (track == 0)
                    return MCI_MAKE_TMSF(0, 0, 0, 0);
                // The min keeps the unsigned subtraction from wrapping if the sector lies before
                // the track's start.
                const uint64_t in = sector - std::min<uint64_t>(sector, m_disc->Tracks()[track - 1].start);
                return MCI_MAKE_TMSF(track, in / (60 * 75), (in / 75) % 60, in % 75);
            }
            return Msf(sector);
        default: return Msf(sector);
        }
    }

    // While playing, the wave device's count of played samples is added to m_playFrom and capped
    // at m_playTo. The returned type is tested because a driver may answer in another unit than
    // the one asked for. Otherwise the stored position counts.
    uint64_t CurrentFrame()
    {
        if (m_mode == MCI_MODE_PLAY && m_wave) {
            MMTIME time {};
            time.wType = TIME_SAMPLES;
            if (waveOutGetPosition(m_wave, &time, sizeof time) == MMSYSERR_NOERROR && time.wType == TIME_SAMPLES)
                return std::min(m_playFrom + time.u.sample, m_playTo);
        }
        return m_position;
    }

    MCIERROR Play(DWORD_PTR flags, const MCI_PLAY_PARMS *parms, HWND notify)
    {
        if (!m_disc)
            return MCIERR_HARDWARE;
        if ((flags & (MCI_FROM | MCI_TO)) && !parms)
            return MCIERR_NULL_PARAMETER_BLOCK;
        // Without MCI_FROM, play goes on from the current position; without MCI_TO, it runs to the
        // disc's end. These checks come before StopPlaying, so a bad range leaves a running play
        // untouched.
        uint64_t from = CurrentFrame();
        uint64_t to = EndFrame();
        if ((flags & MCI_FROM) && !ToFrame(parms->dwFrom, from))
            return MCIERR_OUTOFRANGE;
        if ((flags & MCI_TO) && !ToFrame(parms->dwTo, to))
            return MCIERR_OUTOFRANGE;
        // Equal ends are allowed: Feed then finds nothing to queue and finishes at once with
        // success.
        if (to < from)
            return MCIERR_OUTOFRANGE;
        // The old play's window hears that it was superseded only if the new play asks for a
        // notice too; otherwise it hears of an abort.
        StopPlaying(notify ? MCI_NOTIFY_SUPERSEDED : MCI_NOTIFY_ABORTED);
        WAVEFORMATEX format {};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = kSampleRate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = kSampleRate * 4;
        HWAVEOUT wave = nullptr;
        if (waveOutOpen(&wave, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&WaveDone),
                        reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION)
            != MMSYSERR_NOERROR)
            return MCIERR_WAVE_OUTPUTSINUSE;
        m_wave = wave;
        m_playFrom = from;
        m_playTo = to;
        m_fed = from;
        m_position = from;
        m_notify = notify;
        m_mode = MCI_MODE_PLAY;
        for (auto &buffer : m_buffers) {
            buffer.bytes.resize(size_t(kSectorsPerBuffer) * kBytesPerSector);
            buffer.header = WAVEHDR {};
            buffer.header.lpData = reinterpret_cast<LPSTR>(buffer.bytes.data());
            buffer.header.dwBufferLength = DWORD(buffer.bytes.size());
            waveOutPrepareHeader(m_wave, &buffer.header, sizeof(WAVEHDR));
            buffer.queued = false;
        }
        {
            // Closing the previous play returned its buffers, and their headers have the same
            // addresses as the new ones. Left in the list, they would mark freshly queued buffers
            // as free.
            std::lock_guard wake(m_wakeLock);
            m_done.clear();
        }
        // The first fill runs on the caller's thread; the later ones come from PlayerLoop as
        // buffers return.
        Feed();
        return 0;
    }

    MCIERROR Pause()
    {
        if (!m_disc)
            return MCIERR_HARDWARE;
        if (m_mode == MCI_MODE_PLAY) {
            // Read before the mode changes, because CurrentFrame asks the wave device only in play
            // mode.
            m_position = CurrentFrame();
            waveOutPause(m_wave);
            m_mode = MCI_MODE_PAUSE;
        }
        return 0;
    }

    MCIERROR Resume()
    {
        if (!m_disc)
            return MCIERR_HARDWARE;
        // The queued buffers and m_notify were kept through the pause, so restarting the output is
        // enough. In other modes this does nothing and succeeds.
        if (m_mode == MCI_MODE_PAUSE) {
            waveOutRestart(m_wave);
            m_mode = MCI_MODE_PLAY;
        }
        return 0;
    }

    MCIERROR Stop()
    {
        if (!m_disc)
            return MCIERR_HARDWARE;
        StopPlaying(MCI_NOTIFY_ABORTED);
        return 0;
    }

    MCIERROR Seek(DWORD_PTR flags, const MCI_SEEK_PARMS *parms)
    {
        if (!m_disc)
            return MCIERR_HARDWARE;
        uint64_t to = 0;
        // Exactly one target must be named. Start together with MCI_TO matches none of the single
        // cases and answers MCIERR_FLAGS_NOT_COMPATIBLE; no target at all answers
        // MCIERR_MISSING_PARAMETER.
        const DWORD_PTR where = flags & (MCI_SEEK_TO_START | MCI_SEEK_TO_END | MCI_TO);
        if (where == MCI_SEEK_TO_START)
            to = uint64_t(m_disc->Tracks().front().start) * kFramesPerSector;
        else if (where == MCI_SEEK_TO_END)
            to = EndFrame();
        else if (where == MCI_TO && !parms)
            return MCIERR_NULL_PARAMETER_BLOCK;
        else if (where == MCI_TO && !ToFrame(parms->dwTo, to))
            return MCIERR_OUTOFRANGE;
        else if (where != MCI_TO)
            return where ? MCIERR_FLAGS_NOT_COMPATIBLE : MCIERR_MISSING_PARAMETER;
        StopPlaying(MCI_NOTIFY_ABORTED);
        // Set after StopPlaying, which stores the place where play broke off in the same field.
        m_position = to;
        return 0;
    }

    MCIERROR Status(DWORD_PTR flags, MCI_STATUS_PARMS *parms)
    {
        if (!parms)
            return MCIERR_NULL_PARAMETER_BLOCK;
        if (!(flags & MCI_STATUS_ITEM))
            return MCIERR_MISSING_PARAMETER;
        parms->dwReturn = 0;
        const bool perTrack = (flags & MCI_TRACK) != 0;
        // These items can be answered with no disc in the drive; those of the second switch need
        // one.
        switch (parms->dwItem) {
        case MCI_STATUS_MODE:
            // A paused disc says it is stopped, as CD drives do.
            parms->dwReturn = !m_disc ? (g_discOut[size_t(m_drive)].load() ? MCI_MODE_OPEN : MCI_MODE_NOT_READY)
                              : m_mode == MCI_MODE_PAUSE ? MCI_MODE_STOP
                                                         : m_mode;
            return 0;
        case MCI_STATUS_MEDIA_PRESENT:
        case MCI_STATUS_READY: parms->dwReturn = m_disc ? TRUE : FALSE; return 0;
        case MCI_STATUS_TIME_FORMAT: parms->dwReturn = m_format; return 0;
        default: break;
        }
        if (!m_disc)
            return MCIERR_HARDWARE;
        const auto &tracks = m_disc->Tracks();
        // A given track number must exist even for items that make no use of it, such as the
        // number of tracks.
        if (perTrack && (parms->dwTrack < 1 || parms->dwTrack > tracks.size()))
            return MCIERR_OUTOFRANGE;
        const DiscTrack *track = perTrack ? &tracks[parms->dwTrack - 1] : nullptr;
        switch (parms->dwItem) {
        case MCI_STATUS_NUMBER_OF_TRACKS: parms->dwReturn = tracks.size(); return 0;
        case MCI_STATUS_CURRENT_TRACK: parms->dwReturn = TrackAt(CurrentFrame()); return 0;
        case MCI_STATUS_LENGTH:
            if (track) {
                // Whole milliseconds that tile the disc: the next start's less this one's.
                const uint64_t from = uint64_t(track->start) * kFramesPerSector;
                const uint64_t to = uint64_t(track->start + track->sectors) * kFramesPerSector;
                parms->dwReturn = m_format == MCI_FORMAT_MILLISECONDS ? FrameToMs(to) - FrameToMs(from)
                                                                      : FromFrame(to - from, true);
            } else {
                parms->dwReturn = FromFrame(EndFrame(), true);
            }
            return 0;
        case MCI_STATUS_POSITION:
            if (track)
                parms->dwReturn = FromFrame(uint64_t(track->start) * kFramesPerSector, false);
            else if (flags & MCI_STATUS_START)
                parms->dwReturn = FromFrame(uint64_t(tracks.front().start) * kFramesPerSector, false);
            else
                parms->dwReturn = FromFrame(CurrentFrame(), false);
            return 0;
        case MCI_CDA_STATUS_TYPE_TRACK:
            if (!track)
                return MCIERR_MISSING_PARAMETER;
            parms->dwReturn = track->audio ? MCI_CDA_TRACK_AUDIO : MCI_CDA_TRACK_OTHER;
            return 0;
        default: return MCIERR_UNSUPPORTED_FUNCTION;
        }
    }

    MCIERROR Set(DWORD_PTR flags, const MCI_SET_PARMS *parms)
    {
        if ((flags & (MCI_SET_TIME_FORMAT | MCI_SET_AUDIO)) && !parms)
            return MCIERR_NULL_PARAMETER_BLOCK;
        // Tested before anything is stored, so contradictory door flags leave the time format as
        // it was.
        if ((flags & MCI_SET_DOOR_OPEN) && (flags & MCI_SET_DOOR_CLOSED))
            return MCIERR_FLAGS_NOT_COMPATIBLE;
        if (flags & MCI_SET_TIME_FORMAT) {
            const DWORD format = parms->dwTimeFormat;
            if (format != MCI_FORMAT_MILLISECONDS && format != MCI_FORMAT_MSF && format != MCI_FORMAT_FRAMES
                && format != MCI_FORMAT_TMSF)
                return MCIERR_BAD_TIME_FORMAT;
            // Positions are stored as sample frames, so a new format changes only how values are
            // read and reported.
            m_format = format;
        }
        if (flags & (MCI_SET_DOOR_OPEN | MCI_SET_DOOR_CLOSED)) {
            // The door moves the drive's disc for every device on it, this one too.
            m_doorMove = (flags & MCI_SET_DOOR_OPEN) ? -1 : 1;
        }
        return 0;
    }

public:
    // Gives the pending door move once: -1 for open, 1 for closed, 0 for none. The caller acts on
    // it after Command has released m_lock, because moving the disc calls Reload on this device as
    // well, and that takes the same lock.
    int TakeDoorMove()
    {
        std::lock_guard guard(m_lock);
        const int move = m_doorMove;
        m_doorMove = 0;
        return move;
    }

private:
    // Ends the play (or pause) in progress where it is; a play's pending
    // notice is sent as given.
    void StopPlaying(WPARAM pending)
    {
        if (m_mode != MCI_MODE_PLAY && m_mode != MCI_MODE_PAUSE)
            return;
        // The wave device's position is gone once it is closed, so it is read first. For a paused
        // play, Pause has already stored it.
        m_position = m_mode == MCI_MODE_PLAY ? CurrentFrame() : m_position;
        CloseWave();
        m_mode = MCI_MODE_STOP;
        if (m_notify)
            Post(m_notify, pending);
        m_notify = nullptr;
        // Wakes a caller that sits in MCI_PLAY with MCI_WAIT.
        m_ended.notify_all();
    }

    void CloseWave()
    {
        if (!m_wave)
            return;
        // The reset hands back the buffers still queued; a header cannot be unprepared while the
        // device holds it.
        waveOutReset(m_wave);
        for (auto &buffer : m_buffers)
            waveOutUnprepareHeader(m_wave, &buffer.header, sizeof(WAVEHDR));
        waveOutClose(m_wave);
        m_wave = nullptr;
    }

    // Runs while another thread may be inside waveOutReset holding m_lock, so it takes only
    // m_wakeLock, notes the finished header and leaves the work to the player thread.
    static void CALLBACK WaveDone(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR header, DWORD_PTR)
    {
        if (message != WOM_DONE)
            return;
        auto *device = reinterpret_cast<CdAudioDevice *>(instance);
        {
            std::lock_guard wake(device->m_wakeLock);
            device->m_done.push_back(reinterpret_cast<WAVEHDR *>(header));
        }
        device->m_wake.notify_all();
    }

    // Queues what the free buffers can take; at the end of the range with
    // nothing queued, the play is over.
    void Feed()
    {
        std::vector<WAVEHDR *> done;
        {
            // The list is taken whole under the lock, so the wave callback is held up only for a
            // swap.
            std::lock_guard wake(m_wakeLock);
            done.swap(m_done);
        }
        for (auto &buffer : m_buffers)
            for (WAVEHDR *header : done)
                if (header == &buffer.header)
                    buffer.queued = false;
        // Buffers returned by a stop also wake the player thread; with nothing playing there is
        // nothing to queue.
        if (m_mode != MCI_MODE_PLAY && m_mode != MCI_MODE_PAUSE)
            return;
        for (auto &buffer : m_buffers) {
            if (buffer.queued || m_fed >= m_playTo)
                continue;
            // Play may start inside a sector, but the disc is read in whole ones. With 588 frames
            // to a sector, m_fed = 600 gives sector 1 and skip 12, and at most 5880 - 12 = 5868
            // frames are taken. Counting the skip keeps the read within the buffer's ten sectors.
            const uint64_t sector = m_fed / kFramesPerSector;
            const uint64_t skip = m_fed % kFramesPerSector;
            const uint64_t frames = std::min<uint64_t>(kSectorsPerBuffer * kFramesPerSector - skip, m_playTo - m_fed);
            const uint32_t sectors = uint32_t((skip + frames + kFramesPerSector - 1) / kFramesPerSector);
            std::vector<uint8_t> &bytes = buffer.bytes;
            m_disc->Read(uint32_t(sector), sectors, bytes.data());
            // Drops the unwanted start of the first sector at four bytes a frame. The two ranges
            // overlap, which memmove allows.
            if (skip)
                std::memmove(bytes.data(), bytes.data() + skip * 4, size_t(frames) * 4);
            buffer.header.dwBufferLength = DWORD(frames * 4);
            if (waveOutWrite(m_wave, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
                Finish(MCI_NOTIFY_FAILURE);
                // Finish has closed the wave device, so the loop must not go on to the next
                // buffer.
                return;
            }
            buffer.queued = true;
            m_fed += frames;
        }
        bool queued = false;
        for (const auto &buffer : m_buffers)
            queued = queued || buffer.queued;
        // Having queued the last frame is not enough: every buffer must have come back, which
        // means it has been played.
        if (!queued && m_fed >= m_playTo)
            Finish(MCI_NOTIFY_SUCCESSFUL);
    }

    // Ends a play from inside Feed. On success the position is exactly the end of the range; on
    // failure it is read from the wave device, which must happen before CloseWave.
    void Finish(WPARAM how)
    {
        m_position = how == MCI_NOTIFY_SUCCESSFUL ? m_playTo : CurrentFrame();
        CloseWave();
        m_mode = MCI_MODE_STOP;
        if (m_notify)
            Post(m_notify, how);
        m_notify = nullptr;
        m_ended.notify_all();
    }

    void PlayerLoop()
    {
        for (;;) {
            {
                std::unique_lock wake(m_wakeLock);
                m_wake.wait(wake, [&] { return m_quit || !m_done.empty(); });
                if (m_quit)
                    return;
            }
            // m_wakeLock is already released here. Play and Feed take it while holding m_lock, so
            // taking the two in the opposite order could deadlock.
            std::lock_guard guard(m_lock);
            Feed();
        }
    }

    // The header points into bytes, and Feed recognises a returned buffer by its header's address,
    // so neither may move while the buffer is queued.
    struct Buffer {
        std::vector<uint8_t> bytes;
        WAVEHDR header {};
        bool queued = false;
    };

    const MCIDEVICEID m_id;
    const int m_drive;
    const bool m_shareable;

    std::mutex m_lock;
    std::condition_variable_any m_ended;
    std::unique_ptr<CdDisc> m_disc;
    DWORD m_format = MCI_FORMAT_MSF;
    DWORD m_mode = MCI_MODE_STOP;
    uint64_t m_position = 0;  // frame, while not playing
    // m_fed is the next frame to queue and runs from m_playFrom to m_playTo; it is ahead of what
    // is heard.
    uint64_t m_playFrom = 0, m_playTo = 0, m_fed = 0;
    // Cleared as soon as a play's notice is posted, so each play sends at most one.
    HWND m_notify = nullptr;
    HWAVEOUT m_wave = nullptr;
    std::array<Buffer, kBuffers> m_buffers;
    int m_doorMove = 0;

    // The wave-out completion thread only ever takes this one.
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    std::vector<WAVEHDR *> m_done;
    bool m_quit = false;
    // Declared last because the thread starts during construction and uses the members above,
    // which must exist by then.
    std::thread m_player;
};

// The open devices by id. Shared ownership keeps a device alive while one thread runs a command on
// it and another closes it.
struct Devices {
    std::mutex lock;
    std::map<MCIDEVICEID, std::shared_ptr<CdAudioDevice>> open;
    MCIDEVICEID next = 1;
};
Devices &TheDevices()
{
    static Devices devices;
    return devices;
}

// Copies the pointers, so the caller can work on the devices after the registry's lock is
// released. A negative drive selects the devices of all drives.
std::vector<std::shared_ptr<CdAudioDevice>> DevicesOn(int drive)
{
    std::vector<std::shared_ptr<CdAudioDevice>> on;
    Devices &devices = TheDevices();
    std::lock_guard guard(devices.lock);
    for (const auto &[id, device] : devices.open)
        if (drive < 0 || device->Drive() == drive)
            on.push_back(device);
    return on;
}

// The disc of the drive came or went: its devices read it again, and the
// windows hear of it.
void DiscMoved(int drive, bool present)
{
    // Set before the reload, because LoadDisc reads it to decide whether to open the disc.
    g_discOut[size_t(drive)] = !present;
    for (const auto &device : DevicesOn(drive))
        device->Reload();
    vn::dshow::PostToWindow(HWND_BROADCAST, WM_DEVICECHANGE, present ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                            reinterpret_cast<LPARAM>(VolumeRecord(drive)));
}

bool MoveDisc(int drive, bool present)
{
    const std::string source = VnDriveDisc(wchar_t(L'A' + drive));
    if (source.empty())
        return false;
    // A real drive has its tray moved, opened when the disc is to go; other sources only have the
    // flag changed. The tray moves first, so the reload in DiscMoved meets the drive in its new
    // state.
    if (CdDisc::IsDeviceNode(source))
        CdDisc::MoveTray(source, !present);
    DiscMoved(drive, present);
    return true;
}

// The drive an element names: "D:", "D:\" or "D"; the first CD-ROM drive when
// there is none.
int DriveOf(DWORD_PTR flags, const MCI_OPEN_PARMSW &parms)
{
    if (!(flags & MCI_OPEN_ELEMENT)) {
        // The lowest letter that has a disc source wins.
        for (int drive = 0; drive < 26; ++drive)
            if (!VnDriveDisc(wchar_t(L'A' + drive)).empty())
                return drive;
        return -1;
    }
    const wchar_t *name = parms.lpstrElementName;
    if (!name || DriveIndex(name[0]) < 0)
        return -1;
    // After the letter only nothing, a colon, or a colon and one slash may follow, so "D:\music"
    // is refused. Each character is read only if the one before it did not end the string.
    if (name[1] && !(name[1] == L':' && (!name[2] || ((name[2] == L'\\' || name[2] == L'/') && !name[3]))))
        return -1;
    const int drive = DriveIndex(name[0]);
    return VnDriveDisc(wchar_t(L'A' + drive)).empty() ? -1 : drive;
}

bool IsCdAudioType(DWORD_PTR flags, const MCI_OPEN_PARMSW &parms)
{
    if (!(flags & MCI_OPEN_TYPE))
        return false;
    // With this flag the pointer field carries a number, not an address, so it must not be read as
    // a string.
    if (flags & MCI_OPEN_TYPE_ID)
        return LOWORD(reinterpret_cast<DWORD_PTR>(parms.lpstrDeviceType)) == MCI_DEVTYPE_CD_AUDIO;
    const wchar_t *type = parms.lpstrDeviceType;
    const wchar_t *want = L"cdaudio";
    if (!type)
        return false;
    // A shorter name fails at its terminating zero, so nothing is read past it; a longer one fails
    // the test after the loop.
    for (; *want; ++type, ++want)
        if (wchar_t(towlower(wint_t(*type))) != *want)
            return false;
    return *type == 0;
}

MCIERROR Open(DWORD_PTR flags, MCI_OPEN_PARMSW *parms)
{
    if (!parms)
        return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_OPEN_TYPE))
        return MCIERR_DEVICE_TYPE_REQUIRED;
    if (!IsCdAudioType(flags, *parms) || (flags & MCI_OPEN_ELEMENT_ID))
        return MCIERR_INVALID_DEVICE_NAME;
    const int drive = DriveOf(flags, *parms);
    if (drive < 0)
        return MCIERR_INVALID_DEVICE_NAME;
    const bool shareable = (flags & MCI_OPEN_SHAREABLE) != 0;
    Devices &devices = TheDevices();
    MCIDEVICEID id = 0;
    {
        std::lock_guard guard(devices.lock);
        // Two devices can share a drive only if both were opened as shareable. The error tells
        // which side is at fault: a shareable request meets an exclusive device, or the request
        // itself was exclusive.
        for (const auto &[other, device] : devices.open)
            if (device->Drive() == drive && !(shareable && device->Shareable()))
                return shareable ? MCIERR_DEVICE_OPEN : MCIERR_MUST_USE_SHAREABLE;
        id = devices.next++;
        // After the counter wraps, 0 is skipped, so it is never given out as an id.
        if (devices.next == 0)
            devices.next = 1;
    }
    std::shared_ptr<CdAudioDevice> device;
    try {
        device = std::make_shared<CdAudioDevice>(id, drive, shareable);
    } catch (const std::exception &) {
        return MCIERR_OUT_OF_MEMORY;
    }
    {
        std::lock_guard guard(devices.lock);
        devices.open[id] = device;
    }
    parms->wDeviceID = id;
    if ((flags & MCI_NOTIFY) && parms->dwCallback)
        vn::dshow::PostToWindow(reinterpret_cast<HWND>(parms->dwCallback), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL,
                                LPARAM(id));
    return 0;
}

} // namespace
} // namespace vn::mci

using namespace vn::mci;

// Looks the device up under the registry's lock but runs the command after releasing it, so a play
// with MCI_WAIT does not block commands to other devices.
MCIERROR mciSendCommandW(MCIDEVICEID mciId, UINT uMsg, DWORD_PTR dwParam1, DWORD_PTR dwParam2)
{
    if (uMsg == MCI_OPEN)
        return Open(dwParam1, reinterpret_cast<MCI_OPEN_PARMSW *>(dwParam2));
    std::shared_ptr<CdAudioDevice> device;
    {
        Devices &devices = TheDevices();
        std::lock_guard guard(devices.lock);
        const auto found = devices.open.find(mciId);
        if (found == devices.open.end())
            return MCIERR_INVALID_DEVICE_ID;
        device = found->second;
        // Taken out of the registry before the command runs, so later commands with this id fail.
        // The device itself is destroyed when its last holder lets go, which may be at the end of
        // this call.
        if (uMsg == MCI_CLOSE)
            devices.open.erase(found);
    }
    const MCIERROR error = device->Command(uMsg, dwParam1, dwParam2);
    if (error == 0 && uMsg == MCI_SET)
        if (const int move = device->TakeDoorMove())
            MoveDisc(device->Drive(), move > 0);
    return error;
}

// Answers FALSE for a character that is no drive letter and for a drive without a disc source.
BOOL VnSetDriveDiscPresent(wchar_t letter, BOOL present)
{
    const int drive = DriveIndex(letter);
    return drive >= 0 && MoveDisc(drive, present != FALSE) ? TRUE : FALSE;
}
