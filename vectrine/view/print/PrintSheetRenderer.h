// Draws the pages placed on a printer sheet: each page's spread mapped from
// its page rectangle onto its place on the sheet and clipped to it. With a
// selection only the selected objects print.
#pragma once

#include <QuarnUiGdi/PagePlacement.h>

#include <vector>

class CSelection;
class CVectrineDoc;
namespace QuarnGDI {
class CRenderContextStack;
}

class CPrintSheetRenderer
{
public:
    virtual ~CPrintSheetRenderer() = default;

    // The stack draws in sheet coordinates (document units).
    virtual void RenderPlacements(QuarnGDI::CRenderContextStack& stack, CVectrineDoc& doc,
                                  const std::vector<QuarnUiGdi::CPagePlacement>& placements, CSelection* pSelection);
};
