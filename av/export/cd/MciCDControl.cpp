/*
 * Plays audio CDs through MCI commands and tells observers what changes. CMciDevice wraps the
 * commands for one open device id, and CMciCDControl adds the track table, the current position
 * and the notices. OpenDevice comes first: it creates the window whose messages and timer reach
 * the control through the handler. From there, and from the seeking methods, the Update methods
 * store a new value and then visit the observers. Times are milliseconds inside and engine times
 * in the public methods.
 */
#include "export/cd/MciCDControl.h"

#include <afxexcept.h>
#include <dbt.h>
#include <windows.h>

#include <new>

namespace QuarnAV {

namespace {


// The low 16 bits of the error go under 0x8007, so error 257 becomes 0x80070101 and callers can
// test each device call for a negative result.
long FromMci(MCIERROR error)
{
    // As an HRESULT: negative.
    return error == 0 ? 0 : long(HRESULT(0x80070000u | (error & 0xFFFFu)));
}

// For commands whose answer is read from the parameter block right after the call: waiting makes
// MCI fill it in before the call returns, and with notify removed no message follows.
DWORD ItemFlags(DWORD flags)
{
    return (flags & ~DWORD(MCI_NOTIFY)) | MCI_WAIT;
}

// The cast to 64 bits comes before the multiplication, so the ticks of a long disc do not overflow
// a 32-bit product.
CTPos Ticks(ULONGLONG ms)
{
    return CTPos(LONGLONG(ms) * CMciCDControl::kTicksPerMs);
}

// The drive letter a device name starts with ("D:" or "D:\"), 0 for none.
wchar_t DriveLetterOf(const CString& name)
{
    // "d:\" gives D, and an empty name gives 0, which equals no letter in the drive loop of
    // UpdateMedia.
    if (name.GetLength() < 2 || name[1] != L':')
        return 0;
    const wchar_t letter = name[0];
    if (letter >= L'a' && letter <= L'z')
        return wchar_t(letter - L'a' + L'A');
    return letter >= L'A' && letter <= L'Z' ? letter : 0;
}

// The notices, one visitor for each.
class CMciCDControlEventDeviceChanged : public CObserverList::CVisitor
{
public:
    // The names are not copied; they point into strings that UpdateDevice holds until the visit of
    // the list is over.
    CMciCDControlEventDeviceChanged(const wchar_t* newName, const wchar_t* oldName) : m_new(newName), m_old(oldName) {}
    long Visit(CCDControl::CCDControlEvents* observer) override
    {
        observer->OnDeviceChanged(m_new, m_old);
        // Answering 0 keeps the list walking, so no observer can hold the notice back from those
        // after it. The other notices do the same.
        return 0;
    }

private:
    const wchar_t* m_new;
    const wchar_t* m_old;
};

class CMciCDControlEventMediaChanged : public CObserverList::CVisitor
{
public:
    explicit CMciCDControlEventMediaChanged(CCDControl::ChangeEvent event) : m_event(event) {}
    long Visit(CCDControl::CCDControlEvents* observer) override
    {
        observer->OnMediaChanged(m_event);
        return 0;
    }

private:
    CCDControl::ChangeEvent m_event;
};

class CMciCDControlEventStateChanged : public CObserverList::CVisitor
{
public:
    CMciCDControlEventStateChanged(CCDControl::State newState, CCDControl::State oldState)
        : m_new(newState), m_old(oldState)
    {
    }
    long Visit(CCDControl::CCDControlEvents* observer) override
    {
        observer->OnStateChanged(m_new, m_old);
        return 0;
    }

private:
    CCDControl::State m_new;
    CCDControl::State m_old;
};

class CMciCDControlEventTimeRemaining : public CObserverList::CVisitor
{
public:
    CMciCDControlEventTimeRemaining(const CTPos& inTrack, const CTPos& trackLeft, const CTPos& onDisc,
                                    const CTPos& discLeft)
        : m_inTrack(inTrack), m_trackLeft(trackLeft), m_onDisc(onDisc), m_discLeft(discLeft)
    {
    }
    long Visit(CCDControl::CCDControlEvents* observer) override
    {
        observer->OnTimeRemaining(m_inTrack, m_trackLeft, m_onDisc, m_discLeft);
        return 0;
    }

private:
    CTPos m_inTrack, m_trackLeft, m_onDisc, m_discLeft;
};

class CMciCDControlEventTrackChanged : public CObserverList::CVisitor
{
public:
    explicit CMciCDControlEventTrackChanged(unsigned long track) : m_track(track) {}
    long Visit(CCDControl::CCDControlEvents* observer) override
    {
        observer->OnTrackChanged(m_track);
        return 0;
    }

private:
    unsigned long m_track;
};

} // namespace

// ---- CMciDevice ----

CMciDevice::~CMciDevice()
{
    Close();
}

long CMciDevice::SendCommand(UINT message, DWORD flags, MCI_GENERIC_PARMS* parms)
{
    // dwCallback is the first field of each MCI parameter block, which lets the callers cast their
    // own blocks to MCI_GENERIC_PARMS. The window is filled in only when a notification is asked
    // for.
    if (parms)
        parms->dwCallback = (flags & MCI_NOTIFY) ? reinterpret_cast<DWORD_PTR>(m_callback) : 0;
    return FromMci(::mciSendCommandW(m_id, message, flags, reinterpret_cast<DWORD_PTR>(parms)));
}

long CMciDevice::Open(const wchar_t* deviceType, const wchar_t* element, const wchar_t* alias, DWORD flags,
                      HWND callback)
{
    // Closing first leaves m_id at 0 for the open command. If the old device does not close,
    // nothing new is opened.
    long hr = Close();
    if (hr < 0)
        return hr;
    MCI_OPEN_PARMSW parms {};
    parms.lpstrDeviceType = deviceType;
    parms.lpstrElementName = element;
    parms.lpstrAlias = alias;
    hr = SendCommand(MCI_OPEN, ItemFlags(flags), reinterpret_cast<MCI_GENERIC_PARMS*>(&parms));
    if (hr >= 0) {
        m_id = parms.wDeviceID;
        m_callback = callback;
    }
    return hr;
}

long CMciDevice::Close()
{
    // Closing what is not open succeeds, so Open and the destructor need not ask first.
    if (!m_id)
        return 0;
    MCI_GENERIC_PARMS parms {};
    const long hr = SendCommand(MCI_CLOSE, MCI_WAIT, &parms);
    // When MCI refuses, the id is kept, so the close can be tried again.
    if (hr >= 0) {
        m_id = 0;
        m_callback = nullptr;
    }
    return hr;
}

long CMciDevice::Play(DWORD from, DWORD to, DWORD flags)
{
    MCI_PLAY_PARMS parms {};
    parms.dwFrom = from;
    parms.dwTo = to;
    // The flags pass unchanged, unlike in Status and Set, so with MCI_NOTIFY the call returns
    // while the disc plays. MCI reads from and to only when MCI_FROM and MCI_TO are given.
    return SendCommand(MCI_PLAY, flags, reinterpret_cast<MCI_GENERIC_PARMS*>(&parms));
}

long CMciDevice::Pause(DWORD flags)
{
    MCI_GENERIC_PARMS parms {};
    return SendCommand(MCI_PAUSE, flags, &parms);
}

long CMciDevice::Stop(DWORD flags)
{
    MCI_GENERIC_PARMS parms {};
    return SendCommand(MCI_STOP, flags, &parms);
}

long CMciDevice::Status(DWORD item, DWORD track, DWORD& value, DWORD flags)
{
    MCI_STATUS_PARMS parms {};
    parms.dwItem = item;
    parms.dwTrack = track;
    const long hr = SendCommand(MCI_STATUS, ItemFlags(flags), reinterpret_cast<MCI_GENERIC_PARMS*>(&parms));
    // Written on failure too, as 0, so the caller's variable does not keep an old reading.
    value = hr >= 0 ? DWORD(parms.dwReturn) : 0;
    return hr;
}

long CMciDevice::Set(DWORD timeFormat, DWORD audio, DWORD flags)
{
    MCI_SET_PARMS parms {};
    parms.dwTimeFormat = timeFormat;
    parms.dwAudio = audio;
    return SendCommand(MCI_SET, ItemFlags(flags), reinterpret_cast<MCI_GENERIC_PARMS*>(&parms));
}

long CMciDevice::Seek(DWORD to, DWORD flags)
{
    MCI_SEEK_PARMS parms {};
    parms.dwTo = to;
    return SendCommand(MCI_SEEK, flags, reinterpret_cast<MCI_GENERIC_PARMS*>(&parms));
}

long CMciDevice::IsMediaPresent()
{
    DWORD present = 0;
    const long hr = Status(MCI_STATUS_MEDIA_PRESENT, 0, present, MCI_STATUS_ITEM | MCI_WAIT);
    if (hr < 0)
        return hr;
    // Three outcomes: negative when the query fails, 0 with a disc and 1 without, so a test for
    // success alone does not show that a disc is there.
    return present ? S_OK : S_FALSE;
}

long CMciDevice::GetMode(DWORD& mode)
{
    return Status(MCI_STATUS_MODE, 0, mode, MCI_STATUS_ITEM | MCI_WAIT);
}

long CMciDevice::GetPosition(DWORD& position)
{
    return Status(MCI_STATUS_POSITION, 0, position, MCI_STATUS_ITEM | MCI_WAIT);
}

long CMciDevice::SetTimeFormat(DWORD format)
{
    return Set(format, 0, MCI_SET_TIME_FORMAT);
}

long CMciDevice::GetTrackCount(DWORD& count)
{
    return Status(MCI_STATUS_NUMBER_OF_TRACKS, 0, count, MCI_STATUS_ITEM | MCI_WAIT);
}

long CMciDevice::GetTrackPosition(DWORD track, DWORD& position)
{
    // With MCI_TRACK the position item answers with the start of that track; without it, as in
    // GetPosition, it is the current position.
    return Status(MCI_STATUS_POSITION, track, position, MCI_STATUS_ITEM | MCI_TRACK | MCI_WAIT);
}

long CMciDevice::GetTrackLength(DWORD track, DWORD& length)
{
    return Status(MCI_STATUS_LENGTH, track, length, MCI_STATUS_ITEM | MCI_TRACK | MCI_WAIT);
}

long CMciDevice::GetTrackType(DWORD track, DWORD& type)
{
    return Status(MCI_CDA_STATUS_TYPE_TRACK, track, type, MCI_STATUS_ITEM | MCI_TRACK | MCI_WAIT);
}

// ---- CMciCDControlHandler ----

CMciCDControlHandler::CMciCDControlHandler()
{
    // The id has to match the 0 with which OpenDevice adds the timer handler and DetachWindow
    // removes it.
    SetTimerId(0);
    SetInterval(200);
}

LRESULT CMciCDControlHandler::OnMsg(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_control)
        return 0;
    if (message == WM_DEVICECHANGE)
        return m_control->OnDeviceChanged(UINT(wParam), LONG_PTR(lParam));
    if (message == MM_MCINOTIFY)
        return m_control->OnMMNotify(UINT(wParam), LONG(lParam));
    return 0;
}

void CMciCDControlHandler::OnTimer(UINT id)
{
    if (m_control)
        m_control->OnTimer(id);
}

// ---- CMciCDControl ----

CMciCDControl::~CMciCDControl()
{
    // The device closes first, while the window that takes its notifications still exists.
    m_device.Close();
    DetachWindow();
    DeleteTrackArray();
}

void CMciCDControl::DetachWindow()
{
    // Without a window there is nothing to undo, so this can follow an earlier CloseDevice. The
    // handlers come off before the window is destroyed.
    if (!m_window.GetSafeHwnd())
        return;
    m_window.RemoveMsgHandler(MM_MCINOTIFY);
    m_window.RemoveMsgHandler(WM_DEVICECHANGE);
    m_window.RemoveTimerHandler(0);
    m_window.DestroyWindow();
}

long CMciCDControl::GetCDDrives(CStringList& drives)
{
    drives.RemoveAll();
    try {
        const DWORD mask = ::GetLogicalDrives();
        for (int drive = 0; drive < 26; ++drive) {
            if (!(mask & (1u << drive)))
                continue;
            CString name;
            name.Format(L"%c:", wchar_t(L'A' + drive));
            if (::GetDriveTypeW(name) == DRIVE_CDROM)
                drives.AddTail(name);
        }
    } catch (CMemoryException* e) {
        e->Delete();
        // Emptied so that the drives found before the failure are not taken for the full set.
        drives.RemoveAll();
        return E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        drives.RemoveAll();
        return E_OUTOFMEMORY;
    }
    return 0;
}

long CMciCDControl::GetDefaultDevice(CString& name)
{
    name.Empty();
    CStringList drives(10);
    const long hr = GetCDDrives(drives);
    if (hr < 0)
        return hr;
    if (drives.IsEmpty())
        return S_FALSE;
    name = drives.GetHead();
    return 0;
}

long CMciCDControl::OpenDevice(const wchar_t* name, bool shareable)
{
    long hr = m_device.Close();
    if (hr < 0)
        return hr;
    // Made once and kept over later opens. The window must exist before the device opens, because
    // its handle becomes the callback. If a handler cannot be added, DetachWindow takes it all
    // down and the next open starts afresh.
    if (!m_window.GetSafeHwnd()) {
        if ((hr = m_window.Create()) < 0)
            return hr;
        m_handler.Init(this);
        if ((hr = m_window.AddHandler(MM_MCINOTIFY, static_cast<CNotifyWnd::CMsgHandler*>(&m_handler))) < 0
            || (hr = m_window.AddHandler(WM_DEVICECHANGE, static_cast<CNotifyWnd::CMsgHandler*>(&m_handler))) < 0
            || (hr = m_window.AddHandler(0u, static_cast<CNotifyWnd::CTimerHandler*>(&m_handler))) < 0) {
            DetachWindow();
            return hr;
        }
    }
    DWORD flags = MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_OPEN_ELEMENT | MCI_WAIT;
    if (shareable)
        flags |= MCI_OPEN_SHAREABLE;
    // With MCI_OPEN_TYPE_ID the type field carries a device type number in place of a string,
    // hence the cast to a pointer. The drive name is the element.
    hr = m_device.Open(reinterpret_cast<const wchar_t*>(DWORD_PTR(MCI_DEVTYPE_CD_AUDIO)), name, nullptr, flags,
                       m_window.GetSafeHwnd());
    if (hr < 0)
        return hr;
    // Has to come before UpdateMedia reads the tracks, since the track table and Ticks count in
    // milliseconds.
    if ((hr = m_device.SetTimeFormat(MCI_FORMAT_MILLISECONDS)) < 0)
        return hr;
    const CString previous = m_deviceName;
    UpdateDevice(name, previous, true);
    const long present = m_device.IsMediaPresent();
    // A failed query counts as no disc for the observers, while the caller still gets the negative
    // result.
    UpdateMedia(present == 0 ? MediaArrived : MediaRemoved, true);
    return present;
}

long CMciCDControl::CloseDevice()
{
    const long hr = m_device.Close();
    // The tracks, the name and the window are given up even when the device does not close; hr
    // still reports that failure.
    UpdateMedia(MediaRemoved, true);
    const CString previous = m_deviceName;
    UpdateDevice(nullptr, previous, true);
    DetachWindow();
    return hr;
}

long CMciCDControl::GetTrackCount(unsigned long& count)
{
    count = m_trackCount;
    return 0;
}

long CMciCDControl::GetTrackInfo(unsigned long index, const TrackRecord*& record) const
{
    record = nullptr;
    // Tracks count from 1, so 0 is refused before index - 1 could wrap. The record points into
    // m_tracks and holds only until the list is next rebuilt.
    if (index == 0 || index > m_trackCount)
        return E_FAIL;
    record = &m_tracks[index - 1];
    return 0;
}

long CMciCDControl::GetTrack(unsigned long index, CTrack& track)
{
    const TrackRecord* record = nullptr;
    if (const long hr = GetTrackInfo(index, record); hr < 0)
        return hr;
    track.SetIndex(index);
    track.SetStart(Ticks(record->start));
    track.SetDuration(Ticks(record->length));
    track.SetType(record->audio);
    return 0;
}

long CMciCDControl::GetMediaDuration(CTPos& duration)
{
    duration = Ticks(m_totalLength);
    return 0;
}

long CMciCDControl::Accept(CVisitor* visitor)
{
    // Each track in order, for the exported visitors; 2 from a visit ends it.
    if (!visitor)
        return E_POINTER;
    long result = 0;
    for (DWORD i = 0; i < m_trackCount; ++i) {
        result = visitor->VisitTrack(i + 1);
        if (result < 0 || result == 2)
            break;
        result = visitor->VisitTrackStart(Ticks(m_tracks[i].start));
        if (result < 0 || result == 2)
            break;
        result = visitor->VisitTrackLength(Ticks(m_tracks[i].length));
        if (result < 0 || result == 2)
            break;
    }
    // A 2 comes back as 0, because the visitor asked for that end and nothing failed.
    return result < 0 ? result : 0;
}

long CMciCDControl::Play()
{
    m_pausedByControl = false;
    // Without MCI_TO the disc plays on to its end. Starting at m_currentPosition makes an earlier
    // seek take effect and lets a paused disc go on from the last polled position.
    return m_device.Play(m_currentPosition, 0, MCI_NOTIFY | MCI_FROM);
}

long CMciCDControl::Pause()
{
    // Set before the command, so a stopped mode that the timer or a notification finds from now on
    // is already taken as Paused.
    m_pausedByControl = true;
    return m_device.Pause(MCI_NOTIFY);
}

long CMciCDControl::Stop()
{
    const long hr = m_device.Stop(MCI_NOTIFY);
    // Cleared only once the stop is accepted; after a failed one a paused disc still shows as
    // paused.
    if (hr >= 0)
        m_pausedByControl = false;
    return hr;
}

long CMciCDControl::PlayTrack(const CTPos& from, const CTPos& to)
{
    // A span of the disc, as engine times.
    if (to < from || from < CTPos())
        return E_INVALIDARG;
    m_pausedByControl = false;
    // The division drops parts of a millisecond. The span is checked for order and sign only, not
    // against the length of the disc.
    return m_device.Play(DWORD(from.GetSamples() / kTicksPerMs), DWORD(to.GetSamples() / kTicksPerMs),
                         MCI_NOTIFY | MCI_FROM | MCI_TO);
}

long CMciCDControl::PlayTrack(unsigned long index)
{
    const TrackRecord* record = nullptr;
    if (const long hr = GetTrackInfo(index, record); hr < 0)
        return hr;
    m_pausedByControl = false;
    // A track that starts at 10000 with length 5000 plays to 15000.
    return m_device.Play(record->start, record->start + record->length, MCI_NOTIFY | MCI_FROM | MCI_TO);
}

long CMciCDControl::PlayFromTrack(unsigned long index)
{
    const TrackRecord* record = nullptr;
    if (const long hr = GetTrackInfo(index, record); hr < 0)
        return hr;
    m_pausedByControl = false;
    return m_device.Play(record->start, 0, MCI_NOTIFY | MCI_FROM);
}

long CMciCDControl::SeekToTrack(unsigned long index)
{
    const TrackRecord* record = nullptr;
    if (const long hr = GetTrackInfo(index, record); hr < 0)
        return hr;
    State state = Undetermined;
    if (const long hr = GetState(state); hr < 0)
        return hr;
    // Stores the track's start and tells the observers. Play then begins from that stored value,
    // so this has to come before it.
    UpdatePosition(record->start, true);
    if (state == Playing)
        return Play();
    return 0;
}

long CMciCDControl::SeekToPreviousTrack()
{
    unsigned long track = m_currentTrack;
    DWORD mode = 0;
    // While the disc plays, the track is worked out from the device's own position, as
    // m_currentTrack is only as fresh as the last poll.
    if (m_device.GetMode(mode) >= 0 && mode == MCI_MODE_PLAY) {
        DWORD position = 0;
        m_device.GetPosition(position);
        track = GetTrackFromPosition(position);
        const TrackRecord* record = nullptr;
        if (GetTrackInfo(track, record) < 0)
            return E_FAIL;
        // Far enough into a track, going back means its own start. If the threshold were 3000,
        // position 14000 in a track from 10000 would restart it, and 12000 would go to the track
        // before.
        if (position - record->start > m_previousThreshold)
            return SeekToTrack(track);
    }
    // The first track wraps to the last. With no tracks this passes 0, which SeekToTrack refuses.
    return SeekToTrack(track <= 1 ? m_trackCount : track - 1);
}

long CMciCDControl::SeekToNextTrack()
{
    unsigned long next = m_currentTrack + 1;
    if (next > m_trackCount)
        next = 1;
    UpdateTrack(next, false);
    return SeekToTrack(next);
}

long CMciCDControl::SetPosition(const CTPos& position)
{
    // Only stored: no command is sent and no observer is told. While the disc plays, the next poll
    // overwrites it.
    m_currentPosition = DWORD(position.GetSamples() / kTicksPerMs);
    return 0;
}

long CMciCDControl::GetPosition(CTPos& position)
{
    DWORD ms = 0;
    const long hr = m_device.GetPosition(ms);
    position = hr < 0 ? CTPos() : Ticks(ms);
    return hr;
}

long CMciCDControl::GetPosition(unsigned long& track, CTPos& inTrack)
{
    DWORD ms = 0;
    if (const long hr = m_device.GetPosition(ms); hr < 0)
        return hr;
    track = GetTrackFromPosition(ms);
    const TrackRecord* record = nullptr;
    if (const long hr = GetTrackInfo(track, record); hr < 0)
        return hr;
    // Cannot wrap below 0: the track found starts at or before ms, and a position ahead of the
    // first track gives 0, which GetTrackInfo has refused.
    inTrack = Ticks(ms - record->start);
    return 0;
}

long CMciCDControl::GetState(State& state)
{
    DWORD mode = 0;
    const long hr = m_device.GetMode(mode);
    if (hr >= 0)
        state = StateFromMode(mode);
    return hr;
}

long CMciCDControl::AddObserver(CCDControlEvents* observer)
{
    return observer ? m_observers.Add(observer) : E_POINTER;
}

long CMciCDControl::RemoveObserver(CCDControlEvents* observer)
{
    return m_observers.Remove(observer);
}

void CMciCDControl::UpdateDevice(const wchar_t* newName, const wchar_t* oldName, bool force)
{
    const CString name = newName ? newName : L"";
    // Case is ignored, so d: and D: count as one device; force sends the notice even then.
    if (!force && name.CompareNoCase(m_deviceName) == 0)
        return;
    const CString old = oldName ? oldName : L"";
    m_deviceName = name;
    CMciCDControlEventDeviceChanged notice(name.IsEmpty() ? nullptr : name.GetString(),
                                           old.IsEmpty() ? nullptr : old.GetString());
    m_observers.Visit(notice);
}

void CMciCDControl::UpdateMedia(ChangeEvent event, bool)
{
    // The table is rebuilt first, so an observer asking for tracks in OnMediaChanged gets those of
    // the new disc. The position comes last, so the disc rests at its first track even if
    // UpdateState has just taken another position from the device.
    UpdateTrackList(event);
    CMciCDControlEventMediaChanged notice(event);
    m_observers.Visit(notice);
    UpdateState(Stopped, true);
    UpdatePosition(m_trackCount ? m_tracks[0].start : 0, true);
}

void CMciCDControl::UpdateMedia(unsigned long driveMask, ChangeEvent event, bool)
{
    const wchar_t open = DriveLetterOf(m_deviceName);
    for (int drive = 0; drive < 26; ++drive) {
        if (!(driveMask & (1ul << drive)))
            continue;
        CString name;
        name.Format(L"%c:", wchar_t(L'A' + drive));
        // The mask can name several drives, and a disc change in a CD drive other than the open
        // one is passed over.
        if (::GetDriveTypeW(name) == DRIVE_CDROM && open == wchar_t(L'A' + drive))
            UpdateMedia(event, false);
    }
}

void CMciCDControl::UpdateState(State state, bool force)
{
    // MCI reports a paused disc as stopped.
    if (state == Stopped && m_pausedByControl)
        state = Paused;
    if (!force && state == m_state)
        return;
    const State old = m_state;
    m_state = state;
    CMciCDControlEventStateChanged notice(state, old);
    m_observers.Visit(notice);
    if (state == Stopped) {
        // A disc that stops rests at the start of its current track. Only when
        // it stops: while it stays stopped, a track chosen since (which MCI
        // hears of at the next play) must not be moved back to the device's.
        DWORD position = 0;
        if (m_device.GetPosition(position) < 0)
            return;
        const TrackRecord* record = nullptr;
        if (GetTrackInfo(GetTrackFromPosition(position), record) >= 0)
            UpdatePosition(record->start, true);
    }
}

void CMciCDControl::UpdatePosition(unsigned long ms, bool force)
{
    if (!force && ms == m_currentPosition)
        return;
    m_currentPosition = DWORD(ms);
    const unsigned long track = GetTrackFromPosition(ms);
    // The track goes out before the times, so observers know which track the times below belong
    // to.
    UpdateTrack(track, force);
    CTPos inTrack, trackLeft, onDisc, discLeft;
    const TrackRecord* record = nullptr;
    if (GetTrackInfo(track, record) >= 0) {
        // Summed in 64 bits, as start plus length could wrap in 32. In a track from 10000 with
        // length 5000, ms 12000 gives 2000 played and 3000 left; past the end, 0 is left.
        const ULONGLONG end = ULONGLONG(record->start) + record->length;
        inTrack = Ticks(ms >= record->start ? ms - record->start : 0);
        trackLeft = Ticks(end > ms ? end - ms : 0);
        onDisc = Ticks(ms);
        discLeft = Ticks(m_totalLength > ms ? m_totalLength - ms : 0);
    }
    CMciCDControlEventTimeRemaining notice(inTrack, trackLeft, onDisc, discLeft);
    m_observers.Visit(notice);
}

void CMciCDControl::UpdateTrack(unsigned long track, bool force)
{
    if (!force && track == m_currentTrack)
        return;
    m_currentTrack = DWORD(track);
    CMciCDControlEventTrackChanged notice(track);
    m_observers.Visit(notice);
}

long CMciCDControl::UpdateTrackList(ChangeEvent event)
{
    // The old table goes first, so each way out below leaves either the full new list or none.
    DeleteTrackArray();
    if (event == MediaRemoved)
        return 0;
    DWORD count = 0;
    if (const long hr = m_device.GetTrackCount(count); hr < 0)
        return hr;
    if (count == 0)
        return 0;
    m_tracks = new (std::nothrow) TrackRecord[count];
    if (!m_tracks)
        return E_OUTOFMEMORY;
    m_trackCount = count;
    for (DWORD i = 0; i < count; ++i) {
        DWORD start = 0, length = 0, type = MCI_CDA_TRACK_OTHER;
        const long a = m_device.GetTrackPosition(i + 1, start);
        const long b = m_device.GetTrackLength(i + 1, length);
        const long c = m_device.GetTrackType(i + 1, type);
        // One unreadable track drops the whole list. A negative result has its sign bit set, so
        // the three joined by OR are negative too, though the value may match none of them.
        if (a < 0 || b < 0 || c < 0) {
            DeleteTrackArray();
            return a | b | c;
        }
        m_tracks[i] = { start, length, type == MCI_CDA_TRACK_AUDIO };
        m_totalLength += length;
    }
    return 0;
}

long CMciCDControl::OnMMNotify(UINT flags, LONG deviceId)
{
    // A superseded command has given way to a newer one, so its notice says nothing of the disc.
    // For other notices the mode is read afresh and the flag is not relied on.
    if (MCIDEVICEID(deviceId) != m_device.GetDeviceId() || flags == MCI_NOTIFY_SUPERSEDED)
        return 0;
    State state = Undetermined;
    if (GetState(state) >= 0)
        UpdateState(state, false);
    return 0;
}

long CMciCDControl::OnDeviceChanged(UINT event, LONG_PTR header)
{
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE)
        return 0;
    const auto* volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(header);
    // Device broadcast blocks share their first fields, so the type can be read through this
    // struct before the kind is known. DBTF_MEDIA keeps changes of disc and drops other volume
    // events.
    if (!volume || volume->dbcv_devicetype != DBT_DEVTYP_VOLUME || volume->dbcv_flags != DBTF_MEDIA)
        return 0;
    UpdateMedia(volume->dbcv_unitmask, event == DBT_DEVICEARRIVAL ? MediaArrived : MediaRemoved, false);
    return 0;
}

void CMciCDControl::OnTimer(UINT)
{
    DWORD mode = 0;
    if (m_device.GetMode(mode) < 0)
        return;
    UpdateState(StateFromMode(mode), false);
    // Polled only while playing, so a stopped or paused disc keeps the position that a seek has
    // stored.
    if (mode == MCI_MODE_PLAY) {
        DWORD position = 0;
        if (m_device.GetPosition(position) >= 0)
            UpdatePosition(position, false);
    }
}

void CMciCDControl::DeleteTrackArray()
{
    delete[] m_tracks;
    m_tracks = nullptr;
    // The count has to fall with the pointer, since GetTrackInfo and the loops check the count and
    // not m_tracks.
    m_trackCount = 0;
    m_totalLength = 0;
}

CCDControl::State CMciCDControl::StateFromMode(unsigned long mode) const
{
    switch (mode) {
    case MCI_MODE_NOT_READY: return NotReady;
    case MCI_MODE_STOP: return Stopped;
    case MCI_MODE_PLAY: return Playing;
    case MCI_MODE_RECORD: return Recording;
    case MCI_MODE_SEEK: return Seeking;
    case MCI_MODE_PAUSE: return Paused;
    case MCI_MODE_OPEN: return DoorOpen;
    default: return Undetermined;
    }
}

unsigned long CMciCDControl::GetTrackFromPosition(unsigned long ms) const
{
    if (m_trackCount == 0)
        return 0;
    // With starts 2000 and 200000 and ms 150000, the entry at i = 1 is the first to start later,
    // so the answer is track 1. This relies on the table being in disc order.
    for (DWORD i = 0; i < m_trackCount; ++i)
        if (m_tracks[i].start > ms)
            return i;  // the track before, 0 before the first
    // Within the last track, and (left open) at or past the disc's end too.
    return m_trackCount;
}

} // namespace QuarnAV
