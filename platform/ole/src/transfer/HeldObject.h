// The object behind a container item (HeldObject.cpp). Internal.
#pragma once
#include <afxole.h>

// A new object for the item, with one reference for the caller.
LPOLEOBJECT AfxOleNewHeldObject(COleClientItem *pItem);
// Lets the item's object go; others holding it find it empty.
void AfxOleReleaseHeldObject(LPOLEOBJECT lpObject);

// The site and advise sink through which a running object talks to its
// item, with one reference for the caller; the item's own.
IUnknown *AfxOleNewItemSite(COleClientItem *pItem);
// The item is going: the site tells it nothing more.
void AfxOleReleaseItemSite(IUnknown *pSite);
