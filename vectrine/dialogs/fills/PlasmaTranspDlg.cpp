/*
 * Joins the plasma editor to the plasma transparency template through the transparency helper
 * base.
 */
#include "dialogs/fills/PlasmaTranspDlg.h"

#include <QuarnGDI/fills/FillFractal.h>

CPlasmaTranspDlg::CPlasmaTranspDlg(const QuarnGDI::CFillFractal& fill, CVectrineDoc* pDoc, CWnd* pParent)
    : CTranspDlgHelper<CPlasmaDlgBase, const QuarnGDI::CFillFractal>(IDD_PLASMA_TRANSP, fill, pDoc, pParent)
{
}
