/*
 * Opens the plasma editor on a fill, using the plasma fill dialog template.
 */
#include "dialogs/fills/PlasmaFillDlg.h"

#include <QuarnGDI/fills/FillFractal.h>

CPlasmaFillDlg::CPlasmaFillDlg(const QuarnGDI::CFillFractal& fill, CVectrineDoc* pDoc, CWnd* pParent)
    : CFillDlgHelper<CPlasmaDlgBase, const QuarnGDI::CFillFractal>(IDD_PLASMA_FILL, fill, pDoc, pParent)
{
}
