/*
 * Supports creation by run-time class, and lets an OnAttached override use both new pointers.
 */
#include "studio/frame/BaseCommandTarget.h"

IMPLEMENT_DYNCREATE(CBaseCommandTarget, CCmdTarget)

BEGIN_MESSAGE_MAP(CBaseCommandTarget, CCmdTarget)
END_MESSAGE_MAP()

void CBaseCommandTarget::Attach(CVectrineDoc* pDoc, CVectrineView* pView)
{
    m_pDoc = pDoc;
    m_pView = pView;
    OnAttached();
}
