/*
 * Takes frames from the video warehouse, waits on the clock for each one's start time and hands it
 * to the device. Go waits for the flush to end and for data, and ShowNext then handles one frame
 * under the dispatch lock: time it, decode DV, draw the border, render. A frame the device accepts
 * stays in the warehouse until OnFrameShown removes it, which is why SourceOf must lead from the
 * picture shown back to the item. Abort ends the thread, while the wake event only breaks off a
 * wait and sends Go back to its start.
 */
#include "engine/dispatch/VideoDispatchThread.h"

#include "Cmd/warehouses/VideoWarehouse.h"

#include "engine/state/EngineServices.h"
#include "engine/clock/Clock.h"
#include "engine/devices/VideoDevice.h"
#include "engine/frames/VideoFrame.h"
#include "engine/module/LockNow.h"
#include "engine/module/MessageSink.h"


#include <Q2DLtGeneral.h>
#include <dvcodec.h>
#include <windows.h>

#include <exception>

namespace QuarnAV {

CVideoDispatchThread::CVideoDispatchThread(IEngineServices* engine)
    : CPlayableThread(engine), m_format(CSize(320, 240)),
      m_adviseEvent(::CreateEvent(nullptr, TRUE, FALSE, nullptr)),
      m_shownEvent(::CreateEvent(nullptr, TRUE, FALSE, nullptr)),
      m_wakeEvent(::CreateEvent(nullptr, FALSE, FALSE, nullptr))
{
}

CVideoDispatchThread::~CVideoDispatchThread()
{
    // The thread has to end first, because it uses the device and the events. The device is
    // detached next, as it still holds this object as its callback.
    Abort();
    WaitUntilFinished(INFINITE);
    SetDevice(nullptr);
    ::CloseHandle(m_adviseEvent);
    ::CloseHandle(m_shownEvent);
    ::CloseHandle(m_wakeEvent);
}

void CVideoDispatchThread::SetWarehouse(CVideoWarehouse* warehouse)
{
    CLockNow lock(&m_dispatchLock);
    m_warehouse = warehouse;
}

void CVideoDispatchThread::SetClock(CClock* clock)
{
    CLockNow lock(&m_clockLock);
    m_clock = clock;
}

CClock* CVideoDispatchThread::GetClock()
{
    CLockNow lock(&m_clockLock);
    return m_clock.Get();
}

void CVideoDispatchThread::SetDevice(CVideoDevice* device)
{
    // ShowNext holds this lock through its clock wait, so a change of device waits until the
    // current frame is dealt with.
    CLockNow lock(&m_dispatchLock);
    if (m_device)
        m_device->SetCallback(nullptr);
    m_device = device;
    if (m_device)
        m_device->SetCallback(this);
}

void CVideoDispatchThread::SetFormat(const CDIBFormat& format)
{
    CLockNow lock(&m_dispatchLock);
    m_format = format;
}

namespace {

// Lays the colour over the bands between the outer and the inner rectangle
// (bitmap pixels from the top row), weighted by the colour's alpha, so the
// picture shows through a half-transparent border.
void BlendBorder(CBitmap& bitmap, const CRect& outer, const CRect& inner, DWORD colour)
{
    const LONG bytes = bitmap.GetBitsPerPixel() / 8;
    BYTE* bits = bitmap.GetBits();
    // Only pixels of three or four bytes are painted; the fourth byte is left as it was.
    if ((bytes != 3 && bytes != 4) || !bits)
        return;
    const CRect area = outer & CRect(0, 0, bitmap.Width(), bitmap.Height());
    const LONG stride = bitmap.Width() * bytes + bitmap.GetScanlinePadding();
    const unsigned alpha = colour >> 24;
    const unsigned channel[3] = { colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF };
    for (LONG y = area.top; y < area.bottom; ++y) {
        // Rows count from the top of the picture, so a bottom-up bitmap is walked in reverse: with
        // 240 rows, y = 0 is row 239 in memory.
        const LONG row = bitmap.IsTopDown() ? y : bitmap.Height() - 1 - y;
        BYTE* line = bits + size_t(row) * stride;
        for (LONG x = area.left; x < area.right; ++x) {
            if (inner.PtInRect(CPoint(x, y)))
                continue;
            BYTE* p = line + size_t(x) * bytes;
            for (int c = 0; c < 3; ++c) {
                // The next line divides by 255 with rounding, without a division. With alpha 128,
                // a pixel value of 100 under a channel of 255 gives v = 45340, and (177 + 45340 +
                // 128) >> 8 is 178.
                const unsigned v = p[c] * (255 - alpha) + channel[c] * alpha;
                p[c] = BYTE(((v >> 8) + v + 128) >> 8);
            }
        }
    }
}

} // namespace

void CVideoDispatchThread::SetBorders(const Q2DDblRect& rect, DWORD colour)
{
    CLockNow lock(&m_borderLock);
    m_border = rect;
    m_borderColour = colour;
}

void CVideoDispatchThread::GetBorders(Q2DDblRect& rect, DWORD& colour)
{
    CLockNow lock(&m_borderLock);
    rect = m_border;
    colour = m_borderColour;
}

// Items that are not DV pass through unchanged. A DV item is decoded once and the result kept, so
// asking again for the same item costs nothing. Null means it could not be decoded, and ShowNext
// then drops the item.
Kernel::CPtr<CVideoFrame> CVideoDispatchThread::Decoded(CVideoFrame* item)
{
    const CBitmap* source = item->GetBitmap();
    if (!source || source->GetPixelFormat() != Kernel::PixelFormat_DVFrame)
        return Kernel::CPtr<CVideoFrame>(item);
    if (m_decodedFrom.Get() == item && m_decoded)
        return m_decoded;
    const LONG width = source->Width();
    const LONG height = source->Height();
    // Reused only while nobody else holds it (a device showing it keeps a
    // reference) and its size fits.
    CBitmap* target = m_decoded ? m_decoded->GetBitmap() : nullptr;
    // m_borderedFrom counts as a holder too. A decoded frame that was bordered therefore gets a
    // new buffer here, and the pointer comparison in Bordered cannot match an older picture.
    if (!m_decoded || m_decoded->GetContextCount() > 1 || m_decoded->GetRefCount() > 1 || !target || target->Width() != width
        || target->Height() != height) {
        Kernel::CPtr<CBitmap> bitmap(new CBitmap);
        if (!bitmap->CreateEx(width, height, Kernel::PixelFormat_32Opaque, false, true))
            return nullptr;
        m_decoded = new CVideoFrame;
        m_decoded->SetBitmap(bitmap.Get());
        target = bitmap.Get();
    }
    const LONG stride = width * 4 + target->GetScanlinePadding();
    if (DVCodecDecode(source->GetBits(), source->GetByteCount(), target->GetBits(), stride, width, height, 0,
                      DVCODEC_FOURCC_BGRA, nullptr, 0)
        < 0) {
        // The failed decode may have overwritten part of the buffer, so it must no longer count as
        // the picture of the earlier item.
        m_decodedFrom = nullptr;
        return nullptr;
    }
    // Set on every decode, as a reused frame still carries the values of the item before. Bordered
    // works from these rectangles.
    m_decoded->SetLogicalRect(item->GetLogicalRect());
    m_decoded->SetHighResRect(item->GetHighResRect());
    m_decoded->SetValidRect(item->GetValidRect());
    m_decoded->SetFieldInfo(item->GetFieldInfo());
    m_decoded->SetPixelAspectRatio(item->GetPixelAspectRatio());
    m_decodedFrom = item;
    return m_decoded;
}

Kernel::CPtr<CVideoFrame> CVideoDispatchThread::Bordered(CVideoFrame* frame)
{
    Q2DDblRect border;
    DWORD colour = 0;
    GetBorders(border, colour);
    if (border.IsRectEmpty())
        return Kernel::CPtr<CVideoFrame>(frame);
    if (m_borderedFrom.Get() == frame && m_bordered)
        return m_bordered;
    // The output area in the frame's pixels, and the part left unpainted.
    const Q2DLtGeneral toPixels(frame->GetHighResRect(), frame->GetLogicalRect());
    Q2DDblRect outerArea(CRect(0, 0, m_format.GetWidth(), m_format.GetHeight()));
    toPixels.ApplyTo(outerArea);
    const CRect outer = outerArea.RoundOut();
    // The relative border is laid over the output area: 0.25 to 0.75 both ways on 320 x 240 leaves
    // 80,60 to 240,180 unpainted.
    const CRect inner = Q2DDblRect(outer).GetMappedRect(border).RoundOut();
    m_bordered = nullptr;
    m_borderedFrom = nullptr;
    // The border is painted on a copy, since the frame may be the warehouse's own item.
    Kernel::CPtr<CVideoFrame> copy(frame->Clone());
    if (!copy || !copy->GetBitmap())
        return nullptr;
    // BlendBorder counts from the bitmap's corner, so the logical origin is taken off: with an
    // origin of 8,4 the point 8,4 becomes 0,0.
    BlendBorder(*copy->GetBitmap(), (outer & frame->GetLogicalRect()) - frame->GetLogicalRect().TopLeft(),
                inner - frame->GetLogicalRect().TopLeft(), colour);
    copy->SetHighResRect(frame->GetHighResRect());
    m_bordered = copy;
    m_borderedFrom = frame;
    return m_bordered;
}

// Undoes the steps of ShowNext in reverse: the border first, as its source may be the decoded
// frame, then the decoding. A frame that went through neither is its own source.
CVideoFrame* CVideoDispatchThread::SourceOf(CVideoFrame* shown)
{
    if (shown && shown == m_bordered.Get())
        shown = m_borderedFrom.Get();
    if (shown && shown == m_decoded.Get())
        shown = m_decodedFrom.Get();
    return shown;
}

void CVideoDispatchThread::EndOfStream()
{
    if (IEngineServices* engine = GetEngine())
        engine->NotifyEndOfStream();
}

void CVideoDispatchThread::Drop(CVideoFrame* frame)
{
    if (m_warehouse)
        m_warehouse->Remove(frame);
    ++m_dropped;
}

bool CVideoDispatchThread::ShowNext()
{
    CLockNow lock(&m_dispatchLock);
    // Looked at again under the lock, because PauseToStop may have aborted and closed the device
    // while this thread waited for it.
    if (::WaitForSingleObject(GetAbortEvent(), 0) == WAIT_OBJECT_0)
        return false;
    CVideoWarehouse* warehouse = m_warehouse.Get();
    if (!warehouse)
        return true;
    Kernel::CPtr<CVideoFrame> frame;
    CTRange range;
    if (!warehouse->GetFrame(frame, &range))
        return true;
    // A null frame marks the end of the stream. It is removed like a frame, or the next round
    // would find it again.
    if (!frame) {
        warehouse->Remove(nullptr);
        EndOfStream();
        return true;
    }
    Kernel::CPtr<CClock> clock;
    {
        // With its own lock, SetClock need not wait for the frame in progress, and the local
        // pointer keeps a replaced clock alive until the wait is over.
        CLockNow clockLock(&m_clockLock);
        clock = m_clock;
    }
    bool due = true;
    if (clock) {
        ULONGLONG cookie = CClock::kSignalledCookie;
        // Go resets the manual-reset advise event before each round, so that the signal for one
        // frame does not make the next one due.
        if (!clock->AdvisePlaybackTime(range.GetLeft(), m_adviseEvent, &cookie)) {
            Drop(frame.Get());
            return true;
        }
        const HANDLE wait[] = { GetAbortEvent(), m_wakeEvent, m_adviseEvent };
        const DWORD woke = ::WaitForMultipleObjects(3, wait, FALSE, INFINITE);
        if (cookie != CClock::kSignalledCookie)
            clock->Unadvise(cookie);
        if (woke == WAIT_OBJECT_0)
            return false;
        due = woke == WAIT_OBJECT_0 + 2;
    }
    // Woken early, for instance by a flush: the frame stays in the warehouse, neither shown nor
    // counted as dropped.
    if (!due)
        return true;
    if (clock) {
        // Positive when the clock is already past the frame's start. Measured before decoding, so
        // a frame the device then refuses has an entry too.
        CLockNow keep(&m_latenessLock);
        if (m_keepLateness)
            m_lateness.push_back((clock->GetPlaybackTime() - range.GetLeft()).Ticks());
    }
    Kernel::CPtr<CVideoFrame> show = Decoded(frame.Get());
    if (show)
        show = Bordered(show.Get());
    if (show && m_device && m_device->Render(show.Get()))
        ::SetEvent(m_shownEvent);
    else
        Drop(frame.Get());
    return true;
}

void CVideoDispatchThread::Go()
{
    try {
        for (;;) {
            const HANDLE ready[] = { GetAbortEvent(), GetFlushEvent() };
            if (::WaitForMultipleObjects(2, ready, FALSE, INFINITE) == WAIT_OBJECT_0)
                break;
            ::ResetEvent(m_adviseEvent);
            CVideoWarehouse* warehouse = m_warehouse.Get();
            const HANDLE data[] = { GetAbortEvent(), m_wakeEvent, warehouse ? warehouse->GetDataEvent() : m_wakeEvent };
            const DWORD woke = ::WaitForMultipleObjects(3, data, FALSE, INFINITE);
            if (woke == WAIT_OBJECT_0)
                break;
            if (woke == WAIT_OBJECT_0 + 2 && !ShowNext())
                break;
        }
    } catch (const std::exception& e) {
        ShowEngineMessage(CString(e.what()), MB_ICONERROR | MB_OK);
        EndOfStream();
    }
}

void CVideoDispatchThread::KeepLateness(bool keep)
{
    CLockNow lock(&m_latenessLock);
    m_keepLateness = keep;
    m_lateness.clear();
}

std::vector<LONGLONG> CVideoDispatchThread::GetLateness()
{
    CLockNow lock(&m_latenessLock);
    return m_lateness;
}

void CVideoDispatchThread::OnFrameShown(CVideoFrame* frame, const CRect* painted)
{
    // The device keeps its own reference: the warehouse item can go now.
    if (m_warehouse)
        m_warehouse->Remove(SourceOf(frame));
    ++m_shown;
    if (IEngineServices* engine = GetEngine())
        engine->NotifyObservers(Notify_FrameShown, LONGLONG(reinterpret_cast<LONG_PTR>(painted)));
}

void CVideoDispatchThread::OnDeviceParams(const CRect& visible, const Q2DLtGeneral& transform, bool refresh)
{
    if (IEngineServices* engine = GetEngine())
        engine->OnVideoDeviceParams(visible, transform, refresh);
}

bool CVideoDispatchThread::StopToPause()
{
    CLockNow lock(&m_dispatchLock);
    // Opened before the thread starts, so the first frame meets a device that has been given its
    // format.
    if (m_device)
        m_device->Open(m_format);
    return Start() != FALSE;
}

void CVideoDispatchThread::PauseToStop()
{
    // Both signals come before the lock: ShowNext may hold it in an endless wait, and only they
    // let it go. Once the lock is free, no frame is being rendered and the device can close.
    Abort();
    ::SetEvent(m_wakeEvent);
    CLockNow lock(&m_dispatchLock);
    if (m_device)
        m_device->Close();
}

void CVideoDispatchThread::StartFlush()
{
    CPlayableThread::StartFlush();
    ::SetEvent(m_wakeEvent);
}

void CVideoDispatchThread::EndFlush()
{
    {
        // Waits for a frame still in ShowNext, which could otherwise set the event again after the
        // reset.
        CLockNow lock(&m_dispatchLock);
        ::ResetEvent(m_shownEvent);
    }
    CPlayableThread::EndFlush();
}

} // namespace QuarnAV
