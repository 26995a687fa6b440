// CGalleryDropTarget: the Gallery pane's drop target. It takes only a drag of
// the active view's own selection, and only over a user category; the
// dragged data itself is not read, the selection is.
#pragma once

#include <afxole.h>

class GalleryPane;

class CGalleryDropTarget : public COleDropTarget
{
public:
    explicit CGalleryDropTarget(GalleryPane* pPane) : m_pPane(pPane) {}

    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;

    // What a drag over the pane would be given now.
    DROPEFFECT GetDropEffect() const;

private:
    GalleryPane* m_pPane;
};
