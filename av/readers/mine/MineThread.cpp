/*
 * Runs the loop that moves waiting entries from the providers to readers. A wake-up makes Go
 * dispatch entries for as long as a reader is free or may be added; a reader later hands its entry
 * back through Deliver, which passes the result to the provider and wakes the loop again. The
 * reader list is touched only on this thread, while the options cross threads under m_mineLock.
 * When the loop ends, all readers are stopped.
 */
#include "readers/mine/MineThread.h"

#include "readers/Miner.h"
#include "readers/MinerFactory.h"
#include "readers/mine/AbandonedThreads.h"
#include "engine/module/LockNow.h"

#include <windows.h>

namespace QuarnAV {

// The event resets itself after one wait, and several signals before that wait count as one, so Go
// has to dispatch until nothing more can be done.
CMineThread::CMineThread() : m_workEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    m_video.SetCacheLimits(41943040, 10485760);
    m_audio.SetCacheLimits(5242880, 5242880);
}

CMineThread::~CMineThread()
{
    // The body uses the providers and the reader list: it ends before they go. It
    // ends within the stop time: readers that do not stop are left behind.
    Abort();
    WaitUntilFinished(INFINITE);
    // The body waits on this handle, so it is closed only after the thread has ended.
    CloseHandle(m_workEvent);
}

void CMineThread::WakeUp()
{
    SetEvent(m_workEvent);
}

void CMineThread::Go()
{
    const HANDLE handles[2] = { m_workEvent, m_hAbortEvent };
    for (;;) {
        DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        if (woke == WAIT_FAILED)
            break;
        // When both events are set the wait reports the first, the work event, so the abort event
        // is asked on its own before more work is taken.
        if (WaitForSingleObject(m_hAbortEvent, 0) == WAIT_OBJECT_0)
            break;
        {
            CLockNow lock(&m_mineLock);
            // SetOptions runs on other threads and leaves only a flag; the readers are marked
            // here, on the thread that owns the list.
            if (m_optionsChanged) {
                for (CMiner* reader : m_readers)
                    reader->SetRetired();
                m_optionsChanged = false;
            }
        }
        // Capacity is asked first, because an entry taken from its provider has to go to a reader
        // at once.
        while (HasReaderCapacity() && DispatchOne()) {
        }
    }
    StopAllReaders();
}

bool CMineThread::HasReaderCapacity() const
{
    if (m_readers.size() < ReaderCount)
        return true;
    for (CMiner* reader : m_readers)
        if (reader->IsIdle())
            return true;
    return false;
}

bool CMineThread::DispatchOne()
{
    CMineRequest* entry = m_audio.GetNextRequest();
    if (!entry)
        entry = m_video.GetNextRequest();
    if (!entry)
        entry = m_format.GetNextRequest();
    if (!entry)
        return false;
    // Nobody waits for this entry any more, so it is completed and deleted here without using a
    // reader.
    if (entry->AllRevoked()) {
        entry->Complete(OLE_E_NOCONNECTION);
        delete entry;
        return true;
    }
    GiveToReader(entry);
    return true;
}

void CMineThread::GiveToReader(CMineRequest* entry)
{
    for (auto it = m_readers.begin(); it != m_readers.end(); ++it) {
        CMiner* reader = *it;
        if (reader->CanServe(*entry)) {
            // The list runs from the most to the least recently used reader, the order AddReader
            // relies on when it picks one to stop.
            m_readers.splice(m_readers.begin(), m_readers, it);
            reader->AddRequest(entry, entry->FirstActiveKey());
            return;
        }
    }
    CMiner* reader = CMinerFactory::Create(entry->GetTarget(), this, m_frameAllocator);
    // Deliver also deletes the entry.
    if (!reader) {
        // No reader reads this kind of file: its requests hear so now.
        Deliver(entry, E_NOTIMPL, nullptr, CTRange());
        return;
    }
    AddReader(reader);
    const ULONG key = entry->FirstActiveKey();
    // The entry is added before the start, so the new thread finds work when it begins.
    reader->AddRequest(entry, key);
    reader->Start();
}

void CMineThread::AddReader(CMiner* reader)
{
    if (m_readers.size() >= ReaderCount) {
        // Searched from the back, so the idle reader unused for longest makes room.
        for (auto it = m_readers.rbegin(); it != m_readers.rend(); ++it) {
            CMiner* idle = *it;
            if (idle->IsIdle()) {
                // The base of a reverse iterator points one element further on, so stepping once
                // before taking it gives the idle reader itself.
                m_readers.erase(std::next(it).base());
                StopReaders({ idle });
                break;
            }
        }
    }
    m_readers.push_front(reader);
    m_readerCount = m_readers.size();
}

void CMineThread::StopReaders(std::list<CMiner*> readers)
{
    // All are told to stop before any is waited for, so they wind down side by side.
    for (CMiner* reader : readers)
        reader->Abort();
    const DWORD start = GetTickCount();
    for (CMiner* reader : readers) {
        // The limit is shared: with 3000 ms, a first reader that takes 2000 leaves 1000 for the
        // next, and later ones may get only a check with 0. The unsigned difference stays right
        // when the tick count wraps.
        const DWORD spent = GetTickCount() - start;
        const DWORD left = spent < m_stopTimeout ? m_stopTimeout - spent : 0;
        if (reader->WaitUntilFinished(left))
            delete reader;
        else
            CAbandonedThreads::Instance().Abandon(reader, GetKeepAlive(), L"A media reader");
    }
}

void CMineThread::StopAllReaders()
{
    std::list<CMiner*> readers;
    readers.swap(m_readers);
    m_readerCount = 0;
    StopReaders(std::move(readers));
}

// The target's type picks the provider. An object of another class, or null, reaches it as null
// along with the result code.
void CMineThread::Deliver(CMineRequest* entry, LONG result, Kernel::CRefCount* object, const CTRange& range)
{
    switch (entry->GetTarget().GetType()) {
    case MINE_REQUEST_FORMATS:
        m_format.Deliver(*entry, dynamic_cast<CMediaFileStreamsInfo*>(object), result);
        break;
    case MINE_REQUEST_AUDIO:
        m_audio.Deliver(*entry, dynamic_cast<CAudioFrame*>(object), result, range);
        break;
    case MINE_REQUEST_VIDEO:
        m_video.Deliver(*entry, dynamic_cast<CVideoFrame*>(object), result, range);
        break;
    }
    // The reader that delivered may be free now, so waiting entries get another look.
    WakeUp();
    delete entry;
}

bool CMineThread::ServeFromCache(const CMineRequest& entry)
{
    switch (entry.GetTarget().GetType()) {
    case MINE_REQUEST_FORMATS:
        return m_format.ServeFromCache(entry);
    case MINE_REQUEST_AUDIO:
        return m_audio.ServeFromCache(entry);
    case MINE_REQUEST_VIDEO:
        return m_video.ServeFromCache(entry);
    }
    return true;
}

void CMineThread::ReleaseTarget(const CMineRequestTarget& target)
{
    // Stream descriptions have nothing to let go here.
    if (target.GetType() == MINE_REQUEST_AUDIO)
        m_audio.ReleaseTarget(target);
    else if (target.GetType() == MINE_REQUEST_VIDEO)
        m_video.ReleaseTarget(target);
}

void CMineThread::SetOptions(const CMineOptions& options)
{
    {
        CLockNow lock(&m_mineLock);
        m_options = options;
        m_optionsChanged = true;
    }
    // Answers the waiting description requests; no lock may be held for that.
    m_format.Shutdown();
    WakeUp();
}

void CMineThread::GetOptions(CMineOptions& options)
{
    CLockNow lock(&m_mineLock);
    options = m_options;
}

} // namespace QuarnAV
