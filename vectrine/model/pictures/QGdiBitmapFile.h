// A render-library bitmap seen as a toolkit-bitmap picture, so that the
// graphic-file code (import, placing) takes it like any other picture.
#pragma once

#include "model/pictures/LtBitmapFile.h"

#include <QuarnGDI/QuarnGDIForward.h>

class CQGdiBitmapFile : public CLtBitmapFile
{
    DECLARE_DYNCREATE(CQGdiBitmapFile)
public:
    CQGdiBitmapFile() = default;
    // Takes a reference on the bitmap.
    explicit CQGdiBitmapFile(QuarnGDI::CLtBitmap* bitmap);
    ~CQGdiBitmapFile() override;
    CQGdiBitmapFile(const CQGdiBitmapFile&) = delete;
    CQGdiBitmapFile& operator=(const CQGdiBitmapFile&) = delete;

    // Replaces the reference (null empties the picture).
    void SetBitmap(QuarnGDI::CLtBitmap* bitmap);
    QuarnGDI::CLtBitmap* GetBitmap() const { return m_bitmap; }

    bool IsValid() const override;
    // A handle over the bitmap's own pixels, valid while it is held.
    const IMGBITMAPHANDLE* GetBitmapHandle() const override;
    // A copy of the pixels for the caller; the picture lets its bitmap go.
    void DetachBitmapHandle(IMGBITMAPHANDLE& handle) override;

private:
    QuarnGDI::CLtBitmap* m_bitmap { nullptr };
    // Describes m_bitmap's pixels; never owns them.
    IMGBITMAPHANDLE m_handle {};
};
