// CGradientTranspDlg: the gradient transparency editor: the levels of a graded transparency.
#pragma once

#include "dialogs/fills/GradientDlgBase.h"
#include "dialogs/fills/TranspDlgHelper.h"

class CGradientTranspDlg : public CTranspDlgHelper<CGradientDlgBase, const QuarnGDI::CFillGradient>
{
public:
    CGradientTranspDlg(const QuarnGDI::CFillGradient& fill, CVectrineDoc* pDoc, CWnd* pParent = nullptr);
};
