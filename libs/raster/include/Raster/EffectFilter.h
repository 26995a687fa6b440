// CEffectFilter: an image adjustment made from its parameters
// (CFilterParams::CreateFilter) and applied in place to a bitmap of 8, 24
// or 32 bits a pixel.
#pragma once

#include "RasterForward.h"

class CEffectFilterProgress;

class CEffectFilter
{
public:
    // Results of Apply.
    enum { Success = 0, Cancelled = 1, UnsupportedDepth = 2, NoPixels = 3 };

    virtual ~CEffectFilter() = default;
    // Success, or why the bitmap was left (partly) unchanged.
    virtual int Apply(Kernel::CBaseBitmap& bitmap) = 0;
    // Not owned; null reports nothing and never cancels.
    void SetProgress(CEffectFilterProgress* pProgress) { m_pProgress = pProgress; }
    CEffectFilterProgress* GetProgress() const { return m_pProgress; }

protected:
    // Reports a row done; false when the filter should stop.
    bool RowDone(long row, long rows) const;

private:
    CEffectFilterProgress* m_pProgress { nullptr };
};
