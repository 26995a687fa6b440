/*
 * Applies an adjustment list to a bitmap on a worker thread, working on copies so that the
 * caller's bitmap and list stay untouched. The constructor prepares the copies, Go runs the filter
 * and tells the owner, and GetResult gives the bitmap out only after success.
 */
#include "model/objects/pictures/AdjustImageThread.h"

#include "model/objects/pictures/AdjustImageThreadOwner.h"
#include "model/objects/pictures/FilterParamsLists.h"

#include <Raster/EffectFilter.h>
#include <Raster/FilterParams.h>

#include <windows.h>

#include <atomic>

AdjustImageThread::AdjustImageThread(AdjustImageThreadOwner* pOwner, const QuarnGDI::CLtBitmap& bitmap,
                                     const CFilterParams& list)
    : m_bitmap(new QuarnGDI::CLtBitmap(bitmap)), m_list(list.Clone()), m_pOwner(pOwner)
{
    static std::atomic<UINT_PTR> serials { 0 };
    m_serial = ++serials;
    // The red-eye and alpha filters want 32-bit pixels: widening adds an
    // opaque alpha byte.
    const bool wide = FindFilterParams(m_list.get(), CFilterParams::TypeRedEye) != nullptr ||
                      FindFilterParams(m_list.get(), CFilterParams::TypeAlphaLevel) != nullptr;
    if (wide && m_bitmap->GetBitsPerPixel() != 32)
        m_bitmap->AdjustBitmapDepth(32);
    SetProgressDesiredRange(0, 100);
}

AdjustImageThread::~AdjustImageThread()
{
    // Go uses the members, so the worker has to end before they are destroyed.
    Abort();
    WaitUntilFinished(INFINITE);
}

QuarnGDI::CLtBitmap* AdjustImageThread::GetResult() const
{
    return m_result == CEffectFilter::Success ? m_bitmap.Get() : nullptr;
}

bool AdjustImageThread::IsCancelled() const
{
    // A timeout of zero polls the event without blocking the filter.
    return WaitForSingleObject(m_hAbortEvent, 0) == WAIT_OBJECT_0;
}

void AdjustImageThread::Go()
{
    std::unique_ptr<CEffectFilter> filter(m_list->CreateFilter());
    filter->SetProgress(this);
    m_result = filter->Apply(*m_bitmap);
    // The filter reports to this object, so it goes before the owner is told.
    filter.reset();
    m_pOwner->OnThreadFinished(this);
}
