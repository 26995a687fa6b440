// AdjustImageThreadManager: the process's image-adjustment threads, at most
// two at a time, each with the client waiting for it. A finished thread posts
// AdjustImageFinishedMessage to the main window, whose handler collects the
// result on the user-interface thread (DeliverAdjustedImage).
//
// A refused request is remembered: when a thread has been collected, the
// first client refused since is told it may ask again, so a picture never
// stays unadjusted because two others were busy.
#pragma once

#include "model/objects/pictures/AdjustImageThreadOwner.h"

#include <Kernel/Ptr.h>
#include <QuarnGDI/QuarnGDIForward.h>
#include <afxmt.h>
#include <windef.h>

#include <atomic>
#include <deque>
#include <vector>

class AdjustImageThreadClient;
class CFilterParams;

class AdjustImageThreadManager : public AdjustImageThreadOwner
{
public:
    static constexpr size_t MaxThreads = 2;

    static AdjustImageThreadManager& Instance();
    // Withdraws the client while the manager exists: clients destroyed
    // after it at exit have nothing to withdraw from.
    static void WithdrawClient(AdjustImageThreadClient* pClient);
    ~AdjustImageThreadManager() override;

    // False, starting nothing, while two threads are listed.
    bool Start(AdjustImageThreadClient* pClient, const QuarnGDI::CLtBitmap& bitmap, const CFilterParams& list);
    // Aborts the client's thread; its result is dropped when it comes.
    void Withdraw(AdjustImageThreadClient* pClient);
    // Waits for a listed thread and removes it: its client when the thread
    // was not aborted (the result, or null after a failed filter, in
    // pBitmap, which the caller then holds a reference of), else null.
    AdjustImageThreadClient* Collect(AdjustImageThread* pThread, Kernel::CPtr<QuarnGDI::CLtBitmap>& bitmap);
    // The same for the thread of a serial number (as the message carries it).
    AdjustImageThreadClient* CollectSerial(UINT_PTR serial, Kernel::CPtr<QuarnGDI::CLtBitmap>& bitmap);
    // Aborts, waits for and removes the first listed thread.
    void StopFirst();
    // Every adjustment aborted and waited for: nothing runs on past the program's end.
    void StopAll();
    // Progress (0..100) of the first listed thread not aborted, else 0.
    int GetProgress() const;
    int GetThreadCount() const;

    // Remembers a client whose request was refused (once).
    void AddWaiting(AdjustImageThreadClient* pClient);
    // Tells the first remembered client that it may ask again.
    void OfferFreeSlot();

    // Where finished threads post their message (the main frame, which
    // hands the result on); null: nowhere.
    void SetMessageWindow(HWND hWnd) { m_hMessageWindow = hWnd; }
    HWND GetMessageWindow() const { return m_hMessageWindow; }

    void OnThreadFinished(AdjustImageThread* pThread) override;

private:
    AdjustImageThreadManager() = default;

    struct Entry {
        AdjustImageThread* pThread;
        AdjustImageThreadClient* pClient;
    };
    std::vector<Entry> m_entries;
    std::deque<AdjustImageThreadClient*> m_waiting;
    mutable CCriticalSection m_lock;
    // Set on the main thread, read by the finishing threads.
    std::atomic<HWND> m_hMessageWindow { nullptr };
};
