// The document as an object that other documents hold: the embedded item.
#pragma once

#include <afxole.h>

class CVectrineDoc;

class CVectrineSrvrItem : public COleServerItem
{
    DECLARE_DYNAMIC(CVectrineSrvrItem)
public:
    explicit CVectrineSrvrItem(CVectrineDoc* pDoc);

    CVectrineDoc* GetDocument() const;

    // Until documents hold spreads there is no page to draw and no extent
    // to give: both answer that they have nothing.
    BOOL OnDraw(CDC* pDC, CSize& rSize) override;
    BOOL OnGetExtent(DVASPECT nDrawAspect, CSize& rSize) override;
};
