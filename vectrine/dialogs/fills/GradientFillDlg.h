// CGradientFillDlg: the gradient fill editor: the keys of a graded fill, bitmap fills included.
#pragma once

#include "dialogs/fills/GradientDlgBase.h"
#include "dialogs/fills/FillDlgHelper.h"

class CGradientFillDlg : public CFillDlgHelper<CGradientDlgBase, const QuarnGDI::CFillGradient>
{
public:
    CGradientFillDlg(const QuarnGDI::CFillGradient& fill, CVectrineDoc* pDoc, CWnd* pParent = nullptr);
    // The gradient of a picture's gradient map, edited in place: each change
    // is written into the adjustment and told to the parent
    // (kMapChangedMessage); Cancel puts the gradient it had back. Keys are
    // RGB colours with rgbKeys, else CMYK inks.
    CGradientFillDlg(CVectrineDoc* pDoc, CGradientMapParams& params, bool rgbKeys, CWnd* pParent = nullptr);
};
