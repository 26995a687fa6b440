// The fill editors' colour selector: the program's colour dialog over the
// document's palette, registered with the tools when the program loads.
#include "studio/colour/VnColourDlg.h"
#include "tools/fill/ColourChoice.h"

#include <QuarnGDI/colour/Colour.h>

namespace {

bool RunColourDlg(CVectrineDoc* pDoc, const QuarnGDI::CColour* pColour, CWnd* pParent,
                  std::unique_ptr<QuarnGDI::CColour>& chosen)
{
    CVnColourDlg dialog(pDoc, pColour, TRUE, pParent, 0);
    if (dialog.DoModal() != IDOK || dialog.GetColour() == nullptr)
        return false;
    chosen.reset(dialog.GetColour()->Clone());
    return true;
}

const bool g_registered = (SetColourChooser(&RunColourDlg), true);

} // namespace
