// CPrintRenderer: draws pages for printing and export. Each placement maps a
// rectangle of a spread (spread coordinates) through its transform onto the
// target. Only the objects print: no backdrop, guides or page hints. With a
// selection, only its objects print, on its own spread. A resolution of 1
// or more rasterises each placement at that many pixels an inch first.
#pragma once

#include <Q2DLtGeneral.h>
#include <QuarnGDI/contexts/Renderer.h>
#include <atltypes.h>

#include <vector>

class CSelection;
class CVectrineDoc;
namespace QuarnUiGdi {
class CImposition;
}

class CPrintRenderer : public QuarnGDI::CRenderer
{
public:
    struct Placement
    {
        CRect rect;  // spread coordinates
        int spread { 0 };
        Q2DLtGeneral transform;  // spread to the target's world
    };

    // Where each page of an imposed sheet goes: its spread's page rectangle onto
    // its place on the sheet (pages of no spread, or empty, are left out).
    static std::vector<Placement> PlacementsOf(const QuarnUiGdi::CImposition& imposition, int sheet,
                                               const CVectrineDoc& doc);
    // The placements are not owned; a given selection is put into stacking order.
    CPrintRenderer(const std::vector<Placement>& placements, CVectrineDoc& doc, CSelection* pSelection = nullptr);

    void SetResolution(int dpi) { m_nResolution = dpi; }
    int GetResolution() const { return m_nResolution; }

    void Render(QuarnGDI::CRenderContextStack* pStack) override;

private:
    // False when no bitmap could be made (the caller draws vectors instead).
    bool RenderRaster(QuarnGDI::CRenderContextStack& stack, const Placement& placement);
    void RenderVector(QuarnGDI::CRenderContextStack& stack, const Placement& placement);
    void RenderSpread(QuarnGDI::CRenderContextStack& stack, int spread);

    const std::vector<Placement>& m_placements;
    CVectrineDoc& m_doc;
    CSelection* m_pSelection;
    int m_nResolution { -1 };
};
