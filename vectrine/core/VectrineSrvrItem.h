// The document as an object that other documents hold: the embedded item.
// It serves the first spread of the drawing, drawn into the container's
// picture, with the spread's size as its extent in HIMETRIC.
#pragma once

#include <afxole.h>

class CVectrineDoc;

class CVectrineSrvrItem : public COleServerItem
{
    DECLARE_DYNAMIC(CVectrineSrvrItem)
public:
    explicit CVectrineSrvrItem(CVectrineDoc* pDoc);

    CVectrineDoc* GetDocument() const;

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
};
