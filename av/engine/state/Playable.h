// The stop/pause/play state machine that every engine object with a run state
// shares. A request sets the target at once; the state is reached when
// OnStateChange reports it: at once for a plain object, from the worker thread
// for a playable thread, and after every child has reported for a composite.
#pragma once

#include "PlayState.h"

#include <Kernel/RefCount.h>
#include <afxmt.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace QuarnAV {

class IEngineServices;

class CPlayable : public Kernel::CRefCount
{
public:
    explicit CPlayable(IEngineServices* engine = nullptr);
    ~CPlayable() override;
    CPlayable(const CPlayable&) = delete;
    CPlayable& operator=(const CPlayable&) = delete;

    IEngineServices* GetEngine() const { return m_engine; }
    void SetEngine(IEngineServices* engine) { m_engine = engine; }

    virtual void Stop();
    virtual bool Pause();
    virtual bool Play();
    virtual bool SetState(PlayState state);

    // The target state; waits up to ms for the state event and tells whether the
    // object was still transitioning after the wait.
    virtual PlayState GetState(bool* transitioning = nullptr, DWORD ms = 0);
    virtual bool IsState(PlayState state);
    virtual bool IsStateFixedAs(PlayState state);
    virtual bool IsTransitioning();
    virtual bool IsPlay() { return IsStateFixedAs(PlayState_Play); }
    virtual bool IsStop() { return IsStateFixedAs(PlayState_Stop); }
    virtual bool IsPause() { return IsStateFixedAs(PlayState_Pause); }
    virtual bool IsStopping() { return IsState(PlayState_Stop); }
    virtual bool IsPausing() { return IsState(PlayState_Pause); }
    virtual bool IsPlaying() { return IsState(PlayState_Play); }

    virtual void StartFlush();
    virtual void EndFlush();
    virtual bool IsFlushing() const { return m_flushCount.load() > 0; }
    // Reset while a flush is in progress; worker threads wait on it.
    HANDLE GetFlushEvent() const { return m_flushEvent; }

    virtual bool WaitForExit(DWORD ms);
    // True once the object is settled in the state; INFINITE waits without limit.
    virtual bool WaitForState(PlayState state, DWORD ms);
    // A worker thread reports its stop as its last act and only then ends:
    // true once every thread of this object and its children has ended, or
    // never ran; false when one still runs after ms.
    virtual bool WaitForThreadsEnded(DWORD ms);

    virtual void AddObserver(PlayableObserver callback, DWORD_PTR cookie);
    virtual void RemoveObserver(PlayableObserver callback, DWORD_PTR cookie);
    virtual void NotifyObservers(NotifyMsg msg, LONGLONG parameter);

    virtual bool IsDelivering() { return !IsFlushing() && !IsStopping(); }
    virtual bool IsReceiving() { return !IsFlushing() && !IsStopping(); }

    // The state last reported through OnStateChange.
    PlayState GetReachedState() const;

protected:
    virtual void PauseToStop() { DoState(PlayState_Stop); }
    virtual void PauseToPlay() { DoState(PlayState_Play); }
    virtual bool StopToPause() { return DoState(PlayState_Pause); }
    virtual void PlayToPause() { DoState(PlayState_Pause); }
    virtual bool DoState(PlayState state);
    virtual void OnStateChange(PlayState state);
    // Records the state as reached and wakes its waiters, without telling observers.
    void MarkReached(PlayState state);
    virtual void OnStateClear();
    virtual int GetChildObjectCount() { return 0; }
    virtual CPlayable* GetChildObject(int) { return nullptr; }
    virtual void OnChildStateChange(CPlayable* child, PlayState state);

    void Observe(CPlayable* child);
    // Stops hearing every present child: a parent whose children may outlive
    // it (a child another owner keeps) calls this from its destructor, while
    // its children are still its own, so that no child reports to it later.
    void UnobserveChildren();
    void Unobserve(CPlayable* child);
    static void S_OnChildStateChange(CPlayable* sender, NotifyMsg msg, LONGLONG parameter, DWORD_PTR cookie);

    CCriticalSection m_stateLock;

private:
    // Starts a transition to state under the state lock.
    void BeginTransition(PlayState state);

    IEngineServices* m_engine { nullptr };
    HANDLE m_flushEvent { nullptr };
    // Read by worker threads while the controlling thread counts flushes.
    std::atomic<LONG> m_flushCount { 0 };
    std::vector<std::pair<PlayableObserver, DWORD_PTR>> m_observers;
    CCriticalSection m_observerLock;
    HANDLE m_stateEvent { nullptr };

    // The report lock is a leaf under the state lock: reports from worker
    // threads take only it, so a transition that waits for a thread to end
    // never waits on a report that waits on the transition.
    mutable std::mutex m_reportLock;
    std::condition_variable m_stateChanged;
    PlayState m_target { PlayState_Stop };
    PlayState m_reached { PlayState_Stop };
    // Children that reported the current transition's target, each once.
    std::vector<CPlayable*> m_reportedChildren;
};

} // namespace QuarnAV
