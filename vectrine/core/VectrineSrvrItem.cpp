#include "core/VectrineSrvrItem.h"

#include "core/VectrineDoc.h"

IMPLEMENT_DYNAMIC(CVectrineSrvrItem, COleServerItem)

CVectrineSrvrItem::CVectrineSrvrItem(CVectrineDoc* pDoc) : COleServerItem(pDoc, TRUE) {}

CVectrineDoc* CVectrineSrvrItem::GetDocument() const { return dynamic_cast<CVectrineDoc*>(COleServerItem::GetDocument()); }

BOOL CVectrineSrvrItem::OnDraw(CDC*, CSize&) { return FALSE; }

BOOL CVectrineSrvrItem::OnGetExtent(DVASPECT, CSize&) { return FALSE; }
