// The audio CD control: the computer's CD drives, the open drive's disc and
// its tracks, playing, pausing, stopping and moving by track, and observers
// told of every change of device, disc, state, track and time. Positions and
// lengths are engine times. CreateCDControl makes the one over MCI; the
// caller deletes it.
#pragma once

#include "engine/time/TPos.h"

#include <afxcoll.h>
#include <afxstr.h>

namespace QuarnAV {

class CCDControl
{
public:
    enum State { Undetermined = 0, Playing = 1, Paused = 2, Stopped = 3, NotReady = 4, DoorOpen = 5, Recording = 6,
                 Seeking = 7 };
    enum ChangeEvent { MediaArrived = 0, MediaRemoved = 1 };

    class CTrack
    {
    public:
        CTrack() = default;
        CTrack(const CTrack& other) { CopyFrom(other); }
        CTrack& operator=(const CTrack& other)
        {
            if (this != &other)
                CopyFrom(other);
            return *this;
        }
        virtual ~CTrack() = default;

        virtual long GetIndex(unsigned long& index) const { index = m_index; return 0; }
        virtual long SetIndex(unsigned long index) { m_index = index; return 0; }
        virtual long GetStart(CTPos& start) const { start = m_start; return 0; }
        virtual long SetStart(const CTPos& start) { m_start = start; return 0; }
        virtual long GetDuration(CTPos& duration) const { duration = m_duration; return 0; }
        virtual long SetDuration(const CTPos& duration) { m_duration = duration; return 0; }
        virtual long GetType(bool& audio) const { audio = m_audio; return 0; }
        virtual long SetType(bool audio) { m_audio = audio; return 0; }

    private:
        // Through the getters, and only when all four answer, the setters.
        void CopyFrom(const CTrack& other)
        {
            unsigned long index = 0;
            CTPos start, duration;
            bool audio = false;
            if (other.GetIndex(index) < 0 || other.GetStart(start) < 0 || other.GetDuration(duration) < 0
                || other.GetType(audio) < 0)
                return;
            SetIndex(index);
            SetStart(start);
            SetDuration(duration);
            SetType(audio);
        }

        unsigned long m_index { 0 };
        CTPos m_start;
        CTPos m_duration;
        bool m_audio { false };
    };

    class CCDControlEvents
    {
    public:
        virtual ~CCDControlEvents() = default;
        // Higher first.
        virtual int GetObserverPriority() { return 0; }
        // Names are null when there is none.
        virtual void OnDeviceChanged(const wchar_t* /*newDevice*/, const wchar_t* /*oldDevice*/) {}
        virtual void OnMediaChanged(ChangeEvent /*event*/) {}
        virtual void OnStateChanged(State /*newState*/, State /*oldState*/) {}
        virtual void OnTimeRemaining(const CTPos& /*inTrack*/, const CTPos& /*trackLeft*/, const CTPos& /*onDisc*/,
                                     const CTPos& /*discLeft*/)
        {
        }
        virtual void OnTrackChanged(unsigned long /*track*/) {}
    };

    // Each track in order: its index, start and length; a visit answering 2
    // ends the walk.
    class CVisitor
    {
    public:
        virtual ~CVisitor() = default;
        virtual long VisitTrack(unsigned long /*index*/) { return 0; }
        virtual long VisitTrackStart(const CTPos& /*start*/) { return 0; }
        virtual long VisitTrackLength(const CTPos& /*length*/) { return 0; }
    };

    virtual ~CCDControl() = default;
    // "D:" for each drive of the CD-ROM type, from A: on.
    virtual long GetCDDrives(CStringList& drives) = 0;
    // The first CD drive; S_FALSE and an empty name without one.
    virtual long GetDefaultDevice(CString& name) = 0;
    // S_OK with a disc in the drive, S_FALSE without.
    virtual long OpenDevice(const wchar_t* name, bool shareable) = 0;
    virtual long CloseDevice() = 0;
    virtual long GetTrackCount(unsigned long& count) = 0;
    // Tracks from 1.
    virtual long GetTrack(unsigned long index, CTrack& track) = 0;
    virtual long GetMediaDuration(CTPos& duration) = 0;
    virtual long Accept(CVisitor* visitor) = 0;
    virtual long Play() = 0;
    virtual long Pause() = 0;
    virtual long Stop() = 0;
    virtual long PlayTrack(const CTPos& from, const CTPos& to) = 0;
    virtual long PlayTrack(unsigned long index) = 0;
    virtual long PlayFromTrack(unsigned long index) = 0;
    virtual long SeekToTrack(unsigned long index) = 0;
    virtual long SeekToPreviousTrack() = 0;
    virtual long SeekToNextTrack() = 0;
    virtual long SetPosition(const CTPos& position) = 0;
    virtual long GetPosition(CTPos& position) = 0;
    virtual long GetPosition(unsigned long& track, CTPos& inTrack) = 0;
    virtual long GetState(State& state) = 0;
    virtual long AddObserver(CCDControlEvents* observer) = 0;
    virtual long RemoveObserver(CCDControlEvents* observer) = 0;
};

// The length of the whole disc, from a visit of its tracks.
class CCDTotalLengthVisitor : public CCDControl::CVisitor
{
public:
    CCDTotalLengthVisitor() { NonVirtualInit(); }
    long VisitTrackLength(const CTPos& length) override;
    virtual long GetCDLength(CCDControl& control, CTPos& length);
    void NonVirtualInit() { m_total = CTPos(); }

private:
    CTPos m_total;
};

// One track's start and length, from a visit of the tracks.
class CCDTrackInfoVisitor : public CCDControl::CVisitor
{
public:
    CCDTrackInfoVisitor() { NonVirtualInit(); }
    long VisitTrack(unsigned long index) override;
    long VisitTrackStart(const CTPos& start) override;
    long VisitTrackLength(const CTPos& length) override;
    // 0x80070490 when the control has no such track.
    virtual long GetTrackInfo(CCDControl& control, unsigned long index, CTPos& start, CTPos& length);
    void NonVirtualInit();

private:
    unsigned long m_wanted { 0 };
    CTPos m_start;
    CTPos m_length;
    long m_current { -1 };
    bool m_found { false };
};

// Observers of the CD control, highest priority first, not owned.
class CObserverList
{
public:
    class CVisitor
    {
    public:
        virtual ~CVisitor() = default;
        virtual long Visit(CCDControl::CCDControlEvents* observer) = 0;
    };

    CObserverList() = default;
    virtual ~CObserverList() = default;
    virtual int GetCount() const { return int(m_observers.GetCount()); }
    // Before the first of lower priority; equal priorities keep their order.
    virtual long Add(CCDControl::CCDControlEvents* observer);
    virtual long AddHead(CCDControl::CCDControlEvents* observer);
    // 0x80070490 for one not in the list.
    virtual long Remove(CCDControl::CCDControlEvents* observer);
    // Stops at the first answer that is negative or 2; the last answer.
    virtual long Visit(CVisitor& visitor);

private:
    CPtrList m_observers { 10 };
};

// A new control over MCI, or null when memory runs out.
CCDControl* CreateCDControl();

} // namespace QuarnAV
