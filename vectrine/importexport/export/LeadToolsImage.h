// CLeadToolsImage: a raster preview, the picture read back from the file
// its settings wrote.
#pragma once

#include "importexport/export/PreviewImage.h"

#include <Kernel/Ptr.h>
#include <QuarnGDI/QuarnGDIForward.h>

#include <vector>

class CLeadToolsImage : public CPreviewImage
{
public:
    // Takes a reference on the bitmap (none for an empty picture).
    explicit CLeadToolsImage(QuarnGDI::CLtBitmap* bitmap);
    ~CLeadToolsImage() override;

    CRect GetBounds() const override;
    void Draw(CDC& dc, const CRect& visible, const CRect& client) const override;
    CPreviewImage* Clone() const override;
    void LoadFile(LPCTSTR path) override;

    QuarnGDI::CLtBitmap* GetBitmap() const { return m_bitmap.Get(); }

private:
    Kernel::CPtr<QuarnGDI::CLtBitmap> m_bitmap;
    // The bitmap's pixels as straight 0xAARRGGBB, taken on first drawing.
    mutable std::vector<DWORD> m_argb;
};
