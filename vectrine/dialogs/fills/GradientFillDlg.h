// CGradientFillDlg: the gradient fill editor: the keys of a graded fill, bitmap fills included.
#pragma once

#include "dialogs/fills/GradientDlgBase.h"
#include "dialogs/fills/FillDlgHelper.h"

class CGradientFillDlg : public CFillDlgHelper<CGradientDlgBase, const QuarnGDI::CFillGradient>
{
public:
    CGradientFillDlg(const QuarnGDI::CFillGradient& fill, CVectrineDoc* pDoc, CWnd* pParent = nullptr);
};
