// The layer of a spread that holds hotspots and image slices. It is stored
// as a plain layer under its fixed name; its HTML generator keeps the
// spread's slices and the slicing grid the layer draws and snaps to.
#pragma once

#include "model/document/Layer.h"

#include <memory>

class CHTMLGenerator;
class CImageSliceDo;

class CWebLayer : public CLayer
{
public:
    static const wchar_t kName[];
    // Snapping tolerances: 4 pixels at 96 per inch, 1 pixel with Alt down.
    static constexpr int kSnapTolerance = 288000 / 96;
    static constexpr int kFineSnapTolerance = 72000 / 96;

    CWebLayer();
    ~CWebLayer() override;

    bool IsWebLayer() const override { return true; }
    void Accept(CObjectVisitor& visitor) override;
    // Only on screen (draw mode 0) and only when visible: the objects, then
    // the slicing grid's cells once it has two or more.
    void Render(QuarnGDI::CRenderContextStack& stack) override;

    CHTMLGenerator& GetGenerator() const { return *m_pGenerator; }
    // Snap to the slicing grid; the slice being edited (or null) does not
    // cut the grid it snaps to. The coordinate form returns the line, or -1.
    int SnapCoordinate(int& coordinate, bool vertical, CImageSliceDo* pEditing);
    bool SnapRect(CRect& rect, CImageSliceDo* pEditing);
    // The grid again from every image slice of the layer.
    void RebuildSlices();

private:
    CRect GetSpreadBounds() const;
    template <class Snap> auto SnapAround(CImageSliceDo* pEditing, Snap snap);

    std::unique_ptr<CHTMLGenerator> m_pGenerator;
};
