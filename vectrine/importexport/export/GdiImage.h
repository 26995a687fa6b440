// CGdiImage: a vector preview, the rendered metafile drawn over its bounds.
#pragma once

#include "importexport/export/PreviewImage.h"

#include <memory>

class CGdiImage : public CPreviewImage
{
public:
    // Takes the picture; the bounds are the export's pixel size.
    CGdiImage(CGdiFile* picture, const CRect& bounds);
    ~CGdiImage() override;

    CRect GetBounds() const override { return m_bounds; }
    void Draw(CDC& dc, const CRect& visible, const CRect& client) const override;
    CPreviewImage* Clone() const override;

private:
    std::unique_ptr<CGdiFile> m_picture;
    CRect m_bounds;
};
