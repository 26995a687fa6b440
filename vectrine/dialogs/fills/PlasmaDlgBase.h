// CPlasmaDlgBase: the key editor of a plasma fill or transparency: the
// plasma's colour keys, edited as a gradient's are.
#pragma once

#include "dialogs/fills/GradientDlgBase.h"

class CPlasmaDlgBase : public CGradientDlgBase
{
protected:
    CPlasmaDlgBase(UINT templateId, const QuarnGDI::CFillFractal& fill, CVectrineDoc* pDoc, CWnd* pParent);
};
