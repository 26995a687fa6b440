/*
 * Sets up the gradient fill editor either on a given fill or on a linear fill made from a picture
 * adjustment's gradient, which is then edited live.
 */
#include "dialogs/fills/GradientFillDlg.h"

#include <QuarnGDI/fills/FillGradient.h>

CGradientFillDlg::CGradientFillDlg(const QuarnGDI::CFillGradient& fill, CVectrineDoc* pDoc, CWnd* pParent)
    : CFillDlgHelper<CGradientDlgBase, const QuarnGDI::CFillGradient>(IDD_GRADIENT_FILL, fill, pDoc, pParent)
{
}

// The temporary fill lives only until the base is constructed, which is enough because the editor
// works on its own copy.
CGradientFillDlg::CGradientFillDlg(CVectrineDoc* pDoc, CGradientMapParams& params, bool rgbKeys, CWnd* pParent)
    : CFillDlgHelper<CGradientDlgBase, const QuarnGDI::CFillGradient>(IDD_GRADIENT_FILL, *MakeMapFill(params, rgbKeys),
                                                                       pDoc, pParent)
{
    EditGradientMap(params);
}
