// The CD control over MCI's audio CD device: the disc's table read when a disc
// arrives, the device's mode and position polled every 200 ms on a hidden
// notification window, which also receives MCI's completion notices and the
// volume broadcasts of discs coming and going. Everything runs on the thread
// that owns that window.
#pragma once

#include "export/cd/CDControl.h"

#include "engine/module/NotifyWnd.h"

#include <mmsystem.h>

namespace QuarnAV {

// One MCI device; its errors come back as 0x8007xxxx.
class CMciDevice
{
public:
    CMciDevice() = default;
    // A copy would carry the same device ID, leaving two objects with a claim on one open MCI
    // device.
    CMciDevice(const CMciDevice&) = delete;
    CMciDevice& operator=(const CMciDevice&) = delete;
    virtual ~CMciDevice();

    virtual long Open(const wchar_t* deviceType, const wchar_t* element, const wchar_t* alias, DWORD flags,
                      HWND callback);
    virtual long Close();
    // MCI reads a start or end position only where MCI_FROM or MCI_TO is set in the flags, and
    // takes both in the device's current time format.
    virtual long Play(DWORD from, DWORD to, DWORD flags);
    virtual long Pause(DWORD flags);
    virtual long Stop(DWORD flags);
    virtual long Status(DWORD item, DWORD track, DWORD& value, DWORD flags);
    virtual long Set(DWORD timeFormat, DWORD audio, DWORD flags);
    virtual long Seek(DWORD to, DWORD flags);
    // S_OK with a disc, S_FALSE without.
    virtual long IsMediaPresent();
    virtual long GetMode(DWORD& mode);
    virtual long GetPosition(DWORD& position);
    // The track table is in milliseconds, so the device must be in that format before positions or
    // lengths are read. In MCI's packed minute-second-frame format, 2:03 reads as 2 + 3 * 256 =
    // 770 instead of 123000.
    virtual long SetTimeFormat(DWORD format);
    virtual long GetTrackCount(DWORD& count);
    // MCI numbers tracks from 1, so a zero-based index needs one added before it gets here.
    virtual long GetTrackPosition(DWORD track, DWORD& position);
    virtual long GetTrackLength(DWORD track, DWORD& length);
    virtual long GetTrackType(DWORD track, DWORD& type);
    virtual long SendCommand(UINT message, DWORD flags, MCI_GENERIC_PARMS* parms);

    MCIDEVICEID GetDeviceId() const { return m_id; }

private:
    MCIDEVICEID m_id { 0 };
    HWND m_callback { nullptr };
};

class CMciCDControl;

// Takes the window's messages and timer ticks on behalf of the control, which keeps these
// callbacks out of its public interface. The pointer from Init is not owned; the handler is itself
// a member of the control.
class CMciCDControlHandler : public CNotifyWnd::CMsgHandler, public CNotifyWnd::CTimerHandler
{
public:
    CMciCDControlHandler();
    virtual void Init(CMciCDControl* control) { m_control = control; }
    LRESULT OnMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT id) override;

private:
    CMciCDControl* m_control { nullptr };
};

class CMciCDControl : public CCDControl
{
public:
    // Nothing here connects m_handler to this object; that takes a call to Init with the control's
    // address.
    CMciCDControl() = default;
    ~CMciCDControl() override;

    long GetCDDrives(CStringList& drives) override;
    long GetDefaultDevice(CString& name) override;
    long OpenDevice(const wchar_t* name, bool shareable) override;
    long CloseDevice() override;
    long GetTrackCount(unsigned long& count) override;
    long GetTrack(unsigned long index, CTrack& track) override;
    long GetMediaDuration(CTPos& duration) override;
    long Accept(CVisitor* visitor) override;
    long Play() override;
    long Pause() override;
    long Stop() override;
    long PlayTrack(const CTPos& from, const CTPos& to) override;
    long PlayTrack(unsigned long index) override;
    long PlayFromTrack(unsigned long index) override;
    long SeekToTrack(unsigned long index) override;
    long SeekToPreviousTrack() override;
    long SeekToNextTrack() override;
    long SetPosition(const CTPos& position) override;
    long GetPosition(CTPos& position) override;
    long GetPosition(unsigned long& track, CTPos& inTrack) override;
    long GetState(State& state) override;
    long AddObserver(CCDControlEvents* observer) override;
    long RemoveObserver(CCDControlEvents* observer) override;

    // Milliseconds to engine ticks.
    static constexpr LONGLONG kTicksPerMs = 8820000;
    // Further into a track than this, "previous" restarts it.
    static constexpr DWORD kPreviousTrackThreshold = 3000;

    // Times stay in milliseconds here, and turning them into ticks needs 64 bits: 500 ms is
    // 4,410,000,000 ticks, more than a DWORD can hold.
    struct TrackRecord {
        DWORD start { 0 };   // ms
        DWORD length { 0 };  // ms
        bool audio { false };
    };

protected:
    friend class CMciCDControlHandler;

    virtual void UpdateDevice(const wchar_t* newName, const wchar_t* oldName, bool force);
    virtual void UpdateMedia(ChangeEvent event, bool force);
    // A volume broadcast's mask has one bit per drive, with A: at bit 0. D: is 1 << 3 = 8, and one
    // mask can name several drives.
    virtual void UpdateMedia(unsigned long driveMask, ChangeEvent event, bool force);
    virtual void UpdateState(State state, bool force);
    virtual void UpdatePosition(unsigned long ms, bool force);
    virtual void UpdateTrack(unsigned long track, bool force);
    virtual long UpdateTrackList(ChangeEvent event);
    virtual long OnMMNotify(UINT flags, LONG deviceId);
    // The header may be read as a volume record only after its device type says it is one; some
    // device events carry no header.
    virtual long OnDeviceChanged(UINT event, LONG_PTR header);
    virtual void OnTimer(UINT id);
    virtual void DeleteTrackArray();
    // MCI's CD audio driver treats pause as stop, so the mode alone cannot tell a paused disc from
    // a stopped one. That difference has to be remembered by the control.
    virtual State StateFromMode(unsigned long mode) const;
    virtual unsigned long GetTrackFromPosition(unsigned long ms) const;
    long GetTrackInfo(unsigned long index, const TrackRecord*& record) const;

private:
    void DetachWindow();

    DWORD m_trackCount { 0 };
    // A bare array whose length is m_trackCount, so the two must change together.
    TrackRecord* m_tracks { nullptr };
    DWORD m_totalLength { 0 };
    CString m_deviceName;
    State m_state { Undetermined };
    DWORD m_currentTrack { 0 };
    DWORD m_currentPosition { 0 };
    bool m_pausedByControl { false };
    DWORD m_previousThreshold { kPreviousTrackThreshold };
    CMciDevice m_device;
    CNotifyWnd m_window;
    // Members are destroyed in reverse order, so the handler goes before the window. The window
    // must have let go of it before the destructor's body ends.
    CMciCDControlHandler m_handler;
    CObserverList m_observers;
};

} // namespace QuarnAV
