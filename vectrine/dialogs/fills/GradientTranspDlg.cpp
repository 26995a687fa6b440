/*
 * Joins the gradient key editor to the transparency dialog template through the transparency
 * helper base.
 */
#include "dialogs/fills/GradientTranspDlg.h"

#include <QuarnGDI/fills/FillGradient.h>

CGradientTranspDlg::CGradientTranspDlg(const QuarnGDI::CFillGradient& fill, CVectrineDoc* pDoc, CWnd* pParent)
    : CTranspDlgHelper<CGradientDlgBase, const QuarnGDI::CFillGradient>(IDD_GRADIENT_TRANSP, fill, pDoc, pParent)
{
}
