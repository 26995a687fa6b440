// CPlasmaFillDlg: the plasma fill editor: the colour keys of a plasma fill.
#pragma once

#include "dialogs/fills/PlasmaDlgBase.h"
#include "dialogs/fills/FillDlgHelper.h"

class CPlasmaFillDlg : public CFillDlgHelper<CPlasmaDlgBase, const QuarnGDI::CFillFractal>
{
public:
    CPlasmaFillDlg(const QuarnGDI::CFillFractal& fill, CVectrineDoc* pDoc, CWnd* pParent = nullptr);
};
