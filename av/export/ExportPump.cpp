#include "export/ExportPump.h"

#include "Cmd/warehouses/Warehouse.h"
#include "engine/frames/MediaFrame.h"
#include "engine/module/LockNow.h"
#include "engine/module/MessageSink.h"
#include "export/Exporter.h"

#include <windows.h>

#include <exception>

namespace QuarnAV {

namespace {

// How long the preview may hold the end marker back: it is a view on the
// export and never stops it.
constexpr DWORD kPreviewEndWait = 1000;
// A data event set before the wait began is not missed for longer than this.
constexpr DWORD kPoll = 20;

} // namespace

CExportPump::CExportPump(CExporter* exporter, bool video)
    : CPlayableThread(nullptr), m_exporter(exporter), m_video(video)
{
}

CExportPump::~CExportPump()
{
    Abort();
    WaitUntilFinished(INFINITE);
}

void CExportPump::SetInput(CWarehouse* warehouse)
{
    CLockNow lock(&m_threadLock);
    m_input = warehouse;
}

CWarehouse* CExportPump::GetInput()
{
    CLockNow lock(&m_threadLock);
    return m_input.Get();
}

void CExportPump::SetPreview(CWarehouse* warehouse)
{
    CLockNow lock(&m_threadLock);
    m_preview = warehouse;
}

bool CExportPump::StopToPause()
{
    m_ended = false;
    return CPlayableThread::StopToPause();
}

void CExportPump::PauseToStop()
{
    CPlayableThread::PauseToStop();
}

bool CExportPump::Take(CWarehouse* input)
{
    for (;;) {
        if (::WaitForSingleObject(GetAbortEvent(), 0) == WAIT_OBJECT_0)
            return false;
        Kernel::CPtr<CMediaFrame> frame;
        CTRange range;
        if (!input->GetItem(frame, &range))
            return true;
        Kernel::CPtr<CWarehouse> preview;
        {
            CLockNow lock(&m_threadLock);
            preview = m_preview;
        }
        if (!frame) {
            input->Remove(nullptr);
            if (preview)
                preview->PushWait(nullptr, range, kPreviewEndWait);
            m_ended = true;
            m_exporter->OnStreamEnded(m_video);
            continue;
        }
        m_exporter->OnItem(m_video, frame.Get(), range);
        // The preview gets what has room; a full preview drops a frame rather
        // than slow the file down.
        if (preview)
            preview->Push(frame.Get(), range);
        input->Remove(frame.Get());
    }
}

void CExportPump::Go()
{
    try {
        for (;;) {
            const HANDLE ready[] = { GetAbortEvent(), GetFlushEvent() };
            if (::WaitForMultipleObjects(2, ready, FALSE, INFINITE) == WAIT_OBJECT_0)
                break;
            Kernel::CPtr<CWarehouse> input;
            {
                CLockNow lock(&m_threadLock);
                input = m_input;
            }
            if (input && !Take(input.Get()))
                break;
            const HANDLE data[] = { GetAbortEvent(), input ? input->GetDataEvent() : GetAbortEvent() };
            if (::WaitForMultipleObjects(2, data, FALSE, kPoll) == WAIT_OBJECT_0)
                break;
        }
    } catch (const std::exception& e) {
        ShowEngineMessage(CString(e.what()), MB_ICONERROR | MB_OK);
        m_exporter->OnStreamEnded(m_video);
    }
}

} // namespace QuarnAV
