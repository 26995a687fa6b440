// AdjustImageThread: applies a list of image adjustments to its own copy of a
// bitmap on a worker thread, reporting progress and stopping early when
// aborted. A bitmap of fewer than 4 bytes a pixel meeting an alpha filter
// (type 23) is widened to 32 bits with opaque alpha first.
#pragma once

#include <Common/WorkerThread.h>
#include <Kernel/Ptr.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <Raster/EffectFilterProgress.h>

#include <memory>

class AdjustImageThreadOwner;
class CFilterParams;

class AdjustImageThread : public QCWorkerThread, public CEffectFilterProgress
{
public:
    AdjustImageThread(AdjustImageThreadOwner* pOwner, const QuarnGDI::CLtBitmap& bitmap, const CFilterParams& list);
    ~AdjustImageThread() override;

    // The adjusted bitmap once the filter succeeded, else null.
    QuarnGDI::CLtBitmap* GetResult() const;
    int GetResultCode() const { return m_result; }
    const QuarnGDI::CLtBitmap* GetWorkingBitmap() const { return m_bitmap.Get(); }

    bool IsCancelled() const override;
    // Unique in the process, so that a late message can never name a newer
    // thread that took a finished one's memory.
    UINT_PTR GetSerial() const { return m_serial; }

protected:
    void Go() override;

private:
    Kernel::CPtr<QuarnGDI::CLtBitmap> m_bitmap;
    std::unique_ptr<CFilterParams> m_list;
    AdjustImageThreadOwner* m_pOwner;
    int m_result { -2 };
    UINT_PTR m_serial;
};
