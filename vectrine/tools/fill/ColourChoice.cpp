/*
 * Holds one chooser function for the whole program and passes colour requests to it, and looks up
 * colour flyouts among the main window's descendants.
 */
#include "tools/fill/ColourChoice.h"

#include <QuarnGDI/colour/Colour.h>
#include <afxwin.h>

namespace {

ColourChooser g_chooser = nullptr;

} // namespace

ColourChooser SetColourChooser(ColourChooser chooser)
{
    const ColourChooser previous = g_chooser;
    g_chooser = chooser;
    return previous;
}

bool ChooseColour(CVectrineDoc* pDoc, const QuarnGDI::CColour* pColour, CWnd* pParent,
                  std::unique_ptr<QuarnGDI::CColour>& chosen)
{
    // Cleared first so that an old colour cannot pass for a new choice.
    chosen.reset();
    return g_chooser != nullptr && g_chooser(pDoc, pColour, pParent, chosen) && chosen != nullptr;
}

IColourFlyout* FindColourFlyout(UINT id)
{
    CWnd* pMain = AfxGetMainWnd();
    if (pMain == nullptr || pMain->GetSafeHwnd() == nullptr)
        return nullptr;
    // The cast gives null both for a missing window and for one that is no flyout.
    return dynamic_cast<IColourFlyout*>(pMain->GetDescendantWindow(static_cast<int>(id), FALSE));
}
