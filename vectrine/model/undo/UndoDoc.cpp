#include "model/undo/UndoDoc.h"

#include "model/document/VectrineDoc.h"
#include "model/document/SpreadRect.h"
#include "model/host/DocumentView.h"
#include "model/undo/CmdUndoEvent.h"
#include "model/selection/Selection.h"

namespace UndoDoc {

CSelection* GetSelection(CVectrineDoc* pDoc)
{
    return pDoc ? &pDoc->GetSelection() : nullptr;
}

void AddUndoEvent(CVectrineDoc* pDoc, CUndoEvent* pEvent, const CString* pDescription)
{
    if (!pEvent)
        return;
    Kernel::CPtr<QCCmd> cmd = new CCmdUndoEvent(pEvent, pDescription);
    if (pDoc)
        pDoc->AddCmd(cmd);
}

void InvalidateSpreadRect(CVectrineDoc* pDoc, int spreadIndex, const CRect& rect)
{
    // Each drawing view of the document redraws the area into its buffer as
    // well as its window (a window repaint alone shows the buffer as it was
    // before the change). No hint goes out: the tools and command targets
    // have nothing to learn from a repaint.
    if (!pDoc)
        return;
    // A level line has no height of its own: give it one unit each way so
    // the area still meets the window.
    CRect grown = rect;
    grown.NormalizeRect();
    grown.InflateRect(1, 1);
    const CSpreadRect area(spreadIndex, grown);
    POSITION position = pDoc->GetFirstViewPosition();
    while (position != nullptr)
        if (auto* pView = dynamic_cast<IDocumentView*>(pDoc->GetNextView(position)))
            pView->InvalidateSpreadRect(area);
}

} // namespace UndoDoc
