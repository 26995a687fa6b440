#include "dialogs/fills/ThreeAndFourColourFillDlg.h"

#include <QuarnGDI/fills/FillGradient.h>

CThreeAndFourColourFillDlg::CThreeAndFourColourFillDlg(const QuarnGDI::CFillGradient& fill, CVectrineDoc* pDoc, CWnd* pParent)
    : CFillDlgHelper<CGradientDlgBase, const QuarnGDI::CFillGradient>(IDD_THREE_FOUR_FILL, fill, pDoc, pParent)
{
}
