/*
 * Runs image adjustments on worker threads and brings each result back to the client that asked. A
 * request goes from Start to the worker, whose OnThreadFinished posts the thread's serial number;
 * DeliverAdjustedImage then collects that thread, calls the client and offers the free place to a
 * waiting one. The lock m_lock guards the entries and the waiting list, while calls to clients are
 * made outside it.
 */
#include "model/objects/pictures/AdjustImageThreadManager.h"

#include "model/objects/pictures/AdjustImageMessage.h"
#include "model/objects/pictures/AdjustImageThread.h"
#include "model/objects/pictures/AdjustImageThreadClient.h"

#include <afxwin.h>

#include <algorithm>
#include <atomic>

namespace {

// Can still be read after the manager's destructor has run, when Instance no longer may be used.
std::atomic<bool> s_managerAlive { false };

}  // namespace

AdjustImageThreadManager& AdjustImageThreadManager::Instance()
{
    static AdjustImageThreadManager manager;
    s_managerAlive = true;
    return manager;
}

void AdjustImageThreadManager::WithdrawClient(AdjustImageThreadClient* pClient)
{
    if (s_managerAlive)
        Instance().Withdraw(pClient);
}

AdjustImageThreadManager::~AdjustImageThreadManager()
{
    s_managerAlive = false;
    StopFirst();
    // Threads still listed at exit have no one to deliver to.
    CSingleLock lock(&m_lock, TRUE);
    // Each thread's destructor aborts it and waits for it.
    for (Entry& entry : m_entries)
        delete entry.pThread;
    m_entries.clear();
}

bool AdjustImageThreadManager::Start(AdjustImageThreadClient* pClient, const QuarnGDI::CLtBitmap& bitmap,
                                     const CFilterParams& list)
{
    CSingleLock lock(&m_lock, TRUE);
    if (m_entries.size() >= MaxThreads)
        return false;
    auto* pThread = new AdjustImageThread(this, bitmap, list);
    // Listed before it runs, with the lock held until the return, so the message of a very quick
    // thread finds its entry.
    m_entries.push_back(Entry { pThread, pClient });
    if (!pThread->Start()) {
        m_entries.pop_back();
        delete pThread;
        return false;
    }
    return true;
}

void AdjustImageThreadManager::Withdraw(AdjustImageThreadClient* pClient)
{
    CSingleLock lock(&m_lock, TRUE);
    // A client left here would be called by OfferFreeSlot after it has gone.
    m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), pClient), m_waiting.end());
    for (Entry& entry : m_entries)
        if (entry.pClient == pClient && pClient != nullptr) {
            entry.pThread->Abort();
            // The entry itself stays until the thread is collected or stopped, and still fills one
            // of the two places.
            entry.pClient = nullptr;
            return;
        }
}

AdjustImageThreadClient* AdjustImageThreadManager::Collect(AdjustImageThread* pThread,
                                                           Kernel::CPtr<QuarnGDI::CLtBitmap>& bitmap)
{
    CSingleLock lock(&m_lock, TRUE);
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [pThread](const Entry& e) { return e.pThread == pThread; });
    if (it == m_entries.end())
        return nullptr;
    // The message is posted before Go returns, so the thread may still be ending. Waiting with the
    // lock held cannot deadlock, because OnThreadFinished does not take it.
    pThread->WaitUntilFinished(INFINITE);
    AdjustImageThreadClient* pClient = nullptr;
    if (!pThread->IsAborted()) {
        // This reference keeps the bitmap when the thread is deleted below.
        bitmap = pThread->GetResult();
        pClient = it->pClient;
    }
    m_entries.erase(it);
    delete pThread;
    return pClient;
}

AdjustImageThreadClient* AdjustImageThreadManager::CollectSerial(UINT_PTR serial, Kernel::CPtr<QuarnGDI::CLtBitmap>& bitmap)
{
    AdjustImageThread* pThread = nullptr;
    {
        CSingleLock lock(&m_lock, TRUE);
        for (const Entry& entry : m_entries)
            if (entry.pThread->GetSerial() == serial)
                pThread = entry.pThread;
    }
    // Collect looks the pointer up again under its own lock before using it, so a thread removed
    // in between just answers null.
    return pThread != nullptr ? Collect(pThread, bitmap) : nullptr;
}

void AdjustImageThreadManager::StopFirst()
{
    CSingleLock lock(&m_lock, TRUE);
    if (m_entries.empty())
        return;
    AdjustImageThread* pThread = m_entries.front().pThread;
    pThread->Abort();
    pThread->WaitUntilFinished(INFINITE);
    m_entries.erase(m_entries.begin());
    delete pThread;
}

void AdjustImageThreadManager::StopAll()
{
    // Each stop takes the first thread off the list, so this ends.
    while (GetThreadCount() > 0)
        StopFirst();
}

int AdjustImageThreadManager::GetProgress() const
{
    CSingleLock lock(&m_lock, TRUE);
    // Threads of withdrawn clients are aborted yet still listed, so they are passed over.
    for (const Entry& entry : m_entries)
        if (!entry.pThread->IsAborted())
            return entry.pThread->GetProgress();
    return 0;
}

int AdjustImageThreadManager::GetThreadCount() const
{
    CSingleLock lock(&m_lock, TRUE);
    return static_cast<int>(m_entries.size());
}

void AdjustImageThreadManager::AddWaiting(AdjustImageThreadClient* pClient)
{
    CSingleLock lock(&m_lock, TRUE);
    if (pClient != nullptr && std::find(m_waiting.begin(), m_waiting.end(), pClient) == m_waiting.end())
        m_waiting.push_back(pClient);
}

void AdjustImageThreadManager::OfferFreeSlot()
{
    AdjustImageThreadClient* pClient = nullptr;
    {
        CSingleLock lock(&m_lock, TRUE);
        if (m_waiting.empty() || m_entries.size() >= MaxThreads)
            return;
        // Taken off before the call, so a client refused again can go back to the end of the list.
        pClient = m_waiting.front();
        m_waiting.pop_front();
    }
    // Outside the lock: the client asks again through Start.
    pClient->OnAdjustmentSlotFree();
}

void AdjustImageThreadManager::OnThreadFinished(AdjustImageThread* pThread)
{
    // Runs on the worker thread. Without a window nothing is posted, and the entry stays listed
    // until something else removes it.
    if (const HWND hWnd = m_hMessageWindow; hWnd != nullptr)
        ::PostMessageW(hWnd, AdjustImageFinishedMessage, static_cast<WPARAM>(pThread->GetSerial()), 0);
}

LRESULT DeliverAdjustedImage(WPARAM wParam, LPARAM)
{
    AdjustImageThreadManager& manager = AdjustImageThreadManager::Instance();
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap;
    AdjustImageThreadClient* pClient = manager.CollectSerial(static_cast<UINT_PTR>(wParam), bitmap);
    if (pClient != nullptr && bitmap)
        pClient->OnAdjusted(bitmap.Get());
    // Offered even when nothing was delivered, since an aborted thread leaves a free place too.
    manager.OfferFreeSlot();
    return 0;
}

AdjustImageThreadClient::~AdjustImageThreadClient()
{
    // Derived members are gone by now, so a client whose OnAdjusted uses them withdraws in its own
    // destructor first; this second call then finds nothing.
    AdjustImageThreadManager::WithdrawClient(this);
}
