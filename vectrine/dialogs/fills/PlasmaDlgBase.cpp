#include "dialogs/fills/PlasmaDlgBase.h"

#include <QuarnGDI/fills/FillFractal.h>

CPlasmaDlgBase::CPlasmaDlgBase(UINT templateId, const QuarnGDI::CFillFractal& fill, CVectrineDoc* pDoc, CWnd* pParent)
    : CGradientDlgBase(templateId, fill, pDoc, pParent)
{
}
