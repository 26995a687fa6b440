// CPlasmaTranspDlg: the plasma transparency editor: the levels of a plasma transparency.
#pragma once

#include "dialogs/fills/PlasmaDlgBase.h"
#include "dialogs/fills/TranspDlgHelper.h"

class CPlasmaTranspDlg : public CTranspDlgHelper<CPlasmaDlgBase, const QuarnGDI::CFillFractal>
{
public:
    CPlasmaTranspDlg(const QuarnGDI::CFillFractal& fill, CVectrineDoc* pDoc, CWnd* pParent = nullptr);
};
