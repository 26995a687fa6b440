// A server document made for a container in this process (ServedDocument.cpp).
// Internal.
#pragma once
#include <afxole.h>

// The class object of a template server: each instance is a new document of
// the template, served as an object. One reference for the caller.
IClassFactory *AfxOleNewTemplateFactory(COleTemplateServer *pServer);
// The template server is going: its factory makes nothing more.
void AfxOleForgetTemplateFactory(IClassFactory *pFactory);

// What a served document tells the container of its object; nothing when
// the document is not served.
void AfxOleServedChanged(COleServerDoc *pDoc);
void AfxOleServedSaved(COleServerDoc *pDoc);
void AfxOleServedClosed(COleServerDoc *pDoc);
// Asks the container to save the object now; FALSE when not served.
BOOL AfxOleServedSaveObject(COleServerDoc *pDoc);
