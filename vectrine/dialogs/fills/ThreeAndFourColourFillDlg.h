// CThreeAndFourColourFillDlg: the editor of a three- or four-colour fill: its corner colours as keys.
#pragma once

#include "dialogs/fills/GradientDlgBase.h"
#include "dialogs/fills/FillDlgHelper.h"

class CThreeAndFourColourFillDlg : public CFillDlgHelper<CGradientDlgBase, const QuarnGDI::CFillGradient>
{
public:
    CThreeAndFourColourFillDlg(const QuarnGDI::CFillGradient& fill, CVectrineDoc* pDoc, CWnd* pParent = nullptr);
};
