/*
 * Counts colours by rendering the sheets into a small bitmap under a draw mode that records them,
 * then takes over that mode's colours and flags.
 */
#include "dialogs/files/VnColourCounter.h"

#include "model/document/VectrineDoc.h"
#include "view/PrintRenderer.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/DrawModeColourCount.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnUiGdi/Imposition.h>

int CVnColourCounter::Count(const QuarnUiGdi::CImposition& imposition, bool findDarkest)
{
    ClearColours();
    const CSize sheet = imposition.GetSheetSize();
    QuarnGDI::CBitmapRC context;
    // Rounded up: 2500 by 800 units give 3 by 1 pixels. On failure the count is 0, with the old
    // colours already cleared.
    if (imposition.GetSheetCount() == 0 || !context.Create((sheet.cx + 999) / 1000, (sheet.cy + 999) / 1000))
        return 0;
    context.SetViewTransform(Q2DLtGeneral(0.001, 0, 0, 0, 0.001, 0));
    context.SetDrawMode(1);

    // One mode serves all sheets, so colours add up; it is a local and must be popped before it
    // ends.
    QuarnGDI::CDrawModeColourCount mode(findDarkest);
    context.PushDrawMode(&mode);
    for (int s = 0; s < imposition.GetSheetCount(); ++s) {
        const std::vector<CPrintRenderer::Placement> placements = CPrintRenderer::PlacementsOf(imposition, s, m_doc);
        QuarnGDI::CRenderContextStack stack(&context);
        CPrintRenderer renderer(placements, m_doc);
        renderer.Render(&stack);
    }
    context.PopDrawMode();
    m_colours = mode.TakeUsedColours();
    m_flags = mode.GetFlags();
    return GetColourCount();
}
