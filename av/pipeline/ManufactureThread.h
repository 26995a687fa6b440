// Makes the engine's output ahead of playback, one item at a time: maps the next
// playback range onto the timeline, replays the current record list (the play
// tree) into a pipeline for that time, runs its graph and pushes the result with
// its playback range into the warehouse. A flush restarts production at playback
// position 0; past the end of the material one end marker (no frame) is pushed.
#pragma once

#include "engine/state/PlayableThread.h"
#include "engine/time/TRange.h"
#include "engine/time/TimeXForm.h"

#include <Kernel/Ptr.h>

namespace QuarnAV {

class CMediaFrame;
class CPipeline;
class CWarehouse;

namespace Rec {
class CRecList;
}

class CManufactureThread : public CPlayableThread
{
public:
    explicit CManufactureThread(IEngineServices* engine);
    ~CManufactureThread() override;

    void Go() override;

    virtual CTPos GetNextPlaybackStartPos();
    virtual void SetPlayTree(Rec::CRecList* list);
    // Makes one item: its playback range in ticks, and the frame or null.
    virtual bool DoSample(CMediaFrame** frame, CTRange& range);
    virtual bool DoSampleAt(CMediaFrame** frame, const CTRange& periods, const CTimeXForm& toTimeline) = 0;
    virtual double GetSampleRate() = 0;
    virtual bool IsSkippingFrames() const { return false; }
    // The current list, with a reference for the caller. Taken under the lock and
    // replayed without it: a finished list never changes, so a new play tree
    // never waits for a frame's replay.
    Kernel::CPtr<Rec::CRecList> GetPlayTree();

    void SetSampleDuration(LONGLONG duration);
    LONGLONG GetSampleDuration();
    void SetSeekTime(const CTPos& time);
    void SetFullRange(const CTRange& range);
    void SetWarehouse(CWarehouse* warehouse);
    CWarehouse* GetWarehouse() const { return m_warehouse.Get(); }
    void GenerateDotFile() { m_dumpRequest = true; }
    // How long an incomplete graph may stay silent before the item is given up.
    void SetDataWait(DWORD ms) { m_dataWait = ms; }
    DWORD GetDataWait() const { return m_dataWait; }

    void StartFlush() override;
    void EndFlush() override;

protected:
    // The playback range [position, position + duration) in rate periods.
    CTRange NextPeriods();
    // Maps a playback range (ticks) to the timeline; false with no item to make
    // when the range lies past the full range.
    bool MapToTimeline(const CTRange& playback, CTimeXForm& x, CTRange& timeline, CTRange& ordered);
    bool TakeDumpRequest() { return m_dumpRequest.exchange(false); }
    // Polls a started pipeline, waiting on the data event between polls, until
    // its answer is done (true) or failed, or the event stays silent for the
    // data wait (false).
    bool RunPipeline(CPipeline& pipeline);

    HANDLE m_dataEvent;
    HANDLE m_wakeEvent;
    CCriticalSection m_positionLock;
    LONGLONG m_duration { 352800000 };
    LONGLONG m_position { 0 };
    CTPos m_seekTime;
    CTRange m_fullRange;

private:
    Kernel::CPtr<CWarehouse> m_warehouse;
    Kernel::CPtr<Rec::CRecList> m_playTree;
    CCriticalSection m_playTreeLock;
    std::atomic<bool> m_dumpRequest { false };
    std::atomic<DWORD> m_dataWait { 10000 };
};

} // namespace QuarnAV
