// CGalleryGridCell: one design of the Gallery pane's grid: the design's layer
// (held by reference), its bounds with effects measured once, and a
// thumbnail rendered from the layer when the cell is drawn at a new size.
// Cells compare by their layers' names.
#pragma once

#include <QuarnUiGdi/GridCell.h>

#include <Kernel/Ptr.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

class CLayer;

class CGalleryGridCell : public QuarnUiGdi::CGridCell
{
public:
    explicit CGalleryGridCell(CLayer* pLayer);
    ~CGalleryGridCell() override;

    void Draw(CDC& dc, const CRect& rect, bool list) const override;

    bool operator==(const CGalleryGridCell& other) const;
    bool operator<(const CGalleryGridCell& other) const;

    CLayer* GetLayer() const { return m_layer.Get(); }
    const CRect& GetBounds() const { return m_bounds; }
    // The thumbnail last rendered (null before the first drawing).
    const QuarnGDI::CLtBitmap* GetThumbnail() const { return m_thumbnail.Get(); }
    // Renders the thumbnail at the size when it is not that size already.
    void UpdateThumbnail(const CSize& size) const;

protected:
    CString GetText() const override;

private:
    void RenderThumbnail() const;
    void DrawThumbnail(CDC& dc, const CRect& rect) const;

    mutable CRect m_thumbRect;
    CRect m_bounds;
    Kernel::CPtr<CLayer> m_layer;
    mutable Kernel::CPtr<QuarnGDI::CLtBitmap> m_thumbnail;
};
