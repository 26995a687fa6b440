// What every video preview keeps: its warehouse, its clock and its format.
#pragma once

#include "engine/preview/VideoPreview.h"

#include <Kernel/Ptr.h>

namespace QuarnAV {

// Stores the settings for derived previews, which read the protected members directly. The
// warehouse and clock are held by pointer and may be null; the format is a copy.
class CBaseVideoPreview : public CVideoPreview
{
public:
    explicit CBaseVideoPreview(IEngineServices* engine);
    ~CBaseVideoPreview() override;

    void SetVideoWarehouse(CVideoWarehouse* warehouse) override;
    CVideoWarehouse* GetVideoWarehouse() override { return m_warehouse.Get(); }
    void SetClock(CClock* clock) override;
    CClock* GetClock() override { return m_clock.Get(); }
    // Leaves the caller's pointer untouched, so callers set it to null first, as
    // CAVPreview::GetVideoPreviewFrame does.
    void GetCurrentFrame(CVideoFrame**) override {}
    void SetVideoFormat(const CVideoStreamInfo& format) override { m_format = format; }
    void GetVideoFormat(CVideoStreamInfo& format) override { format = m_format; }

protected:
    Kernel::CPtr<CVideoWarehouse> m_warehouse;
    CVideoStreamInfo m_format;
    Kernel::CPtr<CClock> m_clock;
};

} // namespace QuarnAV
