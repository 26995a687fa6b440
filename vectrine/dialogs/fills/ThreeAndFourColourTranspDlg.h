// CThreeAndFourColourTranspDlg: the editor of a three- or four-point transparency: its corner levels as keys.
#pragma once

#include "dialogs/fills/GradientDlgBase.h"
#include "dialogs/fills/TranspDlgHelper.h"

class CThreeAndFourColourTranspDlg : public CTranspDlgHelper<CGradientDlgBase, const QuarnGDI::CFillGradient>
{
public:
    CThreeAndFourColourTranspDlg(const QuarnGDI::CFillGradient& fill, CVectrineDoc* pDoc, CWnd* pParent = nullptr);
};
