/*
 * Takes video frames from a warehouse, puts each into a sample and offers it to a preview.
 * FillSample loops until a frame is delivered, the end marker arrives, a stop is signalled or a
 * failure ends the stream; Deliver is the step a derived class replaces, and here it copies the
 * pixels through Copy. SetFormat records the picture agreed with the source, and Copy compares
 * frames with that record to notice a change. m_lock guards both warehouses and this record and is
 * held only to read or write them, not during waits or copying.
 */
#include "export/push/VideoSourceCallback.h"

#include "Cmd/warehouses/VideoWarehouse.h"

#include "engine/frames/VideoFrame.h"
#include "engine/module/LockNow.h"

#include <amvideo.h>
#include <uuids.h>

#include <cstdlib>
#include <cstring>

namespace QuarnAV {

namespace {

// Ticks (8,820,000,000 a second) per 100 ns.
constexpr LONGLONG kTicksPer100ns = 882;
// How long a fill waits before it looks again for a new warehouse.
constexpr DWORD kLookAgainMs = 20;
// How long the preview may hold the end marker back: it is a view on the
// export and never stops it.
constexpr DWORD kPreviewEndWaitMs = 1000;

} // namespace

CVideoSourceCallback::CVideoSourceCallback() = default;

CVideoSourceCallback::~CVideoSourceCallback() = default;

void CVideoSourceCallback::SetWarehouse(CVideoWarehouse* warehouse)
{
    // May be called while a fill is running: the loop fetches the warehouse anew each round, so a
    // waiting fill notices the new one after about 20 ms.
    CLockNow lock(&m_lock);
    m_warehouse = warehouse;
}

void CVideoSourceCallback::SetPreviewWarehouse(CVideoWarehouse* warehouse)
{
    CLockNow lock(&m_lock);
    m_preview = warehouse;
}

// Returns a counted pointer, so the warehouse outlives a replacement while FillSample is still
// waiting on its event.
Kernel::CPtr<CVideoWarehouse> CVideoSourceCallback::TakeWarehouse()
{
    CLockNow lock(&m_lock);
    return m_warehouse;
}

bool CVideoSourceCallback::MakeVideoType(CMediaType& type, LONG width, LONG height, bool bottomUp, LONG bits,
                                         bool alpha)
{
    if (width <= 0 || height <= 0 || (bits != 24 && bits != 32))
        return false;
    const LONGLONG bytes = CBitmap::GetRequiredBufferSize(width, height, bits);
    // The size is later passed on as a LONG. A 32-bit picture of 30000 by 30000 would need
    // 3600000000 bytes and is refused here.
    if (bytes <= 0 || bytes > 0x7FFFFFFF)
        return false;
    type.InitMediaType();
    type.SetType(&MEDIATYPE_Video);
    // Alpha matters only at 32 bits; a 24-bit picture is RGB24 whatever the flag says.
    type.SetSubtype(bits == 24 ? &MEDIASUBTYPE_RGB24 : alpha ? &MEDIASUBTYPE_ARGB32 : &MEDIASUBTYPE_RGB32);
    type.SetFormatType(&FORMAT_VideoInfo);
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    if (!info)
        return false;
    std::memset(info, 0, sizeof(VIDEOINFOHEADER));
    BITMAPINFOHEADER& header = info->bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    // The sign carries the row order: 1080 lines stored from the top down are written as -1080.
    header.biHeight = bottomUp ? height : -height;
    header.biPlanes = 1;
    header.biBitCount = WORD(bits);
    header.biCompression = BI_RGB;
    header.biSizeImage = DWORD(bytes);
    info->rcSource = info->rcTarget = { 0, 0, width, height };
    type.SetSampleSize(ULONG(bytes));
    return true;
}

HRESULT CVideoSourceCallback::SetFormat(IAVPushSource* source, const CVideoStreamInfo& format)
{
    if (!source)
        return E_POINTER;
    HRESULT hr = source->SetCallback(this);
    if (FAILED(hr))
        return hr;
    const CDIBFormat& dib = format.GetDIBFormat();
    // The height's sign is dropped because bottomUp keeps the row order on its own, and
    // MakeVideoType refuses negative heights.
    Picture picture { dib.GetWidth(), std::abs(dib.GetHeight()), dib.GetBitsPerPixel(), dib.IsBottomUp(),
                      dib.GetPixelFormat() == Kernel::PixelFormat_32Alpha };
    CMediaType type;
    if (!MakeVideoType(type, picture.width, picture.height, picture.bottomUp, picture.bits, picture.alpha))
        return E_FAIL;
    hr = source->SetBufferSize(long(type.GetSampleSize()));
    if (SUCCEEDED(hr))
        hr = source->SetMediaType(&type);
    // Recorded only once the source has accepted the type, so Copy compares frames with what was
    // really agreed.
    if (SUCCEEDED(hr)) {
        CLockNow lock(&m_lock);
        m_picture = picture;
    }
    return hr;
}

bool CVideoSourceCallback::FillSample(IMediaSample* sample)
{
    for (;;) {
        Kernel::CPtr<CVideoWarehouse> warehouse = TakeWarehouse();
        HANDLE handles[] = { m_hStop, warehouse ? warehouse->GetDataEvent() : nullptr };
        // Without a warehouse only the stop event is waited on. The timeout brings the loop round
        // to look for a new warehouse in either case.
        const DWORD waited = ::WaitForMultipleObjects(warehouse ? 2 : 1, handles, FALSE, kLookAgainMs);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_FAILED)
            return false;
        if (waited != WAIT_OBJECT_0 + 1)
            continue;
        Kernel::CPtr<CMediaFrame> item;
        CTRange range;
        if (!warehouse->GetItem(item, &range)) {
            // Flushing or stopping: the data event stays up until it ends.
            if (::WaitForSingleObject(m_hStop, 1) == WAIT_OBJECT_0)
                return false;
            continue;
        }
        auto* frame = dynamic_cast<CVideoFrame*>(item.Get());
        Kernel::CPtr<CVideoWarehouse> preview;
        {
            CLockNow lock(&m_lock);
            preview = m_preview;
        }
        // A null item is the end marker. It is taken out and passed on to the preview, which may
        // delay the end by no more than a second.
        if (!item) {
            warehouse->Remove(nullptr);
            if (preview)
                preview->PushWait(nullptr, range, kPreviewEndWaitMs);
            return false;
        }
        // Copied before the item leaves the warehouse: its pixels stay the
        // producer's to reuse once it is gone.
        Kernel::CPtr<CVideoFrame> shown;
        // An item that is not a video frame counts as not sent, just like one that Deliver
        // refuses.
        const bool sent = frame && Deliver(sample, *frame, range, shown);
        if (sent) {
            ReportProgress(range.GetLeft());
            // The preview gets what has room; a full preview drops a frame
            // rather than slow the file down.
            if (preview && shown)
                preview->Push(shown.Get(), range);
        }
        // Refused items are removed as well, or the next round would get the same one again.
        warehouse->Remove(item.Get());
        if (sent) {
            ++m_sent;
            return true;
        }
        // Either the first unfit frame fails the stream, or it is counted and the loop goes on to
        // the next, still filling the same sample.
        if (m_failOnUnfit.load())
            return Fail(E_FAIL);
        ++m_skipped;
    }
}

bool CVideoSourceCallback::Deliver(IMediaSample* sample, CVideoFrame& frame, const CTRange& range,
                                   Kernel::CPtr<CVideoFrame>& shown)
{
    shown = &frame;
    return Copy(sample, frame, range);
}

void CVideoSourceCallback::StampSample(IMediaSample* sample, const CTRange& range)
{
    // A frame starting at 352800000 ticks gets the time 400000, which is 40 ms.
    REFERENCE_TIME start = range.GetLeft().Ticks() / kTicksPer100ns;
    REFERENCE_TIME end = range.GetRight().Ticks() / kTicksPer100ns;
    sample->SetTime(&start, &end);
    sample->SetSyncPoint(TRUE);
}

bool CVideoSourceCallback::Copy(IMediaSample* sample, CVideoFrame& frame, const CTRange& range)
{
    const CBitmap* bitmap = frame.GetBitmap();
    if (!bitmap || !bitmap->GetBits())
        return false;
    Picture picture { bitmap->Width(), bitmap->Height(), bitmap->GetBitsPerPixel(), bitmap->IsBottomUp(),
                      bitmap->GetPixelFormat() == Kernel::PixelFormat_32Alpha };
    // Only plain pictures go to a renderer; a frame larger than the sample is
    // never written past its end.
    const LONGLONG bytes = CBitmap::GetRequiredBufferSize(picture.width, picture.height, picture.bits);
    BYTE* data = nullptr;
    // The size is checked against both ends: the bitmap must hold that many bytes and the sample
    // must have room for them.
    if ((picture.bits != 24 && picture.bits != 32) || bytes <= 0 || bytes > LONGLONG(bitmap->GetByteCount())
        || FAILED(sample->GetPointer(&data)) || !data || bytes > sample->GetSize())
        return false;
    Picture current;
    {
        CLockNow lock(&m_lock);
        current = m_picture;
    }
    // A type is attached to a sample only when the picture changes. If 1920 by 1080 was agreed and
    // 1280 by 720 frames follow, the first of them carries the new type and the rest, matching the
    // updated record, carry none.
    if (picture != current) {
        CMediaType type;
        if (!MakeVideoType(type, picture.width, picture.height, picture.bottomUp, picture.bits, picture.alpha)
            || FAILED(sample->SetMediaType(&type)))
            return false;
        CLockNow lock(&m_lock);
        m_picture = picture;
    }
    // Rows go over as they are stored, padding included and without flipping, since the type
    // already states which way up they lie.
    std::memcpy(data, bitmap->GetBits(), size_t(bytes));
    if (FAILED(sample->SetActualDataLength(LONG(bytes))))
        return false;
    StampSample(sample, range);
    return true;
}

} // namespace QuarnAV
