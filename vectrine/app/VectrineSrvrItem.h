// The document as an object that other documents hold: the embedded item.
// It serves the first spread of the drawing, drawn into the container's
// picture, with the spread's size as its extent in HIMETRIC; or a selection,
// for the clipboard and for dragging it out of a view.
#pragma once

#include <afxole.h>

class CSelection;
class CVectrineDoc;

class CVectrineSrvrItem : public COleServerItem
{
    DECLARE_DYNAMIC(CVectrineSrvrItem)
public:
    explicit CVectrineSrvrItem(CVectrineDoc* pDoc, DWORD option = 0);
    // Serves the selection (not owned) of its document.
    CVectrineSrvrItem(CSelection* pSelection, DWORD option);
    ~CVectrineSrvrItem() override;

    CVectrineDoc* GetDocument() const;
    CSelection* GetSelection() const { return m_pSelection; }

    // With a selection, the document writes it; else nothing.
    void Serialize(CArchive& ar) override;
    // The program's data source over the selection (without one, over every
    // object of the first spread's layers, a selection the item then owns).
    COleDataSource* OnGetClipboardData(BOOL bIncludeLink, LPPOINT lpOffset, LPSIZE lpSize) override;
    // Drags the data with the program's drop source: the effect the target
    // chose. Without a start rectangle the drag starts as soon as the mouse
    // moves off the item's top-left corner.
    DROPEFFECT DoDragDrop(LPCRECT lpItemRect, CPoint ptOffset, BOOL bIncludeLink = FALSE,
                          DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE, LPCRECT lpRectStartDrag = nullptr);

    BOOL OnDraw(CDC* pDC, CSize& rSize) override;
    // The content aspect: the first spread's width and height, 2540 to the
    // inch; other aspects as the framework has them.
    BOOL OnGetExtent(DVASPECT nDrawAspect, CSize& rSize) override;
    // The content aspect: a new size becomes the page size (one command
    // group); other aspects as the framework has them.
    BOOL OnSetExtent(DVASPECT nDrawAspect, const CSize& size) override;
    // Containers hear only of changes to what the drawing shows.
    void OnUpdate(COleServerItem* pSender, LPARAM lHint, CObject* pHint, DVASPECT nDrawAspect) override;

    // Drawing units (72000 to the inch) to HIMETRIC and back, rounded.
    static LONG ToHimetric(LONG units);
    static LONG FromHimetric(LONG himetric);

private:
    CSelection* m_pSelection { nullptr };
    bool m_bOwnsSelection { false };
    DWORD m_nOption { 0 };
};
