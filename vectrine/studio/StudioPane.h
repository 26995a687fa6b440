// What a studio pane that follows the active document takes from the studio
// manager: the active document and view, and every update hint.
#pragma once

#include <afxwin.h>

class CVectrineDoc;
class CVectrineView;

class CStudioPane
{
public:
    virtual ~CStudioPane() = default;

    virtual void SetActiveView(CVectrineDoc* /*pDoc*/, CVectrineView* /*pView*/) {}
    virtual void OnDocumentUpdate(CView* /*pSender*/, LPARAM /*hint*/, CObject* /*pHint*/) {}
};
