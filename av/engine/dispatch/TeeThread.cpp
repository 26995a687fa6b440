/*
 * Moves each item from one video warehouse into the output warehouses on a worker thread. Go waits
 * until no flush is under way and the input has data, then Feed empties the input and offers each
 * item to the outputs in list order. Abort ends the thread, while the wake event only interrupts a
 * wait so that the flush state is looked at again.
 */
#include "engine/dispatch/TeeThread.h"

#include "Cmd/warehouses/VideoWarehouse.h"

#include "engine/state/EngineServices.h"
#include "engine/frames/VideoFrame.h"
#include "engine/module/LockNow.h"
#include "engine/module/MessageSink.h"

#include <windows.h>

#include <exception>

namespace QuarnAV {

CTeeThread::CTeeThread(IEngineServices* engine)
    : CPlayableThread(engine), m_wakeEvent(::CreateEvent(nullptr, FALSE, FALSE, nullptr))
{
}

CTeeThread::~CTeeThread()
{
    // The thread must have ended before the outputs and the wake event go, since Feed uses both.
    Abort();
    WaitUntilFinished(INFINITE);
    RemoveAllOutputs();
    ::CloseHandle(m_wakeEvent);
}

void CTeeThread::SetInput(CVideoWarehouse* warehouse)
{
    CLockNow lock(&m_threadLock);
    m_input = warehouse;
}

void CTeeThread::AddOutput(CVideoWarehouse* warehouse, bool pacing)
{
    CLockNow lock(&m_threadLock);
    m_outputs.push_back(Output { pacing, warehouse });
}

void CTeeThread::RemoveAllOutputs()
{
    CLockNow lock(&m_threadLock);
    m_outputs.clear();
}

void CTeeThread::StartFlush()
{
    CPlayableThread::StartFlush();
    // A tee waiting for room in a pacing output gives the item up.
    ::SetEvent(m_wakeEvent);
}

bool CTeeThread::Feed(CVideoWarehouse* input)
{
    while (!IsFlushing()) {
        Kernel::CPtr<CVideoFrame> item;
        CTRange range;
        if (!input->GetFrame(item, &range))
            return true;
        // The input's room is freed before the outputs are fed.
        input->Remove(item.Get());
        for (const Output& output : m_outputs) {
            if (output.pacing) {
                const HANDLE wait[] = { GetAbortEvent(), m_wakeEvent, output.warehouse->GetSpaceEvent() };
                // The lowest signalled index is returned, so an abort wins over a wake, and a wake
                // over free room.
                const DWORD woke = ::WaitForMultipleObjects(3, wait, FALSE, INFINITE);
                if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED)
                    return false;
                // Only the output loop is left: outputs earlier in the list already have this
                // item, later ones miss it.
                if (woke == WAIT_OBJECT_0 + 1)
                    break;
            }
            if (IsFlushing())
                break;
            // A full output that does not pace loses this item.
            output.warehouse->Push(item.Get(), range);
        }
    }
    return true;
}

void CTeeThread::Go()
{
    try {
        for (;;) {
            const HANDLE ready[] = { GetAbortEvent(), GetFlushEvent() };
            if (::WaitForMultipleObjects(2, ready, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
                break;
            Kernel::CPtr<CVideoWarehouse> input;
            {
                // The local pointer keeps the warehouse alive through the wait and Feed, even if
                // SetInput replaces the member meanwhile. A new input is picked up on the next
                // round.
                CLockNow lock(&m_threadLock);
                input = m_input;
            }
            const HANDLE data[] = { GetAbortEvent(), m_wakeEvent, input ? input->GetDataEvent() : m_wakeEvent };
            const DWORD woke = ::WaitForMultipleObjects(3, data, FALSE, INFINITE);
            if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED)
                break;
            if (woke != WAIT_OBJECT_0 + 2 || IsFlushing() || !input)
                continue;
            if (!Feed(input.Get()))
                break;
        }
    } catch (const std::exception& e) {
        ShowEngineMessage(CString(e.what()), MB_ICONERROR | MB_OK);
        if (IEngineServices* engine = GetEngine())
            engine->NotifyEndOfStream();
    }
}

} // namespace QuarnAV
