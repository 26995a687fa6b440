#include "dialogs/fills/ThreeAndFourColourTranspDlg.h"

#include <QuarnGDI/fills/FillGradient.h>

CThreeAndFourColourTranspDlg::CThreeAndFourColourTranspDlg(const QuarnGDI::CFillGradient& fill, CVectrineDoc* pDoc, CWnd* pParent)
    : CTranspDlgHelper<CGradientDlgBase, const QuarnGDI::CFillGradient>(IDD_THREE_FOUR_TRANSP, fill, pDoc, pParent)
{
}
